// Tracking: column by column, every open track is given the run its prediction points at.
#include "trace/curve_tracks.h"

#include "trace/dash_chains.h"
#include "trace/frame_lines.h"
#include "trace/min_cost_assignment.h"
#include "trace/track_fits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <optional>

namespace perimo {

namespace {

// The points the local slope is fitted to.
constexpr std::size_t kSlopePoints = 6;
// A track shorter than this many columns is a mark, not a curve (a letter, a tick, a blob).
constexpr int kLeastTrackColumns = 16;
// A run this many times longer than the track's line (plus a few rows) holds something else too.
constexpr double kWideRun = 2.0;
// Beyond this many rows per column a run's length is mostly the slope's, not the pen's.
constexpr double kSteepSlope = 2.0;
// The cost of leaving a track or a run unpaired in a column.
constexpr double kAloneCost = 50.0;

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
    double lastStep = 0; // rows from the clean point before the last one, where they are neighbours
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

    // The slope a run stands for. On a steep stretch (a step beyond kSteepSlope; below it the fit's
    // lag is well within what a run may be) each column's run is tall and carries on the
    // run before it, and its step from the last point tells the slope there: the fit over the last
    // points lags where the curve bends from level to steep, and by it alone the run would be too
    // tall for the line (a junction, followed along a lagging prediction). The step is taken only
    // where it carries on the last point's run, the line already moved that way (a pixel or more) from
    // the point before, both the run's ends move the step's way, and the slope at
    // most doubles (and a few pixels) from one column to the next, as a drawn curve's does; a mark
    // standing on a level line (a tick, a letter, a symbol's arm) moves one end only, or far more.
    double slopeOf(const SeenRun &run) const
    {
        if (run.column != lastColumn() + 1 || clean().column != lastColumn())
            return slope;
        const double step = run.centre - clean().row;
        // A thin anti-aliased line keeps only the middle of each column's share at the tolerance, so
        // its runs need not touch: there each run is half the step or more, and the rows between
        // fewer than the step's half.
        const bool touches = run.top <= lastBottom + 1 && run.bottom >= lastTop - 1;
        const int apart = step > 0 ? run.top - lastBottom - 1 : lastTop - run.bottom - 1;
        if (!touches
            && (apart > 0.5 * std::fabs(step) || run.length() < 0.5 * std::fabs(step)
                || lastBottom - lastTop + 1 < 0.5 * std::fabs(step)))
            return slope;
        const bool staircase = (run.top - lastTop) * step > 0 && (run.bottom - lastBottom) * step > 0;
        if (!staircase || std::fabs(step) <= std::max(kSteepSlope, std::fabs(slope)))
            return slope;
        // A track's second point: the step is all it knows of its slope, taken where it is well
        // beyond what a smeared dot's edges give.
        if (recent.size() == 1)
            return std::fabs(step) > 2 * kSteepSlope ? step : slope;
        const double before = std::max(std::fabs(slope), std::fabs(lastStep));
        const bool onward = lastStep * step > 0 && std::fabs(lastStep) >= 1;
        return onward && std::fabs(step) <= 2 * before + 3 ? step : slope;
    }

