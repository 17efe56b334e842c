// Finding the axes: lines from long runs of dark pixels, ticks as short runs beside them, labels as
// the connected dark shapes beyond the ticks, grouped into words and read one word at a time.
#include "axes/axis_finder.h"

#include "axes/label_number.h"
#include "axes/label_ocr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>

namespace perimo {

namespace {

// Dark, colourless pixels: axes, ticks and labels are drawn in black or grey; curves in colour are
// left out so that they neither make lines nor touch labels.
struct Page
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> grey;
    std::vector<std::uint8_t> ink;
    int paper = 255;

    std::size_t index(int column, int row) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(width)
            + static_cast<std::size_t>(column);
    }
    bool inside(int column, int row) const
    {
        return column >= 0 && row >= 0 && column < width && row < height;
    }
    bool isInk(int column, int row) const { return inside(column, row) && ink[index(column, row)] == 1; }
    // Ink or a lighter grey: the soft edges of text, and a small decimal point drawn only in grey.
    bool isFaintInk(int column, int row) const { return inside(column, row) && ink[index(column, row)] != 0; }
};

Page readPage(const Picture &picture)
{
    Page page;
    page.width = picture.width();
    page.height = picture.height();
    const std::size_t size = static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height);
    page.grey.resize(size);
    page.ink.resize(size);
    std::vector<std::uint8_t> chroma(size);
    std::array<std::size_t, 256> histogram {};
    for (int r = 0; r < page.height; ++r) {
        const std::uint32_t *row = picture.row(r);
        for (int c = 0; c < page.width; ++c) {
            const int red = static_cast<int>((row[c] >> 16) & 0xFF);
            const int green = static_cast<int>((row[c] >> 8) & 0xFF);
            const int blue = static_cast<int>(row[c] & 0xFF);
            const int grey = (299 * red + 587 * green + 114 * blue + 500) / 1000;
            const std::size_t i = page.index(c, r);
            page.grey[i] = static_cast<std::uint8_t>(grey);
            chroma[i]
                = static_cast<std::uint8_t>(std::max({ red, green, blue }) - std::min({ red, green, blue }));
            ++histogram[static_cast<std::size_t>(grey)];
        }
    }
    // The paper is the commonest light grey; ink is well darker than it.
    page.paper
        = static_cast<int>(std::max_element(histogram.begin() + 96, histogram.end()) - histogram.begin());
    const int threshold = page.paper * 62 / 100;
    const int faint = page.paper * 80 / 100;
    for (std::size_t i = 0; i < size; ++i)
        page.ink[i] = chroma[i] >= 90 ? 0 : page.grey[i] < threshold ? 1 : page.grey[i] < faint ? 2 : 0;
    return page;
}

// A straight line: rows (or columns) from..to across columns (or rows) start..end.
struct Band
{
    int from = 0;
    int to = 0;
    int start = 0;
    int end = 0;

    double middle() const { return (from + to) / 2.0; }
};

// The lines along rows (horizontal) or columns: runs of ink, gaps of up to two pixels bridged, at
// least 30 % of the picture long, a few pixels thick.
std::vector<Band> lineBands(const Page &page, bool horizontal)
{
    const int lines = horizontal ? page.height : page.width;
    const int length = horizontal ? page.width : page.height;
    const int least = std::max(20, length * 3 / 10);
    const int thickest = std::max(6, std::min(page.width, page.height) / 80);
    std::vector<Band> bands;
    std::optional<Band> open;
    for (int i = 0; i <= lines; ++i) {
        int bestStart = 0;
        int bestEnd = -1;
        if (i < lines) {
            int start = -1;
            int last = -10;
            for (int j = 0; j < length; ++j) {
                if (!(horizontal ? page.isInk(j, i) : page.isInk(i, j)))
                    continue;
                if (j - last > 3)
                    start = j;
                last = j;
                if (last - start > bestEnd - bestStart) {
                    bestStart = start;
                    bestEnd = last;
                }
            }
        }
        const bool candidate = bestEnd - bestStart + 1 >= least;
        if (open && candidate && bestStart <= open->end && bestEnd >= open->start) {
            open->to = i;
            open->start = std::min(open->start, bestStart);
            open->end = std::max(open->end, bestEnd);
            continue;
        }
        if (open && open->to - open->from + 1 <= thickest)
            bands.push_back(*open);
        open.reset();
        if (candidate)
            open = Band { i, i, bestStart, bestEnd };
    }
    return bands;
}

