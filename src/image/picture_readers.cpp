// BMP rows converted in blocks as they are read; PNG read chunk by chunk and inflated whole by
// libdeflate inside the picture's own buffer; JPEG through libjpeg-turbo with Qt's settings, read a
// piece at a time. Nothing after a picture's end is read. Anything unusual is declined.
#include "image/picture_readers.h"

#include "image/picture_buffer.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <libdeflate.h>
#include <limits>
#include <memory>
#include <vector>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

extern "C" {
#include <jpeglib.h>
// After jpeglib.h, which it needs: the message codes.
#include <jerror.h>
}

namespace perimo {

namespace {

std::uint32_t le16(const unsigned char *p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

std::uint32_t le32(const unsigned char *p)
{
    return le16(p) | le16(p + 2) << 16;
}

std::uint32_t be32(const unsigned char *p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16
        | static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

constexpr std::uint32_t kOpaque = 0xff000000u;

std::uint32_t rgbWord(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return kOpaque | red << 16 | green << 8 | blue;
}

// Rows of three bytes a pixel (red, green, blue in that order, or the other way round) into opaque
// words. Where the processor has AVX2, eight pixels at a time (two 16-byte loads, one byte shuffle
// within each half); else with SSSE3 four at a time; else one 32-bit load a pixel, the pixel's three
// bytes and one byte past them, as far as the row leaves such a byte. Each is checked once at start.
// With `stream`, the words are written past the caches where the row's place allows (the caller then
// fences): a fresh picture's memory is otherwise read in before each line is written over.
#if defined(__x86_64__) || defined(__i386__)
// Byte j of the result (little-endian word of pixel j / 4) takes input byte mask[j]; the top byte is
// 0x80 (zero), then set to the opaque alpha.
#define PERIMO_THREE_BYTE_ORDER(blueFirst)                                                                   \
    ((blueFirst) ? _mm_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128)               \
                 : _mm_setr_epi8(2, 1, 0, -128, 5, 4, 3, -128, 8, 7, 6, -128, 11, 10, 9, -128))

__attribute__((target("ssse3"))) std::size_t threeByteWordsSsse3(
    const unsigned char *in, std::uint32_t *out, std::size_t x, std::size_t end, bool blueFirst, bool stream)
{
    const __m128i order = PERIMO_THREE_BYTE_ORDER(blueFirst);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(kOpaque));
    // Each load reads 16 bytes for the 12 of four pixels: stop while 16 are within the row.
    if (stream && reinterpret_cast<std::uintptr_t>(out + x) % 16 == 0) {
        for (; x + 6 <= end; x += 4) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 3 * x));
            _mm_stream_si128(
                reinterpret_cast<__m128i *>(out + x), _mm_or_si128(_mm_shuffle_epi8(bytes, order), alpha));
        }
        return x;
    }
    for (; x + 6 <= end; x += 4) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 3 * x));
        _mm_storeu_si128(
            reinterpret_cast<__m128i *>(out + x), _mm_or_si128(_mm_shuffle_epi8(bytes, order), alpha));
    }
    return x;
}

// Eight pixels from `in`: the second load reads 16 bytes from the fifth pixel's.
__attribute__((target("avx2"))) inline __m256i eightWords(
    const unsigned char *in, const __m256i &order, const __m256i &alpha)
{
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 12));
    const __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    return _mm256_or_si256(_mm256_shuffle_epi8(bytes, order), alpha);
}

__attribute__((target("avx2"))) std::size_t threeByteWordsAvx2(
    const unsigned char *in, std::uint32_t *out, std::size_t pixels, bool blueFirst, bool stream)
{
    const __m128i half = PERIMO_THREE_BYTE_ORDER(blueFirst);
    const __m256i order = _mm256_broadcastsi128_si256(half);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(kOpaque));
    std::size_t x = 0;
    // A row that starts on 16 but not 32 bytes takes four pixels first, so that the rest streams.
    if (stream && reinterpret_cast<std::uintptr_t>(out) % 32 == 16)
        x = threeByteWordsSsse3(in, out, 0, std::min<std::size_t>(pixels, 6), blueFirst, true);
    // Eight pixels read 28 bytes: stop while they are within the row.
    if (stream && reinterpret_cast<std::uintptr_t>(out + x) % 32 == 0) {
        for (; x + 10 <= pixels; x += 8)
            _mm256_stream_si256(reinterpret_cast<__m256i *>(out + x), eightWords(in + 3 * x, order, alpha));
        return x;
    }
    for (; x + 10 <= pixels; x += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x), eightWords(in + 3 * x, order, alpha));
    return x;
}

