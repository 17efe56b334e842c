// A FIFO in the place of one of the program's files never holds the program: every reader and
// writer refuses it at once.
#include "common/errors.h"
#include "common/regular_file.h"
#include "points/csv_export.h"
#include "points/point_table.h"
#include "scan/point_file_writer.h"
#include "settings/pm_ini.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace perimo {
namespace {

// Checks that reading gives back a file's exact bytes and that a folder, a missing file or a FIFO
// is refused. The second test puts FIFOs under the program's file names and tries its readers and
// writers on them; the ini functions stay quiet, while the point and table functions throw
// IoError.
TEST(RegularFile, ReadsAWholeFileAndRefusesWhatIsNotOne)
{
    test::TempFolder folder;
    // The explicit length keeps the zero byte, at which a plain C string would end.
    const std::string bytes = std::string("a\0b", 3) + std::string(200000, 'x');
    test::writeFile(folder / "f", bytes);
    EXPECT_EQ(readRegularFile(folder / "f"), bytes);
    test::writeFile(folder / "empty", "");
    EXPECT_EQ(readRegularFile(folder / "empty"), "");
    EXPECT_THROW(readRegularFile(folder / "missing"), IoError);
    EXPECT_THROW(readRegularFile(folder.path()), IoError);
}

TEST(RegularFile, AFifoInPlaceOfTheProgramsFilesIsRefusedAtOnce)
{
    test::TempFolder folder;
    // Opening a FIFO normally blocks until its other end is opened, so a lost check would show as
    // a hang.
    ASSERT_EQ(::mkfifo((folder / "PM.ini").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder / "temp.te_").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder / "out.csv").c_str(), 0600), 0);

    EXPECT_EQ(iniGet(folder.path(), "RGB", "Red"), "");
    iniPut(folder.path(), "RGB", "Red", "77"); // unreported, and the FIFO stays
    EXPECT_TRUE(std::filesystem::is_fifo(folder / "PM.ini"));
    EXPECT_THROW(loadPoints(folder / "temp.te_"), IoError);
    EXPECT_THROW(PointFileWriter(folder / "temp.te_"), IoError);
    EXPECT_THROW(writeTableFile(folder / "out.csv", Kekka { { 0, 1 } }), IoError);
    test::writeFile(folder / "points", " 0 , 1 ");
    EXPECT_THROW(copyPointFile(folder / "points", folder / "out.csv"), IoError);
}

} // namespace
} // namespace perimo
