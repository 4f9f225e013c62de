/*
 * Reads and rewrites the character formats of a QTextEdit. Fonts travel one path: effectiveFont
 * fills the gaps of a format from a fallback, a transform or a dialog yields a new font, and
 * putFont writes it back. restyleAll does this for the whole document through a cursor of its own,
 * while the selection commands build a format holding just the properties to change and merge it
 * into the edit. The dialogs end in those same commands.
 */
#include "textstyling.h"

#include "fonts.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <vector>

namespace textstyling {

namespace {

// Writes the font's family, size, weight and slant into the format. A face name
// or pixel size left from before would override them, so those go.
void putFont(QTextCharFormat& format, const QFont& font)
{
    // A font may list no families; its single family name then serves, so the format is given a
    // non-empty list.
    QStringList families = font.families();
    if (families.isEmpty())
        families.append(font.family());
    format.setFontFamilies(families);
    // pointSizeF() is -1 for a font sized in pixels; QFontInfo then supplies the point size of the
    // font that was matched.
    format.setFontPointSize(font.pointSizeF() > 0 ? font.pointSizeF()
                                                  : QFontInfo(font).pointSizeF());
    format.setFontWeight(font.weight());
    format.setFontItalic(font.italic());
    format.clearProperty(QTextFormat::FontStyleName);
    format.clearProperty(QTextFormat::FontPixelSize);
}

QTextCharFormat transformed(QTextCharFormat format, const QFont& fallback,
                            const FontTransform& transform)
{
    // The result carries family, size, weight and slant of its own, even where the format had left
    // them to the fallback. Other properties pass through untouched, because putFont works on a
    // copy of the old format.
    putFont(format, transform(effectiveFont(format, fallback)));
    return format;
}

// The character formats of the selected characters, or the cursor's typing format
// when no character is selected (an empty selection or one over paragraph ends only).
std::vector<QTextCharFormat> selectedFormats(const QTextCursor& cursor)
{
    std::vector<QTextCharFormat> formats;
    if (cursor.hasSelection()) {
        const int start = cursor.selectionStart();
        const int end = cursor.selectionEnd();
        const QTextDocument* document = cursor.document();
        // A block that begins exactly at the end of the selection is left out: the selection
        // reaches its start but none of its characters.
        for (QTextBlock block = document->findBlock(start);
             block.isValid() && block.position() < end; block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // Keeps fragments that share at least one character with the selection. For a
                // selection from 3 to 7, a fragment at 0 of length 3 ends at 3 and is skipped,
                // while one at 6 of length 5 counts.
                if (fragment.position() < end && fragment.position() + fragment.length() > start)
                    formats.push_back(fragment.charFormat());
            }
        }
    }
    // Keeps the result from being empty; toggle would otherwise find its "all on" test true
    // without having looked at a format.
    if (formats.empty())
        formats.push_back(cursor.charFormat());
    return formats;
}

bool isUnderlined(const QTextCharFormat& format, const QFont& fallback)
{
    // An underline style set on the format decides first, so an explicit NoUnderline counts as off
    // even when the fallback font is underlined. The older boolean property comes next, and the
    // fallback only when neither is set.
    if (format.hasProperty(QTextFormat::TextUnderlineStyle))
        return format.underlineStyle() != QTextCharFormat::NoUnderline;
    if (format.hasProperty(QTextFormat::FontUnderline))
        return format.boolProperty(QTextFormat::FontUnderline);
    return fallback.underline();
}

// Shared body of the bold, italic and underline commands. One selected run without the property is
// enough to switch all of them on: with a bold and a normal run the first call makes both bold,
// and the second makes both normal.
template<class IsOn, class SetOn>
void toggle(QTextEdit& edit, IsOn isOn, SetOn setOn)
{
    if (edit.isReadOnly())
        return;
    const QFont fallback = edit.document()->defaultFont();
    bool allOn = true;
    for (const QTextCharFormat& format : selectedFormats(edit.textCursor()))
        allOn = allOn && isOn(format, fallback);
    // Holds a single property, so the merge leaves each run's other formatting as it was.
    QTextCharFormat change;
    setOn(change, !allOn);
    edit.mergeCurrentCharFormat(change);
}

} // namespace

QFont effectiveFont(const QTextCharFormat& format, const QFont& fallback)
{
    // format.font() marks only the properties the format sets as resolved.
    return format.font().resolve(fallback);
}

