// Dashed and dotted lines followed dash to dash in two dimensions.
#include "trace/dash_chains.h"

#include "trace/track_fits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <tuple>
#include <unordered_map>

namespace perimo {

namespace {

// A blob longer than this along its axis, or thicker, is a line or a mark, not a dash.
constexpr double kLongestDash = 60;
constexpr double kThickestDash = 12;
// The widest gap between a seed and the neighbour it starts a chain with, between their ends.
constexpr double kWidestSeedGap = 12;
// Dashes the tolerance lost: a chain goes on across up to this many periods.
constexpr int kMostLostPeriods = 2;
// The centres an end's lead is fitted to.
constexpr std::size_t kLeadPoints = 5;
// The fewest dashes of a piece of a chain (the flank of a steep curve, between two crests that no
// lead carries round); the pieces that meet, joined, have kLeastChainGaps gaps or more.
constexpr std::size_t kLeastPieceBlobs = 4;
// The most columns two chains that meet may share.
constexpr int kMostSharedColumns = 3;
// The blob index's cell, in pixels.
constexpr double kCell = 32;

struct Blob
{
    std::vector<std::size_t> runs; // indexes into the curve's runs, by column and down each column
    double area = 0;
    double x = 0, y = 0; // the centre, in picture pixels
    double length = 1, thickness = 1; // along its longest axis, and across it
    double axisX = 1, axisY = 0;
    int first = 0, last = 0; // columns
    bool dashLike = false;
};

double distance(double ax, double ay, double bx, double by)
{
    return std::hypot(ax - bx, ay - by);
}

// The runs that touch (8-connected, in neighbouring columns) as blobs, with their shape.
std::vector<Blob> blobsOf(const CurveRuns &runs)
{
    const std::size_t n = runs.size();
    std::vector<std::size_t> parent(n);
    std::iota(parent.begin(), parent.end(), std::size_t { 0 });
    const auto find = [&](std::size_t i) {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    };
    for (std::size_t a = 0; a < n;) {
        std::size_t b = a;
        while (b < n && runs[b].column == runs[a].column)
            ++b;
        std::size_t e = b;
        while (e < n && runs[e].column == runs[a].column + 1)
            ++e;
        std::size_t j = b;
        for (std::size_t i = a; i < b && j < e; ++i) {
            while (j < e && runs[j].bottom < runs[i].top - 1)
                ++j;
            for (std::size_t k = j; k < e && runs[k].top <= runs[i].bottom + 1; ++k)
                parent[find(k)] = find(i);
        }
        a = b;
    }
    struct Sums
    {
        double a = 0, x = 0, y = 0, xx = 0, xy = 0, yy = 0;
    };
    std::vector<Blob> blobs;
    std::vector<Sums> sums;
    std::vector<std::size_t> index(n, std::numeric_limits<std::size_t>::max());
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t root = find(i);
        if (index[root] == std::numeric_limits<std::size_t>::max()) {
            index[root] = blobs.size();
            blobs.emplace_back();
            blobs.back().first = runs[i].column;
            sums.emplace_back();
        }
        Blob &blob = blobs[index[root]];
        Sums &s = sums[index[root]];
        blob.runs.push_back(i);
        blob.last = runs[i].column;
        const double length = runs[i].length();
        const double x = runs[i].column;
        const double y = runs[i].centre;
        s.a += length;
        s.x += length * x;
        s.y += length * y;
        s.xx += length * (x * x + 1.0 / 12);
        s.xy += length * x * y;
        s.yy += length * (y * y + length * length / 12);
    }
    for (std::size_t k = 0; k < blobs.size(); ++k) {
        Blob &blob = blobs[k];
        const Sums &s = sums[k];
        blob.area = s.a;
        blob.x = s.x / s.a;
        blob.y = s.y / s.a;
        const double cxx = std::max(0.0, s.xx / s.a - blob.x * blob.x);
        const double cyy = std::max(0.0, s.yy / s.a - blob.y * blob.y);
        const double cxy = s.xy / s.a - blob.x * blob.y;
        const double most = 0.5 * (cxx + cyy) + std::hypot(0.5 * (cxx - cyy), cxy);
        blob.length = std::max(1.0, std::sqrt(12 * most));
        blob.thickness = std::max(1.0, blob.area / blob.length);
        const double ax = cxy, ay = most - cxx;
        const double norm = std::hypot(ax, ay);
        if (norm > 1e-9) {
            blob.axisX = ax / norm;
            blob.axisY = ay / norm;
        } else if (cyy > cxx) {
            blob.axisX = 0;
            blob.axisY = 1;
        }
        // A dash or a dot is one stroke: a run per column, nearly everywhere (a letter's strokes
        // stand above each other).
        int columns = 0, several = 0;
        for (std::size_t r = 0; r < blob.runs.size();) {
            std::size_t q = r;
            while (q < blob.runs.size() && runs[blob.runs[q]].column == runs[blob.runs[r]].column)
                ++q;
            ++columns;
            several += q - r > 1 ? 1 : 0;
            r = q;
        }
        // A single pixel is no dash: lined up, those are as often another line's smeared edge (a
        // JPEG's colours bled around a line of another colour) as a thin dotted line's dots, and
        // the tracks link the gentle ones of those.
        blob.dashLike = 4 * several <= columns && blob.length <= kLongestDash
            && blob.thickness <= kThickestDash && blob.area >= 2;
    }
    return blobs;
}

// The dash-like blobs by cells of the picture, for the ones near a place.
class BlobIndex
{
public:
    explicit BlobIndex(const std::vector<Blob> &blobs)
        : m_blobs(blobs)
    {
        for (std::size_t i = 0; i < blobs.size(); ++i)
            if (blobs[i].dashLike)
                m_cells[key(cell(blobs[i].x), cell(blobs[i].y))].push_back(i);
    }

