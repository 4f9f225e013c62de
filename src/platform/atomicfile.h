// Writing a whole file so that a crash, a kill or a full disk leaves either the
// old file or the new one, never a torn one.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace atomicfile {

// Writes through a temporary file renamed into place. The error text on failure.
[[nodiscard]] std::optional<QString> write(const QString& path, const QByteArray& bytes);

} // namespace atomicfile
