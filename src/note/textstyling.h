// Styling a note's rich text: changing the font of every run at once (the
// whole-note family and size commands) and the selection commands of an editor
// (bold, italic, underline, a chosen font or colour).
#pragma once

#include <QFont>

#include <functional>

class QColor;
class QTextCharFormat;
class QTextEdit;

namespace textstyling {

using FontTransform = std::function<QFont(const QFont&)>;

// Replaces the font of every run, of every paragraph's own character format (the
// one typing into an empty paragraph uses) and of the typing format by transform
// of it, keeping everything else (underline, colour, pictures). A run that carries
// no font of its own is taken to be in fallback. One undoable step; the document
// reports it as a change of its contents.
void restyleAll(QTextEdit& edit, const QFont& fallback, const FontTransform& transform);

// The font stepped by step points, kept within Fonts::minSize … Fonts::maxSize.
[[nodiscard]] QFont resized(const QFont& font, double step);

// The font a character format shows, with what it leaves unset taken from fallback.
[[nodiscard]] QFont effectiveFont(const QTextCharFormat& format, const QFont& fallback);

// Selection commands: on the selection, or on the typing format when nothing is
// selected. Bold, italic and underline are switched on when any selected character
// lacks them, else off. A read-only edit is left as it is, as by the dialogs below.
void toggleBold(QTextEdit& edit);
void toggleItalic(QTextEdit& edit);
void toggleUnderline(QTextEdit& edit);
void applyFont(QTextEdit& edit, const QFont& font);
void applyColor(QTextEdit& edit, const QColor& color);

// Modal font and colour dialogs over the edit's window, starting from the format
// at the cursor; a confirmed choice is applied as above.
void showFontDialog(QTextEdit& edit);
void showColorDialog(QTextEdit& edit);

} // namespace textstyling
