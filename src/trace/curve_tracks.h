// A curve's column runs linked into tracks, and the tracks that make the curve.
#pragma once

#include "trace/column_runs.h"

#include <cstddef>
#include <vector>

namespace perimo {

// What a traced point's position rests on, as bits.
enum TraceFlag : unsigned {
    kTraceBridged = 1, // no run: the curve is hidden here, the point lies between its neighbours
    kTraceJunction = 2, // the run holds more than this curve (a crossing): the point follows the track
    kTraceSeveralRuns = 4, // the column holds other runs of the same colour too
};

// One traced point: one per picture column of its track.
struct TracePoint
{
    int column = 0;
    double row = 0; // picture pixels from the top, pixel centres at whole numbers
    double sigmaColumn = 0; // standard uncertainties, in picture pixels
    double sigmaRow = 0;
    unsigned flags = 0;
};

struct Track
{
    std::vector<TracePoint> points; // column by column, left to right, none skipped
    double width = 1; // the line's thickness across it, in pixels
    bool dashed = false; // linked from the pieces of a dashed or dotted line

    int first() const { return points.front().column; }
    int last() const { return points.back().column; }
    int columns() const { return last() - first() + 1; }
};

struct CurveTrace
{
    std::vector<Track> kept; // the curve: its longest consistent tracks, by first column
    std::vector<Track> leftOut; // short isolated ones (a legend swatch, a letter, a tick, a blob)
    int noisyColumns = 0; // columns not linked: more runs and tracks than kMostLinkedInAColumn
};

// Links the runs (as findColumnRuns gives them) column by column into tracks: each track's next
// run is the one nearest the position its local slope predicts, chosen for all tracks of a column
// at once by the least total cost; a run two tracks reach (a crossing) is followed by both along
// their predictions, never averaged; a few columns without a run are bridged. Then keeps the tracks
// that make the curve and leaves out the short isolated ones. `others` are the runs of the other
// curves of the picture (in the same order): where one of them is drawn over this curve, the curve
// goes on beneath it. Each column is told to `progress`.
CurveTrace traceCurve(const CurveRuns &runs, const CurveRuns &others = {}, const WorkProgress &progress = {});

// Every curve of a picture traced, from one pass over its pixels. `hidden` holds, curve by curve,
// rectangles where the curve's line is drawn over by its own marks (its plot symbols): their runs,
// wider than the line, are left out and the track bridges them, so a symbol's arms do not pull it.
// The pass and each curve's linking are told to `progress`, which may stop them (WorkStopped).
std::vector<CurveTrace> traceCurves(const Picture &picture, const std::vector<ScanTargets> &curves,
    const ScanRegion &region = {}, const std::vector<std::vector<PixelRect>> &hidden = {},
    const WorkProgress &progress = {});

// Two kept tracks that share columns and lie on each other there are one line that the linking
// took in two (a dotted line's dots picked up again by a second track): they become one track, so
// the curve keeps one row a column and its rows run on along it. In each shared column the drawn
// point goes before a bridged one, the earlier track's first. Tracks that share columns apart (two
// curves of one colour) stay as they are. traceCurves does this last.
void joinOverlappingTracks(CurveTrace &trace);

// The columns that only left-out tracks cover (no kept one): lines of the curve's colour the trace
// did not take for the curve there, so a user is told when they are many.
int columnsLeftOutAlone(const CurveTrace &trace);

// Whether so much was left out that the user is told: 16 columns or more, and a tenth or
// more of the columns kept and left out together (a legend's swatch or a tick label is less), or,
// whatever the share, one left-out track of 16 columns or more beside no kept track that is mostly
// drawn and no level stroke (a stretch of the curve's own course that the trace could not join).
bool muchLeftOut(const CurveTrace &trace);

// How many columns without a run a track bridges before it ends.
inline constexpr int kMostBridgedColumns = 24;

// The most open tracks and runs one column links. Linking costs the cube of their number; a column
// beyond it holds far more than any figure's curves draw (paper grain or speckle that the tolerance
// lets in), so its runs are left out as noise and the tracks bridge it.
inline constexpr std::size_t kMostLinkedInAColumn = 128;

} // namespace perimo
