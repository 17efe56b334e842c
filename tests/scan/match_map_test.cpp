// The match map and the scan region: what the overlay shows is what the scan writes.
#include "common/colour.h"
#include "scan/colour_scan.h"
#include "scan/match_map.h"
#include "scan/point_file_writer.h"
#include "scan/scan_walk.h"
#include "support/picture_builder.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace perimo {
namespace {

using test::PictureBuilder;

constexpr std::int32_t kPaper = colourValue(255, 255, 255);
constexpr std::int32_t kBlue = colourValue(20, 40, 200);
constexpr std::int32_t kNearInside = colourValue(30, 50, 190); // inside 20 +- 15 and so on: caught
constexpr std::int32_t kNearOutside = colourValue(35, 40, 200); // red 35 is on the band's edge: not caught
// Each pair is a component's centre and its range, red first. The ends are exclusive, so red
// matches from 6 to 34.
const ScanTargets kBlueTargets { 20, 15, 40, 15, 200, 15 };
const double kFactors[] = { 0.5, 1, 2 };

// The legend's swatch shares columns 28 to 33 with the curve, well above it.
const PixelRect kLegend { 28, 2, 33, 4 };

// The curve is a sawtooth on rows 14 to 20: column 6 gives row 20 and column 7 falls back to 14.
// Everything else in the figure must stay off these rows, with a paper row between, or the run
// counts expected below change.
int curveRow(int column)
{
    return 14 + column % 7;
}

// Returns the builder, not a finished picture, so that a test can paint over its own copy before
// building it.
PictureBuilder graph()
{
    PictureBuilder b(40, 30, kPaper);
    for (int column = 0; column < 40; ++column)
        b.pixel(column, curveRow(column), kBlue);
    b.rect(kLegend, kBlue);
    b.rect({ 2, 25, 12, 25 }, kNearInside);
    // These 11 pixels add nothing to any expected count; a band that included its edge would show
    // up here.
    b.rect({ 15, 26, 25, 26 }, kNearOutside);
    return b;
}

using PixelSet = std::set<std::pair<int, int>>;

// The pixels a plain walk over every sample position finds matching and allowed.
PixelSet plainWalk(const ScanPlan &plan, const Picture &picture, const ScanRegion &region)
{
    PixelSet pixels;
    // The position is a float that grows by repeated addition, while the end is compared as a
    // double. The rounding of the sum decides which pixel a sample falls on when a pixel is not a
    // whole number of twips.
    for (float x = 0; static_cast<double>(x) <= plan.columnEnd; x += plan.columnStep)
        for (float y = 0; static_cast<double>(y) <= plan.rowEnd; y += plan.rowStep) {
            const auto column = static_cast<int>(plan.twips.columnAt(x));
            const auto row = static_cast<int>(plan.twips.rowAt(y));
            // The walk can reach one column or row past the picture, where the colour reads as
            // white. The map has no cell for such a sample, so it is dropped before its colour is
            // looked at.
            if (column < picture.width() && row < picture.height()
                && plan.bands.matches(picture.colourAt(x, y, plan.twips)) && region.allows(column, row))
                pixels.emplace(column, row);
        }
    return pixels;
}

PixelSet hitsOf(const MatchMap &map)
{
    PixelSet pixels;
    for (int row = 0; row < map.height; ++row)
        for (int column = 0; column < map.width; ++column)
            if (map.hits[static_cast<std::size_t>(row * map.width + column)] != 0)
                pixels.emplace(column, row);
    return pixels;
}

// Runs the real scan into memory and returns the text it writes. An empty string means that no
// sample was caught.
std::string pointFile(const ScanPlan &plan, const Picture &picture, const ScanRegion &region = {})
{
    std::ostringstream out;
    PointStreamWriter writer(out);
    colourScan({ plan, { &picture, picture.height() }, region }, writer);
    return out.str();
}

TEST(MatchMap, HoldsExactlyThePixelsTheScanSamplesAndMatches)
{
    const Picture picture = graph().build();
    // The second screen has about 13.09 twips to a pixel, so samples drift against the pixel grid;
    // the third has different steps across and down.
    const TwipsPerPixel screens[] = { { 15, 15 }, { 1440.0f / 110, 1440.0f / 110 }, { 12, 20 } };
    // No limits, then a scan area whose edges cut through the swatch, then an exclusion alone.
    const ScanRegion regions[] = { {}, { PixelRect { 3, 3, 30, 27 }, {} }, { {}, { kLegend } } };
    for (const TwipsPerPixel &twips : screens)
        for (const double factor : kFactors)
            for (const ScanRegion &region : regions) {
                SCOPED_TRACE(testing::Message() << twips.x << " x " << twips.y << " twips, factor " << factor
                                                << ", area " << region.area.has_value());
                const ScanPlan plan = makePlan(kBlueTargets, factor, twips, 40, 30);
                const MatchMap map = buildMatchMap(plan, picture, region);
                ASSERT_EQ(map.width, 40);
                ASSERT_EQ(map.height, 30);
                ASSERT_EQ(map.hits.size(), 40u * 30u);
                // Several samples can fall on one pixel; the set keeps it once, which is why its
                // size can be compared with the map's pixel count.
                const PixelSet expected = plainWalk(plan, picture, region);
                EXPECT_EQ(hitsOf(map), expected);
                EXPECT_EQ(map.counts.pixels, static_cast<std::int64_t>(expected.size()));
                std::set<int> columns;
                for (const auto &pixel : expected)
                    columns.insert(pixel.first);
                EXPECT_EQ(map.counts.columns, static_cast<std::int64_t>(columns.size()));
            }
}

TEST(MatchMap, CountsColumnsWhereACurveAndASwatchShareColumns)
{
    const ScanPlan plan = makePlan(kBlueTargets, 1, {}, 40, 30);
    const Picture picture = graph().build();
    const MatchMap map = buildMatchMap(plan, picture, {});
    // Every column holds the curve; 2-12 add the near colour and 28-33 the swatch, each a second run.
    EXPECT_EQ(map.counts.columns, 40);
    EXPECT_EQ(map.counts.multiRunColumns, 11 + 6);
    // The curve gives 40 pixels, the swatch 6 columns by 3 rows, and the near colour 11 in one
    // row: 69 in all.
    EXPECT_EQ(map.counts.pixels, 40 + 18 + 11);

    const MatchMap excluded = buildMatchMap(plan, picture, { {}, { kLegend, { 2, 25, 12, 25 } } });
    EXPECT_EQ(excluded.counts.multiRunColumns, 0);
    EXPECT_EQ(excluded.counts.columns, 40);
    EXPECT_EQ(excluded.counts.pixels, 40);

    // A thick stroke is one run; a sample that does not match between two that do makes two.
    PictureBuilder thick(3, 10, kPaper);
    // Column 1 has rows 2 to 5 and row 7 with paper at row 6, so it alone has two runs.
    thick.rect({ 0, 2, 2, 5 }, kBlue).pixel(1, 7, kBlue);
    const MatchMap strokes = buildMatchMap(makePlan(kBlueTargets, 1, {}, 3, 10), thick.build(), {});
    EXPECT_EQ(strokes.counts.columns, 3);
    EXPECT_EQ(strokes.counts.multiRunColumns, 1);
}

TEST(ScanRegion, AnExclusionOverTheLegendWritesWhatAPictureWithoutItWrites)
{
    const Picture withLegend = graph().build();
    const Picture paintedOut = graph().rect(kLegend, kPaper).build();
    for (const double factor : kFactors) {
        const ScanPlan plan = makePlan(kBlueTargets, factor, {}, 40, 30);
        const std::string expected = pointFile(plan, paintedOut);
        // Shows that the legend does add points at this factor; without that, the two comparisons
        // after it would prove nothing.
        EXPECT_NE(pointFile(plan, withLegend), expected) << factor;
        EXPECT_EQ(pointFile(plan, withLegend, { {}, { kLegend } }), expected) << factor;
        // A scan area that leaves the legend out does the same.
        EXPECT_EQ(pointFile(plan, withLegend, { PixelRect { 0, 5, 39, 29 }, {} }), expected) << factor;
    }
}

TEST(ScanRegion, ASampleOnARectanglesEdgeIsInsideIt)
{
    // Both corners are inclusive: the rectangle { 4, 4, 4, 4 } is pixel (4, 4) itself.
    struct Case
    {
        ScanRegion region;
        bool caught;
    };
    // The rectangles that miss do so by a single column or row, such as a right edge at 3 or a
    // left edge at 5. In the last case the area admits the pixel and the exclusion still removes
    // it.
    const Case cases[] = {
        { {}, true },
        { { {}, { { 4, 4, 4, 4 } } }, false },
        { { {}, { { 0, 0, 4, 4 } } }, false },
        { { {}, { { 4, 4, 9, 9 } } }, false },
        { { {}, { { 0, 0, 3, 9 } } }, true },
        { { {}, { { 5, 0, 9, 9 } } }, true },
        { { {}, { { 0, 5, 9, 9 } } }, true },
        { { PixelRect { 4, 4, 4, 4 }, {} }, true },
        { { PixelRect { 0, 0, 4, 4 }, {} }, true },
        { { PixelRect { 5, 0, 9, 9 }, {} }, false },
        { { PixelRect { 0, 0, 9, 3 }, {} }, false },
        { { PixelRect { 0, 0, 9, 9 }, { { 4, 0, 4, 9 } } }, false },
    };
    const Picture picture = PictureBuilder(10, 10, kPaper).pixel(4, 4, kBlue).build();
    for (const double factor : kFactors) {
        // At 高 two or three samples fall on the pixel; each is decided by the pixel alone.
        const ScanPlan plan = makePlan(kBlueTargets, factor, {}, 10, 10);
        const std::string all = pointFile(plan, picture);
        // If nothing were written here, caught and not caught would both expect an empty file.
        ASSERT_FALSE(all.empty());
        for (const Case &c : cases) {
            EXPECT_EQ(pointFile(plan, picture, c.region), c.caught ? all : "")
                << factor << " area " << c.region.area.has_value();
            // The map counts the pixel once, however many points the file holds for it.
            EXPECT_EQ(buildMatchMap(plan, picture, c.region).counts.pixels, c.caught ? 1 : 0);
        }
    }
}

TEST(ScanRegion, SamplesOutsideThePictureAreDecidedByTheirPixelToo)
{
    // White targets catch the samples past the picture's far edges (column 4 and row 4 here).
    const Picture picture = PictureBuilder(4, 4, colourValue(0, 0, 0)).build();
    // A range of 1 around 255 admits 255 alone, so the black picture itself gives no points.
    const ScanPlan plan = makePlan({ 255, 1, 255, 1, 255, 1 }, 1, {}, 4, 4);
    EXPECT_EQ(pointFile(plan, picture, { PixelRect { 0, 0, 3, 3 }, {} }), "");
    // The exclusion covers the whole picture and yet removes nothing, because every point comes
    // from column 4 or row 4.
    EXPECT_EQ(pointFile(plan, picture, { {}, { { 0, 0, 3, 3 } } }), pointFile(plan, picture));
    // Column 4 is excluded down to row 3 only, which leaves row 4 with its corner: five points, 15
    // twips apart. Their second value is 0 because heights are written upwards from the picture's
    // bottom edge.
    EXPECT_EQ(pointFile(plan, picture, { {}, { { 4, 0, 4, 3 } } }),
        " 0 , 0 \r\n 15 , 0 \r\n 30 , 0 \r\n 45 , 0 \r\n 60 , 0 ");
}

} // namespace
} // namespace perimo
