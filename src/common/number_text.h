// Numbers as the program writes and reads them, with a full stop as separator whatever the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace perimo {

// The text without the blanks (spaces and tabs) around it, as numbers and settings values are read.
std::string_view trimBlanks(std::string_view text);

// A number item of the point file and the CSV files: sign position ("-" or a blank), the decimal
// text with at most 15 significant digits, and a trailing blank (" 15 ", "-.5 ", " 1E+16 ").
std::string numberItem(double value);
void appendNumberItem(std::string &out, double value);

// The same decimal text without sign position and trailing blank, and with a zero before the
// separator below 1, as labels show a number ("4500", "0.5", "-12.25").
std::string numberText(double value);

// The decimal text of a single-precision number as labels show it: at most 7 significant digits.
std::string singleText(float value);

// The whole text as a decimal number: blanks around, optional sign, digits with an optional full
// stop, optional exponent. Anything else (empty, letters, inf, nan, hex) throws ConversionError;
// a value beyond double range throws OverflowError.
double parseNumber(std::string_view text);

// parseNumber rounded down to a whole number (12.7 gives 12, -0.5 gives -1).
double floorNumber(std::string_view text);

// Rounded to the nearest whole number, halves to the even one; OverflowError outside the range.
std::int32_t toInt32(double value);
std::int16_t toInt16(double value);

// The value a number item of `value` (appendNumberItem) reads back as: `value` itself for a whole
// number below 10 to the 15th, the 15 significant digits written otherwise; 0 for negative zero.
// The whole numbers, every x and most heights of a scan, are told here without a call.
double numberItemValueWritten(double value);
// A whole number below 10 to the 15th (or zero of either sign), which reads back as itself; below
// that bound the conversion to a whole number cuts the fraction only.
inline bool numberItemIsWhole(double value)
{
    return value > -1e15 && value < 1e15 && value == static_cast<double>(static_cast<std::int64_t>(value));
}
inline double numberItemValue(double value)
{
    if (value == 0.0)
        return 0.0;
    return numberItemIsWhole(value) ? value : numberItemValueWritten(value);
}

// parseNumber then toInt32.
std::int32_t textToInt32(std::string_view text);

} // namespace perimo
