// The point file read back as a table of field texts.
#include "common/errors.h"
#include "points/point_table.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace perimo {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Copies a table into nested vectors so that a test can compare it whole; rows and columns count
// from 1 up to n() and fields(). The tests give byte strings to parsePoints and files to
// loadPoints, and expect the field texts back unchanged, with the first line setting the number of
// fields for the rest. Missing points or a short line give RangeError, and a file that cannot be
// read or is too large gives IoError.
Rows cellsOf(const PointTable &table)
{
    Rows rows;
    for (std::size_t r = 1; r <= table.n(); ++r) {
        rows.emplace_back();
        for (std::size_t c = 1; c <= table.fields(); ++c)
            rows.back().emplace_back(table.cell(r, c));
    }
    return rows;
}

TEST(PointTable, HoldsEveryFieldAsWrittenBlanksIncluded)
{
    const PointTable table = parsePoints(" 0 , 1185 \r\n 0 , 1170 \r\n 15 , 1177 ");
    EXPECT_EQ(table.n(), 3u);
    EXPECT_EQ(table.fields(), 2u);
    EXPECT_EQ(cellsOf(table), (Rows { { " 0 ", " 1185 " }, { " 0 ", " 1170 " }, { " 15 ", " 1177 " } }));
    // One step outside each end: row 0, column 0, row n() + 1 = 4 and column fields() + 1 = 3.
    EXPECT_THROW(table.cell(0, 1), RangeError);
    EXPECT_THROW(table.cell(1, 0), RangeError);
    EXPECT_THROW(table.cell(4, 1), RangeError);
    EXPECT_THROW(table.cell(1, 3), RangeError);
}

TEST(PointTable, ReadsLinesAndFieldsOfHandEditedFiles)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        Rows rows;
    };
    const std::string longField(200000, '7');
    // A single line end after the last line adds no row, and fields beyond the first line's count
    // are dropped, so 3,4,5,6 under 1,2 keeps 3 and 4. The NUL case gives its length, 4, because a
    // plain C string would stop after the 1.
    const Case cases[] = {
        { "one line", " 15 , 1170 ", { { " 15 ", " 1170 " } } },
        { "line end after the last line", " 0 , 1 \r\n 15 , 2 \r\n",
            { { " 0 ", " 1 " }, { " 15 ", " 2 " } } },
        { "LF alone", "1,2\n3,4\n", { { "1", "2" }, { "3", "4" } } },
        { "CR alone", "1,2\r3,4", { { "1", "2" }, { "3", "4" } } },
        { "more fields than the first line", "1,2\r\n3,4,5,6", { { "1", "2" }, { "3", "4" } } },
        { "empty fields", ",\r\n,", { { "", "" }, { "", "" } } },
        { "letters", "a,b", { { "a", "b" } } },
        { "a very long line", longField + "," + longField, { { longField, longField } } },
        { "a NUL byte", std::string("1\0,2", 4), { { std::string("1\0", 2), "2" } } },
        { "one field", "15\r\n30", { { "15" }, { "30" } } },
    };
    for (const Case &c : cases) {
        const PointTable table = parsePoints(c.bytes);
        EXPECT_EQ(cellsOf(table), c.rows) << c.name;
        EXPECT_EQ(table.n(), c.rows.size()) << c.name;
    }
}

TEST(PointTable, AnEmptyFirstLineGivesNoFields)
{
    // The first line sets the count to 0, so the second line's two fields are extra and dropped,
    // but both lines still count as rows.
    const PointTable table = parsePoints("\r\n1,2");
    EXPECT_EQ(table.n(), 2u);
    EXPECT_EQ(table.fields(), 0u);
}

TEST(PointTable, RefusesFilesWithoutPointsOrWithShortLines)
{
    // After one line end that closes the last line, a second one makes an empty line, which is too
    // short.
    const char *cases[] = {
        "", // no scan yet, or a scan that found nothing
        " 0 , 1 \r\n\r\n 15 , 2 ", // an empty line in the middle
        " 0 , 1 \r\n\r\n", // an empty line at the end
        " 0 , 1 \r\n 15 ", // fewer fields
        "1,2,3\r\n4,5",
    };
    for (const char *bytes : cases)
        EXPECT_THROW(parsePoints(bytes), RangeError) << bytes;
}

TEST(PointTable, LoadsThePointFileWithoutChangingIt)
{
    test::TempFolder folder;
    const std::string bytes = " 0 , 1185 \r\n 15 , 1177 ";
    test::writeFile(folder / "temp.te_", bytes);
    const PointTable table = loadPoints(folder / "temp.te_");
    EXPECT_EQ(cellsOf(table), (Rows { { " 0 ", " 1185 " }, { " 15 ", " 1177 " } }));
    EXPECT_EQ(test::readFile(folder / "temp.te_"), bytes);
    EXPECT_EQ(cellsOf(loadPoints(folder / "temp.te_")), cellsOf(table));
}

TEST(PointTable, ReportsAPointFileThatCannotBeRead)
{
    test::TempFolder folder;
    EXPECT_THROW(loadPoints(folder / "temp.te_"), IoError);
    // On Linux a directory can be opened for reading and fails only when read, so checking the
    // open alone would miss this.
    std::filesystem::create_directory(folder / "temp.te_");
    EXPECT_THROW(loadPoints(folder / "temp.te_"), IoError);
}

// A point file too large for the table is refused from its size, before a byte is read: sparse
// files of 4 GiB and 5 GiB would otherwise be read whole into memory first.
TEST(PointTable, RefusesAPointFileTooLargeBeforeReadingIt)
{
    test::TempFolder folder;
    // The first size is the largest 32-bit value. The second would look like 1 GiB if cut to 32
    // bits, as 5 GiB - 4 GiB = 1 GiB, and so pass a limit checked in a narrower type.
    for (const off_t size : { off_t { 0xFFFFFFFF }, off_t { 5 } << 30 }) {
        test::writeFile(folder / "temp.te_", " 0 , 15 ");
        ASSERT_EQ(::truncate((folder / "temp.te_").c_str(), size), 0);
        EXPECT_THROW(loadPoints(folder / "temp.te_"), IoError) << size;
    }
}

TEST(PointTable, LoadsAFileLargerThanOneReadBuffer)
{
    test::TempFolder folder;
    std::string bytes;
    // About 320 KB in all. Integer division gives seven rows in a row the same x, while y counts
    // up with i, so the last y, 19999, shows that no row before it was lost or doubled.
    for (int i = 0; i < 20000; ++i)
        bytes += (i ? "\r\n " : " ") + std::to_string(i / 7 * 15) + " , " + std::to_string(i) + " ";
    test::writeFile(folder / "temp.te_", bytes);
    const PointTable table = loadPoints(folder / "temp.te_");
    ASSERT_EQ(table.n(), 20000u);
    EXPECT_EQ(table.cell(20000, 2), " 19999 ");
}

} // namespace
} // namespace perimo
