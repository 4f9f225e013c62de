// Strict standard Base64 (RFC 4648 alphabet, "=" padding, nothing else) at
// memory speed: the pictures of a large store are most of its bytes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace base64 {

// The bytes, or nothing when `text` is not exactly such a Base64 string: a
// length that is not a multiple of four, a character outside the alphabet,
// padding anywhere but at the end, line breaks.
[[nodiscard]] std::optional<QByteArray> decodeStrict(QByteArrayView text);

// The same with the plain, one-quad-at-a-time decoder only: what the fast
// path is checked against.
[[nodiscard]] std::optional<QByteArray> decodeStrictPlain(QByteArrayView text);

} // namespace base64
