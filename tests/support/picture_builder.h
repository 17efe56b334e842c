// Small pictures for the scan's tests, painted pixel by pixel and rectangle by rectangle.
#pragma once

#include "image/picture.h"
#include "scan/scan_region.h"

#include <cstdint>
#include <vector>

namespace perimo::test {

// Collects colours row by row through chained calls, then hands them over column by column, the
// order in which build passes them to Picture. Later painting replaces earlier, so backgrounds and
// large areas go first.
class PictureBuilder
{
public:
    PictureBuilder(int width, int height, std::int32_t background)
        : m_width(width)
        , m_height(height)
        , m_colours(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), background)
    { }

    PictureBuilder &pixel(int column, int row, std::int32_t colour)
    {
        // Column and row must lie inside the picture, as the index is not checked: a column equal
        // to the width would mean the next row's first pixel.
        m_colours[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width)
            + static_cast<std::size_t>(column)]
            = colour;
        return *this;
    }

    // Both corners inclusive, as a PixelRect.
    PictureBuilder &rect(const PixelRect &r, std::int32_t colour)
    {
        for (int row = r.top; row <= r.bottom; ++row)
            for (int column = r.left; column <= r.right; ++column)
                pixel(column, row, colour);
        return *this;
    }

    Picture build() const
    {
        // In a picture 3 wide and 2 high, column 1 of row 0 moves from index 1 to 1 * 2 + 0 = 2.
        // The builder's own colours stay unchanged, so it can be painted further and built again.
        std::vector<std::int32_t> columns(m_colours.size());
        for (int column = 0; column < m_width; ++column)
            for (int row = 0; row < m_height; ++row)
                columns[static_cast<std::size_t>(column) * static_cast<std::size_t>(m_height)
                    + static_cast<std::size_t>(row)]
                    = m_colours[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width)
                        + static_cast<std::size_t>(column)];
        return Picture(m_width, m_height, std::move(columns));
    }

private:
    int m_width;
    int m_height;
    std::vector<std::int32_t> m_colours; // row-major, as the picture is painted
};

} // namespace perimo::test
