/*
 * Keeps the login entry as a file on disk and treats that file as the only state: nothing is
 * cached here. Switching on builds the entry text, with the program path quoted for the Exec key,
 * and hands it to the atomic writer; the query parses the same file back; switching off deletes
 * it. All three compute the path anew, so a changed XDG_CONFIG_HOME makes them look at another
 * file.
 */
#include "autostart.h"

#include "atomicfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace autostart {

QString entryPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The rules ask for an absolute path; anything else means the default.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + u"/.config";
    return QDir::cleanPath(config) + u"/autostart/quillmote.desktop";
}

namespace {

// Value of key in the [Desktop Entry] group, or nothing.
std::optional<QString> entryValue(const QString& text, QStringView key)
{
    bool inMainGroup = false;
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView line : lines) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            // Another group, such as a desktop action with its own Exec, switches the match off
            // again.
            inMainGroup = line == u"[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        const auto equals = line.indexOf(u'=');
        // A line without = gives -1 and one with an empty key gives 0; both are skipped. Keys must
        // match whole, so #Exec is not Exec.
        if (equals <= 0 || line.left(equals).trimmed() != key)
            continue;
        // The first match wins, and later = signs stay in the value; escapes are not undone.
        return line.mid(equals + 1).trimmed().toString();
    }
    return std::nullopt;
}

} // namespace

bool isEnabled()
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    // An absent key yields nothing, which equals neither string, so only an exact true here or
    // false below turns the entry off.
    if (entryValue(text, u"Hidden") == u"true")
        return false;
    if (entryValue(text, u"X-GNOME-Autostart-enabled") == u"false")
        return false;
    return entryValue(text, u"Exec").has_value();
}

QString execArgument(const QString& argument)
{
    // Inside double quotes, " ` $ and \ take a backslash; a literal % is %%.
    QString quoted;
    quoted.reserve(argument.size() + 2);
    quoted += u'"';
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    // The Exec value is itself a string value, whose backslashes are escaped again.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    // A $ has now become \\$, and a backslash four of them.
    return quoted;
}

QString desktopEntry(const QString& executable)
{
    return u"[Desktop Entry]\n"
           u"Type=Application\n"
           u"Name=Quillmote\n"
           u"Comment=Sticky notes on the desktop\n"
           u"Icon=quillmote\n"
           u"Exec=" +
           execArgument(executable) +
           u"\n"
           u"Terminal=false\n"
           u"X-GNOME-Autostart-enabled=true\n";
}

std::optional<QString> enable(const QString& executable)
{
    const QString program =
        executable.isEmpty() ? QCoreApplication::applicationFilePath() : executable;
    if (program.isEmpty())
        return QCoreApplication::translate("Autostart", "The program's own path is unknown.");
    const QString path = entryPath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QCoreApplication::translate("Autostart", "The folder “%1” could not be created.")
            .arg(folder);
    return atomicfile::write(path, desktopEntry(program).toUtf8());
}

std::optional<QString> disable()
{
    QFile file(entryPath());
    // A missing entry already is the wanted state, so it counts as success.
    if (!file.exists())
        return std::nullopt;
    if (!file.remove())
        return file.errorString();
    return std::nullopt;
}

} // namespace autostart
