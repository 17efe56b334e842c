// The fast picture readers against Qt's: which files they take, and the same pixels for each.
#include "common/errors.h"
#include "image/image_info.h"
#include "image/picture_files.h"
#include "image/picture_readers.h"
#include "image/qt_picture_loader.h"
#include "support/temp_folder.h"

#include <QBuffer>
#include <QImageReader>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace perimo {
namespace {

using test::qPath;

// The returned reader holds a reference to `bytes`, not a copy, so the string has to outlive it.
// The tests pass named strings, never a temporary.
PictureFileBytes memoryBytes(const std::string &bytes)
{
    return { bytes.size(), [&bytes](std::uint64_t offset, unsigned char *destination, std::size_t count) {
                // Must come before the subtraction below: with an offset past the end, the
                // unsigned difference would wrap to a huge count and the copy would run off the
                // string.
                if (offset >= bytes.size())
                    return std::size_t { 0 };
                // A read across the end comes back short: 4 bytes asked at offset 8 of a 10-byte
                // string give 2.
                const std::size_t n = std::min<std::size_t>(count, bytes.size() - offset);
                std::memcpy(destination, bytes.data() + offset, n);
                return n;
            } };
}

// Every pixel differs from its neighbours, so that a slipped row or channel shows.
QImage colourful(int width, int height, unsigned seed = 1)
{
    // A fixed seed gives the same sequence on each run, so a failing picture can be made again
    // from its size and seed.
    std::mt19937 random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y, (x * 7 + y * 3) % 5 == 0 ? qRgb(x * 11, y * 5, x ^ y) : random() | 0xff000000u);
    return image;
}

// A smooth picture with a few hard edges, as a plotted graph: what JPEG is made for.
QImage graphLike(int width, int height)
{
    // The hard edge is a saw-tooth line three pixels thick, at height / 2 + x % 17. With height 97
    // and x = 20 it is centred on row 48 + 3 = 51 and covers rows 50 to 52. The rest is a slow
    // gradient.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                std::abs(y - height / 2 - (x % 17)) < 2 ? qRgb(200, 30, 40)
                                                        : qRgb(x % 256, 255 - y % 256, 128));
    return image;
}

// Encodes in memory through Qt's writer, so that the cases can cut, extend or damage the bytes
// before anything reaches the disk.
std::string saved(const QImage &image, const char *format, int quality = 100, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (progressive)
        writer.setProgressiveScanWrite(true);
    // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
    // value. After a failed write the caller still gets whatever bytes were written.
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes.toStdString();
}

// Rows of random bytes, `rowBytes` each, with the padding bits of the last byte left random too.
std::vector<std::string> randomRows(int height, std::size_t rowBytes, unsigned seed, int valueLimit = 256)
{
    std::mt19937 random(seed);
    std::vector<std::string> rows(static_cast<std::size_t>(height));
    for (std::string &row : rows)
        for (std::size_t i = 0; i < rowBytes; ++i)
            row += static_cast<char>(random() % static_cast<unsigned>(valueLimit));
    return rows;
}

// Sets the last channel of each pixel to 255. With 4 channels that is bytes 3, 7, 11 and so on;
// with 2 channels bytes 1, 3, 5. It counts one byte a channel, so it fits 8-bit samples only.
void makeOpaque(std::vector<std::string> &rows, std::size_t channels)
{
    for (std::string &row : rows)
        for (std::size_t i = channels - 1; i < row.size(); i += channels)
            row[i] = '\xff';
}

// Gives a layout of random pixels that the caller may still change before `pngBytes` encodes it.
// `everyFilter` stays on by default, so the rows go through filters 0 to 4 in turn.
test::PngLayout png(int width, int height, int depth, int colourType, unsigned seed)
{
    // Channels by PNG colour type: grey 1, RGB 3, palette 1, grey with alpha 2, RGBA 4. Types 1
    // and 5 do not exist. The table has to agree with the one in `pngBytes`, which derives the
    // filter distance from it.
    static const int channels[7] = { 1, 0, 3, 1, 2, 0, 4 };
    test::PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.depth = depth;
    layout.colourType = colourType;
    // Bits rounded up to whole bytes: 13 grey pixels of 1 bit need (13 + 7) / 8 = 2 bytes, with 3
    // padding bits left over.
    const std::size_t rowBytes = (static_cast<std::size_t>(width * channels[colourType] * depth) + 7) / 8;
    layout.rows = randomRows(height, rowBytes, seed);
    // Random alpha would make nearly each picture transparent, and those are expected to go to Qt.
    // The transparent cases start from these opaque rows and lower a single alpha byte.
    if (colourType == 4 || colourType == 6)
        makeOpaque(layout.rows, static_cast<std::size_t>(channels[colourType]));
    return layout;
}

