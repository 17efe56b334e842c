// The fast picture readers against Qt's on arbitrary files: a file they take must load through Qt's
// reader alone with the very same pixels, and a JPEG they take must not be found to end early. The
// end checks also walk every file, GIFs included. When the input's last byte is even, the PNG chunks'
// CRCs are made right first, so that damage inside the chunks reaches the readers.
#include "image/image_info.h"
#include "image/picture_end.h"
#include "image/picture_readers.h"
#include "image/qt_picture_loader.h"

#include <QCoreApplication>
#include <QImageReader>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLimitMb = 16;

std::uint32_t crc32Of(const unsigned char *p, std::size_t n)
{
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return ~crc;
}

void mendPngCrcs(std::vector<unsigned char> &b)
{
    std::size_t at = 8;
    while (b.size() >= 12 && at <= b.size() - 12) {
        const std::uint32_t length = std::uint32_t { b[at] } << 24 | std::uint32_t { b[at + 1] } << 16
            | std::uint32_t { b[at + 2] } << 8 | b[at + 3];
        if (length > b.size() - at - 12)
            return;
        const std::uint32_t crc = crc32Of(b.data() + at + 4, std::size_t { length } + 4);
        unsigned char *out = b.data() + at + 8 + length;
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
        at += std::size_t { length } + 12;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    QImageReader::setAllocationLimit(kLimitMb);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    const std::int32_t format = perimo::formatBySignature(bytes.data(), bytes.size());
    if (format < 1 || format > 4)
        return 0;
    if (format == 4 && size > 0 && data[size - 1] % 2 == 0)
        mendPngCrcs(bytes);

    const perimo::PictureFileBytes source { bytes.size(),
        [&bytes](std::uint64_t offset, unsigned char *to, std::size_t count) {
            if (offset >= bytes.size())
                return std::size_t { 0 };
            const std::size_t n = std::min<std::size_t>(count, bytes.size() - offset);
            std::memcpy(to, bytes.data() + offset, n);
            return n;
        } };
    // The end checks walk every file, GIFs too (the fast readers take none).
    const bool whole = perimo::pictureReachesItsEnd(format, source);
    const bool endsEarly = format == 3 && perimo::jpegEndsEarly(source, std::uint64_t { kLimitMb } << 20);
    if (format == 2)
        return 0;
    const std::optional<perimo::Picture> fast
        = perimo::readPictureFast(format, source, std::uint64_t { kLimitMb } << 20);
    if (!fast)
        return 0;
    // A JPEG libjpeg decoded without a warning did not end early.
    if (endsEarly)
        std::abort();
    static_cast<void>(whole);

    // Qt's reader on the same bytes, through the loader as the program calls it.
    static const int fd = ::memfd_create("perimo-fuzz-picture", 0);
    if (fd < 0 || ::ftruncate(fd, 0) != 0
        || ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    perimo::LoadedPicture qt;
    try {
        qt = perimo::loadPicture(path, Qt::white, perimo::PictureReaders::QtOnly);
    } catch (...) {
        std::abort(); // the fast reader took a file that Qt's reader refuses
    }
    if (qt.picture->width() != fast->width() || qt.picture->height() != fast->height())
        std::abort();
    for (int y = 0; y < fast->height(); ++y)
        if (std::memcmp(qt.picture->row(y), fast->row(y), 4 * static_cast<std::size_t>(fast->width())) != 0)
            std::abort();
    return 0;
}
