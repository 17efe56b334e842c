// Traced points in the output's units, with their uncertainties, and the trace's CSV text.
#pragma once

#include "convert/pixel_mapping.h"
#include "trace/curve_tracks.h"

#include <array>
#include <string>
#include <vector>

namespace perimo {

// The axis range of the calibration dialog, as it converts the averaged curve: the leftmost
// traced column goes to x_min and the rightmost to x_max, the lowest point of all curves to y_min
// and the highest to y_max. RangeError when the traces span one column or one row, or hold nothing.
PixelMapping rangeUnits(const std::vector<CurveTrace> &traces, const std::array<double, 4> &range);

// One row of the trace output.
struct TraceRow
{
    double x = 0;
    double y = 0;
    double sigmaX = 0;
    double sigmaY = 0;
    unsigned flags = 0;
};

// The kept tracks' points in the mapping's units, track after track, each along its columns. The
// uncertainties go through the mapping's local scale, so a log axis or a tilt scales them rightly.
std::vector<TraceRow> traceRows(const CurveTrace &trace, const PixelMapping &mapping);

// The header line of the trace output, with its line end.
inline constexpr const char *kTraceHeader = "curve,x,y,sigma_x,sigma_y,flags\n";

// The flags as the output writes them: bridged, junction, several-runs, joined by '|'.
std::string flagsText(unsigned flags);

// The rows of one curve as CSV lines (no header), LF line ends, numbers in C locale.
std::string traceLines(const std::string &curve, const std::vector<TraceRow> &rows);

// The whole trace table: the header, then the rows of every curve with a track, numbered from 1 in
// their order.
std::string traceTable(const std::vector<CurveTrace> &traces, const PixelMapping &mapping);

} // namespace perimo
