// The plot's frame and grid among a curve's pixels: straight lines along rows and columns, found by their
// shape (long, thin, meeting at corners).
#pragma once

#include "trace/column_runs.h"

#include <vector>

namespace perimo {

struct StraightLine
{
    bool horizontal = true;
    int from = 0; // along the line: its first and last column (horizontal) or row (vertical)
    int to = 0;
    int near = 0; // across it: its first and last row (horizontal) or column (vertical)
    int far = 0;

    int length() const { return to - from + 1; }
    bool operator==(const StraightLine &) const = default;
};

// The frame or axis lines and the grid lines among a curve's runs, where its colour takes them: long
// straight stretches of its pixels along a row or a column (a fifth of the picture, a few pixels
// thick, at least two thirds filled) that meet at their ends as a frame's corners or the axes'
// corner do, turning the same way at both ends of each side (a staircase turns both ways and stays
// a curve), and the long lines that run from one of those sides to the opposite one (a grid). A
// curve that is a horizontal line inside the plot meets no corner and stays a curve. Shorter
// lines (from 1/25 of the picture) count only as the four sides of a box, a legend's.
std::vector<StraightLine> findFrameLines(const CurveRuns &runs, int width, int height);

// Takes the frame's and grid's pixels out of the curve's runs: on them the curve's own run is not
// distinguishable, and the trace bridges them as any hidden column. A run lying within a horizontal
// line goes; one that reaches beyond it on one side (the curve touching or running along the line)
// keeps only that side; one beyond it on both sides (the curve crossing it) stays. In a vertical
// line's columns every run on the line goes (the curve is bridged across it).
void hideFrameLines(CurveRuns &runs, const std::vector<StraightLine> &lines);

} // namespace perimo
