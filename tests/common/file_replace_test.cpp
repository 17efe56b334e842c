// Whole-file replacement and the write checks on the program's own files.
#include "common/errors.h"
#include "common/file_replace.h"
#include "support/temp_folder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace perimo {
namespace {

namespace fs = std::filesystem;

// Counts the folder's direct entries, hidden ones included, so a leftover temporary shows up
// whatever its name.
std::size_t entries(const fs::path &folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(FileReplacement, TheTargetChangesOnlyAtCommit)
{
    test::TempFolder folder;
    test::writeFile(folder / "a.csv", "old");
    {
        // Never committed: leaving the block destroys it, which must remove the temporary and
        // leave the old text in place.
        FileReplacement dropped(folder / "a.csv", 0644);
        dropped.write("half");
        EXPECT_EQ(entries(folder.path()), 2u); // the temporary beside it
    }
    EXPECT_EQ(test::readFile(folder / "a.csv"), "old");
    EXPECT_EQ(entries(folder.path()), 1u);

    // 0600 rather than the 0644 above, so the check after commit shows that the mode asked for
    // here reaches the target.
    FileReplacement done(folder / "a.csv", 0600);
    done.write("new ");
    done.write("text");
    EXPECT_EQ(test::readFile(folder / "a.csv"), "old");
    done.commit();
    EXPECT_EQ(test::readFile(folder / "a.csv"), "new text");
    EXPECT_EQ(fs::status(folder / "a.csv").permissions() & fs::perms::mask,
        fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(entries(folder.path()), 1u);
    // A folder that is not there is reported on construction, before anything is written.
    EXPECT_THROW(FileReplacement(folder / "missing" / "a.csv", 0644), IoError);
}

// At 255 the target's name already fills the usual limit for one name, so a temporary that added
// its six characters to the whole of it could not be created. The prefix therefore has to leave
// room for them at each length here.
TEST(FileReplacement, ANameUpToTheLongestAFolderTakesIsWritten)
{
    for (const std::size_t length : { std::size_t { 1 }, std::size_t { 240 }, std::size_t { 241 },
             std::size_t { 247 }, std::size_t { 248 }, std::size_t { 255 } }) {
        test::TempFolder folder;
        const fs::path target = folder / std::string(length, 'n');
        test::writeFile(target, "old");
        FileReplacement replacement(target, 0644);
        replacement.write("new");
        replacement.commit();
        EXPECT_EQ(test::readFile(target), "new") << length;
        EXPECT_EQ(entries(folder.path()), 1u) << length;

        // What a killed run left of such a file is known as its temporary, and removed once stale.
        const fs::path left = folder / (temporaryPrefix(target) + "a1b2c3");
        EXPECT_LE(left.filename().string().size(), 255u);
        test::writeFile(left, "partial");
        // Set after the write, which would otherwise stamp the file with the present time. Two
        // minutes is already old enough to count as stale.
        fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::minutes(2));
        removeStaleTemporaries(folder.path(), target);
        EXPECT_FALSE(fs::exists(left)) << length;
    }
}

TEST(FileReplacement, StaleTemporariesGoAndTheUsersLookAlikesStay)
{
    test::TempFolder folder;
    const fs::path target = folder / "out.csv";
    const std::string prefix = temporaryPrefix(target);
    // After the prefix come exactly six letters or digits: "a1B2c3" fits, "a-b.c_" has the length
    // but not the characters, and "a1b2c3d" is one too long. "backup" and "orig12" would fit as
    // endings, so only the prefix tells those two files from a temporary.
    const struct
    {
        std::string name;
        bool removed;
    } cases[] = {
        { prefix + "a1B2c3", true },
        { ".out.csv.backup", false }, // the user's own hidden copy
        { ".out.csv.orig12", false },
        { prefix + "a-b.c_", false }, // not mkstemp's letters and digits
        { prefix + "a1b2c3d", false },
    };
    for (const auto &c : cases) {
        test::writeFile(folder / c.name, "x");
        // All are equally old, so whatever stays was spared for its name and not for its age.
        fs::last_write_time(folder / c.name, fs::file_time_type::clock::now() - std::chrono::hours(2));
    }
    removeStaleTemporaries(folder.path(), target);
    for (const auto &c : cases)
        EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
}

TEST(FileReplacement, AnOutputThatIsALinkHasItsStaleTemporarySweptBesideTheFileItNames)
{
    test::TempFolder folder;
    fs::create_directory(folder / "real");
    test::writeFile(folder / "real" / "data.csv", "old");
    fs::create_symlink(folder / "real" / "data.csv", folder / "out.csv");
    const fs::path left = folder / "real" / (temporaryPrefix(folder / "real" / "data.csv") + "a1b2c3");
    test::writeFile(left, "partial");
    fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::minutes(2));
    // Only the link's path is given. The sweep has to follow it to find both the folder, "real",
    // and the name the prefix is made from, "data.csv" rather than "out.csv".
    removeStaleTemporaries(std::vector<fs::path> { folder / "out.csv" });
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(test::readFile(folder / "real" / "data.csv"), "old");
}

TEST(FileReplacement, OwnFilesAreWrittenOnlyWhereTheUserMay)
{
    test::TempFolder folder;
    test::writeFile(folder / "mine", "x");
    test::writeFile(folder / "locked", "x");
    fs::permissions(folder / "locked", fs::perms::owner_read);
    fs::create_symlink(folder / "mine", folder / "to-mine");
    // "gone" is never created, so this link leads nowhere.
    fs::create_symlink(folder / "gone", folder / "dangling");
    fs::create_symlink(folder / "locked", folder / "to-locked");
    fs::create_symlink(folder.path(), folder / "to-folder");
    struct Case
    {
        const char *name;
        bool allowed;
    };
    // A plain path with no file yet may be written, but a link to a missing file may not.
    // Otherwise a link is judged by what it leads to: "to-mine" passes as "mine" does, "to-locked"
    // is refused with "locked", and a link to a folder is refused too.
    const Case cases[] = { { "missing", true }, { "mine", true }, { "to-mine", true }, { "locked", false },
        { "to-locked", false }, { "dangling", false }, { "to-folder", false } };
    for (const Case &c : cases) {
        if (c.allowed)
            EXPECT_NO_THROW(refuseForeignWrite(folder / c.name)) << c.name;
        else
            EXPECT_THROW(refuseForeignWrite(folder / c.name), IoError) << c.name;
    }
}

} // namespace
} // namespace perimo
