// The JSON form of the store file: strict reading, sorted pretty-printed writing.
#pragma once

#include "notedata.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace storejson {

// Absent when the bytes break any rule of the format; no note of such a file is taken.
[[nodiscard]] std::optional<StoreFile> decode(QByteArrayView bytes);
[[nodiscard]] inline std::optional<StoreFile> decode(const QByteArray& bytes)
{
    return decode(QByteArrayView(bytes));
}

// Absent when a value cannot be written (a non-finite number); nothing is written then.
[[nodiscard]] std::optional<QByteArray> encode(const StoreFile& file);

// encode() in two steps, so that a note that did not change is not encoded again:
// one note's object as encode() writes it, indentation included...
[[nodiscard]] std::optional<QByteArray> encodeNote(const NoteData& note);
// Whether encodeNote() writes the two notes byte for byte alike, found without
// writing either: a picture the two share is not read.
[[nodiscard]] bool encodesSame(const NoteData& a, const NoteData& b);
// ...and the file around such objects, byte for byte what encode() writes.
[[nodiscard]] QByteArray assemble(qint64 version, const std::vector<QByteArray>& notes,
                                  const std::vector<Tombstone>& tombstones = {},
                                  const OtherMembers& otherMembers = {});

} // namespace storejson