// Red and blue wrap at 256 (entry 7 has red 259 - 256 = 3), but green is 255 - i, different for
// each of up to 256 entries. No two entries share a colour, so a wrongly read index shows in the
// pixels.
std::string palette(int entries)
{
    std::string p;
    for (int i = 0; i < entries; ++i) {
        p += static_cast<char>(i * 37);
        p += static_cast<char>(255 - i);
        p += static_cast<char>(i * i);
    }
    return test::pngChunk("PLTE", p);
}

// `entries` must be at least 1, since it is the divisor below, and at most 1 << depth for each
// entry to be reachable.
std::string indexedPng(int width, int height, int depth, int entries, unsigned seed)
{
    test::PngLayout layout = png(width, height, depth, 3, seed);
    // Indices below `entries` only: each random byte folded onto whole indices.
    const int perByte = 8 / depth;
    for (std::string &row : layout.rows)
        for (char &c : row) {
            // Rebuilds the byte index by index, the leftmost pixel in the highest bits. At depth 4
            // the byte 0xA7 holds 10 (shift 4) and 7 (shift 0). At depth 8 there is one index a
            // byte, and with 200 entries 230 becomes 30.
            unsigned v = 0;
            for (int k = 0; k < perByte; ++k) {
                const unsigned index
                    = ((static_cast<unsigned char>(c) >> (8 - depth * (k + 1))) & ((1u << depth) - 1))
                    % static_cast<unsigned>(entries);
                v |= index << (8 - depth * (k + 1));
            }
            c = static_cast<char>(v);
        }
    // PNG wants the palette ahead of the image data, which is where `pngBytes` puts `beforeData`.
    layout.beforeData = palette(entries);
    return test::pngBytes(layout);
}

// A 32-bit BI_RGB bitmap, bottom-up, with a fourth byte that Qt ignores.
std::string bmp32(const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    // Pixels of four bytes keep each row a multiple of four, so no padding is needed here, unlike
    // in the 24-bit rows.
    const auto size = static_cast<std::uint32_t>(4 * w * h);
    std::string b = "BM";
    test::appendLittleEndian(b, 54 + size, 4);
    test::appendLittleEndian(b, 0, 4);
    // The pixels start after the 14-byte file header and the 40-byte info header.
    test::appendLittleEndian(b, 54, 4);
    test::appendLittleEndian(b, 40, 4);
    test::appendLittleEndian(b, static_cast<std::uint32_t>(w), 4);
    test::appendLittleEndian(b, static_cast<std::uint32_t>(h), 4);
    test::appendLittleEndian(b, 1, 2);
    test::appendLittleEndian(b, 32, 2);
    // The last six fields of the info header, 24 of its 40 bytes. Only the second, the image size,
    // is set; a zero in the first means uncompressed.
    for (int i = 0; i < 6; ++i)
        test::appendLittleEndian(b, i == 1 ? size : 0, 4);
    // A positive height means bottom-up storage, so the last row is written first.
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            b += static_cast<char>(qBlue(c));
            b += static_cast<char>(qGreen(c));
            b += static_cast<char>(qRed(c));
            // Varies along the row, so a reader that took this byte for alpha or let it into the
            // pixel word would differ from Qt.
            b += static_cast<char>(x * 13);
        }
    return b;
}

