// A decoded picture, kept column-major so that a scanned column reads consecutive memory.
#pragma once

#include "common/twips.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace perimo {

class Picture
{
public:
    Picture() = default;
    // `columnMajor` holds width * height colour values, column 0 top to bottom first.
    Picture(int width, int height, std::vector<std::int32_t> columnMajor)
        : m_width(width)
        , m_height(height)
        , m_pixels(std::move(columnMajor))
    { }

    static Picture filled(int width, int height, std::int32_t colour)
    {
        return Picture(width, height,
            std::vector<std::int32_t>(
                static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour));
    }

    int width() const { return m_width; }
    int height() const { return m_height; }

    // The colour value of a pixel, or -1 outside the picture.
    std::int32_t pixel(int column, int row) const
    {
        if (column < 0 || row < 0 || column >= m_width || row >= m_height)
            return -1;
        return m_pixels[static_cast<std::size_t>(column) * static_cast<std::size_t>(m_height)
            + static_cast<std::size_t>(row)];
    }

    // The first pixel of a column; the column's rows follow consecutively. Column must be inside.
    const std::int32_t *column(int column) const
    {
        return m_pixels.data() + static_cast<std::size_t>(column) * static_cast<std::size_t>(m_height);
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
    std::vector<std::int32_t> m_pixels;
};

} // namespace perimo
