// Decoding a picture file into the Picture the program reads and the QImage it paints, one buffer for
// both, with Qt's reader linked in (the window's).
#pragma once

#include "image/picture.h"
#include "image/qt_picture_file.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <memory>

namespace perimo {

// A colour value as Qt names it, for painting and palettes.
QColor toQColor(std::int32_t colour);

struct LoadedPicture
{
    std::shared_ptr<const Picture> picture;
    QImage image; // RGB32 over the picture's own words, for painting
    // The file stops before its format's end (pictureReachesItsEnd): its missing part decoded as
    // the decoder fills it, so the caller asks before the picture is used.
    bool incomplete = false;
    // Incomplete because the JPEG's coded data is damaged inside a full-length file (jpegEnd), not
    // because the file was cut short.
    bool damaged = false;
};

// Qt's reader in this process, under QImageReader's allocation limit: the window's.
QtPictureReader linkedQtReader();

// readPictureFile through linkedQtReader, with the image for painting. Transparent pixels show
// `background`. Throws IoError when the file cannot be read or decoded, or when the picture it claims
// would exceed QImageReader's allocation limit. A GIF, JPEG or PNG cut short loads, marked incomplete.
LoadedPicture loadPicture(
    const QString &path, QColor background, PictureReaders readers = PictureReaders::Fast);

// loadPicture with transparent pixels showing the empty preview surface's grey, as the preview, the
// picker and the scan see the picture.
LoadedPicture loadPicture(const QString &path);

// An RGB32 image over the picture's words, for painting: no copy; it keeps them alive.
QImage toImage(const Picture &picture);

// A picture over an image's pixels (converted to RGB32 first unless it is RGB32 or ARGB32): no
// copy; it keeps them alive. Alpha is ignored.
Picture toPicture(const QImage &image);

} // namespace perimo