// The file with an Exif block saying the camera was turned (orientation `orientation`).
std::string withExifOrientation(const std::string &jpeg, int orientation)
{
    // A little-endian TIFF header whose first directory starts at offset 8. The lengths are
    // spelled out here and below because the literals hold zero bytes, at which a plain string
    // conversion would stop.
    std::string tiff = std::string("II*\0\x08\0\0\0", 8);
    tiff += std::string("\x01\0", 2); // one entry
    tiff += std::string("\x12\x01\x03\0\x01\0\0\0", 8); // orientation, short, one value
    // A short fills the low two bytes of the entry's four-byte value field; the zeros after it
    // complete the field.
    tiff += static_cast<char>(orientation);
    tiff += std::string(3, '\0');
    tiff += std::string(4, '\0'); // no next directory
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    std::string segment = "\xff\xe1";
    // The segment length is big-endian and counts its own two bytes but not the marker: 26 bytes
    // of TIFF and 6 of "Exif" make 32, stored as 34.
    segment += static_cast<char>((body.size() + 2) >> 8);
    segment += static_cast<char>((body.size() + 2) & 0xff);
    // The segment goes right after the two-byte start-of-image marker, ahead of the segments the
    // writer made.
    return jpeg.substr(0, 2) + segment + body + jpeg.substr(2);
}

// Which reader a file goes to: the fast ones or Qt's. A file that ends before its picture goes to
// Qt's reader, and loads marked incomplete or fails as it does there.
enum Taker { kFast, kQt, kCut };

// `name` labels failures, and in the table test it is also the file's name in the temporary
// folder, so names there should be unique.
struct Case
{
    std::string name;
    std::string bytes;
    Taker taker;
};

// The XOR mask is not zero, so the byte changes whatever it was. `at` must lie inside the file.
std::string withCorruptByte(std::string bytes, std::size_t at)
{
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
    return bytes;
}

