// Dashed and dotted lines followed in two dimensions, dash to dash along the line's own direction.
#pragma once

#include "trace/column_runs.h"
#include "trace/curve_tracks.h"

#include <vector>

namespace perimo {

// The dashed and dotted lines among a curve's runs. The runs that touch (in neighbouring columns)
// make blobs; each line is a chain of small blobs of about one size, each where the chain's last
// ones lead (along their bend and spacing, in both directions of the picture, so a steep flank
// whose dashes stand above each other in one column is followed as a gentle one), with gaps of one
// size along the line or across the columns, at least kLeastChainGaps of them. Each comes as a track
// (flag `dashed`), left to right with a point per column: a column's point lies in the middle of
// the chain's runs there, a column without one is bridged on the straight line between its
// neighbours (kTraceBridged). A chain through letters (blobs of several strokes a column), a vertical
// one (too few columns) and one that turns back are none. At most a bounded number of blobs is
// looked at, so speckle cannot make it slow.
std::vector<Track> dashChains(const CurveRuns &runs);

// The fewest gaps a chain has.
inline constexpr int kLeastChainGaps = 8;

} // namespace perimo