    // Each blob whose centre lies within `radius` of (x, y); `visit` returns false to stop.
    template <typename Visit> void near(double x, double y, double radius, Visit visit) const
    {
        for (long cx = cell(x - radius); cx <= cell(x + radius); ++cx)
            for (long cy = cell(y - radius); cy <= cell(y + radius); ++cy) {
                const auto it = m_cells.find(key(cx, cy));
                if (it == m_cells.end())
                    continue;
                for (const std::size_t i : it->second)
                    if (distance(m_blobs[i].x, m_blobs[i].y, x, y) <= radius && !visit(i))
                        return;
            }
    }

private:
    static long cell(double v) { return static_cast<long>(std::floor(v / kCell)); }
    static std::int64_t key(long cx, long cy)
    {
        return (static_cast<std::int64_t>(cx) << 32) ^ (cy & 0xffffffff);
    }

    const std::vector<Blob> &m_blobs;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> m_cells;
};

// A least-squares polynomial of 2 or 3 terms in t.
struct Lead
{
    double x[3] = {}, y[3] = {};

    double xAt(double t) const { return x[0] + x[1] * t + x[2] * t * t; }
    double yAt(double t) const { return y[0] + y[1] * t + y[2] * t * t; }
};

Lead fitLead(const std::vector<double> &t, const std::vector<double> &x, const std::vector<double> &y)
{
    const int terms = t.size() >= 3 ? 3 : 2;
    double a[3][5] = {};
    for (std::size_t k = 0; k < t.size(); ++k) {
        const double basis[3] = { 1, t[k], t[k] * t[k] };
        for (int i = 0; i < terms; ++i) {
            for (int j = 0; j < terms; ++j)
                a[i][j] += basis[i] * basis[j];
            a[i][3] += basis[i] * x[k];
            a[i][4] += basis[i] * y[k];
        }
    }
    double coefficient[2][3] = {};
    solveNormal<2>(a, terms, coefficient);
    Lead lead;
    std::copy(coefficient[0], coefficient[0] + 3, lead.x);
    std::copy(coefficient[1], coefficient[1] + 3, lead.y);
    return lead;
}

// A chain found, as a track, with its typical step along the line and its number of dashes.
struct Piece
{
    Track track;
    double period = 0;
    std::size_t blobs = 0;
};

class Linker
{
public:
    Linker(const CurveRuns &runs)
        : m_runs(runs)
        , m_blobs(blobsOf(runs))
        , m_index(m_blobs)
        , m_used(m_blobs.size(), false)
        , m_budget(4096 * static_cast<long>(m_blobs.size()) + 1000000)
    { }

