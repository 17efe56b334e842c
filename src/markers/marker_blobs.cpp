// The marker finder: blobs from row runs joined by union-find, the commonest blob as the symbol,
// and the symbol's shape searched for in blobs that hold more than one symbol or run on as a line.
#include "markers/marker_blobs.h"

#include "common/ink_coverage.h"
#include "markers/cut_symbols.h"
#include "markers/legend_samples.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <queue>

namespace perimo {

int MarkerSymbol::area() const
{
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), std::uint8_t { 1 }));
}

namespace {

// A symbol fits a blob up to this many pixels more in either direction.
constexpr int kSizeSlack = 2;
// The largest symbol looked for, in pixels: anything larger is a line, a frame or a filled area.
constexpr int kLargestSymbol = 96;
// The share of the symbol's pixels that must be there for a place in a larger blob to be a marker.
constexpr double kLeastHits = 0.8; // (the search gives a place up once a fifth is missing)
// The largest share of the pixels just around the symbol's shape that may be filled there: a line
// through the symbol or a neighbour overlapping it fills some, the inside of a larger blob all.
constexpr double kMostOutside = 0.5;
// The share of a symbol's pixels that a place must take in, of those no other symbol in the blob
// covers, to be one more symbol where symbols overlap.
constexpr double kLeastUnexplained = 0.2;

struct Run
{
    int row = 0;
    int left = 0;
    int right = 0; // inclusive
};

struct Blob
{
    std::vector<std::size_t> runs;
    int left = 0, top = 0, right = 0, bottom = 0;
    int area = 0;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

std::size_t findRoot(std::vector<std::size_t> &parent, std::size_t i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// One blob's neighbourhood: its bounding box grown by a margin, with which pixels are the blob's
// and how much of each pixel (the blob's and those beside it) the curve's colour covers.
class BlobGrid
{
public:
    BlobGrid(const Picture &picture, const std::vector<Run> &runs, const Blob &blob,
        const std::vector<std::uint8_t> &mask, const Rgb &target, int margin, const WorkProgress &progress)
        : m_runs(runs)
        , m_blob(blob)
        , m_progress(progress)
        , m_left(blob.left - margin)
        , m_top(blob.top - margin)
        , m_width(blob.width() + 2 * margin)
        , m_height(blob.height() + 2 * margin)
        , m_own(cells(), 0)
        // Cleared row by row below: a line's blob spans the picture, and clearing hundreds of
        // megabytes at once would keep the search from its progress for a tenth of a second.
        , m_weight(new double[cells()])
    {
        for (const std::size_t i : blob.runs)
            for (int c = runs[i].left; c <= runs[i].right; ++c)
                m_own[index(c, runs[i].row)] = 1;
        for (int y = 0; y < m_height; ++y) {
            progress.at(0);
            std::fill_n(m_weight.get() + local(0, y), m_width, 0.0);
        }
        const InkCoverage coverage(paperAround(picture, blob, mask), target);
        const int w = picture.width();
        // The blob's pixels and the unmatched ones beside them (found from the blob's pixels, so a
        // long line's large box costs what its pixels do).
        for (const std::size_t i : blob.runs) {
            progress.at(0);
            for (int c = runs[i].left; c <= runs[i].right; ++c) {
                const int r = runs[i].row;
                m_weight[index(c, r)] = coverage.of(picture.row(r)[c], true);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nc = c + dx, nr = r + dy;
                        if (nc < 0 || nr < 0 || nc >= w || nr >= picture.height())
                            continue;
                        const std::size_t at = index(nc, nr);
                        if (m_own[at] == 0 && m_weight[at] == 0.0
                            && mask[static_cast<std::size_t>(nr) * static_cast<std::size_t>(w)
                                   + static_cast<std::size_t>(nc)]
                                == 0)
                            m_weight[at] = coverage.of(picture.row(nr)[nc], false);
                    }
            }
        }
    }

    int left() const { return m_left; }
    int top() const { return m_top; }
    // The blob has this pixel or one beside it.
    bool near(int x, int y) const
    {
        if (m_near.empty()) {
            // Found from the blob's pixels (a line's box is picture-sized), told between them.
            m_near.assign(cells(), 0);
            for (const std::size_t i : m_blob.runs) {
                m_progress.at(0);
                const int yy = m_runs[i].row - m_top;
                for (int c = m_runs[i].left - 1; c <= m_runs[i].right + 1; ++c)
                    for (int dy = -1; dy <= 1; ++dy) {
                        const int xx = c - m_left;
                        if (xx >= 0 && yy + dy >= 0 && xx < m_width && yy + dy < m_height)
                            m_near[local(xx, yy + dy)] = 1;
                    }
            }
        }
        return m_near[local(x, y)] != 0;
    }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool own(int x, int y) const { return m_own[local(x, y)] != 0; }
    double weight(int x, int y) const { return m_weight[local(x, y)]; }

    // The weighted centre of the blob and its edge, in picture pixels.
    PixelPoint centre() const
    {
        double sum = 0, sc = 0, sr = 0;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                const double w = m_weight[local(x, y)];
                sum += w;
                sc += w * (m_left + x);
                sr += w * (m_top + y);
            }
        return sum > 0 ? PixelPoint { sc / sum, sr / sum } : PixelPoint {};
    }

private:
    std::size_t cells() const
    {
        return static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    }
    std::size_t local(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x);
    }
    std::size_t index(int c, int r) const { return local(c - m_left, r - m_top); }

    // The paper: the mean colour of the pixels two outside the blob's box that match nothing.
    static Rgb paperAround(const Picture &picture, const Blob &blob, const std::vector<std::uint8_t> &mask)
    {
        Rgb sum;
        int n = 0;
        const auto add = [&](int c, int r) {
            if (c < 0 || r < 0 || c >= picture.width() || r >= picture.height())
                return;
            if (mask[static_cast<std::size_t>(r) * static_cast<std::size_t>(picture.width())
                    + static_cast<std::size_t>(c)]
                != 0)
                return;
            const Rgb p = rgbOf(picture.row(r)[c]);
            sum = { sum.r + p.r, sum.g + p.g, sum.b + p.b };
            ++n;
        };
        for (int c = blob.left - 2; c <= blob.right + 2; ++c) {
            add(c, blob.top - 2);
            add(c, blob.bottom + 2);
        }
        for (int r = blob.top - 1; r <= blob.bottom + 1; ++r) {
            add(blob.left - 2, r);
            add(blob.right + 2, r);
        }
        if (n == 0)
            return { 255, 255, 255 };
        return { sum.r / n, sum.g / n, sum.b / n };
    }

    const std::vector<Run> &m_runs;
    const Blob &m_blob;
    WorkProgress m_progress;
    int m_left, m_top, m_width, m_height;
    std::vector<std::uint8_t> m_own;
    mutable std::vector<std::uint8_t> m_near;
    std::unique_ptr<double[]> m_weight;
};

struct ShapeCentre
{
    double column = 0; // from the symbol's top-left pixel
    double row = 0;
};

// Where a symbol's point lies against its pixels' centroid: plotting programs centre a symbol's
// box on the point, and a triangle's centroid lies a sixth of its height off its box's centre. A
// shape that is its own mirror image across an axis has its centroid there already, so a pixel
// more on one side (an anti-aliased edge cut by the tolerance) shifts nothing; the mirror image
// may be a pixel off, as thin diagonal strokes are once cut.
ShapeCentre boxCentreOffset(const MarkerSymbol &symbol)
{
    const auto at
        = [&](int x, int y) { return symbol.pixels[static_cast<std::size_t>(y * symbol.width + x)] != 0; };
    const auto near = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && y + dy >= 0 && x + dx < symbol.width && y + dy < symbol.height
                    && at(x + dx, y + dy))
                    return true;
        return false;
    };
    double sc = 0, sr = 0;
    int n = 0, mirroredColumns = 0, mirroredRows = 0;
    for (int y = 0; y < symbol.height; ++y)
        for (int x = 0; x < symbol.width; ++x)
            if (at(x, y)) {
                sc += x;
                sr += y;
                ++n;
                mirroredColumns += near(symbol.width - 1 - x, y) ? 1 : 0;
                mirroredRows += near(x, symbol.height - 1 - y) ? 1 : 0;
            }
    if (n == 0)
        return {};
    const auto symmetric = [&](int mirrored) { return mirrored >= 0.85 * n; };
    return { symmetric(mirroredColumns) ? 0.0 : 0.5 * (symbol.width - 1) - sc / n,
        symmetric(mirroredRows) ? 0.0 : 0.5 * (symbol.height - 1) - sr / n };
}

bool looksLikeSymbol(const Blob &blob)
{
    const int w = blob.width();
    const int h = blob.height();
    return blob.area >= 5 && w >= 3 && h >= 3 && w <= kLargestSymbol && h <= kLargestSymbol
        && std::max(w, h) <= 3 * std::min(w, h);
}

bool alike(const Blob &a, const Blob &b)
{
    return std::abs(a.width() - b.width()) <= 1 && std::abs(a.height() - b.height()) <= 1
        && std::abs(a.area - b.area) <= std::max(2, a.area / 4);
}

