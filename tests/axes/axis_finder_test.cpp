// The axis finder on graphs drawn with known axes, and its refusals.
#include "axes/axis_finder.h"
#include "convert/reference_calibration.h"
#include "image/qt_picture_loader.h"
#include "support/axes_figures.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace perimo {
namespace {

using test::AxisStyle;
using test::FigureStyle;
using test::LabelForm;

std::string describe(const FoundAxes &found)
{
    std::string out;
    for (const FoundAxis *axis : { &found.x, &found.y }) {
        out += axis == &found.x ? "x:" : " y:";
        for (const FoundLabel &l : axis->labels)
            out += " [" + l.text + "@" + std::to_string(l.pixel) + (l.inlier ? "" : " out") + "]";
    }
    return out;
}

TEST(AxisFinder, FindsTheAxesOfGraphsInEachStyle)
{
    // The style says what is drawn; x and y are the scales that the finder has to report for it.
    struct Case
    {
        const char *name;
        FigureStyle style;
        AxisScale x;
        AxisScale y;
    };
    // Starts from the default style and applies the row's change, so a row states only what
    // differs from a plain graph.
    const auto style = [](auto change) {
        FigureStyle s;
        change(s);
        return s;
    };
    const Case cases[] = {
        { "plain", style([](FigureStyle &) {}), AxisScale::Linear, AxisScale::Linear },
        { "boxed grid", style([](FigureStyle &s) { s.boxed = s.grid = true; }), AxisScale::Linear,
            AxisScale::Linear },
        { "log y powers", style([](FigureStyle &s) {
             // An axis is given as whether it is logarithmic, the form of its labels and its
             // number of ticks, here five labels written as powers.
             s.y = { true, LabelForm::Power, 5 };
             s.minorTicks = true;
         }),
            AxisScale::Linear, AxisScale::Log10 },
        { "log xy decimals", style([](FigureStyle &s) {
             s.x = { true, LabelForm::Decimal, 5 };
             s.y = { true, LabelForm::ENotation, 4 };
         }),
            AxisScale::Log10, AxisScale::Log10 },
        { "minus signs, inside ticks", style([](FigureStyle &s) {
             s.x = { false, LabelForm::Negative, 7 };
             s.y = { false, LabelForm::Hyphen, 5 };
             s.ticksInside = true;
         }),
            AxisScale::Linear, AxisScale::Linear },
        { "thousands, times powers", style([](FigureStyle &s) {
             s.x = { false, LabelForm::Thousands, 5 };
             s.y = { false, LabelForm::TimesPower, 5 };
             s.boxed = true;
         }),
            AxisScale::Linear, AxisScale::Linear },
        { "wide JPEG, thick lines", style([](FigureStyle &s) {
             s.width = 2400;
             s.height = 1600;
             s.lineWidth = 4;
             s.jpeg = true;
             s.x = { false, LabelForm::Decimal, 6 };
             s.y = { false, LabelForm::ENotation, 6 };
         }),
            AxisScale::Linear, AxisScale::Linear },
        { "a multiplier over the y axis", style([](FigureStyle &s) {
             // The power stands once over the axis, not in the labels, so the labels read still
             // have to be multiplied by it to give the axis values.
             s.y = { false, LabelForm::Decimal, 5 };
             s.yTimesPower = 6;
         }),
            AxisScale::Linear, AxisScale::Linear },
        { "a small multiplier and a box", style([](FigureStyle &s) {
             s.y = { false, LabelForm::Decimal, 5 };
             s.yTimesPower = -5;
             s.boxed = true;
         }),
            AxisScale::Linear, AxisScale::Linear },
        { "an offset over the y axis", style([](FigureStyle &s) {
             s.y = { false, LabelForm::Decimal, 5 };
             s.yPlusPower = 3;
         }),
            AxisScale::Linear, AxisScale::Linear },
        { "small", style([](FigureStyle &s) {
             s.width = 600;
             s.height = 420;
             s.titles = false;
         }),
            AxisScale::Linear, AxisScale::Linear },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const test::Figure figure = test::drawFigure(c.style);
        try {
            // findAxes reports failure by throwing. The catch turns that into a failure of this
            // row alone, and the remaining styles still run.
            const FoundAxes found = findAxes(toPicture(figure.image));
            // Added once the axes are found, so a failed check below also shows which labels were
            // read and which were left out.
            SCOPED_TRACE(describe(found));
            EXPECT_EQ(found.points.xScale, c.x);
            EXPECT_EQ(found.points.yScale, c.y);
            // The corner error measures the found axes against those drawn, while the residual
            // only tells how well the labels agree with their own fit. A wrong factor common to
            // all the labels would leave the residual small, so both are checked.
            EXPECT_LE(test::cornerErrorPx(figure, found.points), 1.0);
            EXPECT_LE(found.residualPx, 1.0);
        } catch (const AxisFindingError &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Ticks on whole pixels are found there, not a rounding error off (81.000000000000028), so the
// picture's own columns at them give the labels' values (0, not 2.7e-16).
TEST(AxisFinder, ATickOnAWholePixelIsFoundOnItAndMapsToItsLabel)
{
    FigureStyle style;
    style.width = 640;
    style.height = 480;
    const test::Figure figure = test::drawFigure(style);
    const FoundAxes found = findAxes(toPicture(figure.image));
    // The numbers below hold only for an axis drawn at column 81. Should the drawing helper place
    // it elsewhere, the test stops here and does not blame the finder.
    ASSERT_EQ(figure.x.origin, 81);
    EXPECT_EQ(found.points.x1.column, 81);
    const AxisCalibration map(found.points);
    // Compared exactly, with no tolerance, because even a tiny offset in the tick's position would
    // show up in the exported values.
    EXPECT_EQ(map.atPixel({ 81, found.points.x1.row }).x, found.points.x1Value);
    EXPECT_EQ(map.atPixel({ 81, found.points.x1.row }).x, 0);
}

TEST(AxisFinder, RefusesSayingWhatIsMissing)
{
    // A blank page has no lines; axes without labels have lines but nothing to read.
    QImage blank(640, 480, QImage::Format_RGB32);
    // Both axes are missing here, and the x axis is the one that must be reported.
    blank.fill(Qt::white);
    try {
        findAxes(toPicture(blank));
        // Reached only when findAxes returns; without it a finder that accepts the page would pass
        // unnoticed.
        ADD_FAILURE() << "a blank page has axes";
    } catch (const AxisFindingError &e) {
        EXPECT_EQ(e.problem, AxisProblem::NoXAxis);
    }

    QImage bare = blank.copy();
    QPainter p(&bare);
    // The x axis covers row 400 from column 80, and the y axis rows 40 to 400 of column 80 (40 +
    // 361 - 1), so the two lines meet at their corner as on a real graph.
    p.fillRect(80, 400, 500, 1, Qt::black);
    p.fillRect(80, 40, 1, 361, Qt::black);
    // The painter is ended before the image is read, so that all drawing is complete and the image
    // is no longer being painted on.
    p.end();
    try {
        findAxes(toPicture(bare));
        ADD_FAILURE() << "axes without labels are calibrated";
    } catch (const AxisFindingError &e) {
        EXPECT_EQ(e.problem, AxisProblem::FewXLabels);
        // The error carries the number of labels read, which separates nothing readable from too
        // few to fix a scale.
        EXPECT_EQ(e.labels, 0u);
    }

    // One x label cannot fix a scale.
    FigureStyle s;
    // Two ticks give two labels, the fewest that can fix a scale; painting out one of them brings
    // the axis just below that limit.
    s.x.ticks = 2;
    const test::Figure two = test::drawFigure(s);
    QImage one = two.image.copy();
    QPainter cover(&one);
    // The white patch is 80 pixels wide and centred on the second tick. It starts 3 pixels below
    // the axis line, so the line stays and the refusal concerns the labels, not a missing axis.
    cover.fillRect(QRectF(two.x.origin + two.x.spacing - 40, two.x.line + 3, 80, 40), Qt::white);
    cover.end();
    try {
        findAxes(toPicture(one));
        ADD_FAILURE() << "one x label fixes a scale";
    } catch (const AxisFindingError &e) {
        EXPECT_EQ(e.problem, AxisProblem::FewXLabels);
    }
}

} // namespace
} // namespace perimo
