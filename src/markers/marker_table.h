// Markers in the output's units, with their uncertainties, and the markers' CSV text.
#pragma once

#include "convert/pixel_mapping.h"
#include "markers/marker_blobs.h"

#include <array>
#include <string>
#include <vector>

namespace perimo {

// The axis range as the calibration dialog converts the averaged curve: the leftmost marker of all
// curves goes to x_min and the rightmost to x_max, the lowest to y_min and the highest to y_max.
// RangeError when the markers stand in one column or one row, or there are none.
PixelMapping markerRangeUnits(const std::vector<MarkerFind> &finds, const std::array<double, 4> &range);

// One row of the markers output.
struct MarkerRow
{
    double x = 0;
    double y = 0;
    double sigmaX = 0;
    double sigmaY = 0;
    int size = 0; // the symbol's larger extent, in picture pixels
    unsigned flags = 0;
};

// The markers in the mapping's units, in the order found. The uncertainties go through the
// mapping's local scale, so a log axis or a tilt scales them rightly.
std::vector<MarkerRow> markerRows(const MarkerFind &find, const PixelMapping &mapping);

// The header line of the markers output, with its line end.
inline constexpr const char *kMarkerHeader = "curve,x,y,sigma_x,sigma_y,size,flags\n";

// The flags as the output writes them: split, on-line, joined by '|'.
std::string markerFlagsText(unsigned flags);

// The rows of one curve as CSV lines (no header), LF line ends, numbers in C locale.
std::string markerLines(const std::string &curve, const std::vector<MarkerRow> &rows);

} // namespace perimo
