// Qt's reader for the files the fast readers decline: the same steps in the window and in the module.
#include "image/qt_picture_decode.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <optional>
#include <unistd.h>

namespace perimo {

namespace {

// The decoded image and, for a picture with transparency, its copy over the background each take
// 4 bytes a pixel; both must fit the allocation limit. (The scan reads the image itself.)
bool tooLarge(QSize size)
{
    const int limitMb = QImageReader::allocationLimit();
    if (limitMb <= 0 || !size.isValid())
        return false;
    const double bytes = 8.0 * size.width() * size.height();
    return bytes > static_cast<double>(limitMb) * 1024.0 * 1024.0;
}

// The file up to the picture's end, for Qt's GIF reader: asked the picture's size, it walks on
// through the rest of the file, as long as a tail of zero bytes lasts.
class PictureHead : public QIODevice
{
public:
    PictureHead(int fd, qint64 end)
        : m_fd(fd)
        , m_end(end)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_end; }

protected:
    qint64 readData(char *data, qint64 count) override
    {
        const qint64 at = pos();
        if (at >= m_end)
            return 0;
        // Read with pread, so that the file's own offset stays where it was.
        const qint64 wanted = std::min(count, m_end - at);
        qint64 done = 0;
        while (done < wanted) {
            const ssize_t got = ::pread(
                m_fd, data + done, static_cast<std::size_t>(wanted - done), static_cast<off_t>(at + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    int m_fd;
    qint64 m_end;
};

int decode(const PerimoPictureRequest &request, PerimoPicture &picture)
{
    QFile file;
    if (!file.open(request.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return kPerimoPictureUnopened;
    std::optional<PictureHead> bounded;
    if (request.bound >= 0)
        bounded.emplace(request.fd, request.bound);
    QImageReader reader(bounded ? static_cast<QIODevice *>(&*bounded) : &file, QByteArray(request.format));
    reader.setAutoDetectImageFormat(false);
    if (tooLarge(reader.size()))
        return kPerimoPictureTooLarge;
    QImage decoded;
    // Qt's reader leaves the pixels that run-length codes skip unwritten, as they lay in memory. It
    // decodes into an image of its size and format when handed one, so they are palette index 0, the
    // background, as bitmap readers commonly take them.
    if (request.runLength) {
        const QSize size = reader.size();
        decoded = QImage(size.width(), std::abs(size.height()), QImage::Format_Indexed8);
        decoded.fill(0);
    }
    if (!reader.read(&decoded) || decoded.isNull())
        return kPerimoPictureUndecodable;
    if (tooLarge(decoded.size()))
        return kPerimoPictureTooLarge;

    QImage image;
    if (decoded.hasAlphaChannel()) {
        image = QImage(decoded.size(), QImage::Format_RGB32);
        image.fill(QColor::fromRgb(request.background));
        QPainter painter(&image);
        painter.drawImage(0, 0, decoded);
    } else {
        image = decoded.convertToFormat(QImage::Format_RGB32);
    }
    if (image.isNull())
        return kPerimoPictureUnconvertible;
    // The picture reads the image's own words, which the image keeps until it is released.
    QImage *owner = new QImage(std::move(image));
    picture.words = reinterpret_cast<const std::uint32_t *>(owner->constBits());
    picture.width = owner->width();
    picture.height = owner->height();
    picture.stride = owner->bytesPerLine() / 4;
    picture.owner = owner;
    picture.release = [](void *held) { delete static_cast<QImage *>(held); };
    return kPerimoPictureRead;
}

} // namespace

int decodeWithQt(const PerimoPictureRequest &request, PerimoPicture &picture)
{
    try {
        return decode(request, picture);
    } catch (const std::bad_alloc &) {
        return kPerimoPictureNoMemory;
    }
}

} // namespace perimo
