// Tracking: column by column, every open track is given the run its prediction points at.
#include "trace/curve_tracks.h"

#include "trace/min_cost_assignment.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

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

    void addClean(const ColumnRun &run, unsigned flags)
    {
        bridgeTo(run.column, run.centre);
        const double thickness = std::max(1.0, (run.length() - std::fabs(slope)) / std::sqrt(1 + slope * slope));
        width = measured == 0 ? thickness : 0.8 * width + 0.2 * thickness;
        recent.push_back({ run.column, run.centre });
        if (recent.size() > kSlopePoints)
            recent.erase(recent.begin());
        fitSlope();
        track.points.push_back({ run.column, run.centre, kQuantum, cleanSigma(), flags });
        lastTop = run.top;
        lastBottom = run.bottom;
        ++measured;
    }

    // A point on a run this track shares: its own prediction held inside the run.
    void addJunction(const ColumnRun &run, unsigned flags)
    {
        const double row = std::clamp(predict(run.column), static_cast<double>(run.top),
            static_cast<double>(run.bottom));
        bridgeTo(run.column, row);
        track.points.push_back(
            { run.column, row, kQuantum, std::max(cleanSigma(), run.length() * kQuantum), flags | kTraceJunction });
        lastTop = run.top;
        lastBottom = run.bottom;
    }

    void start(const ColumnRun &run, unsigned flags)
    {
        recent.push_back({ run.column, run.centre });
        width = run.length();
        track.points.push_back({ run.column, run.centre, kQuantum, kQuantum, flags });
        lastTop = run.top;
        lastBottom = run.bottom;
        measured = 1;
    }

    // The cost of this run as the track's next, or kForbidden when it cannot be.
    double cost(const ColumnRun &run) const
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
        open = false;
    }
};

// Runs of a column that only one unmatched row keeps apart are one line with a flaw in it.
std::vector<ColumnRun> joinedRuns(const ColumnRun *first, const ColumnRun *end)
{
    std::vector<ColumnRun> out;
    for (const ColumnRun *run = first; run != end; ++run) {
        if (!out.empty() && run->top - out.back().bottom <= 2) {
            ColumnRun &joined = out.back();
            const double a = joined.length();
            const double b = run->length();
            joined.centre = (joined.centre * a + run->centre * b) / (a + b);
            joined.bottom = run->bottom;
        } else {
            out.push_back(*run);
        }
    }
    return out;
}

bool isClean(const TracePoint &p)
{
    return (p.flags & (kTraceBridged | kTraceJunction)) == 0;
}

// The tracks that make the curve: the longest first, then each long one (a second curve of the
// same colour, a large piece), and a shorter one only where it fills columns the kept ones leave.
CurveTrace chooseTracks(std::vector<Track> tracks)
{
    std::sort(tracks.begin(), tracks.end(), [](const Track &a, const Track &b) {
        return a.columns() != b.columns() ? a.columns() > b.columns() : a.first() < b.first();
    });
    CurveTrace out;
    if (tracks.empty())
        return out;
    const int longest = tracks.front().columns();
    std::vector<std::pair<int, int>> covered;
    for (Track &track : tracks) {
        const auto clean = std::count_if(track.points.begin(), track.points.end(), isClean);
        bool keep = false;
        if (track.columns() >= kLeastTrackColumns && 2 * clean >= track.columns()) {
            if (out.kept.empty() || 10 * track.columns() >= 3 * longest) {
                keep = true;
            } else if (20 * track.columns() >= longest) {
                int overlap = 0;
                for (const auto &[from, to] : covered)
                    overlap += std::max(0, std::min(to, track.last()) - std::max(from, track.first()) + 1);
                keep = 10 * overlap <= 3 * track.columns();
            }
        }
        if (keep) {
            covered.emplace_back(track.first(), track.last());
            out.kept.push_back(std::move(track));
        } else {
            out.leftOut.push_back(std::move(track));
        }
    }
    const auto byColumn = [](const Track &a, const Track &b) { return a.first() < b.first(); };
    std::sort(out.kept.begin(), out.kept.end(), byColumn);
    std::sort(out.leftOut.begin(), out.leftOut.end(), byColumn);
    return out;
}

} // namespace

CurveTrace traceCurve(const CurveRuns &runs)
{
    std::vector<Follower> followers;
    std::vector<std::size_t> open; // indexes into followers
    std::size_t next = 0;
    while (next < runs.size()) {
        const int column = runs[next].column;
        std::size_t end = next;
        while (end < runs.size() && runs[end].column == column)
            ++end;
        const std::vector<ColumnRun> columnRuns = joinedRuns(runs.data() + next, runs.data() + end);
        next = end;
        const unsigned several = columnRuns.size() > 1 ? kTraceSeveralRuns : 0u;

        // Tracks hidden for too long end here.
        std::erase_if(open, [&](std::size_t f) {
            if (column - followers[f].lastColumn() - 1 <= kMostBridgedColumns)
                return false;
            followers[f].close();
            return true;
        });

        // The least-cost pairing of the open tracks with this column's runs.
        std::vector<std::vector<double>> costs(open.size(), std::vector<double>(columnRuns.size()));
        for (std::size_t t = 0; t < open.size(); ++t)
            for (std::size_t r = 0; r < columnRuns.size(); ++r)
                costs[t][r] = followers[open[t]].cost(columnRuns[r]);
        const std::vector<int> pairing = minCostAssignment(costs, kAloneCost);

        // A track left without a run that reaches a run another track took shares it: a crossing.
        std::vector<int> runOf(pairing.begin(), pairing.end());
        std::vector<int> users(columnRuns.size(), 0);
        for (const int r : pairing)
            if (r >= 0)
                ++users[static_cast<std::size_t>(r)];
        std::vector<bool> ended(open.size(), false);
        for (std::size_t t = 0; t < open.size(); ++t) {
            if (pairing[t] >= 0)
                continue;
            const Follower &f = followers[open[t]];
            int best = -1;
            for (std::size_t r = 0; r < columnRuns.size(); ++r) {
                const ColumnRun &run = columnRuns[r];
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

        std::vector<bool> taken(columnRuns.size(), false);
        for (std::size_t t = 0; t < open.size(); ++t) {
            Follower &f = followers[open[t]];
            if (ended[t]) {
                f.close();
                continue;
            }
            if (runOf[t] < 0)
                continue;
            const auto r = static_cast<std::size_t>(runOf[t]);
            const ColumnRun &run = columnRuns[r];
            taken[r] = true;
            if (users[r] > 1 || run.length() > kWideRun * f.expectedLength() + 4)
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
            tracks.push_back(std::move(f.track));
    }
    return chooseTracks(std::move(tracks));
}

std::vector<CurveTrace> traceCurves(
    const Picture &picture, const std::vector<ScanTargets> &curves, const ScanRegion &region)
{
    std::vector<CurveTrace> out;
    for (const CurveRuns &runs : findColumnRuns(picture, curves, region))
        out.push_back(traceCurve(runs));
    return out;
}

} // namespace perimo