    std::vector<Track> chains()
    {
        std::vector<std::size_t> seeds;
        for (std::size_t i = 0; i < m_blobs.size(); ++i)
            if (m_blobs[i].dashLike)
                seeds.push_back(i);
        std::sort(seeds.begin(), seeds.end(), [&](std::size_t a, std::size_t b) {
            return m_blobs[a].area != m_blobs[b].area ? m_blobs[a].area > m_blobs[b].area : a < b;
        });
        std::vector<Piece> out;
        for (const std::size_t seed : seeds) {
            if (m_budget <= 0)
                break;
            if (m_used[seed])
                continue;
            const std::size_t neighbour = seedNeighbour(seed);
            if (neighbour == m_blobs.size())
                continue;
            std::vector<std::size_t> chain { seed, neighbour };
            std::vector<int> periods { 1 };
            m_used[seed] = m_used[neighbour] = true;
            grow(chain, periods);
            std::reverse(chain.begin(), chain.end());
            std::reverse(periods.begin(), periods.end());
            grow(chain, periods);
            if (m_blobs[chain.front()].x > m_blobs[chain.back()].x) {
                std::reverse(chain.begin(), chain.end());
                std::reverse(periods.begin(), periods.end());
            }
            std::vector<std::size_t> dropped;
            double period = 0;
            if (accepted(chain, periods, dropped, period)) {
                for (const std::size_t i : dropped)
                    m_used[i] = false;
                out.push_back({ trackOf(chain), period, chain.size() });
            } else {
                for (const std::size_t i : chain)
                    m_used[i] = false;
            }
        }
        return joined(std::move(out));
    }

private:
    // The first drawn point of a track after `column`.
    static std::size_t onwardFrom(const Track &track, int column)
    {
        std::size_t i = static_cast<std::size_t>(std::max(0, column + 1 - track.first()));
        while (i + 1 < track.points.size() && (track.points[i].flags & kTraceBridged) != 0)
            ++i;
        return i;
    }

    // Chains that meet where a line turns on itself (a steep curve's crest, where each flank's lead
    // points past the other) or where something hid a few of its dashes: one ends within two steps
    // of where the next begins, further on in the columns, and they are of one thickness. The
    // columns between are bridged on the straight line, or where a crest's runs lie there, on
    // their middle. A joined chain of fewer than kLeastChainGaps gaps is none.
    std::vector<Track> joined(std::vector<Piece> chains) const
    {
        std::sort(chains.begin(), chains.end(),
            [](const auto &a, const auto &b) { return a.track.first() < b.track.first(); });
        std::vector<Track> out;
        std::vector<bool> taken(chains.size(), false);
        for (std::size_t i = 0; i < chains.size(); ++i) {
            if (taken[i])
                continue;
            Track track = std::move(chains[i].track);
            const double period = chains[i].period;
            std::size_t blobs = chains[i].blobs;
            for (bool more = true; more;) {
                more = false;
                std::size_t best = chains.size();
                double bestApart = 0;
                for (std::size_t j = i + 1; j < chains.size(); ++j) {
                    const Track &next = chains[j].track;
                    // The two may share a column or a few (a crest's blob reaching past the next
                    // flank's first dash): the next goes on after this one's last column.
                    if (taken[j] || next.first() < track.last() - kMostSharedColumns
                        || next.last() <= track.last() + 1)
                        continue;
                    const TracePoint &on = next.points[onwardFrom(next, track.last())];
                    if (next.first() > track.last() + 1
                            + 2 * static_cast<int>(std::ceil(std::max(period, chains[j].period))))
                        break;
                    const double apart = distance(on.column, on.row, track.last(), track.points.back().row);
                    if (apart > 2 * std::max(period, chains[j].period) + track.width + 2
                        || next.width > 2 * track.width + 1 || track.width > 2 * next.width + 1)
                        continue;
                    if (best == chains.size() || apart < bestApart) {
                        best = j;
                        bestApart = apart;
                    }
                }
                if (best == chains.size())
                    break;
                const Track &next = chains[best].track;
                const std::size_t onward = onwardFrom(next, track.last());
                const TracePoint a = track.points.back();
                const TracePoint &b = next.points[onward];
                // A crest between them is drawn (as a blob whose strokes stand above each other):
                // its runs there place the line.
                const double reach = 2 * std::max(period, chains[best].period) + track.width;
                const double high = std::min(a.row, b.row) - reach, low = std::max(a.row, b.row) + reach;
                for (int c = a.column + 1; c < b.column; ++c) {
                    const double t = static_cast<double>(c - a.column) / (b.column - a.column);
                    const int nearest = std::min(c - a.column, b.column - c);
                    const double spread = 0.5 + 0.1 * nearest;
                    TracePoint p { c, a.row + t * (b.row - a.row), kQuantum,
                        std::sqrt(a.sigmaRow * a.sigmaRow + spread * spread), kTraceBridged };
                    int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
                    const auto from = std::lower_bound(m_runs.begin(), m_runs.end(), c,
                        [](const ColumnRun &run, int column) { return run.column < column; });
                    for (auto it = from; it != m_runs.end() && it->column == c; ++it)
                        if (it->bottom >= high && it->top <= low) {
                            top = std::min(top, it->top);
                            bottom = std::max(bottom, it->bottom);
                        }
                    if (top <= bottom) {
                        p.row = 0.5 * (top + bottom);
                        p.sigmaRow = (bottom - top + 1) * kQuantum;
                        p.flags = 0;
                    }
                    track.points.push_back(p);
                }
                track.points.insert(
                    track.points.end(), next.points.begin() + static_cast<long>(onward), next.points.end());
                taken[best] = true;
                blobs += chains[best].blobs;
                more = true;
            }
            if (blobs >= static_cast<std::size_t>(kLeastChainGaps) + 1)
                out.push_back(std::move(track));
        }
        return out;
    }

