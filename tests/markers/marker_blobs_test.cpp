// The marker finder on painted symbols: every shape aliased and anti-aliased, touching and
// overlapping symbols, symbols on a line, the clicked symbol, and pictures with no symbol.
#include "markers/marker_blobs.h"
#include "support/symbol_painter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace perimo {
namespace {

using test::Shape;
using test::SymbolPainter;

constexpr std::int32_t kBlue = colourValue(31, 119, 180);

ScanTargets targetsFor(std::int32_t colour, double range)
{
    return { static_cast<double>(getRed(colour)), range, static_cast<double>(getGreen(colour)), range,
        static_cast<double>(getBlue(colour)), range };
}

// The error of the marker nearest each expected centre; a huge error when none is within 6 px.
double worstError(const MarkerFind &found, const std::vector<PixelPoint> &expected)
{
    double worst = 0;
    for (const PixelPoint &e : expected) {
        double best = 1e9;
        for (const Marker &m : found.markers)
            best = std::min(best, std::hypot(m.column - e.column, m.row - e.row));
        worst = std::max(worst, best);
    }
    return worst;
}

struct ShapeCase
{
    const char *name;
    Shape shape;
    bool antiAliased;
    double size;
    double limit; // the largest error allowed, in pixels
};

TEST(MarkerBlobsTest, EveryShapeGivesOnePointPerSymbolAtItsCentre)
{
    const ShapeCase cases[] = {
        { "circle", Shape::Circle, false, 9, 0.75 },
        { "square", Shape::Square, false, 8, 0.75 },
        { "triangle", Shape::Triangle, false, 10, 0.9 },
        { "cross", Shape::Cross, false, 9, 0.75 },
        { "plus", Shape::Plus, false, 9, 0.75 },
        { "circle, anti-aliased", Shape::Circle, true, 9, 0.3 },
        { "square, anti-aliased", Shape::Square, true, 8, 0.3 },
        { "triangle, anti-aliased", Shape::Triangle, true, 10, 0.6 },
        { "cross, anti-aliased", Shape::Cross, true, 9, 0.4 },
        { "plus, anti-aliased", Shape::Plus, true, 9, 0.4 },
    };
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.name);
        SymbolPainter painter(260, 80, c.antiAliased);
        std::vector<PixelPoint> expected;
        for (int k = 0; k < 8; ++k) {
            const PixelPoint at { 15 + 30.0 * k + 0.13 * k, 20 + 5.0 * k + 0.29 * k };
            painter.symbol(c.shape, at.column, at.row, c.size, 2, kBlue);
            expected.push_back(at);
        }
        const MarkerFind found = findMarkers(painter.build(), targetsFor(kBlue, 60));
        ASSERT_EQ(found.markers.size(), expected.size());
        EXPECT_LE(worstError(found, expected), c.limit);
        for (const Marker &m : found.markers) {
            EXPECT_EQ(m.flags, 0u);
            EXPECT_GT(m.sigmaColumn, 0);
            EXPECT_NEAR(m.width, c.size, 2);
        }
    }
}

TEST(MarkerBlobsTest, TouchingAndOverlappingSymbolsAreSplitBySize)
{
    for (const bool antiAliased : { false, true }) {
        SCOPED_TRACE(antiAliased ? "anti-aliased" : "aliased");
        SymbolPainter painter(200, 60, antiAliased);
        std::vector<PixelPoint> expected;
        // Lone circles show the symbol; then a pair overlapping by a third and three touching.
        for (const double c : { 10.0, 30.0, 50.0 })
            expected.push_back({ c, 10 });
        for (const PixelPoint p : { PixelPoint { 80, 30 }, PixelPoint { 87, 32 }, PixelPoint { 130, 30 },
                 PixelPoint { 140, 30 }, PixelPoint { 150, 30 } })
            expected.push_back(p);
        for (const PixelPoint &p : expected)
            painter.symbol(Shape::Circle, p.column, p.row, 10, 2, kBlue);
        const MarkerFind found = findMarkers(painter.build(), targetsFor(kBlue, 60));
        ASSERT_EQ(found.markers.size(), expected.size());
        EXPECT_LE(worstError(found, expected), 1.5);
        int split = 0;
        for (const Marker &m : found.markers)
            split += (m.flags & kMarkerSplit) != 0 ? 1 : 0;
        EXPECT_EQ(split, 5);
    }
}

