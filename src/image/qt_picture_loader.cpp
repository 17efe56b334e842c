// Picture loading through QImageReader, converted once into the scan's column-major layout.
#include "image/qt_picture_loader.h"

#include "common/colour.h"
#include "common/errors.h"
#include "common/regular_file.h"
#include "image/current_image.h"
#include "image/image_info.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <vector>

namespace perimo {

namespace {

// The formats the program offers, recognised by the header probe's signatures.
QByteArray formatByContent(const QByteArray &head)
{
    static const char *const kReaders[] = { "", "bmp", "gif", "jpeg", "png" };
    return kReaders[formatBySignature(
        reinterpret_cast<const unsigned char *>(head.constData()), static_cast<std::size_t>(head.size()))];
}

// The decoded image and the Picture each take 4 bytes a pixel; both must fit the allocation limit.
void checkAllocation(QSize size)
{
    const int limitMb = QImageReader::allocationLimit();
    if (limitMb <= 0 || !size.isValid())
        return;
    const double bytes = 8.0 * size.width() * size.height();
    if (bytes > static_cast<double>(limitMb) * 1024.0 * 1024.0)
        throw IoError("the picture is too large to load");
}

} // namespace

LoadedPicture loadPicture(const QString &path, QColor background)
{
    QFile file;
    {
        RegularFile regular(QFile::encodeName(path).toStdString());
        if (!file.open(regular.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            throw IoError("cannot open the picture");
    }
    const QByteArray format = formatByContent(file.peek(4));
    if (format.isEmpty())
        throw IoError("not a picture the program reads");

    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    checkAllocation(reader.size());
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull())
        throw IoError(reader.errorString().toStdString());
    checkAllocation(decoded.size());

    QImage image;
    if (decoded.hasAlphaChannel()) {
        image = QImage(decoded.size(), QImage::Format_RGB32);
        image.fill(background);
        QPainter painter(&image);
        painter.drawImage(0, 0, decoded);
    } else {
        image = decoded.convertToFormat(QImage::Format_RGB32);
    }
    if (image.isNull())
        throw IoError("cannot convert the picture");
    return { std::make_shared<const Picture>(toPicture(image)), image };
}

LoadedPicture loadPicture(const QString &path)
{
    return loadPicture(path,
        QColor(getRed(kEmptySurfaceColour), getGreen(kEmptySurfaceColour), getBlue(kEmptySurfaceColour)));
}

Picture toPicture(const QImage &image)
{
    const QImage rgb32 = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_RGB32);
    const int width = rgb32.width();
    const int height = rgb32.height();
    const auto h = static_cast<std::size_t>(height);
    std::vector<std::int32_t> columns(static_cast<std::size_t>(width) * h);
    // Transposed in bands of rows, so both the scan lines read and the columns written stay in cache.
    constexpr int kBand = 64;
    const QRgb *lines[kBand];
    for (int top = 0; top < height; top += kBand) {
        const int rows = std::min(kBand, height - top);
        for (int r = 0; r < rows; ++r)
            lines[r] = reinterpret_cast<const QRgb *>(rgb32.constScanLine(top + r));
        for (int x = 0; x < width; ++x) {
            std::int32_t *out
                = columns.data() + static_cast<std::size_t>(x) * h + static_cast<std::size_t>(top);
            for (int r = 0; r < rows; ++r) {
                const QRgb c = lines[r][x];
                out[r] = colourValue(qRed(c), qGreen(c), qBlue(c));
            }
        }
    }
    return Picture(width, height, std::move(columns));
}

QImage toImage(const Picture &picture)
{
    QImage image(picture.width(), picture.height(), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int x = 0; x < picture.width(); ++x) {
        const std::int32_t *column = picture.column(x);
        for (int y = 0; y < picture.height(); ++y)
            reinterpret_cast<QRgb *>(bits + y * stride)[x]
                = qRgb(getRed(column[y]), getGreen(column[y]), getBlue(column[y]));
    }
    return image;
}

} // namespace perimo
