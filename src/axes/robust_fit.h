// The map from a position along an axis to its value, fitted robustly through the tick labels read.
#pragma once

#include "convert/reference_calibration.h"

#include <optional>
#include <vector>

namespace perimo {

// A label read on an axis: where its tick is (in pixels along the axis) and the value it says.
struct AxisSample
{
    double pixel = 0;
    double value = 0;
    bool onTick = true; // placed at a tick mark found beside it, not only at the label's middle
    bool powerOfTen = false; // written as 10 with a raised exponent (10², 10⁻¹)
};

// value (or log10 value) = intercept + slope * pixel.
struct AxisFit
{
    AxisScale scale = AxisScale::Linear;
    double intercept = 0;
    double slope = 0;
    std::vector<bool> inlier; // per sample: agrees with the fit
    std::size_t inliers = 0;
    double residualPx = 0; // the largest distance, in pixels, of an inlier from the fit

    // The pixel where the fit places a value.
    double pixelOf(double value) const;
};

// The best fit through the samples on a linear and on a base-10 logarithmic scale: every pair of
// samples is tried as a line (an exhaustive RANSAC), the line that most samples agree with within
// `tolerancePx` wins, ties going to the smaller spread, then linear before logarithmic; the winner
// is refined by Theil–Sen over its inliers (over those on ticks, when two or more are). Nothing when
// no two samples with different positions and values agree.
// When both scales fit as many samples (two labels fit either), the axis's `ticks` (their positions
// along it) decide: graphs put ticks at round steps, so the scale whose step from one tick to the
// next is 1, 2, 2.5 or 5 times a power of ten (a linear axis) or a whole number of decades (a log
// axis) is kept, where only one of them is. A linear axis spaces its ticks evenly; a log axis may
// also have minor ticks at 2 … 9 times each power of ten. Where the ticks leave it open and every
// label agreeing with both is written as a power of ten, the log scale is kept.
std::optional<AxisFit> fitAxis(
    const std::vector<AxisSample> &samples, double tolerancePx, const std::vector<double> &ticks = {});

} // namespace perimo
