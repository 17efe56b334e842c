// Tick label texts as OCR gives them, to numbers.
#include "axes/label_number.h"

#include <gtest/gtest.h>

namespace perimo {
namespace {

// A label arrives in two parts, the text on the line and the raised digits after it, and the
// number is put together from both.
TEST(LabelNumber, ReadsTheFormsOfTickLabels)
{
    struct Case
    {
        const char *base;
        const char *exponent;
        std::optional<double> value;
    };
    // A comma followed by groups of three digits separates thousands, and a single one as in "0,5"
    // is a decimal comma; "1,5,0" fits neither and is refused. A power beyond the range of a
    // double, as 10 to the 999, gives no value instead of infinity.
    const Case cases[] = {
        { "0", "", 0 },
        { "250", "", 250 },
        { "-40", "", -40 },
        { "\u221240", "", -40 },
        { "+5", "", 5 },
        { "0.25", "", 0.25 },
        { "-0.5", "", -0.5 },
        { "1,000", "", 1000 },
        { "12,500,000", "", 12500000 },
        { "0,5", "", 0.5 }, // a decimal comma
        { "1,5,0", "", std::nullopt },
        { "1e3", "", 1000 },
        { "2.5E-2", "", 0.025 },
        { "1e+03", "", 1000 },
        { "10", "3", 1000 },
        { "10", "-2", 0.01 },
        { "10", "\u22122", 0.01 },
        { "2\u00d710", "3", 2000 },
        { "2x10", "3", 2000 },
        { "-1.5\u00d710", "4", -15000 },
        { "\u00d710", "5", 100000 },
        { "5", "3", std::nullopt }, // a raised digit after something that is no power of ten
        { "", "", std::nullopt },
        { "-", "", std::nullopt },
        { "1e", "", std::nullopt },
        { "1.2.3", "", std::nullopt },
        { "abc", "", std::nullopt },
        { "10", "999", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.base) + " ^ " + c.exponent);
        const std::optional<double> v = labelNumber(c.base, c.exponent);
        // Stops the test when one side has a value and the other none, so that c.value can be
        // dereferenced below whenever v is set.
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v)
            EXPECT_DOUBLE_EQ(*v, *c.value);
    }
}

} // namespace
} // namespace perimo
