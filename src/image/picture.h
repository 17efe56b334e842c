// A decoded picture: one row-major buffer of 32-bit words, read by the scan and painted by the preview.
#pragma once

#include "common/colour.h"
#include "common/twips.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace perimo {

// A pixel word as Qt's RGB32 images hold it in memory: 0xffRRGGBB in the machine's byte order.
constexpr std::uint32_t pixelWord(std::int32_t colour)
{
    return 0xff000000u | static_cast<std::uint32_t>(getRed(colour)) << 16
        | static_cast<std::uint32_t>(getGreen(colour)) << 8 | static_cast<std::uint32_t>(getBlue(colour));
}

// The colour value of a pixel word; the top byte is ignored.
constexpr std::int32_t wordColour(std::uint32_t word)
{
    return colourValue(static_cast<int>((word >> 16) & 0xFF), static_cast<int>((word >> 8) & 0xFF),
        static_cast<int>(word & 0xFF));
}

class Picture
{
public:
    Picture() = default;

    // Wraps rows of pixel words that `owner` keeps alive (for example a decoded QImage): no copy.
    // `stride` is the distance from one row to the next, in words.
    Picture(int width, int height, const std::uint32_t *words, std::ptrdiff_t stride,
        std::shared_ptr<const void> owner)
        : m_width(width)
        , m_height(height)
        , m_stride(stride)
        , m_words(words)
        , m_owner(std::move(owner))
    { }

    // Takes width * height colour values listed column by column, column 0 top to bottom first.
    Picture(int width, int height, const std::vector<std::int32_t> &columnMajor)
    {
        auto words = std::make_shared<std::vector<std::uint32_t>>(
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int column = 0; column < width; ++column)
            for (int row = 0; row < height; ++row)
                (*words)[static_cast<std::size_t>(row) * static_cast<std::size_t>(width)
                    + static_cast<std::size_t>(column)]
                    = pixelWord(
                        columnMajor[static_cast<std::size_t>(column) * static_cast<std::size_t>(height)
                            + static_cast<std::size_t>(row)]);
        *this = Picture(width, height, words->data(), width, words);
    }

    static Picture filled(int width, int height, std::int32_t colour)
    {
        auto words = std::make_shared<std::vector<std::uint32_t>>(
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height), pixelWord(colour));
        return Picture(width, height, words->data(), width, words);
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    std::ptrdiff_t stride() const { return m_stride; }
    // What keeps the words alive, so that another view of them (the preview's image) can share it.
    const std::shared_ptr<const void> &owner() const { return m_owner; }

    // The words of a row, left to right. Row must be inside.
    const std::uint32_t *row(int row) const { return m_words + static_cast<std::ptrdiff_t>(row) * m_stride; }

    // The colour value of a pixel, or -1 outside the picture.
    std::int32_t pixel(int column, int row) const
    {
        if (column < 0 || row < 0 || column >= m_width || row >= m_height)
            return -1;
        return wordColour(this->row(row)[column]);
    }

    // The colour value at a twips position: the pixel the position falls in, -1 outside.
    std::int32_t colourAt(float x, float y, const TwipsPerPixel &twips) const
    {
        const double column = twips.columnAt(x);
        const double row = twips.rowAt(y);
        if (!(column >= 0 && row >= 0 && column < m_width && row < m_height))
            return -1;
        return pixel(static_cast<int>(column), static_cast<int>(row));
    }

private:
    int m_width = 0;
    int m_height = 0;
    std::ptrdiff_t m_stride = 0;
    const std::uint32_t *m_words = nullptr;
    std::shared_ptr<const void> m_owner;
};

// The preview surface before any picture has loaded: Picture1's design size in light grey.
constexpr int kSurfaceWidthTwips = 4695;
constexpr int kSurfaceHeightTwips = 3135;
constexpr std::int32_t kEmptySurfaceColour = colourValue(240, 240, 240);

inline Picture emptySurface(const TwipsPerPixel &twips)
{
    return Picture::filled(
        twips.pixelsX(kSurfaceWidthTwips), twips.pixelsY(kSurfaceHeightTwips), kEmptySurfaceColour);
}

} // namespace perimo
