// CSV output: the averaged table's bytes and the raw copy of the point file.
#include "common/errors.h"
#include "common/number_text.h"
#include "points/csv_export.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace perimo {
namespace {

// Collects the table in memory, so the tests compare exact bytes without a file in between.
std::string written(const Kekka &kekka)
{
    std::ostringstream out;
    writeTable(out, kekka);
    return out.str();
}

TEST(CsvTable, WritesRowsJoinedByCrLfWithNoLineEndAfterTheLast)
{
    // A number item ends in a space and starts with a space or, for a negative value, the minus
    // sign in its place. That is why -12.25 has nothing before it. An empty table gives no bytes
    // at all.
    EXPECT_EQ(written({}), "");
    EXPECT_EQ(written({ { 0, 1185 } }), " 0 , 1185 ");
    EXPECT_EQ(written({ { 15, 1177.5 } }), " 15 , 1177.5 ");
    EXPECT_EQ(written({ { -12.25, 7.5 } }), "-12.25 , 7.5 ");
    EXPECT_EQ(written({ { 0, 1185 }, { 15, 1177.5 }, { -12.25, 7.5 } }),
        " 0 , 1185 \r\n 15 , 1177.5 \r\n-12.25 , 7.5 ");
}

TEST(CsvTable, WritesTheEdgeNumberItems)
{
    struct Case
    {
        double value;
        const char *item;
    };
    // Fractions below one lose their leading zero, and negative zero loses its sign. Thirds stop
    // at 15 significant digits. 999999999999999 is still written out in full, while 1e15, one
    // more, takes the exponent form. Each value is written as both x and y, so the two columns are
    // held to the same text.
    const Case cases[] = { { 0.5, " .5 " }, { -0.5, "-.5 " }, { 0.0, " 0 " }, { -0.0, " 0 " },
        { 1000.0 / 3.0, " 333.333333333333 " }, { 10.0 / 3.0, " 3.33333333333333 " }, { -3.0, "-3 " },
        { 1e16, " 1E+16 " }, { 1185.0, " 1185 " }, { 999999999999999.0, " 999999999999999 " },
        { -999999999999999.0, "-999999999999999 " }, { 1e15, " 1E+15 " } };
    for (const Case &c : cases)
        EXPECT_EQ(written({ { c.value, c.value } }), std::string(c.item) + "," + c.item) << c.value;
}

TEST(CsvTable, WritesEveryValueAsItsNumberItem)
{
    // Whole values take a shorter road to their text; it must end at the same bytes.
    std::mt19937_64 random(17);
    // The fixed seed gives the same values on each run. The exponent runs from 0 to 59, so small
    // and large magnitudes both occur: exponent 10 gives 1023, and a fraction of 0.5 then gives
    // the whole value 511. The largest pass 1e15, where the text changes to the exponent form.
    for (int i = 0; i < 20000; ++i) {
        const double magnitude = std::ldexp(1.0, static_cast<int>(random() % 60)) - 1.0;
        const double whole = std::trunc(static_cast<double>(random() % 1000000) / 1e6 * magnitude);
        // Each whole value is tried with both signs, and beside it a half and a third that usually
        // need decimals. ASSERT ends the test at the first mismatch instead of reporting
        // thousands.
        for (double value : { whole, -whole, whole + 0.5, whole / 3.0 })
            ASSERT_EQ(written({ { value, 0 } }), numberItem(value) + ", 0 ") << value;
    }
}

TEST(CsvTable, RefusesAValueThatIsNotFinite)
{
    std::ostringstream out;
    EXPECT_THROW(writeTable(out, { { 0, NAN } }), OverflowError);
}

// Takes `room` bytes, then fails like a full disk.
class FullAfter : public std::streambuf
{
public:
    // The room is counted in bytes over the whole life of the buffer, not for each write.
    explicit FullAfter(std::size_t room)
        : m_room(room)
    { }
    // The bytes accepted so far. Its size is also the measure of how much room is used up.
    std::string taken;

protected:
    // Takes what still fits and returns that count; a count below the one asked for makes the
    // ostream set its bad state. With room for 10 bytes and 8 taken, a write of 5 stores 2 and
    // returns 2. The subtraction cannot wrap, because taken never grows beyond the room.
    std::streamsize xsputn(const char *s, std::streamsize count) override
    {
        const auto fits = std::min(static_cast<std::size_t>(count), m_room - taken.size());
        taken.append(s, fits);
        return static_cast<std::streamsize>(fits);
    }
    // No put area is set, so a character written singly comes here and is refused, whatever room
    // is left. Only block writes through xsputn add to taken.
    int_type overflow(int_type) override { return traits_type::eof(); }

private:
    std::size_t m_room;
};

TEST(CsvTable, AFailingStreamThrowsAndKeepsWhatReachedIt)
{
    Kekka kekka;
    for (int i = 0; i < 20000; ++i)
        kekka.push_back({ i * 15.0, 1000.0 + i });
    const std::string whole = written(kekka);
    // Half the table's length puts the failure in the middle of the rows, after some bytes have
    // gone through.
    FullAfter full(whole.size() / 2);
    std::ostream out(&full);
    EXPECT_THROW(writeTable(out, kekka), IoError);
    EXPECT_FALSE(full.taken.empty());
    // Compares with as much of the table as arrived, so the test does not depend on the size of
    // the blocks the writer uses.
    EXPECT_EQ(full.taken, whole.substr(0, full.taken.size()));
}

TEST(CsvTable, WritesAFileReplacingWhatWasThere)
{
    test::TempFolder folder;
    // The old content is far longer than the new table, so a file that was overwritten but not cut
    // short would show a tail of x.
    test::writeFile(folder / "out.csv", std::string(5000, 'x'));
    writeTableFile(folder / "out.csv", { { 0, 1177.5 }, { 15, 1177 } });
    EXPECT_EQ(test::readFile(folder / "out.csv"), " 0 , 1177.5 \r\n 15 , 1177 ");
}

TEST(CsvTable, ReportsFilesThatCannotBeWritten)
{
    test::TempFolder folder;
    // On Linux /dev/full opens normally and fails on writing with "no space left". The other two
    // targets fail earlier: one lies in a folder that does not exist, the other is itself a
    // folder.
    EXPECT_THROW(writeTableFile("/dev/full", { { 0, 1 } }), IoError);
    EXPECT_THROW(writeTableFile(folder / "gone" / "out.csv", { { 0, 1 } }), IoError);
    EXPECT_THROW(writeTableFile(folder.path(), { { 0, 1 } }), IoError);
}

// The names in a folder other than the given ones: what an export left behind.
std::vector<std::string> strayFiles(const std::filesystem::path &folder, std::vector<std::string> expected)
{
    // The order follows the directory iterator, which promises none, so a result of several names
    // should not be compared as a fixed list.
    std::vector<std::string> stray;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end())
            stray.push_back(name);
    }
    return stray;
}

