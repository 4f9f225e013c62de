// The version feed record and its strict JSON decoding.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct UpdateInfo
{
    QString version;
    std::optional<QString> url;
    std::optional<QString> notes;

    // The body must be one JSON object with a text "version"; "url" and "notes"
    // are text, null or missing; other keys are ignored. Anything else: nothing.
    [[nodiscard]] static std::optional<UpdateInfo> decode(const QByteArray& body);

    friend bool operator==(const UpdateInfo&, const UpdateInfo&) = default;
};
