// perimo-cli against what a careless or hostile user hands it: huge settings files, negative
// tolerances, output names at the longest a folder takes, absurd job counts.
#include "cli/cli_process.h"
#include "cli/fixture_pictures.h"
#include "image/picture_files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace perimo {
namespace {

using test::readFile;

const QStringList kRed = { "--colour", "220,20,20", "--tolerance", "60" };

struct PerimoCliHostileTest : testing::Test
{
    test::TempFolder folder;

    test::CliRun cli(const QStringList &arguments, const QStringList &variables = {}) const
    {
        return test::runPerimoCli(arguments, folder.path(), {}, variables);
    }
    void save(const QImage &image, const std::string &name, const char *format) const
    {
        ASSERT_TRUE(test::saveImage(image, folder / name, format)) << name;
    }
};

TEST_F(PerimoCliHostileTest, ASettingsFileLargerThanTheWindowsReadIsRefusedByItsSize)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    const std::string settings
        = "[RGB]\r\nRed=220\r\nRed_Range=60\r\nGreen=20\r\nGreen_Range=60\r\nBlue=20\r\nBlue_Range=60\r\n";
    struct Case
    {
        const char *name;
        std::uintmax_t size; // the valid settings, padded with blank lines to this size
    };
    const Case cases[]
        = { { "20MiB.ini", std::uintmax_t { 20 } << 20 }, { "3GiB.ini", std::uintmax_t { 3 } << 30 } };
    for (const Case &c : cases) {
        test::writeFile(folder / c.name, settings);
        std::filesystem::resize_file(folder / c.name, c.size); // sparse: costs no disk
        const test::CliRun run = cli({ "--settings", c.name, "--raw", "-", "a.png" });
        EXPECT_EQ(run.exitCode, 2) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(run.err.rfind("perimo-cli: 設定ファイル " + std::string(c.name) + " が大きすぎます ("
                          + std::to_string(c.size) + " バイト、読めるのは 16 MiB まで)\n",
                      0),
            0u)
            << run.err;
        std::filesystem::remove(folder / c.name);
    }
    // At the limit itself the file is read as the windows read it.
    test::writeFile(folder / "16MiB.ini", settings);
    std::filesystem::resize_file(folder / "16MiB.ini", std::uintmax_t { 16 } << 20);
    const test::CliRun limit = cli({ "--settings", "16MiB.ini", "--raw", "-", "a.png" });
    EXPECT_EQ(limit.exitCode, 0) << limit.err;
    EXPECT_EQ(limit.out, cli(kRed + QStringList { "--raw", "-", "a.png" }).out);
}

TEST_F(PerimoCliHostileTest, ANegativeToleranceIsAUsageError)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    for (const char *tolerance : { "-1", "-0.5", "5,-1,5" }) {
        const test::CliRun run = cli({ "--colour", "1,2,3", "-t", tolerance, "--raw", "x", "a.png" });
        EXPECT_EQ(run.exitCode, 2) << tolerance;
        EXPECT_EQ(
            run.err.rfind(
                std::string("perimo-cli: --tolerance の値は 0 以上にしてください: ") + tolerance + "\n", 0),
            0u)
            << run.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "x"));
    }
    const test::CliRun zero = cli({ "--colour", "220,20,20", "-t", "0,-0,0", "--raw", "-", "a.png" });
    EXPECT_EQ(zero.exitCode, 0) << zero.err;
}

TEST_F(PerimoCliHostileTest, AnOutputNameUpToTheLongestAFolderTakesIsWritten)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    const std::string expected = cli(kRed + QStringList { "--raw", "-", "a.png" }).out;
    ASSERT_FALSE(expected.empty());
    for (const std::size_t length : { 247, 248, 255 }) {
        const std::string name(length, 'o');
        const test::CliRun run = cli(kRed + QStringList { "--raw", QString::fromStdString(name), "a.png" });
        EXPECT_EQ(run.exitCode, 0) << length << run.err;
        EXPECT_EQ(readFile(folder / name), expected) << length;
        std::filesystem::remove(folder / name);
    }
}

TEST_F(PerimoCliHostileTest, AHugeNumberOfJobsReadsThePicturesAsOneJobDoes)
{
    QStringList pictures;
    for (int i = 0; i < 6; ++i) {
        save(test::curvePicture(200, 120, i), "p" + std::to_string(i) + ".png", "png");
        pictures << QString::fromStdString("p" + std::to_string(i) + ".png");
    }
    const test::CliRun one = cli(kRed + QStringList { "--json", "--jobs", "1" } + pictures);
    const test::CliRun many = cli(kRed + QStringList { "--json", "--jobs", "100000" } + pictures);
    EXPECT_EQ(many.exitCode, 0) << many.err;
    EXPECT_EQ(many.out, one.out);
}

} // namespace
} // namespace perimo