// Both writers on a full disk: the export fails, the old file stays whole, no temporary remains.
TEST(CsvFiles, AFullDiskLeavesTheOldFileWhole)
{
    // The old file is 41775 + 5 = 41780 bytes, which is under the limit of 45056 set below. The
    // new table comes to about 94000 bytes and the raw copy to 60000, so both exports hit the
    // limit partway.
    const std::string old = std::string(41780 - 5, '7') + "\r\n1,2";
    Kekka kekka;
    for (int i = 0; i < 5000; ++i)
        kekka.push_back({ 15.0 * i, 11945.5 });
    const struct
    {
        const char *what;
        std::function<void(const test::TempFolder &)> write;
    } cases[] = {
        { "table", [&](const test::TempFolder &f) { writeTableFile(f / "out.csv", kekka); } },
        { "raw copy", [&](const test::TempFolder &f) { copyPointFile(f / "temp.te_", f / "out.csv"); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        // The 60000 bytes of the point file exceed the limit themselves, so they have to be
        // written before it is set.
        test::writeFile(folder / "temp.te_", std::string(60000, '5'));
        test::writeFile(folder / "out.csv", old);
        {
            // The inner block ends the limit before the files are checked and the export is
            // repeated.
            const test::FileSizeLimit full(45056);
            EXPECT_THROW(c.write(folder), IoError);
        }
        EXPECT_EQ(test::readFile(folder / "out.csv"), old);
        EXPECT_EQ(strayFiles(folder.path(), { "temp.te_", "out.csv" }), std::vector<std::string> {});
        // Without the limit the same export goes through.
        c.write(folder);
        // The second run shows that the first failed because of the limit and not because of its
        // input.
        EXPECT_NE(test::readFile(folder / "out.csv"), old);
        EXPECT_EQ(strayFiles(folder.path(), { "temp.te_", "out.csv" }), std::vector<std::string> {});
    }
}

TEST(CsvFiles, AReplacedFileKeepsItsModeAndANewOneGetsANewFilesMode)
{
    test::TempFolder folder;
    // What a file made now gets; the program reads the mask once, so the test leaves it as it is.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    test::writeFile(folder / "temp.te_", " 0 , 1 ");
    // Mode 0604 differs from the 0644 that the common mask 022 gives a new file, so a replacement
    // made with default permissions would be noticed.
    test::writeFile(folder / "kept.csv", "old");
    ::chmod((folder / "kept.csv").c_str(), 0604);
    writeTableFile(folder / "kept.csv", { { 0, 1 } });
    copyPointFile(folder / "temp.te_", folder / "new.csv");
    writeTableFile(folder / "new2.csv", { { 0, 1 } });
    struct stat st
    {
    };
    ASSERT_EQ(::stat((folder / "kept.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    for (const char *name : { "new.csv", "new2.csv" }) {
        ASSERT_EQ(::stat((folder / name).c_str(), &st), 0);
        // A new file starts from 0666 less the mask: with mask 022 that is 0644. Both writers are
        // checked, the raw copy on new.csv and the table on new2.csv.
        EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask) << name;
    }
}

TEST(CsvFiles, ALinkIsWrittenThroughAndStaysALink)
{
    test::TempFolder folder;
    std::filesystem::create_directory(folder / "real");
    test::writeFile(folder / "real" / "data.csv", "old");
    std::filesystem::create_symlink(folder / "real" / "data.csv", folder / "link.csv");
    writeTableFile(folder / "link.csv", { { 0, 1 } });
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.csv"));
    EXPECT_EQ(test::readFile(folder / "real" / "data.csv"), " 0 , 1 ");
    // Looks in the folder of the real file, since a temporary made beside the link's target would
    // be left there and not next to the link.
    EXPECT_EQ(strayFiles(folder / "real", { "data.csv" }), std::vector<std::string> {});
}

TEST(CsvFiles, AHardLinkedFileStaysOneFileWithItsOtherNames)
{
    test::TempFolder folder;
    test::writeFile(folder / "out.csv", "old");
    std::filesystem::create_hard_link(folder / "out.csv", folder / "other-name.csv");
    // Renaming a fresh file over out.csv would give that name a new inode and leave the other name
    // with "old". The bytes therefore have to go into the existing file.
    writeTableFile(folder / "out.csv", { { 0, 1 } });
    EXPECT_EQ(test::readFile(folder / "other-name.csv"), " 0 , 1 ");
    EXPECT_EQ(strayFiles(folder.path(), { "out.csv", "other-name.csv" }), std::vector<std::string> {});
}

TEST(CsvFiles, AFileOfAnotherOwnerKeepsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can hand a file to another owner";
    test::TempFolder folder;
    test::writeFile(folder / "out.csv", "old");
    ASSERT_EQ(::chown((folder / "out.csv").c_str(), 65534, 65534), 0);
    // The test runs as root here, so a newly created replacement would belong to root unless its
    // owner were set back.
    writeTableFile(folder / "out.csv", { { 0, 1 } });
    struct stat st
    {
    };
    ASSERT_EQ(::stat((folder / "out.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(test::readFile(folder / "out.csv"), " 0 , 1 ");
}

TEST(CsvFiles, AWritableFileInAFolderThatTakesNoNewFileIsStillWritten)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    test::TempFolder folder;
    test::writeFile(folder / "out.csv", "old");
    // Without write permission on the folder no temporary can be created in it, but the existing
    // file can still be opened for writing. The export has to manage with that alone.
    std::filesystem::permissions(
        folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    writeTableFile(folder / "out.csv", { { 0, 1 } });
    // Removing files from a folder needs write permission on it, so the permission is given back
    // once the export is done.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(test::readFile(folder / "out.csv"), " 0 , 1 ");
}

TEST(CsvFiles, AFileWithoutWritePermissionIsRefused)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    test::TempFolder folder;
    test::writeFile(folder / "out.csv", "old");
    std::filesystem::permissions(folder / "out.csv", std::filesystem::perms::owner_read);
    // Renaming over a file needs permission on the folder only, which this test leaves in place,
    // so the refusal has to come from the file's own mode.
    EXPECT_THROW(writeTableFile(folder / "out.csv", { { 0, 1 } }), IoError);
    EXPECT_EQ(test::readFile(folder / "out.csv"), "old");
}

TEST(RawCopy, CopiesThePointFileByteForByte)
{
    test::TempFolder folder;
    // The explicit length carries the string past the NUL inside it, where a plain literal would
    // end; the 26 bytes also take in the closing NUL. With the lone CR this shows that the copy
    // treats the content as bytes, not as text or lines.
    const std::string bytes = std::string(" 0 , 1185 \r\n 15 ,\0 1177 \r", 26) + std::string(100000, '5');
    test::writeFile(folder / "temp.te_", bytes);
    // The target starts at 200000 bytes against 100026 in the source, so the copy also has to
    // shorten it.
    test::writeFile(folder / "out.csv", std::string(200000, 'x'));
    copyPointFile(folder / "temp.te_", folder / "out.csv");
    EXPECT_EQ(test::readFile(folder / "out.csv"), bytes);
    EXPECT_EQ(test::readFile(folder / "temp.te_"), bytes);

    // An empty point file is not an error: the copy still creates the target, with no bytes in it.
    test::writeFile(folder / "temp.te_", "");
    copyPointFile(folder / "temp.te_", folder / "empty.csv");
    EXPECT_TRUE(std::filesystem::exists(folder / "empty.csv"));
    EXPECT_EQ(test::readFile(folder / "empty.csv"), "");
}

TEST(RawCopy, ReportsFailuresAndNeverChangesThePointFile)
{
    test::TempFolder folder;
    EXPECT_THROW(copyPointFile(folder / "temp.te_", folder / "out.csv"), IoError);
    // A missing source must not leave an empty target behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.csv"));

    test::writeFile(folder / "temp.te_", " 0 , 1 ");
    EXPECT_THROW(copyPointFile(folder / "temp.te_", "/dev/full"), IoError);
    EXPECT_THROW(copyPointFile(folder / "temp.te_", folder / "gone" / "out.csv"), IoError);
    // Copying the file onto itself neither throws nor changes it. Opening the target with
    // truncation before reading the source would empty both, as they are one file.
    copyPointFile(folder / "temp.te_", folder / "temp.te_");
    EXPECT_EQ(test::readFile(folder / "temp.te_"), " 0 , 1 ");
}

TEST(RawCopy, APointFileThatCannotBeReadLeavesTheTargetAsItWas)
{
    test::TempFolder folder;
    std::filesystem::create_directory(folder / "temp.te_"); // opens, but cannot be read
    test::writeFile(folder / "out.csv", "earlier results");
    // The target exists and is writable, so the read error has to come up before its content is
    // touched.
    EXPECT_THROW(copyPointFile(folder / "temp.te_", folder / "out.csv"), IoError);
    EXPECT_EQ(test::readFile(folder / "out.csv"), "earlier results");
}

TEST(RawCopy, TheTableExportsRefuseThePointFile)
{
    test::TempFolder folder;
    test::writeFile(folder / "temp.te_", " 0 , 1 ");
    std::filesystem::create_symlink(folder / "temp.te_", folder / "link.csv");
    EXPECT_THROW(refusePointFile(folder / "temp.te_", folder / "temp.te_"), IoError);
    // The link has another name but leads to the point file, so comparing the paths as text would
    // let it through. In the last check out.csv does not exist yet, and that must not count as an
    // error.
    EXPECT_THROW(refusePointFile(folder / "link.csv", folder / "temp.te_"), IoError);
    EXPECT_NO_THROW(refusePointFile(folder / "out.csv", folder / "temp.te_"));
}

} // namespace
} // namespace perimo
