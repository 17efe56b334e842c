// Twips, the position unit of the picture surface and the point file (1440 to the inch).
#pragma once

#include <cmath>

namespace perimo {

struct TwipsPerPixel
{
    float x = 15.0f;
    float y = 15.0f;

    int pixelsX(double twips) const { return static_cast<int>(std::lround(twips / x)); }
    int pixelsY(double twips) const { return static_cast<int>(std::lround(twips / y)); }
};

} // namespace perimo