MarkerSymbol symbolOf(const std::vector<Run> &runs, const Blob &blob)
{
    MarkerSymbol symbol { blob.width(), blob.height(), {} };
    symbol.pixels.assign(static_cast<std::size_t>(symbol.width * symbol.height), 0);
    for (const std::size_t i : blob.runs)
        for (int c = runs[i].left; c <= runs[i].right; ++c)
            symbol.pixels[static_cast<std::size_t>((runs[i].row - blob.top) * symbol.width + (c - blob.left))]
                = 1;
    return symbol;
}

// The symbol the user clicked where it sits on a line, so that its blob is the line's: the square
// around the click grown until only the line crosses its edge (about twice the line's width of
// pixels), centred again on what it holds. None when the click is on the line itself.
struct PlacedSymbol
{
    MarkerSymbol symbol;
    int left = 0, top = 0; // its top-left pixel in the picture
};

std::optional<PlacedSymbol> symbolAround(
    const std::vector<std::uint8_t> &mask, int width, int height, int column, int row)
{
    const auto at = [&](int c, int r) {
        return c >= 0 && r >= 0 && c < width && r < height
            && mask[static_cast<std::size_t>(r) * static_cast<std::size_t>(width)
                   + static_cast<std::size_t>(c)]
            != 0;
    };
    constexpr int kReach = kLargestSymbol / 2;
    // The line's width: the shorter of the run lengths across and down around the click, a quarter
    // of the way up their order (the symbol's own runs are the longer ones), as far out as the
    // largest symbol so that the line outside the symbol has its say.
    const auto middleRun = [&](bool down) {
        std::vector<int> lengths;
        for (int a = -kLargestSymbol; a <= kLargestSymbol; ++a) {
            int length = 0;
            for (int b = -kLargestSymbol; b <= kLargestSymbol + 1; ++b) {
                const bool on
                    = b <= kLargestSymbol && (down ? at(column + a, row + b) : at(column + b, row + a));
                if (on)
                    ++length;
                else if (length > 0) {
                    lengths.push_back(length);
                    length = 0;
                }
            }
        }
        if (lengths.empty())
            return 0;
        std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 4),
            lengths.end());
        return lengths[lengths.size() / 4];
    };
    const int line = std::max(1, std::min(middleRun(true), middleRun(false)));
    const int crossings = 4 * line + 6;
    // Only the line crosses the square's edge: at most two stretches of pixels, and few of them
    // (a cross's or a plus's arms cross it four times).
    const auto onlyLineCrosses = [&](int c, int r, int h) {
        std::vector<bool> edge;
        for (int k = -h; k < h; ++k)
            edge.push_back(at(c + k, r - h));
        for (int k = -h; k < h; ++k)
            edge.push_back(at(c + h, r + k));
        for (int k = h; k > -h; --k)
            edge.push_back(at(c + k, r + h));
        for (int k = h; k > -h; --k)
            edge.push_back(at(c - h, r + k));
        int pixels = 0, stretches = 0;
        for (std::size_t i = 0; i < edge.size(); ++i) {
            pixels += edge[i] ? 1 : 0;
            stretches += edge[i] && !edge[(i + edge.size() - 1) % edge.size()] ? 1 : 0;
        }
        // Mostly paper, too: a square inside a filled symbol has its whole edge on it.
        return pixels <= crossings && 2 * static_cast<std::size_t>(pixels) <= edge.size() && stretches <= 2;
    };
    int c = column, r = row, half = 0;
    for (int pass = 0; pass < 2; ++pass) {
        half = 0;
        for (int h = 2; h < kReach && half == 0; ++h)
            if (onlyLineCrosses(c, r, h) && onlyLineCrosses(c, r, h + 1))
                half = h;
        if (half == 0)
            return std::nullopt;
        double sc = 0, sr = 0;
        int n = 0;
        for (int y = r - half + 1; y < r + half; ++y)
            for (int x = c - half + 1; x < c + half; ++x)
                if (at(x, y)) {
                    sc += x;
                    sr += y;
                    ++n;
                }
        if (n == 0) // inside a hollow symbol
            return std::nullopt;
        c = static_cast<int>(std::lround(sc / n));
        r = static_cast<int>(std::lround(sr / n));
    }
    // A square no wider than the line: the click was on the line, not on a symbol.
    if (2 * half - 1 <= line + 2)
        return std::nullopt;
    MarkerSymbol symbol { 2 * half - 1, 2 * half - 1, {} };
    symbol.pixels.assign(static_cast<std::size_t>(symbol.width * symbol.height), 0);
    for (int y = 0; y < symbol.height; ++y)
        for (int x = 0; x < symbol.width; ++x)
            symbol.pixels[static_cast<std::size_t>(y * symbol.width + x)]
                = at(c - half + 1 + x, r - half + 1 + y) ? 1 : 0;
    return PlacedSymbol { symbol, c - half + 1, r - half + 1 };
}

// A line band's cells within the line's own width; the others, half a pixel beyond it where the
// line goes on across a symbol, may be its anti-aliased edge or the symbol's.
constexpr std::uint8_t kLineCore = 2;

// The line a blob runs on, as the grid's cells it covers (none when the blob is no line): down
// each column the blob's pixels are one short run where only the line passes, and where a symbol
// sits the line goes on straight between the columns beside it. A column is the line's alone when
// its one run is at most twice as long as the shortest within `reach` columns, and a line is there
// when such columns are a quarter of the blob's and their runs shorter than half a symbol.
std::vector<std::uint8_t> lineBand(
    const BlobGrid &grid, const Blob &blob, int reach, int symbolHeight, const WorkProgress &progress)
{
    const int margin = blob.left - grid.left();
    const int columns = blob.width();
    std::vector<int> runs(static_cast<std::size_t>(columns), 0), length(runs), middle2(runs);
    for (int x = 0; x < columns; ++x) {
        progress.at(0);
        int first = -1, last = -1, count = 0;
        bool inside = false;
        for (int y = 0; y < grid.height(); ++y) {
            const bool on = grid.own(margin + x, y);
            if (on && !inside)
                ++count;
            if (on) {
                first = first < 0 ? y : first;
                last = y;
            }
            inside = on;
        }
        runs[static_cast<std::size_t>(x)] = count;
        length[static_cast<std::size_t>(x)] = count == 1 ? last - first + 1 : 0;
        middle2[static_cast<std::size_t>(x)] = first + last;
    }
    std::vector<bool> alone(static_cast<std::size_t>(columns), false);
    int aloneCount = 0;
    std::vector<int> lengths;
    for (int x = 0; x < columns; ++x) {
        if (runs[static_cast<std::size_t>(x)] != 1)
            continue;
        int shortest = length[static_cast<std::size_t>(x)];
        for (int k = std::max(0, x - reach); k <= std::min(columns - 1, x + reach); ++k)
            if (runs[static_cast<std::size_t>(k)] == 1)
                shortest = std::min(shortest, length[static_cast<std::size_t>(k)]);
        if (length[static_cast<std::size_t>(x)] <= 2 * shortest + 1) {
            alone[static_cast<std::size_t>(x)] = true;
            ++aloneCount;
            lengths.push_back(length[static_cast<std::size_t>(x)]);
        }
    }
    if (lengths.empty() || 4 * aloneCount < columns)
        return {};
    std::nth_element(lengths.begin(), lengths.begin() + static_cast<long>(lengths.size() / 2), lengths.end());
    if (symbolHeight > 0 && 2 * lengths[lengths.size() / 2] >= symbolHeight)
        return {};
    std::vector<std::uint8_t> band(static_cast<std::size_t>(grid.width() * grid.height()), 0);
    int before = -1;
    for (int x = 0; x < columns; ++x) {
        progress.at(0);
        if (alone[static_cast<std::size_t>(x)]) {
            before = x;
            continue;
        }
        int after = x + 1;
        while (after < columns && !alone[static_cast<std::size_t>(after)])
            ++after;
        if (before < 0 && after >= columns)
            continue;
        const int a = before >= 0 ? before : after;
        const int b = after < columns ? after : before;
        const double t = a == b ? 0.0 : static_cast<double>(x - a) / (b - a);
        const auto at = [&](const std::vector<int> &v, int k) {
            return static_cast<double>(v[static_cast<std::size_t>(k)]);
        };
        const double centre = 0.5 * (at(middle2, a) + t * (at(middle2, b) - at(middle2, a)));
        const double half = 0.5 * (at(length, a) + t * (at(length, b) - at(length, a)));
        for (int y = 0; y < grid.height(); ++y)
            if (const double off = std::fabs(y - centre); off <= half + 0.5)
                band[static_cast<std::size_t>(y * grid.width() + margin + x)] = off <= half ? kLineCore : 1;
    }
    // The line's own columns: their run is the line.
    for (int x = 0; x < columns; ++x) {
        progress.at(0);
        if (alone[static_cast<std::size_t>(x)])
            for (int y = 0; y < grid.height(); ++y)
                if (grid.own(margin + x, y))
                    band[static_cast<std::size_t>(y * grid.width() + margin + x)] = kLineCore;
    }
    return band;
}

