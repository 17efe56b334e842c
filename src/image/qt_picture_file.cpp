// Picture loading with Qt Core alone: the file probed and checked, the fast readers, then Qt's reader.
#include "image/qt_picture_file.h"

#include "common/colour.h"
#include "common/errors.h"
#include "common/regular_file.h"
#include "image/image_info.h"
#include "image/picture_end.h"
#include "image/picture_readers.h"
#include "image/qt_local_names.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <unistd.h>

namespace perimo {

namespace {

// Qt's reader for each format the program offers, by the probe's code.
const char *const kReaders[] = { "", "bmp", "gif", "jpeg", "png" };

// The open file's bytes, read with pread so that Qt's reader still finds the file at its start.
PictureFileBytes fileBytes(int fd, std::int64_t size)
{
    return { static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0)),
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

// The picture Qt's reader handed over, kept until the last reader of its words lets go.
std::shared_ptr<const Picture> takePicture(const PerimoPicture &decoded)
{
    std::shared_ptr<void> owner(decoded.owner, decoded.release);
    return std::make_shared<const Picture>(
        decoded.width, decoded.height, decoded.words, decoded.stride, std::move(owner));
}

} // namespace

QtPictureReader moduleQtReader()
{
    return { [] { return kPictureMemoryLimitMb; }, pictureModuleDecode };
}

PictureFile readPictureFile(
    const QString &path, std::int32_t background, PictureReaders readers, const QtPictureReader &qt)
{
    const RegularFile file(localName(path));
    const PictureFileBytes bytes = fileBytes(file.descriptor(), file.size());
    unsigned char header[54] = {};
    const std::size_t headerSize = bytes.readAt(0, header, sizeof header);
    const std::int32_t probed = formatBySignature(header, std::min<std::size_t>(headerSize, 4));
    if (probed == 0)
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "このプログラムが読む画像ではありません"));
    const std::optional<std::uint64_t> end = pictureEnd(probed, bytes);
    bool incomplete = !end;

    // The bitmap reader stops at the end of a cut-short file and returns the rows it never read
    // as they lay in memory: such a picture would be scanned as stray pixels. Plain rows end by their
    // size, run-length coded ones by their codes.
    bool runLength = false;
    if (probed == 1) {
        runLength = bmpRunLengthCoded(header, headerSize);
        if (bmpDataEnd(header, headerSize) > bytes.size || incomplete)
            throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "画像ファイルが途中で切れています"));
    }
    // The usual BMP, PNG and JPEG files at memory speed, with exactly Qt's pixels. Qt's reader takes
    // every other file and decides how a damaged one fails; a file cut short goes to it too, so that
    // its missing part is filled as Qt fills it and the picture is marked incomplete.
    const int limitMb = qt.limitMb();
    const std::uint64_t byteLimit = limitMb > 0 ? std::uint64_t { static_cast<unsigned>(limitMb) } << 20 : 0;
    if (readers == PictureReaders::Fast && !incomplete) {
        if (std::optional<Picture> fast = readPictureFast(probed, bytes, byteLimit))
            return { std::make_shared<const Picture>(std::move(*fast)), false, false };
    }
    PerimoPictureRequest request {};
    request.fd = file.descriptor();
    request.format = kReaders[probed];
    // A GIF that stops early inside is given to Qt's reader only up to its end (see PictureHead).
    request.bound = probed == 2 && end && *end < bytes.size ? static_cast<std::int64_t>(*end) : -1;
    request.runLength = runLength ? 1 : 0;
    request.background = 0xff000000u | (static_cast<std::uint32_t>(getRed(background)) << 16)
        | (static_cast<std::uint32_t>(getGreen(background)) << 8)
        | static_cast<std::uint32_t>(getBlue(background));
    request.limitMb = limitMb;
    const PerimoPictureDecode decode = qt.decoder();
    PerimoPicture decoded {};
    switch (decode(&request, &decoded)) {
    case kPerimoPictureRead:
        break;
    case kPerimoPictureTooLarge:
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "画像が大きすぎて読み込めません"));
    case kPerimoPictureUnconvertible:
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "画像を変換できません"));
    case kPerimoPictureNoMemory:
        throw std::bad_alloc();
    case kPerimoPictureUnopened:
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "画像を開けません"));
    default:
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "画像を解読できません"));
    }
    PictureFile loaded { takePicture(decoded), incomplete, false };
    if (probed == 3 && !incomplete) {
        const JpegEnd ending = jpegEnd(bytes, byteLimit);
        loaded.incomplete = ending != JpegEnd::Whole;
        loaded.damaged = ending == JpegEnd::Damaged;
    }
    return loaded;
}

PictureFile readPictureFile(const QString &path)
{
    return readPictureFile(path, kEmptySurfaceColour, PictureReaders::Fast, moduleQtReader());
}

} // namespace perimo
