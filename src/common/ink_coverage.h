// How much of a pixel a drawn mark covers, from its colour on the way from the paper to the mark's:
// the weight an anti-aliased edge pixel gives a line's or a symbol's centre.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace perimo {

struct Rgb
{
    double r = 0, g = 0, b = 0;
};

// A picture word's red, green and blue.
inline Rgb rgbOf(std::uint32_t word)
{
    return { static_cast<double>((word >> 16) & 0xFFu), static_cast<double>((word >> 8) & 0xFFu),
        static_cast<double>(word & 0xFFu) };
}

// A matching pixel counts at least a little; a pixel that did not match and lies far off the way
// from the paper to the target (another mark beside this one) counts nothing.
class InkCoverage
{
public:
    InkCoverage(const Rgb &paper, const Rgb &target)
        : m_paper(paper)
        , m_way { target.r - paper.r, target.g - paper.g, target.b - paper.b }
        , m_length2(m_way.r * m_way.r + m_way.g * m_way.g + m_way.b * m_way.b)
    { }

    double of(std::uint32_t word, bool matched) const
    {
        // Paper nearly the mark's colour tells nothing about coverage: the matches count alone.
        if (m_length2 < 48.0 * 48.0)
            return matched ? 1.0 : 0.0;
        const Rgb p = rgbOf(word);
        const Rgb d { p.r - m_paper.r, p.g - m_paper.g, p.b - m_paper.b };
        const double along = (d.r * m_way.r + d.g * m_way.g + d.b * m_way.b) / m_length2;
        if (matched)
            return std::clamp(along, 0.1, 1.0);
        const Rgb off { d.r - along * m_way.r, d.g - along * m_way.g, d.b - along * m_way.b };
        const double offLength = std::sqrt(off.r * off.r + off.g * off.g + off.b * off.b);
        if (offLength > 0.2 * std::sqrt(m_length2) + 8.0)
            return 0.0;
        return std::clamp(along, 0.0, 0.95);
    }

private:
    Rgb m_paper;
    Rgb m_way;
    double m_length2;
};

} // namespace perimo