const bool kHasSsse3 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}();

const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

void threeByteWords(
    const unsigned char *in, std::uint32_t *out, std::size_t pixels, bool blueFirst, bool stream = false)
{
    std::size_t x = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (kHasAvx2)
        x = threeByteWordsAvx2(in, out, pixels, blueFirst, stream);
    if (kHasSsse3)
        x = threeByteWordsSsse3(in, out, x, pixels, blueFirst, stream);
#endif
    if (blueFirst) {
        for (; x + 1 < pixels; ++x) {
            std::uint32_t word = 0;
            std::memcpy(&word, in + 3 * x, sizeof word);
            out[x] = kOpaque | (word & 0xffffffu);
        }
    } else {
        for (; x + 1 < pixels; ++x) {
            std::uint32_t word = 0;
            std::memcpy(&word, in + 3 * x, sizeof word);
            out[x] = kOpaque | __builtin_bswap32(word) >> 8;
        }
    }
    for (; x < pixels; ++x) {
        const unsigned char *p = in + 3 * x;
        out[x] = blueFirst ? rgbWord(p[2], p[1], p[0]) : rgbWord(p[0], p[1], p[2]);
    }
}

bool withinLimit(std::uint64_t width, std::uint64_t height, std::uint64_t byteLimit)
{
    return byteLimit == 0 || 8 * width * height <= byteLimit;
}

// A picture over words of a fresh buffer of at least `bytes` bytes (rows of `width` words).
struct PictureMemory
{
    std::shared_ptr<std::uint32_t> words;
    Picture picture(int width, int height) const { return Picture(width, height, words.get(), width, words); }
};

// ---- BMP -------------------------------------------------------------------------------------

// Rows converted per read: big enough that the reads cost nothing, small enough to stay in cache.
constexpr std::size_t kBmpBlockBytes = std::size_t { 256 } << 10;

// Uncompressed 24- and 32-bit bitmaps with the common 40-byte header, bottom-up or top-down.
std::optional<Picture> readBmp(const PictureFileBytes &bytes, std::uint64_t byteLimit)
{
    unsigned char h[54];
    if (bytes.size < 54 || bytes.readAt(0, h, 54) != 54 || h[0] != 'B' || h[1] != 'M')
        return std::nullopt;
    const std::uint32_t offset = le32(h + 10);
    const std::uint32_t infoSize = le32(h + 14);
    const auto width = static_cast<std::int32_t>(le32(h + 18));
    const auto storedHeight = static_cast<std::int32_t>(le32(h + 22));
    const std::uint32_t planes = le16(h + 26);
    const std::uint32_t bits = le16(h + 28);
    const std::uint32_t compression = le32(h + 30);
    if (infoSize != 40 || planes != 1 || (bits != 24 && bits != 32) || compression != 0 || width <= 0
        || storedHeight == 0 || storedHeight == INT32_MIN || offset < 54)
        return std::nullopt;
    const bool topDown = storedHeight < 0;
    const std::int32_t height = topDown ? -storedHeight : storedHeight;
    const std::uint64_t w = static_cast<std::uint64_t>(width);
    const std::uint64_t rows = static_cast<std::uint64_t>(height);
    if (!withinLimit(w, rows, byteLimit) || w * rows > (std::uint64_t { 1 } << 31))
        return std::nullopt;
    const std::uint64_t rowBytes = (w * bits + 31) / 32 * 4;
    if (offset + rowBytes * rows > bytes.size)
        return std::nullopt;

    PictureMemory memory { pictureWords(static_cast<std::size_t>(4 * w * rows)) };
    const std::size_t blockRows = std::max<std::size_t>(1, kBmpBlockBytes / rowBytes);
    std::vector<unsigned char> block(static_cast<std::size_t>(blockRows * rowBytes));
    const std::size_t pixels = static_cast<std::size_t>(w);
    for (std::uint64_t first = 0; first < rows; first += blockRows) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(blockRows, rows - first));
        const std::size_t want = static_cast<std::size_t>(count * rowBytes);
        if (bytes.readAt(offset + first * rowBytes, block.data(), want) != want)
            return std::nullopt;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t fileRow = first + i;
            const std::uint64_t y = topDown ? fileRow : rows - 1 - fileRow;
            std::uint32_t *out = memory.words.get() + y * w;
            const unsigned char *in = block.data() + i * rowBytes;
            if (bits == 24) {
                threeByteWords(in, out, pixels, true, true);
            } else {
                // Blue, green, red and an unused byte: the word as it is, made opaque.
                for (std::size_t x = 0; x < pixels; ++x) {
                    std::uint32_t word = 0;
                    std::memcpy(&word, in + 4 * x, sizeof word);
                    out[x] = kOpaque | word;
                }
            }
        }
    }
