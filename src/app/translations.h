// The program's texts in the user's language: the translations built into the
// program (":/i18n/quillmote_<lang>.qm") and Qt's own for its dialogs. The
// store file and the preferences never pass through them.
#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

namespace translations {

// Installs, on the application, the translation for the first of the locale's
// languages that has one (the system locale follows LC_ALL, LC_MESSAGES, LANG).
// Returns its language code ("de"), or an empty string for English.
QString install(QCoreApplication& app, const QLocale& locale = QLocale::system());

} // namespace translations
