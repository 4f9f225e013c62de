#include "welcome.h"

#include "brand.h"

#include <QCoreApplication>
#include <QStringList>

namespace welcome {

QString text(const QString& cloudName, const QString& host)
{
    const QStringList lines{
        QCoreApplication::translate("Welcome", "Hi!"),
        QString(),
        QCoreApplication::translate("Welcome",
                                    "Change color (palette), font (Aa) and size (− / +)."),
        QCoreApplication::translate("Welcome",
                                    "⋯ menu: bold, italic, colors, translucent, collapse, export."),
        QCoreApplication::translate("Welcome", "Double-click the top bar to collapse."),
        QCoreApplication::translate("Welcome", "Everything saves automatically to %1 › Quillmote.")
            .arg(cloudName),
        QString(),
        QCoreApplication::translate("Welcome", "Quillmote by Varnholt — %1").arg(host),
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
