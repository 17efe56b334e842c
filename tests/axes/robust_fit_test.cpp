// The robust fit of an axis through the labels read.
#include "axes/robust_fit.h"

#include <gtest/gtest.h>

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
