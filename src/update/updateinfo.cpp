/*
 * Turns the feed's bytes into a record: parse, demand an object with a text version, then read the
 * two optional texts through one helper. A wrong type in any of these three fields rejects the
 * whole feed, so a caller never gets a partly read record.
 */
#include "updateinfo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// Text, or none for null and missing; nothing at all for any other type.
bool optionalText(const QJsonObject& object, QLatin1String key, std::optional<QString>& out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isString())
        return false;
    // An empty text still counts as present: out then holds an empty string, not none.
    out = value.toString();
    return true;
}

} // namespace

std::optional<UpdateInfo> UpdateInfo::decode(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    const QJsonValue version = object.value(QLatin1String("version"));
    if (!version.isString())
        return std::nullopt;
    UpdateInfo info;
    info.version = version.toString();
    if (!optionalText(object, QLatin1String("url"), info.url) ||
        !optionalText(object, QLatin1String("notes"), info.notes))
        return std::nullopt;
    return info;
}
