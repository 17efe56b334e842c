// The header probe: signatures, the four format readers and the JPEG frame-header walk.
#include "image/image_info.h"

#include "common/errors.h"
#include "common/regular_file.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace perimo {

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::uint32_t kInt32Max = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());

// Low byte first: the bytes 34 12 (hex) give 0x1234. These four readers do not check the index, so
// the caller must hold enough bytes.
std::uint32_t le16(const Bytes &b, std::size_t at)
{
    return b[at] | (std::uint32_t { b[at + 1] } << 8);
}

std::uint32_t le32(const Bytes &b, std::size_t at)
{
    return le16(b, at) | (le16(b, at + 2) << 16);
}

std::uint32_t be16(const Bytes &b, std::size_t at)
{
    // The byte is widened to 32 unsigned bits before the shift, and be32 relies on that when it
    // moves a half into the top 16 bits.
    return (std::uint32_t { b[at] } << 8) | b[at + 1];
}

std::uint32_t be32(const Bytes &b, std::size_t at)
{
    return (be16(b, at) << 16) | be16(b, at + 2);
}

// A header's unsigned size field in the signed record.
std::int32_t fitInt32(std::uint32_t value)
{
    if (value > kInt32Max)
        throw OverflowError(
            PERIMO_TRANSLATE_NOOP("perimo::core", "画像の大きさが32ビットの整数に収まりません"));
    return static_cast<std::int32_t>(value);
}

// A bitmap stored top-down gives its height negative; the picture has that many rows all the same.
std::int32_t bmpRows(std::uint32_t stored)
{
    if (stored <= kInt32Max)
        return static_cast<std::int32_t>(stored);
    // A stored 0xFFFFFF9C is -100: inverted it is 99, plus one gives 100 rows. 0x80000000 maps to
    // itself, which fitInt32 then refuses with OverflowError.
    const std::uint32_t rows = ~stored + 1u; // the magnitude of the negative 32-bit value
    return fitInt32(rows);
}

// Byte-at-a-time access for the JPEG walk, read through a window so a large file is never held whole.
class ForwardReader
{
public:
    // The reader keeps a reference, so the file must outlive it.
    explicit ForwardReader(const RegularFile &file)
        : m_file(file)
    { }

    unsigned at(std::int64_t pos)
    {
        // A position outside the window loads a new one starting there. Steps forward are
        // therefore cheap, and a long segment is jumped over without reading its contents.
        if (pos < m_start || pos >= m_start + static_cast<std::int64_t>(m_window.size())) {
            m_start = pos;
            m_window = m_file.read(pos, kWindow);
            if (m_window.empty())
                throw IoError(
                    PERIMO_TRANSLATE_NOOP("perimo::core", "読んでいる間にファイルが短くなりました"));
        }
        return m_window[static_cast<std::size_t>(pos - m_start)];
    }

    // Each byte is fetched by its own call, so a pair may straddle two windows.
    unsigned be16At(std::int64_t pos) { return (at(pos) << 8) | at(pos + 1); }

private:
    static constexpr std::size_t kWindow = 64 * 1024;
    const RegularFile &m_file;
    std::int64_t m_start = 0;
    Bytes m_window;
};

// 0xC4 and 0xCC are missing from the list on purpose: they mark coding tables, which hold no
// picture size and are stepped over like other segments.
bool isFrameMarker(unsigned m)
{
    switch (m) {
    case 0xC0:
    case 0xC1:
    case 0xC2:
    case 0xC3:
    case 0xC9:
    case 0xCA:
    case 0xCB:
        return true;
    default:
        return false;
    }
}

} // namespace

bool fileUsable(const std::filesystem::path &path)
{
    // The error_code overloads turn a missing or unreachable path into false instead of an
    // exception.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status))
        return false;
    const auto size = std::filesystem::file_size(path, ec);
    return !ec && size >= 2;
}

std::int32_t formatBySignature(const unsigned char *first, std::size_t count)
{
    // Bytes past the count read as 0, which no signature contains, so a short prefix cannot match
    // by accident or be read out of bounds.
    const auto byte = [&](std::size_t i) { return i < count ? first[i] : 0u; };
    if (byte(0) == 0x42 && byte(1) == 0x4D) // BM
        return 1;
    if (byte(0) == 0x47 && byte(1) == 0x49 && byte(2) == 0x46) // GIF
        return 2;
    if (byte(0) == 0xFF && byte(1) == 0xD8)
        return 3;
    if (byte(0) == 0x89 && byte(1) == 0x50 && byte(2) == 0x4E && byte(3) == 0x47)
        return 4;
    return 0;
}

ImageInfo getImageInfo(const std::filesystem::path &path)
{
    if (!fileUsable(path))
        return {};
    // Four bytes cover the longest signature, the PNG one.
    const Bytes b = readPrefix(path, 4);
    switch (formatBySignature(b.data(), b.size())) {
    case 1:
        return bmpInfo(path);
    case 2:
        return gifInfo(path);
    case 3:
        return jpegInfo(path);
    case 4:
        return pngInfo(path);
    default:
        return {};
    }
}

