// Where the program's own files live.
#include "common/paths.h"

#include <gtest/gtest.h>

namespace perimo {
namespace {

// Checks which paths the program derives for its own files. An absolute XDG value gets perimo
// appended; an empty or relative one gives way to .local/share under the home folder.
TEST(PathsTest, UserDataFolderFollowsXdgDataHomeOnlyWhenItIsAbsolute)
{
    struct Case
    {
        const char *xdgDataHome;
        const char *expected;
    };
    const Case cases[] = {
        { "", "/home/u/.local/share/perimo" },
        { "/data/u", "/data/u/perimo" },
        { "/data/u/", "/data/u/perimo" },
        { "relative/share", "/home/u/.local/share/perimo" },
    };
    // Normalising first keeps a redundant separator from deciding the comparison.
    for (const Case &c : cases)
        EXPECT_EQ(userDataFolder(c.xdgDataHome, "/home/u").lexically_normal(), c.expected) << c.xdgDataHome;
}

TEST(PathsTest, TheFilesKeepTheirNamesInEitherFolder)
{
    EXPECT_EQ(iniPath("/data/u/perimo"), "/data/u/perimo/PM.ini");
    EXPECT_EQ(pointFilePath("/data/u/perimo"), "/data/u/perimo/temp.te_");
}

} // namespace
} // namespace perimo
