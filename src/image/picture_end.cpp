// Walking a picture file's structure to its last marker, chunk or block.
#include "image/picture_end.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace perimo {

namespace {

// Reads the file forward through a buffer; -1 past the end.
class Cursor
{
public:
    explicit Cursor(const PictureFileBytes &bytes)
        : m_bytes(bytes)
    { }

    std::uint64_t position() const { return m_position; }
    bool atEnd() { return byte() < 0; }
    void skip(std::uint64_t count) { m_position += count; }
    void back() { --m_position; }

    int byte()
    {
        if (!fill())
            return -1;
        return m_buffer[static_cast<std::size_t>(m_position - m_start)];
    }
    int next()
    {
        const int b = byte();
        if (b >= 0)
            ++m_position;
        return b;
    }
    // A big-endian number of `count` bytes, or -1 when the file ends first.
    std::int64_t bigEndian(int count)
    {
        std::int64_t value = 0;
        for (int i = 0; i < count; ++i) {
            const int b = next();
            if (b < 0)
                return -1;
            value = value << 8 | b;
        }
        return value;
    }
    // A little-endian number of `count` bytes, or -1 when the file ends first.
    std::int64_t littleEndian(int count)
    {
        std::int64_t value = 0;
        for (int i = 0; i < count; ++i) {
            const int b = next();
            if (b < 0)
                return -1;
            value |= std::int64_t { b } << (8 * i);
        }
        return value;
    }
    // Moves to the next 0xFF byte; false when the file ends first.
    bool toNextFF()
    {
        while (fill()) {
            const std::size_t at = static_cast<std::size_t>(m_position - m_start);
            const void *found = std::memchr(m_buffer.data() + at, 0xFF, m_buffer.size() - at);
            if (found) {
                m_position = m_start
                    + static_cast<std::uint64_t>(static_cast<const unsigned char *>(found) - m_buffer.data());
                return true;
            }
            m_position = m_start + m_buffer.size();
        }
        return false;
    }

private:
    static constexpr std::size_t kChunk = 256 * 1024;

    // Makes the buffer hold the byte at the position; false past the end.
    bool fill()
    {
        if (m_position >= m_start && m_position < m_start + m_buffer.size())
            return true;
        if (m_position >= m_bytes.size)
            return false;
        m_start = m_position;
        m_buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, m_bytes.size - m_position)));
        m_buffer.resize(m_bytes.readAt(m_start, m_buffer.data(), m_buffer.size()));
        return !m_buffer.empty();
    }

    const PictureFileBytes &m_bytes;
    std::vector<unsigned char> m_buffer;
    std::uint64_t m_start = 0;
    std::uint64_t m_position = 0;
};

// Markers, segments and entropy-coded data up to the end-of-image marker, as a decoder reads them:
// bytes between segments are skipped as it skips them.
bool jpegEnds(Cursor &in)
{
    in.skip(2); // start of image
    for (;;) {
        if (!in.toNextFF())
            return false;
        while (in.byte() == 0xFF) // fill bytes
            in.skip(1);
        const int marker = in.next();
        if (marker < 0)
            return false;
        if (marker == 0xD9)
            return true;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // stuffed byte, TEM or restart: no length follows
        const std::int64_t length = in.bigEndian(2);
        if (length < 2)
            return false;
        in.skip(static_cast<std::uint64_t>(length) - 2);
        if (in.atEnd())
            return false;
        if (marker == 0xDA) {
            // Entropy-coded data: 0xFF is followed by a stuffed 0x00 or a restart marker, until the
            // marker that ends the scan.
            for (;;) {
                if (!in.toNextFF())
                    return false;
                in.skip(1);
                const int after = in.byte();
                if (after < 0)
                    return false;
                if (after == 0x00 || (after >= 0xD0 && after <= 0xD7)) {
                    in.skip(1);
                    continue;
                }
                in.back(); // to the 0xFF, which starts the next marker
                break;
            }
        }
    }
}

bool pngEnds(Cursor &in)
{
    in.skip(8); // signature
    for (;;) {
        const std::int64_t length = in.bigEndian(4);
        const std::int64_t type = in.bigEndian(4);
        if (length < 0 || type < 0 || length > 0x7FFFFFFF)
            return false;
        in.skip(static_cast<std::uint64_t>(length) + 3); // data and all but the CRC's last byte
        if (in.next() < 0)
            return false;
        if (type == 0x49454E44) // IEND
            return true;
    }
}

// Data sub-blocks up to the empty one that ends them.
bool gifSubBlocks(Cursor &in)
{
    for (;;) {
        const int size = in.next();
        if (size < 0)
            return false;
        if (size == 0)
            return true;
        in.skip(static_cast<std::uint64_t>(size));
    }
}

