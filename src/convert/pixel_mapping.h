// Picture positions in an output's units: pixels as they are, through reference points, or through
// the extent of what was found; and a position's uncertainty carried into those units.
#pragma once

#include "convert/reference_calibration.h"

#include <array>
#include <filesystem>
#include <functional>

namespace perimo {

// From a picture position (pixel centres at whole numbers) to the output's units.
using PixelMapping = std::function<AxisValues(PixelPoint)>;

// Picture pixels as they are: the column, and the row from the top.
PixelMapping pixelUnits();

// Through the reference-point calibration, linear or logarithmic, tilted or not.
PixelMapping calibratedUnits(const AxisCalibration &calibration);

// The reference points 基準点で変換 stored in the folder's PM.ini, when they were placed on a picture of
// this size (they fit no other); else pixels as they are.
PixelMapping storedUnits(const std::filesystem::path &folder, int width, int height);

// The axis range of the calibration dialog over what was found between columns left and right and
// rows top and bottom: left goes to x_min, right to x_max, bottom to y_min and top to y_max. The
// caller refuses an extent of one column or one row.
PixelMapping extentUnits(
    double left, double right, double top, double bottom, const std::array<double, 4> &range);

// Standard deviations of a position, given in pixels along the columns and the rows, in the mapping's
// units: through its local scale over one pixel each way, which a log axis or a tilt makes uneven.
struct AxisSigmas
{
    double x = 0;
    double y = 0;
};
AxisSigmas axisSigmas(const PixelMapping &mapping, PixelPoint at, double sigmaColumn, double sigmaRow);

} // namespace perimo
