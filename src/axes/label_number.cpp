// Tick label numbers.
#include "axes/label_number.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace perimo {

namespace {

// The text with the forms OCR and typesetting vary in made plain: spaces dropped, the minus signs
// and dashes as '-', the times signs as '*', 'E' as 'e'.
std::string plainForm(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto rest = text.substr(i);
        if (rest.starts_with("\u2212") || rest.starts_with("\u2013") || rest.starts_with("\u2014")) {
            out += '-';
            // These signs take three bytes in UTF-8, so two are skipped here and the loop's own
            // step passes the third; the times sign below takes two.
            i += 2;
        } else if (rest.starts_with("\u00d7")) {
            out += '*';
            i += 1;
        } else if (text[i] == 'x' || text[i] == 'X') {
            out += '*';
        } else if (text[i] == 'E') {
            out += 'e';
        } else if (text[i] != ' ' && text[i] != '\t' && text[i] != '\n') {
            out += text[i];
        }
    }
    return out;
}

// Commas as thousands separators (each followed by exactly three digits, none after a point) are
// dropped; a single other comma is a decimal comma.
std::optional<std::string> withoutCommas(const std::string &text)
{
    const std::size_t first = text.find(',');
    if (first == std::string::npos)
        return text;
    // With a point present, grouping is possible only if the first point comes after the last
    // comma: "1,234.5" may pass, "1.234,5" may not.
    bool thousands = text.find('.') == std::string::npos || text.find('.') > text.rfind(',');
    for (std::size_t i = first; thousands && i != std::string::npos; i = text.find(',', i + 1)) {
        std::size_t digits = 0;
        while (i + 1 + digits < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1 + digits])))
            ++digits;
        // One failing comma ends the loop and rules out grouping for the whole text. "1,234,567"
        // passes at both commas, while "12,5" has one digit after its comma and goes on to be read
        // as 12.5.
        thousands = digits == 3 && i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1]));
    }
    std::string out;
    for (char c : text)
        if (c != ',')
            out += c;
    if (thousands)
        return out;
    // What is left must be a lone decimal comma, so "1,23,456" and "1.234,5" give nothing rather
    // than a guess.
    if (text.find(',', first + 1) != std::string::npos || text.find('.') != std::string::npos)
        return std::nullopt;
    out = text;
    out[first] = '.';
    return out;
}

// A decimal number, whole text, with an optional sign, point and "e" exponent.
std::optional<double> decimal(std::string_view text)
{
    // std::from_chars accepts a leading minus but not a plus.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == 'e' || text.back() == 'e' || text.back() == '-')
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first character that doesn't fit, so the end is compared to refuse
    // "12a". The finite check is needed because from_chars also accepts "inf" and "nan".
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Reads the power of ten. "1.5" fails because integer parsing stops at the point, and powers
// outside -300 to 300 are refused.
std::optional<int> wholeNumber(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < -300 || value > 300)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> labelNumber(std::string_view baseText, std::string_view exponentText)
{
    const std::optional<std::string> base = withoutCommas(plainForm(baseText));
    const std::string exponent = plainForm(exponentText);
    if (!base || base->empty())
        return std::nullopt;
    if (exponent.empty())
        return decimal(*base);

    // 10ⁿ, m×10ⁿ or ×10ⁿ.
    const std::optional<int> power = wholeNumber(exponent);
    // With a raised text, the base must end in the 10 being raised. "2×10" with "3" arrives as
    // "2*10", leaves the mantissa "2*" and gives 2000.
    if (!power || !base->ends_with("10"))
        return std::nullopt;
    std::string_view mantissa(*base);
    mantissa.remove_suffix(2);
    double factor = 1;
    if (mantissa == "-") {
        factor = -1;
    } else if (!mantissa.empty()) {
        // Without a times sign the digits before the 10 are ambiguous, so "210" with a raised "3"
        // is refused.
        if (mantissa.back() != '*')
            return std::nullopt;
        mantissa.remove_suffix(1);
        if (!mantissa.empty()) {
            const std::optional<double> m = decimal(mantissa);
            if (!m)
                return std::nullopt;
            factor = *m;
        }
    }
    const double value = factor * std::pow(10.0, *power);
    // A large mantissa can still overflow: "1e10×10" with "300" becomes infinite and gives
    // nothing.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace perimo