// How a set of pixels spreads: its centre, and the variance along its length and across it.
struct Spread
{
    double column = 0, row = 0;
    double along = 0, across = 0;
    double angle = 0; // of its length, from the columns' direction
    // Twice as long as it is thick: a stroke, not a compact symbol.
    bool elongated() const { return along >= 4 * across; }
};

template <typename EachPixel> Spread spreadOf(const EachPixel &eachPixel)
{
    double n = 0, sc = 0, sr = 0;
    eachPixel([&](int c, int r) {
        n += 1;
        sc += c;
        sr += r;
    });
    Spread s;
    if (n == 0)
        return s;
    s.column = sc / n;
    s.row = sr / n;
    double cc = 0, rr = 0, cr = 0;
    eachPixel([&](int c, int r) {
        const double dc = c - s.column, dr = r - s.row;
        cc += dc * dc;
        rr += dr * dr;
        cr += dc * dr;
    });
    cc /= n;
    rr /= n;
    cr /= n;
    const double mean = 0.5 * (cc + rr);
    const double half = std::sqrt(0.25 * (cc - rr) * (cc - rr) + cr * cr);
    s.along = mean + half;
    s.across = mean - half;
    s.angle = 0.5 * std::atan2(2 * cr, cc - rr);
    return s;
}

Spread spreadOf(const std::vector<Run> &runs, const Blob &blob)
{
    return spreadOf([&](const auto &take) {
        for (const std::size_t i : blob.runs)
            for (int c = runs[i].left; c <= runs[i].right; ++c)
                take(c, runs[i].row);
    });
}

Spread spreadOf(const MarkerSymbol &symbol)
{
    return spreadOf([&](const auto &take) {
        for (int y = 0; y < symbol.height; ++y)
            for (int x = 0; x < symbol.width; ++x)
                if (symbol.pixels[static_cast<std::size_t>(y * symbol.width + x)] != 0)
                    take(x, y);
    });
}

// A piece of a broken line: a blob twice as long as it is thick (by its pixels' spread) with
// another blob's pixel just beyond each of its ends, along its length. A JPEG or a tight tolerance
// breaks a line into many such pieces of about one size, commoner than its symbols; symbols repeat
// apart from each other, and a compact one has no length to lie along.
bool linePiece(const std::vector<Run> &runs, const std::vector<Blob> &blobs, std::size_t b,
    const std::vector<std::size_t> &rowStart, const std::vector<std::size_t> &blobOf, int rows)
{
    const Blob &blob = blobs[b];
    const Spread spread = spreadOf(runs, blob);
    if (!spread.elongated())
        return false;
    const double mc = spread.column, mr = spread.row, across = spread.across;
    const double ac = std::cos(spread.angle), ar = std::sin(spread.angle);
    double low = 1e9, high = -1e9;
    for (const std::size_t i : blob.runs)
        for (int c = runs[i].left; c <= runs[i].right; ++c) {
            const double t = (c - mc) * ac + (runs[i].row - mr) * ar;
            low = std::min(low, t);
            high = std::max(high, t);
        }
    // Another blob's pixel within a few pixels of the point a thickness beyond an end.
    const double thickness = std::max(1.0, std::sqrt(12 * std::max(across, 0.0)));
    const int reach = static_cast<int>(std::ceil(thickness)) + 1;
    const auto otherNear = [&](double t) {
        const double pc = mc + t * ac, pr = mr + t * ar;
        const auto c0 = static_cast<int>(std::lround(pc)), r0 = static_cast<int>(std::lround(pr));
        for (int r = std::max(0, r0 - reach); r <= std::min(rows - 1, r0 + reach); ++r)
            for (std::size_t i = rowStart[static_cast<std::size_t>(r)];
                 i < rowStart[static_cast<std::size_t>(r + 1)]; ++i)
                if (blobOf[i] != b && runs[i].right >= c0 - reach && runs[i].left <= c0 + reach)
                    return true;
        return false;
    };
    return otherNear(low - thickness) && otherNear(high + thickness);
}

// The symbol-like blob with the most look-alikes (at least one besides itself); of a group, the
// one of middle area. Pieces of a broken line are no symbol.
std::optional<std::size_t> typicalBlob(const std::vector<Blob> &blobs, const std::vector<bool> &pieces)
{
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < blobs.size(); ++i)
        if (looksLikeSymbol(blobs[i]) && !pieces[i])
            candidates.push_back(i);
    // A look-alike is at most a pixel wider or taller: the candidates' areas by width and height,
    // sorted, so that each blob's look-alikes are counted in the nine sizes around its own instead
    // of among every candidate (a dense scatter holds tens of thousands).
    constexpr int kSizes = kLargestSymbol + 2;
    std::vector<std::vector<int>> areas(static_cast<std::size_t>(kSizes * kSizes));
    const auto areasOf = [&](int width, int height) -> std::vector<int> & {
        return areas[static_cast<std::size_t>(height * kSizes + width)];
    };
    for (const std::size_t i : candidates)
        areasOf(blobs[i].width(), blobs[i].height()).push_back(blobs[i].area);
    for (std::vector<int> &a : areas)
        std::sort(a.begin(), a.end());
    const auto lookAlikes = [&](const Blob &blob) {
        const int spread = std::max(2, blob.area / 4); // as alike() allows
        long count = 0;
        for (int height = blob.height() - 1; height <= blob.height() + 1; ++height)
            for (int width = blob.width() - 1; width <= blob.width() + 1; ++width) {
                if (width < 0 || height < 0 || width >= kSizes || height >= kSizes)
                    continue;
                const std::vector<int> &a = areasOf(width, height);
                count += std::upper_bound(a.begin(), a.end(), blob.area + spread)
                    - std::lower_bound(a.begin(), a.end(), blob.area - spread);
            }
        return static_cast<int>(count);
    };
    std::size_t best = 0;
    int bestCount = 0;
    for (const std::size_t i : candidates) {
        const int count = lookAlikes(blobs[i]);
        if (count > bestCount || (count == bestCount && count > 0 && blobs[i].area > blobs[best].area)) {
            best = i;
            bestCount = count;
        }
    }
    if (bestCount < 2)
        return std::nullopt;
    std::vector<std::size_t> group;
    for (const std::size_t j : candidates)
        if (alike(blobs[best], blobs[j]))
            group.push_back(j);
    std::sort(group.begin(), group.end(),
        [&](std::size_t a, std::size_t b) { return blobs[a].area < blobs[b].area; });
    return group[group.size() / 2];
}

double sigmaFor(int extent, bool split)
{
    // Half a pixel of the grid the symbol was drawn on, and a share of its size for how far an
    // uneven edge or a neighbour pressed against it can move the centre.
    const double share = (split ? 0.15 : 0.05) * extent;
    return std::sqrt(1.0 / 12.0 + share * share);
}

