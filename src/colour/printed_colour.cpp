// The steadied pick and the found tolerance: a coarse histogram of the picture's colours, its
// standing-out colours, and the distance from the target to the nearest of them and of their edges.
#include "colour/printed_colour.h"

#include "common/colour_lab.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

namespace perimo {

namespace {

struct Rgb
{
    double r = 0, g = 0, b = 0;
};

Rgb rgbOfColour(std::int32_t c)
{
    return { static_cast<double>(getRed(c)), static_cast<double>(getGreen(c)),
        static_cast<double>(getBlue(c)) };
}

std::int32_t colourOf(const Rgb &c)
{
    const auto component = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
    return colourValue(component(c.r), component(c.g), component(c.b));
}

Rgb mix(const Rgb &p, const Rgb &q, double t)
{
    return { p.r + t * (q.r - p.r), p.g + t * (q.g - p.g), p.b + t * (q.b - p.b) };
}

// The rule's distance between two colours.
class Distance
{
public:
    explicit Distance(MatchRule rule)
        : m_rule(rule)
    { }

    double operator()(const Rgb &p, const Rgb &q) const
    {
        if (m_rule == MatchRule::Lab) {
            const auto lab = [](const Rgb &c) {
                const std::int32_t v = colourOf(c);
                return labOf(getRed(v), getGreen(v), getBlue(v));
            };
            return deltaE(lab(p), lab(q));
        }
        return std::max({ std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b) });
    }

    // To the nearest colour of the edge from `from` to `to`, as an anti-aliased mark on the paper
    // mixes them, sampled in `steps` (32 come within 4 of it, 256 within a component's unit).
    double toEdge(const Rgb &p, const Rgb &from, const Rgb &to, int steps = 32) const
    {
        double nearest = (*this)(p, from);
        for (int i = 1; i <= steps; ++i)
            nearest = std::min(nearest, (*this)(p, mix(from, to, static_cast<double>(i) / steps)));
        return nearest;
    }

private:
    MatchRule m_rule;
};

// Colours in bins of 8 on each component.
constexpr int kBinBits = 5;
constexpr int kBinsPerAxis = 1 << kBinBits;
constexpr std::size_t kBins = static_cast<std::size_t>(kBinsPerAxis) * kBinsPerAxis * kBinsPerAxis;

std::size_t binOf(std::uint32_t word)
{
    return static_cast<std::size_t>(((word >> (16 + 8 - kBinBits)) & 0x1Fu) << (2 * kBinBits)
        | ((word >> (8 + 8 - kBinBits)) & 0x1Fu) << kBinBits | ((word >> (8 - kBinBits)) & 0x1Fu));
}

struct Histogram
{
    std::vector<std::uint32_t> count = std::vector<std::uint32_t>(kBins, 0);
    std::vector<std::array<std::uint64_t, 3>> sum = std::vector<std::array<std::uint64_t, 3>>(kBins);
    std::uint64_t total = 0;

    Rgb mean(std::size_t bin) const
    {
        const double n = count[bin];
        return { static_cast<double>(sum[bin][0]) / n, static_cast<double>(sum[bin][1]) / n,
            static_cast<double>(sum[bin][2]) / n };
    }
};

Histogram histogramOf(const Picture &picture, const ScanRegion &region)
{
    Histogram h;
    int left = 0, top = 0, right = picture.width() - 1, bottom = picture.height() - 1;
    if (region.area) {
        left = std::max(left, region.area->left);
        top = std::max(top, region.area->top);
        right = std::min(right, region.area->right);
        bottom = std::min(bottom, region.area->bottom);
    }
    for (int r = top; r <= bottom; ++r) {
        const std::uint32_t *words = picture.row(r);
        for (int c = left; c <= right; ++c) {
            if (!region.exclusions.empty() && !region.allows(c, r))
                continue;
            const std::uint32_t w = words[c];
            const std::size_t bin = binOf(w);
            ++h.count[bin];
            h.sum[bin][0] += (w >> 16) & 0xFFu;
            h.sum[bin][1] += (w >> 8) & 0xFFu;
            h.sum[bin][2] += w & 0xFFu;
            ++h.total;
        }
    }
    return h;
}

// Below these, two colours are one: half a bin for the box, about the least difference the eye sees
// on a plot's lines for ΔE.
double sameColour(MatchRule rule)
{
    return rule == MatchRule::Lab ? 3.0 : 4.0;
}

// Nearer the paper than this is the paper's own: a JPEG's ringing or a faint fringe beside a line
// (244,255,255 on white), never a curve's ink, which a reader could not see.
double paperColour(MatchRule rule)
{
    return rule == MatchRule::Lab ? 6.0 : 16.0;
}

} // namespace

