// The header probe on hand-made headers, odd files and the usability test.
#include "common/errors.h"
#include "image/file_name.h"
#include "image/image_info.h"
#include "image/picture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace perimo {
namespace {

// Builds image headers byte by byte, writes them to temporary files and checks the record or
// exception that getImageInfo gives back. The integer helpers fix the byte order, the format
// builders join their output into headers, and a table pairs those bytes with results. Hardly any
// sample holds pixel data, so the sizes must come from header fields alone. The later tests cover
// which files are usable, where a bitmap's rows end, how a path is cut to its file name, and how a
// position in twips finds a pixel.
std::string le16(unsigned v)
{
    return { char(v & 0xFF), char((v >> 8) & 0xFF) };
}
// Low half first, so 54 becomes the bytes 36 00 00 00.
std::string le32(std::uint32_t v)
{
    return le16(v & 0xFFFF) + le16(v >> 16);
}
// High byte first, the order PNG and JPEG use: 640 becomes 02 80.
std::string be16(unsigned v)
{
    return { char((v >> 8) & 0xFF), char(v & 0xFF) };
}
std::string be32(std::uint32_t v)
{
    return be16(v >> 16) + be16(v & 0xFFFF);
}

// Width lands at byte 18, height at 22 and the depth at 28. A top-down bitmap is made by passing a
// negative height cast to unsigned, since the bit pattern is the same.
std::string bmp(std::uint32_t width, std::uint32_t height, unsigned bitsPerPixel)
{
    std::string b = "BM" + le32(54) + le32(0) + le32(54) + le32(40) + le32(width) + le32(height) + le16(1)
        + le16(bitsPerPixel);
    // The fields above fill 30 bytes. The zeros up to 54 complete the 40-byte info header and
    // leave its compression field at 0, uncompressed.
    b.resize(54, '\0');
    return b;
}

// The OS/2 core header: 12 bytes with 16-bit sizes, as ImageMagick's BMP2: writes it.
std::string coreBmp(unsigned width, unsigned height, unsigned bitsPerPixel)
{
    // The pixel offset is 26: 14 bytes of file header plus the 12 of the core header. With 16-bit
    // sizes the height sits at byte 20, not 22, so a reader has to look at the header size first.
    return "BM" + le32(26) + le32(0) + le32(26) + le32(12) + le16(width) + le16(height) + le16(1)
        + le16(bitsPerPixel);
}

// The low three bits of packed hold the depth minus one: 0xF7 gives 8, 0x81 gives 2 and 0x00 gives
// 1.
std::string gif(unsigned width, unsigned height, unsigned char packed)
{
    return "GIF89a" + le16(width) + le16(height) + std::string { char(packed), '\0', '\0' };
}

// The IHDR length 13 is two 4-byte sizes plus five single bytes. The checksum is written as 0, so
// these samples pass only while the probe does not verify it.
std::string png(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType)
{
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height)
        + std::string { char(bitDepth), char(colourType), '\0', '\0', '\0' } + be32(0);
}

// A marker segment with its length field counting itself.
std::string segment(unsigned marker, const std::string &body)
{
    // The length covers its own two bytes but not the marker: the 14-byte body of kApp0 gives 16.
    return std::string { '\xFF', char(marker) } + be16(static_cast<unsigned>(body.size() + 2)) + body;
}

// Height comes before width in a JPEG frame, the reverse of the parameter order here.
std::string frame(unsigned marker, unsigned width, unsigned height)
{
    return segment(
        marker, std::string(1, '\x08') + be16(height) + be16(width) + std::string("\x03\x01\x11\x00", 4));
}

const std::string kSoi = "\xFF\xD8";
// The explicit length 14 is needed because the body contains NUL bytes; without it the string
// would end after "JFIF".
const std::string kApp0 = segment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));

enum class Outcome { Record, Overflow, Range };

// One row of the probe table. The expected record is compared only for Outcome::Record; the other
// outcomes check the exception type and ignore it.
struct ProbeCase
{
    const char *what;
    std::string fileName;
    std::string bytes;
    ImageInfo expected;
    Outcome outcome = Outcome::Record;
};

