// Any text to a number and back: parsing never crashes, and a parsed number's item parses again to
// the same value rounded to 15 significant digits.
#include "common/errors.h"
#include "common/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    double value = 0;
    try {
        value = perimo::parseNumber(text);
    } catch (const perimo::Error &) {
        return 0;
    }
    (void)perimo::floorNumber(text);
    try {
        (void)perimo::textToInt32(text);
    } catch (const perimo::OverflowError &) { }
    const std::string item = perimo::numberItem(value);
    if (item.size() < 3 || item.back() != ' ' || (item.front() != ' ' && item.front() != '-'))
        std::abort();
    double back = 0;
    try {
        back = perimo::parseNumber(std::string_view(item).substr(1));
    } catch (const perimo::OverflowError &) {
        // Rounding the largest doubles to 15 digits may carry them past the double range.
        if (std::fabs(value) < 1.797e308)
            std::abort();
        return 0;
    }
    const double expected = item.front() == '-' ? -back : back;
    if (value != 0 && std::fabs(expected - value) > std::fmax(std::fabs(value) * 1e-14, 1e-300))
        std::abort();
    if (value == 0 && expected != 0)
        std::abort();
    return 0;
}