SeparationError::SeparationError(SeparationProblem p, std::int32_t target, std::int32_t c)
    : Error(p == SeparationProblem::LikeBackground
            ? PERIMO_TRANSLATE_NOOP("perimo::core", "曲線の色が背景の色と同じで、区別できません")
            : p == SeparationProblem::LikeOtherCurve
            ? PERIMO_TRANSLATE_NOOP("perimo::core", "曲線の色がほかの曲線の色と同じで、区別できません")
            : PERIMO_TRANSLATE_NOOP(
                "perimo::core", "曲線の色が画像のほかの色 (軸や文字など) かその縁と近く、区別できません"),
        std::to_string(getRed(target)) + "," + std::to_string(getGreen(target)) + ","
            + std::to_string(getBlue(target)))
    , problem(p)
    , colour(c)
{ }

namespace {

// The colour steadied around one pixel against the paper given.
std::int32_t steadiedAt(const Picture &picture, int column, int row, const Rgb &paper)
{
    const std::int32_t clicked = picture.pixel(column, row);
    const Rgb ink = rgbOfColour(clicked);
    const Rgb way { ink.r - paper.r, ink.g - paper.g, ink.b - paper.b };
    const double length2 = way.r * way.r + way.g * way.g + way.b * way.b;
    if (length2 < 12.0 * 12.0)
        return clicked; // the click is on the paper: nothing to steady
    struct Inked
    {
        double along;
        Rgb colour;
    };
    std::vector<Inked> inked;
    constexpr int kReach = 3;
    for (int r = row - kReach; r <= row + kReach; ++r)
        for (int c = column - kReach; c <= column + kReach; ++c) {
            const std::int32_t p = picture.pixel(c, r);
            if (p < 0)
                continue;
            const Rgb q = rgbOfColour(p);
            const Rgb d { q.r - paper.r, q.g - paper.g, q.b - paper.b };
            const double along = (d.r * way.r + d.g * way.g + d.b * way.b) / length2;
            const Rgb off { d.r - along * way.r, d.g - along * way.g, d.b - along * way.b };
            // On the way from the paper through the clicked colour (within about 25°, as JPEG shifts a
            // pale pixel's hue), at least as inked as most of it.
            const double offLength = std::sqrt(off.r * off.r + off.g * off.g + off.b * off.b);
            if (along >= 0.7 && offLength <= 0.45 * along * std::sqrt(length2) + 12)
                inked.push_back({ along, q });
        }
    if (inked.empty())
        return clicked;
    std::sort(inked.begin(), inked.end(), [](const Inked &a, const Inked &b) { return a.along > b.along; });
    inked.resize((inked.size() + 1) / 2);
    const auto median = [&](double Rgb::*component) {
        std::vector<double> values;
        for (const Inked &i : inked)
            values.push_back(i.colour.*component);
        std::nth_element(
            values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    return colourOf({ median(&Rgb::r), median(&Rgb::g), median(&Rgb::b) });
}

// How far a colour lies from the paper; -1 for none.
double inkOn(std::int32_t colour, const Rgb &paper)
{
    if (colour < 0)
        return -1;
    const Rgb q = rgbOfColour(colour);
    return std::sqrt((q.r - paper.r) * (q.r - paper.r) + (q.g - paper.g) * (q.g - paper.g)
        + (q.b - paper.b) * (q.b - paper.b));
}

double inkOn(const Picture &picture, int column, int row, const Rgb &paper)
{
    return inkOn(picture.pixel(column, row), paper);
}

} // namespace

std::int32_t pickedColour(const Picture &picture, int column, int row)
{
    const std::int32_t clicked = picture.pixel(column, row);
    if (clicked < 0)
        return clicked;
    // The paper: the commonest colour around the click.
    std::map<std::int32_t, int> counts;
    constexpr int kPaperReach = 10;
    for (int r = row - kPaperReach; r <= row + kPaperReach; ++r)
        for (int c = column - kPaperReach; c <= column + kPaperReach; ++c)
            if (const std::int32_t p = picture.pixel(c, r); p >= 0)
                ++counts[p];
    const auto paperAt = std::max_element(
        counts.begin(), counts.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    const Rgb paper = rgbOfColour(paperAt->first);
    const std::int32_t steadied = steadiedAt(picture, column, row, paper);
    // A JPEG's pale fringe lies a few pixels off its line and has another hue than the line, so the
    // line's pixels are not on its way from the paper and the steadied colour is the fringe's own,
    // still near the paper. Then the line is the most inked pixel within kFringeReach, when that is
    // twice as far from the paper (a click on the paper stays there: it names no line).
    constexpr int kFringeReach = 5;
    constexpr double kPale = 80;
    const double steadiedInk = inkOn(steadied, paper);
    if (inkOn(picture, column, row, paper) < 12 || steadiedInk >= kPale)
        return steadied;
    int bestC = column, bestR = row;
    double best = 2 * steadiedInk;
    for (int r = row - kFringeReach; r <= row + kFringeReach; ++r)
        for (int c = column - kFringeReach; c <= column + kFringeReach; ++c)
            if (const double i = inkOn(picture, c, r, paper); i > best) {
                best = i;
                bestC = c;
                bestR = r;
            }
    if (bestC == column && bestR == row)
        return steadied;
    return steadiedAt(picture, bestC, bestR, paper);
}

FoundTolerance findTolerance(const Picture &picture, std::int32_t target, MatchRule rule,
    const std::vector<std::int32_t> &otherCurves, const ScanRegion &region)
{
    const Distance distance(rule);
    const Rgb t = rgbOfColour(target);
    const double same = sameColour(rule);
    FoundTolerance found;
    const Histogram h = histogramOf(picture, region);
    if (h.total == 0)
        throw SeparationError(SeparationProblem::LikeBackground, target, target);
    const std::size_t paperBin
        = static_cast<std::size_t>(std::max_element(h.count.begin(), h.count.end()) - h.count.begin());
    const Rgb paper = h.mean(paperBin);
    found.background = colourOf(paper);
    if (distance(t, paper) < paperColour(rule))
        throw SeparationError(SeparationProblem::LikeBackground, target, found.background);
    for (const std::int32_t other : otherCurves)
        if (distance(t, rgbOfColour(other)) < same)
            throw SeparationError(SeparationProblem::LikeOtherCurve, target, other);

    // The curve's own colours: on the way from the paper through the target and on beyond it, as
    // the same ink covers a pixel less or more (a pick on a pale JPEG line is paler than its middle).
    const Rgb way { t.r - paper.r, t.g - paper.g, t.b - paper.b };
    const double length2 = way.r * way.r + way.g * way.g + way.b * way.b;
    const auto alongOwn = [&](const Rgb &c) {
        const Rgb d { c.r - paper.r, c.g - paper.g, c.b - paper.b };
        const double along = (d.r * way.r + d.g * way.g + d.b * way.b) / length2;
        const Rgb off { d.r - along * way.r, d.g - along * way.g, d.b - along * way.b };
        const double offLength = std::sqrt(off.r * off.r + off.g * off.g + off.b * off.b);
        return offLength <= 0.15 * std::abs(along) * std::sqrt(length2) + 8 ? along : -1.0;
    };
    std::uint64_t own = 0;
    for (std::size_t bin = 0; bin < kBins; ++bin)
        if (h.count[bin] > 0 && bin != paperBin) {
            const double along = alongOwn(h.mean(bin));
            if (along >= 0.5 && along <= 1.3)
                own += h.count[bin];
        }

    // The foreign colours: the paper, the other curves, and every colour the picture holds enough of
    // (text, axes, a grid, JPEG's halos) that is not the curve's own; a pale shade of it counts only
    // when there is as much of it as of the curve itself, as a grid of a lighter shade has.
    const auto least = static_cast<std::uint32_t>(std::max<std::uint64_t>(8, h.total / 20000));
    std::vector<Rgb> foreign { paper };
    for (const std::int32_t other : otherCurves)
        foreign.push_back(rgbOfColour(other));
    for (std::size_t bin = 0; bin < kBins; ++bin) {
        if (h.count[bin] < least || bin == paperBin)
            continue;
        const Rgb c = h.mean(bin);
        if (distance(c, t) < same)
            continue;
        const double along = alongOwn(c);
        if (along >= 0.5 && along <= 1.3)
            continue;
        const bool paleShade = along > 0;
        if (paleShade && h.count[bin] * 2 < own)
            continue;
        if (!paleShade && h.count[bin] * 20 < own)
            continue;
        foreign.push_back(c);
    }
    // The picture's colours nearest the target first, for the edges below.
    struct Held
    {
        double distance;
        Rgb colour;
        std::uint32_t count;
    };
    std::vector<Held> held;
    for (std::size_t bin = 0; bin < kBins; ++bin)
        if (h.count[bin] > 0 && bin != paperBin) {
            const Rgb c = h.mean(bin);
            held.push_back({ distance(t, c), c, h.count[bin] });
        }
    std::sort(held.begin(), held.end(), [](const Held &a, const Held &b) { return a.distance < b.distance; });
    // How near the target the anti-aliased edge of `f` on the paper comes, as the picture holds it:
    // its mixes (the colours within a bin of the way from f to the paper) are counted from the
    // nearest outward, and the edge stands where they add up to a colour standing out. The count is
    // the edge's spread itself, so the box may reach up to there, with no halfway margin; an edge
    // the picture draws only in a few pixels (the letters' and the frame's on a clean figure) stands
    // farther off. Not beyond `upTo`.
    const auto heldEdge = [&](const Rgb &f, double upTo) {
        const Rgb toPaper { paper.r - f.r, paper.g - f.g, paper.b - f.b };
        const double edgeLength2 = toPaper.r * toPaper.r + toPaper.g * toPaper.g + toPaper.b * toPaper.b;
        std::uint64_t sum = 0;
        for (const Held &c : held) {
            if (c.distance >= upTo)
                break;
            const Rgb q { c.colour.r - f.r, c.colour.g - f.g, c.colour.b - f.b };
            const double u = edgeLength2 > 0
                ? std::clamp((q.r * toPaper.r + q.g * toPaper.g + q.b * toPaper.b) / edgeLength2, 0.0, 1.0)
                : 0.0;
            const Rgb off { q.r - u * toPaper.r, q.g - u * toPaper.g, q.b - u * toPaper.b };
            if (off.r * off.r + off.g * off.g + off.b * off.b > 8.0 * 8.0)
                continue;
            sum += c.count;
            if (sum >= least && sum * 20 >= own)
                return c.distance;
        }
        return upTo;
    };
    double nearest = distance(t, paper);
    Rgb limit = paper;
    bool limitIsCurve = false;
    for (const Rgb &f : foreign) {
        // The colour itself halfway. Its edge on the paper halfway too, or, where the picture holds
        // fewer of the edge's pixels, as near as they allow, but never onto the edge itself.
        double d = distance(t, f);
        if (&f != &foreign.front()) {
            const double edge = distance.toEdge(t, f, paper);
            const double reach = heldEdge(f, std::min(d, nearest) / 2);
            d = std::min(d,
                2 * reach > edge
                    ? std::max(edge, std::min(2 * reach, 2 * distance.toEdge(t, f, paper, 256) - 1))
                    : edge);
        }
        if (d < nearest) {
            nearest = d;
            limit = f;
            // The other curves follow the paper in the list; the rest are the picture's own colours.
            const auto index = static_cast<std::size_t>(&f - foreign.data());
            limitIsCurve = index >= 1 && index <= otherCurves.size();
        }
    }
    if (nearest < same)
        throw SeparationError(
            limitIsCurve ? SeparationProblem::LikeOtherCurve : SeparationProblem::LikePictureColour, target,
            colourOf(limit));
    found.nearest = colourOf(limit);
    // Halfway: a pixel nearer the target than the nearest foreign colour is the curve's.
    found.tolerance = rule == MatchRule::Lab ? std::round(nearest / 2 * 10) / 10 : std::floor(nearest / 2);
    return found;
}

ScanTargets targetsWith(std::int32_t colour, MatchRule rule, double tolerance)
{
    ScanTargets t;
    t.red = getRed(colour);
    t.green = getGreen(colour);
    t.blue = getBlue(colour);
    t.rule = rule;
    if (rule == MatchRule::Lab)
        t.labTolerance = tolerance;
    else
        t.redRange = t.greenRange = t.blueRange = tolerance;
    return t;
}

} // namespace perimo
