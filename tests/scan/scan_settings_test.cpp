// The scan settings value: the density the options show and its factor.
#include "common/errors.h"
#include "scan/scan_settings.h"

#include <gtest/gtest.h>

namespace perimo {
namespace {

TEST(ScanSettings, TheLastOptionSetDecidesTheDensityAndItsFactor)
{
    struct Case
    {
        bool low, normal, high;
        ScanDensity density;
        double factor;
    };
    const Case cases[]
        = { { true, false, false, ScanDensity::Low, 0.5 }, { false, true, false, ScanDensity::Normal, 1 },
              { false, false, true, ScanDensity::High, 2 }, { true, true, false, ScanDensity::Normal, 1 },
              { true, false, true, ScanDensity::High, 2 }, { true, true, true, ScanDensity::High, 2 } };
    for (const Case &c : cases) {
        EXPECT_EQ(densityOf(c.low, c.normal, c.high), c.density) << c.low << c.normal << c.high;
        EXPECT_EQ(densityFactor(c.density), c.factor) << c.low << c.normal << c.high;
    }
}

TEST(ScanSettings, NoDensityIsAnErrorAndNoNameIsNoImage)
{
    EXPECT_EQ(densityOf(false, false, false), ScanDensity::None);
    EXPECT_THROW(densityFactor(ScanDensity::None), Error);
    ScanSettings settings;
    EXPECT_EQ(settings.density, ScanDensity::Normal);
    EXPECT_FALSE(settings.imageChosen());
    settings.imageName = " ";
    EXPECT_TRUE(settings.imageChosen()); // any text in the box counts, as the scan has always read it
}

} // namespace
} // namespace perimo
