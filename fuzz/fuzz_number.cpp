// Any text to a number and back: parsing never crashes, a parsed number's item parses again to the
// same value rounded to 15 significant digits, and the item has the form that the value's digits and
// exponent call for (checked against a writer of its own, built on printf). The first 8 bytes, read as
// a double, go through the item too, so every exponent is met at once.
#include "common/errors.h"
#include "common/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The item as its rules describe it: " 0 " for zero; a whole number below 10 to the 15th in plain
// digits; otherwise 15 significant digits without trailing zeros, in exponent form (d.dddE+xx, at
// least two exponent digits) when the exponent is 15 or more or below -4, else as a plain decimal
// without a leading zero. A sign position before it, a blank after.
std::string expectedItem(double value)
{
    if (value == 0)
        return " 0 ";
    const std::string sign = value < 0 ? "-" : " ";
    const double magnitude = std::fabs(value);
    char buffer[64];
    if (magnitude < 1e15 && magnitude == std::trunc(magnitude)) {
        std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
        return sign + buffer + " ";
    }
    std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);
    const std::string scientific = buffer;
    const std::size_t e = scientific.find('e');
    std::string digits = scientific.substr(0, 1) + scientific.substr(2, e - 2);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    std::string body;
    if (exponent >= 15 || exponent < -4) {
        body = digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "");
        std::snprintf(buffer, sizeof buffer, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        body += buffer;
    } else if (exponent < 0) {
        body = "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        body = digits.size() <= whole ? digits + std::string(whole - digits.size(), '0')
                                      : digits.substr(0, whole) + "." + digits.substr(whole);
    }
    return sign + body + " ";
}

void checkForm(double value)
{
    if (std::isfinite(value) && perimo::numberItem(value) != expectedItem(value))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size >= sizeof(double)) {
        double raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        checkForm(raw);
    }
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
    checkForm(value);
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
