#include "markers/cut_symbols.h"

#include "common/ink_coverage.h"

#include <algorithm>
#include <array>

namespace perimo {
namespace {

// The frame's ink: black or dark grey, anti-aliased to half where it falls between two pixels.
constexpr double kDarkest = 170;
// How far beyond the blob's side the line may begin: the frame's anti-aliased edge over the symbol
// matches neither the line nor the curve.
constexpr int kFarthestLine = 3;
// The share of the blob's side that the line must run along, and of the symbol's inside part that
// must be the blob's (and of the blob's that must be the symbol's).
constexpr double kAlong = 0.9;
// How many symbols' lengths the line must run on beyond the blob at one end: a frame's side runs on
// far, a tick, a letter's stroke or a short piece of another curve does not.
constexpr int kLineSymbols = 3;
constexpr double kLeastHits = 0.8;

enum class Side { Top, Bottom, Left, Right };

struct Frame
{
    int width = 0, height = 0;
    const Picture &picture;
    const std::vector<std::uint8_t> &mask;

    bool dark(int c, int r) const
    {
        if (c < 0 || r < 0 || c >= width || r >= height)
            return false;
        if (mask[static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)]
            != 0)
            return false;
        const Rgb p = rgbOf(picture.row(r)[c]);
        return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b < kDarkest;
    }
};

// The picture pixel `along` the side and `out` pixels beyond it.
std::array<int, 2> pixelBeside(const PixelRect &box, Side side, int along, int out)
{
    switch (side) {
    case Side::Top:
        return { along, box.top - out };
    case Side::Bottom:
        return { along, box.bottom + out };
    case Side::Left:
        return { box.left - out, along };
    case Side::Right:
        return { box.right + out, along };
    }
    return { 0, 0 };
}

struct Line
{
    int out = 0; // how far beyond the side it begins (1 right next to it), 0 for none
    int thickness = 0;
};

// A dark straight line beside the side: dark along the whole side and on for three symbols' lengths
// beyond it on one end at least (a frame's corner ends it on the other).
Line lineBeyond(const Frame &frame, const PixelRect &box, Side side, int symbolLength)
{
    const bool horizontal = side == Side::Top || side == Side::Bottom;
    const int from = horizontal ? box.left : box.top;
    const int to = horizontal ? box.right : box.bottom;
    const auto darkAlong = [&](int out) {
        // Most pixels beside a blob are paper: stop at the first misses beyond the share allowed.
        const int allowed = static_cast<int>((1 - kAlong) * (to - from + 1));
        int misses = 0;
        for (int a = from; a <= to && misses <= allowed; ++a) {
            const std::array<int, 2> p = pixelBeside(box, side, a, out);
            misses += frame.dark(p[0], p[1]) ? 0 : 1;
        }
        return misses <= allowed;
    };
    for (int out = 1; out <= kFarthestLine; ++out) {
        if (!darkAlong(out))
            continue;
        const auto darkAt = [&](int along) {
            const std::array<int, 2> p = pixelBeside(box, side, along, out);
            return frame.dark(p[0], p[1]);
        };
        int before = 0, after = 0;
        const int length = kLineSymbols * symbolLength;
        while (before < length && darkAt(from - 1 - before))
            ++before;
        while (after < length && darkAt(to + 1 + after))
            ++after;
        if (std::max(before, after) < length)
            continue;
        int thickness = 1;
        while (thickness < kFarthestLine && darkAlong(out + thickness))
            ++thickness;
        return { out, thickness };
    }
    return {};
}

double vertex(double left, double middle, double right)
{
    const double curve = left - 2 * middle + right;
    return curve < 0 ? std::clamp(0.5 * (left - right) / curve, -0.5, 0.5) : 0.0;
}

} // namespace