// Content decides the format, not the extension: a GIF named a.png still reports type 2. Fields
// missing from a cut BMP, GIF or PNG read as zero, whereas a JPEG whose frame header is cut off
// raises RangeError.
TEST(HeaderProbe, ReadsEachFormatAndItsOddHeaders)
{
    // Eight bytes in all, ending after the high byte of the height. The row with 9 bytes from the
    // marker on is the shortest that holds both sizes, 00 10 and 00 20, giving 32 x 16.
    const std::string sof0At6BeforeEnd = kSoi + std::string("\xFF\xC0\0\x11\x08\0", 6);
    // Records read type (1 BMP, 2 GIF, 3 JPEG, 4 PNG, 0 unknown), width, height, bits per pixel.
    // BMP height 0x80000001 is -2147483647, whose magnitude still fits a signed 32-bit integer;
    // 0x80000000 is -2147483648, whose magnitude does not, hence the overflow. PNG truecolour
    // counts three channels, so depth 16 gives 48, while alpha or an invalid colour type gives 0.
    const std::vector<ProbeCase> cases = {
        { "empty file", "a.bmp", "", {} },
        { "one byte", "a.bmp", "B", {} },
        { "unknown signature", "a.bmp", "II*\0", {} },
        { "two bytes BM", "a.bmp", "BM", { 1, 0, 0, 0 } },
        { "BMP 24-bit", "a.bmp", bmp(640, 480, 24), { 1, 640, 480, 24 } },
        { "BMP 8-bit", "a.bmp", bmp(3, 5, 8), { 1, 3, 5, 8 } },
        { "BMP top-down", "a.bmp", bmp(640, static_cast<std::uint32_t>(-480), 24), { 1, 640, 480, 24 } },
        { "BMP top-down at the limit", "a.bmp", bmp(1, 0x80000001u, 24), { 1, 1, 2147483647, 24 } },
        { "BMP height INT32_MIN", "a.bmp", bmp(1, 0x80000000u, 24), {}, Outcome::Overflow },
        { "BMP width above INT32_MAX", "a.bmp", bmp(0x80000000u, 1, 24), {}, Outcome::Overflow },
        { "BMP cut after the width's low half", "a.bmp", "BM" + std::string(16, '\0') + le16(0x1234),
            { 1, 0x1234, 0, 0 } },
        { "BMP core header", "a.bmp", coreBmp(40, 30, 24), { 1, 40, 30, 24 } },
        { "BMP core header at 16-bit sizes", "a.bmp", coreBmp(65535, 65535, 1), { 1, 65535, 65535, 1 } },
        { "BMP header size 16 is not a core header", "a.bmp",
            "BM" + le32(0) + le32(0) + le32(0) + le32(16) + le32(40) + le32(30) + le16(1) + le16(24),
            { 1, 40, 30, 24 } },
        { "dot file is ordinary", ".hidden", bmp(2, 2, 24), { 1, 2, 2, 24 } },
        { "GIF full colour table", "a.gif", gif(320, 200, 0xF7), { 2, 320, 200, 8 } },
        { "GIF no colour table", "a.gif", gif(1, 65535, 0x00), { 2, 1, 65535, 1 } },
        { "GIF named .png", "a.png", gif(7, 9, 0x81), { 2, 7, 9, 2 } },
        { "GIF cut short", "a.gif", "GIF8", { 2, 0, 0, 1 } },
        { "JPEG baseline", "a.jpg", kSoi + kApp0 + frame(0xC0, 640, 480) + "\xFF\xD9", { 3, 640, 480, 24 } },
        { "JPEG progressive", "a.jpg", kSoi + kApp0 + frame(0xC2, 12, 34) + "\xFF\xD9", { 3, 12, 34, 24 } },
        { "JPEG C4, C5 and C8 are skipped", "a.jpg",
            kSoi + segment(0xC4, "abc") + frame(0xC5, 1, 1) + segment(0xC8, "") + frame(0xCB, 5, 6)
                + "\xFF\xD9",
            { 3, 5, 6, 24 } },
        { "JPEG of 6 bytes", "a.jpg", kSoi + std::string("\xFF\xC0\0\x11", 4), {} },
        { "JPEG byte 2 not FF", "a.jpg", kSoi + std::string("\x00\xC0\0\x11\x08\0\x10\0", 8), {} },
        { "JPEG no frame header", "a.jpg", kSoi + kApp0 + segment(0xDB, std::string(65, '\1')) + "\xFF\xD9",
            {} },
        { "JPEG segment length past the end", "a.jpg", kSoi + std::string("\xFF\xE0\xFF\xFF", 4) + "xyzw",
            {} },
        { "JPEG junk where a marker starts", "a.jpg", kSoi + kApp0 + "\x12\x34\x56\x78\x9a", {} },
        { "JPEG frame 6 bytes before the end", "a.jpg", sof0At6BeforeEnd, {}, Outcome::Range },
        { "JPEG frame 5 bytes before the end", "a.jpg", kSoi + kApp0 + std::string("\xFF\xC0\0\x11\x08", 5),
            {}, Outcome::Range },
        { "JPEG frame 9 bytes before the end", "a.jpg",
            kSoi + std::string("\xFF\xC0\0\x11\x08\0\x10\0\x20", 9), { 3, 32, 16, 24 } },
        { "PNG truecolour 8", "a.png", png(640, 480, 8, 2), { 4, 640, 480, 24 } },
        { "PNG truecolour 16", "a.png", png(1, 2, 16, 2), { 4, 1, 2, 48 } },
        { "PNG palette 4", "a.png", png(1, 2, 4, 3), { 4, 1, 2, 4 } },
        { "PNG greyscale 16", "a.png", png(1, 2, 16, 0), { 4, 1, 2, 16 } },
        { "PNG truecolour with alpha", "a.png", png(1, 2, 8, 6), { 4, 1, 2, 0 } },
        { "PNG invalid colour type", "a.png", png(1, 2, 8, 9), { 4, 1, 2, 0 } },
        { "PNG width above INT32_MAX", "a.png", png(0x80000000u, 2, 8, 2), {}, Outcome::Overflow },
        { "PNG height above INT32_MAX", "a.png", png(1, 0xFFFFFFFFu, 8, 2), {}, Outcome::Overflow },
        { "PNG signature only", "a.bmp", "\x89PNG", { 4, 0, 0, 0 } },
    };
    for (const ProbeCase &c : cases) {
        // All rows share the same few assertions, so the trace is what names the failing row.
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        const auto path = folder / c.fileName;
        test::writeFile(path, c.bytes);
        switch (c.outcome) {
        case Outcome::Record:
            EXPECT_EQ(getImageInfo(path), c.expected);
            break;
        case Outcome::Overflow:
            EXPECT_THROW(getImageInfo(path), OverflowError);
            break;
        case Outcome::Range:
            EXPECT_THROW(getImageInfo(path), RangeError);
            break;
        }
    }
}

