// sRGB and CIE L*a*b* (D65 white, the sRGB primaries), with the sRGB curve looked up per component.
#include "common/colour_lab.h"

#include <array>
#include <cmath>

namespace perimo {

namespace {

// Each white component is the sum of its row of factors in labOf, so 255, 255, 255 divides out to
// about 1 on all three axes and gets a and b near 0. Change the rows and these together.
constexpr double kWhiteX = 0.95047;
constexpr double kWhiteY = 1.0;
constexpr double kWhiteZ = 1.08883;

// Components up to 10 (10 / 255 = 0.039) take the straight piece, those from 11 the power curve.
double linearOf(double component)
{
    const double c = component / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double encodedOf(double linear)
{
    const double c = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return 255.0 * c;
}

const std::array<double, 256> &linearTable()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t {};
        for (int i = 0; i < 256; ++i)
            t[static_cast<std::size_t>(i)] = linearOf(i);
        return t;
    }();
    return table;
}

// Both pieces of fExact give 6/29 here, which is why fInverse changes over at that value.
constexpr double kEdge = 216.0 / 24389.0;

double fExact(double t)
{
    return t > kEdge ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}

// The cube root looked up between 4096 points of [0, 1] (well under 0.01 ΔE off), as a scan in
// L*a*b* measures every pixel its bands let through.
constexpr int kSteps = 4096;
const std::array<double, kSteps + 2> &cubeRootTable()
{
    static const std::array<double, kSteps + 2> table = [] {
        std::array<double, kSteps + 2> t {};
        for (int i = 0; i <= kSteps + 1; ++i)
            t[static_cast<std::size_t>(i)] = fExact(static_cast<double>(i) / kSteps);
        return t;
    }();
    return table;
}

double f(double t)
{
    // From 1 up the exact root is taken, which keeps i + 1 inside the table; white's y sums to
    // 1.0000001 and comes this way.
    if (t <= kEdge || t >= 1.0)
        return fExact(t);
    // For t = 0.18, at is 737.28, so the result lies 0.28 of the way from entry 737 to 738.
    const double at = t * kSteps;
    const auto i = static_cast<std::size_t>(at);
    const double frac = at - static_cast<double>(i);
    const auto &table = cubeRootTable();
    return table[i] + frac * (table[i + 1] - table[i]);
}

double fInverse(double t)
{
    return t > 6.0 / 29.0 ? t * t * t : (116.0 * t - 16.0) * 27.0 / 24389.0;
}

} // namespace

Lab labOf(int red, int green, int blue)
{
    const auto &lin = linearTable();
    // The mask keeps the index inside the 256 entries, so a component out of range wraps: 256
    // reads as 0.
    const double r = lin[static_cast<std::size_t>(red & 0xFF)];
    const double g = lin[static_cast<std::size_t>(green & 0xFF)];
    const double b = lin[static_cast<std::size_t>(blue & 0xFF)];
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / kWhiteX;
    const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / kWhiteY;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / kWhiteZ;
    const double fx = f(x), fy = f(y), fz = f(z);
    return { 116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz) };
}

void rgbOf(const Lab &lab, double &red, double &green, double &blue)
{
    // Undoes labOf's last step: l alone gives fy, then a and b give the offsets of x and z from
    // it.
    const double fy = (lab.l + 16.0) / 116.0;
    const double x = kWhiteX * fInverse(fy + lab.a / 500.0);
    const double y = kWhiteY * fInverse(fy);
    const double z = kWhiteZ * fInverse(fy - lab.b / 200.0);
    // A colour outside sRGB can have negative linear light; mirroring the curve keeps it on the
    // power piece, so -0.5 gives about -188 rather than the straight piece's -1647.
    const auto encode = [](double linear) { return linear < 0 ? -encodedOf(-linear) : encodedOf(linear); };
    red = encode(3.2404542 * x - 1.5371385 * y - 0.4985314 * z);
    green = encode(-0.9692660 * x + 1.8760108 * y + 0.0415560 * z);
    blue = encode(0.0556434 * x - 0.2040259 * y + 1.0572252 * z);
}

double deltaE(const Lab &p, const Lab &q)
{
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

} // namespace perimo
