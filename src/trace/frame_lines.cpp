// The frame and grid found by shape among a curve's pixels: long thin stretches along rows and
// columns, kept where they meet at corners or run from one side of the frame to the other.
#include "trace/frame_lines.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace perimo {

namespace {

// Pieces of a line a few pixels apart (where a smeared picture lets some of its pixels fall out of
// the colour, or a tick darkens it) are one line; a line fills at least this share of its length.
constexpr int kLeastGap = 8;
constexpr double kLeastFill = 0.66;

// A stretch of a curve's pixels along one row (or column): `at` is the row, [from, to] the columns.
struct Stretch
{
    int at, from, to;
};

// Stretches of neighbouring rows that span nearly the same columns are one line, as thick as its rows
// (a curve running along a line for a while stays apart from it).
std::vector<StraightLine> linesOf(std::vector<Stretch> stretches, bool horizontal, int thickest)
{
    std::sort(stretches.begin(), stretches.end(),
        [](const Stretch &a, const Stretch &b) { return a.at != b.at ? a.at < b.at : a.from < b.from; });
    std::vector<StraightLine> growing, out;
    const auto finish = [&](const StraightLine &line) {
        if (line.far - line.near + 1 <= thickest)
            out.push_back(line);
    };
    for (const Stretch &s : stretches) {
        bool joined = false;
        for (StraightLine &line : growing) {
            if (line.far != s.at - 1)
                continue;
            const int overlap = std::min(line.to, s.to) - std::max(line.from, s.from) + 1;
            if (overlap < 0.8 * std::max(line.length(), s.to - s.from + 1))
                continue;
            line.far = s.at;
            line.from = std::min(line.from, s.from);
            line.to = std::max(line.to, s.to);
            joined = true;
            break;
        }
        if (!joined)
            growing.push_back({ horizontal, s.from, s.to, s.at, s.at });
        std::erase_if(growing, [&](const StraightLine &line) {
            if (line.far >= s.at - 1)
                return false;
            finish(line);
            return true;
        });
    }
    for (const StraightLine &line : growing)
        finish(line);
    return out;
}

bool within(int value, int low, int high, int slack)
{
    return value >= low - slack && value <= high + slack;
}

// Where an end of each lies on the other: which end of the horizontal line (0 its left, 1 its right)
// and of the vertical one (0 its top, 1 its bottom); -1 when they do not meet so.
std::pair<int, int> corner(const StraightLine &h, const StraightLine &v, int slack)
{
    const int hEnd = within(h.from, v.near, v.far, slack) ? 0 : within(h.to, v.near, v.far, slack) ? 1 : -1;
    const int vEnd = within(v.from, h.near, h.far, slack) ? 0 : within(v.to, h.near, h.far, slack) ? 1 : -1;
    return hEnd < 0 || vEnd < 0 ? std::pair { -1, -1 } : std::pair { hEnd, vEnd };
}

// Both ends lie on lines of the frame across it.
bool spansFrame(const StraightLine &line, const std::vector<const StraightLine *> &across, int slack)
{
    const auto endOn = [&](int end) {
        return std::any_of(across.begin(), across.end(), [&](const StraightLine *f) {
            return within(end, f->near, f->far, slack) && within(line.near, f->from, f->to, slack)
                && within(line.far, f->from, f->to, slack);
        });
    };
    return endOn(line.from) && endOn(line.to);
}

} // namespace

