// RTFD packages on disk: a folder ending in ".rtfd" with the text in "TXT.rtf" and
// one file per attachment beside it.
#pragma once

#include "attachments.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace rtfdpackage {

inline constexpr auto textFileName = "TXT.rtf";

// A folder whose name ends in ".rtfd" (any case).
[[nodiscard]] bool isPackage(const QString& path);

// The bytes of the package's TXT.rtf; absent when it cannot be read.
[[nodiscard]] std::optional<QByteArray> readText(const QString& packagePath);

// The bytes of one attachment. Absent for a name that is not a single path
// component, for what is not a regular file, and for a file whose real path (after
// symbolic links) lies outside the package.
[[nodiscard]] std::optional<QByteArray> readAttachment(const QString& packagePath,
                                                       const QString& fileName);

// Writes a package at path, replacing what is there: the files are written into a
// temporary folder beside path, which then takes path's place. An existing package
// is moved aside first and removed only once the new one stands; on failure it is
// put back. Attachment names must be safe, unique and not TXT.rtf. On failure
// returns false and sets *error (when given) to a sentence for the user.
bool write(const QString& path, const QByteArray& rtf, const std::vector<Attachment>& attachments,
           QString* error);

} // namespace rtfdpackage
