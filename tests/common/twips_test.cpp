// Twips to pixels, also for the sizes a lying picture header asks for.
#include "common/twips.h"

#include <gtest/gtest.h>
#include <limits>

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

} // namespace
} // namespace perimo
