// Twips, the position unit of the picture surface and the point file (1440 to the inch).
#pragma once

#include <cmath>

namespace perimo {

// A position in picture pixels counted from the top-left as the preview shows them. Pixel (c, r) is
// the point (c, r): the scan tests that pixel at its top-left corner, so a reference point placed
// on a pixel and a curve sample taken from the same pixel map to the same values.
struct PixelPoint
{
    double column = 0;
    double row = 0;

    bool operator==(const PixelPoint &) const = default;
};

struct TwipsPerPixel
{
    float x = 15.0f;
    float y = 15.0f;

    bool operator==(const TwipsPerPixel &) const = default;

    int pixelsX(double twips) const { return pixels(twips / x); }
    int pixelsY(double twips) const { return pixels(twips / y); }

    // 1440 twips to the inch, held in single precision as the screen's twips per pixel are.
    static TwipsPerPixel forDpi(double dpiX, double dpiY)
    {
        return { static_cast<float>(1440.0 / dpiX), static_cast<float>(1440.0 / dpiY) };
    }

    // The twips position of a pixel's top-left corner, as a click on that pixel reports it.
    float cornerX(double column) const { return static_cast<float>(column * static_cast<double>(x)); }
    float cornerY(double row) const { return static_cast<float>(row * static_cast<double>(y)); }

    // The pixel column or row a twips position falls in, counted from 0 and rounded down. Kept in
    // double, so a position far outside any picture compares correctly against its size.
    double columnAt(double twips) const { return std::floor(twips / static_cast<double>(x)); }
    double rowAt(double twips) const { return std::floor(twips / static_cast<double>(y)); }

private:
    // Rounded, and held inside int for the sizes a lying picture header asks for.
    static int pixels(double count)
    {
        constexpr double kMost = 2147483647.0;
        return static_cast<int>(std::lround(std::fmin(std::fmax(count, -kMost), kMost)));
    }
};

// The picture pixel at a point-file position: twips from the picture's left and bottom edges, as the
// scan writes them, for a picture `pictureHeight` pixels tall. Every reader of the point file (the
// result overlay, the calibrated exports) goes through this one conversion, in double precision.
inline PixelPoint pointFilePixel(double xTwips, double yTwips, const TwipsPerPixel &twips, int pictureHeight)
{
    return { xTwips / static_cast<double>(twips.x),
        static_cast<double>(pictureHeight) - yTwips / static_cast<double>(twips.y) };
}

} // namespace perimo