#if defined(__x86_64__) || defined(__i386__)
    // The rows written past the caches are seen by every thread that reads the picture from now on.
    _mm_sfence();
#endif
    return memory.picture(width, height);
}

// ---- PNG -------------------------------------------------------------------------------------

constexpr std::uint32_t chunkType(const char (&name)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) << 24
        | static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 16
        | static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 8
        | static_cast<std::uint32_t>(static_cast<unsigned char>(name[3]));
}

constexpr std::uint32_t kIHDR = chunkType("IHDR");
constexpr std::uint32_t kPLTE = chunkType("PLTE");
constexpr std::uint32_t kIDAT = chunkType("IDAT");
constexpr std::uint32_t kIEND = chunkType("IEND");

// The largest side libpng reads by default; Qt's reader refuses anything bigger.
constexpr std::uint32_t kPngMaxSide = 1000000;
// Larger ancillary chunks are left to Qt's reader, which may refuse them.
constexpr std::uint32_t kPngMaxAncillary = std::uint32_t { 1 } << 20;

bool isLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct PngHeader
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth = 0;
    std::uint32_t colourType = 0;
    std::size_t channels = 0;
    std::size_t rowBytes = 0; // without the filter byte
    std::size_t pixelBytes = 0; // the filters' distance, at least 1
};

std::optional<PngHeader> pngHeader(const unsigned char *d)
{
    PngHeader p;
    p.width = be32(d);
    p.height = be32(d + 4);
    p.depth = d[8];
    p.colourType = d[9];
    // Compression and filter method 0; interlaced pictures go to Qt's reader.
    if (d[10] != 0 || d[11] != 0 || d[12] != 0)
        return std::nullopt;
    if (p.width == 0 || p.height == 0 || p.width > kPngMaxSide || p.height > kPngMaxSide)
        return std::nullopt;
    switch (p.colourType) {
    case 0:
        if (p.depth != 1 && p.depth != 2 && p.depth != 4 && p.depth != 8)
            return std::nullopt;
        p.channels = 1;
        break;
    case 3:
        if (p.depth != 1 && p.depth != 2 && p.depth != 4 && p.depth != 8)
            return std::nullopt;
        p.channels = 1;
        break;
    case 2:
        p.channels = 3;
        break;
    case 4:
        p.channels = 2;
        break;
    case 6:
        p.channels = 4;
        break;
    default:
        return std::nullopt;
    }
    if ((p.colourType == 2 || p.colourType == 4 || p.colourType == 6) && p.depth != 8)
        return std::nullopt;
    p.rowBytes = (static_cast<std::size_t>(p.width) * p.channels * p.depth + 7) / 8;
    p.pixelBytes = std::max<std::size_t>(1, p.channels * p.depth / 8);
    return p;
}

int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p;
    const int pb = p > b ? p - b : b - p;
    const int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// out = a + b, byte by byte. In blocks of a fixed count, which the compiler vectorises at every level.
void addBytes(const unsigned char *__restrict a, const unsigned char *__restrict b,
    unsigned char *__restrict out, std::size_t length)
{
    constexpr std::size_t kBlock = 64;
    std::size_t i = 0;
    for (; i + kBlock <= length; i += kBlock)
        for (std::size_t k = 0; k < kBlock; ++k)
            out[i + k] = static_cast<unsigned char>(a[i + k] + b[i + k]);
    for (; i < length; ++i)
        out[i] = static_cast<unsigned char>(a[i] + b[i]);
}

