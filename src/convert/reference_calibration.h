// Calibration on the axes: four reference points and their values fix the map from picture pixels
// to axis values, linear or base-10 logarithmic on each axis, exact for tilted and sheared scans.
#pragma once

#include "common/errors.h"
#include "common/twips.h"
#include "points/averaging.h"
#include "points/point_table.h"

#include <optional>
#include <string>

namespace perimo {

enum class AxisScale { Linear, Log10 };

// PixelPoint, a position in picture pixels, lives with the twips (common/twips.h).

// The four reference points: X1 and X2 on the x axis, Y1 and Y2 on the y axis, each with the axis
// value it stands for, and the scale of each axis.
struct ReferencePoints
{
    PixelPoint x1;
    PixelPoint x2;
    PixelPoint y1;
    PixelPoint y2;
    double x1Value = 0;
    double x2Value = 0;
    double y1Value = 0;
    double y2Value = 0;
    AxisScale xScale = AxisScale::Linear;
    AxisScale yScale = AxisScale::Linear;
};

enum class ReferenceName { X1, X2, Y1, Y2 };

// Why reference points cannot fix a map.
enum class CalibrationProblem {
    CoincidentPoints, // X1 = X2 (point X1) or Y1 = Y2 (point Y1)
    EqualValues, // the two values of an axis are the same
    ParallelAxes, // X1→X2 and Y1→Y2 point the same way (or nearly, see kLeastAxisSine)
    LogNotPositive, // a value of a logarithmic axis is 0 or below
    NotFinite, // a position or value is infinite or not a number
};

// A refusal: the problem, the point (or the axis's first point) it is found at, and its reason as a
// translatable text with the points it is about.
struct CalibrationRefusal
{
    CalibrationProblem problem;
    ReferenceName point;
    const char *reason;
    std::string subject;
};

struct CalibrationError : Error
{
    explicit CalibrationError(const CalibrationRefusal &why)
        : Error(why.reason, why.subject)
        , problem(why.problem)
        , point(why.point)
    { }
    CalibrationProblem problem;
    ReferenceName point;
};

// Axes that meet at a smaller angle than this (sine 0.01, about 0.57°) are refused as parallel: a
// map through them would turn a pixel's uncertainty into a large error.
constexpr double kLeastAxisSine = 0.01;

struct AxisValues
{
    double x = 0;
    double y = 0;

    bool operator==(const AxisValues &) const = default;
};

// The affine map fixed by the two axis directions: lines of equal x run parallel to Y1→Y2, lines of
// equal y parallel to X1→X2, so a scan that is rotated or sheared maps exactly and the axes need not
// meet at the picture's origin. A logarithmic axis is linear in the value's base-10 logarithm. All
// arithmetic is in double precision.
// Why the points cannot fix a map, or nothing when they can.
std::optional<CalibrationRefusal> refusalOf(const ReferencePoints &points);

class AxisCalibration
{
public:
    // Throws CalibrationError with refusalOf(points) when the points cannot fix a map.
    explicit AxisCalibration(const ReferencePoints &points);

    // The axis values at a picture position. Throws OverflowError when a value leaves double range.
    AxisValues atPixel(PixelPoint pixel) const;

    // The axis values at a point-file position: twips from the picture's left and bottom edges,
    // turned into picture pixels with the twips per pixel the scan used and the picture's height.
    AxisValues atTwips(double x, double y, const TwipsPerPixel &twips, int pictureHeight) const;

    // The largest change of each value for a step of one picture pixel in any direction: a
    // difference on a linear axis, a factor (above 1) on a logarithmic one.
    AxisValues perPixel() const;

    const ReferencePoints &points() const { return m_points; }

private:
    ReferencePoints m_points;
    double m_cross = 0; // (X2 - X1) × (Y2 - Y1)
};

// Positions in twips as the point file holds them (averaged or raw), mapped through the calibration
// in place.
void mapToAxes(
    Kekka &rows, const AxisCalibration &calibration, const TwipsPerPixel &twips, int pictureHeight);

// Every row of a point table as a position in twips, one per point, in file order. Throws
// ConversionError for a field that is not a number.
Kekka pointPositions(const PointTable &table);

} // namespace perimo
