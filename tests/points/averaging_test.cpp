// Column averaging: runs of equal x texts become one mean height each.
#include "common/errors.h"
#include "points/averaging.h"

#include <gtest/gtest.h>

namespace perimo {
namespace { } // namespace

// GoogleTest finds this by argument-dependent lookup, so it stands in perimo itself; inside the
// unnamed namespace it would not be found, and a failed comparison would print rows less readably.
void PrintTo(const KekkaRow &row, std::ostream *out)
{
    *out << "(" << row.x << ", " << row.y << ")";
}

namespace {

// Parsing and averaging run in one call, so an error from either step reaches the test the same
// way.
Kekka averaged(const std::string &pointFile)
{
    return avgPoints(parsePoints(pointFile));
}

TEST(Averaging, CollapsesEachRunOfEqualXToItsMeanHeight)
{
    struct Case
    {
        const char *name;
        const char *pointFile;
        Kekka kekka;
    };
    // In "three lines" the two rows at 0 give (1185 + 1170) / 2 = 1177.5. Only neighbouring rows
    // merge, so an x that returns later starts a new row. The run is decided on the text before
    // conversion: " 15 " and "15" stay two rows although both become 15.
    const Case cases[] = {
        { "one row", " 15 , 1177 ", { { 15, 1177 } } },
        { "three lines", " 0 , 1185 \r\n 0 , 1170 \r\n 15 , 1177 ", { { 0, 1177.5 }, { 15, 1177 } } },
        { "a run that comes back", " 0 , 10 \r\n 15 , 20 \r\n 0 , 30 ",
            { { 0, 10 }, { 15, 20 }, { 0, 30 } } },
        { "one column", " 30 , 1 \r\n 30 , 2 \r\n 30 , 6 ", { { 30, 3 } } },
        { "halves in y keep their fraction", " 0 , 22.5 \r\n 0 , 22.5 ", { { 0, 22.5 } } },
        { "halves in y, odd", " 0 , 23.5 \r\n 0 , 23.5 ", { { 0, 23.5 } } },
        { "x halves go to even", " 2.5 , 1 \r\n 3.5 , 1 \r\n-2.5 , 1 ", { { 2, 1 }, { 4, 1 }, { -2, 1 } } },
        { "x texts compare as texts", " 15 , 1 \r\n15, 3 ", { { 15, 1 }, { 15, 3 } } },
        { "a line end after the last line adds no row", " 0 , 10 \r\n 15 , 20 \r\n",
            { { 0, 10 }, { 15, 20 } } },
        { "third fields are ignored", "0,1,x\r\n0,3,y", { { 0, 2 } } },
        { "signs, tabs and leading zeros", "+15\t, -007 \r\n+15\t, -0 ", { { 15, -3.5 } } },
        { "sixteen digits", " 0 , 1234567890123456 ", { { 0, 1234567890123456.0 } } },
        { "fractions and exponents", " 0 , 1.25 \r\n 0 , 2.5e1 ", { { 0, 13.125 } } },
        { "heights beyond 32 bits", " 0 , 1E+20 \r\n 0 , 3E+20 ", { { 0, 2e20 } } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(averaged(c.pointFile), c.kekka) << c.name;
}

TEST(Averaging, AveragesAColumnOfMoreThan32767Points)
{
    std::string pointFile;
    // The line break goes before each row but the first, so the text ends without one. Heights
    // alternate between 100 and 101, 20000 of each, which makes the mean exactly 100.5.
    for (int i = 0; i < 40000; ++i)
        pointFile += (i ? "\r\n 45 , " : " 45 , ") + std::to_string(i % 2 ? 101 : 100) + " ";
    EXPECT_EQ(averaged(pointFile), (Kekka { { 45, 100.5 } }));
}

TEST(Averaging, RefusesCellsThatAreNotNumbersOrDoNotFit)
{
    struct Case
    {
        const char *name;
        const char *pointFile;
        enum { Conversion, Overflow, Range } error;
    };
    // An x of 3000000000 is above the 32-bit maximum of 2147483647. In the sum case each 1e308
    // fits a double, but 2e308 does not, so the error arises in the averaging and not in reading a
    // cell.
    const Case cases[] = {
        { "letters in x", " 0 , 1 \r\n abc , 2 ", Case::Conversion },
        { "letters in y", " 0 , 1 \r\n 0 , y ", Case::Conversion },
        { "an empty y", " 0 , ", Case::Conversion },
        { "an empty x", " , 1 ", Case::Conversion },
        { "a CR inside a field", " 0 , 1 \r\r\n 15 , 2 ", Case::Range },
        { "x outside 32 bits", " 3000000000 , 1 ", Case::Overflow },
        { "y outside double range", " 0 , 1e400 ", Case::Overflow },
        { "a y sum outside double range", " 0 , 1e308 \r\n 0 , 1e308 ", Case::Overflow },
        { "one field only", " 0 \r\n 15 ", Case::Range },
        { "an empty first line", "\r\n 0 , 1 ", Case::Range },
    };
    for (const Case &c : cases) {
        // Each handler compares the type caught with the one the case expects, so a wrong type
        // fails under the case's name. ADD_FAILURE does not throw, so the loop goes on to the next
        // case.
        try {
            averaged(c.pointFile);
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

} // namespace
} // namespace perimo
