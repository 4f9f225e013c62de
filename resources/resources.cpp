/*
 * Registers the embedded icons, which must happen before one is read.
 */
#include "quillmoteresources.h"

#include <QImageReader>

void quillmoteInitResources()
{
    // Works only outside a namespace, since the macro declares a global function.
    Q_INIT_RESOURCE(quillmote_icons);
}

QPixmap quillmoteEmbeddedPng(const QString& file)
{
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}
