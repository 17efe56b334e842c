// The reference-point calibration against graphs of known geometry: scales, tilts, shears, mirrors.
#include "convert/reference_calibration.h"
#include "points/csv_export.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <sstream>

namespace perimo {
namespace {

// Builds graphs whose geometry is known and checks that AxisCalibration recovers it. A Graph turns
// axis values into picture positions; referencesOf takes the four reference points from it, and
// the calibration made from them must lead other positions back to their values. Further tests
// cover the size of a pixel in axis values, positions in point file twips, and reference points
// that have to be refused with the problem and the point named.
constexpr double kDegree = std::numbers::pi / 180;

// A graph as drawn: where the axis values (x, y) land in the picture. The map is affine in each
// axis's coordinate (the value, or its logarithm), as a printed graph scanned at a tilt is.
struct Graph
{
    PixelPoint origin; // where the coordinates (0, 0) would lie
    PixelPoint xStep; // the picture step of one unit of the x coordinate
    PixelPoint yStep;
    AxisScale xScale = AxisScale::Linear;
    AxisScale yScale = AxisScale::Linear;

    // Logarithmic axes are even in the exponent, so 1, 10 and 100 become 0, 1 and 2; a value of 0
    // or less has no place there.
    static double coordinate(double value, AxisScale scale)
    {
        return scale == AxisScale::Log10 ? std::log10(value) : value;
    }
    // Adds the two steps scaled by the coordinates. With origin (60, 370) and steps (52, 0) and
    // (0, -96), the values (10, 3.5) land on column 580 and row 370 - 336 = 34.
    PixelPoint at(double x, double y) const
    {
        const double cx = coordinate(x, xScale);
        const double cy = coordinate(y, yScale);
        return { origin.column + cx * xStep.column + cy * yStep.column,
            origin.row + cx * xStep.row + cy * yStep.row };
    }
};

// Rows grow downwards, so a positive angle turns clockwise on the screen and -90 degrees points
// up.
PixelPoint turned(double length, double degrees)
{
    return { length * std::cos(degrees * kDegree), length * std::sin(degrees * kDegree) };
}

struct Case
{
    const char *name;
    Graph graph;
    double x1, x2; // values of X1 and X2, placed on the x axis at the height yAxis
    double y1, y2; // values of Y1 and Y2, placed on the y axis at xAxis
    double xAxis, yAxis; // where the axes are drawn, in axis values
    std::vector<AxisValues> probes; // values to find back from their pixels
};

// Positions come out of the graph as fractions, not rounded to whole pixels, so the calibration
// can be held to a tolerance near double precision.
ReferencePoints referencesOf(const Case &c)
{
    ReferencePoints r;
    r.x1 = c.graph.at(c.x1, c.yAxis);
    r.x2 = c.graph.at(c.x2, c.yAxis);
    r.y1 = c.graph.at(c.xAxis, c.y1);
    r.y2 = c.graph.at(c.xAxis, c.y2);
    r.x1Value = c.x1;
    r.x2Value = c.x2;
    r.y1Value = c.y1;
    r.y2Value = c.y2;
    r.xScale = c.graph.xScale;
    r.yScale = c.graph.yScale;
    return r;
}

// Some probes lie beyond the reference points, such as x = -1 with X1 at 0, so extending the axes
// is tested too.
const std::vector<AxisValues> kLinearProbes
    = { { 0, 0 }, { 10, 3.5 }, { 2.5, 1.25 }, { 7.3, 0.2 }, { -1, 4 } };
const std::vector<AxisValues> kLogXProbes = { { 1, 0 }, { 1000, 3.5 }, { 31.6, 1.25 }, { 0.5, 2 } };
const std::vector<AxisValues> kLogBothProbes = { { 1, 0.01 }, { 1000, 100 }, { 42, 0.5 }, { 7, 3 } };

// Between the two steps an angle of 90 degrees means rotation alone: 3 and -87 are a right angle
// apart, 3 and -84 are not, which is the shear. The mirrored row has x running left at 183 degrees
// while y still runs up.
const Case kCases[] = {
    { "upright linear, axes through (0, 0)", { { 60, 370 }, { 52, 0 }, { 0, -96 } }, 0, 10, 0, 3.5, 0, 0,
        kLinearProbes },
    { "axes meeting at (2, 1.5), reference values off the corner", { { 60, 370 }, { 52, 0 }, { 0, -96 } }, 3,
        9, 2, 3, 2, 1.5, kLinearProbes },
    { "logarithmic x", { { 40, 380 }, { 150, 0 }, { 0, -100 }, AxisScale::Log10 }, 1, 1000, 0, 3, 1, 0,
        kLogXProbes },
    { "logarithmic y", { { 40, 380 }, { 50, 0 }, { 0, -90 }, AxisScale::Linear, AxisScale::Log10 }, 0, 10,
        0.1, 100, 0, 0.1, { { 0, 0.1 }, { 10, 100 }, { 4.4, 3.3 }, { 2, 0.05 } } },
    { "both logarithmic, rotated 3°",
        { { 40, 380 }, turned(150, -3), turned(90, -93), AxisScale::Log10, AxisScale::Log10 }, 1, 1000, 0.01,
        100, 1, 0.01, kLogBothProbes },
    { "rotated 3°", { { 60, 370 }, turned(52, 3), turned(96, -87) }, 0, 10, 0, 3.5, 0, 0, kLinearProbes },
    { "rotated 3° and sheared", { { 60, 370 }, turned(52, 3), turned(96, -84) }, 1, 9, 0.5, 3, 0.5, 0.25,
        kLinearProbes },
    { "x decreasing to the right", { { 580, 370 }, { -52, 0 }, { 0, -96 } }, 10, 0, 0, 3.5, 10, 0,
        kLinearProbes },
    { "y decreasing upwards", { { 60, 20 }, { 52, 0 }, { 0, 96 } }, 0, 10, 3.5, 0, 0, 3.5, kLinearProbes },
    { "mirrored picture, rotated and sheared, log x",
        { { 600, 390 }, turned(150, 183), turned(90, -80), AxisScale::Log10 }, 1000, 1, 0, 3, 1, 0,
        kLogXProbes },
};

TEST(ReferenceCalibration, FindsBackTheValuesOfKnownGraphs)
{
    for (const Case &c : kCases) {
        const AxisCalibration calibration(referencesOf(c));
        for (const AxisValues &probe : c.probes) {
            const AxisValues found = calibration.atPixel(c.graph.at(probe.x, probe.y));
            // The tolerance grows with values above 1 and stays at 1e-12 below, where a purely
            // relative one would shrink to nothing at 0.
            EXPECT_NEAR(found.x, probe.x, 1e-12 * std::max(1.0, std::fabs(probe.x))) << c.name;
            EXPECT_NEAR(found.y, probe.y, 1e-12 * std::max(1.0, std::fabs(probe.y))) << c.name;
        }
    }
}

TEST(ReferenceCalibration, OnePixelIsTheLargestChangeForAStepOfOnePixel)
{
    for (const Case &c : kCases) {
        const AxisCalibration calibration(referencesOf(c));
        // On a linear axis the size is a difference, on a logarithmic one the factor between
        // neighbouring pixels.
        const AxisValues size = calibration.perPixel();
        // Step one pixel in many directions from a point inside the graph; the largest change found
        // is the size stated.
        const PixelPoint from = c.graph.at(c.probes[2].x, c.probes[2].y);
        const AxisValues at = calibration.atPixel(from);
        AxisValues largest;
        // The steepest direction is at most half a degree from one tried. The cosine of 0.5° is
        // about 0.99996, so the largest change found falls short by at most 4 parts in 100000,
        // inside the tolerance of 1e-4 below.
        for (int degrees = 0; degrees < 360; degrees += 1) {
            const PixelPoint step = turned(1, degrees);
            const AxisValues to = calibration.atPixel({ from.column + step.column, from.row + step.row });
            const auto change = [](double a, double b, AxisScale scale) {
                return scale == AxisScale::Log10 ? std::max(a / b, b / a) : std::fabs(a - b);
            };
            largest.x = std::max(largest.x, change(to.x, at.x, c.graph.xScale));
            largest.y = std::max(largest.y, change(to.y, at.y, c.graph.yScale));
        }
        EXPECT_NEAR(largest.x, size.x, 1e-4 * size.x) << c.name;
        EXPECT_NEAR(largest.y, size.y, 1e-4 * size.y) << c.name;
    }
}

TEST(ReferenceCalibration, UprightAxesGiveRoundValues)
{
    ReferencePoints r;
    r.x1 = { 100, 300 };
    r.x2 = { 500, 300 };
    r.y1 = { 100, 300 };
    r.y2 = { 100, 100 };
    r.x2Value = 10;
    r.y2Value = 5;
    const AxisCalibration calibration(r);
    // Column 300 is 200 of 400 pixels along, half of 10; row 200 is 100 of 200 pixels up, half of
    // 5.
    EXPECT_EQ(calibration.atPixel({ 300, 200 }), (AxisValues { 5, 2.5 }));
    EXPECT_EQ(calibration.atPixel({ 100, 300 }), (AxisValues { 0, 0 }));
    EXPECT_EQ(calibration.perPixel(), (AxisValues { 0.025, 0.025 }));

    r.xScale = AxisScale::Log10;
    r.x1Value = 1;
    r.x2Value = 10000;
    const AxisCalibration logX(r);
    // Four decades over 400 pixels are 0.01 decade a pixel, so 200 pixels from X1 give 10 to the
    // power 2.
    EXPECT_NEAR(logX.atPixel({ 300, 200 }).x, 100, 1e-12);
    EXPECT_NEAR(logX.perPixel().x, std::pow(10.0, 0.01), 1e-15);
}

TEST(ReferenceCalibration, PointFilePositionsAreTwipsFromTheBottomLeft)
{
    ReferencePoints r;
    r.x1 = { 100, 300 };
    r.x2 = { 500, 300 };
    r.y1 = { 100, 300 };
    r.y2 = { 100, 100 };
    r.x2Value = 10;
    r.y2Value = 5;
    const AxisCalibration calibration(r);
    // Pixel (300, 200) of a picture 400 high, as the scan writes it at 15 and at 12 twips per pixel.
    EXPECT_EQ(calibration.atTwips(4500, 3000, TwipsPerPixel { 15, 15 }, 400), (AxisValues { 5, 2.5 }));
    // At 12 twips a pixel, 3600 is column 300, and 2400 is 200 pixels up from the bottom, thus row
    // 400 - 200 = 200.
    EXPECT_EQ(calibration.atTwips(3600, 2400, TwipsPerPixel { 12, 12 }, 400), (AxisValues { 5, 2.5 }));

    // The row (0, 0) is column 0 and row 400, which is 100 pixels before X1 and below Y1, so both
    // values are 100 x 0.025 below zero.
    Kekka rows = { { 0, 0 }, { 4500, 3000 } };
    mapToAxes(rows, calibration, TwipsPerPixel {}, 400);
    std::ostringstream csv;
    writeTable(csv, rows);
    EXPECT_EQ(csv.str(), "-2.5 ,-2.5 \r\n 5 , 2.5 ");
}

TEST(ReferenceCalibration, RawPointsAreReadFromEveryLine)
{
    const PointTable table = parsePoints(" 0 , 1185 \r\n 0 , 1170 \r\n 15 , 1177.5 ");
    EXPECT_EQ(pointPositions(table), (Kekka { { 0, 1185 }, { 0, 1170 }, { 15, 1177.5 } }));
    EXPECT_THROW(pointPositions(parsePoints(" 0 , 1185 \r\n x , 1170 ")), ConversionError);
}

TEST(ReferenceCalibration, RefusesPointsThatCannotFixAMap)
{
    // A set that is accepted as it stands; a refusal changes a copy of it in one respect, so the
    // error can come from nothing else.
    ReferencePoints good;
    good.x1 = { 100, 300 };
    good.x2 = { 500, 300 };
    good.y1 = { 100, 300 };
    good.y2 = { 100, 100 };
    good.x1Value = 1;
    good.x2Value = 10;
    good.y1Value = 1;
    good.y2Value = 5;
    struct Refusal
    {
        const char *name;
        void (*change)(ReferencePoints &);
        CalibrationProblem problem;
        ReferenceName point;
    };
    const Refusal refusals[] = {
        { "X1 = X2", [](ReferencePoints &r) { r.x2 = r.x1; }, CalibrationProblem::CoincidentPoints,
            ReferenceName::X1 },
        { "Y1 = Y2", [](ReferencePoints &r) { r.y2 = r.y1; }, CalibrationProblem::CoincidentPoints,
            ReferenceName::Y1 },
        { "parallel axes",
            [](ReferencePoints &r) {
                // The y axis now runs along row 300 like the x axis; a pair of parallel axes is
                // reported under X1.
                r.y2 = { 900, 300 };
            },
            CalibrationProblem::ParallelAxes, ReferenceName::X1 },
        { "parallel, pointing back",
            [](ReferencePoints &r) {
                r.y1 = { 50, 310 }, r.y2 = { 450, 310 };
            },
            CalibrationProblem::ParallelAxes, ReferenceName::X1 },
        { "axes 0.3° apart",
            [](ReferencePoints &r) {
                // A slope of 0.3 degrees is about 2 pixels in 400: not exactly parallel, yet
                // refused like axes that are.
                r.y2 = { 100 + 400, 300 - 400 * std::tan(0.3 * kDegree) };
            },
            CalibrationProblem::ParallelAxes, ReferenceName::X1 },
        { "X values equal", [](ReferencePoints &r) { r.x2Value = 1; }, CalibrationProblem::EqualValues,
            ReferenceName::X1 },
        { "Y values equal", [](ReferencePoints &r) { r.y1Value = 5; }, CalibrationProblem::EqualValues,
            ReferenceName::Y1 },
        { "log x with 0",
            [](ReferencePoints &r) {
                r.xScale = AxisScale::Log10;
                r.x1Value = 0;
            },
            CalibrationProblem::LogNotPositive, ReferenceName::X1 },
        { "log y with a negative value",
            [](ReferencePoints &r) {
                r.yScale = AxisScale::Log10;
                r.y2Value = -5;
            },
            CalibrationProblem::LogNotPositive, ReferenceName::Y2 },
        { "a value not a number", [](ReferencePoints &r) { r.x2Value = std::nan(""); },
            CalibrationProblem::NotFinite, ReferenceName::X2 },
        { "an infinite position", [](ReferencePoints &r) { r.y2.row = INFINITY; },
            CalibrationProblem::NotFinite, ReferenceName::Y2 },
    };
    EXPECT_NO_THROW(AxisCalibration { good });
    for (const Refusal &refusal : refusals) {
        ReferencePoints r = good;
        refusal.change(r);
        try {
            AxisCalibration calibration(r);
            ADD_FAILURE() << refusal.name << " was accepted";
        } catch (const CalibrationError &e) {
            EXPECT_EQ(e.problem, refusal.problem) << refusal.name;
            EXPECT_EQ(e.point, refusal.point) << refusal.name;
        }
    }
    // A log axis with values above 0 is accepted, and one of the other axis's values may be 0.
    ReferencePoints logY = good;
    logY.yScale = AxisScale::Log10;
    logY.x1Value = 0;
    EXPECT_NO_THROW(AxisCalibration { logY });
}

TEST(ReferenceCalibration, AValueBeyondDoubleRangeIsAnOverflow)
{
    ReferencePoints r;
    r.x1 = { 0, 10 };
    r.x2 = { 1, 10 };
    r.y1 = { 0, 10 };
    r.y2 = { 0, 9 };
    r.xScale = AxisScale::Log10;
    r.x1Value = 1;
    r.x2Value = 1e300;
    r.y2Value = 1;
    const AxisCalibration calibration(r);
    // One pixel spans 300 decades, so column 5 would be 10 to the power 1500, past the double
    // limit near 1.8e308. The calibration itself is accepted; the error belongs to the lookup.
    EXPECT_THROW(calibration.atPixel({ 5, 10 }), OverflowError);
}

} // namespace
} // namespace perimo