struct Component
{
    PixelBox box;
    std::vector<std::pair<int, int>> pixels; // column, row
    int width() const { return box.right - box.left + 1; }
    int height() const { return box.bottom - box.top + 1; }
    double middleRow() const { return (box.top + box.bottom) / 2.0; }
};

// The 8-connected shapes of ink inside a box, with the lines' pixels taken away.
std::vector<Component> components(
    const Page &page, const PixelBox &area, const std::vector<Band> &rows, const std::vector<Band> &columns)
{
    const int w = area.right - area.left + 1;
    const int h = area.bottom - area.top + 1;
    if (w <= 0 || h <= 0)
        return {};
    std::vector<std::uint8_t> free(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            free[static_cast<std::size_t>(r * w + c)] = page.isFaintInk(area.left + c, area.top + r) ? 1 : 0;
    const auto clear = [&](int c0, int c1, int r0, int r1) {
        for (int r = std::max(r0, area.top); r <= std::min(r1, area.bottom); ++r)
            for (int c = std::max(c0, area.left); c <= std::min(c1, area.right); ++c)
                free[static_cast<std::size_t>((r - area.top) * w + (c - area.left))] = 0;
    };
    for (const Band &b : rows)
        clear(b.start, b.end, b.from, b.to);
    for (const Band &b : columns)
        clear(b.from, b.to, b.start, b.end);

    std::vector<Component> found;
    std::vector<std::pair<int, int>> stack;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            if (!free[static_cast<std::size_t>(r * w + c)])
                continue;
            Component comp;
            comp.box = { c, r, c, r };
            free[static_cast<std::size_t>(r * w + c)] = 0;
            stack.assign(1, { c, r });
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                comp.pixels.emplace_back(x + area.left, y + area.top);
                comp.box = { std::min(comp.box.left, x), std::min(comp.box.top, y),
                    std::max(comp.box.right, x), std::max(comp.box.bottom, y) };
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h
                            || !free[static_cast<std::size_t>(ny * w + nx)])
                            continue;
                        free[static_cast<std::size_t>(ny * w + nx)] = 0;
                        stack.emplace_back(nx, ny);
                    }
            }
            comp.box = { comp.box.left + area.left, comp.box.top + area.top, comp.box.right + area.left,
                comp.box.bottom + area.top };
            found.push_back(std::move(comp));
        }
    return found;
}

struct Word
{
    PixelBox box;
    std::vector<std::size_t> parts; // indices of its components
    int height() const { return box.bottom - box.top + 1; }
    int width() const { return box.right - box.left + 1; }
    double middleColumn() const { return (box.left + box.right) / 2.0; }
};