std::optional<Marker> cutSymbolMarker(const Picture &picture, const std::vector<std::uint8_t> &mask,
    const PixelRect &box, const MarkerSymbol &whole, const PixelPoint &offset)
{
    if (whole.area() == 0)
        return std::nullopt;
    const Frame frame { picture.width(), picture.height(), picture, mask };
    const int w = whole.width;
    const int h = whole.height;
    // The pixels on the inside of every line, less the one beside it that the line's edge blurs.
    int top = box.top - h, bottom = box.bottom + h, left = box.left - w, right = box.right + w;
    // Where the whole symbol must reach for each line to cut it.
    int reachTop = box.bottom + h, reachBottom = box.top - h, reachLeft = box.right + w,
        reachRight = box.left - w;
    bool cut = false;
    if (const int out = lineBeyond(frame, box, Side::Top, w).out) {
        top = box.top - out + 2;
        reachTop = box.top - out;
        cut = true;
    }
    if (const int out = lineBeyond(frame, box, Side::Bottom, w).out) {
        bottom = box.bottom + out - 2;
        reachBottom = box.bottom + out;
        cut = true;
    }
    if (const int out = lineBeyond(frame, box, Side::Left, h).out) {
        left = box.left - out + 2;
        reachLeft = box.left - out;
        cut = true;
    }
    if (const int out = lineBeyond(frame, box, Side::Right, h).out) {
        right = box.right + out - 2;
        reachRight = box.right + out;
        cut = true;
    }
    if (!cut || top > bottom || left > right)
        return std::nullopt;
    const int pw = picture.width();
    const auto blobAt = [&](int c, int r) {
        return c >= box.left && c <= box.right && r >= box.top && r <= box.bottom
            && mask[static_cast<std::size_t>(r) * static_cast<std::size_t>(pw) + static_cast<std::size_t>(c)]
            != 0;
    };
    int blobInside = 0;
    for (int r = std::max(top, box.top); r <= std::min(bottom, box.bottom); ++r)
        for (int c = std::max(left, box.left); c <= std::min(right, box.right); ++c)
            blobInside += blobAt(c, r) ? 1 : 0;
    if (blobInside == 0)
        return std::nullopt;
    // Every place of the symbol's box around the blob, scored by its pixels on the inside that are
    // the blob's less those that are not, and the blob's inside pixels it leaves out.
    const int x0 = box.left - w, y0 = box.top - h;
    const int nx = box.right - x0 + 1, ny = box.bottom - y0 + 1;
    struct Place
    {
        int hits = 0, symbol = 0;
        bool reaches = false;
        double score() const { return reaches ? 3.0 * hits - symbol : -1e9; }
    };
    std::vector<Place> places(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
    for (int py = 0; py < ny; ++py)
        for (int px = 0; px < nx; ++px) {
            Place &p = places[static_cast<std::size_t>(py) * static_cast<std::size_t>(nx)
                + static_cast<std::size_t>(px)];
            const int sl = x0 + px, st = y0 + py;
            p.reaches
                = st <= reachTop && st + h - 1 >= reachBottom && sl <= reachLeft && sl + w - 1 >= reachRight;
            if (!p.reaches)
                continue;
            for (int y = 0; y < h; ++y) {
                const int r = st + y;
                if (r < top || r > bottom)
                    continue;
                for (int x = 0; x < w; ++x) {
                    const int c = sl + x;
                    if (c < left || c > right || whole.pixels[static_cast<std::size_t>(y * w + x)] == 0)
                        continue;
                    ++p.symbol;
                    p.hits += blobAt(c, r) ? 1 : 0;
                }
            }
        }
    const auto best = std::max_element(
        places.begin(), places.end(), [](const Place &a, const Place &b) { return a.score() < b.score(); });
    // A pixel more either way: the part in view of a small symbol is a few pixels, and an
    // anti-aliased edge pixel is in or out by the tolerance.
    if (!best->reaches || best->hits + 1 < kLeastHits * best->symbol
        || best->hits + 1 < kLeastHits * blobInside || 8 * best->symbol < whole.area())
        return std::nullopt;
    const auto at = static_cast<int>(best - places.begin());
    const int px = at % nx, py = at / nx;
    const auto scoreAt = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= nx || y >= ny)
            return best->score() - whole.area();
        const Place &p = places[static_cast<std::size_t>(y) * static_cast<std::size_t>(nx)
            + static_cast<std::size_t>(x)];
        return p.reaches ? p.score() : best->score() - whole.area();
    };
    PixelPoint centre = offset;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (whole.pixels[static_cast<std::size_t>(y * w + x)] != 0) {
                centre.column += static_cast<double>(x) / whole.area();
                centre.row += static_cast<double>(y) / whole.area();
            }
    Marker m;
    m.column = x0 + px + vertex(scoreAt(px - 1, py), best->score(), scoreAt(px + 1, py)) + centre.column;
    m.row = y0 + py + vertex(scoreAt(px, py - 1), best->score(), scoreAt(px, py + 1)) + centre.row;
    m.width = w;
    m.height = h;
    m.flags = kMarkerSplit;
    return m;
}