ImageInfo bmpInfo(const std::filesystem::path &path)
{
    const Bytes b = readPrefix(path, 54);
    // The OS/2 core header (12 bytes) holds 16-bit width and height and the bit count at 24.
    if (le32(b, 14) == 12)
        return { 1, static_cast<std::int32_t>(le16(b, 18)), static_cast<std::int32_t>(le16(b, 20)),
            static_cast<std::int32_t>(le16(b, 24)) };
    // The width must fit a signed 32-bit integer or OverflowError is thrown; the height goes
    // through bmpRows because its sign gives the row order.
    return { 1, fitInt32(le32(b, 18)), bmpRows(le32(b, 22)), static_cast<std::int32_t>(le16(b, 28)) };
}

// Computes where the pixel rows should end, counted from the start of the file, from the header
// alone. 0 means that no end can be derived from it.
std::uint64_t bmpDataEnd(const unsigned char *header, std::size_t count)
{
    // A short header is padded with zeros to 54 bytes, so each field can be read; with the info
    // size missing it reads 0 and the function returns 0.
    Bytes b(header, header + std::min<std::size_t>(count, 54));
    b.resize(54, 0);
    const std::uint32_t infoSize = le32(b, 14);
    const std::uint64_t offset = le32(b, 10);
    std::uint64_t width = 0;
    std::uint64_t rows = 0;
    std::uint32_t bits = 0;
    if (infoSize == 12) {
        width = le16(b, 18);
        rows = le16(b, 20);
        bits = le16(b, 24);
    } else if (infoSize >= 40) {
        const std::uint32_t compression = le32(b, 30);
        // Plain rows (BI_RGB) and rows with colour masks (BI_BITFIELDS, BI_ALPHABITFIELDS) only.
        if (compression != 0 && compression != 3 && compression != 6)
            return 0;
        if (le32(b, 18) > kInt32Max)
            return 0;
        width = le32(b, 18);
        const std::uint32_t stored = le32(b, 22);
        rows = stored <= kInt32Max ? stored : std::uint64_t { ~stored + 1u };
        bits = le16(b, 28);
    } else {
        return 0;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return 0;
    // Pixels cannot start inside the headers: with a 40-byte info header the offset must be at
    // least 54.
    if (offset < 14 + std::uint64_t { infoSize })
        return 0;
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 is
    // 4 units, so 16 bytes. With the limits checked above, even the largest width, rows and offset
    // stay within 64 bits.
    const std::uint64_t rowBytes = (width * bits + 31) / 32 * 4;
    return offset + rowBytes * rows;
}

// Run-length rows have no fixed length, which is why bmpDataEnd gives 0 for them. Each coding
// counts just with its own bit depth: 1 with 8 bits, 2 with 4.
bool bmpRunLengthCoded(const unsigned char *header, std::size_t count)
{
    Bytes b(header, header + std::min<std::size_t>(count, 54));
    b.resize(54, 0);
    if (le32(b, 14) < 40)
        return false;
    const std::uint32_t bits = le16(b, 28);
    const std::uint32_t compression = le32(b, 30);
    return (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
}

ImageInfo gifInfo(const std::filesystem::path &path)
{
    const Bytes b = readPrefix(path, 13);
    // The low three bits hold the depth less one: 0xF7 gives 7 + 1 = 8 bits.
    return { 2, static_cast<std::int32_t>(le16(b, 6)), static_cast<std::int32_t>(le16(b, 8)),
        (b[10] & 7) + 1 };
}

ImageInfo pngInfo(const std::filesystem::path &path)
{
    const Bytes b = readPrefix(path, 29);
    const int bitDepth = b[24];
    // Stays 0 for the types with alpha; truecolour at 8 bits a channel becomes 24.
    int depth = 0;
    switch (b[25]) {
    case 0: // greyscale
    case 3: // palette
        depth = bitDepth;
        break;
    case 2: // truecolour
        depth = 3 * bitDepth;
        break;
    default: // with alpha, or not a colour type at all
        break;
    }
    return { 4, fitInt32(be32(b, 16)), fitInt32(be32(b, 20)), depth };
}

ImageInfo jpegInfo(const std::filesystem::path &path)
{
    const RegularFile file(path);
    ForwardReader bytes(file);
    const std::int64_t n = file.size();
    // Every marker is taken to carry a length, so the walk needs no table of marker kinds.
    std::int64_t p = 2;
    // The bound keeps the marker and its two length bytes, p to p + 3, inside the file.
    while (p < n - 4) {
        // A segment must start with 0xFF; if not, the chain of lengths is broken and the result is
        // empty.
        if (bytes.at(p) != 0xFF)
            return {};
        if (isFrameMarker(bytes.at(p + 1))) {
            // p + 8 is the last byte of the width. After the marker come the length, one precision
            // byte, then height before width.
            if (p + 8 > n - 1)
                throw RangeError(PERIMO_TRANSLATE_NOOP(
                    "perimo::core", "フレームのヘッダーがファイルの終わりで切れています"));
            const auto height = static_cast<std::int32_t>(bytes.be16At(p + 5));
            const auto width = static_cast<std::int32_t>(bytes.be16At(p + 7));
            return { 3, width, height, 24 };
        }
        // The length counts its own two bytes but not the marker's: from p = 2, a length of 16
        // leads to 20. Even a length of 0 moves on by 2, so the walk ends.
        p += 2 + bytes.be16At(p + 2);
    }
    return {};
}

} // namespace perimo
