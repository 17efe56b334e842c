// Picture files for the image tests, made from QImages in the formats the program reads.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace perimo::test {

inline QString qPath(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

// Saves through Qt's writers: "bmp", "png", "jpeg" (baseline, or progressive when asked).
inline bool saveImage(
    const QImage &image, const std::filesystem::path &path, const char *format, bool progressive = false)
{
    QImageWriter writer(qPath(path), format);
    if (progressive)
        writer.setProgressiveScanWrite(true);
    writer.setQuality(100);
    return writer.write(image);
}

// A picture of one colour with a few marked pixels.
inline QImage solidImage(int width, int height, QColor fill)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Appends v as `bytes` little-endian bytes, as BMP headers hold their fields.
inline void appendLittleEndian(std::string &out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The pixel rows of a 24-bit BMP, blue green red, each padded to four bytes; the first row written
// is the top row when topDown, else the bottom row.
inline void appendBgrRows(std::string &out, const QImage &image, bool topDown)
{
    const int w = image.width();
    const int h = image.height();
    const int stride = (w * 3 + 3) / 4 * 4;
    for (int i = 0; i < h; ++i) {
        const int y = topDown ? i : h - 1 - i;
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            out += static_cast<char>(qBlue(c));
            out += static_cast<char>(qGreen(c));
            out += static_cast<char>(qRed(c));
        }
        out.append(static_cast<std::size_t>(stride - w * 3), '\0');
    }
}

// A 24-bit BMP stored top-down (negative height), which Qt does not write itself.
inline std::string topDownBmp(const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    const auto size = static_cast<std::uint32_t>((w * 3 + 3) / 4 * 4 * h);
    std::string b = "BM";
    appendLittleEndian(b, 54 + size, 4);
    appendLittleEndian(b, 0, 4);
    appendLittleEndian(b, 54, 4);
    appendLittleEndian(b, 40, 4);
    appendLittleEndian(b, static_cast<std::uint32_t>(w), 4);
    appendLittleEndian(b, static_cast<std::uint32_t>(-h), 4);
    appendLittleEndian(b, 1, 2);
    appendLittleEndian(b, 24, 2);
    appendLittleEndian(b, 0, 4);
    appendLittleEndian(b, size, 4);
    appendLittleEndian(b, 2835, 4);
    appendLittleEndian(b, 2835, 4);
    appendLittleEndian(b, 0, 4);
    appendLittleEndian(b, 0, 4);
    appendBgrRows(b, image, true);
    return b;
}

// A 24-bit bottom-up BMP with the OS/2 core header (12 bytes, 16-bit sizes), as ImageMagick's BMP2:
// writes it.
inline std::string coreHeaderBmp(const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    const auto size = static_cast<std::uint32_t>((w * 3 + 3) / 4 * 4 * h);
    std::string b = "BM";
    appendLittleEndian(b, 26 + size, 4);
    appendLittleEndian(b, 0, 4);
    appendLittleEndian(b, 26, 4);
    appendLittleEndian(b, 12, 4);
    appendLittleEndian(b, static_cast<std::uint32_t>(w), 2);
    appendLittleEndian(b, static_cast<std::uint32_t>(h), 2);
    appendLittleEndian(b, 1, 2);
    appendLittleEndian(b, 24, 2);
    appendBgrRows(b, image, false);
    return b;
}

// A GIF with a four-colour global table; indices row by row. Qt reads GIF but does not write it,
// so the LZW stream is made by hand, with a clear code every two pixels to keep codes 3 bits wide.
inline std::string gifBytes(int width, int height, const QRgb (&palette)[4], const std::vector<int> &indices)
{
    std::string b = "GIF89a";
    auto le16 = [&](int v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>((v >> 8) & 0xFF);
    };
    le16(width);
    le16(height);
    b += '\x81'; // global table of 4 entries
    b += '\0';
    b += '\0';
    for (QRgb c : palette) {
        b += static_cast<char>(qRed(c));
        b += static_cast<char>(qGreen(c));
        b += static_cast<char>(qBlue(c));
    }
    b += ',';
    le16(0);
    le16(0);
    le16(width);
    le16(height);
    b += '\0';
    b += '\x02'; // minimum code size

    std::string data;
    unsigned bits = 0;
    int count = 0;
    auto emit = [&](unsigned code) {
        bits |= code << count;
        count += 3;
        while (count >= 8) {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0)
            emit(4);
        emit(static_cast<unsigned>(indices[i]));
    }
    emit(5);
    if (count > 0)
        data += static_cast<char>(bits & 0xFF);
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        b += static_cast<char>(n);
        b += data.substr(at, n);
    }
    b += '\0';
    b += ';';
    return b;
}

// PNG files made by hand, for the kinds Qt's writer never makes (other depths, every filter,
// interlacing, transparency chunks, split or damaged image data).
struct PngLayout
{
    int width = 1;
    int height = 1;
    int depth = 8;
    int colourType = 2;
    // Row y's unfiltered bytes, without the filter byte; the filter is y % 5 when `everyFilter`.
    std::vector<std::string> rows;
    bool everyFilter = true;
    bool interlaced = false;
    std::string beforeData; // whole chunks (pngChunk) placed before the image data
    int dataChunks = 1; // the image data split over this many chunks
};

