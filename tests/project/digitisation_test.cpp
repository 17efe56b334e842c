// The core digitisation: the averaged table made from the scan's numbers against the one the point
// file's text gives, over random pictures, screens, densities and areas; and the colour pick.
#include "common/colour.h"
#include "points/point_table.h"
#include "project/digitisation.h"
#include "scan/point_file_writer.h"

#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace perimo {
namespace {

// Checks two ways to the same averaged table and the picking of a pixel's colour. One scan feeds a
// SinkFan, which passes the points both to a text writer and to a ColumnAverager; the text is then
// parsed and averaged, and the result must equal the averager's own table.
constexpr std::int32_t kCurve = colourValue(200, 30, 40);

TEST(ColumnAverager, GivesTheRowsThePointFileAveragesTo)
{
    // A fixed seed repeats the same trials, so a failing trial number can be run again.
    std::mt19937 random(21);
    const auto pick
        = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const float screens[] = { 15.0f, 1440.0f / 97, 1440.0f / 120, 1440.0f / 72, 1.0f / 3, 1440.0f / 0.01f };
    const double densities[] = { 0.5, 1, 2 };
    int compared = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const int width = pick(1, 40);
        const int height = pick(1, 30);
        std::vector<std::int32_t> pixels(
            static_cast<std::size_t>(width * height), colourValue(255, 255, 255));
        for (auto &p : pixels)
            if (pick(0, 3) == 0)
                p = kCurve;
        const Picture picture(width, height, pixels);
        CurveScan curve;
        curve.targets = { 200, 1, 30, 1, 40, 1 };
        curve.densityFactor = densities[pick(0, 2)];
        // The corners come from either side of the middle, so they are never reversed, though the
        // area may be empty: width 1 gives left 0 and right 0 or 1.
        if (pick(0, 2) == 0)
            curve.region.area = PixelRect { pick(0, width / 2), pick(0, height / 2), pick(width / 2, width),
                pick(height / 2, height) };
        const TwipsPerPixel twips { screens[pick(0, 5)], screens[pick(0, 5)] };
        SCOPED_TRACE(testing::Message() << "trial " << trial << ", " << width << "x" << height << ", twips "
                                        << twips.x << "," << twips.y << ", density " << curve.densityFactor);
        // Optional so that the object outlives the try block its constructor may throw in.
        std::optional<CurveDigitisation> digitisation;
        try {
            digitisation.emplace(curve, twips, width, height);
        } catch (const Error &) {
            continue; // a screen whose steps the density cannot take
        }
        std::ostringstream text;
        PointStreamWriter points(text);
        ColumnAverager averager;
        SinkFan sinks { &points, &averager };
        const bool stop = false;
        digitisation->scan({ &picture, height }, &stop, sinks);
        // parsePoints throws on empty text, so a scan without points is checked here instead.
        if (text.str().empty()) {
            EXPECT_TRUE(averager.table().empty());
            continue;
        }
        EXPECT_EQ(averager.table(), avgPoints(parsePoints(text.str())));
        ++compared;
    }
    // Without this the test would pass even if every trial were skipped.
    EXPECT_GT(compared, 150); // most screens and densities make a scan
}

TEST(ColourPick, APixelIsPickedAtItsTopLeftCornerAndNothingOutsideThePicture)
{
    // Pixels are stored column by column: with height 2, pixel (2, 0) is at 2 * 2 + 0 = 4, which
    // is kCurve.
    const Picture picture(3, 2, std::vector<std::int32_t> { 1, 2, 3, 4, kCurve, 6 });
    for (const TwipsPerPixel twips : { TwipsPerPixel {}, TwipsPerPixel { 1440.0f / 97, 1440.0f / 97 } }) {
        EXPECT_EQ(pickPixel(picture, 2, 0, twips), kCurve);
        EXPECT_EQ(pickPixel(picture, 0, 1, twips), 2);
        EXPECT_EQ(pickPixel(picture, 3, 0, twips), std::nullopt);
        EXPECT_EQ(pickPixel(picture, 0, 2, twips), std::nullopt);
        EXPECT_EQ(pickPixel(picture, -1, 0, twips), std::nullopt);
        EXPECT_EQ(pickColour(picture, twips.cornerX(2) + 1, twips.cornerY(0), twips), kCurve);
        // Dividing -1 by the twips and dropping the fraction would give pixel 0, not outside.
        EXPECT_EQ(pickColour(picture, -1, 0, twips), std::nullopt);
    }
}

} // namespace
} // namespace perimo
