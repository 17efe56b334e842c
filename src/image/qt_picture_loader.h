// Decoding a picture file into the column-major Picture the program reads and the QImage it paints.
#pragma once

#include "image/picture.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <memory>

namespace perimo {

// The most memory, in megabytes, that decoding one picture may take; a header that claims more is
// refused as a load failure. Enough for pictures of about 60 megapixels with their column copy.
constexpr int kPictureMemoryLimitMb = 512;

struct LoadedPicture
{
    std::shared_ptr<const Picture> picture;
    QImage image; // RGB32, the same pixels, for painting
};

// Loads a BMP, GIF, JPEG or PNG file, chosen by its content. Transparent pixels show `background`.
// Throws IoError when the file cannot be read or decoded, or when the picture it claims would
// exceed QImageReader's allocation limit.
LoadedPicture loadPicture(const QString &path, QColor background);

// loadPicture with transparent pixels showing the empty preview surface's grey, as the preview, the
// picker and the scan see the picture.
LoadedPicture loadPicture(const QString &path);

// The image of a picture's colour values, for painting.
QImage toImage(const Picture &picture);

// The column-major colour values of an image (red + 256 * green + 65536 * blue); alpha is ignored.
Picture toPicture(const QImage &image);

} // namespace perimo