TEST(MarkerBlobsTest, SymbolsOverlappingByHalfOrMoreAreEachFound)
{
    // Pairs of 13-pixel symbols 3 to 7 pixels apart: the closer ones once kept only the first.
    for (const Shape shape : { Shape::Circle, Shape::Square, Shape::Cross, Shape::Plus })
        for (const bool antiAliased : { false, true })
            for (const bool down : { false, true }) {
                SCOPED_TRACE(std::to_string(static_cast<int>(shape)) + (antiAliased ? " anti-aliased" : "")
                    + (down ? " down" : " across"));
                SymbolPainter painter(300, 120, antiAliased);
                std::vector<PixelPoint> lone, pairs;
                for (int k = 0; k < 6; ++k)
                    lone.push_back({ 15 + 25.0 * k + 0.3, 15 });
                for (int d = 3; d <= 7; ++d) {
                    const PixelPoint a { 20 + 45.0 * (d - 3) + 0.2, 70.3 };
                    pairs.push_back(a);
                    pairs.push_back({ a.column + (down ? 0 : d), a.row + (down ? d : 0) });
                }
                for (const auto *points : { &lone, &pairs })
                    for (const PixelPoint &p : *points)
                        painter.symbol(shape, p.column, p.row, 13, 2, kBlue);
                const MarkerFind found = findMarkers(painter.build(), targetsFor(kBlue, 60));
                ASSERT_EQ(found.markers.size(), lone.size() + pairs.size());
                EXPECT_LE(worstError(found, lone), 0.5);
                EXPECT_LE(worstError(found, pairs), 1.0);
                EXPECT_EQ(found.leftOut, 0);
                for (const Marker &m : found.markers)
                    EXPECT_EQ(m.flags, m.row > 40 ? kMarkerSplit : 0u);
            }
}

TEST(MarkerBlobsTest, ALineThroughSymbolsDoesNotMoveThem)
{
    for (const Shape shape : { Shape::Circle, Shape::Plus, Shape::Square }) {
        for (const bool antiAliased : { false, true }) {
            SCOPED_TRACE(std::to_string(static_cast<int>(shape)) + (antiAliased ? " anti-aliased" : ""));
            SymbolPainter painter(320, 120, antiAliased);
            std::vector<PixelPoint> expected;
            for (int k = 0; k < 6; ++k)
                expected.push_back({ 20 + 55.0 * k, 20 + 14.0 * k + 0.4 * k });
            for (std::size_t k = 1; k < expected.size(); ++k)
                painter.line(expected[k - 1].column, expected[k - 1].row, expected[k].column, expected[k].row,
                    1.5, kBlue);
            for (const PixelPoint &p : expected)
                painter.symbol(shape, p.column, p.row, 11, 2, kBlue);
            // Two lone symbols off the line, as a legend shows them, give the symbol.
            painter.symbol(shape, 280, 20, 11, 2, kBlue);
            painter.symbol(shape, 300, 20, 11, 2, kBlue);
            const MarkerFind found = findMarkers(painter.build(), targetsFor(kBlue, 60));
            ASSERT_EQ(found.markers.size(), expected.size() + 2);
            EXPECT_LE(worstError(found, expected), 1.0);
            int onLine = 0;
            for (const Marker &m : found.markers)
                onLine += (m.flags & kMarkerOnLine) != 0 ? 1 : 0;
            EXPECT_EQ(onLine, 6);
        }
    }
}

