// Number items and number parsing, independent of the process locale.
#include "common/errors.h"
#include "common/number_text.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>

namespace perimo {
namespace {

// Pins the exact text that numberItem, numberText and singleText write and the values that the
// parsers and integer conversions accept. The tables hold exact results, so a change of one digit,
// blank or exponent form shows up. Text that is no number ends in ConversionError, and a number
// too large for its target ends in OverflowError.
TEST(NumberItem, WritesTheProgramsDecimalText)
{
    struct Case
    {
        double value;
        const char *text;
    };
    // A blank stands where a minus sign would go, and another blank follows. Fifteen significant
    // digits are kept: 999999999999999 fits and stays plain, while 1e15 needs sixteen and takes an
    // exponent.
    const Case cases[] = {
        { 0.0, " 0 " },
        { -0.0, " 0 " },
        { 15.0, " 15 " },
        { 1177.5, " 1177.5 " },
        { 0.5, " .5 " },
        { -0.5, "-.5 " },
        { -3.0, "-3 " },
        { -12.25, "-12.25 " },
        { 1000.0 / 3.0, " 333.333333333333 " },
        { 10.0 / 3.0, " 3.33333333333333 " },
        { 1e15, " 1E+15 " },
        { 1e16, " 1E+16 " },
        { 123456789012345678.0, " 1.23456789012346E+17 " },
        { 999999999999999.0, " 999999999999999 " },
        { 9999999999999999.0, " 1E+16 " },
        { 0.0001, " .0001 " },
        { 0.00012345, " .00012345 " },
        { 1.52587890625e-08, " 1.52587890625E-08 " },
        { -2.5e-5, "-2.5E-05 " },
        { 0.10000000149011612, " .100000001490116 " },
        { 1e100, " 1E+100 " },
        { 0.99999999999999999, " 1 " },
    };
    for (const Case &c : cases)
        EXPECT_EQ(numberItem(c.value), c.text) << c.value;
}

TEST(NumberItem, IgnoresTheProcessLocale)
{
    const char *old = std::setlocale(LC_ALL, nullptr);
    // A later setlocale call may overwrite the string it returned, so the name is copied before
    // the locale changes.
    const std::string saved = old ? old : "C";
    // A failed setlocale leaves the locale as it was; where the German one, with its decimal
    // comma, is not installed, the checks still run under C.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(numberItem(1177.5), " 1177.5 ");
    EXPECT_EQ(parseNumber("12.5"), 12.5);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(NumberItem, RefusesWhatIsNotFinite)
{
    EXPECT_THROW(numberItem(INFINITY), OverflowError);
    EXPECT_THROW(numberItem(NAN), OverflowError);
}

TEST(ParseNumber, AcceptsDecimalTextWithBlanksSignAndExponent)
{
    struct Case
    {
        const char *text;
        double value;
    };
    // A value too small for a double becomes 0 without an error, as 1e-400 shows; too large a
    // value is refused in the next test.
    const Case cases[] = {
        { "250", 250 },
        { " 12.7 ", 12.7 },
        { "\t-3.5", -3.5 },
        { "+4", 4 },
        { ".5", 0.5 },
        { "5.", 5 },
        { "1e3", 1000 },
        { "1E+03", 1000 },
        { "2.5e-1", 0.25 },
        { " 1177 ", 1177 },
        { "77.0", 77 },
        { "1e-400", 0 },
        { "-0", 0 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseNumber(c.text), c.value) << c.text;
}

TEST(ParseNumber, RefusesOtherText)
{
    for (const char *text : { "", " ", "abc", "12a", "1 2", "inf", "nan", "-inf", "0x10", "1e", "e5", ".",
             "+", "--1", "1,5", "１２" })
        EXPECT_THROW(parseNumber(text), ConversionError) << text;
    EXPECT_THROW(parseNumber("1e400"), OverflowError);
    EXPECT_THROW(parseNumber("-1e309"), OverflowError);
}

TEST(FloorNumber, RoundsTowardMinusInfinity)
{
    EXPECT_EQ(floorNumber("12.7"), 12);
    EXPECT_EQ(floorNumber("-0.5"), -1);
    EXPECT_EQ(floorNumber("-3.5"), -4);
    EXPECT_EQ(floorNumber("2"), 2);
}

TEST(ToInteger, RoundsHalvesToEvenAndRefusesOverflow)
{
    EXPECT_EQ(toInt32(2.5), 2);
    EXPECT_EQ(toInt32(3.5), 4);
    EXPECT_EQ(toInt32(-2.5), -2);
    EXPECT_EQ(toInt32(44.5), 44);
    EXPECT_EQ(toInt32(2147483647.0), 2147483647);
    EXPECT_EQ(toInt32(-2147483648.0), -2147483647 - 1);
    // The tie 2147483647.5 goes to the even neighbour 2147483648, one more than 32 bits hold.
    EXPECT_THROW(toInt32(2147483647.5), OverflowError);
    EXPECT_THROW(toInt32(NAN), OverflowError);
    EXPECT_EQ(toInt16(32767.4), 32767);
    // 32767.5 goes to the even 32768 and no longer fits, while 32767.4 above rounds down and does.
    EXPECT_THROW(toInt16(32767.5), OverflowError);
    EXPECT_EQ(textToInt32(" 22.5 "), 22);
    EXPECT_THROW(textToInt32("x"), ConversionError);
    EXPECT_THROW(textToInt32("3e9"), OverflowError);
}

TEST(NumberText, IsTheItemWithoutItsBlanksAndWithALeadingZero)
{
    EXPECT_EQ(numberText(4500), "4500");
    EXPECT_EQ(numberText(0), "0");
    EXPECT_EQ(numberText(0.5), "0.5");
    EXPECT_EQ(numberText(-0.5), "-0.5");
    EXPECT_EQ(numberText(1309.0909), "1309.0909");
    EXPECT_EQ(numberText(1e16), "1E+16");
}

TEST(SingleText, WritesAtMostSevenDigits)
{
    EXPECT_EQ(singleText(150.0f), "150");
    EXPECT_EQ(singleText(-15.0f), "-15");
    EXPECT_EQ(singleText(0.0f), "0");
    EXPECT_EQ(singleText(1200.0f), "1200");
}

} // namespace
} // namespace perimo