// The table behind the main test. To cover a new kind of file, add its bytes here with the reader
// expected to take it; the test derives its checks from `taker`.
std::vector<Case> cases()
{
    std::vector<Case> c;
    const QImage odd = colourful(37, 23);
    const QImage tall = colourful(301, 600, 7); // crosses the bitmap reader's blocks
    // Bitmaps.
    c.push_back({ "qt.bmp", saved(odd, "bmp"), kFast });
    c.push_back({ "tall.bmp", saved(tall, "bmp"), kFast });
    // Narrow rows, and rows whose starts fall on every alignment the row conversion treats apart
    // (32 bytes, 16 of 32, neither) with a tail after its widest step.
    for (int w : { 1, 2, 3, 4, 12, 17, 20, 29 })
        c.push_back({ "width" + std::to_string(w) + ".bmp",
            saved(colourful(w, 3, static_cast<unsigned>(w)), "bmp"), kFast });
    c.push_back({ "top-down.bmp", test::topDownBmp(odd), kFast });
    c.push_back({ "32-bit.bmp", bmp32(odd), kFast });
    c.push_back({ "indexed.bmp", saved(odd.convertToFormat(QImage::Format_Indexed8), "bmp"), kQt });
    c.push_back({ "mono.bmp", saved(odd.convertToFormat(QImage::Format_Mono), "bmp"), kQt });
    c.push_back({ "os2.bmp", test::coreHeaderBmp(odd), kQt });
    std::string bogusOffset = saved(odd, "bmp");
    bogusOffset[10] = 20; // data offset inside the headers
    c.push_back({ "bogus-offset.bmp", bogusOffset, kQt });
    std::string longer = saved(odd, "bmp");
    // Bytes after the pixel data must not turn the fast reader away.
    c.push_back({ "trailing.bmp", longer + "trailing bytes", kFast });

    // PNG files as Qt writes them.
    c.push_back({ "qt.png", saved(odd, "png"), kFast });
    c.push_back({ "tall.png", saved(tall, "png"), kFast });
    c.push_back({ "opaque-argb.png", saved(odd.convertToFormat(QImage::Format_ARGB32), "png"), kFast });
    // One half-transparent pixel is enough to send the file to Qt, while the ARGB picture above,
    // with full alpha throughout, stays with the fast reader.
    QImage clear = odd.convertToFormat(QImage::Format_ARGB32);
    clear.setPixel(3, 4, qRgba(10, 20, 30, 128));
    c.push_back({ "transparent.png", saved(clear, "png"), kQt });
    c.push_back({ "indexed.png", saved(odd.convertToFormat(QImage::Format_Indexed8), "png"), kFast });
    c.push_back({ "grey.png", saved(odd.convertToFormat(QImage::Format_Grayscale8), "png"), kFast });
    c.push_back({ "mono.png", saved(odd.convertToFormat(QImage::Format_Mono), "png"), kFast });
    c.push_back({ "grey16.png", saved(odd.convertToFormat(QImage::Format_Grayscale16), "png"), kQt });
    c.push_back({ "rgb16.png", saved(odd.convertToFormat(QImage::Format_RGBX64), "png"), kQt });

    // PNG files made by hand: every depth the fast reader takes, every filter, odd widths.
    for (int depth : { 1, 2, 4, 8 }) {
        const std::string d = std::to_string(depth);
        c.push_back({ "grey" + d + ".png", test::pngBytes(png(13, 11, depth, 0, 3)), kFast });
        c.push_back(
            { "palette" + d + ".png", indexedPng(13, 11, depth, std::min(1 << depth, 200), 4), kFast });
    }
    c.push_back({ "palette-short.png", indexedPng(13, 11, 8, 3, 4), kFast });
    test::PngLayout beyond = png(13, 11, 8, 3, 5); // indices past the palette's end
    beyond.beforeData = palette(3);
    c.push_back({ "palette-beyond.png", test::pngBytes(beyond), kQt });
    c.push_back({ "rgb.png", test::pngBytes(png(17, 9, 8, 2, 6)), kFast });
    c.push_back({ "rgba.png", test::pngBytes(png(17, 9, 8, 6, 7)), kFast });
    c.push_back({ "grey-alpha.png", test::pngBytes(png(17, 9, 8, 4, 8)), kFast });
    test::PngLayout seeThrough = png(17, 9, 8, 6, 9);
    // Byte 7 is the alpha of the second RGBA pixel (7 % 4 = 3). The rows are still unfiltered
    // here, so the change is encoded properly. In the grey case below, byte 3 is likewise the
    // second pixel's alpha.
    seeThrough.rows[4][7] = '\x40';
    c.push_back({ "rgba-transparent.png", test::pngBytes(seeThrough), kQt });
    test::PngLayout greySeeThrough = png(17, 9, 8, 4, 9);
    greySeeThrough.rows[2][3] = '\0';
    c.push_back({ "grey-alpha-transparent.png", test::pngBytes(greySeeThrough), kQt });
    test::PngLayout split = png(40, 30, 8, 2, 10);
    // The compressed stream is cut with no regard to rows, so the reader has to carry its
    // inflating on from one chunk to the next.
    split.dataChunks = 5;
    c.push_back({ "split.png", test::pngBytes(split), kFast });
    test::PngLayout texts = png(17, 9, 8, 2, 11);
    texts.beforeData = test::pngChunk("tEXt", std::string("Title\0graph", 11))
        + test::pngChunk("gAMA", std::string("\0\0\xb1\x8f", 4))
        + test::pngChunk("pHYs", std::string(9, '\1'));
    c.push_back({ "ancillary.png", test::pngBytes(texts), kFast });
    test::PngLayout transparency = png(13, 11, 8, 2, 12);
    // For RGB, this chunk names one colour as transparent, here 1, 2, 3 as 16-bit samples.
    transparency.beforeData = test::pngChunk("tRNS", std::string("\0\1\0\2\0\3", 6));
    c.push_back({ "trns.png", test::pngBytes(transparency), kQt });
    test::PngLayout critical = png(13, 11, 8, 2, 13);
    // The capital first letter marks a chunk as critical: a decoder that does not know it may not
    // skip it, unlike the ancillary chunks above.
    critical.beforeData = test::pngChunk("CUST", "?");
    c.push_back({ "unknown-critical.png", test::pngBytes(critical), kQt });
    // One pixel by one, because `png` makes plain rows. Only Adam7's first pass has a pixel then,
    // so the single row is also correct interlaced data; a larger picture would need its rows
    // split by pass, as `rgbPng` does.
    test::PngLayout interlaced = png(1, 1, 8, 2, 14);
    interlaced.interlaced = true;
    c.push_back({ "interlaced.png", test::pngBytes(interlaced), kQt });
    c.push_back({ "depth16.png", test::pngBytes(png(5, 4, 16, 2, 15)), kQt });
    const std::string whole = test::pngBytes(png(40, 30, 8, 2, 16));
    // Offset 20 is the first byte of the height: 8 of signature, 8 of chunk length and type, 4 of
    // width. The header's checksum no longer matches.
    c.push_back({ "bad-crc.png", withCorruptByte(whole, 20), kQt });
    // 8 of signature, 25 of header chunk, 8 of length and type, then the fifth byte of the
    // compressed data.
    c.push_back({ "bad-data.png", withCorruptByte(whole, 8 + 25 + 12), kQt });
    c.push_back({ "cut.png", whole.substr(0, whole.size() / 2), kCut });
    c.push_back({ "header-only.png", whole.substr(0, 8 + 25), kCut });
    // The end chunk takes 12 bytes: length, type and checksum, 4 each. This cut removes only the
    // checksum, the next one the whole chunk. The pixels are complete in both, yet the files count
    // as cut.
    c.push_back({ "cut-in-end.png", whole.substr(0, whole.size() - 4), kCut });
    c.push_back({ "no-end.png", whole.substr(0, whole.size() - 12), kCut });
    c.push_back({ "after-end.png", whole + "junk", kFast });
    // With `everyFilter` off, each row carries filter 0, which is valid, so the fast reader is
    // expected to take the file.
    test::PngLayout badFilter = png(5, 4, 8, 2, 17);
    badFilter.everyFilter = false;
    std::string badFilterBytes = test::pngBytes(badFilter);
    c.push_back({ "plain-filter.png", badFilterBytes, kFast });

    // JPEG files as Qt writes them.
    const QImage graph = graphLike(203, 97);
    // 203 by 97 is no multiple of 8 either way (25 × 8 + 3 and 12 × 8 + 1), so blocks on the right
    // and bottom edges are only partly used.
    c.push_back({ "q100.jpg", saved(graph, "jpeg", 100), kFast });
    c.push_back({ "q75.jpg", saved(graph, "jpeg", 75), kFast });
    c.push_back({ "q20.jpg", saved(odd, "jpeg", 20), kFast });
    c.push_back({ "progressive.jpg", saved(graph, "jpeg", 90, true), kFast });
    c.push_back({ "grey.jpg", saved(graph.convertToFormat(QImage::Format_Grayscale8), "jpeg", 90), kFast });
    c.push_back({ "tiny.jpg", saved(colourful(1, 1), "jpeg", 90), kFast });
    const std::string jpeg = saved(graph, "jpeg", 90);
    c.push_back({ "exif-turned.jpg", withExifOrientation(jpeg, 6), kFast });
    c.push_back({ "cut.jpg", jpeg.substr(0, jpeg.size() / 2), kCut });
    c.push_back({ "cut-header.jpg", jpeg.substr(0, 100), kCut });
    const std::string progressive = saved(graph, "jpeg", 90, true);
    // A progressive file refines the picture over several scans, so a cut can cost detail and not
    // just the lower rows.
    c.push_back({ "cut-progressive.jpg", progressive.substr(0, progressive.size() * 3 / 4), kCut });
    // Drops only the two-byte end-of-image marker.
    c.push_back({ "no-eoi.jpg", jpeg.substr(0, jpeg.size() - 2), kCut });
    return c;
}

