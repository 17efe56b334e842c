// Twips to pixels, also for the sizes a lying picture header asks for.
#include "common/twips.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <tuple>

namespace perimo {
namespace {

TEST(Twips, ConvertToRoundedPixelsHeldInsideInt)
{
    const TwipsPerPixel twips;
    EXPECT_EQ(twips.pixelsX(4440), 296);
    EXPECT_EQ(twips.pixelsY(7.4), 0);
    EXPECT_EQ(twips.pixelsX(7.5), 1);
    // 15 x 2147483647 + 1200 twips in single precision is more pixels than an int holds.
    const double huge = static_cast<double>(15.0f * 2147483647.0f + 1200.0f);
    EXPECT_EQ(twips.pixelsX(huge), std::numeric_limits<int>::max());
    EXPECT_EQ(twips.pixelsY(-huge), -std::numeric_limits<int>::max());
}

TEST(Twips, ForDpiIs1440DividedInSinglePrecision)
{
    EXPECT_EQ(TwipsPerPixel::forDpi(96, 96).x, 15.0f);
    EXPECT_EQ(TwipsPerPixel::forDpi(96, 144).y, 10.0f);
    EXPECT_EQ(TwipsPerPixel::forDpi(110, 110).x, static_cast<float>(1440.0 / 110.0));
}

TEST(Twips, APixelsCornerIsItsIndexTimesTheTwipsInSinglePrecision)
{
    const TwipsPerPixel twips = TwipsPerPixel::forDpi(110, 96);
    EXPECT_EQ(twips.cornerX(3), static_cast<float>(3 * static_cast<double>(1440.0f / 110)));
    EXPECT_EQ(twips.cornerY(7), 105.0f);
    for (int pixel : { 0, 1, 99, 4095 })
        EXPECT_EQ(twips.columnAt(twips.cornerX(pixel)), pixel) << pixel;
}

TEST(Twips, APositionFallsInThePixelBelowIt)
{
    const TwipsPerPixel twips { 15.0f, 1440.0f / 110 };
    const std::tuple<double, double, double> cases[] = {
        // position, column, row
        { 0, 0, 0 },
        { 14.99, 0, 1 },
        { 15, 1, 1 },
        { -0.5, -1, -1 },
        { 1e12, 1e12 / 15 - std::fmod(1e12 / 15, 1), std::floor(1e12 / static_cast<double>(1440.0f / 110)) },
    };
    for (const auto &[position, column, row] : cases) {
        EXPECT_EQ(twips.columnAt(position), column) << position;
        EXPECT_EQ(twips.rowAt(position), row) << position;
    }
}

TEST(Twips, APointFilePositionBecomesAPicturePixelFromTheTopLeft)
{
    const auto odd = static_cast<double>(1440.0f / 110);
    const struct
    {
        TwipsPerPixel twips;
        double x, y;
        int height;
        PixelPoint pixel;
    } cases[] = {
        // The scan writes the top-left corner of pixel (c, r) as c x twips, (height - r) x twips.
        { { 15, 15 }, 30, 150, 10, { 2, 0 } },
        { { 15, 15 }, 0, 15, 10, { 0, 9 } },
        { { 15, 10 }, 45, 0, 4, { 3, 4 } },
        // Other screens: each axis by its own twips per pixel, in double precision.
        { { 1440.0f / 110, 1440.0f / 110 }, 3 * odd, 5 * odd, 7, { 3 * odd / odd, 7 - 5 * odd / odd } },
    };
    for (const auto &c : cases) {
        const PixelPoint p = pointFilePixel(c.x, c.y, c.twips, c.height);
        EXPECT_EQ(p, c.pixel) << c.x << ", " << c.y;
    }
}

} // namespace
} // namespace perimo