// The places in a blob where the symbol's shape is found, each a marker.
// On a line (`band`, the grid's cells the line covers, empty for none) the line's pixels say
// nothing of the symbol: they count neither for nor against a place, and so neither do the
// symbol's cells that were the line where the symbol was learnt (`care` 0; empty for none).
std::vector<Marker> searchBlob(const BlobGrid &grid, const Blob &blob, const MarkerSymbol &symbol,
    const std::vector<std::uint8_t> &ring, int ringArea, const std::vector<std::uint8_t> &band,
    const std::vector<std::uint8_t> &care, const WorkProgress &progress)
{
    const int sw = symbol.width;
    const int sh = symbol.height;
    const int area = symbol.area();
    const int gw = grid.width();
    const int gh = grid.height();
    const bool onLine = !band.empty();
    // Counts of the blob's pixels over the grid, so that places with too few are passed over at once
    // (on a line, of its pixels off the line: a place on the bare line is passed over too); on a line
    // also of all its pixels and of the line's cells: the plain count needs half the shape there, and
    // the count without the line 80 % of what the line leaves of it. Summed down the rows as the
    // places are scored, only the symbol's height of rows is kept: a line's blob spans the picture,
    // and grids of its size would take long to set up and to free, unchecked.
    const int sumRows = sh + 1;
    const auto sumCells = static_cast<std::size_t>((gw + 1) * sumRows);
    const std::unique_ptr<int[]> sums(new int[sumCells]);
    const std::unique_ptr<int[]> allSums(new int[onLine ? sumCells : 0]);
    const std::unique_ptr<int[]> bandSums(new int[onLine ? sumCells : 0]);
    const auto cell = [&](int x, int y) { return static_cast<std::size_t>((y % sumRows) * (gw + 1) + x); };
    const auto sumAt = [&](int x, int y) -> int & { return sums[cell(x, y)]; };
    const auto allSumAt = [&](int x, int y) -> int & { return allSums[cell(x, y)]; };
    const auto bandSumAt = [&](int x, int y) -> int & { return bandSums[cell(x, y)]; };
    std::fill_n(sums.get(), gw + 1, 0);
    if (onLine) {
        std::fill_n(allSums.get(), gw + 1, 0);
        std::fill_n(bandSums.get(), gw + 1, 0);
    }
    int summed = 0; // the sums' rows are there up to this one
    const auto sumTo = [&](int row) {
        for (; summed < row; ++summed) {
            const int y = summed;
            progress.at(0);
            sumAt(0, y + 1) = 0;
            if (onLine)
                allSumAt(0, y + 1) = bandSumAt(0, y + 1) = 0;
            for (int x = 0; x < gw; ++x) {
                const bool own = grid.own(x, y);
                const bool line = onLine && band[static_cast<std::size_t>(y * gw + x)] == kLineCore;
                sumAt(x + 1, y + 1)
                    = sumAt(x, y + 1) + sumAt(x + 1, y) - sumAt(x, y) + (own && !line ? 1 : 0);
                if (onLine) {
                    allSumAt(x + 1, y + 1)
                        = allSumAt(x, y + 1) + allSumAt(x + 1, y) - allSumAt(x, y) + (own ? 1 : 0);
                    bandSumAt(x + 1, y + 1)
                        = bandSumAt(x, y + 1) + bandSumAt(x + 1, y) - bandSumAt(x, y) + (line ? 1 : 0);
                }
            }
        }
    };
    const auto boxSum = [&](const auto &at, int x, int y) {
        return at(x + sw, y + sh) - at(x, y + sh) - at(x + sw, y) + at(x, y);
    };
    const int margin = blob.left - grid.left();
    // A blob a pixel narrower or lower than the symbol (an anti-aliased edge cut here, kept where
    // most symbols have it) is searched with the shape hanging a pixel over its side.
    const int x1 = margin + blob.width() - sw;
    const int x0 = std::min(margin, x1);
    const int y1 = blob.top - grid.top() + blob.height() - sh;
    const int y0 = std::min(blob.top - grid.top(), y1);
    const int least = static_cast<int>(std::ceil(kLeastHits * area));
    const int px = std::max(x1 - x0 + 1, 0);
    const int py = std::max(y1 - y0 + 1, 0);
    const auto scores = static_cast<std::size_t>(px * py);
    const std::unique_ptr<double[]> score(new double[scores]);
    const auto scoreAt
        = [&](int x, int y) -> double & { return score[static_cast<std::size_t>((y - y0) * px + (x - x0))]; };
    const auto lineAt = [&](int x, int y) {
        return onLine && x >= 0 && y >= 0 && x < gw && y < gh
            && band[static_cast<std::size_t>(y * gw + x)] != 0;
    };
    // The line's own width: a small symbol's arm beside it is the symbol's.
    const auto lineCoreAt = [&](int x, int y) {
        return onLine && x >= 0 && y >= 0 && x < gw && y < gh
            && band[static_cast<std::size_t>(y * gw + x)] == kLineCore;
    };
    const auto cares
        = [&](int tx, int ty) { return care.empty() || care[static_cast<std::size_t>(ty * sw + tx)] != 0; };
    int careArea = 0;
    for (int ty = 0; ty < sh; ++ty)
        for (int tx = 0; tx < sw; ++tx)
            careArea += symbol.pixels[static_cast<std::size_t>(ty * sw + tx)] != 0 && cares(tx, ty) ? 1 : 0;
    // The shape's thin strokes (no pixel of them has the shape all around it, nor has one beside
    // it): an aliased stroke is a pixel thinner or shifted from one symbol to the next.
    const auto inShape = [&](int tx, int ty) {
        return tx >= 0 && ty >= 0 && tx < sw && ty < sh
            && symbol.pixels[static_cast<std::size_t>(ty * sw + tx)] != 0;
    };
    const auto inside = [&](int tx, int ty) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (!inShape(tx + dx, ty + dy))
                    return false;
        return true;
    };
    std::vector<std::uint8_t> thin(symbol.pixels.size(), 0);
    for (int ty = 0; ty < sh; ++ty)
        for (int tx = 0; tx < sw; ++tx)
            if (inShape(tx, ty)) {
                bool nearInside = false;
                for (int dy = -1; dy <= 1 && !nearInside; ++dy)
                    for (int dx = -1; dx <= 1 && !nearInside; ++dx)
                        nearInside = inside(tx + dx, ty + dy);
                thin[static_cast<std::size_t>(ty * sw + tx)] = nearInside ? 0 : 1;
            }
    // The plain count over every pixel of the shape and its ring.
    // The shape's pixels in order, row by row, each with whether it is of a thin stroke and whether
    // it counts off the line.
    struct ShapePixel
    {
        int x, y;
        bool thin, cares;
    };
    std::vector<ShapePixel> shapePixels;
    for (int ty = 0; ty < sh; ++ty)
        for (int tx = 0; tx < sw; ++tx)
            if (symbol.pixels[static_cast<std::size_t>(ty * sw + tx)] != 0)
                shapePixels.push_back(
                    { tx, ty, thin[static_cast<std::size_t>(ty * sw + tx)] != 0, cares(tx, ty) });
    // A place is given up as soon as too many of the shape's pixels are missing for either count.
    const int mostMissing = area - least, mostMissingExactly = area - (area + 1) / 2;
    const auto plainScore = [&](int x, int y) {
        int hits = 0, nearHits = 0, missing = 0, missingExactly = 0;
        double weight = 0;
        for (const ShapePixel &q : shapePixels) {
            if (grid.own(x + q.x, y + q.y)) {
                ++hits;
                weight += grid.weight(x + q.x, y + q.y);
                continue;
            }
            if (q.thin && grid.near(x + q.x, y + q.y))
                ++nearHits;
            else if (++missing > mostMissing)
                return -1e9;
            if (++missingExactly > mostMissingExactly)
                return -1e9;
        }
        nearHits += hits;
        // A thin stroke's pixel with the blob's pixel beside it counts, if half are there exactly.
        if (nearHits < least || 2 * hits < area)
            return -1e9;
        // Pixels just outside the shape lower the score, so the shape settles where it fits.
        double outside = 0;
        for (int ty = -1; ty <= sh; ++ty)
            for (int tx = -1; tx <= sw; ++tx)
                if (ring[static_cast<std::size_t>((ty + 1) * (sw + 2) + (tx + 1))] != 0)
                    outside += grid.own(x + tx, y + ty) ? grid.weight(x + tx, y + ty) : 0.0;
        // A place whose surroundings are mostly filled lies inside something larger than the symbol.
        if (outside > kMostOutside * ringArea)
            return -1e9;
        return weight / area - 0.5 * outside / std::max(ringArea, 1);
    };
    // The count without the line's pixels: what the line leaves of the shape must be a fair part of it.
    const auto lineScore = [&](int x, int y) {
        int hits = 0, counted = 0;
        double weight = 0;
        for (const ShapePixel &q : shapePixels) {
            if (!q.cares || lineCoreAt(x + q.x, y + q.y))
                continue;
            ++counted;
            if (grid.own(x + q.x, y + q.y)) {
                ++hits;
                weight += grid.weight(x + q.x, y + q.y);
            } else if (5 * (counted - hits) > careArea) // a fifth of what may count, as 80 % hits
                return -1e9;
        }
        if (4 * counted < careArea || counted < 4 || hits < kLeastHits * counted)
            return -1e9;
        double outside = 0;
        int around = 0;
        for (int ty = -1; ty <= sh; ++ty)
            for (int tx = -1; tx <= sw; ++tx)
                if (ring[static_cast<std::size_t>((ty + 1) * (sw + 2) + (tx + 1))] != 0
                    && !lineAt(x + tx, y + ty)) {
                    ++around;
                    outside += grid.own(x + tx, y + ty) ? grid.weight(x + tx, y + ty) : 0.0;
                }
        if (outside > kMostOutside * around)
            return -1e9;
        return weight / counted - 0.5 * outside / std::max(around, 1);
    };
    std::vector<std::uint8_t> byLine(scores, 0);
    for (int y = y0; y <= y1; ++y) {
        progress.at(0);
        std::fill_n(&scoreAt(x0, y), px, -1e9);
        sumTo(y + sh);
        for (int x = x0; x <= x1; ++x) {
            if (sumAt(x + sw, y + sh) - sumAt(x, y + sh) - sumAt(x + sw, y) + sumAt(x, y)
                < (onLine ? std::max(4.0, kLeastHits * careArea / 4) : least))
                continue;
            if (!onLine || 2 * boxSum(allSumAt, x, y) >= area)
                scoreAt(x, y) = plainScore(x, y);
            // The shape's cells off the line are at least those of its care less the line's cells
            // in the box, and 80 % of them must be the blob's pixels off the line.
            if (onLine && boxSum(sumAt, x, y) >= kLeastHits * (careArea - boxSum(bandSumAt, x, y))) {
                const double without = lineScore(x, y);
                if (without > scoreAt(x, y)) {
                    if (scoreAt(x, y) < -1e8)
                        byLine[static_cast<std::size_t>((y - y0) * px + (x - x0))] = 1;
                    scoreAt(x, y) = without;
                }
            }
        }
    }
    struct Place
    {
        int x, y;
        double score;
        bool byLine; // found only by what the line leaves of the shape
    };
    std::vector<Place> places;
    for (int y = y0; y <= y1; ++y) {
        progress.at(0);
        for (int x = x0; x <= x1; ++x)
            if (scoreAt(x, y) > -1e8)
                places.push_back(
                    { x, y, scoreAt(x, y), byLine[static_cast<std::size_t>((y - y0) * px + (x - x0))] != 0 });
    }
    std::stable_sort(
        places.begin(), places.end(), [](const Place &a, const Place &b) { return a.score > b.score; });
    // Two symbols closer than this are one: overlapping symbols still stand this far apart.
    const double apart = 0.55 * std::min(sw, sh);
    std::vector<Place> kept;
    for (const Place &p : places) {
        progress.at(0);
        // What the line leaves of a shape that lies on another symbol is that symbol's.
        const bool near = std::any_of(kept.begin(), kept.end(), [&](const Place &k) {
            if (p.byLine)
                return std::abs(k.x - p.x) < sw && std::abs(k.y - p.y) < sh;
            // On a line, a place on a symbol found with not half its score is the symbol's arm
            // with the line beside it.
            return std::hypot(k.x - p.x, k.y - p.y) < apart
                || (onLine && 2 * p.score < k.score && std::abs(k.x - p.x) < sw && std::abs(k.y - p.y) < sh);
        });
        if (!near)
            kept.push_back(p);
    }
    // Symbols overlapping by more than that leave a part of the blob that no kept place explains:
    // while a place's shape takes in a fair share of a symbol's worth of such pixels, it is one
    // more symbol. Off a line only: there the line is what is left over.
    {
        std::vector<std::uint8_t> covered(static_cast<std::size_t>(gw * gh), 0);
        const auto eachPixel = [&](const Place &p, const auto &take) {
            for (int ty = 0; ty < sh; ++ty)
                for (int tx = 0; tx < sw; ++tx)
                    if (symbol.pixels[static_cast<std::size_t>(ty * sw + tx)] != 0)
                        take(static_cast<std::size_t>((p.y + ty) * gw + p.x + tx), p.x + tx, p.y + ty);
        };
        const auto gainOf = [&](const Place &p) {
            double gain = 0;
            eachPixel(p, [&](std::size_t i, int x, int y) {
                if (covered[i] == 0 && grid.own(x, y) && !lineAt(x, y))
                    gain += grid.weight(x, y);
            });
            return gain;
        };
        // A place a pixel beside a kept one is that symbol again, its edge a pixel off.
        std::vector<std::uint8_t> beside(scores, 0);
        const auto keep = [&](const Place &k) {
            eachPixel(k, [&](std::size_t i, int, int) { covered[i] = 1; });
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (k.x + dx >= x0 && k.x + dx <= x1 && k.y + dy >= y0 && k.y + dy <= y1)
                        beside[static_cast<std::size_t>((k.y + dy - y0) * px + (k.x + dx - x0))] = 1;
        };
        const auto isBeside = [&](const Place &p) {
            return beside[static_cast<std::size_t>((p.y - y0) * px + (p.x - x0))] != 0;
        };
        for (const Place &k : kept)
            keep(k);
        // The place taking in the most first (the better scored of equals). Covering more only
        // lowers what the others take in, so a gain found once bounds it from above: a place is
        // measured again only when it comes first, which keeps a large blob's many places cheap.
        const double enough = kLeastUnexplained * area;
        using Candidate = std::pair<double, std::ptrdiff_t>; // gain, minus the place's index
        std::priority_queue<Candidate> candidates;
        for (std::size_t i = 0; i < places.size(); ++i)
            if (progress.at(0); !isBeside(places[i]))
                if (const double gain = gainOf(places[i]); gain > enough)
                    candidates.push({ gain, -static_cast<std::ptrdiff_t>(i) });
        while (!candidates.empty()) {
            progress.at(0);
            const Place &p = places[static_cast<std::size_t>(-candidates.top().second)];
            const std::ptrdiff_t index = candidates.top().second;
            candidates.pop();
            if (isBeside(p))
                continue;
            const double gain = gainOf(p);
            if (gain <= enough)
                continue;
            if (!candidates.empty() && Candidate { gain, index } < candidates.top()) {
                candidates.push({ gain, index });
                continue;
            }
            kept.push_back(p);
            keep(p);
        }
    }
    // A parabola through the scores beside the best place gives the centre between pixels.
    const auto refine = [&](int x, int y, int dx, int dy) {
        const auto at = [&](int ax, int ay) {
            if (ax < x0 || ax > x1 || ay < y0 || ay > y1)
                return -1e9;
            return scoreAt(ax, ay);
        };
        const double m = at(x - dx, y - dy);
        const double c = at(x, y);
        const double p = at(x + dx, y + dy);
        if (m < -1e8 || p < -1e8)
            return 0.0;
        const double curve = m - 2 * c + p;
        if (curve >= 0)
            return 0.0;
        return std::clamp(0.5 * (m - p) / curve, -0.5, 0.5);
    };
    std::vector<Marker> markers;
    for (const Place &k : kept) {
        Marker m;
        m.column = grid.left() + k.x + refine(k.x, k.y, 1, 0) + 0.5 * (sw - 1);
        m.row = grid.top() + k.y + refine(k.x, k.y, 0, 1) + 0.5 * (sh - 1);
        m.width = sw;
        m.height = sh;
        markers.push_back(m);
    }
    return markers;
}