// Shapes side by side on a line, closer than about half a character's height, make one word.
std::vector<Word> words(const std::vector<Component> &comps)
{
    std::vector<std::size_t> order(comps.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::sort(order.begin(), order.end(),
        [&](std::size_t a, std::size_t b) { return comps[a].box.left < comps[b].box.left; });
    std::vector<std::size_t> parent(comps.size());
    std::iota(parent.begin(), parent.end(), std::size_t { 0 });
    const auto root = [&](std::size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    int tallest = 0;
    for (const Component &c : comps)
        tallest = std::max(tallest, c.height());
    for (std::size_t a = 0; a < order.size(); ++a) {
        const Component &ca = comps[order[a]];
        for (std::size_t b = a + 1; b < order.size(); ++b) {
            const Component &cb = comps[order[b]];
            if (cb.box.left > ca.box.right + tallest)
                break;
            const int gap = cb.box.left - ca.box.right - 1;
            const int overlap = std::min(ca.box.bottom, cb.box.bottom) - std::max(ca.box.top, cb.box.top);
            if (overlap >= 0 && gap <= 0.45 * std::max(ca.height(), cb.height()))
                parent[root(order[a])] = root(order[b]);
        }
    }
    std::vector<Word> out;
    std::vector<std::ptrdiff_t> wordOf(comps.size(), -1);
    for (std::size_t i : order) {
        const std::size_t r = root(i);
        if (wordOf[r] < 0) {
            wordOf[r] = static_cast<std::ptrdiff_t>(out.size());
            out.push_back({ comps[i].box, {} });
        }
        Word &w = out[static_cast<std::size_t>(wordOf[r])];
        w.parts.push_back(i);
        w.box = { std::min(w.box.left, comps[i].box.left), std::min(w.box.top, comps[i].box.top),
            std::max(w.box.right, comps[i].box.right), std::max(w.box.bottom, comps[i].box.bottom) };
    }
    return out;
}

// A part of a word drawn alone, dark on white, scaled so that its digits are about 36 pixels tall.
TextLine render(const Page &page, const std::vector<Component> &comps, const std::vector<std::size_t> &parts,
    double digitHeight)
{
    PixelBox box = comps[parts.front()].box;
    for (std::size_t i : parts)
        box = { std::min(box.left, comps[i].box.left), std::min(box.top, comps[i].box.top),
            std::max(box.right, comps[i].box.right), std::max(box.bottom, comps[i].box.bottom) };
    // The part's own pixels and their neighbours (the soft edges of drawn text): nothing else shows.
    const int mw = box.right - box.left + 3;
    const int mh = box.bottom - box.top + 3;
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(mw) * static_cast<std::size_t>(mh));
    for (std::size_t i : parts)
        for (const auto &[c, r] : comps[i].pixels)
            for (int dy = 0; dy <= 2; ++dy)
                for (int dx = 0; dx <= 2; ++dx)
                    mask[static_cast<std::size_t>((r - box.top + dy) * mw + (c - box.left + dx))] = 1;
    const double scale = std::clamp(36.0 / std::max(1.0, digitHeight), 0.5, 8.0);
    const int pad = 16;
    TextLine line;
    line.width = static_cast<int>(std::ceil((box.right - box.left + 1) * scale)) + 2 * pad;
    line.height = static_cast<int>(std::ceil((box.bottom - box.top + 1) * scale)) + 2 * pad;
    line.grey.assign(static_cast<std::size_t>(line.width) * static_cast<std::size_t>(line.height), 255);
    const auto greyAt = [&](int c, int r) {
        const int mc = c - box.left + 1;
        const int mr = r - box.top + 1;
        if (mc < 0 || mr < 0 || mc >= mw || mr >= mh || !mask[static_cast<std::size_t>(mr * mw + mc)]
            || !page.inside(c, r))
            return 255.0;
        return std::min(255.0, page.grey[page.index(c, r)] * 255.0 / std::max(1, page.paper));
    };
    for (int y = 0; y < line.height; ++y)
        for (int x = 0; x < line.width; ++x) {
            const double sx = box.left + (x - pad + 0.5) / scale - 0.5;
            const double sy = box.top + (y - pad + 0.5) / scale - 0.5;
            const int c = static_cast<int>(std::floor(sx));
            const int r = static_cast<int>(std::floor(sy));
            const double fx = sx - c;
            const double fy = sy - r;
            const double g = (1 - fy) * ((1 - fx) * greyAt(c, r) + fx * greyAt(c + 1, r))
                + fy * ((1 - fx) * greyAt(c, r + 1) + fx * greyAt(c + 1, r + 1));
            line.grey[static_cast<std::size_t>(y * line.width + x)]
                = static_cast<std::uint8_t>(std::lround(g));
        }
    return line;
}

// A minus sign drawn as a short bar at the middle of the digits, which OCR tends to drop.
bool isMinus(const Component &c, double digitHeight, double baseline)
{
    const double middle = baseline - c.middleRow();
    return c.width() >= 2.5 * c.height() && c.height() <= 0.3 * digitHeight && c.width() >= 0.3 * digitHeight
        && middle > 0.1 * digitHeight && middle < 0.75 * digitHeight;
}

struct LabelText
{
    std::string base;
    std::string exponent;
    float confidence = 0;
    double middleRow = 0; // the middle of the digits on the line, raised text left out
};

std::string readPart(const Page &page, const std::vector<Component> &comps,
    const std::vector<std::size_t> &parts, double digitHeight, double baseline, TextKind kind,
    float &confidence)
{
    const ReadText read = readTextLine(render(page, comps, parts, digitHeight), kind);
    confidence = std::min(confidence, read.confidence);
    std::string text = read.text;
    const std::size_t first = *std::min_element(parts.begin(), parts.end(),
        [&](std::size_t a, std::size_t b) { return comps[a].box.left < comps[b].box.left; });
    if (parts.size() > 1 && isMinus(comps[first], digitHeight, baseline) && !text.starts_with("-"))
        text = "-" + text;
    return text;
}

// Reads a word: the digits on its line, then any raised text at its end (an exponent) alone.
LabelText readWord(const Page &page, const std::vector<Component> &comps, const Word &word)
{
    double digitHeight = 0;
    for (std::size_t i : word.parts)
        digitHeight = std::max(digitHeight, static_cast<double>(comps[i].height()));
    double baseline = 0;
    for (std::size_t i : word.parts)
        if (comps[i].height() >= 0.7 * digitHeight)
            baseline = std::max(baseline, static_cast<double>(comps[i].box.bottom));
    std::vector<std::size_t> base;
    std::vector<std::size_t> raised;
    int leftmostBase = word.box.right;
    for (std::size_t i : word.parts)
        if (comps[i].height() >= 0.7 * digitHeight)
            leftmostBase = std::min(leftmostBase, comps[i].box.left);
    std::optional<int> raisedFrom;
    for (std::size_t i : word.parts) {
        const Component &c = comps[i];
        const bool high = c.height() < 0.85 * digitHeight && baseline - c.middleRow() > 0.68 * digitHeight;
        if (high && c.box.left > leftmostBase && (!raisedFrom || c.box.left < *raisedFrom))
            raisedFrom = c.box.left;
    }
    for (std::size_t i : word.parts)
        (raisedFrom && comps[i].box.left >= *raisedFrom
                    && baseline - comps[i].middleRow() > 0.45 * digitHeight
                ? raised
                : base)
            .push_back(i);
    LabelText label;
    label.confidence = 100;
    label.middleRow = baseline - (digitHeight - 1) / 2;
    if (base.empty())
        return label;
    label.base = readPart(page, comps, base, digitHeight, baseline, TextKind::Number, label.confidence);
    if (!raised.empty()) {
        double raisedHeight = 0;
        double raisedBaseline = 0;
        for (std::size_t i : raised) {
            raisedHeight = std::max(raisedHeight, static_cast<double>(comps[i].height()));
            raisedBaseline = std::max(raisedBaseline, static_cast<double>(comps[i].box.bottom));
        }
        label.exponent = readPart(
            page, comps, raised, raisedHeight, raisedBaseline, TextKind::Exponent, label.confidence);
    }
    // The digit height counted the tallest shape only: the line's middle is where the base digits are.
    for (std::size_t i : base)
        if (comps[i].height() >= 0.7 * digitHeight)
            label.middleRow = baseline - (digitHeight - 1) / 2;
    return label;
}

std::vector<double> mergedTicks(std::vector<double> ticks)
{
    std::sort(ticks.begin(), ticks.end());
    std::vector<double> out;
    for (double t : ticks)
        if (out.empty() || t - out.back() > 2.5)
            out.push_back(t);
    return out;
}

// The ticks along a horizontal (x) or vertical (y) axis line: short runs of ink leaving it on either
// side, a few pixels wide, and the lines that cross it (the frame's sides, grid lines).
std::vector<double> ticksAlong(
    const Page &page, const Band &axis, bool horizontal, const std::vector<Band> &crossing)
{
    const int shortest = std::max(2, std::min(page.width, page.height) / 300);
    const int reach = std::max(12, std::min(page.width, page.height) / 15);
    const int widest = std::max(4, 2 * (axis.to - axis.from + 1) + 2);
    const auto ink = [&](int along, int across) {
        return horizontal ? page.isInk(along, across) : page.isInk(across, along);
    };
    std::vector<double> ticks;
    int runStart = -1;
    for (int a = axis.start; a <= axis.end + 1; ++a) {
        bool tick = false;
        if (a <= axis.end) {
            int after = 0;
            while (after < reach && ink(a, axis.to + 1 + after))
                ++after;
            int before = 0;
            while (before < reach && ink(a, axis.from - 1 - before))
                ++before;
            tick = after >= shortest || before >= shortest;
        }
        if (tick && runStart < 0)
            runStart = a;
        if (!tick && runStart >= 0) {
            if (a - runStart <= widest)
                ticks.push_back((runStart + a - 1) / 2.0);
            runStart = -1;
        }
    }
    const double tolerance = std::max(6.0, 0.02 * std::min(page.width, page.height));
    for (const Band &b : crossing)
        if (b.start - tolerance <= axis.middle() && b.end + tolerance >= axis.middle()
            && b.middle() >= axis.start - tolerance && b.middle() <= axis.end + tolerance)
            ticks.push_back(b.middle());
    return mergedTicks(std::move(ticks));
}

bool meets(const Band &x, const Band &y, double tolerance)
{
    return x.start - tolerance <= y.middle() && y.middle() <= x.end + tolerance
        && y.start - tolerance <= x.middle() && x.middle() <= y.end + tolerance;
}

const char *fewLabelsText(bool x)
{
    return x ? PERIMO_TRANSLATE_NOOP("perimo::core", "x 軸の目盛りの数字で、互いに合うものが2つ未満です")
             : PERIMO_TRANSLATE_NOOP("perimo::core", "y 軸の目盛りの数字で、互いに合うものが2つ未満です");
}

// Reads the labels of an axis, places each at its tick, and fits the axis.
void readAxis(const Page &page, FoundAxis &axis, std::vector<Word> candidates,
    const std::vector<Component> &comps, bool horizontal, const WorkProgress &progress)
{
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        progress.at(static_cast<double>(i) / static_cast<double>(candidates.size()));
        const Word &w = candidates[i];
        const LabelText text = readWord(page, comps, w);
        FoundLabel label;
        label.box = w.box;
        label.text = text.exponent.empty() ? text.base : text.base + "^" + text.exponent;
        label.value = labelNumber(text.base, text.exponent);
        label.confidence = text.confidence;
        label.pixel = horizontal ? w.middleColumn() : text.middleRow;
        const double reach
            = horizontal ? std::max(0.5 * w.width(), 0.6 * w.height()) : std::max(0.6 * w.height(), 4.0);
        double nearest = reach;
        for (double t : axis.ticks)
            if (std::abs(t - label.pixel) <= nearest) {
                nearest = std::abs(t - label.pixel);
                label.onTick = true;
                label.pixel = t;
            }
        axis.labels.push_back(std::move(label));
    }
    // Two labels at one tick: the nearer... both stay, the fit sorts out a misread one.
    std::vector<AxisSample> samples;
    std::vector<std::size_t> sampleLabel;
    for (std::size_t i = 0; i < axis.labels.size(); ++i)
        if (axis.labels[i].value) {
            samples.push_back({ axis.labels[i].pixel, *axis.labels[i].value, axis.labels[i].onTick,
                axis.labels[i].text.rfind("10^", 0) == 0 });
            sampleLabel.push_back(i);
        }
    const double length = axis.end - axis.start;
    const std::optional<AxisFit> fit = fitAxis(samples, std::max(2.0, 0.004 * length), axis.ticks);
    const std::size_t needed = std::max<std::size_t>(2, (samples.size() + 1) / 2);
    if (!fit || fit->inliers < needed)
        throw AxisFindingError(horizontal ? AxisProblem::FewXLabels : AxisProblem::FewYLabels,
            fit ? fit->inliers : 0, fewLabelsText(horizontal));
    axis.fit = *fit;
    for (std::size_t k = 0; k < samples.size(); ++k)
        axis.labels[sampleLabel[k]].inlier = fit->inlier[k];
}

