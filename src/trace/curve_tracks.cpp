// Tracking: column by column, every open track is given the run its prediction points at.
#include "trace/curve_tracks.h"

#include "trace/frame_lines.h"
#include "trace/min_cost_assignment.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace perimo {

namespace {

// The points the local slope is fitted to.
constexpr std::size_t kSlopePoints = 6;
// A track shorter than this many columns is a mark, not a curve (a letter, a tick, a blob).
constexpr int kLeastTrackColumns = 16;
// A run this many times longer than the track's line (plus a few rows) holds something else too.
constexpr double kWideRun = 2.0;
// The cost of leaving a track or a run unpaired in a column.
constexpr double kAloneCost = 50.0;

const double kQuantum = 1.0 / std::sqrt(12.0); // a uniform spread over one pixel

// A run as the tracker sees it, with what lies beside it.
struct SeenRun : ColumnRun
{
    bool openAbove = false; // another curve's run adjoins it: this line may go on beneath
    bool openBelow = false;
    bool crossed = false; // joined across another curve drawn over this one
};

struct Clean
{
    int column;
    double row;
};

// A track while it is being followed.
struct Follower
{
    Track track;
    std::vector<Clean> recent; // the last clean points, for the slope
    double slope = 0; // rows per column
    double width = 1; // the line's thickness across it, in pixels
    int lastTop = 0; // the run of the last point of any kind
    int lastBottom = 0;
    int measured = 0; // points on a run of the track's own
    bool open = true;

    const Clean &clean() const { return recent.back(); }
    // Too few points of its own for its width to be the line's.
    bool young() const { return measured < static_cast<int>(kSlopePoints); }
    int lastColumn() const { return track.points.back().column; }

    double predict(int column) const { return clean().row + slope * (column - clean().column); }

    // The run a line of this slope and thickness leaves in one column.
    double expectedLength() const { return width * std::sqrt(1 + slope * slope) + std::fabs(slope); }

    double cleanSigma() const { return std::sqrt(kQuantum * kQuantum * (1 + slope * slope)); }

    void fitSlope()
    {
        const std::size_t n = recent.size();
        if (n < 2) {
            slope = 0;
            return;
        }
        double mc = 0, mr = 0;
        for (const Clean &p : recent) {
            mc += p.column;
            mr += p.row;
        }
        mc /= static_cast<double>(n);
        mr /= static_cast<double>(n);
        double scc = 0, scr = 0;
        for (const Clean &p : recent) {
            scc += (p.column - mc) * (p.column - mc);
            scr += (p.column - mc) * (p.row - mr);
        }
        slope = scc > 0 ? scr / scc : 0;
    }

    // The points of the columns hidden since the last one, on the straight line to the next.
    void bridgeTo(int column, double row)
    {
        const TracePoint before = track.points.back();
        const int gap = column - before.column;
        for (int c = before.column + 1; c < column; ++c) {
            const double t = static_cast<double>(c - before.column) / gap;
            const int nearest = std::min(c - before.column, column - c);
            const double spread = 0.5 + 0.1 * nearest;
            track.points.push_back({ c, before.row + t * (row - before.row), kQuantum,
                std::sqrt(cleanSigma() * cleanSigma() + spread * spread), kTraceBridged });
        }
    }

    void addClean(const SeenRun &run, unsigned flags)
    {
        bridgeTo(run.column, run.centre);
        const double thickness
            = std::max(1.0, (run.length() - std::fabs(slope)) / std::sqrt(1 + slope * slope));
        // A young track may be a line's round end, growing to the line's thickness: it takes the
        // thickest run so far, and follows the line's own once it has a few.
        width = measured == 0 ? thickness
            : young()         ? std::max(width, thickness)
                              : 0.8 * width + 0.2 * thickness;
        recent.push_back({ run.column, run.centre });
        if (recent.size() > kSlopePoints)
            recent.erase(recent.begin());
        fitSlope();
        track.points.push_back(
            { run.column, run.centre, kQuantum, cleanSigma(), flags | (run.crossed ? kTraceJunction : 0u) });
        lastTop = run.top;
        lastBottom = run.bottom;
        ++measured;
    }