TEST(HeaderProbe, OnlyOrdinaryFilesOfTwoBytesAreUsable)
{
    test::TempFolder folder;
    test::writeFile(folder / "one", "B");
    test::writeFile(folder / "two", "BM");
    std::filesystem::create_directory(folder / "dir.bmp");
    // Asserted, because without the FIFO the checks below would still pass, merely as for a
    // missing file.
    ASSERT_EQ(::mkfifo((folder / "fifo.bmp").c_str(), 0600), 0);
    // The link points to a usable file, so the check has to follow it to its target.
    std::filesystem::create_symlink(folder / "two", folder / "link.bmp");

    EXPECT_FALSE(fileUsable(folder / "missing.bmp"));
    EXPECT_FALSE(fileUsable(folder / "one"));
    EXPECT_TRUE(fileUsable(folder / "two"));
    EXPECT_TRUE(fileUsable(folder / "link.bmp"));
    EXPECT_FALSE(fileUsable(folder / "dir.bmp"));
    EXPECT_FALSE(fileUsable(folder / "fifo.bmp"));
    EXPECT_FALSE(fileUsable("/dev/zero"));
    // None of them is opened, so a FIFO without a writer never holds the probe.
    for (const char *name : { "missing.bmp", "dir.bmp", "fifo.bmp" })
        EXPECT_EQ(getImageInfo(folder / name), ImageInfo {}) << name;
}

TEST(HeaderProbe, AnUnreadableFileIsAFileSystemError)
{
    // Root bypasses permission bits, so the read would succeed and nothing would be thrown.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    test::TempFolder folder;
    test::writeFile(folder / "locked.bmp", bmp(1, 1, 24));
    // Type and size stay visible without read permission, so the failure comes from opening the
    // file and must not look like the empty record of an unusable one.
    std::filesystem::permissions(folder / "locked.bmp", std::filesystem::perms::none);
    EXPECT_THROW(getImageInfo(folder / "locked.bmp"), IoError);
}