TEST(MarkerBlobsTest, ASymbolClickedOnItsLineIsTheSymbolWhereNoneStandsAlone)
{
    struct Case
    {
        Shape shape;
        double size, line;
    };
    // Triangles on a line are found less well (the benchmark's table says how much). A large symbol
    // on a thick line: a square around the click inside the symbol has its whole edge on it.
    const Case cases[]
        = { { Shape::Circle, 11, 1.5 }, { Shape::Square, 11, 1.5 }, { Shape::Circle, 31, 4.5 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.shape)) + " size " + std::to_string(c.size));
        SymbolPainter painter(320, 120, true);
        std::vector<PixelPoint> expected;
        for (int k = 0; k < 6; ++k)
            expected.push_back({ 20 + 55.0 * k, 20 + 14.0 * k + 0.4 * k });
        for (std::size_t k = 1; k < expected.size(); ++k)
            painter.line(expected[k - 1].column, expected[k - 1].row, expected[k].column, expected[k].row,
                c.line, kBlue);
        for (const PixelPoint &p : expected)
            painter.symbol(c.shape, p.column, p.row, c.size, 2, kBlue);
        const Picture picture = painter.build();
        // No symbol stands alone: without a click it is learnt from what sticks out of the line.
        const MarkerFind learnt = findMarkers(picture, targetsFor(kBlue, 60));
        EXPECT_EQ(learnt.markers.size(), expected.size());
        EXPECT_LE(worstError(learnt, expected), 1.5);
        MarkerOptions options;
        options.symbolAt = PixelPoint { 131, 49 }; // on the third symbol, off its middle
        const MarkerFind found = findMarkers(picture, targetsFor(kBlue, 60), options);
        EXPECT_EQ(found.markers.size(), expected.size());
        EXPECT_LE(worstError(found, expected), 1.5);
        // A click on the line between symbols finds no symbol there.
        options.symbolAt = PixelPoint { 47.5, 27 };
        EXPECT_FALSE(findMarkers(picture, targetsFor(kBlue, 60), options).symbol.has_value());
    }
}

TEST(MarkerBlobsTest, EveryShapeOnALineIsFoundWithoutAClickOrALoneSymbol)
{
    const Shape shapes[] = { Shape::Circle, Shape::Square, Shape::Triangle, Shape::Cross, Shape::Plus };
    for (const Shape shape : shapes)
        for (const bool antiAliased : { false, true }) {
            SCOPED_TRACE(std::to_string(static_cast<int>(shape)) + (antiAliased ? " anti-aliased" : ""));
            SymbolPainter painter(420, 140, antiAliased);
            // A wave, so that the line crosses the symbols at every slope, a symbol every 40 pixels.
            const auto row = [](double c) { return 70 + 45 * std::sin(c / 50.0); };
            for (double c = 5; c < 415; c += 1)
                painter.line(c, row(c), c + 1, row(c + 1), 1.5, kBlue);
            std::vector<PixelPoint> expected;
            for (int k = 0; k < 10; ++k) {
                const double c = 20.37 + 40 * k;
                expected.push_back({ c, row(c) });
                painter.symbol(shape, c, row(c), 11, 2, kBlue);
            }
            const MarkerFind found = findMarkers(painter.build(), targetsFor(kBlue, 60));
            ASSERT_TRUE(found.symbol.has_value());
            EXPECT_NEAR(found.symbol->width, 11, 2);
            // Every one found (a cross whose arm lies along the line and a plus crossed at its
            // middle too, as the symbol is taken again as all of them share it), none more than 3
            // pixels off.
            int near = 0;
            for (const PixelPoint &e : expected)
                near += std::any_of(found.markers.begin(), found.markers.end(),
                            [&](const Marker &m) {
                                return std::hypot(m.column - e.column, m.row - e.row) <= 3;
                            })
                    ? 1
                    : 0;
            EXPECT_EQ(near, 10);
            EXPECT_LE(found.markers.size(), expected.size());
            for (const Marker &m : found.markers) {
                double best = 1e9;
                for (const PixelPoint &e : expected)
                    best = std::min(best, std::hypot(m.column - e.column, m.row - e.row));
                EXPECT_LE(best, 3.0);
            }
        }
}