    // A point on a run this track shares: its own prediction held inside the run (and inside the
    // other curve beside it, where the line goes on beneath that).
    void addJunction(const SeenRun &run, unsigned flags)
    {
        const double top = run.top - (run.openAbove ? expectedLength() : 0.0);
        const double bottom = run.bottom + (run.openBelow ? expectedLength() : 0.0);
        const double row = std::clamp(predict(run.column), top, bottom);
        bridgeTo(run.column, row);
        track.points.push_back({ run.column, row, kQuantum, std::max(cleanSigma(), run.length() * kQuantum),
            flags | kTraceJunction });
        lastTop = run.top;
        lastBottom = run.bottom;
    }

    void start(const SeenRun &run, unsigned flags)
    {
        recent.push_back({ run.column, run.centre });
        width = run.length();
        track.points.push_back({ run.column, run.centre, kQuantum, kQuantum, flags });
        lastTop = run.top;
        lastBottom = run.bottom;
        measured = 1;
    }

    // The cost of this run as the track's next, or kForbidden when it cannot be.
    double cost(const SeenRun &run) const
    {
        const int gap = run.column - lastColumn() - 1;
        const int span = run.column - clean().column;
        const double predicted = predict(run.column);
        const double outside = std::max({ 0.0, run.top - predicted, predicted - run.bottom });
        const double reach = 1.5 + (span - 1) * (0.25 + 0.1 * std::fabs(slope));
        const bool touching = gap == 0 && run.top <= lastBottom + 1 && run.bottom >= lastTop - 1;
        if (outside > reach && !touching)
            return kForbidden;
        return std::fabs(run.centre - predicted) + 0.25 * std::fabs(run.length() - expectedLength());
    }

    // Ends the track; a junction at its end rests on nothing of its own, so it goes.
    void close()
    {
        while (!track.points.empty() && (track.points.back().flags & kTraceJunction) != 0)
            track.points.pop_back();
        track.width = width;
        open = false;
    }
};

// Rows of one column that other curves' runs cover.
class OtherCurves
{
public:
    OtherCurves(const ColumnRun *first, const ColumnRun *end)
        : m_first(first)
        , m_end(end)
    { }

