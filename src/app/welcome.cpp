#include "welcome.h"

#include "brand.h"
#include "fonts.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace welcome {

namespace {

// Wide enough for the longest line in a few wraps; tall as its text needs.
constexpr double noteWidth = 300;
constexpr double headerHeight = 30;
// Room below the last line, and the most a welcome note takes of a screen.
constexpr double bottomSlack = 12;
constexpr double maxHeight = 480;

} // namespace

QString text(const QString& cloudName, const QString& host)
{
    const QString saved =
        cloudName.isEmpty()
            ? QCoreApplication::translate("Welcome", "Everything saves automatically on this "
                                                     "computer.")
            : QCoreApplication::translate("Welcome",
                                          "Everything saves automatically to %1 › Quillmote.")
                  .arg(cloudName);
    // A whole address: the spell checker leaves addresses alone.
    const QString maker = host.isEmpty()
                              ? QCoreApplication::translate("Welcome", "Quillmote by Varnholt")
                              : QCoreApplication::translate("Welcome", "Quillmote by Varnholt — %1")
                                    .arg(u"https://" + host);
    const QStringList lines{
        QCoreApplication::translate("Welcome", "Hi!"),
        QString(),
        QCoreApplication::translate("Welcome",
                                    "Top bar: color (palette), font (Aa), size (− / +)."),
        QCoreApplication::translate(
            "Welcome", "Circled dots (More): bold, lists, translucent, collapse, export."),
        QCoreApplication::translate("Welcome", "Right-click the top bar for all commands."),
        QCoreApplication::translate("Welcome", "Double-click it to collapse the note."),
        saved,
        QString(),
        maker,
    };
    return lines.join(u'\n');
}

NoteData note(const QString& cloudName, const QString& host)
{
    NoteData data;
    data.text = text(cloudName, host);
    // Laid out as the note lays out plain text: the note's font, an inset of
    // 6 all round and 2 more at the sides.
    QTextDocument document;
    document.setDefaultFont(Fonts::font(data.fontName, data.fontSize));
    document.setDocumentMargin(6);
    document.setPlainText(data.text);
    document.setTextWidth(noteWidth - 4);
    const double textHeight = std::ceil(document.size().height());
    data.w = noteWidth;
    data.h = std::clamp(headerHeight + textHeight + bottomSlack, data.h, maxHeight);
    return data;
}

QString websiteHost()
{
    return Brand::hasWebsite() ? Brand::hostName() : QString();
}

} // namespace welcome