// Undoes one row's filter into `row`, given the previous row (all zero above the first).
bool unfilter(unsigned filter, const unsigned char *in, unsigned char *row, const unsigned char *prior,
    std::size_t length, std::size_t bpp)
{
    switch (filter) {
    case 0:
        std::memcpy(row, in, length);
        return true;
    case 1:
        for (std::size_t i = 0; i < length; ++i)
            row[i] = static_cast<unsigned char>(in[i] + (i >= bpp ? row[i - bpp] : 0));
        return true;
    case 2:
        addBytes(in, prior, row, length);
        return true;
    case 3:
        for (std::size_t i = 0; i < length; ++i)
            row[i] = static_cast<unsigned char>(in[i] + ((i >= bpp ? row[i - bpp] : 0) + prior[i]) / 2);
        return true;
    case 4:
        for (std::size_t i = 0; i < length; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0;
            const int c = i >= bpp ? prior[i - bpp] : 0;
            row[i] = static_cast<unsigned char>(in[i] + paeth(a, prior[i], c));
        }
        return true;
    default:
        return false;
    }
}

// Converts one unfiltered row into words; false when the row holds what Qt's reader would show
// differently (transparency, a palette index without a colour).
bool convertRow(const PngHeader &p, const unsigned char *row, std::uint32_t *out,
    const std::array<std::uint32_t, 256> &palette, std::size_t paletteSize)
{
    const std::size_t w = p.width;
    switch (p.colourType) {
    case 2:
        threeByteWords(row, out, w, false);
        return true;
    case 6: {
        unsigned char alpha = 0xff;
        for (std::size_t x = 0; x < w; ++x, row += 4) {
            out[x] = rgbWord(row[0], row[1], row[2]);
            alpha &= row[3];
        }
        return alpha == 0xff;
    }
    case 4: {
        unsigned char alpha = 0xff;
        for (std::size_t x = 0; x < w; ++x, row += 2) {
            out[x] = kOpaque | 0x010101u * row[0];
            alpha &= row[1];
        }
        return alpha == 0xff;
    }
    default:
        break;
    }
    // One channel: grey levels or palette indices, 1 to 8 bits each, most significant first.
    const unsigned depth = p.depth;
    const unsigned mask = (1u << depth) - 1;
    const unsigned perByte = 8 / depth;
    const bool grey = p.colourType == 0;
    const std::uint32_t greyStep = 255 / mask;
    unsigned used = 0;
    for (std::size_t x = 0; x < w; ++x) {
        const unsigned shift = 8 - depth * static_cast<unsigned>(x % perByte + 1);
        const unsigned v = (row[x / perByte] >> shift) & mask;
        if (grey) {
            out[x] = kOpaque | 0x010101u * (v * greyStep);
        } else {
            used = std::max(used, v);
            out[x] = palette[v];
        }
    }
    return grey || used < paletteSize;
}

// Compressed data beyond this are left to Qt's reader: a stream that inflates to `filtered` bytes
// needs little more than them, even stored uncompressed, and the reader must not hold a file's worth.
std::uint64_t pngDataBound(std::size_t filtered)
{
    return std::uint64_t { filtered } + filtered / 2 + (std::uint64_t { 1 } << 20);
}