    // Every row from `from` to `to` but at most `slack` lies under another curve.
    bool cover(int from, int to, int slack) const
    {
        int uncovered = 0;
        int row = from;
        for (const ColumnRun *run = m_first; run != m_end && row <= to; ++run) {
            if (run->bottom < row)
                continue;
            if (run->top > to)
                break;
            uncovered += std::max(0, run->top - row);
            row = std::max(row, run->bottom + 1);
        }
        uncovered += std::max(0, to - row + 1);
        return uncovered <= slack;
    }

private:
    const ColumnRun *m_first;
    const ColumnRun *m_end;
};

// Runs of a column that only a flaw (one unmatched row) or another curve drawn over this one keeps
// apart are one line; a run that another curve's run adjoins may go on under it.
void joinedRuns(
    const ColumnRun *first, const ColumnRun *end, const OtherCurves &others, std::vector<SeenRun> &out)
{
    out.clear();
    for (const ColumnRun *run = first; run != end; ++run) {
        if (!out.empty()) {
            SeenRun &joined = out.back();
            const int gap = run->top - joined.bottom - 1;
            const bool crossed = gap > 1 && gap <= 12 && others.cover(joined.bottom + 1, run->top - 1, 1);
            if (gap <= 1 || crossed) {
                const double a = joined.length();
                const double b = run->length();
                joined.centre = (joined.centre * a + run->centre * b) / (a + b);
                joined.bottom = run->bottom;
                // Under the other curve lies this one's middle: its outer edges place it.
                if (crossed || joined.crossed) {
                    joined.crossed = true;
                    joined.centre = 0.5 * (joined.top + joined.bottom);
                }
                continue;
            }
        }
        SeenRun seen;
        static_cast<ColumnRun &>(seen) = *run;
        seen.openAbove = others.cover(run->top - 1, run->top - 1, 0);
        out.push_back(seen);
    }
    for (SeenRun &run : out)
        run.openBelow = others.cover(run.bottom + 1, run.bottom + 1, 0);
}

bool isClean(const TracePoint &p)
{
    return (p.flags & (kTraceBridged | kTraceJunction)) == 0;
}

// A track's end piece that a bridge joins to the rest and that is too short to be a curve on its own
// is a mark the track ran into before or after the curve (a tick label, a tick, a frame line): it
// becomes a track of its own, and the bridge between goes.
constexpr int kLeastLooseBridge = 4;

// A dashed or dotted line is bridged at every gap between its dashes: there a bridge counts as
// loose only when it is well longer than the line's own gaps.
int looseBridge(const Track &track)
{
    std::vector<int> gaps;
    for (std::size_t i = 0; i < track.points.size();) {
        if ((track.points[i].flags & kTraceBridged) == 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < track.points.size() && (track.points[j].flags & kTraceBridged) != 0)
            ++j;
        gaps.push_back(static_cast<int>(j - i));
        i = j;
    }
    if (gaps.size() < 8 || 30 * gaps.size() < static_cast<std::size_t>(track.columns()))
        return kLeastLooseBridge;
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
    const int typical = gaps[gaps.size() / 2];
    // Dashes leave gaps of one length; marks strewn along a track leave any.
    const auto regular
        = std::count_if(gaps.begin(), gaps.end(), [&](int g) { return std::abs(g - typical) <= 1; });
    if (5 * regular < 4 * static_cast<long>(gaps.size()))
        return kLeastLooseBridge;
    return std::max(kLeastLooseBridge, 2 * typical + 1);
}

std::vector<Track> splitLooseEnds(Track track)
{
    std::vector<Track> out;
    const std::size_t loose = static_cast<std::size_t>(looseBridge(track));
    const auto bridged = [](const TracePoint &p) { return (p.flags & kTraceBridged) != 0; };
    // The first bridge of at least kLeastLooseBridge columns after `from`, as [begin, end).
    const auto bridgeAfter = [&](std::size_t from) -> std::pair<std::size_t, std::size_t> {
        const std::vector<TracePoint> &p = track.points;
        for (std::size_t i = from; i < p.size();) {
            if (!bridged(p[i])) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < p.size() && bridged(p[j]))
                ++j;
            if (j - i >= loose)
                return { i, j };
            i = j;
        }
        return { p.size(), p.size() };
    };
    const auto cleanIn = [](auto first, auto last) { return std::count_if(first, last, isClean); };
    for (;;) {
        const auto [begin, end] = bridgeAfter(0);
        if (end >= track.points.size()
            || cleanIn(track.points.begin(), track.points.begin() + static_cast<long>(begin))
                >= kLeastTrackColumns)
            break;
        Track piece;
        piece.width = track.width;
        piece.points.assign(track.points.begin(), track.points.begin() + static_cast<long>(begin));
        out.push_back(std::move(piece));
        track.points.erase(track.points.begin(), track.points.begin() + static_cast<long>(end));
    }
    for (;;) {
        // The last long bridge.
        std::size_t begin = track.points.size(), end = begin;
        for (std::size_t from = 0;;) {
            const auto [b, e] = bridgeAfter(from);
            if (e >= track.points.size() && b >= track.points.size())
                break;
            begin = b;
            end = e;
            from = e;
        }
        if (end >= track.points.size()
            || cleanIn(track.points.begin() + static_cast<long>(end), track.points.end())
                >= kLeastTrackColumns)
            break;
        Track piece;
        piece.width = track.width;
        piece.points.assign(track.points.begin() + static_cast<long>(end), track.points.end());
        out.push_back(std::move(piece));
        track.points.erase(track.points.begin() + static_cast<long>(begin), track.points.end());
    }
    out.push_back(std::move(track));
    return out;
}