bool cutByFrame(const Picture &picture, const std::vector<std::uint8_t> &mask, const PixelRect &box)
{
    const Frame frame { picture.width(), picture.height(), picture, mask };
    const int w = box.right - box.left + 1;
    const int h = box.bottom - box.top + 1;
    return lineBeyond(frame, box, Side::Top, w).out > 0 || lineBeyond(frame, box, Side::Bottom, w).out > 0
        || lineBeyond(frame, box, Side::Left, h).out > 0 || lineBeyond(frame, box, Side::Right, h).out > 0;
}

std::optional<MarkerSymbol> mirroredSymbol(
    const Picture &picture, const std::vector<std::uint8_t> &mask, const PixelRect &box)
{
    const Frame frame { picture.width(), picture.height(), picture, mask };
    const int w = box.right - box.left + 1;
    const int h = box.bottom - box.top + 1;
    std::optional<Side> cutSide;
    Line line;
    for (const Side side : { Side::Top, Side::Bottom, Side::Left, Side::Right }) {
        const bool horizontal = side == Side::Top || side == Side::Bottom;
        const Line found = lineBeyond(frame, box, side, horizontal ? w : h);
        if (found.out == 0)
            continue;
        if (cutSide)
            return std::nullopt; // a corner: nothing says how far the symbol went on either way
        cutSide = side;
        line = found;
    }
    if (!cutSide)
        return std::nullopt;
    const bool horizontal = *cutSide == Side::Top || *cutSide == Side::Bottom;
    const int along = horizontal ? w : h;
    const int depth = horizontal ? h : w;
    // Across the line, from the blob's cut side inwards (0) and outwards (negative): the line's
    // middle at half of `twiceMiddle`.
    const int twiceMiddle = -2 * line.out - (line.thickness - 1);
    const int size = 2 * (depth - 1) - twiceMiddle + 1;
    if (depth < 2 || size > 96)
        return std::nullopt;
    const int pw = picture.width();
    const auto blobAt = [&](int a, int t) {
        int c = 0, r = 0;
        switch (*cutSide) {
        case Side::Bottom:
            c = box.left + a, r = box.bottom - t;
            break;
        case Side::Top:
            c = box.left + a, r = box.top + t;
            break;
        case Side::Right:
            c = box.right - t, r = box.top + a;
            break;
        case Side::Left:
            c = box.left + t, r = box.top + a;
            break;
        }
        return mask[static_cast<std::size_t>(r) * static_cast<std::size_t>(pw) + static_cast<std::size_t>(c)]
            != 0;
    };
    MarkerSymbol symbol { horizontal ? along : size, horizontal ? size : along, {} };
    symbol.pixels.assign(static_cast<std::size_t>(symbol.width * symbol.height), 0);
    for (int k = 0; k < size; ++k) {
        const int t = depth - 1 - k; // from the far edge of the part in view
        for (int a = 0; a < along; ++a) {
            // In view, mirrored across the line's middle, or under the line (as the row beside it).
            const bool on = t >= 0 ? blobAt(a, t)
                : t <= twiceMiddle ? blobAt(a, twiceMiddle - t)
                                   : blobAt(a, 0);
            int x = 0, y = 0;
            switch (*cutSide) {
            case Side::Bottom:
                x = a, y = k;
                break;
            case Side::Top:
                x = a, y = size - 1 - k;
                break;
            case Side::Right:
                x = k, y = a;
                break;
            case Side::Left:
                x = size - 1 - k, y = a;
                break;
            }
            symbol.pixels[static_cast<std::size_t>(y * symbol.width + x)] = on ? 1 : 0;
        }
    }
    return symbol;
}

} // namespace perimo