// The pixels one outside the symbol's shape, on a grid one larger on every side.
std::vector<std::uint8_t> ringOf(const MarkerSymbol &symbol, int &count)
{
    const int w = symbol.width + 2;
    const int h = symbol.height + 2;
    std::vector<std::uint8_t> ring(static_cast<std::size_t>(w * h), 0);
    const auto inShape = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < symbol.width && y < symbol.height
            && symbol.pixels[static_cast<std::size_t>(y * symbol.width + x)] != 0;
    };
    count = 0;
    for (int y = -1; y <= symbol.height; ++y)
        for (int x = -1; x <= symbol.width; ++x) {
            if (inShape(x, y))
                continue;
            bool beside = false;
            for (int dy = -1; dy <= 1 && !beside; ++dy)
                for (int dx = -1; dx <= 1 && !beside; ++dx)
                    beside = inShape(x + dx, y + dy);
            if (beside) {
                ring[static_cast<std::size_t>((y + 1) * w + (x + 1))] = 1;
                ++count;
            }
        }
    return ring;
}

// The symbol where every one sits on a line and none stands alone: what sticks out of the line (its
// "bumps") at each symbol, the commonest size of bump found three times or more, and the square of
// that size around the bump of middle place in its group; the line's cells in it do not count.
struct LearntSymbol
{
    MarkerSymbol symbol;
    std::vector<std::uint8_t> care;
};

std::optional<LearntSymbol> symbolFromBumps(const Picture &picture, const std::vector<Run> &runs,
    const std::vector<Blob> &blobs, const std::vector<bool> &pieces, const std::vector<std::uint8_t> &mask,
    const Rgb &target, const WorkProgress &progress)
{
    struct Bump
    {
        std::size_t blob;
        int side;
        double column, row; // its box's centre, in the picture
    };
    std::vector<Bump> bumps;
    for (std::size_t b = 0; b < blobs.size(); ++b) {
        const Blob &blob = blobs[b];
        if (looksLikeSymbol(blob) && !pieces[b])
            continue;
        const BlobGrid grid(picture, runs, blob, mask, target, 1, progress);
        const std::vector<std::uint8_t> band = lineBand(grid, blob, kLargestSymbol / 4, 0, progress);
        if (band.empty())
            continue;
        const auto residue = [&](int x, int y) {
            return grid.own(x, y) && band[static_cast<std::size_t>(y * grid.width() + x)] == 0;
        };
        int first = -1, last = -1, top = 0, bottom = 0;
        const auto finish = [&] {
            if (first < 0)
                return;
            const int side = std::max(last - first + 1, bottom - top + 1);
            if (side >= 3 && side <= kLargestSymbol)
                bumps.push_back(
                    { b, side, grid.left() + 0.5 * (first + last), grid.top() + 0.5 * (top + bottom) });
            first = -1;
        };
        for (int x = 0; x < grid.width(); ++x) {
            progress.at(0);
            int colTop = -1, colBottom = -1;
            for (int y = 0; y < grid.height(); ++y)
                if (residue(x, y)) {
                    colTop = colTop < 0 ? y : colTop;
                    colBottom = y;
                }
            if (colTop < 0)
                continue;
            // A symbol the line crosses at its middle (a cross) sticks out on both sides of it:
            // pieces closer than half their height are one bump.
            if (first >= 0 && x - last - 1 > std::max(2, (bottom - top + 1) / 2))
                finish();
            if (first < 0) {
                first = x;
                top = colTop;
                bottom = colBottom;
            }
            last = x;
            top = std::min(top, colTop);
            bottom = std::max(bottom, colBottom);
        }
        finish();
    }
    // The commonest side, within a pixel.
    int bestSide = 0, bestCount = 0;
    for (const Bump &a : bumps) {
        const auto count = std::count_if(
            bumps.begin(), bumps.end(), [&](const Bump &o) { return std::abs(o.side - a.side) <= 1; });
        if (count > bestCount || (count == bestCount && a.side > bestSide)) {
            bestCount = static_cast<int>(count);
            bestSide = a.side;
        }
    }
    if (bestCount < 3)
        return std::nullopt;
    std::vector<const Bump *> group;
    for (const Bump &a : bumps)
        if (std::abs(a.side - bestSide) <= 1)
            group.push_back(&a);
    const Bump &chosen = *group[group.size() / 2];
    const Blob &blob = blobs[chosen.blob];
    const BlobGrid grid(picture, runs, blob, mask, target, 1, progress);
    const std::vector<std::uint8_t> band = lineBand(grid, blob, kLargestSymbol / 4, 0, progress);
    LearntSymbol out;
    out.symbol = { bestSide, bestSide, {} };
    out.symbol.pixels.assign(static_cast<std::size_t>(bestSide * bestSide), 0);
    out.care.assign(out.symbol.pixels.size(), 1);
    // What sticks out may lie more on one side of the symbol (a plus's arm off a sloping line): the
    // square is centred again on all it holds, line and symbol, as a clicked one is.
    double centreColumn = chosen.column - grid.left(), centreRow = chosen.row - grid.top();
    for (int pass = 0; pass < 2; ++pass) {
        double sc = 0, sr = 0;
        int n = 0;
        const auto x0 = static_cast<int>(std::lround(centreColumn - 0.5 * (bestSide - 1)));
        const auto y0 = static_cast<int>(std::lround(centreRow - 0.5 * (bestSide - 1)));
        for (int y = y0; y < y0 + bestSide; ++y)
            for (int x = x0; x < x0 + bestSide; ++x)
                if (x >= 0 && y >= 0 && x < grid.width() && y < grid.height() && grid.own(x, y)) {
                    sc += x;
                    sr += y;
                    ++n;
                }
        if (n == 0)
            break;
        centreColumn = sc / n;
        centreRow = sr / n;
    }
    const auto left = static_cast<int>(std::lround(centreColumn - 0.5 * (bestSide - 1)));
    const auto top = static_cast<int>(std::lround(centreRow - 0.5 * (bestSide - 1)));
    for (int y = 0; y < bestSide; ++y)
        for (int x = 0; x < bestSide; ++x) {
            const int gx = left + x, gy = top + y;
            if (gx < 0 || gy < 0 || gx >= grid.width() || gy >= grid.height())
                continue;
            const auto i = static_cast<std::size_t>(y * bestSide + x);
            out.symbol.pixels[i] = grid.own(gx, gy) ? 1 : 0;
            out.care[i] = band[static_cast<std::size_t>(gy * grid.width() + gx)] != 0 ? 0 : 1;
        }
    return out;
}