// The row a kept track leads to `column` beyond its end: a parabola through its last clean points
// (a curve bends under whatever hides it), a straight line when it has few of them.
double extrapolate(const Track &track, int column)
{
    const bool after = column > track.last();
    std::vector<const TracePoint *> end;
    for (std::size_t i = 0; i < track.points.size() && end.size() < 60; ++i) {
        const TracePoint &p = after ? track.points[track.points.size() - 1 - i] : track.points[i];
        if (isClean(p))
            end.push_back(&p);
    }
    if (end.size() < 2)
        return track.points.empty() ? 0 : (after ? track.points.back() : track.points.front()).row;
    // Least squares in u = column - the end's column, on 1, u and (with enough points) u².
    const double origin = end.front()->column;
    const int terms = end.size() >= 20 ? 3 : 2;
    double a[3][4] = {};
    for (const TracePoint *p : end) {
        const double u = p->column - origin;
        const double basis[3] = { 1, u, u * u };
        for (int i = 0; i < terms; ++i) {
            for (int j = 0; j < terms; ++j)
                a[i][j] += basis[i] * basis[j];
            a[i][3] += basis[i] * p->row;
        }
    }
    // Gaussian elimination; the basis is independent for distinct columns.
    double coefficient[3] = {};
    for (int i = 0; i < terms; ++i)
        for (int k = i + 1; k < terms; ++k) {
            const double f = a[k][i] / a[i][i];
            for (int j = i; j < 4; ++j)
                a[k][j] -= f * a[i][j];
        }
    for (int i = terms - 1; i >= 0; --i) {
        double sum = a[i][3];
        for (int j = i + 1; j < terms; ++j)
            sum -= a[i][j] * coefficient[j];
        coefficient[i] = sum / a[i][i];
    }
    const double u = column - origin;
    return coefficient[0] + coefficient[1] * u + coefficient[2] * u * u;
}

// Whether a short track carries on the kept tracks beside it: its ends lie where the nearest kept
// track on each side leads, or, where a kept track overlaps its end, on that track's row there. A
// legend's
// swatch in a gap of the curve lies elsewhere.
bool carriesOn(const Track &track, const std::vector<const Track *> &kept)
{
    const Track *before = nullptr;
    const Track *after = nullptr;
    for (const Track *k : kept) {
        if (k->first() < track.first() && k->last() < track.last() && (!before || k->last() > before->last()))
            before = k;
        if (k->last() > track.last() && k->first() > track.first() && (!after || k->first() < after->first()))
            after = k;
    }
    if (!before && !after)
        return false;
    // Within a few pixels, and half a line more, as a thick line's centre is less sure.
    const auto fits = [&](double expected, double row, int distance) {
        return std::fabs(expected - row) <= 3 + 0.5 * std::max(track.width, 1.0) + 0.15 * distance;
    };
    const auto rowAt = [](const Track &t, int column) {
        return t.points[static_cast<std::size_t>(column - t.first())].row;
    };
    // A track's last few points may have strayed as it ran into what ended it: its end meets the
    // kept track where any of its ten end columns does.
    constexpr int kEndColumns = 10;
    const auto meets = [&](const Track &k, bool atStart) {
        for (int i = 0; i < std::min(kEndColumns, track.columns()); ++i) {
            const int column = atStart ? track.first() + i : track.last() - i;
            const double row = rowAt(track, column);
            if (column >= k.first() && column <= k.last()
                    ? fits(rowAt(k, column), row, 0)
                    : fits(extrapolate(k, column), row, atStart ? column - k.last() : k.first() - column))
                return true;
        }
        return false;
    };
    return (!before || meets(*before, true)) && (!after || meets(*after, false));
}

// The tracks that make the curve: the longest first, then each long one (a second curve of the
// same colour, a large piece), and a shorter one only where it fills columns the kept ones leave
// and carries on the kept tracks beside it.
CurveTrace chooseTracks(std::vector<Track> tracks)
{
    std::sort(tracks.begin(), tracks.end(), [](const Track &a, const Track &b) {
        return a.columns() != b.columns() ? a.columns() > b.columns() : a.first() < b.first();
    });
    CurveTrace out;
    if (tracks.empty())
        return out;
    const int longest = tracks.front().columns();
    std::vector<bool> keep(tracks.size(), false);
    std::vector<const Track *> kept;
    // Again while a pass keeps more: a piece kept may be the neighbour a shorter one carries on.
    for (bool more = true; more;) {
        more = false;
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            const Track &track = tracks[i];
            const auto clean = std::count_if(track.points.begin(), track.points.end(), isClean);
            // Mostly bridged is a chain of marks, not a curve; a dotted line has a quarter of its own.
            const long least = looseBridge(track) > kLeastLooseBridge ? 4 : 2;
            if (keep[i] || track.columns() < kLeastTrackColumns || least * clean < track.columns())
                continue;
            if (kept.empty() || 10 * track.columns() >= 3 * longest) {
                keep[i] = true;
            } else if (20 * track.columns() >= longest) {
                int overlap = 0;
                for (const Track *k : kept)
                    overlap += std::max(
                        0, std::min(k->last(), track.last()) - std::max(k->first(), track.first()) + 1);
                keep[i] = 10 * overlap <= 3 * track.columns() && carriesOn(track, kept);
            }
            if (keep[i]) {
                kept.push_back(&track);
                more = true;
            }
        }
    }
    for (std::size_t i = 0; i < tracks.size(); ++i)
        (keep[i] ? out.kept : out.leftOut).push_back(std::move(tracks[i]));
    const auto byColumn = [](const Track &a, const Track &b) { return a.first() < b.first(); };
    std::sort(out.kept.begin(), out.kept.end(), byColumn);
    std::sort(out.leftOut.begin(), out.leftOut.end(), byColumn);
    return out;
}

} // namespace

