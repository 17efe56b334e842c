// Colour values: red in bits 0-7, green in 8-15, blue in 16-23; -1 (outside a picture) is white.
#pragma once

#include <cstdint>

namespace perimo {

constexpr int getRed(std::int32_t colour)
{
    return colour & 0xFF;
}
constexpr int getGreen(std::int32_t colour)
{
    return (colour >> 8) & 0xFF;
}
constexpr int getBlue(std::int32_t colour)
{
    return (colour >> 16) & 0xFF;
}

// red + 256 * green + 65536 * blue, for components that need not lie in 0-255 (stored values).
constexpr std::int64_t colourSum(std::int64_t red, std::int64_t green, std::int64_t blue)
{
    return red + 256 * green + 65536 * blue;
}

// The colour value of three components in 0-255.
constexpr std::int32_t colourValue(int red, int green, int blue)
{
    return static_cast<std::int32_t>(colourSum(red, green, blue));
}

} // namespace perimo
