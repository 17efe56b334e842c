// A legend's samples among the symbols found (see legend_samples.h).
#include "markers/legend_samples.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace perimo {

namespace {

// A colour's lightness as a grey, and how far its components lie apart (its hue, at a glance).
struct Shade
{
    int light = 0;
    int spread = 0;
};

Shade shadeOf(int red, int green, int blue)
{
    return { (299 * red + 587 * green + 114 * blue) / 1000,
        std::max({ red, green, blue }) - std::min({ red, green, blue }) };
}

// A picture's pixel, 0xRRGGBB.
Shade shadeOf(std::uint32_t w)
{
    return shadeOf(
        static_cast<int>((w >> 16) & 0xFF), static_cast<int>((w >> 8) & 0xFF), static_cast<int>(w & 0xFF));
}

// Text is drawn dark and without hue (black, with its anti-aliased grey edge up to about half way).
bool darkGrey(const Shade &shade)
{
    return shade.light <= 110 && shade.spread <= 50;
}

class TextInk
{
public:
    explicit TextInk(const Picture &picture)
        : m_picture(picture)
    { }

    bool at(int column, int row) const
    {
        if (column < 0 || row < 0 || column >= m_picture.width() || row >= m_picture.height())
            return false;
        return ink(m_picture.row(row)[column]);
    }
    static bool ink(std::uint32_t w)
    {
        // Paper and every light colour have each component at 128 or more: no text, at a glance.
        if ((w & 0x808080u) == 0x808080u)
            return false;
        return darkGrey(shadeOf(w));
    }
    // Whether the row has ink in the `span` columns from `edge` on, `step` (+1 or -1) at a time.
    bool inRow(int edge, int step, int span, int row) const
    {
        for (int i = 0; i < span; ++i)
            if (at(edge + step * i, row))
                return true;
        return false;
    }
    // The first column from `from` on, `step` (+1 or -1) at a time, at most `reach` columns, with ink
    // between the rows.
    std::optional<int> firstColumn(int from, int step, int reach, int top, int bottom) const
    {
        top = std::max(top, 0);
        bottom = std::min(bottom, m_picture.height() - 1);
        const int last
            = step > 0 ? std::min(from + reach - 1, m_picture.width() - 1) : std::max(from - reach + 1, 0);
        for (int c = from; step > 0 ? c <= last : c >= last; c += step) {
            if (c < 0 || c >= m_picture.width())
                continue;
            for (int r = top; r <= bottom; ++r)
                if (ink(m_picture.row(r)[c]))
                    return c;
        }
        return std::nullopt;
    }

private:
    const Picture &m_picture;
};

struct TextLine
{
    int edge = 0; // the column nearest the symbol
    int top = 0;
    int bottom = 0;
};

// The line of text beside a symbol on the side `step` points to, from `from`, if it is one.
std::optional<TextLine> textBeside(const TextInk &ink, int from, int step, double row, double size)
{
    const int reach = static_cast<int>(std::ceil(8 * size));
    // The symbol's middle rows: a legend's lines of text lie closer together than its symbols are big.
    const double half = std::max(0.5 * size, 3.0);
    const int bandTop = static_cast<int>(std::floor(row - half));
    const int bandBottom = static_cast<int>(std::ceil(row + half));
    const std::optional<int> edge = ink.firstColumn(from, step, reach, bandTop, bandBottom);
    if (!edge)
        return std::nullopt;
    // The text's rows, over its first two symbols' width: from the inked row nearest the symbol's
    // middle up and down to the first row without ink (the line above or below is another). A dark
    // line running on far above and below (the frame, an axis) is too tall for text, and hides any.
    const int span = static_cast<int>(std::ceil(2 * size));
    const auto inked = [&](int r) { return ink.inRow(*edge, step, span, r); };
    const int middleRow = static_cast<int>(std::lround(row));
    std::optional<int> start;
    for (int d = 0; d <= static_cast<int>(std::ceil(half)) && !start; ++d)
        for (const int r : { middleRow - d, middleRow + d })
            if (!start && inked(r))
                start = r;
    if (!start)
        return std::nullopt;
    TextLine line { *edge, *start, *start };
    while (line.top > 0 && inked(line.top - 1))
        --line.top;
    while (inked(line.bottom + 1))
        ++line.bottom;
    const int height = line.bottom - line.top + 1;
    const double middle = (line.top + line.bottom) / 2.0;
    const double gap = std::abs(*edge - from);
    if (height < 4 || height > 4 * size + 4 || std::abs(middle - row) > std::max(2.0, 0.4 * height)
        || gap > 3.5 * height + 2)
        return std::nullopt;
    return line;
}

// Coloured or dark: drawn on the paper (which is white or a light tint, as are a legend's grid
// lines seen through its box).
bool drawn(std::uint32_t w)
{
    const Shade shade = shadeOf(w);
    return shade.light < 160 || shade.spread > 60;
}

// Whether another line of text lies just above or below `line`, its edge on the same column, with
// a row free of ink between them, and something drawn on its rows in the symbol's columns `left` to
// `right`: the names of a legend's entries one under the other, each beside its sample.
bool stacked(const Picture &picture, const TextInk &ink, const TextLine &line, int from, int step,
    double size, int left, int right)
{
    const int height = line.bottom - line.top + 1;
    const int reach = static_cast<int>(std::ceil(8 * size));
    const int span = static_cast<int>(std::ceil(2 * size));
    const auto freeRow = [&](int r) { return !ink.inRow(line.edge, step, span, r); };
    const double middle = (line.top + line.bottom) / 2.0;
    // Each row's first inked column from the symbol on (`reach` for none), found once: every line
    // looked at below takes the least over its rows.
    const int most = static_cast<int>(std::lround(3.5 * height + height / 4.0)) + 1;
    const int firstRow = static_cast<int>(std::floor(middle)) - most;
    std::vector<int> firstInk(static_cast<std::size_t>(2 * most + 2), reach);
    for (std::size_t k = 0; k < firstInk.size(); ++k) {
        const int r = firstRow + static_cast<int>(k);
        for (int i = 0, c = from; i < reach; ++i, c += step)
            if (ink.at(c, r)) {
                firstInk[k] = i;
                break;
            }
    }
    const auto firstIn = [&](int top, int bottom) {
        int least = reach;
        for (int r = std::max(top, firstRow);
             r <= std::min(bottom, firstRow + static_cast<int>(firstInk.size()) - 1); ++r)
            least = std::min(least, firstInk[static_cast<std::size_t>(r - firstRow)]);
        return least < reach ? std::optional<int>(from + step * least) : std::nullopt;
    };
    for (const int sign : { -1, 1 })
        for (int o = static_cast<int>(std::lround(0.9 * height));
             o <= static_cast<int>(std::lround(3.5 * height)); ++o) {
            const double other = middle + sign * o;
            const int top = static_cast<int>(std::floor(other - height / 4.0));
            const int bottom = static_cast<int>(std::ceil(other + height / 4.0));
            const std::optional<int> edge = firstIn(top, bottom);
            if (!edge || std::abs(*edge - line.edge) > 2)
                continue;
            // Between the two lines' middles, a row without ink: two lines, not one tall word.
            const int a = static_cast<int>(std::lround(std::min(middle, other)));
            const int b = static_cast<int>(std::lround(std::max(middle, other)));
            bool apart = false;
            for (int r = a; r <= b && !apart; ++r)
                apart = freeRow(r);
            if (!apart)
                continue;
            // The other name's sample, where this one's is (a data symbol beside a name is not).
            for (int r = std::max(0, top); r <= std::min(picture.height() - 1, bottom); ++r)
                for (int c = std::max(0, left); c <= std::min(picture.width() - 1, right); ++c)
                    if (drawn(picture.row(r)[c]))
                        return true;
        }
    return false;
}

} // namespace

std::vector<bool> legendSamples(
    const Picture &picture, const ScanTargets &targets, const std::vector<Marker> &markers)
{
    std::vector<bool> samples(markers.size(), false);
    if (darkGrey(shadeOf(static_cast<int>(std::lround(targets.red)),
            static_cast<int>(std::lround(targets.green)), static_cast<int>(std::lround(targets.blue)))))
        return samples;
    const TextInk ink(picture);
    for (std::size_t k = 0; k < markers.size(); ++k) {
        const Marker &m = markers[k];
        const double size = std::max({ m.width, m.height, 4 });
        for (const int step : { 1, -1 }) {
            const int from = step > 0 ? static_cast<int>(std::ceil(m.column + m.width / 2.0)) + 1
                                      : static_cast<int>(std::floor(m.column - m.width / 2.0)) - 1;
            const std::optional<TextLine> line = textBeside(ink, from, step, m.row, size);
            const int left = static_cast<int>(std::floor(m.column - m.width / 2.0));
            const int right = static_cast<int>(std::ceil(m.column + m.width / 2.0));
            if (line && stacked(picture, ink, *line, from, step, size, left, right)) {
                samples[k] = true;
                break;
            }
        }
    }
    return samples;
}

} // namespace perimo
