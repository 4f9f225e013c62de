#include "welcome.h"

#include "brand.h"

#include <QStringList>

namespace welcome {

QString text(const QString& cloudName, const QString& host)
{
    const QStringList lines{
        QStringLiteral("Hi!"),
        QString(),
        QStringLiteral(u"Change color (palette), font (Aa) and size (\u2212 / +)."),
        QStringLiteral(u"\u22EF menu: bold, italic, colors, translucent, collapse, export."),
        QStringLiteral("Double-click the top bar to collapse."),
        QStringLiteral("Everything saves automatically to ") + cloudName +
            QStringLiteral(u" \u203A Quillmote."),
        QString(),
        QStringLiteral(u"Quillmote by Varnholt \u2014 ") + host,
    };
    return lines.join(u'\n');
}

NoteData note(const QString& cloudName, const QString& host)
{
    NoteData data;
    data.text = text(cloudName, host);
    return data;
}

QString websiteHost()
{
    return Brand::hostName();
}

} // namespace welcome