// The first image's coded data, read through its sub-blocks up to the empty one: whether its codes
// give all `pixels` before the end code. A picture whose data stops early, closed again with a
// terminator and trailer, would have its missing rows filled by the decoder.
bool gifImageWhole(Cursor &in, std::uint64_t pixels)
{
    const int codeBits = in.next();
    if (codeBits < 1 || codeBits > 11)
        return false;
    const int clear = 1 << codeBits;
    const int endCode = clear + 1;
    // Only each code's length matters: the pixels it stands for.
    std::vector<std::uint32_t> length(4096, 1);
    int next = clear + 2;
    int size = codeBits + 1;
    int previous = -1;
    std::uint64_t given = 0;
    std::uint32_t bits = 0;
    int held = 0;
    bool ended = false;
    for (;;) {
        const int block = in.next();
        if (block < 0)
            return false;
        if (block == 0)
            return given >= pixels;
        for (int i = 0; i < block; ++i) {
            const int b = in.next();
            if (b < 0)
                return false;
            if (ended)
                continue;
            bits |= static_cast<std::uint32_t>(b) << held;
            held += 8;
            while (!ended && held >= size) {
                const int code = static_cast<int>(bits & ((1u << size) - 1));
                bits >>= size;
                held -= size;
                if (code == clear) {
                    next = clear + 2;
                    size = codeBits + 1;
                    previous = -1;
                    continue;
                }
                if (code == endCode || given >= pixels) {
                    ended = true;
                    break;
                }
                std::uint32_t out = 0;
                if (previous < 0) {
                    if (code >= clear)
                        return false;
                    out = 1;
                } else if (code <= next) { // next itself: the previous code's pixels and its first
                    out = code < next ? length[static_cast<std::size_t>(code)]
                                      : length[static_cast<std::size_t>(previous)] + 1;
                    if (next < 4096) {
                        length[static_cast<std::size_t>(next)]
                            = length[static_cast<std::size_t>(previous)] + 1;
                        ++next;
                        if (next == (1 << size) && size < 12)
                            ++size;
                    }
                } else {
                    return false; // a code the table does not hold yet
                }
                given += out;
                previous = code;
            }
        }
    }
}

bool gifEnds(Cursor &in)
{
    in.skip(10); // signature, version, screen size
    const int screen = in.next();
    if (screen < 0)
        return false;
    in.skip(2);
    if (screen & 0x80)
        in.skip(3u << ((screen & 7) + 1));
    bool first = true;
    for (;;) {
        switch (in.next()) {
        case 0x3B: // trailer
            return true;
        case 0x21: // extension: its label, then sub-blocks
            if (in.next() < 0 || !gifSubBlocks(in))
                return false;
            break;
        case 0x2C: { // image: descriptor, local colour table, code size, sub-blocks
            in.skip(4);
            const std::int64_t width = in.littleEndian(2);
            const std::int64_t height = in.littleEndian(2);
            const int packed = in.next();
            if (width < 0 || height < 0 || packed < 0)
                return false;
            if (packed & 0x80)
                in.skip(3u << ((packed & 7) + 1));
            // The first image is the picture; a later one (a frame) only has to be there whole.
            if (first) {
                first = false;
                if (!gifImageWhole(
                        in, static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height)))
                    return false;
            } else if (in.next() < 0 || !gifSubBlocks(in)) {
                return false;
            }
            break;
        }
        default: // the end of the file, or bytes where no block can start
            return false;
        }
    }
}

// A run-length bitmap's codes, as Qt's reader takes them, up to its end-of-bitmap code or its last
// row's end: a file that stops sooner leaves the rows never reached as they lay in memory.
bool bmpEnds(Cursor &in)
{
    in.skip(10);
    const std::int64_t offset = in.littleEndian(4);
    const std::int64_t infoSize = in.littleEndian(4);
    if (offset < 0 || infoSize < 0)
        return false;
    if (infoSize < 40)
        return true; // no compression: the rows' end is checked by their size
    in.skip(4); // width
    const std::int64_t stored = in.littleEndian(4);
    in.skip(2); // planes
    const std::int64_t bits = in.littleEndian(2);
    const std::int64_t compression = in.littleEndian(4);
    if (stored < 0 || bits < 0 || compression < 0)
        return false;
    const bool rle8 = compression == 1 && bits == 8;
    const bool rle4 = compression == 2 && bits == 4;
    if (!rle8 && !rle4)
        return true;
    const std::int64_t rows = stored > 0x7FFFFFFF ? 0x100000000 - stored : stored;
    if (static_cast<std::uint64_t>(offset) < in.position())
        return false;
    in.skip(static_cast<std::uint64_t>(offset) - in.position());
    std::int64_t row = 0;
    while (row < rows) {
        const int count = in.next();
        const int code = in.next();
        if (count < 0 || code < 0)
            return false;
        if (count > 0) // a run of one value
            continue;
        if (code == 0) { // end of a row
            ++row;
        } else if (code == 1) { // end of the bitmap
            return true;
        } else if (code == 2) { // a jump, kept inside the picture as the reader keeps it
            const int across = in.next();
            const int down = in.next();
            if (across < 0 || down < 0)
                return false;
            row = std::min(row + down, rows - 1);
        } else { // `code` pixels as they are, padded to an even count of bytes
            std::uint64_t bytes
                = rle8 ? static_cast<std::uint64_t>(code) : (static_cast<std::uint64_t>(code) + 1) / 2;
            bytes += bytes & 1;
            in.skip(bytes - 1);
            if (in.next() < 0)
                return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::uint64_t> pictureEnd(std::int32_t format, const PictureFileBytes &bytes)
{
    Cursor in(bytes);
    bool whole = true;
    switch (format) {
    case 1:
        return bmpEnds(in) ? std::optional<std::uint64_t>(bytes.size) : std::nullopt;
    case 2:
        whole = gifEnds(in);
        break;
    case 3:
        whole = jpegEnds(in);
        break;
    case 4:
        whole = pngEnds(in);
        break;
    default:
        return bytes.size;
    }
    if (!whole)
        return std::nullopt;
    return std::min(in.position(), bytes.size);
}

bool pictureReachesItsEnd(std::int32_t format, const PictureFileBytes &bytes)
{
    return pictureEnd(format, bytes).has_value();
}

} // namespace perimo
