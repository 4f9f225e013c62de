#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

// At file scope: the resource's initialiser is a global function.
static void initTranslationResource()
{
    Q_INIT_RESOURCE(quillmote_translations);
}

namespace translations {

QString install(QCoreApplication& app, const QLocale& locale)
{
    initTranslationResource();
    auto* own = new QTranslator(&app);
    if (!own->load(locale, QStringLiteral("quillmote"), QStringLiteral("_"),
                   QStringLiteral(":/i18n"))) {
        delete own;
        return {};
    }
    QCoreApplication::installTranslator(own);
    // Qt's dialogs (fonts, colours, files) speak the same language when Qt's
    // translations are installed; without them they stay English.
    auto* qt = new QTranslator(&app);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    return own->language().section(u'_', 0, 0);
}

} // namespace translations