void restyleAll(QTextEdit& edit, const QFont& fallback, const FontTransform& transform)
{
    QTextDocument* document = edit.document();

    struct Run
    {
        int start = 0;
        int end = 0;
        QTextCharFormat format;
    };
    // Everything is read before anything changes, so no run is transformed twice.
    std::vector<Run> runs;
    std::vector<Run> paragraphs;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // Start and end are equal here, as just the paragraph's position is needed to reach its
        // format. An empty paragraph has no fragments, so this entry is what restyles it.
        paragraphs.push_back({block.position(), block.position(), block.charFormat()});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            runs.push_back({fragment.position(), fragment.position() + fragment.length(),
                            fragment.charFormat()});
        }
    }
    const QTextCursor typing = edit.textCursor();
    // Read before the edit as well: afterwards it could already be the changed format, and a size
    // step would be applied twice.
    const QTextCharFormat typingFormat = typing.charFormat();

    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // The stored positions stay valid through both loops because only formats change and no text
    // is added or removed.
    for (const Run& paragraph : paragraphs) {
        cursor.setPosition(paragraph.start);
        cursor.setBlockCharFormat(transformed(paragraph.format, fallback, transform));
    }
    for (const Run& run : runs) {
        cursor.setPosition(run.start);
        cursor.setPosition(run.end, QTextCursor::KeepAnchor);
        // Replaces the format where a merge would not do: merging cannot remove the face name and
        // pixel size that putFont cleared.
        cursor.setCharFormat(transformed(run.format, fallback, transform));
    }
    cursor.endEditBlock();

    // With a selection the typing format is that of the (already changed) text at
    // the cursor; setting it would flatten the selection into one format.
    if (!typing.hasSelection())
        edit.setCurrentCharFormat(transformed(typingFormat, fallback, transform));
}

QFont resized(const QFont& font, double step)
{
    QFont result = font;
    // Steps from points for a pixel-sized font too; the -1 it reports would be no size to start
    // from.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    result.setPointSizeF(Fonts::steppedSize(size, step));
    return result;
}

void toggleBold(QTextEdit& edit)
{
    toggle(
        edit,
        [](const QTextCharFormat& format, const QFont& fallback) {
            // QFont::bold() is true for weights above Medium, so a DemiBold run counts as bold and
            // is switched off to Normal. A weight inherited from the document's default font
            // counts as well.
            return effectiveFont(format, fallback).bold();
        },
        [](QTextCharFormat& change, bool on) {
            change.setFontWeight(on ? QFont::Bold : QFont::Normal);
        });
}

void toggleItalic(QTextEdit& edit)
{
    toggle(
        edit,
        [](const QTextCharFormat& format, const QFont& fallback) {
            return effectiveFont(format, fallback).italic();
        },
        [](QTextCharFormat& change, bool on) { change.setFontItalic(on); });
}

void toggleUnderline(QTextEdit& edit)
{
    toggle(edit, isUnderlined,
           [](QTextCharFormat& change, bool on) { change.setFontUnderline(on); });
}

void applyFont(QTextEdit& edit, const QFont& font)
{
    if (edit.isReadOnly())
        return;
    QTextCharFormat change;
    putFont(change, font);
    // putFont leaves these two out so that restyleAll keeps each run's own lines; a font picked
    // for the selection sets them explicitly, also to off.
    change.setFontUnderline(font.underline());
    change.setFontStrikeOut(font.strikeOut());
    edit.mergeCurrentCharFormat(change);
}

void applyColor(QTextEdit& edit, const QColor& color)
{
    if (edit.isReadOnly())
        return;
    QTextCharFormat change;
    change.setForeground(color);
    edit.mergeCurrentCharFormat(change);
}

// The dialogs are owned by the note's window, which may go away while they run (a
// command from a second start is still served); both are checked afterwards.
void showFontDialog(QTextEdit& edit)
{
    if (edit.isReadOnly())
        return;
    const QPointer<QTextEdit> note(&edit);
    const QFont initial = effectiveFont(edit.currentCharFormat(), edit.document()->defaultFont());
    const QPointer<QFontDialog> dialog = new QFontDialog(initial, edit.window());
    // Captures the QPointer by reference: if the window has already destroyed the dialog, the
    // pointer is null and the delete does nothing.
    const auto cleanup = qScopeGuard([&dialog] { delete dialog.data(); });
    if (dialog->exec() == QDialog::Accepted && dialog && note)
        applyFont(*note, dialog->selectedFont());
}

void showColorDialog(QTextEdit& edit)
{
    if (edit.isReadOnly())
        return;
    const QPointer<QTextEdit> note(&edit);
    const QBrush foreground = edit.currentCharFormat().foreground();
    // NoBrush means the format sets no colour, so the dialog opens on black.
    const QColor initial =
        foreground.style() == Qt::NoBrush ? QColor(Qt::black) : foreground.color();
    const QPointer<QColorDialog> dialog = new QColorDialog(initial, edit.window());
    const auto cleanup = qScopeGuard([&dialog] { delete dialog.data(); });
    if (dialog->exec() == QDialog::Accepted && dialog && note)
        applyColor(*note, dialog->selectedColor());
}

} // namespace textstyling
