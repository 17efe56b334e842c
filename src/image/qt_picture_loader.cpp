// Picture loading through QImageReader, into one buffer that the scan reads and the preview paints.
#include "image/qt_picture_loader.h"

#include "common/colour.h"
#include "common/errors.h"
#include "common/regular_file.h"
#include "image/image_info.h"
#include "image/picture.h"
#include "image/picture_end.h"
#include "image/picture_readers.h"
#include "image/qt_local_names.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <unistd.h>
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

// The decoded image and, for a picture with transparency, its copy over the background each take
// 4 bytes a pixel; both must fit the allocation limit. (The scan reads the image itself.)
void checkAllocation(QSize size)
{
    const int limitMb = QImageReader::allocationLimit();
    if (limitMb <= 0 || !size.isValid())
        return;
    const double bytes = 8.0 * size.width() * size.height();
    if (bytes > static_cast<double>(limitMb) * 1024.0 * 1024.0)
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "画像が大きすぎて読み込めません"));
}

// The open file's bytes, read with pread so that Qt's reader still finds the file where it left it.
PictureFileBytes fileBytes(const QFile &file)
{
    const int fd = file.handle();
    return { static_cast<std::uint64_t>(std::max<qint64>(file.size(), 0)),
        [fd](std::uint64_t offset, unsigned char *destination, std::size_t count) {
            std::size_t done = 0;
            while (done < count) {
                const ssize_t got
                    = ::pread(fd, destination + done, count - done, static_cast<off_t>(offset + done));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    break;
                done += static_cast<std::size_t>(got);
            }
            return done;
        } };
}

// The file up to the picture's end, for Qt's GIF reader: asked the picture's size, it walks on
// through the rest of the file, as long as a tail of zero bytes lasts.
class PictureHead : public QIODevice
{
public:
    PictureHead(const PictureFileBytes &bytes, std::uint64_t end)
        : m_bytes(bytes)
        , m_end(static_cast<qint64>(end))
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
        return static_cast<qint64>(m_bytes.readAt(static_cast<std::uint64_t>(at),
            reinterpret_cast<unsigned char *>(data), static_cast<std::size_t>(std::min(count, m_end - at))));
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const PictureFileBytes &m_bytes;
    qint64 m_end;
};

} // namespace

LoadedPicture loadPicture(const QString &path, QColor background, PictureReaders readers)
{
    QFile file;
    {
        RegularFile regular(localName(path));
        if (!file.open(regular.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "画像を開けません"));
    }
    const QByteArray format = formatByContent(file.peek(4));
    if (format.isEmpty())
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "このプログラムが読む画像ではありません"));
    const QByteArray head = file.peek(4);
    const std::int32_t probed = formatBySignature(
        reinterpret_cast<const unsigned char *>(head.constData()), static_cast<std::size_t>(head.size()));
    const PictureFileBytes bytes = fileBytes(file);
    const std::optional<std::uint64_t> end = pictureEnd(probed, bytes);
    bool incomplete = !end;

    // The bitmap reader stops at the end of a cut-short file and returns the rows it never read
    // as they lay in memory: such a picture would be scanned as stray pixels. Plain rows end by their
    // size, run-length coded ones by their codes.
    bool runLength = false;
    if (format == "bmp") {
        const QByteArray header = file.peek(54);
        runLength = bmpRunLengthCoded(reinterpret_cast<const unsigned char *>(header.constData()),
            static_cast<std::size_t>(header.size()));
        const std::uint64_t end = bmpDataEnd(reinterpret_cast<const unsigned char *>(header.constData()),
            static_cast<std::size_t>(header.size()));
        if (end > static_cast<std::uint64_t>(file.size()) || incomplete)
            throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "画像ファイルが途中で切れています"));
    }
    // The usual BMP, PNG and JPEG files at memory speed, with exactly Qt's pixels. Qt's reader takes
    // every other file and decides how a damaged one fails; a file cut short goes to it too, so that
    // its missing part is filled as Qt fills it and the picture is marked incomplete.
    const int limitMb = QImageReader::allocationLimit();
    const std::uint64_t byteLimit = limitMb > 0 ? std::uint64_t { static_cast<unsigned>(limitMb) } << 20 : 0;
    if (readers == PictureReaders::Fast && !incomplete) {
        if (std::optional<Picture> fast = readPictureFast(probed, bytes, byteLimit)) {
            auto picture = std::make_shared<const Picture>(std::move(*fast));
            return { picture, toImage(*picture), false };
        }
    }
    // A JPEG that the fast reader did not take may still stop early inside: cut short and closed
    // again with an end marker, its rest decodes as grey. (A whole one the fast reader took did not.)
    std::optional<PictureHead> bounded;
    if (probed == 2 && end && *end < bytes.size)
        bounded.emplace(bytes, *end);
    QImageReader reader(bounded ? static_cast<QIODevice *>(&*bounded) : &file, format);
    reader.setAutoDetectImageFormat(false);
    checkAllocation(reader.size());
    bool damaged = false;
    if (probed == 3 && !incomplete) {
        const JpegEnd ending = jpegEnd(bytes, byteLimit);
        incomplete = ending != JpegEnd::Whole;
        damaged = ending == JpegEnd::Damaged;
    }
    QImage decoded;
    // Qt's reader leaves the pixels that run-length codes skip unwritten, as they lay in memory. It
    // decodes into an image of its size and format when handed one, so they are palette index 0, the
    // background, as bitmap readers commonly take them.
    if (runLength) {
        const QSize size = reader.size();
        decoded = QImage(size.width(), std::abs(size.height()), QImage::Format_Indexed8);
        decoded.fill(0);
    }
    if (!reader.read(&decoded) || decoded.isNull())
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "画像を解読できません"));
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
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "画像を変換できません"));
    auto picture = std::make_shared<const Picture>(toPicture(image));
    // The preview paints the very words the scan reads: one copy of the picture.
    return { picture, toImage(*picture), incomplete, damaged };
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