CurveTrace traceCurve(const CurveRuns &runs, const CurveRuns &others, const WorkProgress &progress)
{
    std::vector<Follower> followers;
    std::vector<std::size_t> open; // indexes into followers
    // Each column's working lists, kept from column to column so as not to be made anew.
    std::vector<SeenRun> columnRuns;
    std::vector<std::vector<double>> costs;
    std::vector<int> runOf, users;
    std::vector<bool> ended, taken;
    std::size_t next = 0;
    std::size_t other = 0;
    int noisy = 0;
    while (next < runs.size()) {
        progress.at(static_cast<double>(next) / static_cast<double>(runs.size()));
        const int column = runs[next].column;
        std::size_t end = next;
        while (end < runs.size() && runs[end].column == column)
            ++end;
        while (other < others.size() && others[other].column < column)
            ++other;
        std::size_t otherEnd = other;
        while (otherEnd < others.size() && others[otherEnd].column == column)
            ++otherEnd;
        joinedRuns(runs.data() + next, runs.data() + end,
            OtherCurves(others.data() + other, others.data() + otherEnd), columnRuns);
        next = end;
        const unsigned several = columnRuns.size() > 1 ? kTraceSeveralRuns : 0u;

        // Tracks hidden for too long end here.
        std::erase_if(open, [&](std::size_t f) {
            if (column - followers[f].lastColumn() - 1 <= kMostBridgedColumns)
                return false;
            followers[f].close();
            return true;
        });
        if (open.size() + columnRuns.size() > kMostLinkedInAColumn) {
            ++noisy;
            continue;
        }

        // The least-cost pairing of the open tracks with this column's runs.
        costs.resize(open.size());
        for (std::size_t t = 0; t < open.size(); ++t) {
            costs[t].resize(columnRuns.size());
            for (std::size_t r = 0; r < columnRuns.size(); ++r)
                costs[t][r] = followers[open[t]].cost(columnRuns[r]);
        }
        const std::vector<int> pairing = minCostAssignment(costs, kAloneCost);

        // A track left without a run that reaches a run another track took shares it: a crossing.
        runOf.assign(pairing.begin(), pairing.end());
        users.assign(columnRuns.size(), 0);
        for (const int r : pairing)
            if (r >= 0)
                ++users[static_cast<std::size_t>(r)];
        ended.assign(open.size(), false);
        for (std::size_t t = 0; t < open.size(); ++t) {
            if (pairing[t] >= 0)
                continue;
            const Follower &f = followers[open[t]];
            int best = -1;
            for (std::size_t r = 0; r < columnRuns.size(); ++r) {
                const SeenRun &run = columnRuns[r];
                const double predicted = f.predict(column);
                if (users[r] == 0 || costs[t][r] == kForbidden || predicted < run.top - 1.0
                    || predicted > run.bottom + 1.0)
                    continue;
                if (best < 0 || costs[t][r] < costs[t][static_cast<std::size_t>(best)])
                    best = static_cast<int>(r);
            }
            if (best < 0)
                continue;
            // Two tracks along one line, side by side at the same slope, are one curve followed
            // twice (a flaw split its line for a while): the younger one ends.
            bool twin = false;
            for (std::size_t u = 0; u < open.size(); ++u) {
                if (pairing[u] != best)
                    continue;
                const Follower &g = followers[open[u]];
                twin = twin
                    || (std::fabs(g.slope - f.slope) < 0.3
                        && std::fabs(g.predict(column) - f.predict(column)) < g.width + 1.5
                        && f.measured <= g.measured);
            }
            if (twin) {
                ended[t] = true;
                continue;
            }
            runOf[t] = best;
            ++users[static_cast<std::size_t>(best)];
        }

        taken.assign(columnRuns.size(), false);
        for (std::size_t t = 0; t < open.size(); ++t) {
            Follower &f = followers[open[t]];
            if (ended[t]) {
                f.close();
                continue;
            }
            if (runOf[t] < 0)
                continue;
            const auto r = static_cast<std::size_t>(runOf[t]);
            const SeenRun &run = columnRuns[r];
            taken[r] = true;
            const bool hiddenEnd
                = (run.openAbove || run.openBelow) && run.length() < f.expectedLength() - 0.5;
            // A young track's width is not yet the line's (a round end starts it one pixel thin), so
            // a run it alone reaches is never too wide for it.
            const bool wide = !f.young() && run.length() > kWideRun * f.expectedLength() + 4;
            if (users[r] > 1 || hiddenEnd || wide)
                f.addJunction(run, several);
            else
                f.addClean(run, several);
        }
        std::erase_if(open, [&](std::size_t f) { return !followers[f].open; });

        // A run no track reached starts one.
        for (std::size_t r = 0; r < columnRuns.size(); ++r) {
            if (taken[r])
                continue;
            followers.emplace_back();
            followers.back().start(columnRuns[r], several);
            open.push_back(followers.size() - 1);
        }
    }
    std::vector<Track> tracks;
    for (Follower &f : followers) {
        if (f.open)
            f.close();
        if (!f.track.points.empty())
            for (Track &t : splitLooseEnds(std::move(f.track)))
                tracks.push_back(std::move(t));
    }
    CurveTrace out = chooseTracks(std::move(tracks));
    out.noisyColumns = noisy;
    return out;
}