// Whether a blob of the symbol's size has its shape: half the shape's pixels or more, laid on the
// blob anywhere their boxes overlap (a pixel over its edge at most), are the blob's, as the search
// asks of a place.
bool hasShape(const BlobGrid &grid, const Blob &blob, const MarkerSymbol &symbol)
{
    const int area = symbol.area();
    const int x0 = blob.left - grid.left();
    const int y0 = blob.top - grid.top();
    const int spareX = blob.width() - symbol.width, spareY = blob.height() - symbol.height;
    for (int dy = std::min(0, spareY) - 1; dy <= std::max(0, spareY) + 1; ++dy)
        for (int dx = std::min(0, spareX) - 1; dx <= std::max(0, spareX) + 1; ++dx) {
            int hits = 0;
            for (int ty = 0; ty < symbol.height; ++ty)
                for (int tx = 0; tx < symbol.width; ++tx) {
                    const int x = x0 + dx + tx, y = y0 + dy + ty;
                    hits += symbol.pixels[static_cast<std::size_t>(ty * symbol.width + tx)] != 0 && x >= 0
                            && y >= 0 && x < grid.width() && y < grid.height() && grid.own(x, y)
                        ? 1
                        : 0;
                }
            if (2 * hits >= area)
                return true;
        }
    return false;
}

// Every blob measured against the symbol: one marker for a blob of its size, the shape searched for
// in larger ones; blobs that hold no symbol are counted in `leftOut`. True when a blob was searched
// for the shape.
bool measureBlobs(const Picture &picture, const std::vector<Run> &runs, const std::vector<Blob> &blobs,
    const std::vector<std::uint8_t> &mask, const Rgb &target, const MarkerSymbol &symbol,
    const std::vector<std::uint8_t> &care, const MarkerSymbol &whole, MarkerFind &found,
    const WorkProgress &progress)
{
    // `whole` is the symbol with every pixel most of its markers have, where `symbol` may be only
    // their core: its area and its centre in its box are the symbol's.
    const ShapeCentre offset = boxCentreOffset(whole);
    const bool symbolElongated = spreadOf(whole).elongated();
    const int symbolArea = whole.area();
    int ringArea = 0;
    const std::vector<std::uint8_t> ring = ringOf(symbol, ringArea);

    // Told by the share of the blobs' boxes measured.
    double boxes = 0;
    for (const Blob &blob : blobs)
        boxes += static_cast<double>(blob.width()) * blob.height();
    double measured = 0;
    bool searched = false;
    for (const Blob &blob : blobs) {
        const WorkProgress inBlobs = progress.part(measured / boxes, measured / boxes);
        inBlobs.at(0);
        measured += static_cast<double>(blob.width()) * blob.height();
        const bool fits
            = blob.width() <= symbol.width + kSizeSlack && blob.height() <= symbol.height + kSizeSlack;
        if (fits) {
            // Cut short by two pixels or more: perhaps a symbol the plot's frame clips.
            if (blob.width() + 1 < whole.width || blob.height() + 1 < whole.height)
                if (std::optional<Marker> cut
                    = cutSymbolMarker(picture, mask, { blob.left, blob.top, blob.right, blob.bottom }, whole,
                        { offset.column, offset.row })) {
                    cut->sigmaColumn = sigmaFor(cut->width, true);
                    cut->sigmaRow = sigmaFor(cut->height, true);
                    found.markers.push_back(*cut);
                    continue;
                }
            if (blob.area * 2 < symbolArea || blob.width() * 2 < symbol.width
                || blob.height() * 2 < symbol.height) {
                ++found.leftOut;
                continue;
            }
            // A stroke across the symbol's box, where the symbol is compact, that does not have the
            // symbol's shape is a piece of a line (a diagonal one where the symbol is a plus).
            const BlobGrid grid(picture, runs, blob, mask, target, 1, inBlobs);
            if (!symbolElongated
                && std::max(blob.width(), blob.height()) >= std::max(symbol.width, symbol.height)
                && spreadOf(runs, blob).elongated() && !hasShape(grid, blob, symbol)) {
                ++found.leftOut;
                continue;
            }
            const PixelPoint centre = grid.centre();
            Marker m;
            m.column = centre.column + offset.column;
            m.row = centre.row + offset.row;
            m.width = blob.width();
            m.height = blob.height();
            // Of a symbol's size but with the pixels of more than one and a half: two symbols almost
            // on top of each other, whose centres the one point lies between.
            if (5 * blob.area > 8 * symbolArea)
                m.flags = kMarkerSplit;
            m.sigmaColumn = sigmaFor(m.width, m.flags != 0);
            m.sigmaRow = sigmaFor(m.height, m.flags != 0);
            found.markers.push_back(m);
            continue;
        }
        if (blob.width() < symbol.width - 1 || blob.height() < symbol.height - 1) {
            ++found.leftOut;
            continue;
        }
        searched = true;
        // Two pixels around the blob: the shape may hang a pixel over its side, and its ring one more.
        const BlobGrid grid(picture, runs, blob, mask, target, 2, inBlobs);
        const std::vector<std::uint8_t> band = lineBand(grid, blob, symbol.width, symbol.height, inBlobs);
        std::vector<Marker> inBlob = searchBlob(grid, blob, symbol, ring, ringArea, band, care, inBlobs);
        if (inBlob.empty()) {
            ++found.leftOut;
            continue;
        }
        // The blob's pixels no symbol covers: more than half a symbol's worth is a line.
        std::vector<std::uint8_t> covered(static_cast<std::size_t>(grid.width() * grid.height()), 0);
        for (const Marker &m : inBlob) {
            const auto x = static_cast<int>(std::lround(m.column - 0.5 * (symbol.width - 1))) - grid.left();
            const auto y = static_cast<int>(std::lround(m.row - 0.5 * (symbol.height - 1))) - grid.top();
            for (int ty = -1; ty <= symbol.height; ++ty)
                for (int tx = -1; tx <= symbol.width; ++tx) {
                    const int gx = x + tx;
                    const int gy = y + ty;
                    if (gx >= 0 && gy >= 0 && gx < grid.width() && gy < grid.height())
                        covered[static_cast<std::size_t>(gy * grid.width() + gx)] = 1;
                }
        }
        int uncovered = 0;
        for (int y = 0; y < grid.height(); ++y) {
            inBlobs.at(0);
            for (int x = 0; x < grid.width(); ++x)
                if (grid.own(x, y) && covered[static_cast<std::size_t>(y * grid.width() + x)] == 0)
                    ++uncovered;
        }
        // Off a line, a blob reaching further than its symbols by more than the slack holds one that
        // its neighbour hides: its markers are not to be trusted as they stand, and what is missing
        // is counted.
        bool unexplained = false;
        if (band.empty()) {
            double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
            for (const Marker &m : inBlob) {
                left = std::min(left, m.column - 0.5 * (m.width - 1));
                right = std::max(right, m.column + 0.5 * (m.width - 1));
                top = std::min(top, m.row - 0.5 * (m.height - 1));
                bottom = std::max(bottom, m.row + 0.5 * (m.height - 1));
            }
            unexplained = blob.width() > right - left + 1 + kSizeSlack
                || blob.height() > bottom - top + 1 + kSizeSlack;
            if (unexplained)
                ++found.leftOut;
        }
        const unsigned flags = (inBlob.size() > 1 || unexplained ? kMarkerSplit : 0u)
            | (uncovered * 2 > symbolArea ? kMarkerOnLine : 0u);
        for (Marker &m : inBlob) {
            m.flags = flags;
            m.sigmaColumn = sigmaFor(m.width, (flags & kMarkerSplit) != 0);
            m.sigmaRow = sigmaFor(m.height, (flags & kMarkerSplit) != 0);
            found.markers.push_back(m);
        }
    }
    return searched;
}

