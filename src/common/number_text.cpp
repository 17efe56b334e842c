// Number item text and number parsing.
#include "common/number_text.h"

#include "common/errors.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace perimo {

namespace {

// Line ends are not blanks here: one left on a text stays on and makes parseNumber throw.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// True when text is digits with an optional full stop and an optional exponent, nothing else.
bool isPlainDecimal(std::string_view text)
{
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    // Digits on both sides of the stop share one count, so "5." and ".5" pass and a lone "." does
    // not.
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Whatever is left over, such as a second stop or an inner blank, refuses the text.
    return i == text.size();
}

// The power of ten of the leading digit of a plain decimal text (12.5 gives 1, 0.03e2 gives 0).
long decimalOrder(std::string_view text)
{
    // For 0.03e2 the zero before the stop changes nothing, the next zero gives -1, the 3 gives -2,
    // and the exponent 2 brings it to 0.
    long order = 0;
    bool seenNonZero = false;
    bool afterPoint = false;
    std::size_t i = 0;
    for (; i < text.size() && (isDigit(text[i]) || text[i] == '.'); ++i) {
        if (text[i] == '.') {
            afterPoint = true;
        } else if (!seenNonZero) {
            if (text[i] != '0') {
                seenNonZero = true;
                if (afterPoint)
                    --order;
            } else if (afterPoint) {
                --order;
            }
        } else if (!afterPoint) {
            ++order;
        }
    }
    long exponent = 0;
    if (i < text.size()) { // the exponent, already checked to be well formed
        ++i;
        bool negative = false;
        if (text[i] == '+' || text[i] == '-')
            negative = text[i++] == '-';
        // Stopping at 100000 keeps the exponent at 999999 or less, so a long run of digits cannot
        // overflow it.
        for (; i < text.size() && exponent < 100000; ++i)
            exponent = exponent * 10 + (text[i] - '0');
        if (negative)
            exponent = -exponent;
    }
    return order + exponent;
}

template <typename Int> Int roundToInt(double value)
{
    // The rounded value is what gets checked: 32767.4 fits 16 bits, 32767.5 becomes 32768 and
    // throws. The negated test also catches NaN, which fails every comparison. Both limits are
    // exact as doubles for the 16 and 32 bit types used here; a 64 bit maximum would not be.
    const double rounded = std::nearbyint(value); // the default rounding mode sends halves to even
    if (!(rounded >= static_cast<double>(std::numeric_limits<Int>::min())
            && rounded <= static_cast<double>(std::numeric_limits<Int>::max())))
        throw OverflowError(PERIMO_TRANSLATE_NOOP("perimo::core", "数が範囲を超えます"));
    return static_cast<Int>(rounded);
}

} // namespace

// The result points into the caller's characters and must not outlive them.
std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

double numberItemValueWritten(double value)
{
    if (value == 0.0)
        return 0.0;
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return value;
    // Writing and reading back does the rounding, so the result matches the written text exactly:
    // 0.1 + 0.2 comes back as 0.3. An infinity or NaN throws from appendNumberItem.
    std::string item;
    appendNumberItem(item, value);
    return parseNumber(item);
}

