// The icons embedded by quillmote_resources (resources/CMakeLists.txt).
#pragma once

#include <QPixmap>
#include <QString>

// Registers the embedded icons; a static library's resource would otherwise be
// dropped by the linker as unreferenced.
void quillmoteInitResources();

// One embedded PNG, read by Qt's own PNG reader: a plain QPixmap(file) asks
// every image format plugin whether it can read the file, which loads them all
// (SVG, TIFF, WebP, ...) into the process. A null pixmap if it is missing.
[[nodiscard]] QPixmap quillmoteEmbeddedPng(const QString& file);