    bool similar(const Blob &a, double thickness, double area) const
    {
        return a.thickness <= 2 * thickness + 1 && thickness <= 2 * a.thickness + 1 && a.area <= 4 * area + 3
            && area <= 4 * a.area + 3;
    }

    // The nearest blob to start a chain with: of about the seed's size, its end within a gap of the
    // seed's; where both are long, lying along their axes.
    std::size_t seedNeighbour(std::size_t seed)
    {
        const Blob &s = m_blobs[seed];
        std::size_t best = m_blobs.size();
        double bestGap = 0;
        m_index.near(s.x, s.y, 0.5 * s.length + kWidestSeedGap + 0.5 * kLongestDash, [&](std::size_t i) {
            if (--m_budget < 0)
                return false;
            const Blob &b = m_blobs[i];
            if (i == seed || m_used[i] || !similar(b, s.thickness, s.area))
                return true;
            const double d = distance(s.x, s.y, b.x, b.y);
            const double gap = d - 0.5 * (s.length + b.length);
            if (gap > kWidestSeedGap || d <= 0)
                return true;
            const auto across = [&](const Blob &k) {
                return k.length >= 2 * k.thickness + 1
                    && std::fabs((b.x - s.x) * k.axisX + (b.y - s.y) * k.axisY) < 0.7 * d;
            };
            if (across(s) || across(b))
                return true;
            if (best == m_blobs.size() || gap < bestGap) {
                best = i;
                bestGap = gap;
            }
            return true;
        });
        return best;
    }