    // The run a line of this thickness leaves in one column at `s` rows per column.
    double lengthAt(double s) const { return width * std::sqrt(1 + s * s) + std::fabs(s); }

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
            track.points.push_back({ c, before.row + t * (row - before.row), kQuantum,
                bridgedSigma(cleanSigma(), nearest), kTraceBridged });
        }
    }

    void addClean(const SeenRun &run, unsigned flags)
    {
        bridgeTo(run.column, run.centre);
        const double s = slopeOf(run);
        const auto thicknessOf
            = [&](double length) { return std::max(1.0, (length - std::fabs(s)) / std::sqrt(1 + s * s)); };
        const double thickness = thicknessOf(run.length());
        const bool steep = std::fabs(s) > kSteepSlope;
        // A track that starts on a steep stretch took its first run's whole length for its width:
        // with the slope known, that run is the pen's thickness and the slope's share.
        if (measured == 1 && steep)
            width = thicknessOf(width);
        // A young track may be a line's round end, growing to the line's thickness: it takes the
        // thickest run so far, and follows the line's own once it has a few. A steep run's length
        // is mostly the slope's, so it tells little of the pen: then the width keeps.
        if (young())
            width = measured == 0 ? thickness : std::max(width, thickness);
        else if (!steep)
            width = 0.8 * width + 0.2 * thickness;
        lastStep = clean().column == run.column - 1 ? run.centre - clean().row : slope;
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
        if (outside > reach && !touching && slopeOf(run) == slope)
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

// A parabola through a track's last clean points at one end (a curve bends under whatever hides
// it), a straight line when it has few of them, in u = column - the end's column.
struct EndFit
{
    double origin = 0;
    double coefficient[3] = {};

    double rowAt(int column) const
    {
        const double u = column - origin;
        return coefficient[0] + coefficient[1] * u + coefficient[2] * u * u;
    }
    double slopeAt(int column) const { return coefficient[1] + 2 * coefficient[2] * (column - origin); }
};

// Least squares on 1, u and (with `terms` 3) u², u = column - the first point's column.
EndFit fitPoints(const std::vector<const TracePoint *> &points, int terms)
{
    EndFit fit;
    fit.origin = points.front()->column;
    double a[3][4] = {};
    for (const TracePoint *p : points) {
        const double u = p->column - fit.origin;
        const double basis[3] = { 1, u, u * u };
        for (int i = 0; i < terms; ++i) {
            for (int j = 0; j < terms; ++j)
                a[i][j] += basis[i] * basis[j];
            a[i][3] += basis[i] * p->row;
        }
    }
    double coefficient[1][3] = {};
    solveNormal<1>(a, terms, coefficient);
    std::copy(coefficient[0], coefficient[0] + 3, fit.coefficient);
    return fit;
}

EndFit fitEnd(const Track &track, bool after, int columns = std::numeric_limits<int>::max(),
    std::size_t bending = 20, std::size_t most = 60)
{
    EndFit fit;
    std::vector<const TracePoint *> end;
    const std::size_t within
        = static_cast<std::size_t>(std::min<long>(columns, static_cast<long>(track.points.size())));
    for (std::size_t i = 0; i < within && end.size() < most; ++i) {
        const TracePoint &p = after ? track.points[track.points.size() - 1 - i] : track.points[i];
        if (isClean(p))
            end.push_back(&p);
    }
    if (end.size() < 2) {
        fit.coefficient[0]
            = track.points.empty() ? 0 : (after ? track.points.back() : track.points.front()).row;
        return fit;
    }
    return fitPoints(end, end.size() >= bending ? 3 : 2);
}

// The row a kept track leads to `column` beyond its end.
double extrapolate(const Track &track, int column)
{
    return fitEnd(track, column > track.last()).rowAt(column);
}

// Dashes and dots: short pieces that line up are one dashed or dotted line. The follower links a
// dash to the next only where its own slope leads there, and a dash or dot too short for a slope
// (or one that the tolerance keeps only in part) starts a piece of its own; here the pieces are
// linked from the longest on, each to the next one that its end leads to, so a chain's fit carries
// across its shortest dots. A chain is kept only as a line: of enough pieces, of one thickness, with
// gaps of one size; else its pieces stay as they were.
constexpr std::size_t kLeastDashGaps = 8;
// A chain's end is fitted over this many columns: a curve's bend over a few dots, not a long stretch.
constexpr int kDashFitColumns = 48;
// Dots are few there, and where the curve turns a line through them overshoots: a parabola from
// this many.
constexpr std::size_t kDashBendingPoints = 6;
// And over no more than this many points: long dashes give many in a few columns, and a tight bend
// is followed only near the end.
constexpr std::size_t kDashFitPoints = 12;

struct Chain
{
    Track track;
    std::vector<std::size_t> pieces;
};

// The stretches of a track's own points and the gaps bridged between them, along the line in
// pixels, in order: stretch, gap, stretch, ..., stretch.
std::vector<double> stretchesAndGaps(const Track &track)
{
    std::vector<double> out;
    const std::vector<TracePoint> &p = track.points;
    const auto bridged = [&](std::size_t i) { return (p[i].flags & kTraceBridged) != 0; };
    for (std::size_t i = 0; i < p.size();) {
        std::size_t j = i;
        while (j < p.size() && bridged(j) == bridged(i))
            ++j;
        // A gap runs from the point before it to the point after it.
        const std::size_t from = bridged(i) && i > 0 ? i - 1 : i;
        const std::size_t to = bridged(i) && j < p.size() ? j : j - 1;
        if (!bridged(i) || (i > 0 && j < p.size()))
            out.push_back(std::hypot(static_cast<double>(to - from), p[to].row - p[from].row)
                + (bridged(i) ? 0.0 : 1.0));
        i = j;
    }
    return out;
}

// The pattern of a dashed or dotted line: its typical gap and period (a dash and a gap), along it.
struct DashPattern
{
    double gap = 0;
    double period = 0;

    // A gap of the pattern, to within a third and a pixel, or with one or two whole periods more
    // (dashes the tolerance lost).
    bool fits(double g) const
    {
        const double lost = std::max(0.0, std::round((g - gap) / period));
        return lost <= 2 && std::fabs(g - gap - lost * period) <= gap / 3 + 1;
    }
};

// A dashed or dotted line: dashes of about one size with gaps of one size. Three gaps in four fit
// the pattern; the typical dash is at most four gaps long (a solid curve that other lines cross at
// regular steps, a grid's, is no dashed line) and none is longer than three periods (nor is a solid
// curve that runs into a label's letters).
std::optional<DashPattern> dashPattern(const Track &track)
{
    const std::vector<double> parts = stretchesAndGaps(track);
    std::vector<double> dashes, gaps;
    for (std::size_t i = 0; i < parts.size(); ++i)
        (i % 2 == 0 ? dashes : gaps).push_back(parts[i]);
    if (gaps.size() < kLeastDashGaps)
        return std::nullopt;
    const double dash = median(dashes);
    const DashPattern pattern { median(gaps), dash + median(gaps) };
    if (dash > 4 * pattern.gap + 2
        || *std::max_element(dashes.begin(), dashes.end()) > 3 * pattern.period + 2)
        return std::nullopt;
    const auto regular = std::count_if(gaps.begin(), gaps.end(), [&](double g) { return pattern.fits(g); });
    if (4 * regular < 3 * static_cast<long>(gaps.size()))
        return std::nullopt;
    return pattern;
}

// A chain ends at its last gap of the pattern: a piece beyond a gap that fits none (the curve's end
// run into a grid line or a label) is cut off again, as a track of its own.
void cutIrregularEnds(Track &chain, const DashPattern &pattern, std::vector<Track> &cut)
{
    const auto bridged = [](const TracePoint &p) { return (p.flags & kTraceBridged) != 0; };
    for (const bool atEnd : { true, false })
        for (int k = 0; k < 3; ++k) {
            std::vector<TracePoint> &p = chain.points;
            const std::size_t n = p.size();
            const auto at = [&](std::size_t i) -> TracePoint & { return atEnd ? p[n - 1 - i] : p[i]; };
            std::size_t dashEnd = 0;
            while (dashEnd < n && !bridged(at(dashEnd)))
                ++dashEnd;
            std::size_t gapEnd = dashEnd;
            while (gapEnd < n && bridged(at(gapEnd)))
                ++gapEnd;
            if (dashEnd == 0 || gapEnd >= n)
                break;
            const double gap
                = std::hypot(static_cast<double>(gapEnd - dashEnd + 1), at(gapEnd).row - at(dashEnd - 1).row);
            if (pattern.fits(gap))
                break;
            Track piece;
            piece.width = chain.width;
            if (atEnd) {
                piece.points.assign(p.end() - static_cast<long>(dashEnd), p.end());
                p.erase(p.end() - static_cast<long>(gapEnd), p.end());
            } else {
                piece.points.assign(p.begin(), p.begin() + static_cast<long>(dashEnd));
                p.erase(p.begin(), p.begin() + static_cast<long>(gapEnd));
            }
            cut.push_back(std::move(piece));
        }
}

// Most of a chain's own points lie in columns that hold other runs of the colour too: it runs through
// a label's letters (whose strokes stand above and below each other) or clutter, not along a line
// of its own.
bool amongOtherRuns(const Track &track)
{
    long drawn = 0, shared = 0;
    for (const TracePoint &p : track.points)
        if ((p.flags & kTraceBridged) == 0) {
            ++drawn;
            shared += (p.flags & kTraceSeveralRuns) != 0 ? 1 : 0;
        }
    return 2 * shared > drawn;
}

// Joins `piece` to the chain's end (after it or before it): the columns between lie on the chain's
// end fit, bent to meet the piece.
void joinPiece(Track &chain, const Track &piece, const EndFit &fit, bool after)
{
    // A piece with a direction of its own leads into the gap too: the two fits are blended across
    // it, each weighing most near its own side.
    const long own = std::count_if(piece.points.begin(), piece.points.end(), isClean);
    const EndFit pieceFit = own >= static_cast<long>(kDashBendingPoints)
        ? fitEnd(piece, !after, kDashFitColumns, kDashBendingPoints, kDashFitPoints)
        : fit;
    const EndFit &left = after ? fit : pieceFit;
    const EndFit &right = after ? pieceFit : fit;
    const int from = after ? chain.last() : piece.last();
    const int to = after ? piece.first() : chain.first();
    const auto blended = [&](int c) {
        const double t = static_cast<double>(c - from) / (to - from);
        return (1 - t) * left.rowAt(c) + t * right.rowAt(c);
    };
    const double fromRow = after ? chain.points.back().row : piece.points.back().row;
    const double toRow = after ? piece.points.front().row : chain.points.front().row;
    const double fromMiss = fromRow - blended(from);
    const double toMiss = toRow - blended(to);
    std::vector<TracePoint> between;
    const double sigma = chain.points.empty() ? kQuantum : chain.points.front().sigmaRow;
    for (int c = from + 1; c < to; ++c) {
        const double t = static_cast<double>(c - from) / (to - from);
        const int nearest = std::min(c - from, to - c);
        between.push_back({ c, blended(c) + (1 - t) * fromMiss + t * toMiss, kQuantum,
            bridgedSigma(sigma, nearest), kTraceBridged });
    }
    if (after) {
        chain.points.insert(chain.points.end(), between.begin(), between.end());
        chain.points.insert(chain.points.end(), piece.points.begin(), piece.points.end());
    } else {
        between.insert(between.begin(), piece.points.begin(), piece.points.end());
        chain.points.insert(chain.points.begin(), between.begin(), between.end());
    }
}

// A linked line's gaps bridged once more, now that both sides are known: on a parabola through the
// nearest dots on either side (four at most, from 24 columns), bent to meet the points either side,
// so a bridge follows the bend it lies in rather than one side's lead.
void bridgeAcrossDashes(Track &track)
{
    std::vector<TracePoint> &p = track.points;
    const auto bridged = [&](std::size_t i) { return (p[i].flags & kTraceBridged) != 0; };
    std::vector<const TracePoint *> near;
    for (std::size_t i = 1; i < p.size(); ++i) {
        if (!bridged(i))
            continue;
        std::size_t j = i;
        while (j < p.size() && bridged(j))
            ++j;
        if (j == p.size())
            break;
        near.clear();
        for (std::size_t k = i; k-- > 0 && near.size() < 4 && p[k].column >= p[i - 1].column - 24;)
            if (isClean(p[k]))
                near.push_back(&p[k]);
        const std::size_t before = near.size();
        std::reverse(near.begin(), near.end());
        for (std::size_t k = j; k < p.size() && near.size() < before + 4 && p[k].column <= p[j].column + 24;
             ++k)
            if (isClean(p[k]))
                near.push_back(&p[k]);
        if (before >= 2 && near.size() - before >= 2) {
            const EndFit fit = fitPoints(near, near.size() >= 5 ? 3 : 2);
            const TracePoint &a = p[i - 1];
            const TracePoint &b = p[j];
            const double missA = a.row - fit.rowAt(a.column);
            const double missB = b.row - fit.rowAt(b.column);
            for (std::size_t k = i; k < j; ++k) {
                const double t = static_cast<double>(p[k].column - a.column) / (b.column - a.column);
                p[k].row = fit.rowAt(p[k].column) + (1 - t) * missA + t * missB;
            }
        }
        i = j;
    }
}

// One pass of linking; `joined` tells whether it made or lengthened a chain.
std::vector<Track> linkPass(std::vector<Track> tracks, bool &joined)
{
    const std::size_t n = tracks.size();
    if (n < 2)
        return tracks;
    const auto cleanOf
        = [](const Track &t) { return std::count_if(t.points.begin(), t.points.end(), isClean); };
    std::vector<long> clean(n);
    for (std::size_t i = 0; i < n; ++i)
        clean[i] = cleanOf(tracks[i]);
    std::vector<std::size_t> byFirst(n), byLast(n), seeds(n);
    for (std::size_t i = 0; i < n; ++i)
        byFirst[i] = byLast[i] = seeds[i] = i;
    std::sort(byFirst.begin(), byFirst.end(),
        [&](std::size_t a, std::size_t b) { return tracks[a].first() < tracks[b].first(); });
    std::sort(byLast.begin(), byLast.end(),
        [&](std::size_t a, std::size_t b) { return tracks[a].last() < tracks[b].last(); });
    std::sort(seeds.begin(), seeds.end(), [&](std::size_t a, std::size_t b) {
        return clean[a] != clean[b] ? clean[a] > clean[b] : tracks[a].columns() > tracks[b].columns();
    });
    std::vector<bool> used(n, false);
    // Speckle that the tolerance lets in makes pieces by the thousand, each a seed that finds some
    // other speck to go on to: the linking looks at no more candidates than this, whatever the picture.
    long budget = 4096 * static_cast<long>(n) + 1000000;
    std::vector<Track> out;
    // The piece the chain's end leads to, or n.
    // A seed of one point has no direction yet: its next piece may lie at any slope up to 1.5.
    const auto nextPiece = [&](const Track &chain, bool after, bool aimless) {
        const EndFit fit = fitEnd(chain, after, kDashFitColumns, kDashBendingPoints, kDashFitPoints);
        const int end = after ? chain.last() : chain.first();
        std::size_t best = n;
        double bestCost = 0;
        const auto consider = [&](std::size_t i) {
            if (--budget < 0)
                return;
            const Track &piece = tracks[i];
            if (used[i] || piece.width > 2 * chain.width + 1 || chain.width > 2 * piece.width + 1)
                return;
            const int span = after ? piece.first() - end : end - piece.last();
            // Its near end where the chain leads, and (for a piece long enough to have a direction)
            // a few columns further in as well.
            const auto miss = [&](std::size_t k) {
                const TracePoint &p = after ? piece.points[k] : piece.points[piece.points.size() - 1 - k];
                const int reach = std::abs(p.column - end);
                return std::fabs(p.row - fit.rowAt(p.column))
                    - (1.5 + 0.5 * chain.width
                        + (aimless ? 1.5 : 0.1 * (1 + std::fabs(fit.slopeAt(p.column)))) * reach);
            };
            const std::size_t further = std::min<std::size_t>(piece.points.size() - 1, 8);
            double cost = std::fabs((after ? piece.points.front() : piece.points.back()).row
                              - fit.rowAt(after ? piece.first() : piece.last()))
                + 0.2 * span;
            if (miss(0) > 0 || (!aimless && further >= 2 && miss(further) > 0)) {
                // Or the two meet halfway: a piece with a direction of its own (a chain) leads
                // back to where the chain leads on.
                if (aimless || clean[i] < static_cast<long>(kDashBendingPoints))
                    return;
                const EndFit back
                    = fitEnd(piece, !after, kDashFitColumns, kDashBendingPoints, kDashFitPoints);
                const int middle = (end + (after ? piece.first() : piece.last())) / 2;
                const double apart = std::fabs(fit.rowAt(middle) - back.rowAt(middle));
                const double half = 0.5 * span;
                if (apart > 1.5 + 0.5 * chain.width
                        + 0.1 * half * (2 + std::fabs(fit.slopeAt(middle)) + std::fabs(back.slopeAt(middle))))
                    return;
                cost = apart + 0.2 * span;
            }
            if (best == n || cost < bestCost) {
                best = i;
                bestCost = cost;
            }
        };
        if (after) {
            auto it = std::upper_bound(byFirst.begin(), byFirst.end(), end,
                [&](int c, std::size_t i) { return c < tracks[i].first(); });
            for (; it != byFirst.end() && tracks[*it].first() <= end + 1 + kMostBridgedColumns; ++it)
                consider(*it);
        } else {
            auto it = std::lower_bound(byLast.begin(), byLast.end(), end,
                [&](std::size_t i, int c) { return tracks[i].last() < c; });
            while (it != byLast.begin()) {
                --it;
                if (tracks[*it].last() < end - 1 - kMostBridgedColumns)
                    break;
                consider(*it);
            }
        }
        return std::pair { best, fit };
    };
    for (const std::size_t seed : seeds) {
        if (budget <= 0)
            break;
        if (used[seed] || clean[seed] < 1)
            continue;
        Chain chain { tracks[seed], { seed } };
        used[seed] = true;
        long chainClean = clean[seed];
        for (const bool after : { true, false })
            for (;;) {
                const auto [next, fit] = nextPiece(chain.track, after, chainClean < 2);
                if (next == n)
                    break;
                joinPiece(chain.track, tracks[next], fit, after);
                used[next] = true;
                chain.pieces.push_back(next);
                chainClean += clean[next];
            }
        const std::optional<DashPattern> pattern = chain.pieces.size() >= 2 && !amongOtherRuns(chain.track)
            ? dashPattern(chain.track)
            : std::nullopt;
        if (pattern) {
            cutIrregularEnds(chain.track, *pattern, out);
            bridgeAcrossDashes(chain.track);
            chain.track.dashed = true;
            out.push_back(std::move(chain.track));
            joined = true;
        } else {
            for (const std::size_t i : chain.pieces)
                used[i] = false;
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!used[i])
            out.push_back(std::move(tracks[i]));
    return out;
}

// Where a curve bends most, a chain's end may lead past the next dot; the chains on either side of
// the bend, each with its own fit, then meet in the gap between them, and a second pass links them.
std::vector<Track> linkDashes(std::vector<Track> tracks)
{
    bool joined = true;
    for (int pass = 0; pass < 3 && joined; ++pass) {
        joined = false;
        tracks = linkPass(std::move(tracks), joined);
    }
    return tracks;
}

// Whether a short track carries on the kept tracks beside it: its ends lie where the nearest kept
// track on each side leads, or, where a kept track overlaps its end, on that track's row there. A
// legend's swatch in a gap of the curve lies elsewhere. Where the curve is broken into several
// pieces in a gap (a thick line cut at each crossing), the pieces carry on one another along one
// course: on a side where the kept track lies beyond other candidate pieces (`pending`), the track
// carries on when it leads to the nearest of them, which is then judged in turn, with this one kept.
bool carriesOn(
    const Track &track, const std::vector<const Track *> &kept, const std::vector<const Track *> &pending)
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
    // Within a few pixels, and half a line more, as a thick line's centre is less sure; on a steep
    // stretch a column's worth of the slope more, as two pieces' rows in one column differ by it.
    const auto fits = [&](double expected, double row, int distance, double slope) {
        return std::fabs(expected - row)
            <= 3 + 0.5 * std::max(track.width, 1.0) + 0.15 * distance + std::fabs(slope);
    };
    const auto rowAt = [](const Track &t, int column) {
        return t.points[static_cast<std::size_t>(column - t.first())].row;
    };
    // A track's last few points may have strayed as it ran into what ended it: its end meets the
    // kept track where any of its ten end columns does.
    constexpr int kEndColumns = 10;
    const auto meets = [&](const Track &k, bool atStart) {
        const EndFit own = fitEnd(track, !atStart, kEndColumns);
        for (int i = 0; i < std::min(kEndColumns, track.columns()); ++i) {
            const int column = atStart ? track.first() + i : track.last() - i;
            const double row = rowAt(track, column);
            const double slope = std::min(std::fabs(own.slopeAt(column)), 4.0 * std::max(track.width, 1.0));
            if (column >= k.first() && column <= k.last()
                    ? fits(rowAt(k, column), row, 0, slope)
                    : fits(extrapolate(k, column), row, atStart ? column - k.last() : k.first() - column, 0))
                return true;
        }
        return false;
    };
    // Over a long gap (a legend's box or an exclusion over the curve) the curve bends, and one end's
    // lead misses the other: the two ends, each led on by its own fit, meet halfway in the gap, as
    // a curve's two sides do and a swatch or a letter beside the curve does not.
    const auto meetHalfway = [&](const Track &k, bool atStart) {
        const int from = atStart ? k.last() : track.last();
        const int to = atStart ? track.first() : k.first();
        if (to - from <= kMostBridgedColumns)
            return false;
        const EndFit left = fitEnd(atStart ? k : track, true);
        const EndFit right = fitEnd(atStart ? track : k, false);
        const int middle = (from + to) / 2;
        const double half = 0.5 * (to - from);
        return std::fabs(left.rowAt(middle) - right.rowAt(middle)) <= 3 + 0.5 * std::max(track.width, 1.0)
            + 0.1 * half * (2 + std::fabs(left.slopeAt(middle)) + std::fabs(right.slopeAt(middle)));
    };
    const auto carries
        = [&](const Track &k, bool atStart) { return meets(k, atStart) || meetHalfway(k, atStart); };
    // The nearest candidate piece between the track and the kept one on that side, overlapping the
    // track little.
    const auto between = [&](const Track *k, bool atStart) -> const Track * {
        const Track *nearest = nullptr;
        for (const Track *q : pending) {
            if (q == &track)
                continue;
            const bool beside = atStart
                ? q->first() < track.first() && q->last() < track.last() && q->last() >= k->last()
                : q->last() > track.last() && q->first() > track.first() && q->first() <= k->first();
            const int overlap = atStart ? q->last() - track.first() + 1 : track.last() - q->first() + 1;
            if (!beside || 10 * overlap > 3 * std::min(q->columns(), track.columns()))
                continue;
            if (!nearest || (atStart ? q->last() > nearest->last() : q->first() < nearest->first()))
                nearest = q;
        }
        return nearest;
    };
    const auto side = [&](const Track *k, bool atStart) {
        if (!k || carries(*k, atStart))
            return true;
        const Track *q = between(k, atStart);
        return q && carries(*q, atStart);
    };
    // At least one side rests on a kept track itself.
    const bool keptBefore = before && carries(*before, true);
    const bool keptAfter = after && carries(*after, false);
    if (!keptBefore && !keptAfter)
        return false;
    return (keptBefore || side(before, true)) && (keptAfter || side(after, false));
}

// Mostly bridged is a chain of marks, not a curve; a dotted line has a quarter of its own.
bool mostlyDrawn(const Track &track)
{
    const auto clean = std::count_if(track.points.begin(), track.points.end(), isClean);
    const long least = track.dashed ? 8 : looseBridge(track) > kLeastLooseBridge ? 4 : 2;
    return least * clean >= track.columns();
}

// A straight level stroke: nine in ten of its drawn points within 2 px of one another (a legend's
// swatch, though a symbol drawn on it or its end's smear strays).
bool levelStroke(const Track &track)
{
    std::vector<double> rows;
    for (const TracePoint &p : track.points)
        if ((p.flags & kTraceBridged) == 0)
            rows.push_back(p.row);
    if (rows.empty())
        return false;
    std::sort(rows.begin(), rows.end());
    const std::size_t tenth = rows.size() / 10;
    return rows[rows.size() - 1 - tenth] - rows[tenth] <= 2;
}

// The tracks that make the curve: the longest first, then each long one (a second curve of the
// same colour, a large piece), and a shorter one only where it fills columns the kept ones leave
// and carries on the kept tracks beside it (or pieces that lead on to them). A long one that carries
// on nothing kept is not kept as a second curve when it is a level stroke under half the longest and
// under a tenth of the columns the colour spans, running beside the kept ones for under half its
// columns: a legend's swatch beyond the curve's broken end. Nor is a level stroke under a tenth of
// those columns the first kept (the curve itself left out, the swatch would be the whole of it).
CurveTrace chooseTracks(std::vector<Track> tracks)
{
    std::sort(tracks.begin(), tracks.end(), [](const Track &a, const Track &b) {
        return a.columns() != b.columns() ? a.columns() > b.columns() : a.first() < b.first();
    });
    CurveTrace out;
    if (tracks.empty())
        return out;
    const auto candidate
        = [](const Track &track) { return track.columns() >= kLeastTrackColumns && mostlyDrawn(track); };
    // The columns the curve's colour spans, ticks and letters too: about the plot's width.
    int from = tracks.front().first(), to = tracks.front().last();
    for (const Track &track : tracks) {
        from = std::min(from, track.first());
        to = std::max(to, track.last());
    }
    const int span = to - from + 1;
    std::vector<bool> keep(tracks.size(), false);
    std::vector<bool> can(tracks.size(), false);
    // A short level stroke (under a tenth of the colour's span) is a legend's swatch; worked out once
    // a track, as the choice below starts again after each track kept.
    std::vector<bool> swatch(tracks.size(), false);
    int longest = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        can[i] = candidate(tracks[i]);
        if (can[i]) {
            longest = std::max(longest, tracks[i].columns());
            swatch[i] = levelStroke(tracks[i]) && 10 * tracks[i].columns() < span;
        }
    }
    std::vector<const Track *> kept, pending;
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (can[i] && 20 * tracks[i].columns() >= longest)
            pending.push_back(&tracks[i]);
    const auto overlapWithKept = [&](const Track &track) {
        int overlap = 0;
        for (const Track *k : kept)
            overlap
                += std::max(0, std::min(k->last(), track.last()) - std::max(k->first(), track.first()) + 1);
        return overlap;
    };
    // Again from the longest after each one kept: a piece kept may be the neighbour a longer one
    // carries on, and that one goes before a shorter piece lying over the same columns. Pieces that
    // lead on through other pieces come only after every piece that carries on the kept tracks
    // themselves.
    const std::vector<const Track *> none;
    for (const bool throughPieces : { false, true })
        for (bool more = true; more;) {
            more = false;
            for (std::size_t i = 0; i < tracks.size(); ++i) {
                const Track &track = tracks[i];
                if (keep[i] || !can[i])
                    continue;
                if (kept.empty()) {
                    keep[i] = !swatch[i];
                } else if (20 * track.columns() >= longest) {
                    const int overlap = overlapWithKept(track);
                    const bool carries = 10 * overlap <= 3 * track.columns()
                        && carriesOn(track, kept, throughPieces ? pending : none);
                    const bool second = 10 * track.columns() >= 3 * longest
                        && (2 * track.columns() >= longest || 2 * overlap >= track.columns() || !swatch[i]);
                    keep[i] = carries || second;
                }
                if (keep[i]) {
                    kept.push_back(&track);
                    std::erase(pending, &track);
                    more = true;
                    break;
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

// Whether a point of a line `width` thick lies on the other track: in its columns and on its row
// there, within both lines' thickness and a pixel or so.
bool liesOn(const TracePoint &p, double width, const Track &other)
{
    return p.column >= other.first() && p.column <= other.last()
        && std::fabs(other.points[static_cast<std::size_t>(p.column - other.first())].row - p.row)
        <= width + other.width + 1.5;
}

// A track's own (not bridged) points, those in the other's columns, and those on it.
struct Alongside
{
    long drawn = 0, within = 0, on = 0;
};

Alongside alongside(const Track &track, const Track &other)
{
    Alongside out;
    for (const TracePoint &p : track.points) {
        if ((p.flags & kTraceBridged) != 0)
            continue;
        ++out.drawn;
        if (p.column < other.first() || p.column > other.last())
            continue;
        ++out.within;
        out.on += liesOn(p, track.width, other) ? 1 : 0;
    }
    return out;
}

// Whether most of a track's own points lie along one of the tracks.
bool along(const Track &track, const Track &other)
{
    const Alongside a = alongside(track, other);
    return 2 * a.on > a.drawn;
}

// Whether a third or more of a track's own points lie in the other's columns, and most of those
// along it.
bool alongWhereBoth(const Track &track, const Track &other)
{
    const Alongside a = alongside(track, other);
    return 3 * a.within >= a.drawn && 2 * a.on > a.within;
}

// A smeared line's edge takes the colour of another curve here and there, in pieces that line up
// along it as a dashed line's would: a dashed track of one curve that runs along a kept track of
// another (one not itself linked from dashes, or a longer one) is that curve's edge, and the curve
// is chosen again without it.
// The curve chosen again without the kept tracks `leaveOut` picks, which go to the left-out ones.
template <typename Pick> void chooseAgainWithout(CurveTrace &trace, Pick leaveOut)
{
    if (std::none_of(trace.kept.begin(), trace.kept.end(), leaveOut))
        return;
    std::vector<Track> out, rest;
    for (std::vector<Track> *list : { &trace.kept, &trace.leftOut })
        for (Track &track : *list)
            (list == &trace.kept && leaveOut(track) ? out : rest).push_back(std::move(track));
    const int noisy = trace.noisyColumns;
    trace = chooseTracks(std::move(rest));
    trace.noisyColumns = noisy;
    for (Track &track : out)
        trace.leftOut.push_back(std::move(track));
    std::sort(trace.leftOut.begin(), trace.leftOut.end(),
        [](const Track &a, const Track &b) { return a.first() < b.first(); });
}

// The share of a track's columns drawn (not bridged).
double inked(const Track &track)
{
    const auto drawn = std::count_if(track.points.begin(), track.points.end(),
        [](const TracePoint &p) { return (p.flags & kTraceBridged) == 0; });
    return static_cast<double>(drawn) / static_cast<double>(track.points.size());
}

void leaveOutEdgesOfOthers(std::vector<CurveTrace> &traces)
{
    for (std::size_t k = 0; k < traces.size(); ++k)
        chooseAgainWithout(traces[k], [&](const Track &track) {
            if (!track.dashed)
                return false;
            for (std::size_t j = 0; j < traces.size(); ++j)
                for (const Track &other : traces[j].kept)
                    if (j != k
                        && (!other.dashed || other.columns() > track.columns() || inked(other) > inked(track))
                        && alongWhereBoth(track, other))
                        return true;
            return false;
        });
}

// A grid of dotted or dashed lines in the curve's colour: three or more long level tracks of dashes
// (a fifth of the picture's width) that start and end together. (A grid of solid or mostly
// inked lines is the frame lines' to find; a single dotted level line may be a constant function.)
void leaveOutDashedGrids(std::vector<CurveTrace> &traces, int width)
{
    const int longest = std::max(32, width / 5);
    const int slack = std::max(8, width / 100);
    for (CurveTrace &trace : traces) {
        std::vector<const Track *> level;
        for (const std::vector<Track> *list : { &trace.kept, &trace.leftOut })
            for (const Track &track : *list) {
                if (track.columns() < longest || !(track.dashed || dashPattern(track)))
                    continue;
                const auto [low, high] = std::minmax_element(track.points.begin(), track.points.end(),
                    [](const TracePoint &a, const TracePoint &b) { return a.row < b.row; });
                if (high->row - low->row <= 2 + track.width)
                    level.push_back(&track);
            }
        if (level.size() < 3)
            continue;
        std::vector<const Track *> grid;
        for (const Track *a : level) {
            const auto together = std::count_if(level.begin(), level.end(), [&](const Track *b) {
                return std::abs(a->first() - b->first()) <= slack && std::abs(a->last() - b->last()) <= slack;
            });
            if (together >= 3)
                grid.push_back(a);
        }
        chooseAgainWithout(trace,
            [&](const Track &track) { return std::find(grid.begin(), grid.end(), &track) != grid.end(); });
    }
}

// Dashed and dotted lines followed in two dimensions (dashChains) where the tracks leave them: a
// steep flank's dashes stand above each other in a column, and a thick line's dots are each a
// track too short to lead anywhere. A chain with drawn points off the kept tracks (kLeastTrackColumns
// or more, and a quarter or more of its own) replaces the tracks along it, but for their parts beyond
// its ends, and the curve is chosen again; where that choice keeps none of the chains, nothing changes.
void addDashChains(CurveTrace &trace, const CurveRuns &runs)
{
    std::vector<Track> added;
    for (Track &chain : dashChains(runs)) {
        long own = 0, fresh = 0;
        for (const TracePoint &p : chain.points) {
            if (!isClean(p))
                continue;
            ++own;
            const bool onKept = std::any_of(trace.kept.begin(), trace.kept.end(),
                [&](const Track &k) { return liesOn(p, chain.width, k); });
            fresh += onKept ? 0 : 1;
        }
        if (fresh < kLeastTrackColumns || 4 * fresh < own)
            continue;
        bridgeAcrossDashes(chain);
        added.push_back(std::move(chain));
    }
    if (added.empty())
        return;
    // A track along a chain goes, but for its parts beyond the chain's ends.
    std::vector<Track> rest, replaced;
    for (const std::vector<Track> *list : { &trace.kept, &trace.leftOut })
        for (const Track &track : *list) {
            const auto chain
                = std::find_if(added.begin(), added.end(), [&](const Track &a) { return along(track, a); });
            if (chain == added.end()) {
                rest.push_back(track);
                continue;
            }
            for (const bool before : { true, false }) {
                Track part;
                part.width = track.width;
                for (const TracePoint &p : track.points)
                    if (before ? p.column < chain->first() : p.column > chain->last())
                        part.points.push_back(p);
                while (!part.points.empty() && !isClean(part.points.back()))
                    part.points.pop_back();
                while (!part.points.empty() && !isClean(part.points.front()))
                    part.points.erase(part.points.begin());
                if (!part.points.empty())
                    rest.push_back(std::move(part));
            }
            replaced.push_back(track);
        }
    rest.insert(rest.end(), added.begin(), added.end());
    CurveTrace again = chooseTracks(std::move(rest));
    const bool keepsOne = std::any_of(again.kept.begin(), again.kept.end(), [&](const Track &k) {
        return std::any_of(added.begin(), added.end(), [&](const Track &a) {
            return a.first() == k.first() && a.last() == k.last() && a.dashed == k.dashed
                && a.points.size() == k.points.size() && a.points.front().row == k.points.front().row;
        });
    });
    if (!keepsOne)
        return;
    again.noisyColumns = trace.noisyColumns;
    for (Track &track : replaced)
        again.leftOut.push_back(std::move(track));
    std::sort(again.leftOut.begin(), again.leftOut.end(),
        [](const Track &a, const Track &b) { return a.first() < b.first(); });
    trace = std::move(again);
}

} // namespace

CurveTrace traceCurve(const CurveRuns &runs, const CurveRuns &others, const WorkProgress &progress)
{
    std::vector<Follower> followers;
    std::vector<std::size_t> open; // indexes into followers
    // Each column's working lists, kept from column to column so as not to be made anew.
    std::vector<SeenRun> columnRuns;
    std::vector<double> costs; // open tracks by runs, row after row
    std::vector<int> pairing, runOf, users;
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
        const std::size_t runCount = columnRuns.size();
        costs.resize(open.size() * runCount);
        const auto costOf = [&](std::size_t t, std::size_t r) -> double & { return costs[t * runCount + r]; };
        for (std::size_t t = 0; t < open.size(); ++t)
            for (std::size_t r = 0; r < runCount; ++r)
                costOf(t, r) = followers[open[t]].cost(columnRuns[r]);
        minCostAssignment(costs.data(), open.size(), runCount, kAloneCost, pairing);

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
                if (users[r] == 0 || costOf(t, r) == kForbidden || predicted < run.top - 1.0
                    || predicted > run.bottom + 1.0)
                    continue;
                if (best < 0 || costOf(t, r) < costOf(t, static_cast<std::size_t>(best)))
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
            const bool wide = !f.young() && run.length() > kWideRun * f.lengthAt(f.slopeOf(run)) + 4;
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
    CurveTrace out = chooseTracks(linkDashes(std::move(tracks)));
    out.noisyColumns = noisy;
    addDashChains(out, runs);
    return out;
}

int columnsLeftOutAlone(const CurveTrace &trace)
{
    std::vector<std::pair<int, int>> kept;
    for (const Track &t : trace.kept)
        kept.emplace_back(t.first(), t.last());
    std::vector<int> alone;
    for (const Track &t : trace.leftOut)
        for (int c = t.first(); c <= t.last(); ++c)
            if (std::none_of(
                    kept.begin(), kept.end(), [&](const auto &k) { return c >= k.first && c <= k.second; }))
                alone.push_back(c);
    std::sort(alone.begin(), alone.end());
    return static_cast<int>(std::unique(alone.begin(), alone.end()) - alone.begin());
}

bool muchLeftOut(const CurveTrace &trace)
{
    const int alone = columnsLeftOutAlone(trace);
    int kept = 0;
    for (const Track &t : trace.kept)
        kept += t.columns();
    if (alone < kLeastTrackColumns)
        return false;
    if (10 * alone >= kept + alone)
        return true;
    // Whatever its share, a stretch of line as long as a curve's piece, mostly drawn and not a level
    // stroke (a legend's swatch, a bar's cap), left out where no kept track runs: the curve's own
    // course, most likely, that the trace could not join.
    return std::any_of(trace.leftOut.begin(), trace.leftOut.end(), [&](const Track &t) {
        if (t.columns() < kLeastTrackColumns || !mostlyDrawn(t) || levelStroke(t))
            return false;
        int own = 0;
        for (int c = t.first(); c <= t.last(); ++c)
            own += std::none_of(trace.kept.begin(), trace.kept.end(),
                       [&](const Track &k) { return c >= k.first() && c <= k.last(); })
                ? 1
                : 0;
        return own >= kLeastTrackColumns;
    });
}

void joinOverlappingTracks(CurveTrace &trace)
{
    std::vector<Track> &kept = trace.kept;
    for (std::size_t i = 0; i + 1 < kept.size();) {
        Track &a = kept[i];
        Track &b = kept[i + 1];
        const int from = b.first();
        const int to = std::min(a.last(), b.last());
        if (from > a.last()) {
            ++i;
            continue;
        }
        const auto at = [](Track &t, int column) -> TracePoint & {
            return t.points[static_cast<std::size_t>(column - t.first())];
        };
        int on = 0;
        for (int c = from; c <= to; ++c)
            on += std::fabs(at(a, c).row - at(b, c).row) <= a.width + b.width + 1.5 ? 1 : 0;
        if (2 * on <= to - from + 1) {
            ++i;
            continue;
        }
        for (int c = from; c <= to; ++c)
            if ((at(a, c).flags & kTraceBridged) != 0 && (at(b, c).flags & kTraceBridged) == 0)
                at(a, c) = at(b, c);
        if (b.last() > a.last())
            a.points.insert(a.points.end(), b.points.begin() + (a.last() - b.first() + 1), b.points.end());
        a.dashed = a.dashed || b.dashed;
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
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
    // What every curve draws, column by column and down each column; each curve's "others" are the
    // rest of it in the same order. Each curve's runs are in that order already, so they are merged
    // a column at a time. (Runs of two curves with the same top may come in either order: the rows
    // the others cover are the same.)
    std::vector<std::pair<ColumnRun, std::size_t>> drawn;
    if (all.size() > 1) {
        std::size_t total = 0;
        for (const CurveRuns &runs : all)
            total += runs.size();
        drawn.reserve(total);
        std::vector<std::size_t> at(all.size(), 0);
        for (;;) {
            int column = std::numeric_limits<int>::max();
            for (std::size_t j = 0; j < all.size(); ++j)
                if (at[j] < all[j].size())
                    column = std::min(column, all[j][at[j]].column);
            if (column == std::numeric_limits<int>::max())
                break;
            const std::size_t from = drawn.size();
            for (std::size_t j = 0; j < all.size(); ++j)
                for (; at[j] < all[j].size() && all[j][at[j]].column == column; ++at[j])
                    drawn.push_back({ all[j][at[j]], j });
            std::sort(drawn.begin() + static_cast<long>(from), drawn.end(),
                [](const auto &a, const auto &b) { return a.first.top < b.first.top; });
        }
    }
    std::vector<CurveTrace> out;
    CurveRuns others;
    for (std::size_t k = 0; k < all.size(); ++k) {
        others.clear();
        others.reserve(drawn.size());
        for (const auto &[run, curve] : drawn)
            if (curve != k)
                others.push_back(run);
        out.push_back(traceCurve(all[k], others,
            progress.part(
                0.5 + 0.5 * static_cast<double>(k) / count, 0.5 + 0.5 * static_cast<double>(k + 1) / count)));
    }
    leaveOutDashedGrids(out, picture.width());
    leaveOutEdgesOfOthers(out);
    for (CurveTrace &trace : out)
        joinOverlappingTracks(trace);
    return out;
}

} // namespace perimo
