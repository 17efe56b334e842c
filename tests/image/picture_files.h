// Picture files for the image tests, made from QImages in the formats the program reads.
#pragma once

#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <cstdint>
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

} // namespace perimo::test
