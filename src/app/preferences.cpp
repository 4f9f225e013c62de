#include "preferences.h"

#include "safefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStandardPaths>
#include <QTimeZone>

namespace {

// A date is kept as {"date": "<ISO 8601, UTC, with milliseconds>"}, so that no
// string value ever reads back as a date.
const QString dateTag = QStringLiteral("date");

QVariant fromJson(const QJsonValue& value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (object.size() == 1 && object.value(dateTag).isString()) {
            const QDateTime date =
                QDateTime::fromString(object.value(dateTag).toString(), Qt::ISODateWithMs);
            if (date.isValid())
                return date;
        }
    }
    // Qt 6 hands back whole numbers written without a fraction as qlonglong and
    // the rest as double, which keeps integers and other numbers apart.
    return value.toVariant();
}

QJsonValue toJson(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QDateTime:
        return QJsonObject{{dateTag, value.toDateTime().toUTC().toString(Qt::ISODateWithMs)}};
    case QMetaType::QString:
        return value.toString();
    default:
        return QJsonValue::fromVariant(value);
    }
}

bool readJson(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // An unreadable file reads as empty: every key then gives its default, and
    // the next write replaces the file.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return true;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), fromJson(it.value()));
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), toJson(it.value()));
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    return device.write(bytes) == bytes.size();
}

bool isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// NSString.boolValue: skip leading spaces, then Y, y, T, t or a digit 1-9 (after
// an optional sign and leading zeros) means true.
bool stringBool(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

// Far above any real preferences file.
constexpr qint64 maxSettingsBytes = qint64(16) << 20;

// The file QSettings may use: a settings file that is not a regular file (a
// FIFO would block the start, a device would never end) or is absurdly large
// is moved aside; a missing one is made empty with mode 0600, which every
// later write keeps. Empty when it must not be touched at all.
QString usableSettingsFile(const QString& file)
{
    const QFileInfo info(file);
    const bool unusable = safefile::kindOf(file) == safefile::Kind::NotRegular ||
                          (info.isFile() && info.size() > maxSettingsBytes);
    if (unusable) {
        const QString aside = file + QStringLiteral(".unusable-") +
                              QString::number(QDateTime::currentSecsSinceEpoch());
        if (safefile::moveAside(file, aside))
            return {};
    }
    if (!info.exists() || unusable) {
        QDir().mkpath(info.path());
        QFile created(file);
        (void)created.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                           QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return file;
}

} // namespace

namespace prefs {

QSettings::Format jsonFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

QString defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/settings.json");
}

} // namespace prefs

Preferences::Preferences()
    : Preferences(prefs::defaultFile())
{}

Preferences::Preferences(const QString& file)
{
    QString usable = usableSettingsFile(file);
    if (usable.isEmpty()) {
        // Kept for this run only, in a folder of ours.
        m_fallbackFolder = std::make_unique<QTemporaryDir>();
        usable = m_fallbackFolder->filePath(QStringLiteral("settings.json"));
    }
    m_settings = std::make_unique<QSettings>(usable, prefs::jsonFormat());
    m_settings->setFallbacksEnabled(false);
}

Preferences::~Preferences() = default;

QString Preferences::fileName() const
{
    return m_settings->fileName();
}

bool Preferences::boolValue(const prefs::BoolKey& key) const
{
    const QVariant value = m_settings->value(QLatin1String(key.name));
    return value.typeId() == QMetaType::Bool ? value.toBool() : key.defaultValue;
}

bool Preferences::plainBool(const prefs::BoolKey& key) const
{
    const QVariant value = m_settings->value(QLatin1String(key.name));
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
        return value.toDouble() != 0.0;
    case QMetaType::QString:
        return stringBool(value.toString());
    default:
        return false;
    }
}

qint64 Preferences::intValue(const prefs::IntKey& key) const
{
    const QVariant value = m_settings->value(QLatin1String(key.name));
    return isInteger(value) ? value.toLongLong() : key.defaultValue;
}

std::optional<QDateTime> Preferences::dateValue(const prefs::DateKey& key) const
{
    const QVariant value = m_settings->value(QLatin1String(key.name));
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid())
        return std::nullopt;
    return value.toDateTime();
}

std::optional<QString> Preferences::stringValue(const prefs::StringKey& key) const
{
    const QVariant value = m_settings->value(QLatin1String(key.name));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool Preferences::contains(const char* key) const
{
    return m_settings->contains(QLatin1String(key));
}

void Preferences::setBool(const prefs::BoolKey& key, bool value)
{
    setRaw(key.name, value);
}

void Preferences::setInt(const prefs::IntKey& key, qint64 value)
{
    setRaw(key.name, value);
}

void Preferences::setDate(const prefs::DateKey& key, const QDateTime& value)
{
    setRaw(key.name, value);
}

void Preferences::setString(const prefs::StringKey& key, const QString& value)
{
    setRaw(key.name, value);
}

void Preferences::setRaw(const char* key, const QVariant& value)
{
    m_settings->setValue(QLatin1String(key), value);
    m_settings->sync();
}
