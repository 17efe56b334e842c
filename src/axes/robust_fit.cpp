// Robust axis fits.
#include "axes/robust_fit.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace perimo {

namespace {

double median(std::vector<double> values)
{
    const std::size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid), values.end());
    const double upper = values[mid];
    if (values.size() % 2 == 1)
        return upper;
    return (upper + *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid))) / 2;
}

struct Line
{
    double intercept = 0;
    double slope = 0;
};

// Distance in pixels between a sample and where the line places its value.
double distancePx(const Line &line, double pixel, double t)
{
    return std::abs(pixel - (t - line.intercept) / line.slope);
}

std::optional<AxisFit> fitScale(const std::vector<AxisSample> &samples, AxisScale scale, double tolerancePx)
{
    std::vector<double> t(samples.size());
    std::vector<bool> usable(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double v = samples[i].value;
        usable[i] = scale == AxisScale::Linear || v > 0;
        t[i] = scale == AxisScale::Linear ? v : (v > 0 ? std::log10(v) : 0);
    }
    std::optional<Line> best;
    std::size_t bestCount = 0;
    double bestSpread = 0;
    for (std::size_t i = 0; i < samples.size(); ++i)
        for (std::size_t j = i + 1; j < samples.size(); ++j) {
            if (!usable[i] || !usable[j] || samples[i].pixel == samples[j].pixel || t[i] == t[j])
                continue;
            Line line;
            line.slope = (t[j] - t[i]) / (samples[j].pixel - samples[i].pixel);
            line.intercept = t[i] - line.slope * samples[i].pixel;
            std::size_t count = 0;
            double spread = 0;
            for (std::size_t k = 0; k < samples.size(); ++k) {
                if (!usable[k])
                    continue;
                const double d = distancePx(line, samples[k].pixel, t[k]);
                if (d <= tolerancePx) {
                    ++count;
                    spread += d;
                }
            }
            if (count > bestCount || (count == bestCount && spread < bestSpread)) {
                best = line;
                bestCount = count;
                bestSpread = spread;
            }
        }
    if (!best)
        return std::nullopt;

    AxisFit fit;
    fit.scale = scale;
    fit.inlier.assign(samples.size(), false);
    std::size_t onTick = 0;
    for (std::size_t k = 0; k < samples.size(); ++k)
        if (usable[k] && distancePx(*best, samples[k].pixel, t[k]) <= tolerancePx) {
            fit.inlier[k] = true;
            ++fit.inliers;
            onTick += samples[k].onTick ? 1 : 0;
        }
    // Theil–Sen: the median of the slopes between inliers, then the median intercept.
    const auto counts = [&](std::size_t k) { return fit.inlier[k] && (onTick < 2 || samples[k].onTick); };
    std::vector<double> slopes;
    for (std::size_t i = 0; i < samples.size(); ++i)
        for (std::size_t j = i + 1; j < samples.size(); ++j)
            if (counts(i) && counts(j) && samples[i].pixel != samples[j].pixel)
                slopes.push_back((t[j] - t[i]) / (samples[j].pixel - samples[i].pixel));
    fit.slope = median(slopes);
    if (fit.slope == 0 || !std::isfinite(fit.slope))
        return std::nullopt;
    std::vector<double> intercepts;
    for (std::size_t k = 0; k < samples.size(); ++k)
        if (counts(k))
            intercepts.push_back(t[k] - fit.slope * samples[k].pixel);
    fit.intercept = median(intercepts);
    for (std::size_t k = 0; k < samples.size(); ++k)
        if (fit.inlier[k])
            fit.residualPx
                = std::max(fit.residualPx, distancePx({ fit.intercept, fit.slope }, samples[k].pixel, t[k]));
    return fit;
}

} // namespace

double AxisFit::pixelOf(double value) const
{
    const double t = scale == AxisScale::Linear ? value : std::log10(value);
    return (t - intercept) / slope;
}