// The symbol as its markers share it. A line through the symbols crosses each at another place, so
// it drops out, and a symbol learnt where its arms broke or its line ran along it is made whole.
// The markers are laid on each other where their pixels agree best (a marker found by a symbol
// learnt a pixel off is a pixel off); the symbol's extent is what most of them have, its pixels
// (its core) what nearly all have, as an aliased arm is a pixel thicker in some and an anti-aliased
// edge is in or out by the tolerance. Only markers with no neighbour near enough to reach into the
// square around them count; none with fewer than three.
struct SharedSymbol
{
    MarkerSymbol core; // the pixels nearly all markers have: the shape searched for
    MarkerSymbol most; // those most have: where the shape's centre lies in its box
};

std::optional<SharedSymbol> sharedSymbol(const std::vector<std::uint8_t> &mask, int width, int height,
    const std::vector<Marker> &markers, const MarkerSymbol &symbol, const WorkProgress &progress)
{
    constexpr int kShift = 2; // how far a marker may be moved to lie on the others
    const int margin = std::max(2, std::max(symbol.width, symbol.height) / 5);
    const int w = symbol.width + 2 * margin;
    const int h = symbol.height + 2 * margin;
    struct Instance
    {
        int left, top; // the square's top-left pixel in the picture
        int dx = 0, dy = 0;
    };
    std::vector<Instance> apart;
    for (const Marker &m : markers)
        if (std::none_of(markers.begin(), markers.end(), [&](const Marker &o) {
                return &o != &m && std::fabs(o.column - m.column) < symbol.width + margin
                    && std::fabs(o.row - m.row) < symbol.height + margin;
            }))
            apart.push_back({ static_cast<int>(std::lround(m.column - 0.5 * (symbol.width - 1))) - margin,
                static_cast<int>(std::lround(m.row - 0.5 * (symbol.height - 1))) - margin });
    if (apart.size() < 3)
        return std::nullopt;
    // Each marker's square and as far around as it may be moved, copied once.
    const int pw = w + 2 * kShift;
    const int ph = h + 2 * kShift;
    std::vector<std::uint8_t> patches(apart.size() * static_cast<std::size_t>(pw * ph), 0);
    for (std::size_t k = 0; k < apart.size(); ++k)
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                const int c = apart[k].left - kShift + x, r = apart[k].top - kShift + y;
                if (c >= 0 && r >= 0 && c < width && r < height)
                    patches[k * static_cast<std::size_t>(pw * ph) + static_cast<std::size_t>(y * pw + x)]
                        = mask[static_cast<std::size_t>(r) * static_cast<std::size_t>(width)
                            + static_cast<std::size_t>(c)];
            }
    // Whether the k-th marker, moved by its shift, has a pixel at (x, y) of its square.
    const auto at = [&](std::size_t k, int x, int y, int dx, int dy) {
        return patches[k * static_cast<std::size_t>(pw * ph)
                   + static_cast<std::size_t>((y + dy + kShift) * pw + x + dx + kShift)]
            != 0;
    };
    const auto n = static_cast<int>(apart.size());
    std::vector<int> counts(static_cast<std::size_t>(w * h), 0);
    const auto count = [&] {
        std::fill(counts.begin(), counts.end(), 0);
        for (std::size_t k = 0; k < apart.size(); ++k)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    counts[static_cast<std::size_t>(y * w + x)]
                        += at(k, x, y, apart[k].dx, apart[k].dy) ? 1 : 0;
    };
    const auto most = [&](int x, int y) { return 2 * counts[static_cast<std::size_t>(y * w + x)] > n; };
    count();
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::uint8_t> shape(static_cast<std::size_t>(w * h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                shape[static_cast<std::size_t>(y * w + x)] = most(x, y) ? 1 : 0;
        for (std::size_t k = 0; k < apart.size(); ++k) {
            progress.at(0);
            Instance &i = apart[k];
            int best = -1;
            for (int dy = -kShift; dy <= kShift; ++dy)
                for (int dx = -kShift; dx <= kShift; ++dx) {
                    int agree = 0;
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            agree += (shape[static_cast<std::size_t>(y * w + x)] != 0) == at(k, x, y, dx, dy)
                                ? 1
                                : 0;
                    // The nearer of equals.
                    const int value = 16 * agree - std::abs(dx) - std::abs(dy);
                    if (value > best) {
                        best = value;
                        i.dx = dx;
                        i.dy = dy;
                    }
                }
        }
        count();
    }
    const auto core = [&](int x, int y) { return 4 * counts[static_cast<std::size_t>(y * w + x)] > 3 * n; };
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (most(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // What most have reaching the square's edge is a line that runs the same way through every
    // marker (points on a straight line), or a neighbour: no symbol of its own.
    if (right < 0 || left == 0 || top == 0 || right == w - 1 || bottom == h - 1)
        return std::nullopt;
    SharedSymbol out;
    out.core = { right - left + 1, bottom - top + 1, {} };
    out.core.pixels.assign(static_cast<std::size_t>(out.core.width * out.core.height), 0);
    out.most = out.core;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const auto i = static_cast<std::size_t>((y - top) * out.core.width + (x - left));
            out.core.pixels[i] = core(x, y) ? 1 : 0;
            out.most.pixels[i] = most(x, y) ? 1 : 0;
        }
    if (out.core.area() < 5 || out.core.width < 3 || out.core.height < 3 || out.core.width > kLargestSymbol
        || out.core.height > kLargestSymbol)
        return std::nullopt;
    return out;
}

} // namespace

std::vector<PixelRect> markerBoxes(const MarkerFind &find)
{
    std::vector<PixelRect> boxes;
    for (const Marker &m : find.markers) {
        const double halfWidth = 0.5 * (m.width - 1) + 1;
        const double halfHeight = 0.5 * (m.height - 1) + 1;
        boxes.push_back({ static_cast<int>(std::floor(m.column - halfWidth)),
            static_cast<int>(std::floor(m.row - halfHeight)),
            static_cast<int>(std::ceil(m.column + halfWidth)),
            static_cast<int>(std::ceil(m.row + halfHeight)) });
    }
    return boxes;
}

