// Colours as the eye sees them: sRGB to CIE L*a*b* (D65) and the distance between two colours (ΔE 1976).
#pragma once

#include <cstdint>

namespace perimo {

struct Lab
{
    double l = 0;
    double a = 0;
    double b = 0;
};

// The L*a*b* of an sRGB colour of components 0-255.
Lab labOf(int red, int green, int blue);

// The sRGB components (0-255, not rounded, possibly outside) of an L*a*b* colour.
void rgbOf(const Lab &lab, double &red, double &green, double &blue);

// ΔE 1976: the straight distance in L*a*b*.
double deltaE(const Lab &p, const Lab &q);

} // namespace perimo
