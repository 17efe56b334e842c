// Symbols clipped at the plot's frame, with the frame drawn over them as plotting programs draw
// data at the axes' limits: each is one marker at the whole symbol's centre, flagged split.
#include "markers/marker_blobs.h"
#include "support/symbol_painter.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace perimo {
namespace {

using test::inShape;
using test::Shape;
using test::SymbolPainter;

// Paints red symbols whose outer part is clipped along dark frame lines, then checks that the
// marker finder reports them at the centres they had before clipping. clippedFigure() builds the
// shared picture and fills the list of expected centres, and targetsFor() turns the painted colour
// into what findMarkers() searches for. Two tests use that figure with its frame, one with whole
// symbols present and one without. The others paint their own scenes or leave the frame out, to
// check which symbol is learnt and when a partial one must not count.
constexpr std::int32_t kRed = colourValue(214, 39, 40);
constexpr std::int32_t kBlack = colourValue(0, 0, 0);

// Pairs each channel with the same range, in the order red, green, blue: kRed with 60 gives { 214,
// 60, 39, 60, 40, 60 }.
ScanTargets targetsFor(std::int32_t colour, double range)
{
    return { static_cast<double>(getRed(colour)), range, static_cast<double>(getGreen(colour)), range,
        static_cast<double>(getBlue(colour)), range };
}

// The frame: columns 20 and 280, rows 20 and 180 (pixel centres), a pixel wide.
constexpr double kLeft = 20, kRight = 280, kTop = 20, kBottom = 180;

// The centre is that of the unclipped symbol, so for a cut one it lies on the frame line itself,
// where no red is left once the frame is drawn.
struct Drawn
{
    PixelPoint at;
    bool cut;
};

// Whole symbols inside the frame, and symbols centred on each of its four sides, clipped to the
// frame's inside (only those with `whole` false); the frame drawn last.
SymbolPainter clippedFigure(Shape shape, double size, bool antiAliased, std::vector<Drawn> &drawn,
    bool frame = true, bool whole = true)
{
    SymbolPainter painter(300, 200, antiAliased);
    drawn = {
        { { 60.3, 70.2 }, false },
        { { 120.4, 120.6 }, false },
        { { 180.2, 60.4 }, false },
        { { 230.6, 140.3 }, false },
        { { kLeft, 100.3 }, true },
        { { 150.4, kBottom }, true },
        { { 100.2, kTop }, true },
        { { kRight, 60.4 }, true },
    };
    // Relies on the four whole symbols being first in the list; keep them there when adding
    // entries, or the wrong ones are dropped.
    if (!whole)
        drawn.erase(drawn.begin(), drawn.begin() + 4);
    const double r = size / 2;
    for (const Drawn &d : drawn)
        painter.paint(
            [&](double x, double y) {
                // The clip runs along the middle of the frame line. A 13-pixel circle centred on
                // column 20 spans 13.5 to 26.5, keeps what is right of 20, and shows red only from
                // about 20.5 once the line covers its half pixel.
                return x > kLeft && x < kRight && y > kTop && y < kBottom
                    && inShape(shape, x - d.at.column, y - d.at.row, r, 1);
            },
            d.at.column - r, d.at.row - r, d.at.column + r, d.at.row + r, kRed);
    // Painted after the symbols, so that the line covers their cut edges and red meets black with
    // no background between.
    if (frame) {
        painter.line(kLeft, kTop, kRight, kTop, 1, kBlack);
        painter.line(kRight, kTop, kRight, kBottom, 1, kBlack);
        painter.line(kRight, kBottom, kLeft, kBottom, 1, kBlack);
        painter.line(kLeft, kBottom, kLeft, kTop, 1, kBlack);
    }
    return painter;
}

TEST(CutSymbolsTest, ASymbolTheFrameCutsIsOneMarkerAtTheWholeSymbolsCentre)
{
    const struct
    {
        const char *name;
        Shape shape;
        double size;
        bool antiAliased;
    } cases[] = {
        { "circle 13", Shape::Circle, 13, true },
        { "circle 9, aliased", Shape::Circle, 9, false },
        { "square 11", Shape::Square, 11, true },
        { "triangle 13", Shape::Triangle, 13, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Drawn> drawn;
        const Picture picture = clippedFigure(c.shape, c.size, c.antiAliased, drawn).build();
        const MarkerFind found = findMarkers(picture, targetsFor(kRed, 60));
        ASSERT_TRUE(found.symbol);
        // The symbol is the whole one, not a cut one.
        EXPECT_NEAR(found.symbol->width, c.size, 2);
        EXPECT_NEAR(found.symbol->height, c.size, 2);
        // Stops the test on a wrong count, which also keeps the nearest-marker search below from
        // dereferencing the end of an empty list.
        ASSERT_EQ(found.markers.size(), drawn.size());
        for (const Drawn &d : drawn) {
            SCOPED_TRACE(testing::Message() << d.at.column << "," << d.at.row);
            const auto m = std::min_element(
                found.markers.begin(), found.markers.end(), [&](const Marker &a, const Marker &b) {
                    return std::hypot(a.column - d.at.column, a.row - d.at.row)
                        < std::hypot(b.column - d.at.column, b.row - d.at.row);
                });
            EXPECT_LE(std::hypot(m->column - d.at.column, m->row - d.at.row), d.cut ? 1.2 : 0.9);
            // Compares the whole flag word, so a cut marker carrying any further flag fails too,
            // as does a whole one with any flag.
            EXPECT_EQ(m->flags, d.cut ? unsigned { kMarkerSplit } : 0u);
            // Asked of all four cut symbols, including those on the left and right sides, where
            // the hidden half lies along the columns.
            if (d.cut)
                EXPECT_GT(m->sigmaRow, 1.0);
        }
    }
}

TEST(CutSymbolsTest, WhereEverySymbolIsCutTheSymbolIsThePartInViewMirroredAcrossTheFrame)
{
    for (const Shape shape : { Shape::Circle, Shape::Square }) {
        SCOPED_TRACE(static_cast<int>(shape));
        std::vector<Drawn> drawn;
        // Frame drawn, whole symbols dropped: four halves remain. Each shows about 6 of its 13
        // pixels across the frame, so a size near 13 in both directions can't be read off any one
        // of them.
        const Picture picture = clippedFigure(shape, 13, true, drawn, true, false).build();
        const MarkerFind found = findMarkers(picture, targetsFor(kRed, 60));
        ASSERT_TRUE(found.symbol);
        EXPECT_NEAR(found.symbol->width, 13, 2);
        EXPECT_NEAR(found.symbol->height, 13, 2);
        ASSERT_EQ(found.markers.size(), drawn.size());
        for (const Drawn &d : drawn) {
            SCOPED_TRACE(testing::Message() << d.at.column << "," << d.at.row);
            EXPECT_TRUE(std::any_of(found.markers.begin(), found.markers.end(), [&](const Marker &m) {
                return std::hypot(m.column - d.at.column, m.row - d.at.row) <= 1.2 && m.flags == kMarkerSplit;
            }));
        }
    }
}

TEST(CutSymbolsTest, CutSymbolsCommonerThanWholeOnesAreNoModelForThem)
{
    // Many zeros on an axis from zero, a few points above it.
    SymbolPainter painter(300, 200, true);
    std::vector<PixelPoint> drawn;
    // Six centres on the bottom line, at columns 40.3 to 240.3, against three whole circles: the
    // halves win by number, yet must not set the symbol's size.
    for (int k = 0; k < 6; ++k)
        drawn.push_back({ 40.3 + 40 * k, kBottom });
    for (const PixelPoint at :
        { PixelPoint { 60.2, 80.4 }, PixelPoint { 140.6, 120.3 }, PixelPoint { 220.4, 60.7 } })
        drawn.push_back(at);
    for (const PixelPoint &d : drawn)
        painter.paint(
            [&](double x, double y) {
                // Only the bottom needs a clip here: the leftmost circle begins at 33.8, clear of
                // the left line at 20, and the lowest whole one ends at 126.8.
                return y < kBottom && inShape(Shape::Circle, x - d.column, y - d.row, 6.5, 1);
            },
            d.column - 6.5, d.row - 6.5, d.column + 6.5, d.row + 6.5, kRed);
    painter.line(kLeft, kBottom, kRight, kBottom, 1, kBlack);
    painter.line(kLeft, kTop, kLeft, kBottom, 1, kBlack);
    const MarkerFind found = findMarkers(painter.build(), targetsFor(kRed, 60));
    ASSERT_TRUE(found.symbol);
    // Height is the telling measure, since a half circle on the bottom line is still 13 wide but
    // only about 6 high.
    EXPECT_NEAR(found.symbol->height, 13, 2);
    ASSERT_EQ(found.markers.size(), drawn.size());
    for (const PixelPoint &d : drawn)
        EXPECT_TRUE(std::any_of(found.markers.begin(), found.markers.end(),
            [&](const Marker &m) { return std::hypot(m.column - d.column, m.row - d.row) <= 1.2; }));
}

TEST(CutSymbolsTest, APartOfASymbolWithNoFrameBesideItStaysLeftOut)
{
    // The same symbols clipped, with no frame drawn: nothing says they were cut.
    std::vector<Drawn> drawn;
    const Picture open = clippedFigure(Shape::Circle, 13, true, drawn, false).build();
    // The four whole symbols alone count. The four clipped ones are in the picture as well, but
    // end at bare background.
    EXPECT_EQ(findMarkers(open, targetsFor(kRed, 60)).markers.size(), 4u);

    // A short dark tick under a half symbol is no frame.
    SymbolPainter painter(200, 100, true);
    for (const double column : { 30.3, 70.4, 110.2 })
        painter.symbol(Shape::Circle, column, 40.3, 13, 1, kRed);
    painter.paint(
        [](double x, double y) { return (x - 150) * (x - 150) + (y - 70) * (y - 70) <= 6.5 * 6.5 && y < 70; },
        150 - 6.5, 70 - 6.5, 150 + 6.5, 70 + 6.5, kRed);
    // Covers rows 70 to 71, directly under the half circle cut at 70, and runs from 143 to 157,
    // just past the circle's 143.5 to 156.5. The whole cut edge is thus dark, as at a frame, and
    // only the line's shortness differs.
    painter.line(143, 70.5, 157, 70.5, 1, kBlack);
    EXPECT_EQ(findMarkers(painter.build(), targetsFor(kRed, 60)).markers.size(), 3u);
}

} // namespace
} // namespace perimo