// A bitmap header with its compression field, as the rows' extent reads it.
std::string bmpWith(std::uint32_t width, std::uint32_t height, unsigned bits, std::uint32_t compression,
    std::uint32_t offset = 54)
{
    // The compression field sits at byte 30, right after the depth. The offset is stored as given,
    // even where it points past these 54 bytes, because the row end is computed from the fields.
    std::string b = "BM" + le32(0) + le32(0) + le32(offset) + le32(40) + le32(width) + le32(height) + le16(1)
        + le16(bits) + le32(compression);
    b.resize(54, '\0');
    return b;
}

// A row takes its bits rounded up to a multiple of 32, and the end is the data offset plus row
// bytes times height. Three pixels of 24 bits are 9 bytes, padded to 12; two rows after offset 54
// end at 78.
TEST(HeaderProbe, TheRowsOfAnUncompressedBitmapEndAfterEveryPaddedRow)
{
    struct Case
    {
        const char *what;
        std::string header;
        // Counted from the start of the file; 0 means the header does not tell.
        std::uint64_t end;
    };
    // Offsets leave room for what follows the header: 62 is 54 plus two 4-byte palette entries, 66
    // is 54 plus three 4-byte masks, and 1078 is 54 plus 256 entries. In the core header row, 70
    // pixels take 210 bytes, padded to 212.
    const Case cases[] = {
        { "24 bits, rows padded to 4 bytes", bmpWith(3, 2, 24, 0), 54 + 12 * 2 },
        { "1 bit, 33 pixels take 8 bytes", bmpWith(33, 5, 1, 0, 62), 62 + 8 * 5 },
        { "top-down rows count as many", bmpWith(640, static_cast<std::uint32_t>(-400), 24, 0),
            54 + 1920 * 400 },
        { "colour masks", bmpWith(10, 10, 16, 3, 66), 66 + 20 * 10 },
        { "OS/2 core header", coreBmp(70, 130, 24), 26 + 212 * 130 },
        { "run-length rows do not tell", bmpWith(10, 10, 8, 1, 1078), 0 },
        { "an embedded PNG does not tell", bmpWith(10, 10, 0, 5), 0 },
        { "an odd depth does not tell", bmpWith(10, 10, 7, 0), 0 },
        { "no data offset does not tell", bmpWith(10, 10, 24, 0, 0), 0 },
        { "a header cut before its fields does not tell", bmp(10, 10, 24).substr(0, 16), 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            bmpDataEnd(reinterpret_cast<const unsigned char *>(c.header.data()), c.header.size()), c.end);
    }
}

// Slash and backslash both separate, even mixed in one path. A path ending in a separator gives an
// empty name, and one without any comes back whole.
TEST(FileName, TakesThePartAfterTheLastSeparator)
{
    const std::pair<const char *, const char *> cases[]
        = { { "C:\\a\\b\\graph.bmp", "graph.bmp" }, { "graph.bmp", "graph.bmp" }, { "C:\\a\\", "" },
              { "/home/u/グラフ.jpg", "グラフ.jpg" }, { "C:\\a/b\\c.gif", "c.gif" }, { "", "" } };
    for (const auto &[path, name] : cases)
        EXPECT_EQ(fName(path), name) << path;
}

// With the default 15 twips per pixel, the index is column times height plus row. Position (15,
// 15) is column 1, row 1, so index 1 * 3 + 1 = 4, which holds 5.
TEST(PictureSurface, ReadsThePixelAPositionFallsInAndMinusOneOutside)
{
    // 2 x 3 pixels, column-major.
    const Picture picture(2, 3, { 1, 2, 3, 4, 5, 6 });
    const TwipsPerPixel twips {};
    EXPECT_EQ(picture.colourAt(0, 0, twips), 1);
    EXPECT_EQ(picture.colourAt(14.9f, 44.9f, twips), 3);
    EXPECT_EQ(picture.colourAt(15, 15, twips), 5);
    EXPECT_EQ(picture.colourAt(30, 0, twips), -1); // just past the right edge
    EXPECT_EQ(picture.colourAt(0, 45, twips), -1);
    // Truncating -0.5 / 15 towards zero would land on column 0, so a negative position has to be
    // rejected or rounded down.
    EXPECT_EQ(picture.colourAt(-0.5f, 0, twips), -1);
    EXPECT_EQ(picture.colourAt(0, -1, twips), -1);
}

} // namespace
} // namespace perimo
