// Picture loading with Qt's reader linked in, into one buffer that the scan reads and the preview paints.
#include "image/qt_picture_loader.h"

#include "common/colour.h"
#include "image/picture.h"
#include "image/qt_picture_decode.h"

#include <QImageReader>

namespace perimo {

namespace {

int decodeLinked(const PerimoPictureRequest *request, PerimoPicture *picture)
{
    return decodeWithQt(*request, *picture);
}

} // namespace

QtPictureReader linkedQtReader()
{
    return { [] { return QImageReader::allocationLimit(); },
        [] { return PerimoPictureDecode { decodeLinked }; } };
}

LoadedPicture loadPicture(const QString &path, QColor background, PictureReaders readers)
{
    const PictureFile file = readPictureFile(path,
        colourValue(background.red(), background.green(), background.blue()), readers, linkedQtReader());
    // The preview paints the very words the scan reads: one copy of the picture.
    return { file.picture, toImage(*file.picture), file.incomplete, file.damaged };
}

QColor toQColor(std::int32_t colour)
{
    return QColor(getRed(colour), getGreen(colour), getBlue(colour));
}

LoadedPicture loadPicture(const QString &path)
{
    return loadPicture(path, toQColor(kEmptySurfaceColour));
}

Picture toPicture(const QImage &image)
{
    const QImage rgb32 = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_RGB32);
    // The picture keeps its own reference to the image's pixels; both only read them from now on.
    auto owner = std::make_shared<const QImage>(rgb32);
    const auto *words = reinterpret_cast<const std::uint32_t *>(owner->constBits());
    return Picture(owner->width(), owner->height(), words, owner->bytesPerLine() / 4, owner);
}

QImage toImage(const Picture &picture)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return {};
    // The image paints from the picture's own words; the copy of the owner keeps them alive.
    auto *keep = new std::shared_ptr<const void>(picture.owner());
    return QImage(
        reinterpret_cast<const uchar *>(picture.row(0)), picture.width(), picture.height(),
        static_cast<qsizetype>(picture.stride()) * 4, QImage::Format_RGB32,
        [](void *held) { delete static_cast<std::shared_ptr<const void> *>(held); }, keep);
}

} // namespace perimo