// The text a plotting program writes once at an axis's end for all its labels (matplotlib's "1e6"
// over the y axis, "+1e3" for an offset): the labels are then the values over that power of ten, or
// less that offset. A word in `area` at the end of the axis (`nearEnd` picks it) that reads as such;
// a word that reads as anything else (a panel's letter, a title) is left alone.
void applyAxisFactor(const Page &page, FoundAxis &axis, const PixelBox &area, const std::vector<Band> &rows,
    const std::vector<Band> &columns, double labelHeight, const std::function<bool(const Word &)> &nearEnd)
{
    if (axis.fit.scale != AxisScale::Linear)
        return;
    std::vector<Component> comps;
    for (Component &c : components(page, area, rows, columns))
        if (c.pixels.size() >= 2 && c.height() <= 1.5 * labelHeight)
            comps.push_back(std::move(c));
    for (const Word &w : words(comps)) {
        if (w.height() < 0.5 * labelHeight || w.height() > 1.5 * labelHeight || !nearEnd(w))
            continue;
        LabelText text = readWord(page, comps, w);
        // A multiplier is "1e<n>"; OCR drops a lone "1" beside the "e" now and then.
        if (text.base.starts_with("e"))
            text.base = "1" + text.base;
        const std::optional<double> value = labelNumber(text.base, text.exponent);
        if (!value || *value == 0)
            continue;
        const bool offset
            = text.base.starts_with("+") || text.base.starts_with("-") || text.base.starts_with("\u2212");
        if (offset) {
            for (FoundLabel &l : axis.labels)
                if (l.value)
                    *l.value += *value;
            axis.fit.intercept += *value;
            return;
        }
        const double power = std::log10(*value);
        if (std::abs(power - std::round(power)) > 1e-9 || std::abs(power) < 0.5)
            continue;
        for (FoundLabel &l : axis.labels)
            if (l.value)
                *l.value *= *value;
        axis.fit.intercept *= *value;
        axis.fit.slope *= *value;
        return;
    }
}

