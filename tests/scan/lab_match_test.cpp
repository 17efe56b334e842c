// The L*a*b* rule: its bands hold every colour of the ball, and it keeps apart what the box cannot.
#include "scan/colour_scan.h"

#include <gtest/gtest.h>
#include <random>

namespace perimo {
namespace {

ScanTargets labTargets(int r, int g, int b, double tolerance)
{
    ScanTargets t { static_cast<double>(r), 0, static_cast<double>(g), 0, static_cast<double>(b), 0 };
    t.rule = MatchRule::Lab;
    t.labTolerance = tolerance;
    return t;
}

TEST(LabMatch, TheBandsHoldEveryColourOfTheBall)
{
    std::mt19937 rng(23);
    for (int run = 0; run < 300; ++run) {
        const int r = static_cast<int>(rng() % 256), g = static_cast<int>(rng() % 256),
                  b = static_cast<int>(rng() % 256);
        const double tolerance = 1 + static_cast<double>(rng() % 600) / 10;
        const ColourBands bands = ColourBands::from(labTargets(r, g, b, tolerance));
        ASSERT_TRUE(bands.possible);
        const Lab centre = labOf(r, g, b);
        SCOPED_TRACE(testing::Message() << r << "," << g << "," << b << " ΔE " << tolerance);
        for (int k = 0; k < 3000; ++k) {
            // Colours near the centre mostly, so that the ball's edge is tried.
            const auto near
                = [&](int c) { return std::clamp(c + static_cast<int>(rng() % 161) - 80, 0, 255); };
            const int pr = near(r), pg = near(g), pb = near(b);
            const bool inBall = deltaE(labOf(pr, pg, pb), centre) < tolerance;
            const std::uint32_t word = pixelWord(colourValue(pr, pg, pb));
            ASSERT_EQ(bands.matchesExactly(word), inBall) << pr << "," << pg << "," << pb;
        }
    }
}

TEST(LabMatch, KeepsGreyTextAndWashedOutEdgesApartWhereTheBoxCannot)
{
    // A blue curve; grey text of its lightness and a light blue edge are near it in every component.
    const ScanTargets box { 31, 80, 119, 80, 180, 80 };
    const ScanTargets lab = labTargets(31, 119, 180, 15);
    struct Case
    {
        std::int32_t colour;
        bool box, lab;
    };
    const Case cases[] = {
        { colourValue(31, 119, 180), true, true },
        { colourValue(45, 125, 175), true, true }, // JPEG's own noise on the curve
        { colourValue(100, 110, 120), true, false }, // grey text
        { colourValue(90, 150, 190), true, false }, // a washed-out edge, more paper than ink
        { colourValue(255, 255, 255), false, false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ColourBands::from(box).matches(c.colour), c.box) << c.colour;
        EXPECT_EQ(ColourBands::from(lab).matches(c.colour), c.lab) << c.colour;
    }
    EXPECT_FALSE(ColourBands::from(labTargets(31, 119, 180, 0)).possible);
}

} // namespace
} // namespace perimo
