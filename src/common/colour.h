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

constexpr std::int32_t colourValue(int red, int green, int blue)
{
    return red + 256 * green + 65536 * blue;
}

} // namespace perimo