void appendNumberItem(std::string &out, double value)
{
    // Checked before anything is appended, so a refused value leaves the text as it was.
    if (!std::isfinite(value))
        throw OverflowError(PERIMO_TRANSLATE_NOOP("perimo::core", "数が有限ではありません"));
    if (value == 0.0) { // also negative zero
        out += " 0 ";
        return;
    }
    out += value < 0 ? '-' : ' ';

    // Whole values below 10 to the 15th (every x, most heights) need no rounding: write their digits.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        char whole[20];
        const auto end
            = std::to_chars(whole, whole + sizeof whole, static_cast<long long>(std::fabs(value))).ptr;
        out.append(whole, end);
        out += ' ';
        return;
    }

    // 15 significant digits in scientific form: d.dddddddddddddde[+-]x
    char buf[40];
    // 14 digits after the stop and one before it make 15. Rounding happens here, so a carry is
    // already in the exponent: 9.999999999999999 becomes 1.00000000000000e+01. No terminator is
    // written; the length comes from res.ptr.
    const auto res
        = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t ePos = sci.find('e');
    std::string digits;
    digits += sci[0];
    digits += sci.substr(2, ePos - 2);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int exponent = 0;
    std::string_view expText = sci.substr(ePos + 1);
    // from_chars accepts a minus but no plus.
    if (expText.front() == '+')
        expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

    // The exponent after rounding picks the layout: 0.00001234 has -5 and becomes 1.234E-05, while
    // 0.00012 has -4 and stays .00012.
    if (exponent >= 15 || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'E';
        out += exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            out += '0';
        out += std::to_string(magnitude);
    } else if (exponent < 0) {
        out += '.';
        // For 0.05 the exponent is -2, so one zero goes between the stop and the 5.
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        // 12.5 has digits 125 and exponent 1, so two digits stand before the stop. Padding is for
        // fractions that rounded up to a whole number, as 9.999999999999999 to 10.
        if (digits.size() <= whole) {
            out += digits;
            out.append(whole - digits.size(), '0');
        } else {
            out.append(digits, 0, whole);
            out += '.';
            out.append(digits, whole);
        }
    }
    out += ' ';
}

std::string numberText(double value)
{
    std::string item = numberItem(value);
    item.pop_back(); // the trailing blank
    if (item.front() == ' ')
        item.erase(0, 1); // the sign position of a positive value
    // Skips the minus, so that "-.5" becomes "-0.5" and not "0-.5".
    const std::size_t digits = item.front() == '-' ? 1 : 0;
    if (item[digits] == '.')
        item.insert(digits, 1, '0');
    return item;
}

std::string numberItem(double value)
{
    std::string out;
    appendNumberItem(out, value);
    return out;
}

std::string singleText(float value)
{
    // Negative zero compares equal too and loses its sign.
    if (value == 0.0f)
        return "0";
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
    std::string text(buf, res.ptr);
    // Labels write exponents as VB does: 1.5E+07
    const auto e = text.find('e');
    if (e != std::string::npos)
        text[e] = 'E';
    return text;
}

double parseNumber(std::string_view text)
{
    std::string_view body = trimBlanks(text);
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // Needed before from_chars, which would accept "inf" and "nan" and stop quietly at the first
    // foreign character. With one sign already taken off, "+-5" fails here as well.
    if (!isPlainDecimal(body))
        throw ConversionError(PERIMO_TRANSLATE_NOOP("perimo::core", "数ではありません"));
    double value = 0;
    const auto res = std::from_chars(body.data(), body.data() + body.size(), value);
    // value is not set in this case, so the text itself must tell the two apart: 1e400 has order
    // 400 and throws, 1e-400 has order -400 and becomes 0.
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars reports underflow this way too; only a huge value is an overflow.
        if (decimalOrder(body) > 0)
            throw OverflowError(PERIMO_TRANSLATE_NOOP("perimo::core", "数が大きすぎます"));
        value = 0.0;
    } else if (res.ec != std::errc() || res.ptr != body.data() + body.size()) {
        throw ConversionError(PERIMO_TRANSLATE_NOOP("perimo::core", "数ではありません"));
    }
    if (std::isinf(value))
        throw OverflowError(PERIMO_TRANSLATE_NOOP("perimo::core", "数が大きすぎます"));
    // The sign is put back last, so "-0" gives negative zero.
    return negative ? -value : value;
}

double floorNumber(std::string_view text)
{
    return std::floor(parseNumber(text));
}

std::int32_t toInt32(double value)
{
    return roundToInt<std::int32_t>(value);
}
std::int16_t toInt16(double value)
{
    return roundToInt<std::int16_t>(value);
}

// "2.5" gives 2 and "2147483648" throws OverflowError; text that is no number throws
// ConversionError.
std::int32_t textToInt32(std::string_view text)
{
    return toInt32(parseNumber(text));
}

} // namespace perimo