MarkerFind findMarkers(const Picture &picture, const ScanTargets &targets, const MarkerOptions &options,
    const WorkProgress &progress)
{
    MarkerFind found;
    const int width = picture.width();
    const int height = picture.height();
    const ColourBands bands = ColourBands::from(targets);
    if (!bands.possible || width <= 0 || height <= 0)
        return found;

    std::vector<std::uint8_t> mask(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    std::vector<Run> runs;
    std::vector<std::size_t> rowStart(static_cast<std::size_t>(height) + 1, 0);
    // The rows' pass, then the blobs, told by the share of the blobs' boxes measured (the second
    // measure, by the symbol as its markers share it, the last third).
    for (int r = 0; r < height; ++r) {
        progress.at(0.2 * r / height);
        rowStart[static_cast<std::size_t>(r)] = runs.size();
        const std::uint32_t *words = picture.row(r);
        std::uint8_t *m = mask.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
        for (int c = 0; c < width; ++c)
            m[c] = bands.matchesExactly(words[c]) ? 1 : 0;
        if (!options.region.empty())
            for (int c = 0; c < width; ++c)
                if (m[c] != 0 && !options.region.allows(c, r))
                    m[c] = 0;
        for (int c = 0; c < width;) {
            if (m[c] == 0) {
                ++c;
                continue;
            }
            const int left = c;
            while (c < width && m[c] != 0)
                ++c;
            runs.push_back({ r, left, c - 1 });
        }
    }
    rowStart[static_cast<std::size_t>(height)] = runs.size();

    // Runs that touch, side by side or at a corner, in neighbouring rows are one blob.
    std::vector<std::size_t> parent(runs.size());
    std::iota(parent.begin(), parent.end(), std::size_t { 0 });
    for (int r = 1; r < height; ++r) {
        progress.at(0.2 + 0.05 * r / height);
        std::size_t above = rowStart[static_cast<std::size_t>(r - 1)];
        const std::size_t aboveEnd = rowStart[static_cast<std::size_t>(r)];
        for (std::size_t i = rowStart[static_cast<std::size_t>(r)];
             i < rowStart[static_cast<std::size_t>(r + 1)]; ++i) {
            while (above < aboveEnd && runs[above].right < runs[i].left - 1)
                ++above;
            for (std::size_t j = above; j < aboveEnd && runs[j].left <= runs[i].right + 1; ++j) {
                const std::size_t a = findRoot(parent, i);
                const std::size_t b = findRoot(parent, j);
                if (a != b)
                    parent[std::max(a, b)] = std::min(a, b);
            }
        }
    }
    std::vector<Blob> blobs;
    std::vector<std::size_t> blobOf(runs.size(), 0);
    progress.at(0.25);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::size_t root = findRoot(parent, i);
        if (root == i) {
            blobOf[i] = blobs.size();
            blobs.push_back({ {}, runs[i].left, runs[i].row, runs[i].right, runs[i].row, 0 });
        } else {
            blobOf[i] = blobOf[root];
        }
        Blob &b = blobs[blobOf[i]];
        b.runs.push_back(i);
        b.left = std::min(b.left, runs[i].left);
        b.right = std::max(b.right, runs[i].right);
        b.bottom = std::max(b.bottom, runs[i].row);
        b.area += runs[i].right - runs[i].left + 1;
    }

    std::optional<std::size_t> symbolBlob;
    std::optional<PlacedSymbol> clickedOnLine;
    std::optional<std::size_t> clickedBlob;
    const Rgb target { targets.red, targets.green, targets.blue };
    if (options.symbolAt) {
        const auto c = static_cast<int>(std::lround(options.symbolAt->column));
        const auto r = static_cast<int>(std::lround(options.symbolAt->row));
        // The nearest blob pixel within a few pixels of the click: a click may land in a hollow symbol.
        double nearest = 1e9;
        std::optional<std::size_t> clicked;
        for (int rr = std::max(r - 4, 0); rr <= std::min(r + 4, height - 1); ++rr)
            for (std::size_t i = rowStart[static_cast<std::size_t>(rr)];
                 i < rowStart[static_cast<std::size_t>(rr + 1)]; ++i) {
                const int cc = std::clamp(c, runs[i].left, runs[i].right);
                const double d = std::hypot(cc - c, rr - r);
                if (d <= 4.0 && d < nearest) {
                    nearest = d;
                    clicked = blobOf[i];
                }
            }
        // A blob of a symbol's size may still carry a piece of its line (a JPEG's line breaks into
        // pieces): unless other blobs look like it (symbols standing alone do), the square grown
        // from the click is the symbol when the blob reaches out of it by half its size or more.
        std::optional<PlacedSymbol> square;
        if (clicked && looksLikeSymbol(blobs[*clicked])
            && std::count_if(
                   blobs.begin(), blobs.end(), [&](const Blob &b) { return alike(b, blobs[*clicked]); })
                < 3) {
            square = symbolAround(mask, width, height, c, r);
            if (!square
                || (2 * blobs[*clicked].width() < 3 * square->symbol.width
                    && 2 * blobs[*clicked].height() < 3 * square->symbol.height))
                square.reset();
        }
        if (clicked && looksLikeSymbol(blobs[*clicked]) && !square)
            symbolBlob = clicked;
        else if (square) {
            clickedOnLine = square;
            clickedBlob = clicked;
        } else if (clicked) {
            clickedOnLine = symbolAround(mask, width, height, c, r);
            clickedBlob = clicked;
        }
    }
    // The symbol's cells that were its line where it was learnt: they say nothing of the shape.
    std::vector<std::uint8_t> care;
    std::optional<LearntSymbol> learnt;
    bool everyOneCut = false; // the symbol learnt from a blob the frame cuts, as every one is
    if (!symbolBlob && !clickedOnLine) {
        std::vector<bool> pieces(blobs.size(), false);
        for (std::size_t i = 0; i < blobs.size(); ++i)
            pieces[i] = looksLikeSymbol(blobs[i]) && linePiece(runs, blobs, i, rowStart, blobOf, height);
        // A symbol the plot's frame cuts is no model while whole ones are there.
        std::vector<bool> notWhole = pieces;
        for (std::size_t i = 0; i < blobs.size(); ++i)
            notWhole[i] = pieces[i]
                || (looksLikeSymbol(blobs[i])
                    && cutByFrame(
                        picture, mask, { blobs[i].left, blobs[i].top, blobs[i].right, blobs[i].bottom }));
        symbolBlob = typicalBlob(blobs, notWhole);
        if (!symbolBlob) {
            symbolBlob = typicalBlob(blobs, pieces);
            everyOneCut = symbolBlob.has_value();
        }
        // A click that found no symbol is not overruled.
        if (!symbolBlob && !options.symbolAt)
            learnt = symbolFromBumps(picture, runs, blobs, pieces, mask, target, progress.part(0.3, 0.3));
    }
    if (!symbolBlob && !clickedOnLine && !learnt) {
        found.leftOut = static_cast<int>(blobs.size());
        return found;
    }
    if (clickedOnLine) {
        found.symbol = clickedOnLine->symbol;
        const Blob &blob = blobs[*clickedBlob];
        const BlobGrid grid(picture, runs, blob, mask, target, 1, progress.part(0.3, 0.3));
        const std::vector<std::uint8_t> band
            = lineBand(grid, blob, found.symbol->width, found.symbol->height, progress.part(0.3, 0.3));
        if (!band.empty()) {
            care.assign(found.symbol->pixels.size(), 1);
            for (int y = 0; y < found.symbol->height; ++y)
                for (int x = 0; x < found.symbol->width; ++x) {
                    const int gx = clickedOnLine->left + x - grid.left();
                    const int gy = clickedOnLine->top + y - grid.top();
                    if (gx >= 0 && gy >= 0 && gx < grid.width() && gy < grid.height()
                        && band[static_cast<std::size_t>(gy * grid.width() + gx)] != 0)
                        care[static_cast<std::size_t>(y * found.symbol->width + x)] = 0;
                }
        }
    } else if (learnt) {
        found.symbol = learnt->symbol;
        care = learnt->care;
    } else {
        found.symbol = symbolOf(runs, blobs[*symbolBlob]);
        const Blob &b = blobs[*symbolBlob];
        if (everyOneCut)
            if (std::optional<MarkerSymbol> whole
                = mirroredSymbol(picture, mask, { b.left, b.top, b.right, b.bottom }))
                found.symbol = std::move(whole);
    }
    // The symbol as its markers share it, unless no blob was searched for the shape (each was of a
    // symbol's size or smaller: a better shape would find nothing more).
    const bool searched = measureBlobs(picture, runs, blobs, mask, target, *found.symbol, care, *found.symbol,
        found, progress.part(0.3, 0.65));
    if (std::optional<SharedSymbol> shared = searched
            ? sharedSymbol(mask, width, height, found.markers, *found.symbol, progress.part(0.65, 0.65))
            : std::nullopt) {
        MarkerFind again;
        again.symbol = shared->core;
        measureBlobs(picture, runs, blobs, mask, target, shared->core, {}, shared->most, again,
            progress.part(0.65, 1));
        found = std::move(again);
    }
    // A symbol the scan area's edge or an exclusion cuts is only partly seen: its centre moves towards
    // the part in view, so it is flagged split, with the larger σ, when a pixel of the colour next to
    // or under it lies where the region does not allow.
    if (!options.region.empty())
        for (Marker &m : found.markers) {
            const int left = static_cast<int>(std::floor(m.column - m.width / 2.0)) - 1;
            const int right = static_cast<int>(std::ceil(m.column + m.width / 2.0)) + 1;
            const int top = static_cast<int>(std::floor(m.row - m.height / 2.0)) - 1;
            const int bottom = static_cast<int>(std::ceil(m.row + m.height / 2.0)) + 1;
            bool cut = false;
            for (int r = std::max(0, top); r <= std::min(height - 1, bottom) && !cut; ++r) {
                const std::uint32_t *words = picture.row(r);
                for (int c = std::max(0, left); c <= std::min(width - 1, right) && !cut; ++c)
                    cut = !options.region.allows(c, r) && bands.matchesExactly(words[c]);
            }
            if (cut && (m.flags & kMarkerSplit) == 0) {
                m.flags |= kMarkerSplit;
                m.sigmaColumn = sigmaFor(m.width, true);
                m.sigmaRow = sigmaFor(m.height, true);
            }
        }
    // The symbol drawn beside a curve's name in the legend is no data point.
    const std::vector<bool> legend = legendSamples(picture, targets, found.markers);
    std::size_t kept = 0;
    for (std::size_t k = 0; k < found.markers.size(); ++k)
        if (!legend[k])
            found.markers[kept++] = found.markers[k];
    found.legend = static_cast<int>(found.markers.size() - kept);
    found.markers.resize(kept);
    std::sort(found.markers.begin(), found.markers.end(), [](const Marker &a, const Marker &b) {
        return a.column != b.column ? a.column < b.column : a.row < b.row;
    });
    return found;
}

} // namespace perimo
