// Decoding a picture file into the column-major Picture the program reads and the QImage it paints.
#pragma once

#include "image/picture.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <memory>

namespace perimo {

struct LoadedPicture
{
    std::shared_ptr<const Picture> picture;
    QImage image; // RGB32, the same pixels, for painting
};

// Loads a BMP, GIF, JPEG or PNG file, chosen by its content. Transparent pixels show `background`.
// Throws IoError when the file cannot be read or decoded, or when the picture it claims would
// exceed QImageReader's allocation limit.
LoadedPicture loadPicture(const QString &path, QColor background);

// The column-major colour values of an image (red + 256 * green + 65536 * blue); alpha is ignored.
Picture toPicture(const QImage &image);

} // namespace perimo
