/*
 * Builds functions that turn a picture position into output values, and carries a position's
 * uncertainty through such a function. Each returned function keeps its own copy of the values it
 * needs, so it can outlive the builder's arguments. storedUnits chooses between the calibrated and
 * the plain pixel form.
 */
#include "convert/pixel_mapping.h"

#include "convert/reference_store.h"

#include <cmath>

namespace perimo {

PixelMapping pixelUnits()
{
    return [](PixelPoint p) { return AxisValues { p.column, p.row }; };
}

PixelMapping calibratedUnits(const AxisCalibration &calibration)
{
    return [calibration](PixelPoint p) { return calibration.atPixel(p); };
}

PixelMapping storedUnits(const std::filesystem::path &folder, int width, int height)
{
    const std::optional<StoredCalibration> stored = readStoredCalibration(folder);
    if (stored && stored->width == width && stored->height == height)
        return calibratedUnits(AxisCalibration(referencePoints(*stored)));
    return pixelUnits();
}

PixelMapping extentUnits(
    double left, double right, double top, double bottom, const std::array<double, 4> &range)
{
    // Columns 100 to 300 over a range of 0 to 10 give 0.05 a pixel, so column 200 maps to 5.
    const double xScale = (range[1] - range[0]) / (right - left);
    const double yScale = (range[3] - range[2]) / (bottom - top);
    return [=](PixelPoint p) {
        return AxisValues { range[0] + (p.column - left) * xScale, range[2] + (bottom - p.row) * yScale };
    };
}

AxisSigmas axisSigmas(const PixelMapping &mapping, PixelPoint at, double sigmaColumn, double sigmaRow)
{
    // Half a pixel to either side gives the change over one whole pixel centred on the position;
    // hypot then adds the column and row shares as independent errors.
    const AxisValues right = mapping({ at.column + 0.5, at.row });
    const AxisValues left = mapping({ at.column - 0.5, at.row });
    const AxisValues down = mapping({ at.column, at.row + 0.5 });
    const AxisValues up = mapping({ at.column, at.row - 0.5 });
    const double xc = right.x - left.x, xr = down.x - up.x;
    const double yc = right.y - left.y, yr = down.y - up.y;
    return { std::hypot(xc * sigmaColumn, xr * sigmaRow), std::hypot(yc * sigmaColumn, yr * sigmaRow) };
}

} // namespace perimo