    // Lengthens the chain at its back while its lead finds the next blob.
    void grow(std::vector<std::size_t> &chain, std::vector<int> &periods)
    {
        double thickness = 0, area = 0;
        for (const std::size_t i : chain) {
            thickness += m_blobs[i].thickness;
            area += m_blobs[i].area;
        }
        for (;;) {
            if (m_budget <= 0)
                return;
            const std::size_t k = std::min(kLeadPoints, chain.size());
            std::vector<double> t(k), x(k), y(k);
            double at = 0;
            for (std::size_t j = 0; j < k; ++j) {
                const Blob &b = m_blobs[chain[chain.size() - 1 - j]];
                t[j] = at;
                x[j] = b.x;
                y[j] = b.y;
                if (j + 1 < k)
                    at -= periods[periods.size() - 1 - j];
            }
            const Lead lead = fitLead(t, x, y);
            const Blob &last = m_blobs[chain.back()];
            const Blob &before = m_blobs[chain[chain.size() - 2]];
            // The step (per period) over the chain's last few.
            std::vector<double> steps;
            for (std::size_t j = chain.size() - 1; j > 0 && steps.size() < kLeadPoints; --j) {
                const Blob &a = m_blobs[chain[j - 1]], &b = m_blobs[chain[j]];
                steps.push_back(distance(a.x, a.y, b.x, b.y) / periods[j - 1]);
            }
            const double step = median(steps);
            const double width = thickness / static_cast<double>(chain.size());
            const double size = area / static_cast<double>(chain.size());
            double reach = 0;
            for (int m = 1; m <= kMostLostPeriods; ++m)
                reach = std::max(reach, distance(lead.xAt(m), lead.yAt(m), last.x, last.y));
            reach += 2 + 0.5 * width + 0.2 * kMostLostPeriods * step;
            std::size_t best = m_blobs.size();
            int bestPeriods = 0;
            double bestCost = 0;
            m_index.near(last.x, last.y, reach, [&](std::size_t i) {
                if (--m_budget < 0)
                    return false;
                const Blob &b = m_blobs[i];
                if (m_used[i] || !similar(b, width, size))
                    return true;
                // On, not back.
                if ((b.x - last.x) * (last.x - before.x) + (b.y - last.y) * (last.y - before.y) <= 0)
                    return true;
                for (int m = 1; m <= kMostLostPeriods; ++m) {
                    const double miss = distance(b.x, b.y, lead.xAt(m), lead.yAt(m));
                    const double tolerance = 1 + 0.5 * width + 0.2 * m * step;
                    if (miss > tolerance)
                        continue;
                    const double cost = miss / tolerance + 0.5 * (m - 1);
                    if (best == m_blobs.size() || cost < bestCost) {
                        best = i;
                        bestPeriods = m;
                        bestCost = cost;
                    }
                }
                return true;
            });
            if (best == m_blobs.size())
                return;
            m_used[best] = true;
            chain.push_back(best);
            periods.push_back(bestPeriods);
            thickness += m_blobs[best].thickness;
            area += m_blobs[best].area;
        }
    }

    // A dashed or dotted line: enough gaps, three in four of one step (along the line, or across the
    // columns where the dashes are spaced by columns), dashes at most four gaps long, never turning
    // back, over enough columns. Its ends are cut back to its last step of the pattern; `dropped`
    // gets what is cut.
    bool accepted(std::vector<std::size_t> &chain, std::vector<int> &periods,
        std::vector<std::size_t> &dropped, double &period)
    {
        if (chain.size() < kLeastPieceBlobs)
            return false;
        const auto stepsOf = [&](const std::vector<std::size_t> &c, const std::vector<int> &p) {
            std::vector<double> along, across;
            for (std::size_t i = 1; i < c.size(); ++i) {
                const Blob &a = m_blobs[c[i - 1]], &b = m_blobs[c[i]];
                along.push_back(distance(a.x, a.y, b.x, b.y) / p[i - 1]);
                across.push_back((b.x - a.x) / p[i - 1]);
            }
            return std::pair { along, across };
        };
        std::vector<double> along, across;
        std::tie(along, across) = stepsOf(chain, periods);
        const double typicalAlong = median(along), typicalAcross = median(across);
        const auto fits = [&](std::size_t i) {
            return std::fabs(along[i] - typicalAlong) <= typicalAlong / 3 + 1
                || (typicalAcross >= 2 && std::fabs(across[i] - typicalAcross) <= typicalAcross / 3 + 1);
        };
        // The ends cut back to the pattern.
        for (int k = 0; k < kMostLostPeriods && !along.empty() && !fits(along.size() - 1); ++k) {
            dropped.push_back(chain.back());
            chain.pop_back();
            periods.pop_back();
            along.pop_back();
            across.pop_back();
        }
        for (int k = 0; k < kMostLostPeriods && !along.empty() && !fits(0); ++k) {
            dropped.push_back(chain.front());
            chain.erase(chain.begin());
            periods.erase(periods.begin());
            along.erase(along.begin());
            across.erase(across.begin());
        }
        if (chain.size() < kLeastPieceBlobs)
            return false;
        long regularAlong = 0, regularAcross = 0;
        for (std::size_t i = 0; i < along.size(); ++i) {
            regularAlong += std::fabs(along[i] - typicalAlong) <= typicalAlong / 3 + 1 ? 1 : 0;
            regularAcross += std::fabs(across[i] - typicalAcross) <= typicalAcross / 3 + 1 ? 1 : 0;
            if (across[i] < -2)
                return false;
        }
        const auto steps = static_cast<long>(along.size());
        // Spaced by columns: only where the columns' step is a few pixels (along a steep line it is
        // a fraction of one, which any blobs above each other match).
        if (4 * regularAlong < 3 * steps && (typicalAcross < 2 || 4 * regularAcross < 3 * steps))
            return false;
        std::vector<double> lengths, gaps;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            lengths.push_back(m_blobs[chain[i]].length);
            if (i > 0)
                gaps.push_back(std::max(0.0,
                    along[i - 1] * periods[i - 1]
                        - 0.5 * (m_blobs[chain[i - 1]].length + m_blobs[chain[i]].length)));
        }
        // Dashes at most six gaps long and a few pixels (a solid line crossed at regular steps is
        // none; a round pen's caps narrow a dashed line's gaps), and at least 0.15 of the
        // period: specks spaced out along another line (its smeared edge, in the blocks of a JPEG)
        // are no dotted line.
        if (median(lengths) > 6 * median(gaps) + 4 || median(lengths) < 0.15 * typicalAlong)
            return false;
        // Dashes of one size, few of them lost: a smeared line's edge, taken in blocks, is neither.
        std::vector<double> areas;
        for (const std::size_t i : chain)
            areas.push_back(m_blobs[i].area);
        const double typicalArea = median(areas);
        const auto sized = std::count_if(areas.begin(), areas.end(),
            [&](double a) { return a >= typicalArea / 1.5 - 1 && a <= 1.5 * typicalArea + 1; });
        const auto lost = std::count_if(periods.begin(), periods.end(), [](int m) { return m > 1; });
        if (4 * sized < 3 * static_cast<long>(areas.size()) || 4 * lost > steps)
            return false;
        period = typicalAlong;
        return m_blobs[chain.back()].last - m_blobs[chain.front()].first + 1 >= 16;
    }