std::optional<Picture> readPng(const PictureFileBytes &bytes, std::uint64_t byteLimit)
{
    // Chunk by chunk up to IEND: the image data gathered, every other chunk read only to check it, and
    // nothing after the end read at all.
    static const unsigned char kSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    unsigned char signature[8];
    if (bytes.size < 8 + 25 + 12 + 12 || bytes.readAt(0, signature, 8) != 8
        || std::memcmp(signature, kSignature, 8) != 0)
        return std::nullopt;

    std::optional<PngHeader> header;
    std::array<std::uint32_t, 256> palette {};
    std::size_t paletteSize = 0;
    bool seenPalette = false;
    bool seenData = false;
    bool dataEnded = false;
    bool ended = false;
    std::vector<unsigned char> joined; // the image data of every IDAT chunk, in order
    std::vector<unsigned char> body; // any other chunk's data and CRC
    std::uint64_t dataBound = 0;
    std::uint64_t at = 8;
    while (!ended) {
        unsigned char chunk[8];
        if (bytes.size - at < 12 || bytes.readAt(at, chunk, 8) != 8)
            return std::nullopt;
        const std::uint32_t length = be32(chunk);
        const std::uint32_t type = be32(chunk + 4);
        if (length > 0x7fffffffu || bytes.size - at - 12 < length)
            return std::nullopt;
        for (int i = 4; i < 8; ++i)
            if (!isLetter(chunk[i]))
                return std::nullopt;
        const bool first = !header;
        if (first != (type == kIHDR))
            return std::nullopt;
        const std::size_t stored = std::size_t { length } + 4; // the data and the CRC
        const std::uint64_t data = at + 8;
        at += std::size_t { length } + 12;
        if (seenData && type != kIDAT)
            dataEnded = true;
        if (type == kIDAT) {
            if (dataEnded || (header->colourType == 3 && !seenPalette) || joined.size() + length > dataBound)
                return std::nullopt;
            seenData = true;
            const std::size_t start = joined.size();
            joined.resize(start + stored);
            if (bytes.readAt(data, joined.data() + start, stored) != stored
                || libdeflate_crc32(libdeflate_crc32(0, chunk + 4, 4), joined.data() + start, length)
                    != be32(joined.data() + start + length))
                return std::nullopt;
            joined.resize(start + length);
            continue;
        }
        const bool known = type == kIHDR || type == kPLTE || type == kIEND;
        if (!known && ((chunk[4] & 0x20) == 0 || type == chunkType("tRNS") || length > kPngMaxAncillary))
            // An unknown critical chunk, transparency, or an ancillary chunk too large to trust.
            return std::nullopt;
        body.resize(stored);
        if (bytes.readAt(data, body.data(), stored) != stored
            || libdeflate_crc32(libdeflate_crc32(0, chunk + 4, 4), body.data(), length)
                != be32(body.data() + length))
            return std::nullopt;
        if (type == kIHDR) {
            if (length != 13 || !(header = pngHeader(body.data())))
                return std::nullopt;
            if (!withinLimit(header->width, header->height, byteLimit))
                return std::nullopt;
            const std::size_t filtered = (header->rowBytes + 1) * header->height;
            dataBound = pngDataBound(filtered);
            joined.reserve(static_cast<std::size_t>(std::min(dataBound, bytes.size - at)));
        } else if (type == kPLTE) {
            if (header->colourType != 3 || seenPalette || seenData || length % 3 != 0 || length == 0
                || length / 3 > (std::size_t { 1 } << header->depth))
                return std::nullopt;
            seenPalette = true;
            paletteSize = length / 3;
            for (std::size_t i = 0; i < paletteSize; ++i)
                palette[i] = rgbWord(body[3 * i], body[3 * i + 1], body[3 * i + 2]);
        } else if (type == kIEND) {
            if (length != 0 || !seenData)
                return std::nullopt;
            ended = true;
        }
    }
    const PngHeader &p = *header;

    // The filtered rows are inflated into the tail of the picture's own buffer and converted front
    // to back: a row's words never reach the filtered rows not yet read.
    const std::size_t filtered = (p.rowBytes + 1) * p.height;
    const std::size_t words = std::size_t { 4 } * p.width * p.height;
    const std::size_t total = std::max(words, filtered);
    PictureMemory memory { pictureWords(total) };
    auto *base = reinterpret_cast<unsigned char *>(memory.words.get());
    unsigned char *inflated = base + (total - filtered);

    const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor *)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!inflater)
        return std::nullopt;
    std::size_t consumed = 0;
    std::size_t produced = 0;
    if (libdeflate_zlib_decompress_ex(
            inflater.get(), joined.data(), joined.size(), inflated, filtered, &consumed, &produced)
            != LIBDEFLATE_SUCCESS
        || consumed != joined.size() || produced != filtered)
        return std::nullopt;

    std::vector<unsigned char> rows(2 * p.rowBytes, 0);
    unsigned char *prior = rows.data();
    unsigned char *row = rows.data() + p.rowBytes;
    for (std::size_t y = 0; y < p.height; ++y) {
        const unsigned char *in = inflated + y * (p.rowBytes + 1);
        if (!unfilter(in[0], in + 1, row, prior, p.rowBytes, p.pixelBytes))
            return std::nullopt;
        if (!convertRow(p, row, memory.words.get() + y * p.width, palette, paletteSize))
            return std::nullopt;
        std::swap(prior, row);
    }
    return memory.picture(static_cast<int>(p.width), static_cast<int>(p.height));
}

// ---- JPEG ------------------------------------------------------------------------------------

struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool warned = false;
    bool endedEarly = false; // the data stopped at a marker or at the file's end
    bool fileEnded = false; // ... at the file's end
    int marker = 0; // ... at this marker
};

extern "C" void jpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors *>(info->err)->jump, 1);
}

extern "C" void jpegMessage(j_common_ptr info, int level)
{
    // Level -1 is a warning: libjpeg went on over damage that Qt's reader leaves to its own rules.
    if (level < 0) {
        auto *errors = reinterpret_cast<JpegErrors *>(info->err);
        errors->warned = true;
        const int code = info->err->msg_code;
        errors->endedEarly = errors->endedEarly || code == JWRN_HIT_MARKER || code == JWRN_JPEG_EOF;
        errors->fileEnded = errors->fileEnded || code == JWRN_JPEG_EOF;
        if (code == JWRN_HIT_MARKER && errors->marker == 0 && info->is_decompressor)
            errors->marker = reinterpret_cast<j_decompress_ptr>(info)->unread_marker;
    }
}

extern "C" void jpegSilent(j_common_ptr) { }

// The file's bytes for libjpeg a piece at a time, so that a large file is never held whole; at the
// file's end, as libjpeg's own sources do, a warning and an end marker.
struct JpegFileSource
{
    jpeg_source_mgr manager;
    const PictureFileBytes *bytes = nullptr;
    std::uint64_t offset = 0;
    std::array<unsigned char, 64 * 1024> buffer;
};

extern "C" void jpegSourceStart(j_decompress_ptr) { }

extern "C" boolean jpegSourceFill(j_decompress_ptr info)
{
    auto *source = reinterpret_cast<JpegFileSource *>(info->src);
    std::size_t got = 0;
    if (source->offset < source->bytes->size)
        got = source->bytes->readAt(source->offset, source->buffer.data(), source->buffer.size());
    if (got == 0) {
        info->err->msg_code = JWRN_JPEG_EOF;
        (*info->err->emit_message)(reinterpret_cast<j_common_ptr>(info), -1);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    } else {
        source->offset += got;
    }
    source->manager.next_input_byte = source->buffer.data();
    source->manager.bytes_in_buffer = got;
    return TRUE;
}

extern "C" void jpegSourceSkip(j_decompress_ptr info, long count)
{
    auto *source = reinterpret_cast<JpegFileSource *>(info->src);
    if (count <= 0)
        return;
    const auto skipped = static_cast<std::size_t>(count);
    if (skipped <= source->manager.bytes_in_buffer) {
        source->manager.next_input_byte += skipped;
        source->manager.bytes_in_buffer -= skipped;
        return;
    }
    source->offset += skipped - source->manager.bytes_in_buffer;
    source->manager.bytes_in_buffer = 0;
}

extern "C" void jpegSourceEnd(j_decompress_ptr) { }

// Hands libjpeg the file through `source`, from its first byte.
// libjpeg's errors jump back to the caller's setjmp and its warnings are kept, never printed.
void reportJpegErrorsTo(jpeg_decompress_struct &info, JpegErrors &errors)
{
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFail;
    errors.manager.emit_message = jpegMessage;
    errors.manager.output_message = jpegSilent;
}

void readJpegFrom(jpeg_decompress_struct &info, JpegFileSource &source, const PictureFileBytes &bytes)
{
    source.bytes = &bytes;
    source.offset = 0;
    source.manager.init_source = jpegSourceStart;
    source.manager.fill_input_buffer = jpegSourceFill;
    source.manager.skip_input_data = jpegSourceSkip;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = jpegSourceEnd;
    source.manager.next_input_byte = nullptr;
    source.manager.bytes_in_buffer = 0;
    info.src = &source.manager;
}