// The outermost agreeing labels of an axis: the first and the last along it.
std::pair<const FoundLabel *, const FoundLabel *> outermost(const FoundAxis &axis)
{
    const FoundLabel *first = nullptr;
    const FoundLabel *last = nullptr;
    for (const FoundLabel &l : axis.labels) {
        if (!l.inlier)
            continue;
        if (!first || l.pixel < first->pixel)
            first = &l;
        if (!last || l.pixel > last->pixel)
            last = &l;
    }
    return { first, last };
}

} // namespace

FoundAxes findAxes(const Picture &picture, const WorkProgress &progress)
{
    // The shares of the work before the labels are read, which take the rest (a label a step).
    constexpr double kLines = 0.05;
    constexpr double kShapes = 0.1;
    constexpr double kLabels = 0.2;
    progress.at(0);
    const Page page = readPage(picture);
    progress.at(kLines);
    const std::vector<Band> rows = lineBands(page, true);
    const std::vector<Band> columns = lineBands(page, false);
    progress.at(kShapes);
    const double tolerance = std::max(6.0, 0.02 * std::min(page.width, page.height));

    // The x axis is the lowest line with room for labels below it; the y axis the leftmost that meets it.
    std::vector<Band> xs;
    for (const Band &b : rows)
        if (page.height - 1 - b.to > 6)
            xs.push_back(b);
    std::vector<Band> ys;
    for (const Band &b : columns)
        if (b.from > 6)
            ys.push_back(b);
    if (xs.empty())
        throw AxisFindingError(AxisProblem::NoXAxis, 0,
            PERIMO_TRANSLATE_NOOP("perimo::core", "x 軸の線 (横に長い線) が見つかりません"));
    if (ys.empty())
        throw AxisFindingError(AxisProblem::NoYAxis, 0,
            PERIMO_TRANSLATE_NOOP("perimo::core", "y 軸の線 (縦に長い線) が見つかりません"));
    std::sort(xs.begin(), xs.end(), [](const Band &a, const Band &b) { return a.from > b.from; });
    std::sort(ys.begin(), ys.end(), [](const Band &a, const Band &b) { return a.from < b.from; });
    Band xBand = xs.front();
    Band yBand = ys.front();
    [&] {
        for (const Band &x : xs)
            for (const Band &y : ys)
                if (meets(x, y, tolerance)) {
                    xBand = x;
                    yBand = y;
                    return;
                }
    }();

    FoundAxes found;
    found.x.line = xBand.middle();
    found.x.start = xBand.start;
    found.x.end = xBand.end;
    found.x.ticks = ticksAlong(page, xBand, true, columns);
    found.y.line = yBand.middle();
    found.y.start = yBand.start;
    found.y.end = yBand.end;
    found.y.ticks = ticksAlong(page, yBand, false, rows);

    // Below the x axis: shapes not touching the line (ticks do), the first line of words.
    const int below = std::max(40, page.height / 4);
    const int margin = page.width / 12;
    const PixelBox xArea { std::max(0, xBand.start - margin), xBand.to + 1,
        std::min(page.width - 1, xBand.end + margin), std::min(page.height - 1, xBand.to + below) };
    std::vector<Component> xComps;
    for (Component &c : components(page, xArea, rows, columns))
        if (c.box.top > xArea.top && c.pixels.size() >= 2 && c.height() <= std::max(40, page.height / 8))
            xComps.push_back(std::move(c));
    std::vector<Word> xWords;
    {
        // A label of the x axis reaches right of the y axis (the lowest y label, centred on the x axis,
        // may hang below it on the left); the labels are the line holding the most such words, the
        // first of those lines when several hold as many.
        std::vector<Word> all;
        for (Word &w : words(xComps))
            if (w.height() >= 4 && w.width() < 0.5 * (xBand.end - xBand.start) && w.box.right > yBand.to)
                all.push_back(std::move(w));
        const auto sameLine = [](const Word &a, const Word &b) {
            return a.box.top <= b.box.bottom && a.box.bottom >= b.box.top;
        };
        const Word *first = nullptr;
        std::size_t most = 0;
        for (const Word &w : all) {
            const auto count = static_cast<std::size_t>(
                std::count_if(all.begin(), all.end(), [&](const Word &o) { return sameLine(w, o); }));
            if (count > most || (count == most && first && w.box.top < first->box.top)) {
                most = count;
                first = &w;
            }
        }
        if (first)
            for (const Word &w : all)
                if (sameLine(*first, w))
                    xWords.push_back(w);
    }

    // Left of the y axis: shapes not touching the line, the words whose right edges line up nearest it.
    const int left = std::max(60, page.width * 3 / 10);
    const int overhang = page.height / 16;
    const PixelBox yArea { std::max(0, yBand.from - left), std::max(0, yBand.start - overhang),
        yBand.from - 1, std::min(page.height - 1, yBand.end + overhang) };
    std::vector<Component> yComps;
    for (Component &c : components(page, yArea, rows, columns))
        if (c.box.right < yArea.right && c.pixels.size() >= 2 && c.height() <= std::max(40, page.height / 8))
            yComps.push_back(std::move(c));
    std::vector<Word> yWords;
    {
        std::vector<Word> all;
        for (Word &w : words(yComps)) {
            const double middle = (w.box.top + w.box.bottom) / 2.0;
            if (w.height() >= 4 && middle <= yBand.end + 0.4 * w.height()
                && middle >= yBand.start - 0.6 * w.height())
                all.push_back(std::move(w));
        }
        // The labels' right edges line up: the rightmost word that shares its right edge with another
        // (a stray mark beside the axis, such as a curve's end, shares it with none), else the rightmost.
        const auto shared = [&](const Word &w) {
            return std::count_if(all.begin(), all.end(), [&](const Word &o) {
                return std::abs(o.box.right - w.box.right) <= 0.5 * w.height();
            }) > 1;
        };
        const Word *nearest = nullptr;
        for (const bool needShared : { true, false }) {
            for (const Word &w : all)
                if ((!needShared || shared(w)) && (!nearest || w.box.right > nearest->box.right))
                    nearest = &w;
            if (nearest)
                break;
        }
        if (nearest)
            for (const Word &w : all)
                if (w.box.right >= nearest->box.left)
                    yWords.push_back(w);
    }

    // The labels of both axes share the rest of the work, each as many steps as it has words.
    const double xShare = kLabels
        + (1 - kLabels) * static_cast<double>(xWords.size())
            / static_cast<double>(std::max<std::size_t>(1, xWords.size() + yWords.size()));
    progress.at(kLabels);
    // The labels' height, the middle one's.
    const auto heightOf = [](const std::vector<Word> &ws) {
        std::vector<int> h;
        for (const Word &w : ws)
            h.push_back(w.height());
        if (h.empty())
            return 0;
        std::nth_element(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(h.size() / 2), h.end());
        return h[h.size() / 2];
    };
    try {
        readAxis(page, found.x, xWords, xComps, true, progress.part(kLabels, xShare));
        readAxis(page, found.y, yWords, yComps, false, progress.part(xShare, 1));
        // The multiplier or offset written once for an axis's labels: over the y axis's top end, and
        // right under the x labels at the x axis's right end.
        const double yHeight = heightOf(yWords);
        if (yHeight > 0) {
            const PixelBox above { std::max(0, yBand.from - static_cast<int>(yHeight)),
                std::max(0, yBand.start - static_cast<int>(3 * yHeight)),
                std::min(page.width - 1, yBand.to + page.width / 4), std::max(0, yBand.start - 1) };
            // The y axis's line is not taken out above its end: a "1" written there stands on it.
            applyAxisFactor(page, found.y, above, rows, {}, yHeight, [&](const Word &w) {
                return std::abs(w.box.left - yBand.to) <= 2 * yHeight && w.box.bottom < yBand.start;
            });
        }
        const double xHeight = heightOf(xWords);
        if (xHeight > 0) {
            int labelsBottom = 0;
            for (const Word &w : xWords)
                labelsBottom = std::max(labelsBottom, w.box.bottom);
            const PixelBox under { std::max(0, xBand.end - page.width / 4), labelsBottom + 1,
                std::min(page.width - 1, xBand.end + static_cast<int>(2 * xHeight)),
                std::min(page.height - 1, labelsBottom + static_cast<int>(3 * xHeight)) };
            if (under.top <= under.bottom)
                applyAxisFactor(page, found.x, under, rows, columns, xHeight,
                    [&](const Word &w) { return std::abs(w.box.right - xBand.end) <= 2 * xHeight; });
        }
    } catch (const AxisFindingError &) {
        throw;
    } catch (const Error &e) {
        throw AxisFindingError(AxisProblem::NoOcr, 0, e.reason(), e.subject());
    }

    const auto [x1, x2] = outermost(found.x);
    const auto [y1, y2] = outermost(found.y);
    // Ticks are found to a tenth of a pixel at best: a thousandth keeps that and drops the fit's
    // rounding noise (a tick at column 80 is 80, not 79.99999999999999), so a label's value maps
    // back to itself.
    const auto rounded = [](double pixel) { return std::round(pixel * 1000) / 1000; };
    ReferencePoints &p = found.points;
    p.x1 = { rounded(found.x.fit.pixelOf(*x1->value)), found.x.line };
    p.x2 = { rounded(found.x.fit.pixelOf(*x2->value)), found.x.line };
    p.y1 = { found.y.line, rounded(found.y.fit.pixelOf(*y1->value)) };
    p.y2 = { found.y.line, rounded(found.y.fit.pixelOf(*y2->value)) };
    p.x1Value = *x1->value;
    p.x2Value = *x2->value;
    p.y1Value = *y1->value;
    p.y2Value = *y2->value;
    p.xScale = found.x.fit.scale;
    p.yScale = found.y.fit.scale;
    found.residualPx = rounded(std::max(found.x.fit.residualPx, found.y.fit.residualPx));
    return found;
}

} // namespace perimo