std::vector<StraightLine> findFrameLines(const CurveRuns &runs, int width, int height)
{
    if (runs.empty() || width <= 0 || height <= 0)
        return {};
    const int longRow = std::max(32, width / 5);
    const int longColumn = std::max(32, height / 5);
    // Shorter lines count only as the four sides of a box (a legend's).
    const int shortest = std::max(24, std::min(width, height) / 25);
    const int thickest = std::max(6, std::min(width, height) / 100);
    const int largestGap = std::max(kLeastGap, std::min(width, height) / 100);

    // Along each row: the columns it has a run in, gaps of a few columns let pass.
    std::vector<Stretch> rows, columns;
    std::vector<int> start(static_cast<std::size_t>(height), -1), last(static_cast<std::size_t>(height), -1),
        filled(static_cast<std::size_t>(height), 0);
    const auto closeRow = [&](int y) {
        const auto i = static_cast<std::size_t>(y);
        const int length = last[i] - start[i] + 1;
        if (length >= shortest && filled[i] >= kLeastFill * length)
            rows.push_back({ y, start[i], last[i] });
        start[i] = -1;
    };
    // Down each column: its runs, gaps of a few rows let pass.
    int columnStart = -1, columnLast = -1, columnFilled = 0, column = -1;
    const auto closeColumn = [&] {
        const int length = columnLast - columnStart + 1;
        if (columnStart >= 0 && length >= shortest && columnFilled >= kLeastFill * length)
            columns.push_back({ column, columnStart, columnLast });
        columnStart = -1;
        columnFilled = 0;
    };
    for (const ColumnRun &run : runs) {
        if (run.column != column) {
            closeColumn();
            column = run.column;
        }
        if (columnStart >= 0 && run.top - columnLast - 1 > largestGap)
            closeColumn();
        if (columnStart < 0)
            columnStart = run.top;
        columnLast = run.bottom;
        columnFilled += run.length();
        for (int y = std::max(run.top, 0); y <= std::min(run.bottom, height - 1); ++y) {
            const auto i = static_cast<std::size_t>(y);
            if (start[i] >= 0 && last[i] == run.column)
                continue;
            if (start[i] >= 0 && run.column - last[i] - 1 > largestGap)
                closeRow(y);
            if (start[i] < 0) {
                start[i] = run.column;
                filled[i] = 0;
            }
            last[i] = run.column;
            ++filled[i];
        }
    }
    closeColumn();
    for (int y = 0; y < height; ++y)
        if (start[static_cast<std::size_t>(y)] >= 0)
            closeRow(y);

    std::vector<StraightLine> horizontal = linesOf(std::move(rows), true, thickest);
    std::vector<StraightLine> vertical = linesOf(std::move(columns), false, thickest);
    const int slack = 3 + thickest / 2;
    // A box: four lines meeting at four corners, whatever their length (a curve draws none).
    std::vector<StraightLine> boxes;
    for (const StraightLine &top : horizontal)
        for (const StraightLine &left : vertical) {
            if (corner(top, left, slack) != std::pair { 0, 0 })
                continue;
            for (const StraightLine &right : vertical) {
                if (&right == &left || corner(top, right, slack) != std::pair { 1, 0 })
                    continue;
                for (const StraightLine &bottom : horizontal)
                    if (&bottom != &top && corner(bottom, left, slack) == std::pair { 0, 1 }
                        && corner(bottom, right, slack) == std::pair { 1, 1 }) {
                        for (const StraightLine *side : { &top, &left, &right, &bottom })
                            if (std::find(boxes.begin(), boxes.end(), *side) == boxes.end())
                                boxes.push_back(*side);
                    }
            }
        }
    std::erase_if(horizontal, [&](const StraightLine &l) { return l.length() < longRow; });
    std::erase_if(vertical, [&](const StraightLine &l) { return l.length() < longColumn; });
    // Lines joined at corners, horizontal ones first. A frame turns the same way at both ends of
    // each of its sides (a rectangle, a U, an L); a staircase (a step function drawn as the curve)
    // turns one way at one end and the other way at the next, and stays a curve.
    const std::size_t n = horizontal.size() + vertical.size();
    std::vector<std::size_t> group(n);
    for (std::size_t i = 0; i < n; ++i)
        group[i] = i;
    const auto root = [&](std::size_t i) {
        while (group[i] != i)
            i = group[i] = group[group[i]];
        return i;
    };
    // For each line and each of its ends: which way the line met there goes (+1/-1), 0 for none.
    std::vector<std::array<int, 2>> turn(n, { 0, 0 });
    std::vector<bool> staircase(n, false);
    for (std::size_t i = 0; i < horizontal.size(); ++i)
        for (std::size_t j = 0; j < vertical.size(); ++j) {
            const auto [hEnd, vEnd] = corner(horizontal[i], vertical[j], slack);
            if (hEnd < 0)
                continue;
            const std::size_t v = horizontal.size() + j;
            group[root(i)] = root(v);
            turn[i][static_cast<std::size_t>(hEnd)]
                = vEnd == 0 ? 1 : -1; // down from its top, up from its bottom
            turn[v][static_cast<std::size_t>(vEnd)]
                = hEnd == 0 ? 1 : -1; // right from its left end, left from its right
        }
    for (std::size_t i = 0; i < n; ++i)
        if (turn[i][0] != 0 && turn[i][0] == -turn[i][1])
            staircase[root(i)] = true;
    std::vector<bool> hFrame(horizontal.size(), false), vFrame(vertical.size(), false);
    for (std::size_t i = 0; i < n; ++i) {
        const bool frame = (turn[i][0] != 0 || turn[i][1] != 0) && !staircase[root(i)];
        if (i < horizontal.size())
            hFrame[i] = frame;
        else
            vFrame[i - horizontal.size()] = frame;
    }
    // A side the colour takes only in pieces, or that meets no corner of its own, still lies where
    // the frame's sides across it end.
    // (Only where no side was found there, so that a curve running along a side stays a curve.)
    std::vector<bool> hSide = hFrame, vSide = vFrame;
    const auto ends = [&](const StraightLine &side, const std::vector<StraightLine> &across,
                          const std::vector<bool> &frame, int end) {
        for (std::size_t k = 0; k < across.size(); ++k)
            if (frame[k] && within(end, across[k].near, across[k].far, slack)
                && within(side.near, across[k].from, across[k].to, slack))
                return false; // a side already there
        return true;
    };
    for (std::size_t i = 0; i < horizontal.size(); ++i)
        for (std::size_t j = 0; j < vertical.size(); ++j) {
            const StraightLine &h = horizontal[i], &v = vertical[j];
            if (!vFrame[j] || hFrame[i])
                continue;
            for (const int end : { v.from, v.to })
                if (within(end, h.near, h.far, slack) && ends(v, horizontal, hFrame, end))
                    hSide[i] = true;
        }
    for (std::size_t j = 0; j < vertical.size(); ++j)
        for (std::size_t i = 0; i < horizontal.size(); ++i) {
            const StraightLine &h = horizontal[i], &v = vertical[j];
            if (!hFrame[i] || vFrame[j])
                continue;
            for (const int end : { h.from, h.to })
                if (within(end, v.near, v.far, slack) && ends(h, vertical, vFrame, end))
                    vSide[j] = true;
        }
    hFrame = hSide;
    vFrame = vSide;
    std::vector<const StraightLine *> hSides, vSides;
    for (std::size_t i = 0; i < horizontal.size(); ++i)
        if (hFrame[i])
            hSides.push_back(&horizontal[i]);
    for (std::size_t j = 0; j < vertical.size(); ++j)
        if (vFrame[j])
            vSides.push_back(&vertical[j]);
    // Where the frame is not in the curve's colour, a grid still shows as three or more parallel
    // lines that start and end together (curves that are constant functions seldom do).
    const auto grid = [&](const std::vector<StraightLine> &lines, std::size_t i) {
        const auto together = std::count_if(lines.begin(), lines.end(), [&](const StraightLine &other) {
            return std::abs(other.from - lines[i].from) <= slack && std::abs(other.to - lines[i].to) <= slack;
        });
        return together >= 3;
    };
    std::vector<StraightLine> out = boxes;
    const auto add = [&](const StraightLine &line) {
        if (std::find(out.begin(), out.end(), line) == out.end())
            out.push_back(line);
    };
    for (std::size_t i = 0; i < horizontal.size(); ++i)
        if (hFrame[i] || spansFrame(horizontal[i], vSides, slack) || grid(horizontal, i))
            add(horizontal[i]);
    for (std::size_t j = 0; j < vertical.size(); ++j)
        if (vFrame[j] || spansFrame(vertical[j], hSides, slack) || grid(vertical, j))
            add(vertical[j]);
    return out;
}