// Decodes into `target` (asked for once the size is known); false on any error or warning. Holds
// nothing that a long jump could leak. The file is read a piece at a time up to the end of the
// picture's data, so that whatever follows it is never read.
bool decodeJpeg(const PictureFileBytes &bytes, std::uint64_t byteLimit,
    std::uint32_t *(*target)(void *, int, int), void *context)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    JpegFileSource source;
    reportJpegErrorsTo(info, errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    readJpegFrom(info, source, bytes);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || errors.warned) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Grey, YCbCr and RGB files; four-channel ones have Qt's own CMYK conversion.
    if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr
        && info.jpeg_color_space != JCS_RGB) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Qt's settings at its default quality: accurate integer transform, smooth upsampling.
    info.out_color_space = JCS_EXT_BGRX;
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = TRUE;
    jpeg_calc_output_dimensions(&info);
    if (!withinLimit(info.output_width, info.output_height, byteLimit) || info.output_width == 0
        || info.output_height == 0 || info.output_components != 4
        || std::uint64_t { info.output_width } * info.output_height > (std::uint64_t { 1 } << 31)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    std::uint32_t *words = target(context, width, height);
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[8];
        const JDIMENSION at = info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(8, info.output_height - at);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = reinterpret_cast<JSAMPROW>(words + std::size_t { at + i } * info.output_width);
        if (jpeg_read_scanlines(&info, rows, count) == 0)
            break;
    }
    const bool whole = info.output_scanline == info.output_height;
    if (whole)
        jpeg_finish_decompress(&info);
    const bool clean = whole && !errors.warned;
    jpeg_destroy_decompress(&info);
    return clean;
}

std::optional<Picture> readJpeg(const PictureFileBytes &bytes, std::uint64_t byteLimit)
{
    if (bytes.size < 4)
        return std::nullopt;
    struct Target
    {
        std::shared_ptr<std::uint32_t> words;
        int width = 0;
        int height = 0;
    } target;
    const auto allocate = [](void *context, int width, int height) {
        auto *t = static_cast<Target *>(context);
        t->words = pictureWords(
            std::size_t { 4 } * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        t->width = width;
        t->height = height;
        return t->words.get();
    };
    if (!decodeJpeg(bytes, byteLimit, allocate, &target))
        return std::nullopt;
    // The pad byte of each word is the opaque alpha Qt's RGB32 holds.
    const std::size_t count
        = static_cast<std::size_t>(target.width) * static_cast<std::size_t>(target.height);
    std::uint32_t *w = target.words.get();
    for (std::size_t i = 0; i < count; ++i)
        w[i] |= kOpaque;
    return Picture(target.width, target.height, w, target.width, target.words);
}

} // namespace

JpegEnd jpegEnd(const PictureFileBytes &bytes, std::uint64_t byteLimit)
{
    // The data read through at an eighth of the picture's size, only to learn whether it ends early.
    jpeg_decompress_struct info;
    JpegErrors errors;
    JpegFileSource source;
    reportJpegErrorsTo(info, errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return JpegEnd::Whole; // a file libjpeg refuses is refused by Qt's reader too
    }
    jpeg_create_decompress(&info);
    // A progressive file keeps every coefficient of the whole picture, even read at an eighth: a
    // header that claims a huge picture must not take the memory Qt's reader would refuse it.
    if (byteLimit > 0)
        info.mem->max_memory_to_use
            = static_cast<long>(std::min<std::uint64_t>(byteLimit, std::numeric_limits<long>::max()));
    readJpegFrom(info, source, bytes);
    // Stopped at the end of the file or at an end-of-image marker: cut short; at any other marker:
    // damaged, as a cut never makes one.
    const auto ending = [&errors] {
        if (!errors.endedEarly)
            return JpegEnd::Whole;
        return errors.fileEnded || errors.marker == JPEG_EOI ? JpegEnd::CutShort : JpegEnd::Damaged;
    };
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || errors.endedEarly) {
        jpeg_destroy_decompress(&info);
        return ending();
    }
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    const JDIMENSION stride = info.output_width * static_cast<JDIMENSION>(info.output_components);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, stride, 1);
    while (info.output_scanline < info.output_height && !errors.endedEarly)
        if (jpeg_read_scanlines(&info, row, 1) == 0)
            break;
    jpeg_destroy_decompress(&info);
    return ending();
}

bool jpegEndsEarly(const PictureFileBytes &bytes, std::uint64_t byteLimit)
{
    return jpegEnd(bytes, byteLimit) != JpegEnd::Whole;
}

std::optional<Picture> readPictureFast(
    std::int32_t format, const PictureFileBytes &bytes, std::uint64_t byteLimit)
{
    switch (format) {
    case 1:
        return readBmp(bytes, byteLimit);
    case 3:
        return readJpeg(bytes, byteLimit);
    case 4:
        return readPng(bytes, byteLimit);
    default:
        return std::nullopt;
    }
}

} // namespace perimo