TEST(MarkerBlobsTest, SmallThinSymbolsOnALineAreFoundByWhatStandsOutOfIt)
{
    // 8-px pluses and crosses of 1.5-px strokes on a line as thick: beside the line only an arm's
    // few pixels stand out, and the line's anti-aliased edge must not hide them (nor make a second
    // symbol of the arm and the line beside it).
    for (const Shape shape : { Shape::Plus, Shape::Cross })
        for (const bool antiAliased : { false, true }) {
            SCOPED_TRACE(std::to_string(static_cast<int>(shape)) + (antiAliased ? " anti-aliased" : ""));
            SymbolPainter painter(420, 140, antiAliased);
            const auto row = [](double c) { return 70 + 40 * std::sin(c / 60.0); };
            for (double c = 5; c < 415; c += 1)
                painter.line(c, row(c), c + 1, row(c + 1), 1.5, kBlue);
            std::vector<PixelPoint> expected;
            for (int k = 0; k < 12; ++k) {
                const double c = 15.37 + 33 * k;
                expected.push_back({ c, row(c) });
                painter.symbol(shape, c, row(c), 8, 1.5, kBlue);
            }
            const MarkerFind found = findMarkers(painter.build(), targetsFor(kBlue, 60));
            ASSERT_TRUE(found.symbol.has_value());
            EXPECT_LE(worstError(found, expected), 1.5);
            EXPECT_EQ(found.markers.size(), expected.size());
        }
}

TEST(MarkerBlobsTest, PiecesOfABrokenLineAreNoSymbolWithoutAClick)
{
    // A line broken into pieces of one length (as a JPEG's line is at a tight tolerance), commoner
    // than the symbols on it: the pieces lie end to end, the symbols repeat apart.
    for (const Shape shape : { Shape::Plus, Shape::Cross })
        for (const bool antiAliased : { false, true }) {
            SCOPED_TRACE(std::to_string(static_cast<int>(shape)) + (antiAliased ? " anti-aliased" : ""));
            SymbolPainter painter(420, 140, antiAliased);
            const auto row = [](double c) { return 70 + 45 * std::sin(c / 50.0); };
            for (double c = 5; c < 415; c += 9)
                for (double x = c; x < c + 6; x += 1)
                    painter.line(x, row(x), x + 1, row(x + 1), 1.5, kBlue);
            std::vector<PixelPoint> expected;
            for (int k = 0; k < 10; ++k) {
                const double c = 20.37 + 40 * k;
                expected.push_back({ c, row(c) });
                painter.symbol(shape, c, row(c), 11, 2, kBlue);
            }
            // (A cross's blob may keep a piece of the line: its symbol is then that wide, and found
            // where it is.)
            const MarkerFind found = findMarkers(painter.build(), targetsFor(kBlue, 60));
            ASSERT_TRUE(found.symbol.has_value());
            EXPECT_LE(worstError(found, expected), 3.0);
            for (const Marker &m : found.markers) {
                double best = 1e9;
                for (const PixelPoint &e : expected)
                    best = std::min(best, std::hypot(m.column - e.column, m.row - e.row));
                EXPECT_LE(best, 3.0);
            }
        }
}