void hideFrameLines(CurveRuns &runs, const std::vector<StraightLine> &lines)
{
    if (runs.empty() || lines.empty())
        return;
    // The runs of each column: [first[c], first[c + 1]).
    const int columns = runs.back().column + 1;
    std::vector<std::size_t> first(static_cast<std::size_t>(columns) + 1, 0);
    for (const ColumnRun &run : runs)
        ++first[static_cast<std::size_t>(run.column) + 1];
    for (std::size_t c = 1; c < first.size(); ++c)
        first[c] += first[c - 1];
    const auto inColumn = [&](int c, auto &&visit) {
        if (c < 0 || c >= columns)
            return;
        for (std::size_t i = first[static_cast<std::size_t>(c)]; i < first[static_cast<std::size_t>(c) + 1];
             ++i)
            visit(runs[i]);
    };
    std::vector<bool> drop(runs.size(), false);
    for (const StraightLine &line : lines) {
        const int top = line.near - 1, bottom = line.far + 1; // across, with the smear beside it
        if (line.horizontal) {
            for (int c = line.from; c <= line.to; ++c)
                inColumn(c, [&](ColumnRun &run) {
                    if (run.bottom < top || run.top > bottom)
                        return;
                    const bool above = run.top<top, below = run.bottom> bottom;
                    if (above && below)
                        return;
                    if (above)
                        run.bottom = top - 1;
                    else if (below)
                        run.top = bottom + 1;
                    else
                        drop[static_cast<std::size_t>(&run - runs.data())] = true;
                    // The side left is the curve's own; its middle places it.
                    if (above || below)
                        run.centre = 0.5 * (run.top + run.bottom);
                });
        } else {
            for (int c = top; c <= bottom; ++c)
                inColumn(c, [&](const ColumnRun &run) {
                    if (run.bottom >= line.from && run.top <= line.to)
                        drop[static_cast<std::size_t>(&run - runs.data())] = true;
                });
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (!drop[i])
            runs[kept++] = runs[i];
    runs.resize(kept);
}

} // namespace perimo
