// Graphs drawn with known axes, for the axis finder's tests and benchmark: styles of frame, grid,
// scale and label form, at a chosen size, with the true map from values to pixels.
#pragma once

#include "convert/reference_calibration.h"

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>

namespace perimo::test {

enum class LabelForm {
    Whole, // 0 20 40
    Decimal, // 0.0 0.5 1.0
    Negative, // −40 −20 0 20 with the minus sign U+2212
    Hyphen, // -40 -20 0 20
    Thousands, // 1,000 2,000
    ENotation, // 1e3 2e3 (linear) or 1e-2 1e-1 1e0 (log)
    Power, // 10⁰ 10¹ 10² (log) drawn as raised digits
    TimesPower, // 2×10³ 4×10³ (linear)
};

struct AxisStyle
{
    bool log = false;
    LabelForm form = LabelForm::Whole;
    int ticks = 6; // labelled ticks
};

struct FigureStyle
{
    int width = 800;
    int height = 600;
    bool boxed = false; // the frame on all four sides
    bool grid = false; // light grey lines at the ticks
    bool ticksInside = false;
    bool titles = true; // axis titles beyond the labels
    bool minorTicks = false;
    // A linear y axis whose labels are its values over 10^yTimesPower, with "1e<n>" written once over
    // the axis, or less 10^yPlusPower, with "+1e<n>" (matplotlib's multiplier and offset); 0: none.
    int yTimesPower = 0;
    int yPlusPower = 0;
    int lineWidth = 1;
    QString font = QStringLiteral("IPAPGothic");
    bool jpeg = false;
    AxisStyle x;
    AxisStyle y { false, LabelForm::Whole, 5 };
    std::uint32_t seed = 1; // the curve's shape and colour
};

// One axis's truth: tick k (0 first) is at `origin + k * spacing` pixels along the axis (rows grow
// down, so the y axis's spacing is negative) and stands for firstValue + k * step, or on a log axis
// for 10^(firstPower + k).
struct AxisTruth
{
    double origin = 0;
    double spacing = 0;
    double firstValue = 0;
    double step = 1;
    bool log = false;
    double line = 0; // the axis line's middle: its row (x) or column (y)

    double pixelOf(double value) const;
    double valueAt(double pixel) const;
};

struct Figure
{
    QImage image; // RGB32
    AxisTruth x;
    AxisTruth y;
    std::array<std::array<double, 2>, 4> corners; // the plot frame's corners: column, row
    std::array<int, 3> curveColour {}; // red, green, blue
};

// Needs a QGuiApplication (fonts).
Figure drawFigure(const FigureStyle &style);

// The largest distance, in pixels, between a frame corner and where the true map places the values
// that `points` give it: 0 for a perfect calibration. Infinite when the points fix no map.
double cornerErrorPx(const Figure &figure, const ReferencePoints &points);

} // namespace perimo::test