TEST(MarkerBlobsTest, AClickedSymbolCarryingAPieceOfItsLineIsFoundAlone)
{
    // A line broken into pieces (as a JPEG's thin line is at a tight tolerance): each symbol has a
    // piece of it of another length on one side, so the clicked blob is symbol and line.
    for (const bool antiAliased : { false, true }) {
        SCOPED_TRACE(antiAliased ? "anti-aliased" : "aliased");
        SymbolPainter painter(420, 140, antiAliased);
        const auto row = [](double c) { return 70 + 45 * std::sin(c / 50.0); };
        std::vector<PixelPoint> expected;
        for (int k = 0; k < 10; ++k) {
            const double c = 20.37 + 40 * k;
            expected.push_back({ c, row(c) });
            for (double x = c; x < c + 12 + 2 * k; x += 1)
                painter.line(x, row(x), x + 1, row(x + 1), 1.5, kBlue);
            painter.symbol(Shape::Circle, c, row(c), 11, 2, kBlue);
        }
        MarkerOptions options;
        options.symbolAt = PixelPoint { std::round(expected[4].column), std::round(expected[4].row) };
        const MarkerFind found = findMarkers(painter.build(), targetsFor(kBlue, 60), options);
        ASSERT_TRUE(found.symbol.has_value());
        EXPECT_NEAR(found.symbol->width, 11, 2);
        EXPECT_EQ(found.markers.size(), expected.size());
        EXPECT_LE(worstError(found, expected), 1.0);
    }
}

TEST(MarkerBlobsTest, ABlobOfTheSymbolsSizeWithoutItsShapeIsNoMarker)
{
    // Pluses, and pieces of a line as large as they are (diagonal strokes), apart from each other.
    for (const bool antiAliased : { false, true }) {
        SCOPED_TRACE(antiAliased ? "anti-aliased" : "aliased");
        SymbolPainter painter(300, 60, antiAliased);
        std::vector<PixelPoint> pluses;
        for (int k = 0; k < 6; ++k) {
            pluses.push_back({ 15.3 + 40 * k, 15.4 });
            painter.symbol(Shape::Plus, pluses.back().column, pluses.back().row, 9, 2, kBlue);
        }
        for (int k = 0; k < 4; ++k)
            painter.line(20 + 60 * k, 48, 28 + 60 * k, 40, 2, kBlue);
        const MarkerFind found = findMarkers(painter.build(), targetsFor(kBlue, 60));
        EXPECT_EQ(found.markers.size(), pluses.size());
        EXPECT_LE(worstError(found, pluses), 0.75);
        EXPECT_EQ(found.leftOut, 4);
    }
}

TEST(MarkerBlobsTest, TheClickedSymbolWinsOverCommonerBlobs)
{
    SymbolPainter painter(200, 60, false);
    for (int k = 0; k < 10; ++k)
        painter.symbol(Shape::Square, 10 + 15.0 * k, 50, 3, 1, kBlue);
    const std::vector<PixelPoint> circles { { 20, 15 }, { 60, 18 }, { 100, 15 } };
    for (const PixelPoint &p : circles)
        painter.symbol(Shape::Circle, p.column, p.row, 11, 2, kBlue);
    const Picture picture = painter.build();

    EXPECT_EQ(findMarkers(picture, targetsFor(kBlue, 60)).markers.size(), 10u);
    MarkerOptions options;
    options.symbolAt = PixelPoint { 61, 19 };
    const MarkerFind found = findMarkers(picture, targetsFor(kBlue, 60), options);
    ASSERT_EQ(found.markers.size(), circles.size());
    EXPECT_LE(worstError(found, circles), 0.75);
    EXPECT_EQ(found.leftOut, 10);
}

TEST(MarkerBlobsTest, NoSymbolWhereNoBlobLooksLikeOne)
{
    SymbolPainter painter(100, 40, true);
    painter.line(5, 20, 95, 25, 1.5, kBlue); // a line alone
    painter.symbol(Shape::Circle, 50, 8, 9, 2, colourValue(200, 30, 30)); // another curve's symbol
    const MarkerFind found = findMarkers(painter.build(), targetsFor(kBlue, 60));
    EXPECT_TRUE(found.markers.empty());
    EXPECT_FALSE(found.symbol.has_value());
    EXPECT_EQ(found.leftOut, 1);

    EXPECT_TRUE(findMarkers(Picture::filled(20, 20, colourValue(255, 255, 255)), targetsFor(kBlue, 60))
                    .markers.empty());
    EXPECT_TRUE(findMarkers(Picture {}, targetsFor(kBlue, 60)).markers.empty());
}