std::vector<CurveTrace> traceCurves(const Picture &picture, const std::vector<ScanTargets> &curves,
    const ScanRegion &region, const std::vector<std::vector<PixelRect>> &hidden, const WorkProgress &progress)
{
    // The picture's pass, then each curve's linking, told as shares of the whole.
    std::vector<CurveRuns> all = findColumnRuns(picture, curves, region, progress.part(0, 0.4));
    const double count = static_cast<double>(std::max<std::size_t>(curves.size(), 1));
    // The frame and grid where a curve's colour takes them are not the curve.
    for (std::size_t k = 0; k < all.size(); ++k) {
        progress.at(0.4 + 0.1 * static_cast<double>(k) / count);
        hideFrameLines(all[k], findFrameLines(all[k], picture.width(), picture.height()));
    }
    for (std::size_t k = 0; k < all.size() && k < hidden.size(); ++k) {
        if (hidden[k].empty())
            continue;
        const auto underMark = [&](const ColumnRun &run) {
            return std::any_of(hidden[k].begin(), hidden[k].end(), [&](const PixelRect &r) {
                return run.column >= r.left && run.column <= r.right && run.bottom >= r.top
                    && run.top <= r.bottom;
            });
        };
        all[k].erase(std::remove_if(all[k].begin(), all[k].end(), underMark), all[k].end());
    }
    // What every curve draws, column by column and down each column, sorted once; each curve's
    // "others" are the rest of it in the same order.
    std::vector<std::pair<ColumnRun, std::size_t>> drawn;
    if (all.size() > 1) {
        for (std::size_t j = 0; j < all.size(); ++j)
            for (const ColumnRun &run : all[j])
                drawn.push_back({ run, j });
        std::sort(drawn.begin(), drawn.end(), [](const auto &a, const auto &b) {
            return a.first.column != b.first.column ? a.first.column < b.first.column
                                                    : a.first.top < b.first.top;
        });
    }
    std::vector<CurveTrace> out;
    CurveRuns others;
    for (std::size_t k = 0; k < all.size(); ++k) {
        others.clear();
        for (const auto &[run, curve] : drawn)
            if (curve != k)
                others.push_back(run);
        out.push_back(traceCurve(all[k], others,
            progress.part(
                0.5 + 0.5 * static_cast<double>(k) / count, 0.5 + 0.5 * static_cast<double>(k + 1) / count)));
    }
    return out;
}

} // namespace perimo
