// Plot symbols and lines painted with coverage (anti-aliased) or without, for the marker tests.
#pragma once

#include "image/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace perimo::test {

enum class Shape { Circle, Square, Triangle, Cross, Plus };

// Whether the point (dx, dy) from the symbol's centre lies in a symbol of half-size r, strokes of
// half-width t for the cross and the plus. The triangle points up and its box is centred.
inline bool inShape(Shape shape, double dx, double dy, double r, double t)
{
    switch (shape) {
    case Shape::Circle:
        return dx * dx + dy * dy <= r * r;
    case Shape::Square:
        return std::abs(dx) <= r && std::abs(dy) <= r;
    case Shape::Triangle:
        return dy >= -r && dy <= r && std::abs(dx) <= r * (dy + r) / (2 * r);
    case Shape::Cross:
        return std::abs(dx) <= r && std::abs(dy) <= r
            && (std::abs(dx - dy) <= t * std::sqrt(2.0) || std::abs(dx + dy) <= t * std::sqrt(2.0));
    case Shape::Plus:
        return (std::abs(dx) <= t && std::abs(dy) <= r) || (std::abs(dy) <= t && std::abs(dx) <= r);
    }
    return false;
}

class SymbolPainter
{
public:
    SymbolPainter(int width, int height, bool antiAliased)
        : m_width(width)
        , m_height(height)
        , m_samples(antiAliased ? 4 : 1)
        , m_red(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 255.0)
        , m_green(m_red)
        , m_blue(m_red)
    { }

    // Paints where `inside` holds for a point (x, y) in pixel units, pixel centres at whole numbers,
    // over the box [left, right] x [top, bottom].
    void paint(const std::function<bool(double, double)> &inside, double left, double top, double right,
        double bottom, std::int32_t colour)
    {
        const int n = m_samples;
        for (int r = std::max(0, static_cast<int>(std::floor(top)) - 1);
             r <= std::min(m_height - 1, static_cast<int>(std::ceil(bottom)) + 1); ++r)
            for (int c = std::max(0, static_cast<int>(std::floor(left)) - 1);
                 c <= std::min(m_width - 1, static_cast<int>(std::ceil(right)) + 1); ++c) {
                int hits = 0;
                for (int sy = 0; sy < n; ++sy)
                    for (int sx = 0; sx < n; ++sx)
                        if (inside(c - 0.5 + (sx + 0.5) / n, r - 0.5 + (sy + 0.5) / n))
                            ++hits;
                blend(c, r, static_cast<double>(hits) / (n * n), colour);
            }
    }

    void symbol(Shape shape, double column, double row, double size, double stroke, std::int32_t colour)
    {
        const double r = size / 2;
        paint([&](double x, double y) { return inShape(shape, x - column, y - row, r, stroke / 2); },
            column - r, row - r, column + r, row + r, colour);
    }

    // A straight line of the given width from (c0, r0) to (c1, r1).
    void line(double c0, double r0, double c1, double r1, double width, std::int32_t colour)
    {
        const double dc = c1 - c0;
        const double dr = r1 - r0;
        const double len2 = dc * dc + dr * dr;
        paint(
            [&](double x, double y) {
                const double t = std::clamp(((x - c0) * dc + (y - r0) * dr) / len2, 0.0, 1.0);
                return std::hypot(x - (c0 + t * dc), y - (r0 + t * dr)) <= width / 2;
            },
            std::min(c0, c1) - width, std::min(r0, r1) - width, std::max(c0, c1) + width,
            std::max(r0, r1) + width, colour);
    }

    Picture build() const
    {
        std::vector<std::int32_t> columns(m_red.size());
        for (int c = 0; c < m_width; ++c)
            for (int r = 0; r < m_height; ++r) {
                const std::size_t at = index(c, r);
                columns[static_cast<std::size_t>(c) * static_cast<std::size_t>(m_height)
                    + static_cast<std::size_t>(r)]
                    = colourValue(static_cast<int>(std::lround(m_red[at])),
                        static_cast<int>(std::lround(m_green[at])),
                        static_cast<int>(std::lround(m_blue[at])));
            }
        return Picture(m_width, m_height, columns);
    }

private:
    std::size_t index(int c, int r) const
    {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(c);
    }

    void blend(int c, int r, double cover, std::int32_t colour)
    {
        if (m_samples == 1)
            cover = cover > 0 ? 1.0 : 0.0;
        const std::size_t at = index(c, r);
        m_red[at] += cover * (getRed(colour) - m_red[at]);
        m_green[at] += cover * (getGreen(colour) - m_green[at]);
        m_blue[at] += cover * (getBlue(colour) - m_blue[at]);
    }

    int m_width;
    int m_height;
    int m_samples;
    std::vector<double> m_red, m_green, m_blue;
};

} // namespace perimo::test
