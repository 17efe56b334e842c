// Picture files made by the tests: what the probe learns and what the loader decodes.
#include "common/errors.h"
#include "image/image_info.h"
#include "image/picture_end.h"
#include "image/picture_files.h"
#include "image/picture_readers.h"
#include "image/qt_local_names.h"
#include "image/qt_picture_loader.h"
#include "support/temp_folder.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tuple>

namespace perimo {
namespace {

using test::qPath;

// A picture whose every pixel differs, 70 x 130 so that rows cross the loader's bands.
QImage patterned()
{
    // No channel wraps: x * 3 reaches 207, y 129 and x + y 198. Red and green alone give the
    // place, so a swapped, shifted or mirrored pixel shows as a wrong value.
    QImage image(70, 130, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 3, y, (x + y) % 256));
    return image;
}

TEST(PictureFiles, TheProbeSizesFilesMadeByQtAndByHand)
{
    test::TempFolder folder;
    const QImage image = patterned();
    ASSERT_TRUE(test::saveImage(image, folder / "a.bmp", "bmp"));
    // Eight bits a pixel with a palette, to tell the depth the probe reads from the usual 24.
    ASSERT_TRUE(test::saveImage(image.convertToFormat(QImage::Format_Indexed8), folder / "b.bmp", "bmp"));
    test::writeFile(folder / "c.bmp", test::topDownBmp(image));
    test::writeFile(folder / "os2.bmp", test::coreHeaderBmp(image));
    const QRgb palette[4] = { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(1, 2, 3) };
    test::writeFile(folder / "d.gif", test::gifBytes(3, 2, palette, { 0, 1, 2, 3, 2, 1 }));
    ASSERT_TRUE(test::saveImage(image, folder / "e.jpg", "jpeg"));
    ASSERT_TRUE(test::saveImage(image, folder / "f.jpg", "jpeg", true));
    ASSERT_TRUE(test::saveImage(image, folder / "g.png", "png"));

    // The four numbers are the kind (1 bitmap, 2 GIF, 3 JPEG, 4 PNG), the width, the height and
    // the bits a pixel; the GIF's four colours need 2 bits.
    EXPECT_EQ(getImageInfo(folder / "a.bmp"), (ImageInfo { 1, 70, 130, 24 }));
    EXPECT_EQ(getImageInfo(folder / "b.bmp"), (ImageInfo { 1, 70, 130, 8 }));
    EXPECT_EQ(getImageInfo(folder / "c.bmp"), (ImageInfo { 1, 70, 130, 24 }));
    EXPECT_EQ(getImageInfo(folder / "os2.bmp"), (ImageInfo { 1, 70, 130, 24 }));
    EXPECT_EQ(getImageInfo(folder / "d.gif"), (ImageInfo { 2, 3, 2, 2 }));
    EXPECT_EQ(getImageInfo(folder / "e.jpg"), (ImageInfo { 3, 70, 130, 24 }));
    EXPECT_EQ(getImageInfo(folder / "f.jpg"), (ImageInfo { 3, 70, 130, 24 }));
    // FF C2 is the marker of a progressive frame. Were it absent, f.jpg would only repeat the case
    // of e.jpg.
    EXPECT_NE(test::readFile(folder / "f.jpg").find("\xFF\xC2"), std::string::npos) << "not progressive";
    EXPECT_EQ(getImageInfo(folder / "g.png"), (ImageInfo { 4, 70, 130, 24 }));
}

TEST(PictureFiles, LoadingKeepsEveryPixelInColumnMajorColourValues)
{
    test::TempFolder folder;
    const QImage image = patterned();
    ASSERT_TRUE(test::saveImage(image, folder / "a.bmp", "bmp"));
    test::writeFile(folder / "top-down.bmp", test::topDownBmp(image));
    test::writeFile(folder / "os2.bmp", test::coreHeaderBmp(image));
    ASSERT_TRUE(test::saveImage(image, folder / "png-named.bmp", "png"));
    // One picture stored four ways: rows from the bottom up, from the top down, with the short
    // core header, and as a PNG under a bitmap's name, which loads only if the contents and not
    // the name decide the format.
    for (const char *name : { "a.bmp", "top-down.bmp", "os2.bmp", "png-named.bmp" }) {
        SCOPED_TRACE(name);
        const LoadedPicture loaded = loadPicture(qPath(folder / name), Qt::white);
        ASSERT_EQ(loaded.picture->width(), 70);
        ASSERT_EQ(loaded.picture->height(), 130);
        EXPECT_EQ(loaded.image.size(), image.size());
        // Wrong pixels are counted and checked once, so a bad load gives one failure and not 9100.
        int wrong = 0;
        // A colour value is red + 256 x green + 65536 x blue. Pixel (1, 2) is 3, 2, 3, so 3 + 512
        // + 196608 = 197123.
        for (int x = 0; x < 70; ++x)
            for (int y = 0; y < 130; ++y)
                wrong += loaded.picture->pixel(x, y) != x * 3 + 256 * y + 65536 * ((x + y) % 256);
        EXPECT_EQ(wrong, 0);
        // A row holds the words as stored, and wordColour turns one into the colour value that
        // pixel() gives; the last pixel checks both ways of reading.
        EXPECT_EQ(wordColour(loaded.picture->row(129)[69]), loaded.picture->pixel(69, 129));
        // The preview paints the very words the scan reads.
        EXPECT_EQ(loaded.image.constBits(), reinterpret_cast<const uchar *>(loaded.picture->row(0)));
    }
}

TEST(PictureFiles, GifJpegAndTransparentPngLoad)
{
    test::TempFolder folder;
    const QRgb palette[4] = { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(1, 2, 3) };
    test::writeFile(folder / "d.gif", test::gifBytes(3, 2, palette, { 0, 1, 2, 3, 2, 1 }));
    const LoadedPicture gif = loadPicture(qPath(folder / "d.gif"), Qt::white);
    // The indices fill rows of three: 0 1 2 above 3 2 1. So (0, 1) is index 3, the colour 1, 2, 3,
    // and (2, 1) is index 1, green.
    EXPECT_EQ(gif.picture->pixel(0, 0), 255);
    EXPECT_EQ(gif.picture->pixel(1, 0), 255 * 256);
    EXPECT_EQ(gif.picture->pixel(0, 1), 1 + 2 * 256 + 3 * 65536);
    EXPECT_EQ(gif.picture->pixel(2, 1), 255 * 256);

    for (bool progressive : { false, true }) {
        ASSERT_TRUE(test::saveImage(
            test::solidImage(16, 16, QColor(200, 100, 50)), folder / "s.jpg", "jpeg", progressive));
        // JPEG is lossy, so a plain square is read at its middle and each channel may be off by 3.
        // Red is in the lowest byte.
        const std::int32_t c = loadPicture(qPath(folder / "s.jpg"), Qt::white).picture->pixel(8, 8);
        EXPECT_NEAR(c & 0xFF, 200, 3);
        EXPECT_NEAR((c >> 8) & 0xFF, 100, 3);
        EXPECT_NEAR((c >> 16) & 0xFF, 50, 3);
    }

    QImage clear(2, 1, QImage::Format_ARGB32);
    clear.setPixel(0, 0, qRgba(0, 0, 0, 0));
    clear.setPixel(1, 0, qRgba(10, 20, 30, 255));
    ASSERT_TRUE(test::saveImage(clear, folder / "t.png", "png"));
    // The second argument is the colour put behind see-through pixels: the clear one becomes 240,
    // 240, 240 and the opaque one keeps its own.
    const LoadedPicture png = loadPicture(qPath(folder / "t.png"), QColor(240, 240, 240));
    EXPECT_EQ(png.picture->pixel(0, 0), 240 + 240 * 256 + 240 * 65536);
    EXPECT_EQ(png.picture->pixel(1, 0), 10 + 20 * 256 + 30 * 65536);
}

// A run-length coded bitmap of 16 x 6 pixels (8 bits a pixel, or 4 with compression 2) holding
// `rows`, its codes; by default each row a run, three pixels as they are (one pad byte) and a run,
// then the row's end; the last row ends with the bitmap's end code.
std::string runLengthBmp(std::string rows = {}, char compression = 1)
{
    // Each default row covers 5 + 3 + 8 = 16 pixels: a run of 5 of the row's index, the pixels 1,
    // 2, 3 as they are with a pad byte, a run of 8 of index 2, and the end code 0 0, or 0 1 in the
    // last row. The braces make strings from single chars, so zeros are kept.
    if (rows.empty())
        for (char row = 0; row < 6; ++row)
            rows += std::string { 5, row, 0, 3, 1, 2, 3, 0, 8, 2, 0, static_cast<char>(row == 5 ? 1 : 0) };
    // Bitmap headers store their numbers with the lowest byte first.
    const auto le32 = [](std::uint32_t v) {
        return std::string { static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24) };
    };
    // File header, info header and eight palette entries of 4 bytes: the codes start at byte 86.
    const std::uint32_t offset = 14 + 40 + 4 * 8;
    std::string bmp = "BM" + le32(offset + static_cast<std::uint32_t>(rows.size())) + le32(0) + le32(offset);
    // The height of 6 is positive, so the first row of codes is the bottom row of the picture.
    // Compression 1 goes with 8 bits a pixel and 2 with 4.
    bmp += le32(40) + le32(16) + le32(6) + std::string { 1, 0, compression == 1 ? '\x08' : '\x04', 0 }
        + le32(static_cast<std::uint32_t>(compression)) + le32(static_cast<std::uint32_t>(rows.size()))
        + le32(2835) + le32(2835) + le32(8) + le32(0);
    // Palette entries run blue, green, red, unused. Index 2 is blue 60, green 195 and red 0.
    for (int i = 0; i < 8; ++i)
        bmp += std::string { static_cast<char>(i * 30), static_cast<char>(255 - i * 30), 0, 0 };
    return bmp + rows;
}