// Goes by the leading bytes alone; the case's name plays no part.
std::int32_t formatOf(const std::string &bytes)
{
    return formatBySignature(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

// Each case is first offered to the fast reader directly. Cut files are then loaded both ways and
// must fail or load alike; files taken fast are compared pixel by pixel with Qt's; for files left
// to Qt, the refusal is the whole check.
TEST(PictureReaders, TakeTheUsualFilesWithQtsPixelsAndLeaveTheRestToQt)
{
    test::TempFolder folder;
    for (const Case &k : cases()) {
        SCOPED_TRACE(k.name);
        test::writeFile(folder / k.name, k.bytes);
        // The last argument is the memory limit; 0 sets none, as the fast cases rely on.
        const std::optional<Picture> fast = readPictureFast(formatOf(k.bytes), memoryBytes(k.bytes), 0);
        EXPECT_EQ(fast.has_value(), k.taker == kFast);
        if (k.taker == kCut) {
            // Turns an `IoError` into an empty result, so that failing can be compared between the
            // two ways of loading. Other exceptions pass through and fail the test.
            const auto load = [&](PictureReaders readers) -> std::optional<LoadedPicture> {
                try {
                    return loadPicture(qPath(folder / k.name), Qt::white, readers);
                } catch (const IoError &) {
                    return std::nullopt;
                }
            };
            const std::optional<LoadedPicture> qt = load(PictureReaders::QtOnly);
            const std::optional<LoadedPicture> loaded = load(PictureReaders::Fast);
            // ASSERT, since both results are dereferenced below. It ends the whole test, so later
            // cases do not run after such a mismatch.
            ASSERT_EQ(loaded.has_value(), qt.has_value());
            if (!qt)
                continue;
            EXPECT_TRUE(loaded->incomplete);
            // The sizes have to match before the rows are compared, or `memcmp` could read past
            // the shorter row.
            ASSERT_EQ(loaded->picture->width(), qt->picture->width());
            ASSERT_EQ(loaded->picture->height(), qt->picture->height());
            for (int y = 0; y < qt->picture->height(); ++y)
                EXPECT_EQ(std::memcmp(loaded->picture->row(y), qt->picture->row(y),
                              4 * static_cast<std::size_t>(qt->picture->width())),
                    0);
            continue;
        }
        // Ends the cases left to Qt. A file that should have been taken fast but was not is
        // already reported above.
        if (!fast)
            continue;
        const LoadedPicture qt = loadPicture(qPath(folder / k.name), Qt::white, PictureReaders::QtOnly);
        // Loads with the default choice of readers, so the normal route is checked as well as the
        // fast reader on its own.
        const LoadedPicture loaded = loadPicture(qPath(folder / k.name), Qt::white);
        EXPECT_FALSE(loaded.incomplete);
        ASSERT_EQ(fast->width(), qt.picture->width());
        ASSERT_EQ(fast->height(), qt.picture->height());
        ASSERT_EQ(loaded.picture->width(), qt.picture->width());
        // Mismatches are counted and reported once a case, instead of one failure for each wrong
        // pixel.
        int wrong = 0;
        for (int y = 0; y < qt.picture->height(); ++y)
            for (int x = 0; x < qt.picture->width(); ++x) {
                const std::uint32_t want = qt.picture->row(y)[x];
                wrong += fast->row(y)[x] != want || loaded.picture->row(y)[x] != want;
            }
        EXPECT_EQ(wrong, 0);
        // The preview still paints the very words the scan reads.
        EXPECT_EQ(loaded.image.constBits(), reinterpret_cast<const uchar *>(loaded.picture->row(0)));
    }
}

TEST(PictureReaders, ThePicturesOfTheSourceTreeLoadWithQtsPixels)
{
    // Where the suites run as another user, the source tree may be closed to them.
    std::error_code closed;
    // The error code keeps the constructor from throwing; the iterator serves only to find out
    // whether the folder opens.
    std::filesystem::directory_iterator probe(PERIMO_SOURCE_TREE, closed);
    if (closed)
        GTEST_SKIP() << "the source tree cannot be read: " << closed.message();
    int pictures = 0;
    // All three folders must exist: this iterator is made without an error code, so a missing one
    // throws and fails the test.
    for (const char *folder : { "resources", "docs", "examples" })
        for (const auto &entry : std::filesystem::recursive_directory_iterator(
                 std::filesystem::path(PERIMO_SOURCE_TREE) / folder)) {
            // Qt decides what counts as a picture, so other files in these folders are passed
            // over.
            if (!entry.is_regular_file() || QImageReader::imageFormat(qPath(entry.path())).isEmpty())
                continue;
            SCOPED_TRACE(entry.path().string());
            ++pictures;
            const QString path = qPath(entry.path());
            const LoadedPicture qt = loadPicture(path, Qt::white, PictureReaders::QtOnly);
            const LoadedPicture loaded = loadPicture(path, Qt::white);
            ASSERT_EQ(loaded.picture->width(), qt.picture->width());
            ASSERT_EQ(loaded.picture->height(), qt.picture->height());
            for (int y = 0; y < qt.picture->height(); ++y)
                ASSERT_EQ(std::memcmp(loaded.picture->row(y), qt.picture->row(y),
                              4 * static_cast<std::size_t>(qt.picture->width())),
                    0)
                    << "row " << y;
        }
    // Without this, the test would pass having compared nothing if no picture were found.
    EXPECT_GT(pictures, 0);
}

TEST(PictureReaders, AnExifTurnIsKeptAsQtsReaderKeepsIt)
{
    // Qt's reader sees the turn but does not apply it by default, so neither does the fast reader
    // (the case in the table above compares their pixels).
    QByteArray bytes = QByteArray::fromStdString(withExifOrientation(saved(graphLike(20, 10), "jpeg"), 6));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "jpeg");
    // Shows that the Exif block made above really parses as a turn; otherwise the table's turned
    // case would prove nothing.
    EXPECT_EQ(reader.transformation(), QImageIOHandler::TransformationRotate90);
    EXPECT_FALSE(reader.autoTransform());
}

TEST(PictureReaders, APictureBeyondTheMemoryLimitIsLeftToQtsSizeCheck)
{
    const std::string bmp = saved(colourful(64, 64), "bmp");
    const std::string pngFile = saved(colourful(64, 64), "png");
    const std::string jpeg = saved(colourful(64, 64), "jpeg");
    for (const std::string *bytes : { &bmp, &pngFile, &jpeg }) {
        // The limit is inclusive at 8 bytes a pixel: 64 × 64 pixels pass at 32768 bytes and are
        // refused at 32767.
        EXPECT_TRUE(readPictureFast(formatOf(*bytes), memoryBytes(*bytes), 8 * 64 * 64));
        EXPECT_FALSE(readPictureFast(formatOf(*bytes), memoryBytes(*bytes), 8 * 64 * 64 - 1));
    }
}

TEST(PictureReaders, NothingAfterAPicturesEndIsRead)
{
    // Each picture followed by a terabyte that is never there: the readers read the picture and stop,
    // and its end is found where its own structure ends.
    const QImage graph = graphLike(203, 97);
    test::PngLayout split = png(40, 30, 8, 2, 10);
    split.dataChunks = 5;
    const QRgb colours[4] = { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(1, 2, 3) };
    const std::vector<Case> files = {
        { "png", saved(colourful(37, 23), "png"), kFast },
        { "split.png", test::pngBytes(split), kFast },
        { "jpeg", saved(graph, "jpeg", 90), kFast },
        { "progressive jpeg", saved(graph, "jpeg", 90, true), kFast },
        { "gif", test::gifBytes(2, 2, colours, { 0, 1, 2, 3 }), kQt },
    };
    for (const Case &k : files) {
        SCOPED_TRACE(k.name);
        // Two different tails, so that the result cannot hang on what the following bytes happen
        // to be.
        for (const char tail : { 'A', '\0' }) {
            std::uint64_t read = 0;
            // Claims a size 2^40 bytes beyond the file and meets each request in full: the buffer
            // is filled with the tail, then the file's bytes are laid over its start. 30 bytes
            // asked 10 before the end give 10 of the file and 20 of tail.
            const PictureFileBytes source { k.bytes.size() + (std::uint64_t { 1 } << 40),
                [&](std::uint64_t offset, unsigned char *to, std::size_t count) {
                    read += count;
                    std::fill_n(to, count, static_cast<unsigned char>(tail));
                    if (offset < k.bytes.size())
                        std::copy_n(k.bytes.data() + offset,
                            std::min<std::size_t>(count, k.bytes.size() - offset), to);
                    return count;
                } };
            EXPECT_EQ(pictureEnd(formatOf(k.bytes), source), k.bytes.size());
            // Start again from zero, so that the bound below covers the fast reader's requests
            // alone.
            read = 0;
            const std::optional<Picture> fast = readPictureFast(formatOf(k.bytes), source, 0);
            ASSERT_EQ(fast.has_value(), k.taker == kFast);
            // Leaves up to a mebibyte for reading ahead in blocks. It is checked for the GIF too,
            // which the fast reader must refuse without reading on.
            EXPECT_LT(read, k.bytes.size() + (std::uint64_t { 1 } << 20));
            if (!fast)
                continue;
            // The same file from a source that ends where it does; equal rows show that nothing of
            // the tail got into the picture.
            const std::optional<Picture> plain = readPictureFast(formatOf(k.bytes), memoryBytes(k.bytes), 0);
            ASSERT_TRUE(plain);
            for (int y = 0; y < plain->height(); ++y)
                ASSERT_EQ(
                    std::memcmp(fast->row(y), plain->row(y), 4 * static_cast<std::size_t>(plain->width())),
                    0);
        }
    }
}

} // namespace
} // namespace perimo
