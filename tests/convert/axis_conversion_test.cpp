// keisan3: the averaged curve mapped onto the typed axis range, with single-precision rounding.
#include "common/errors.h"
#include "convert/axis_conversion.h"
#include "points/csv_export.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace perimo {
namespace {

// Drives keisan3 with small curves whose results can be worked out by hand. It rewrites a Kekka in
// place, sending the first and last x to the typed x range and the lowest and highest y to the
// typed y range. Some checks also pass the result through writeTable to pin the written text.
const Kekka kCurve = { { 0, 100 }, { 15, 150 }, { 30, 200 } };

// Takes the rows by value, so the shared curve stays unchanged although keisan3 writes into its
// argument.
Kekka converted(Kekka kekka, AxisTexts boxes)
{
    keisan3(kekka, boxes);
    return kekka;
}

std::vector<double> xs(const Kekka &kekka)
{
    std::vector<double> out;
    for (const KekkaRow &row : kekka)
        out.push_back(row.x);
    return out;
}

std::vector<double> ys(const Kekka &kekka)
{
    std::vector<double> out;
    for (const KekkaRow &row : kekka)
        out.push_back(row.y);
    return out;
}

TEST(Keisan3, MapsTheCurvesEndsAndExtremesOntoTheRange)
{
    const Kekka result = converted(kCurve, { "0", "10", "0", "1" });
    // The middle row lies halfway on both axes: 15 of 30 gives 5 of 10, and 150 between 100 and
    // 200 gives 0.5.
    EXPECT_EQ(xs(result), (std::vector<double> { 0, 5, 10 }));
    EXPECT_EQ(ys(result), (std::vector<double> { 0, 0.5, 1 }));

    std::ostringstream csv;
    writeTable(csv, result);
    EXPECT_EQ(csv.str(), " 0 , 0 \r\n 5 , .5 \r\n 10 , 1 ");
}

TEST(Keisan3, MirrorsAndFlattensAsTyped)
{
    EXPECT_EQ(xs(converted(kCurve, { "10", "0", "0", "1" })), (std::vector<double> { 10, 5, 0 }));
    EXPECT_EQ(ys(converted(kCurve, { "0", "10", "1", "0" })), (std::vector<double> { 1, 0.5, 0 }));
    // Equal typed ends are allowed and just put all rows on one value; equal ends in the curve
    // itself are refused further down.
    EXPECT_EQ(xs(converted(kCurve, { "7", "7", "0", "1" })), (std::vector<double> { 7, 7, 7 }));
    EXPECT_EQ(ys(converted(kCurve, { "0", "1", " 3 ", "3" })), (std::vector<double> { 3, 3, 3 }));
}

TEST(Keisan3, TheLowestAndHighestMeansNeedNotBeAtTheEnds)
{
    const Kekka result
        = converted({ { 0, 150 }, { 15, 300 }, { 30, 100 }, { 45, 200 } }, { "0", "3", "0", "2" });
    EXPECT_EQ(xs(result), (std::vector<double> { 0, 1, 2, 3 }));
    // The lowest y is 100 and the highest 300, so 150 gives 50 / 200 x 2 = 0.5 and 200 gives 1.
    EXPECT_EQ(ys(result), (std::vector<double> { 0.5, 2, 0, 1 }));
}

TEST(Keisan3, HoldsTheTypedValuesAndTheExtremesInSinglePrecision)
{
    const Kekka result = converted({ { 0, 100.1 }, { 15, 200 } }, { "0.1", "10", "0", "1" });
    EXPECT_EQ(result[0].x, 0.10000000149011612);
    // x_max - x_min is held in single precision too, so the last row misses 10 by a little.
    const double wX = static_cast<float>(10.0 - 0.10000000149011612);
    EXPECT_EQ(result[1].x, wX + 0.10000000149011612);
    EXPECT_NE(result[1].x, 10.0);
    // The lowest mean, 100.1, is held as 100.09999847412109, so its row lands just above y_min.
    const double low = 100.09999847412109;
    EXPECT_EQ(static_cast<double>(static_cast<float>(100.1)), low);
    const double span = static_cast<float>(200.0 - low);
    // About 0.0000015 over a span of 99.9 is roughly 1.5e-8, within the bounds checked below.
    EXPECT_EQ(result[0].y, (100.1 - low) / span);
    EXPECT_GT(result[0].y, 0.0);
    EXPECT_LT(result[0].y, 1e-7);
}

TEST(Keisan3, RefusesBoxesAndCurvesItCannotMap)
{
    struct Case
    {
        const char *name;
        Kekka kekka;
        AxisTexts boxes;
        enum { Conversion, Overflow, Range } error;
    };
    // Both -3e38 and 3e38 fit single precision, but their distance of 6e38 does not, so that row
    // fails on the width and not on a typed value.
    const Case cases[] = {
        { "one column", { { 15, 100 } }, { "0", "10", "0", "1" }, Case::Range },
        { "first and last x equal", { { 15, 100 }, { 30, 120 }, { 15, 140 } }, { "0", "10", "0", "1" },
            Case::Range },
        { "a level line", { { 0, 100 }, { 15, 100 } }, { "0", "10", "0", "1" }, Case::Range },
        { "letters", kCurve, { "0", "abc", "0", "1" }, Case::Conversion },
        { "blanks alone", kCurve, { "0", "10", "   ", "1" }, Case::Conversion },
        { "inf", kCurve, { "0", "10", "0", "inf" }, Case::Conversion },
        { "nan", kCurve, { "nan", "10", "0", "1" }, Case::Conversion },
        { "outside single range", kCurve, { "0", "1e39", "0", "1" }, Case::Overflow },
        { "outside double range", kCurve, { "0", "1e400", "0", "1" }, Case::Overflow },
        { "a range that overflows", kCurve, { "-3e38", "3e38", "0", "1" }, Case::Overflow },
        { "a mean outside single range", { { 0, 1e39 }, { 15, 0 } }, { "0", "1", "0", "1" }, Case::Overflow },
        { "no rows", {}, { "0", "1", "0", "1" }, Case::Range },
    };
    for (const Case &c : cases) {
        Kekka kekka = c.kekka;
        // keisan3 has to throw, and the type that arrives must match the row; an exception of
        // another type leaves the test body and fails it.
        try {
            keisan3(kekka, c.boxes);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ConversionError &) {
            EXPECT_EQ(c.error, Case::Conversion) << c.name;
        } catch (const OverflowError &) {
            EXPECT_EQ(c.error, Case::Overflow) << c.name;
        } catch (const RangeError &) {
            EXPECT_EQ(c.error, Case::Range) << c.name;
        }
    }
}

TEST(Keisan3, ANegativeZeroResultIsWrittenAsZero)
{
    const Kekka result = converted(kCurve, { "-0", "-10", "0", "1" });
    // The sign of the typed -0 survives in the number, yet the text written has a blank in its
    // place.
    EXPECT_TRUE(std::signbit(result[0].x));
    std::ostringstream csv;
    writeTable(csv, result);
    EXPECT_EQ(csv.str(), " 0 , 0 \r\n-5 , .5 \r\n-10 , 1 ");
}

} // namespace
} // namespace perimo