namespace {

// 1, 2, 2.5 or 5 times a power of ten.
bool isRoundStep(double step)
{
    if (!(step > 0) || !std::isfinite(step))
        return false;
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    for (double round : { 1.0, 2.0, 2.5, 5.0, 10.0 })
        if (std::abs(mantissa - round) <= 1e-6 * round)
            return true;
    return false;
}

// Whether the fit's step from one tick to the next is round, counted between its outermost inliers.
bool stepsRoundly(
    const std::vector<AxisSample> &samples, const AxisFit &fit, const std::vector<double> &ticks)
{
    const AxisSample *first = nullptr;
    const AxisSample *last = nullptr;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        if (!fit.inlier[k])
            continue;
        if (!first || samples[k].pixel < first->pixel)
            first = &samples[k];
        if (!last || samples[k].pixel > last->pixel)
            last = &samples[k];
    }
    if (!first || first == last)
        return false;
    // Ticks within a pixel of the labels' own are theirs: the intervals are counted between them.
    std::vector<double> inner;
    std::copy_if(ticks.begin(), ticks.end(), std::back_inserter(inner),
        [&](double t) { return t > first->pixel + 1 && t < last->pixel - 1; });
    std::sort(inner.begin(), inner.end());
    const auto intervals = static_cast<double>(inner.size() + 1);
    // A tick drawn where the scale puts a value sits within a pixel and a half of it.
    constexpr double kTickPx = 1.5;
    if (fit.scale == AxisScale::Linear) {
        // A round linear step also spaces its ticks evenly; a log axis's minor ticks (2, 3, … 9
        // times a power of ten) would otherwise pass for nine even steps between two decades.
        const double gap = (last->pixel - first->pixel) / intervals;
        for (std::size_t i = 0; i < inner.size(); ++i)
            if (std::abs(inner[i] - (first->pixel + gap * static_cast<double>(i + 1))) > kTickPx)
                return false;
        return isRoundStep(std::abs(last->value - first->value) / intervals);
    }
    const double decades = std::abs(std::log10(last->value) - std::log10(first->value)) / intervals;
    if (decades >= 1 - 1e-6 && std::abs(decades - std::round(decades)) <= 1e-6)
        return true;
    // Minor ticks: the ticks between the labels at whole multiples (2 … 9) of a power of ten, bar
    // a stray mark or two (a JPEG's smear, a curve meeting the axis).
    std::size_t atMultiples = 0;
    for (double t : inner) {
        const double value = std::pow(10.0, fit.intercept + fit.slope * t);
        const double power = std::pow(10.0, std::floor(std::log10(value) + 1e-9));
        const double multiple = std::round(value / power);
        if (multiple >= 1 && std::abs(fit.pixelOf(multiple * power) - t) <= kTickPx)
            ++atMultiples;
    }
    return atMultiples >= 3 && 4 * (inner.size() - atMultiples) <= inner.size();
}

} // namespace

std::optional<AxisFit> fitAxis(
    const std::vector<AxisSample> &samples, double tolerancePx, const std::vector<double> &ticks)
{
    std::optional<AxisFit> linear = fitScale(samples, AxisScale::Linear, tolerancePx);
    std::optional<AxisFit> log = fitScale(samples, AxisScale::Log10, tolerancePx);
    if (!linear || !log)
        return linear ? linear : log;
    if (log->inliers == linear->inliers) {
        if (!ticks.empty()) {
            const bool linearRound = stepsRoundly(samples, *linear, ticks);
            const bool logRound = stepsRoundly(samples, *log, ticks);
            if (linearRound != logRound)
                return logRound ? log : linear;
        }
        bool powers = true;
        for (std::size_t k = 0; k < samples.size(); ++k)
            if (log->inlier[k] && !samples[k].powerOfTen)
                powers = false;
        if (powers)
            return log;
    }
    if (log->inliers > linear->inliers
        || (log->inliers == linear->inliers && log->residualPx + 1e-9 < linear->residualPx))
        return log;
    return linear;
}

} // namespace perimo
