// The number a tick label stands for, from the text read off the picture.
#pragma once

#include <optional>
#include <string_view>

namespace perimo {

// The value of a tick label read as `base` (the text on the line: digits, a sign, a decimal point,
// thousands commas, "1e3", "2×10") and `exponent` (a raised text after it, empty when there is
// none: the "3" of 10³ or 2×10³). The minus may be a hyphen or U+2212, the times sign "×", "x" or
// "X". Nothing when the texts are not such a number.
std::optional<double> labelNumber(std::string_view base, std::string_view exponent);

} // namespace perimo