// A symbol that an exclusion or the scan area's edge cuts is found at the part in view, flagged split
// with the larger σ; the symbols clear of the rectangles are not.
TEST(MarkerBlobsTest, ASymbolCutByTheRegionIsFlaggedSplit)
{
    SymbolPainter painter(200, 60, true);
    for (int k = 0; k < 6; ++k)
        painter.symbol(Shape::Circle, 15 + 30.0 * k, 30, 9, 2, kBlue);
    const Picture picture = painter.build();
    const MarkerFind whole = findMarkers(picture, targetsFor(kBlue, 60));
    ASSERT_EQ(whole.markers.size(), 6u);
    MarkerOptions options;
    // The exclusion covers the left part of the second symbol (centre 45); the area's right edge the
    // right part of the last (centre 165).
    options.region.exclusions.push_back({ 0, 0, 43, 59 });
    options.region.area = PixelRect { 0, 0, 166, 59 };
    const MarkerFind cut = findMarkers(picture, targetsFor(kBlue, 60), options);
    ASSERT_EQ(cut.markers.size(), 5u); // the first lies wholly in the exclusion
    for (const Marker &m : cut.markers) {
        const bool edge = std::abs(m.column - 45) < 4 || std::abs(m.column - 165) < 4;
        SCOPED_TRACE(m.column);
        EXPECT_EQ(m.flags, edge ? kMarkerSplit : 0u);
        EXPECT_EQ(m.sigmaColumn > whole.markers[2].sigmaColumn, edge);
    }
}

// A word of dark text: strokes 2 px wide and 9 tall, 4 px apart, the first at `column`.
void word(SymbolPainter &painter, double column, double row, int letters)
{
    for (int k = 0; k < letters; ++k)
        painter.line(column + 4 * k + 1, row - 4, column + 4 * k + 1, row + 4, 2, colourValue(0, 0, 0));
}

TEST(MarkerBlobsTest, ALegendsSampleIsNoDataPointAndSymbolsBesideOtherTextAre)
{
    constexpr std::int32_t kOrange = colourValue(255, 127, 14);
    SymbolPainter painter(400, 200, true);
    std::vector<PixelPoint> data;
    for (int k = 0; k < 9; ++k) {
        const PixelPoint at { 60 + 28.0 * k, 150 - 25 * std::sin(k / 2.0) };
        painter.symbol(Shape::Circle, at.column, at.row, 9, 2, kBlue);
        data.push_back(at);
    }
    // By the y axis (a dark line) and its labels, one above the other: data.
    painter.line(24, 5, 24, 195, 1.5, colourValue(0, 0, 0));
    word(painter, 6, 100, 3);
    word(painter, 6, 120, 3);
    data.push_back({ 34, 100 });
    painter.symbol(Shape::Circle, 34, 100, 9, 2, kBlue);
    // Beside one line of an annotation: data.
    data.push_back({ 200, 60 });
    painter.symbol(Shape::Circle, 200, 60, 9, 2, kBlue);
    word(painter, 212, 60, 5);
    // The legend: each curve's line with its symbol, its name beside it, the names one under another.
    for (const auto &[row, colour] : { std::pair { 20.0, kBlue }, std::pair { 40.0, kOrange } }) {
        painter.line(300, row, 330, row, 2, colour);
        painter.symbol(Shape::Circle, 315, row, 9, 2, colour);
        word(painter, 340, row, 5);
    }
    const MarkerFind found = findMarkers(painter.build(), targetsFor(kBlue, 60));
    EXPECT_EQ(found.legend, 1);
    ASSERT_EQ(found.markers.size(), data.size());
    EXPECT_LE(worstError(found, data), 1.0);
}

} // namespace
} // namespace perimo