inline std::uint32_t crc32Of(const std::string &bytes)
{
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return ~crc;
}

inline void appendBigEndian(std::string &out, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string pngChunk(const char *type, const std::string &data)
{
    std::string body = std::string(type, 4) + data;
    std::string out;
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    out += body;
    appendBigEndian(out, crc32Of(body));
    return out;
}

// Filters a row as an encoder would: the byte minus the predictor from the unfiltered bytes.
inline std::string filterRow(int filter, const std::string &row, const std::string &prior, std::size_t bpp)
{
    std::string out(1, static_cast<char>(filter));
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int a = i >= bpp ? static_cast<unsigned char>(row[i - bpp]) : 0;
        const int b = static_cast<unsigned char>(prior[i]);
        const int c = i >= bpp ? static_cast<unsigned char>(prior[i - bpp]) : 0;
        int predictor = 0;
        if (filter == 1)
            predictor = a;
        else if (filter == 2)
            predictor = b;
        else if (filter == 3)
            predictor = (a + b) / 2;
        else if (filter == 4) {
            const int p = a + b - c;
            const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        out += static_cast<char>(static_cast<unsigned char>(row[i]) - predictor);
    }
    return out;
}

inline std::string pngBytes(const PngLayout &layout)
{
    static const int channels[7] = { 1, 0, 3, 1, 2, 0, 4 };
    const std::size_t bpp
        = std::max<std::size_t>(1, static_cast<std::size_t>(channels[layout.colourType] * layout.depth / 8));
    std::string raw;
    std::string prior;
    for (std::size_t y = 0; y < layout.rows.size(); ++y) {
        if (prior.size() != layout.rows[y].size())
            prior.assign(layout.rows[y].size(), '\0');
        const int filter = layout.everyFilter ? static_cast<int>(y % 5) : 0;
        raw += filterRow(filter, layout.rows[y], prior, bpp);
        prior = layout.rows[y];
    }
    // Qt's zlib stream, without the length qCompress puts before it.
    const QByteArray packed = qCompress(QByteArray::fromStdString(raw));
    const std::string zlib = packed.toStdString().substr(4);

    std::string ihdr;
    appendBigEndian(ihdr, static_cast<std::uint32_t>(layout.width));
    appendBigEndian(ihdr, static_cast<std::uint32_t>(layout.height));
    ihdr += static_cast<char>(layout.depth);
    ihdr += static_cast<char>(layout.colourType);
    ihdr += '\0';
    ihdr += '\0';
    ihdr += static_cast<char>(layout.interlaced ? 1 : 0);
    std::string b = "\x89PNG\r\n\x1a\n";
    b += pngChunk("IHDR", ihdr);
    b += layout.beforeData;
    const std::size_t piece = (zlib.size() + static_cast<std::size_t>(layout.dataChunks) - 1)
        / static_cast<std::size_t>(layout.dataChunks);
    for (std::size_t at = 0; at < zlib.size(); at += piece)
        b += pngChunk("IDAT", zlib.substr(at, piece));
    b += pngChunk("IEND", "");
    return b;
}

// An RGB picture as a PNG of the kinds Qt's writer never makes: interlaced (Adam7), or 16 bits a
// channel (each 8-bit value v as v × 257, which Qt's reader takes back to v). Filter 0 throughout.
inline std::string rgbPng(const QImage &image, bool interlaced, int depth)
{
    PngLayout layout;
    layout.width = image.width();
    layout.height = image.height();
    layout.depth = depth;
    layout.everyFilter = false;
    layout.interlaced = interlaced;
    auto row = [&](int y, int x0, int dx) {
        std::string r;
        for (int x = x0; x < image.width(); x += dx)
            for (int v : { qRed(image.pixel(x, y)), qGreen(image.pixel(x, y)), qBlue(image.pixel(x, y)) }) {
                r += static_cast<char>(v);
                if (depth == 16)
                    r += static_cast<char>(v);
            }
        return r;
    };
    // Adam7's passes: first column and row, then the steps between them; one pass when not interlaced.
    static const int passes[7][4] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 },
        { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
    static const int whole[1][4] = { { 0, 0, 1, 1 } };
    const auto *which = interlaced ? passes : whole;
    for (int p = 0; p < (interlaced ? 7 : 1); ++p) {
        const int *pass = which[p]; // first column, first row, column step, row step
        if (pass[0] >= image.width())
            continue;
        for (int y = pass[1]; y < image.height(); y += pass[3])
            layout.rows.push_back(row(y, pass[0], pass[2]));
    }
    return pngBytes(layout);
}

// The JPEG given with a restart marker made halfway through its coded data, as a flipped byte makes
// one: damaged inside, not cut short.
inline std::string withBogusRestartMarker(std::string jpeg)
{
    std::size_t at = jpeg.find("\xFF\xDA");
    at += 2 + ((static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]));
    at += (jpeg.size() - at) / 2;
    while (jpeg[at - 1] == '\xFF' || jpeg[at] == '\xFF' || jpeg[at + 1] == '\xFF')
        ++at;
    jpeg[at] = '\xFF';
    jpeg[at + 1] = '\xD3';
    return jpeg;
}

} // namespace perimo::test
