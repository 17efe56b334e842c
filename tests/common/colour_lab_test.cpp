// sRGB to L*a*b* against published values, and back again.
#include "common/colour_lab.h"

#include <gtest/gtest.h>

namespace perimo {
namespace {

TEST(ColourLabTest, KnownColoursAndTheWayBack)
{
    struct Case
    {
        int r, g, b;
        Lab lab;
    };
    // Red, green, blue and the L*a*b* expected of them. White, black and mid grey have equal
    // components, so both a and b must come out as zero.
    const Case cases[] = {
        { 255, 255, 255, { 100, 0, 0 } },
        { 0, 0, 0, { 0, 0, 0 } },
        { 255, 0, 0, { 53.24, 80.09, 67.20 } },
        { 0, 255, 0, { 87.73, -86.18, 83.18 } },
        { 0, 0, 255, { 32.30, 79.19, -107.86 } },
        { 128, 128, 128, { 53.59, 0, 0 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
        const Lab lab = labOf(c.r, c.g, c.b);
        EXPECT_NEAR(lab.l, c.lab.l, 0.02);
        EXPECT_NEAR(lab.a, c.lab.a, 0.02);
        EXPECT_NEAR(lab.b, c.lab.b, 0.02);
        double r = 0, g = 0, b = 0;
        // The way back starts from the unrounded result, not the table's two decimals, which is
        // why 0.01 of a component can be asked of it.
        rgbOf(lab, r, g, b);
        EXPECT_NEAR(r, c.r, 0.01);
        EXPECT_NEAR(g, c.g, 0.01);
        EXPECT_NEAR(b, c.b, 0.01);
    }
    // Agrees with a straight-line distance: differences of about 46.76, 80.09 and 67.20 have
    // squares summing to roughly 13117, whose root is about 114.53.
    EXPECT_NEAR(deltaE(labOf(255, 0, 0), labOf(255, 255, 255)), 114.55, 0.02);
}

} // namespace
} // namespace perimo