    // The chain as a track, a point per column: the middle of the chain's runs there, or bridged.
    Track trackOf(const std::vector<std::size_t> &chain) const
    {
        int first = std::numeric_limits<int>::max(), last = std::numeric_limits<int>::min();
        std::vector<double> thickness;
        for (const std::size_t b : chain) {
            first = std::min(first, m_blobs[b].first);
            last = std::max(last, m_blobs[b].last);
            thickness.push_back(m_blobs[b].thickness);
        }
        const auto columns = static_cast<std::size_t>(last - first + 1);
        std::vector<int> top(columns, std::numeric_limits<int>::max());
        std::vector<int> bottom(columns, std::numeric_limits<int>::min());
        std::vector<int> count(columns, 0);
        std::vector<double> centre(columns, 0);
        std::vector<bool> mine(m_runs.size(), false);
        // Where the line through the chain's centres crosses each column, and how far from there a
        // run of the line may reach (half its run at that slope, and a little for a dash's bend):
        // a letter or a mark a dash touches lies beyond.
        std::vector<double> through(columns), reach(columns);
        const double width = median(thickness);
        for (std::size_t c = 0, k = 0; c < columns; ++c) {
            const double x = first + static_cast<double>(c);
            while (k + 2 < chain.size() && m_blobs[chain[k + 1]].x < x)
                ++k;
            const Blob &a = m_blobs[chain[k]], &b = m_blobs[chain[k + 1]];
            const double dx = b.x - a.x;
            const double slope = std::fabs(dx) > 0.5 ? (b.y - a.y) / dx : (b.y - a.y) / 0.5;
            through[c] = a.y + slope * (x - a.x);
            reach[c] = 0.5 * (std::fabs(slope) + width) + 1.5 + 0.1 * distance(a.x, a.y, b.x, b.y);
        }
        for (const bool any : { false, true })
            for (const std::size_t b : chain)
                for (const std::size_t r : m_blobs[b].runs) {
                    const ColumnRun &run = m_runs[r];
                    const auto c = static_cast<std::size_t>(run.column - first);
                    mine[r] = true;
                    const bool near = run.bottom >= through[c] - reach[c] && run.top <= through[c] + reach[c];
                    if (any ? count[c] != 0 || near : !near)
                        continue;
                    top[c] = std::min(top[c], run.top);
                    bottom[c] = std::max(bottom[c], run.bottom);
                    centre[c] = run.centre;
                    ++count[c];
                }
        // On a steep stretch a dash's first and last columns hold only part of the line's run there
        // (its cap, or a dash cut mid-column), whose middle lies toward the dash's own: those are
        // placed by their neighbours, as a gap's columns are.
        std::vector<int> owners(columns, 0);
        for (const std::size_t b : chain)
            for (int c = m_blobs[b].first; c <= m_blobs[b].last; ++c)
                ++owners[static_cast<std::size_t>(c - first)];
        for (const std::size_t b : chain) {
            const Blob &blob = m_blobs[b];
            if (blob.last - blob.first < 2 || std::fabs(blob.axisY) <= std::fabs(blob.axisX))
                continue;
            std::vector<double> length(static_cast<std::size_t>(blob.last - blob.first + 1), 0);
            for (const std::size_t r : blob.runs)
                length[static_cast<std::size_t>(m_runs[r].column - blob.first)] += m_runs[r].length();
            const double typical = median(std::vector<double>(length.begin() + 1, length.end() - 1));
            for (const int end : { blob.first, blob.last }) {
                const auto c = static_cast<std::size_t>(end - first);
                if (c > 0 && c + 1 < columns && owners[c] == 1
                    && length[static_cast<std::size_t>(end - blob.first)] < 0.75 * typical)
                    count[c] = 0;
            }
        }
        // Columns that hold runs of the colour that are not the chain's.
        std::vector<bool> several(columns, false);
        const auto from = std::lower_bound(
            m_runs.begin(), m_runs.end(), first, [](const ColumnRun &run, int c) { return run.column < c; });
        for (auto it = from; it != m_runs.end() && it->column <= last; ++it)
            if (!mine[static_cast<std::size_t>(it - m_runs.begin())])
                several[static_cast<std::size_t>(it->column - first)] = true;
        Track track;
        track.width = width;
        track.dashed = true;
        for (std::size_t c = 0; c < columns; ++c) {
            TracePoint p;
            p.column = first + static_cast<int>(c);
            p.sigmaColumn = kQuantum;
            if (count[c] == 0) {
                p.flags = kTraceBridged;
            } else {
                p.row = count[c] == 1 ? centre[c] : 0.5 * (top[c] + bottom[c]);
                p.flags = several[c] ? kTraceSeveralRuns : 0u;
            }
            track.points.push_back(p);
        }
        // The gaps on the straight line between their neighbours, and each point's spread by its
        // local slope (and, bridged, its distance to the nearest drawn point).
        std::vector<TracePoint> &p = track.points;
        for (std::size_t c = 0; c < columns;) {
            if (count[c] != 0) {
                ++c;
                continue;
            }
            std::size_t e = c;
            while (count[e] == 0)
                ++e;
            const TracePoint &a = p[c - 1], &b = p[e];
            for (std::size_t k = c; k < e; ++k) {
                const double t = static_cast<double>(k - c + 1) / static_cast<double>(e - c + 1);
                p[k].row = a.row + t * (b.row - a.row);
            }
            c = e;
        }
        for (std::size_t c = 0; c < columns; ++c) {
            const std::size_t a = c > 0 ? c - 1 : c, b = c + 1 < columns ? c + 1 : c;
            const double slope = b > a ? (p[b].row - p[a].row) / static_cast<double>(b - a) : 0;
            const double clean = kQuantum * std::sqrt(1 + slope * slope);
            p[c].sigmaRow = clean;
            if (count[c] == 0) {
                std::size_t nearest = 0;
                while (count[c - nearest] == 0 && count[c + nearest] == 0)
                    ++nearest;
                const double spread = 0.5 + 0.1 * static_cast<double>(nearest);
                p[c].sigmaRow = std::sqrt(clean * clean + spread * spread);
            }
        }
        return track;
    }

    const CurveRuns &m_runs;
    std::vector<Blob> m_blobs;
    BlobIndex m_index;
    std::vector<bool> m_used;
    long m_budget;
};

} // namespace

std::vector<Track> dashChains(const CurveRuns &runs)
{
    return Linker(runs).chains();
}

} // namespace perimo