TEST(PictureFiles, PixelsThatRunLengthCodesSkipAreTheBackgroundOnEveryLoad)
{
    // Bottom row: 5 of index 3, a jump 3 across, 4 of index 4, the row's end 4 short. Next row: 16
    // of index 5. Then a jump 2 rows up, 2 of index 6 and the bitmap's end with a row and a half to go.
    const auto codes = [](bool four) {
        // In a 4-bit run one byte holds two indices that take turns, so the same index goes in
        // both halves: 3 becomes 0x33.
        const auto v = [four](char i) { return four ? static_cast<char>(i << 4 | i) : i; };
        // Code 0 2 is a jump, with the columns across and the rows up after it; 0 0 ends a row and
        // 0 1 the bitmap.
        return std::string { 5, v(3), 0, 2, 3, 0, 4, v(4), 0, 0, 16, v(5), 0, 0, 0, 2, 0, 2, 2, v(6), 0, 1 };
    };
    // Pixels that no code reaches are expected as palette entry 0, green 255, not as the white
    // handed to the loader.
    std::vector<int> expected(16 * 6, 0);
    for (int x = 0; x < 16; ++x) {
        // Rows are counted from the top here, so the bottom row is 5. After row 4 ends the codes
        // stand at row 3, and the jump of 2 takes them to row 1.
        expected[static_cast<std::size_t>(5 * 16 + x)] = x < 5 ? 3 : x >= 8 && x < 12 ? 4 : 0;
        expected[static_cast<std::size_t>(4 * 16 + x)] = 5;
        expected[static_cast<std::size_t>(1 * 16 + x)] = x < 2 ? 6 : 0;
    }
    test::TempFolder folder;
    for (const bool four : { false, true }) {
        SCOPED_TRACE(four ? "4 bits" : "8 bits");
        test::writeFile(folder / "skips.bmp", runLengthBmp(codes(four), four ? 2 : 1));
        // The fast reader goes first and again after Qt's, so pixels left over from an earlier
        // load would show as a difference.
        for (const PictureReaders readers :
            { PictureReaders::Fast, PictureReaders::QtOnly, PictureReaders::Fast }) {
            const LoadedPicture loaded = loadPicture(qPath(folder / "skips.bmp"), Qt::white, readers);
            ASSERT_EQ(loaded.picture->width(), 16);
            ASSERT_EQ(loaded.picture->height(), 6);
            int wrong = 0;
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 16; ++x) {
                    const int i = expected[static_cast<std::size_t>(y * 16 + x)];
                    wrong += loaded.picture->pixel(x, y) != (255 - i * 30) * 256 + i * 30 * 65536;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(PictureFiles, WhatCannotBeLoadedIsAnError)
{
    test::TempFolder folder;
    test::writeFile(folder / "text.jpg", "hello, not a picture");
    test::writeFile(folder / "cut.png", "\x89PNG\r\n");
    ASSERT_TRUE(test::saveImage(test::solidImage(40, 40, Qt::red), folder / "whole.bmp", "bmp"));
    // A header that claims 60000 x 60000 pixels over a few bytes of data.
    std::string huge = test::readFile(folder / "whole.bmp").substr(0, 54);
    // The width is at byte 18 and the height at 22, lowest byte first: 60 EA 00 00 is 0xEA60 =
    // 60000.
    for (int i = 0; i < 2; ++i) {
        huge[static_cast<std::size_t>(18 + 4 * i)] = '\x60';
        huge[static_cast<std::size_t>(19 + 4 * i)] = '\xEA';
        huge[static_cast<std::size_t>(20 + 4 * i)] = '\0';
        huge[static_cast<std::size_t>(21 + 4 * i)] = '\0';
    }
    test::writeFile(folder / "huge.bmp", huge + "\x01\x02\x03");
    // The bitmap reader would give the rows it never read as they lay in memory.
    test::writeFile(folder / "short.bmp", test::readFile(folder / "whole.bmp").substr(0, 54 + 120 * 10));
    // Run-length coded rows cut short would be as stray, whole or in part.
    test::writeFile(folder / "rle.bmp", runLengthBmp());
    // The codes are 6 x 12 = 72 bytes; without the last 30 there remain three and a half rows. The
    // file after this one keeps only the headers and the palette.
    test::writeFile(folder / "short rle.bmp", runLengthBmp().substr(0, runLengthBmp().size() - 30));
    test::writeFile(folder / "rle without rows.bmp", runLengthBmp().substr(0, 14 + 40 + 32));
    std::filesystem::create_directory(folder / "folder.bmp");
    // Opening a pipe to read waits for a writer, and there is none, so the loader must turn it
    // away without such an open or the test would hang.
    ASSERT_EQ(::mkfifo((folder / "fifo.bmp").c_str(), 0600), 0);
    // The same file uncut must load, which shows that the short copies fail for what they lack.
    // Column 6 is the middle one of the three pixels stored as they are, index 2.
    const LoadedPicture rle = loadPicture(qPath(folder / "rle.bmp"), Qt::white);
    EXPECT_FALSE(rle.incomplete);
    EXPECT_EQ(rle.picture->pixel(6, 0), (255 - 60) * 256 + 60 * 65536); // index 2: no red

    const int limit = QImageReader::allocationLimit();
    // In megabytes and shared by the whole process, so the old value is put back below. 60000 x
    // 60000 pixels of 4 bytes are about 14 GB, far over 1024.
    QImageReader::setAllocationLimit(1024);
    for (const char *name : { "missing.bmp", "text.jpg", "cut.png", "huge.bmp", "short.bmp", "short rle.bmp",
             "rle without rows.bmp", "folder.bmp", "fifo.bmp" }) {
        SCOPED_TRACE(name);
        // EXPECT and not ASSERT: the loop goes on after a failure and the limit is still put back.
        EXPECT_THROW(loadPicture(qPath(folder / name), Qt::white), IoError);
    }
    QImageReader::setAllocationLimit(limit);
}

// Encodes in memory, so the bytes can be cut or spliced without a file. The progressive switch
// matters only to formats that have such a mode, here JPEG.
std::string encoded(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(writer.write(image));
    return bytes.toStdString();
}

// Serves the string through the size and read callback that pictureReachesItsEnd takes, with the
// format told from the first bytes, as there is no file name.
bool reachesItsEnd(const std::string &bytes)
{
    const PictureFileBytes source { bytes.size(),
        [&](std::uint64_t offset, unsigned char *to, std::size_t count) {
            // A read near the end gives fewer bytes and says how many. The subtraction is
            // unsigned, so the offset must not be past the end.
            const std::size_t n = std::min<std::size_t>(count, bytes.size() - offset);
            std::copy_n(bytes.data() + offset, n, to);
            return n;
        } };
    return pictureReachesItsEnd(
        formatBySignature(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()), source);
}

TEST(PictureFiles, APictureCutAnywhereIsIncompleteAndAWholeOneIsNot)
{
    const QImage image = patterned();
    const QRgb palette[4] = { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(1, 2, 3) };
    std::vector<int> indices(70 * 130);
    // The indices go 0, 3, 2, 1 over and over, so no two neighbours are alike.
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<int>(i * 7 % 4);
    const std::string jpeg = encoded(image, "jpeg");
    // An Exif block holding a whole thumbnail, end marker and all, and bytes after the picture's end.
    const std::string thumbnail = encoded(test::solidImage(8, 8, Qt::blue), "jpeg");
    // The two zeros after the marker hold the place of the length, which is filled in once the
    // block is whole.
    std::string exif = "\xFF\xE1" + std::string(2, '\0') + "Exif" + std::string(2, '\0') + thumbnail;
    // The length counts its own two bytes but not the marker's, hence the 2 taken off, and is
    // stored high byte first.
    exif[2] = static_cast<char>((exif.size() - 2) >> 8);
    exif[3] = static_cast<char>(exif.size() - 2);
    // The block goes right after the two-byte start marker. The thumbnail's end marker then comes
    // before the real picture, and a plain search for the first one would take the file to end
    // there.
    const std::string jpegWithExif = jpeg.substr(0, 2) + exif + jpeg.substr(2);
    const struct
    {
        const char *name;
        std::string bytes;
    } cases[] = {
        { "jpeg", jpeg },
        { "progressive jpeg", encoded(image, "jpeg", true) },
        { "jpeg with a thumbnail", jpegWithExif },
        { "png", encoded(image, "png") },
        { "gif", test::gifBytes(70, 130, palette, indices) },
        { "run-length bmp", runLengthBmp() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(reachesItsEnd(c.bytes));
        EXPECT_TRUE(reachesItsEnd(c.bytes + "trailing bytes"));
        int whole = 0;
        // Tries each length from 4 bytes to one short of the whole; each cut wrongly taken for
        // whole adds one to the count.
        for (std::size_t cut = 4; cut < c.bytes.size(); ++cut)
            whole += reachesItsEnd(c.bytes.substr(0, cut));
        EXPECT_EQ(whole, 0);
    }
}

TEST(PictureFiles, AJpegCutInHalfLoadsMarkedIncomplete)
{
    test::TempFolder folder;
    const QImage image = patterned();
    ASSERT_TRUE(test::saveImage(image, folder / "whole.jpg", "jpeg"));
    const std::string whole = test::readFile(folder / "whole.jpg");
    test::writeFile(folder / "cut.jpg", whole.substr(0, whole.size() / 2));
    EXPECT_FALSE(loadPicture(qPath(folder / "whole.jpg"), Qt::white).incomplete);
    // Unlike a short bitmap, which is an error, a cut JPEG is loaded and marked, so the caller can
    // decide what to do with it.
    const LoadedPicture cut = loadPicture(qPath(folder / "cut.jpg"), Qt::white);
    EXPECT_TRUE(cut.incomplete);
    // The lost half decodes as a grey that a grey curve's scan would take whole.
    ASSERT_EQ(cut.picture->height(), 130);
    EXPECT_EQ(cut.picture->pixel(69, 129), 128 + 128 * 256 + 128 * 65536);
}

TEST(PictureFiles, AGifWhoseDataStopsEarlyIsIncompleteEvenWhenClosedAgain)
{
    const QRgb palette[4] = { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(1, 2, 3) };
    std::vector<int> indices(70 * 130);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<int>(i * 7 % 4);
    const std::string gif = test::gifBytes(70, 130, palette, indices);
    // The first sub-block of the image's data, then the empty one and the trailer: the decoder
    // would repeat rows for the rest.
    const std::size_t data = 6 + 7 + 12 + 10 + 1;
    const std::size_t first = static_cast<unsigned char>(gif[data]);
    // Some image data must be left after the first sub-block, apart from the closing empty block
    // and the trailer, or nothing would be cut off.
    ASSERT_LT(data + 1 + first, gif.size() - 2);
    // Every block is now properly closed, so only a count of the pixels decoded can tell that rows
    // are missing.
    const std::string closed = gif.substr(0, data + 1 + first) + std::string(1, '\0') + ";";
    EXPECT_TRUE(reachesItsEnd(gif));
    EXPECT_FALSE(reachesItsEnd(closed));
    // A second image (a frame) after the whole first one is not the picture.
    EXPECT_TRUE(reachesItsEnd(gif.substr(0, gif.size() - 1) + closed.substr(6 + 7 + 12)));
}

TEST(PictureFiles, AJpegCutAndClosedAgainWithAnEndMarkerIsIncomplete)
{
    test::TempFolder folder;
    const QImage image = patterned();
    for (const bool progressive : { false, true }) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const std::string whole = encoded(image, "jpeg", progressive);
        test::writeFile(folder / "whole.jpg", whole);
        // Cut a few bytes into the coded data that follows the first scan's header.
        const std::size_t scan = whole.find("\xFF\xDA");
        ASSERT_LT(scan + 4, whole.size());
        // The header's length is stored high byte first and counts its own two bytes, so adding it
        // to scan + 2 gives the first coded byte.
        const std::size_t data = scan + 2
            + (static_cast<unsigned char>(whole[scan + 2]) << 8
                | static_cast<unsigned char>(whole[scan + 3]));
        // Eight coded bytes and then an end marker: the file ends as it should, but nearly all the
        // picture is missing.
        test::writeFile(folder / "closed.jpg", whole.substr(0, data + 8) + "\xFF\xD9");
        test::writeFile(folder / "trailing.jpg", whole + "\xFF\xD9 and more");
        for (const PictureReaders readers : { PictureReaders::Fast, PictureReaders::QtOnly }) {
            EXPECT_FALSE(loadPicture(qPath(folder / "whole.jpg"), Qt::white, readers).incomplete);
            // A second end marker and text after the whole picture must not make it look cut.
            EXPECT_FALSE(loadPicture(qPath(folder / "trailing.jpg"), Qt::white, readers).incomplete);
            const LoadedPicture closed = loadPicture(qPath(folder / "closed.jpg"), Qt::white, readers);
            EXPECT_TRUE(closed.incomplete);
            // Data that merely stops is not called damaged; that is kept for bytes that are wrong
            // in themselves.
            EXPECT_FALSE(closed.damaged);
        }
        // A restart marker a flipped byte made halfway through the coded data: damaged, not cut.
        std::string damaged = whole;
        std::size_t at = data + (whole.size() - data) / 2;
        // Moves on until neither the two bytes to be changed nor the one before them is FF, so
        // that no marker or stuffed FF 00 pair already there is broken up.
        while (damaged[at - 1] == '\xFF' || damaged[at] == '\xFF' || damaged[at + 1] == '\xFF')
            ++at;
        damaged[at] = '\xFF';
        // FF D3 is a restart marker, out of place in the middle of the coded data.
        damaged[at + 1] = '\xD3';
        test::writeFile(folder / "damaged.jpg", damaged);
        const LoadedPicture loaded = loadPicture(qPath(folder / "damaged.jpg"), Qt::white);
        EXPECT_TRUE(loaded.incomplete);
        EXPECT_TRUE(loaded.damaged);
    }
}

TEST(PictureFiles, AJpegsEarlyEndIsFoundWithoutHoldingTheFileWhole)
{
    const std::string whole = encoded(patterned(), "jpeg");
    const std::size_t scan = whole.find("\xFF\xDA");
    ASSERT_LT(scan + 4, whole.size());
    const std::string closed = whole.substr(0, scan + 40) + "\xFF\xD9";
    // Each case gives its name, its bytes and whether the end must be found early.
    for (const auto &[name, bytes, early] :
        { std::tuple { "whole", whole, false }, std::tuple { "closed again", closed, true } }) {
        SCOPED_TRACE(name);
        // A plain reference for the lambda below, as before C++20 a structured binding cannot be
        // captured.
        const std::string &file = bytes;
        // Followed by a terabyte of zeros that is never there to be read whole.
        std::size_t largestRead = 0;
        // Claims 2^40 bytes and makes them up on demand: zeros first, then whatever part of the
        // real file falls in the range. Each read is therefore full, and the largest one asked for
        // is kept.
        const PictureFileBytes source { std::uint64_t { 1 } << 40,
            [&](std::uint64_t offset, unsigned char *to, std::size_t count) {
                largestRead = std::max(largestRead, count);
                std::fill_n(to, count, 0);
                if (offset < file.size())
                    std::copy_n(file.data() + offset, std::min<std::size_t>(count, file.size() - offset), to);
                return count;
            } };
        EXPECT_EQ(jpegEndsEarly(source), early);
        // No single read may be over 1 MiB, so the search has to go through the file in pieces.
        EXPECT_LE(largestRead, std::size_t { 1 } << 20);
    }
}

TEST(PictureFiles, AGifFollowedByALongTailOfZerosLoadsWithoutReadingIt)
{
    // Qt's reader asked the size of a GIF walks on through zero bytes after the trailer: here a
    // terabyte of them (a sparse file), which only a reader given the picture alone never reaches.
    test::TempFolder folder;
    const QRgb palette[4] = { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(1, 2, 3) };
    const std::string gif = test::gifBytes(3, 2, palette, { 0, 1, 2, 3, 2, 1 });
    test::writeFile(folder / "tail.gif", gif);
    // With an error code the resize reports failure instead of throwing, and the test is skipped
    // where the file system cannot make such a file.
    std::error_code sparse;
    std::filesystem::resize_file(folder / "tail.gif", std::uintmax_t { 1 } << 40, sparse);
    if (sparse)
        GTEST_SKIP() << "no sparse terabyte file here: " << sparse.message();
    const LoadedPicture loaded = loadPicture(qPath(folder / "tail.gif"), Qt::white);
    // The zeros come after the trailer, so the picture still counts as whole.
    EXPECT_FALSE(loaded.incomplete);
    EXPECT_EQ(loaded.picture->width(), 3);
    EXPECT_EQ(loaded.picture->pixel(2, 1), 255 * 256);
}

TEST(LocalNames, EveryNameGoesThroughTextAndBackByteForByte)
{
    // Well-formed names of one to four bytes a character, a lone Latin-1 byte, a character cut
    // short, a surrogate written as bytes, bytes that are not UTF-8, an overlong form and the
    // empty name.
    const std::string names[] = { "graph.png", "グラフ.png", "\xf0\x9f\x93\x88.png", "gr\xe4ph.png",
        "cut\xe3\x82.png", "\xed\xb2\x80 encoded surrogate", "\xff\xfe", "\xc0\xaf overlong", "" };
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        const QString text = localNameText(QByteArray::fromStdString(name));
        EXPECT_EQ(localName(text), name);
        // Well-formed UTF-8 reads as ever.
        if (QString::fromUtf8(name).toStdString() == name)
            EXPECT_EQ(text, QString::fromUtf8(name));
    }
    // The text holds this character as two surrogates, which must come out as one four-byte
    // sequence and not as two of three bytes.
    EXPECT_EQ(localName(QStringLiteral("\U0001F4C8")), "\xf0\x9f\x93\x88");
    // %E4 in the address is a single byte that is not UTF-8, and it has to reach the file name
    // unchanged.
    EXPECT_EQ(localName(localFileOf(QUrl::fromEncoded("file:///tmp/gr%E4ph.png"))), "/tmp/gr\xe4ph.png");
    EXPECT_EQ(localFileOf(QUrl::fromLocalFile(QStringLiteral("/tmp/グラフ.png"))),
        QStringLiteral("/tmp/グラフ.png"));
}

TEST(PictureFiles, APictureWhoseNameIsNotUtf8Loads)
{
    test::TempFolder folder;
    ASSERT_TRUE(test::saveImage(patterned(), folder / "a.png", "png"));
    std::filesystem::rename(folder / "a.png", folder / "gr\xe4ph.png");
    // Plain UTF-8 decoding would put a replacement character for the E4 byte, and the text would
    // then name no file in the folder.
    const LoadedPicture loaded = loadPicture(
        localNameText(QByteArray::fromStdString((folder / "gr\xe4ph.png").string())), Qt::white);
    EXPECT_EQ(loaded.picture->width(), 70);
}

} // namespace
} // namespace perimo
