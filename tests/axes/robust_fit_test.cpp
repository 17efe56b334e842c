// The robust fit of an axis through the labels read.
#include "axes/robust_fit.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace perimo {
namespace {

TEST(RobustFit, AMisreadLabelIsLeftOutOfALinearFit)
{
    // 0 … 100 every 100 pixels; the label "60" was read as "80".
    const std::vector<AxisSample> samples
        = { { 100, 0 }, { 200, 20 }, { 300, 40 }, { 400, 80 }, { 500, 80 }, { 600, 100 } };
    const std::optional<AxisFit> fit = fitAxis(samples, 2);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->scale, AxisScale::Linear);
    EXPECT_EQ(fit->inliers, 5u);
    EXPECT_FALSE(fit->inlier[3]);
    EXPECT_NEAR(fit->pixelOf(50), 350, 1e-9);
    EXPECT_NEAR(fit->residualPx, 0, 1e-9);
}

TEST(RobustFit, DecadesEvenlySpacedAreLogarithmic)
{
    const std::vector<AxisSample> samples
        = { { 500, 0.01 }, { 400, 0.1 }, { 300, 1 }, { 200, 10 }, { 100, 100 } };
    const std::optional<AxisFit> fit = fitAxis(samples, 2);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->scale, AxisScale::Log10);
    EXPECT_EQ(fit->inliers, 5u);
    EXPECT_NEAR(fit->pixelOf(std::sqrt(10.0)), 250, 1e-9);
}

TEST(RobustFit, TwoLabelsTakeTheScaleWhoseStepFromTickToTickIsRound)
{
    // Ticks every 100 pixels; two labels two ticks apart fit either scale alone.
    const std::vector<double> ticks = { 100, 200, 300, 400, 500 };
    const struct
    {
        double first, last;
        AxisScale scale;
    } cases[] = {
        { 1, 100, AxisScale::Log10 }, // a decade a tick; linear would step 49.5
        { 10, 30, AxisScale::Linear }, // 10 a tick; log would step 0.24 decades
        { 0.01, 1, AxisScale::Log10 }, { 0, 1000, AxisScale::Linear }, // 0 has no logarithm
    };
    for (const auto &c : cases) {
        const std::optional<AxisFit> fit = fitAxis({ { 100, c.first }, { 300, c.last } }, 2, ticks);
        ASSERT_TRUE(fit);
        EXPECT_EQ(fit->scale, c.scale) << c.first << " " << c.last;
    }
    // Without ticks, or where neither step is round, linear as before.
    EXPECT_EQ(fitAxis({ { 100, 1 }, { 300, 100 } }, 2)->scale, AxisScale::Linear);
    EXPECT_EQ(fitAxis({ { 100, 1 }, { 300, 7 } }, 2, ticks)->scale, AxisScale::Linear);
}

TEST(RobustFit, TwoLabelsADecadeApartTakeTheScaleTheirTicksBetweenShow)
{
    // Labels 1 and 10 at pixels 100 and 300 fit either scale; the nine ticks between them decide.
    std::vector<double> logTicks = { 100, 300 };
    std::vector<double> evenTicks = { 100, 300 };
    for (int k = 2; k <= 9; ++k) {
        logTicks.push_back(100 + 200 * std::log10(k)); // minor ticks at 2 … 9
        evenTicks.push_back(100 + 200 * (k - 1) / 9.0); // a tick every 1
    }
    EXPECT_EQ(fitAxis({ { 100, 1 }, { 300, 10 } }, 2, logTicks)->scale, AxisScale::Log10);
    EXPECT_EQ(fitAxis({ { 100, 1 }, { 300, 10 } }, 2, evenTicks)->scale, AxisScale::Linear);
    // A stray tick among even ones makes neither step round: linear, as without ticks.
    std::vector<double> stray = evenTicks;
    stray.push_back(157);
    EXPECT_EQ(fitAxis({ { 100, 1 }, { 300, 10 } }, 2, stray)->scale, AxisScale::Linear);
    // Labels written 10⁰ and 10¹ are a log axis where the ticks leave it open.
    const AxisSample power0 { 100, 1, true, true };
    const AxisSample power1 { 300, 10, true, true };
    EXPECT_EQ(fitAxis({ power0, power1 }, 2, stray)->scale, AxisScale::Log10);
    EXPECT_EQ(fitAxis({ power0, power1 }, 2)->scale, AxisScale::Log10);
    EXPECT_EQ(fitAxis({ power0, power1 }, 2, evenTicks)->scale, AxisScale::Linear) << "ticks decide first";
}

TEST(RobustFit, TicksOffByAPixelGiveTheirResidual)
{
    const std::vector<AxisSample> samples = { { 0, 0 }, { 101, 1 }, { 200, 2 }, { 300, 3 }, { 399, 4 } };
    const std::optional<AxisFit> fit = fitAxis(samples, 2);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->inliers, 5u);
    EXPECT_GT(fit->residualPx, 0.5);
    EXPECT_LT(fit->residualPx, 1.5);
}

TEST(RobustFit, NothingFitsWithoutTwoDistinctSamples)
{
    EXPECT_FALSE(fitAxis({}, 2));
    EXPECT_FALSE(fitAxis({ { 10, 1 } }, 2));
    EXPECT_FALSE(fitAxis({ { 10, 1 }, { 10, 2 } }, 2)); // one place, two values
    EXPECT_FALSE(fitAxis({ { 10, 1 }, { 20, 1 } }, 2)); // one value, two places
}

} // namespace
} // namespace perimo
