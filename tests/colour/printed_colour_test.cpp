// The steadied pick on thin and noisy lines, and the found tolerance against paper, text, a grid of a
// lighter shade and other curves, with the colours that separate nothing.
#include "colour/printed_colour.h"
#include "support/symbol_painter.h"

#include <gtest/gtest.h>
#include <random>

namespace perimo {
namespace {

using test::SymbolPainter;

constexpr std::int32_t kBlue = colourValue(31, 119, 180);
constexpr std::int32_t kRed = colourValue(214, 39, 40);
constexpr std::int32_t kWhite = colourValue(255, 255, 255);

int largestDifference(std::int32_t p, std::int32_t q)
{
    return std::max({ std::abs(getRed(p) - getRed(q)), std::abs(getGreen(p) - getGreen(q)),
        std::abs(getBlue(p) - getBlue(q)) });
}

// Every pixel's components moved by up to `noise` either way, as JPEG leaves a flat colour.
Picture noisy(const Picture &picture, int noise, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::int32_t> columns;
    for (int c = 0; c < picture.width(); ++c)
        for (int r = 0; r < picture.height(); ++r) {
            const std::int32_t p = picture.pixel(c, r);
            const auto move = [&](int v) {
                return std::clamp(
                    v + static_cast<int>(rng() % static_cast<unsigned>(2 * noise + 1)) - noise, 0, 255);
            };
            columns.push_back(colourValue(move(getRed(p)), move(getGreen(p)), move(getBlue(p))));
        }
    return Picture(picture.width(), picture.height(), columns);
}

TEST(PickedColourTest, AClickBesideAThinLineGetsTheLinesColour)
{
    SymbolPainter painter(80, 40, true);
    painter.line(5, 20.3, 75, 20.3, 1.6, kBlue);
    const Picture picture = painter.build();
    EXPECT_GT(largestDifference(picture.pixel(40, 21), kBlue), 40); // the edge under the pointer is pale
    EXPECT_LE(largestDifference(pickedColour(picture, 40, 21), kBlue), 6);
    EXPECT_LE(largestDifference(pickedColour(noisy(picture, 12, 1), 40, 21), kBlue), 12);
    // On the paper itself there is nothing to steady.
    EXPECT_EQ(pickedColour(picture, 40, 5), kWhite);
    EXPECT_EQ(pickedColour(picture, -1, 5), -1);
}

TEST(PickedColourTest, AClickOnAJpegFringeOffTheLineGetsTheLinesColour)
{
    // JPEG leaves a pale ring of another hue (less red only) a few pixels off a line, with the
    // paper between: a click on it is neither the paper nor on the line's way from the paper.
    SymbolPainter painter(80, 40, true);
    painter.line(5, 20.3, 75, 20.3, 2, kBlue);
    painter.line(5, 24, 75, 24, 1, colourValue(236, 255, 255));
    painter.line(5, 16.5, 75, 16.5, 1, colourValue(230, 252, 255));
    const Picture picture = painter.build();
    for (const int row : { 24, 16 }) {
        SCOPED_TRACE(row);
        EXPECT_GT(largestDifference(picture.pixel(40, row), kBlue), 150);
        EXPECT_LE(largestDifference(pickedColour(picture, 40, row), kBlue), 8);
        EXPECT_LE(largestDifference(pickedColour(noisy(picture, 4, 2), 40, row), kBlue), 12);
    }
}

// A blue curve, black axes and grey-edged text, and a grid near the curve's colour.
Picture figure(std::int32_t curve, std::int32_t grid)
{
    SymbolPainter painter(300, 200, true);
    for (int k = 1; k < 6; ++k)
        painter.line(0, 33.3 * k, 299, 33.3 * k, 1, grid);
    painter.line(10, 190, 290, 190, 1.2, colourValue(0, 0, 0));
    for (int k = 0; k < 8; ++k) // letters: short strokes of black
        painter.line(20 + 30 * k, 170, 26 + 30 * k, 180, 1.3, colourValue(0, 0, 0));
    for (int k = 0; k < 29; ++k)
        painter.line(
            10 * k, 100 + 60 * std::sin(k / 4.0), 10 * (k + 1), 100 + 60 * std::sin((k + 1) / 4.0), 2, curve);
    return painter.build();
}

TEST(FindToleranceTest, KeepsTheCurveApartFromPaperTextAndAGridOfItsShade)
{
    struct Case
    {
        const char *name;
        std::int32_t curve, grid;
        MatchRule rule;
    };
    const Case cases[] = {
        { "blue, grey grid, box", kBlue, colourValue(200, 200, 200), MatchRule::Box },
        { "blue, grey grid, L*a*b*", kBlue, colourValue(200, 200, 200), MatchRule::Lab },
        { "red, pink grid, box", kRed, colourValue(240, 170, 170), MatchRule::Box },
        { "red, pink grid, L*a*b*", kRed, colourValue(240, 170, 170), MatchRule::Lab },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const int noise : { 0, 10 }) {
            const Picture picture
                = noise ? noisy(figure(c.curve, c.grid), noise, 3) : figure(c.curve, c.grid);
            const FoundTolerance found = findTolerance(picture, c.curve, c.rule);
            EXPECT_EQ(found.background, noise ? found.background : kWhite);
            const ColourBands bands = ColourBands::from(targetsWith(c.curve, c.rule, found.tolerance));
            EXPECT_TRUE(bands.matches(c.curve));
            for (const std::int32_t foreign :
                { c.grid, kWhite, colourValue(0, 0, 0), colourValue(128, 128, 128) })
                EXPECT_FALSE(bands.matches(foreign)) << foreign << " at " << found.tolerance;
            // Generous enough for the curve's own noise.
            EXPECT_GE(found.tolerance, c.rule == MatchRule::Lab ? 8 : 20);
        }
    }
}

// The anti-aliased edge of black letters and a frame on the paper runs along the grey axis: 74.5
// from kBlue at (105, 105, 105), 95 from (220, 30, 30) at (125, 125, 125). It holds the curve in only
// as far as the picture holds its pixels: clean letters and a frame leave the curve more than half
// that distance (all the whole edge would allow), no tolerance reaches the edge itself, and where
// noise scatters the letters' edges toward the curve the box takes few of their pixels. Without
// anti-aliasing there is no edge to hold it, still none to reach.
TEST(FindToleranceTest, AnEdgeHoldsTheCurveInAsFarAsThePictureHoldsIt)
{
    struct Case
    {
        const char *name;
        std::int32_t curve;
        bool antiAliased;
        std::int32_t nearestGrey;
        double halfway;
    };
    const Case cases[] = {
        { "blue, anti-aliased", kBlue, true, colourValue(105, 105, 105), 37 },
        { "red, not anti-aliased", colourValue(220, 30, 30), false, colourValue(125, 125, 125), 47 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SymbolPainter painter(300, 200, c.antiAliased);
        painter.line(5, 5, 295, 5, 1, colourValue(0, 0, 0));
        painter.line(5, 190, 295, 190, 1, colourValue(0, 0, 0));
        for (int k = 0; k < 120; ++k) // letters below the curve: short slanted strokes
            painter.line(10 + 7 * (k % 40), 150 + 12 * (k / 40), 14 + 7 * (k % 40), 158 + 12 * (k / 40), 1.3,
                colourValue(0, 0, 0));
        for (int k = 0; k < 29; ++k)
            painter.line(10 * k, 80 + 50 * std::sin(k / 4.0), 10 * (k + 1), 80 + 50 * std::sin((k + 1) / 4.0),
                1.5, c.curve);
        const Picture clean = painter.build();
        for (const int noise : { 0, 12 }) {
            SCOPED_TRACE(noise);
            const Picture picture = noise ? noisy(clean, noise, 5) : clean;
            const FoundTolerance found = findTolerance(picture, c.curve, MatchRule::Box);
            const ColourBands bands
                = ColourBands::from(targetsWith(c.curve, MatchRule::Box, found.tolerance));
            for (const std::int32_t foreign : { kWhite, colourValue(0, 0, 0), c.nearestGrey })
                EXPECT_FALSE(bands.matches(foreign)) << foreign << " at " << found.tolerance;
            if (!noise)
                EXPECT_GT(found.tolerance, c.halfway);
            int curve = 0, letters = 0;
            for (int r = 0; r < picture.height(); ++r)
                for (int col = 0; col < picture.width(); ++col)
                    if (bands.matches(picture.pixel(col, r)))
                        ++(r >= 140 ? letters : curve);
            EXPECT_LE(letters * 20, curve) << letters << " of the letters' pixels at " << found.tolerance;
        }
    }
}

TEST(FindToleranceTest, AColourThatSeparatesNothingIsRefused)
{
    const Picture picture = figure(kBlue, colourValue(200, 200, 200));
    // The paper's colour, and a JPEG's faint ringing beside a line, a few units off it.
    for (const auto &[colour, rule] : { std::pair { colourValue(254, 254, 254), MatchRule::Lab },
             std::pair { colourValue(244, 255, 255), MatchRule::Box },
             std::pair { colourValue(244, 255, 255), MatchRule::Lab } })
        try {
            (void)findTolerance(picture, colour, rule);
            ADD_FAILURE() << "the paper's colour was given a tolerance: " << colour;
        } catch (const SeparationError &e) {
            EXPECT_EQ(e.problem, SeparationProblem::LikeBackground);
            EXPECT_EQ(e.colour, kWhite);
        }
    try {
        (void)findTolerance(picture, kBlue, MatchRule::Box, { colourValue(32, 120, 181) });
        ADD_FAILURE() << "two curves of one colour were given a tolerance";
    } catch (const SeparationError &e) {
        EXPECT_EQ(e.problem, SeparationProblem::LikeOtherCurve);
    }
    // A grey lies on the edge of the black axes and letters to the paper: that, not another curve,
    // is what it cannot be told from, and the reason says so.
    try {
        SymbolPainter painter(300, 200, true);
        painter.line(10.5, 190.5, 290.5, 190.5, 2, colourValue(0, 0, 0));
        painter.line(10.5, 10.5, 10.5, 190.5, 2, colourValue(0, 0, 0));
        for (int k = 0; k < 8; ++k)
            painter.line(20 + 30 * k, 170, 26 + 30 * k, 180, 1.3, colourValue(0, 0, 0));
        painter.line(10, 100, 290, 60, 2, colourValue(128, 128, 128));
        (void)findTolerance(painter.build(), colourValue(128, 128, 128), MatchRule::Box);
        ADD_FAILURE() << "a grey on black's edge was given a tolerance";
    } catch (const SeparationError &e) {
        EXPECT_EQ(e.problem, SeparationProblem::LikePictureColour);
        EXPECT_LE(largestDifference(e.colour, colourValue(0, 0, 0)), 8);
        EXPECT_EQ(std::string(e.what()),
            "128,128,128: 曲線の色が画像のほかの色 (軸や文字など) かその縁と近く、区別できません");
    }
    // Another curve's colour limits the tolerance to halfway.
    const FoundTolerance apart = findTolerance(picture, kBlue, MatchRule::Box, { colourValue(31, 150, 180) });
    EXPECT_EQ(apart.tolerance, 15);
    EXPECT_EQ(apart.nearest, colourValue(31, 150, 180));
}

} // namespace
} // namespace perimo
