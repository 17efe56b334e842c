// The reference-point calibration: refusals, the affine map and the size of one pixel.
#include "convert/reference_calibration.h"

#include "common/number_text.h"

#include <cmath>

namespace perimo {

namespace {

const char *const kSamePoint = PERIMO_TRANSLATE_NOOP("perimo::core", "二つの点が同じです");
const char *const kSameValue = PERIMO_TRANSLATE_NOOP("perimo::core", "二つの点の値が同じです");

// Zero for parallel vectors, otherwise the product of their lengths and the sine between them,
// with a sign for the direction of turn.
double crossProduct(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

bool finite(PixelPoint p)
{
    return std::isfinite(p.column) && std::isfinite(p.row);
}

// Guards the way back from a logarithm above all: a coordinate of 400 would be 10 to the 400th,
// which a double holds only as infinity.
double finiteResult(double value)
{
    if (!std::isfinite(value))
        throw OverflowError(PERIMO_TRANSLATE_NOOP("perimo::core", "軸の値が倍精度の範囲を超えます"));
    return value;
}

// The linear coordinate of a value on its axis: the value, or its logarithm.
double coordinate(double value, AxisScale scale)
{
    return scale == AxisScale::Log10 ? std::log10(value) : value;
}

// The inverse of coordinate, so interpolation can be linear on both kinds of axis.
double valueAt(double coordinate, AxisScale scale)
{
    return scale == AxisScale::Log10 ? std::pow(10.0, coordinate) : coordinate;
}

} // namespace

// The order of the tests matters, since each relies on the ones before it, and the first problem
// found is the one reported.
std::optional<CalibrationRefusal> refusalOf(const ReferencePoints &p)
{
    using Refusal = std::optional<CalibrationRefusal>;
    const struct
    {
        PixelPoint at;
        double value;
        const char *text;
        ReferenceName name;
        AxisScale scale;
    } each[] = {
        { p.x1, p.x1Value, "X1", ReferenceName::X1, p.xScale },
        { p.x2, p.x2Value, "X2", ReferenceName::X2, p.xScale },
        { p.y1, p.y1Value, "Y1", ReferenceName::Y1, p.yScale },
        { p.y2, p.y2Value, "Y2", ReferenceName::Y2, p.yScale },
    };
    for (const auto &point : each)
        if (!finite(point.at) || !std::isfinite(point.value))
            return Refusal({ CalibrationProblem::NotFinite, point.name,
                PERIMO_TRANSLATE_NOOP("perimo::core", "位置か値が有限の数ではありません"), point.text });
    // Coincident points must be caught before the angle test: a zero-length axis makes both sides
    // of that comparison 0, and it would pass.
    if (p.x1 == p.x2)
        return Refusal({ CalibrationProblem::CoincidentPoints, ReferenceName::X1, kSamePoint, "X1, X2" });
    if (p.y1 == p.y2)
        return Refusal({ CalibrationProblem::CoincidentPoints, ReferenceName::Y1, kSamePoint, "Y1, Y2" });
    // Comes before the values are compared, because the logarithm of 0 or a negative number is not
    // finite. The negated test refuses 0 as well.
    for (const auto &point : each)
        if (point.scale == AxisScale::Log10 && !(point.value > 0))
            return Refusal({ CalibrationProblem::LogNotPositive, point.name,
                PERIMO_TRANSLATE_NOOP("perimo::core", "対数の軸には0より大きい値が要ります"), point.text });
    // Compares the coordinates that atPixel interpolates between, so on a logarithmic axis two
    // values whose logarithms round to the same double are refused too.
    if (coordinate(p.x1Value, p.xScale) == coordinate(p.x2Value, p.xScale))
        return Refusal({ CalibrationProblem::EqualValues, ReferenceName::X1, kSameValue, "X1, X2" });
    if (coordinate(p.y1Value, p.yScale) == coordinate(p.y2Value, p.yScale))
        return Refusal({ CalibrationProblem::EqualValues, ReferenceName::Y1, kSameValue, "Y1, Y2" });
    const double ux = p.x2.column - p.x1.column;
    const double uy = p.x2.row - p.x1.row;
    const double vx = p.y2.column - p.y1.column;
    const double vy = p.y2.row - p.y1.row;
    // Tests the sine of the angle without dividing. Directions (100, 0) and (200, 1) give a cross
    // product of 100 against a limit of about 200 and are refused. Written as a negated
    // comparison, it also refuses a result that is not a number.
    if (!(std::fabs(crossProduct(ux, uy, vx, vy))
            >= kLeastAxisSine * std::hypot(ux, uy) * std::hypot(vx, vy)))
        return Refusal({ CalibrationProblem::ParallelAxes, ReferenceName::X1,
            PERIMO_TRANSLATE_NOOP("perimo::core", "x 軸と y 軸が平行です"), {} });
    return std::nullopt;
}

AxisCalibration::AxisCalibration(const ReferencePoints &points)
    : m_points(points)
{
    // Parallel axes are refused before m_cross is taken, because atPixel and perPixel divide by
    // it.
    if (const std::optional<CalibrationRefusal> refusal = refusalOf(points))
        throw CalibrationError(*refusal);
    m_cross = crossProduct(points.x2.column - points.x1.column, points.x2.row - points.x1.row,
        points.y2.column - points.y1.column, points.y2.row - points.y1.row);
}

// With X1 and Y1 at (100, 400), X2 at (300, 400) and Y2 at (100, 200), m_cross is -40000 and pixel
// (150, 300) gives s = 0.25 and b = 0.5. Linear x values 0 and 10 then yield 2.5, and logarithmic
// y values 1 and 100 yield 10. Neither share is clamped, so pixels beyond the reference points are
// extrapolated.
AxisValues AxisCalibration::atPixel(PixelPoint pixel) const
{
    const ReferencePoints &p = m_points;
    const double ux = p.x2.column - p.x1.column;
    const double uy = p.x2.row - p.x1.row;
    const double vx = p.y2.column - p.y1.column;
    const double vy = p.y2.row - p.y1.row;
    // pixel = X1 + s (X2 - X1) + t (Y2 - Y1) = Y1 + a (X2 - X1) + b (Y2 - Y1): s places the pixel on
    // the x axis, b on the y axis.
    const double s = crossProduct(pixel.column - p.x1.column, pixel.row - p.x1.row, vx, vy) / m_cross;
    const double b = crossProduct(ux, uy, pixel.column - p.y1.column, pixel.row - p.y1.row) / m_cross;
    const double x1 = coordinate(p.x1Value, p.xScale);
    const double x2 = coordinate(p.x2Value, p.xScale);
    const double y1 = coordinate(p.y1Value, p.yScale);
    const double y2 = coordinate(p.y2Value, p.yScale);
    return { finiteResult(valueAt(x1 + s * (x2 - x1), p.xScale)),
        finiteResult(valueAt(y1 + b * (y2 - y1), p.yScale)) };
}

AxisValues AxisCalibration::atTwips(double x, double y, const TwipsPerPixel &twips, int pictureHeight) const
{
    return atPixel(pointFilePixel(x, y, twips, pictureHeight));
}

// Works on the linear coordinates and converts at the end, so a logarithmic axis yields a factor:
// values 1 and 100 set 200 pixels apart, square to the other axis, change by 0.01 a pixel, a
// factor of about 1.023.
AxisValues AxisCalibration::perPixel() const
{
    const ReferencePoints &p = m_points;
    const double u = std::hypot(p.x2.column - p.x1.column, p.x2.row - p.x1.row);
    const double v = std::hypot(p.y2.column - p.y1.column, p.y2.row - p.y1.row);
    // The gradient of the x coordinate is perpendicular to Y1→Y2, of length |Δx| |v| / |u × v|.
    // A change near the largest double overflows in the product alone; the quotient first keeps it,
    // while the ordinary sizes keep the digits they have always shown.
    const auto gradient = [&](double change, double length) {
        const double product = change * length / std::fabs(m_cross);
        return std::isfinite(product) ? product : change * (length / std::fabs(m_cross));
    };
    const double dx
        = gradient(std::fabs(coordinate(p.x2Value, p.xScale) - coordinate(p.x1Value, p.xScale)), v);
    // The lengths go crosswise: the y gradient takes the length of the x axis, and the x gradient
    // that of the y axis.
    const double dy
        = gradient(std::fabs(coordinate(p.y2Value, p.yScale) - coordinate(p.y1Value, p.yScale)), u);
    return { valueAt(dx, p.xScale), valueAt(dy, p.yScale) };
}

// The rows must still be in twips: a second call would read axis values as positions. If a value
// overflows, the rows before it have already been converted.
void mapToAxes(Kekka &rows, const AxisCalibration &calibration, const TwipsPerPixel &twips, int pictureHeight)
{
    for (KekkaRow &row : rows) {
        const AxisValues values = calibration.atTwips(row.x, row.y, twips, pictureHeight);
        row.x = values.x;
        row.y = values.y;
    }
}

Kekka pointPositions(const PointTable &table)
{
    Kekka rows;
    rows.reserve(table.n());
    // Rows and columns of the table count from 1; columns 1 and 2 hold x and y.
    for (std::size_t r = 1; r <= table.n(); ++r)
        rows.push_back({ parseNumber(table.cell(r, 1)), parseNumber(table.cell(r, 2)) });
    return rows;
}

} // namespace perimo
