// perimo-cli through its executable, as a script runs it: usage errors, naming, standard output,
// JSON lines, settings files, jobs, and the reports of pictures that fail or find nothing.
#include "cli/cli_process.h"
#include "cli/fixture_pictures.h"
#include "image/picture_files.h"
#include "support/temp_folder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace perimo {
namespace {

using test::readFile;
using test::runPerimoCli;

// Drives the perimo-cli executable with small generated pictures and checks its exit code, both
// output streams and the files left in the folder. Exit code 2 stands for a command line, settings
// file or project that is refused, 1 for a picture or output that fails, and 0 for success,
// including a picture without points. Where exact numbers are not worked out by hand, two runs
// that must agree are compared, such as a file against standard output or one job against several.
// Messages are expected in Japanese unless a test sets the environment to English.
const std::string kUsage = "使い方: perimo-cli [オプション] 画像...";

// Pictures are saved straight into the folder that is also the program's working directory, so the
// names on the command line are the names files() reports.
struct PerimoCliTest : testing::Test
{
    test::TempFolder folder;

    // The empty third argument leaves standard output to be captured in the result; the test with
    // /dev/full passes a path there instead.
    test::CliRun cli(const QStringList &arguments, const QStringList &variables = {}) const
    {
        return runPerimoCli(arguments, folder.path(), {}, variables);
    }
    // The assertion leaves this helper alone and not the test that called it. A picture that was
    // not saved is thus reported here, and the test goes on.
    void save(const QImage &image, const std::string &name, const char *format) const
    {
        ASSERT_TRUE(test::saveImage(image, folder / name, format)) << name;
    }
    // Lists what the folder holds, subfolders included as entries of their own, with paths
    // relative to it. Comparing the whole list finds not just missing outputs but leftovers too.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(folder.path()))
            names.push_back(std::filesystem::relative(entry.path(), folder.path()).string());
        // Directory iteration has no fixed order, so the names are sorted to be comparable with a
        // written list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Matches the red curve of the generated pictures. Options may follow it that give the colour or
// tolerance again; the later value then counts.
const QStringList kRed = { "--colour", "220,20,20", "--tolerance", "60" };

// Runs one refused command line after another in the same folder. Each must tell its reason, show
// the usage line, print nothing on standard output and leave the folder as it was.
TEST_F(PerimoCliTest, UsageErrorsExitWith2TheUsageLineAndNoOutput)
{
    // Two real pictures are present, so cases with two inputs are not refused for want of a file,
    // and an output aimed at a.png has something to overwrite.
    save(test::curvePicture(60, 40), "a.png", "png");
    save(test::curvePicture(60, 40, 1), "b.png", "png");
    // Cases whose reason is not plain: {name}.te_ gives a.te_ for both a.png and other/a.png; 1000
    // dpi is over the 720 that high density allows; --range without --converted has nothing to act
    // on. Among the axes, one has just three points, one puts both Y points on row 9 so there is
    // no height between them, and one asks for a log scale with the value 0, which has no
    // logarithm.
    const std::vector<QStringList> cases = {
        {},
        { "--raw", "out.te_" },
        { "--bogus", "a.png" },
        { "--colour", "220,20", "-t", "5", "--raw", "out.te_", "a.png" },
        { "--colour", "220,20,20", "--raw", "out.te_", "a.png" }, // no tolerance
        { "--tolerance", "5", "--raw", "out.te_", "a.png" }, // no colour
        { "--colour", "1,2,3", "--pick", "1,1", "-t", "5", "--raw", "out.te_", "a.png" },
        { "--colour", "x,2,3", "-t", "5", "--raw", "out.te_", "a.png" },
        { "--colour", "256,0,0", "-t", "5", "--raw", "out.te_", "a.png" },
        { "--colour", "0,-1,0", "-t", "5", "--raw", "out.te_", "a.png" },
        { "--colour", "1,2,3", "-t", "5,5", "--raw", "out.te_", "a.png" },
        { "--colour", "1,2,3", "-t", "5", "a.png" }, // no output
        { "--colour", "1,2,3", "-t", "5", "--raw", "out.te_", "a.png", "b.png" }, // one file for two
        { "--colour", "1,2,3", "-t", "5", "--raw", "-", "a.png", "b.png" },
        { "--colour", "1,2,3", "-t", "5", "--raw", "-", "--averaged", "-", "a.png" },
        { "--colour", "1,2,3", "-t", "5", "--raw", "-", "--json", "a.png" },
        { "--colour", "1,2,3", "-t", "5", "--raw", "a.png", "a.png" }, // over the picture
        { "--colour", "1,2,3", "-t", "5", "--raw", "x", "--averaged", "x", "a.png" },
        { "--colour", "1,2,3", "-t", "5", "--raw", "{name}.te_", "a.png", "other/a.png" },
        { "--colour", "1,2,3", "-t", "5", "--raw", "{name}.png", "a.png", "b.png" }, // over the pictures
        { "--colour", "1,2,3", "-t", "5", "--density", "mid", "--raw", "x", "a.png" },
        { "--colour", "1,2,3", "-t", "5", "--dpi", "0", "--raw", "x", "a.png" },
        { "--colour", "1,2,3", "-t", "5", "--dpi", "1000", "--density", "high", "--raw", "x", "a.png" },
        { "--colour", "1,2,3", "-t", "5", "--jobs", "0", "--raw", "x", "a.png" },
        { "--colour", "1,2,3", "-t", "5", "--converted", "x", "a.png" }, // no range
        { "--colour", "1,2,3", "-t", "5", "--range", "0,1,0,1", "--raw", "x", "a.png" },
        { "--colour", "1,2,3", "-t", "5", "--converted", "x", "--range", "0,1,a,1", "a.png" },
        { "--colour", "1,2,3", "-t", "5", "--area", "5,5,1,1", "--raw", "x", "a.png" },
        { "--colour", "1,2,3", "-t", "5", "--converted", "x", "--axes", "0,9=0,10,9=1,0,9=0", "a.png" },
        { "--colour", "1,2,3", "-t", "5", "--converted", "x", "--axes", "0,9=0,10,9=1,0,9=0,5,9=1", "a.png" },
        { "--colour", "1,2,3", "-t", "5", "--converted", "x", "--axes", "0,9=0,10,9=1,0,9=0,0,0=1", "--log",
            "x", "a.png" },
        { "--colour", "1,2,3", "-t", "5", "--converted", "x", "--axes", "0,9=0,10,9=1,0,9=0,0,0=1", "--range",
            "0,1,0,1", "a.png" },
        { "--settings", "missing.ini", "--raw", "x", "a.png" },
    };
    for (const QStringList &arguments : cases) {
        const test::CliRun run = cli(arguments);
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("perimo-cli: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(kUsage), std::string::npos) << run.err;
        // This matters for the cases with a dash, where a script would otherwise take a partial
        // result from the pipe.
        EXPECT_EQ(run.out, "");
        // Checked after each case and not once at the end, so a stray file is blamed on the
        // command line that made it.
        EXPECT_EQ(files(), (std::vector<std::string> { "a.png", "b.png" }));
    }
}

// A hard link is a second name for the same file, with nothing in the path to show it. The program
// has to compare the files themselves to see that also.png is a.png.
TEST_F(PerimoCliTest, AnOutputThatIsAnotherNameOfAPictureIsRefused)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    const std::string picture = readFile(folder / "a.png");
    std::filesystem::create_hard_link(folder / "a.png", folder / "also.png");
    const test::CliRun run = cli({ "--colour", "1,2,3", "-t", "5", "--raw", "also.png", "a.png" });
    EXPECT_EQ(run.exitCode, 2);
    // The message uses the name given for the output, which is the one the user can correct.
    EXPECT_NE(run.err.find("also.png"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(folder / "a.png"), picture);
}

// The check for overwriting covers the files read as well as the pictures. Each case aims a
// different kind of output at the settings or the project, by the same name, by ./ before it or by
// a hard link.
TEST_F(PerimoCliTest, AnOutputThatIsTheSettingsOrProjectBeingReadIsRefused)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    test::writeFile(folder / "s.ini",
        "[RGB]\r\nRed=220\r\nRed_Range=60\r\nGreen=20\r\nGreen_Range=60\r\n"
        "Blue=20\r\nBlue_Range=60\r\n");
    // The project must be written by the program before it can be used as an input below; without
    // it the project cases would fail for another reason.
    ASSERT_EQ(cli(kRed + QStringList { "--save-project", "p.perimo", "a.png" }).exitCode, 0);
    std::filesystem::create_hard_link(folder / "s.ini", folder / "link.ini");
    const std::string settings = readFile(folder / "s.ini");
    const std::string project = readFile(folder / "p.perimo");
    // The second member is the output's name as typed, which the message must repeat, so it keeps
    // the leading ./ where the argument has one.
    const struct
    {
        QStringList arguments;
        const char *overwritten;
    } cases[] = {
        { { "--settings", "s.ini", "--averaged", "s.ini", "a.png" }, "s.ini" },
        { { "--settings", "s.ini", "--trace", "./link.ini", "a.png" }, "./link.ini" },
        { { "--settings", "s.ini", "--save-project", "s.ini", "a.png" }, "s.ini" },
        { { "--project", "p.perimo", "--markers", "p.perimo" }, "p.perimo" },
        { { "--project", "p.perimo", "--raw", "./p.perimo" }, "./p.perimo" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const test::CliRun run = cli(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(std::string("出力が読み込むファイルそのものを上書きします: ") + c.overwritten),
            std::string::npos)
            << run.err;
    }
    // Both inputs are compared after the five cases, so damage done by any of them would show
    // here.
    EXPECT_EQ(readFile(folder / "s.ini"), settings);
    EXPECT_EQ(readFile(folder / "p.perimo"), project);
    // A project saved over itself is the project brought up to date.
    const test::CliRun resaved = cli({ "--project", "p.perimo", "--save-project", "p.perimo" });
    EXPECT_EQ(resaved.exitCode, 0) << resaved.err;
}

// Checks the full wording for one bad colour and one bad tolerance, including that the message
// ends with the text the user gave.
TEST_F(PerimoCliTest, ColourAndToleranceErrorsSayWhatIsExpected)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    const test::CliRun colour = cli({ "--colour", "256,0,0", "-t", "5", "--raw", "x", "a.png" });
    EXPECT_EQ(
        colour.err.rfind("perimo-cli: --colour の各成分は 0 から 255 までにしてください: 256,0,0\n", 0), 0u)
        << colour.err;
    // The ends of the range are accepted: 0, 255, and 255.5, whose whole part is still 255. The
    // 256 above is the first whole number refused.
    const test::CliRun edges
        = cli({ "--colour", "0,255,255.5", "-t", "5", "--raw", "-", "--quiet", "a.png" });
    EXPECT_EQ(edges.exitCode, 0) << edges.err;
    // A tolerance is either one value for the three channels or one for each, so two values fit
    // neither form.
    const test::CliRun tolerance = cli({ "--colour", "1,2,3", "-t", "5,5", "--raw", "x", "a.png" });
    EXPECT_EQ(tolerance.err.rfind(
                  "perimo-cli: --tolerance には 1 個か 3 個の値をコンマで区切って指定してください: 5,5\n", 0),
        0u)
        << tolerance.err;
    const test::CliRun english
        = cli({ "--colour", "1,2,3", "-t", "5,5", "--raw", "x", "a.png" }, { "LANG=en_US.UTF-8" });
    EXPECT_EQ(
        english.err.rfind("perimo-cli: --tolerance takes one or three values separated by commas: 5,5\n", 0),
        0u)
        << english.err;
}

// Looks into the help text for its layout and order, then checks that a run without an output
// lists the possible ones, and that the version is printed under the program's name.
TEST_F(PerimoCliTest, HelpAndVersionExitWith0)
{
    const test::CliRun help = cli({ "--help" });
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--tolerance"), std::string::npos);
    EXPECT_NE(help.out.find("--no-limit"), std::string::npos);
    // Every description starts in one column, though the argument's name 画像 takes four columns in
    // two characters.
    const std::size_t json = help.out.find("\n  --json ");
    // The option's marker is ten characters long, so adding 9 starts at its last space. The first
    // character that is not a space is where the description begins.
    const std::size_t jsonText = help.out.find_first_not_of(' ', json + 9);
    ASSERT_NE(json, std::string::npos) << help.out;
    // jsonText - json - 1 is the column where descriptions start. Taking off 2 for the indent and
    // 4 for the two wide characters leaves the spaces needed. With descriptions at column 26, that
    // is 26 - 2 - 4 = 20 spaces.
    const std::string imageLine = "\n  画像" + std::string(jsonText - json - 1 - 2 - 4, ' ') + "読み取る画像";
    EXPECT_NE(help.out.find(imageLine), std::string::npos) << help.out;
    // The tolerance's own line tells auto; {curve} is told after {name} and {n}, before the exit status.
    const std::size_t tolerance = help.out.find("--tolerance <T>");
    // The text is cut at the next line that begins an option, so the word auto has to stand in the
    // tolerance's own description, however many lines that takes.
    EXPECT_NE(help.out.substr(tolerance, help.out.find("\n  -", tolerance) - tolerance).find("auto"),
        std::string::npos)
        << help.out;
    const std::size_t names = help.out.find("{n} は画像の番号");
    const std::size_t curve = help.out.find("{curve} は曲線の番号");
    // A text that is not found gives npos, the largest value, so a missing line for {n} or for
    // {curve} fails these comparisons as well.
    EXPECT_LT(names, curve) << help.out;
    EXPECT_LT(curve, help.out.find("終了状態")) << help.out;
    // With no output, every output is named.
    const test::CliRun none = cli({ "--colour", "1,2,3", "-t", "5", "a.png" });
    EXPECT_EQ(none.exitCode, 2);
    for (const char *output :
        { "--raw", "--averaged", "--converted", "--trace", "--markers", "--save-project", "--json" })
        EXPECT_NE(none.err.find(output), std::string::npos) << output << ": " << none.err;
    const test::CliRun version = cli({ "--version" });
    EXPECT_EQ(version.exitCode, 0);
    // Checks just the start of the line, so the test does not change with each new version number.
    EXPECT_EQ(version.out.rfind("perimo-cli ", 0), 0u) << version.out;
}

// Runs the same three commands under each environment: one without a picture, one with a missing
// picture and one for the help. Between them they cover usage messages, picture messages and
// option descriptions.
TEST_F(PerimoCliTest, MessagesAreJapaneseUnlessTheEnvironmentAsksForEnglish)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    const QStringList missing = kRed + QStringList { "--raw", "-", "--quiet", "missing.png" };
    // Japanese is the default, so a C locale or no setting at all gives it. The last two entries
    // contain en_US in LANG but are overruled: LC_ALL goes before LANG, and LANGUAGE lists ja
    // first.
    const std::vector<QStringList> japanese = {
        {},
        { "LANG=C.UTF-8" },
        { "LANG=ja_JP.UTF-8" },
        { "LC_ALL=C", "LANG=en_US.UTF-8" },
        { "LANGUAGE=ja:en", "LANG=en_US.UTF-8" },
    };
    for (const QStringList &variables : japanese) {
        SCOPED_TRACE(variables.join(QLatin1Char(' ')).toStdString());
        const test::CliRun usage = cli({ "--raw", "-" }, variables);
        EXPECT_EQ(usage.exitCode, 2);
        // Equality and not a search: standard error must hold these two lines and nothing in
        // another language.
        EXPECT_EQ(usage.err, "perimo-cli: 画像を指定してください\n" + kUsage + "\n");
        const test::CliRun failed = cli(missing, variables);
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_EQ(failed.err, "perimo-cli: missing.png: ファイルがありません\n");
        const test::CliRun help = cli({ "--help" }, variables);
        // Qt's own lines of the help speak Japanese too.
        EXPECT_EQ(help.out.rfind("使い方: ", 0), 0u) << help.out;
        EXPECT_NE(help.out.find(" [オプション] 画像...\n"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("\nオプション:\n"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("目標の色"), std::string::npos) << help.out;
    }
    // English is chosen by the strongest variable that is set: LC_MESSAGES goes before LANG, and
    // LANGUAGE counts even beside LC_ALL=C.UTF-8.
    const std::vector<QStringList> english = {
        { "LANG=en_US.UTF-8" },
        { "LC_MESSAGES=en_GB.UTF-8", "LANG=ja_JP.UTF-8" },
        { "LANGUAGE=en", "LC_ALL=C.UTF-8" },
    };
    for (const QStringList &variables : english) {
        SCOPED_TRACE(variables.join(QLatin1Char(' ')).toStdString());
        const test::CliRun usage = cli({ "--raw", "-" }, variables);
        EXPECT_EQ(usage.exitCode, 2);
        EXPECT_EQ(usage.err,
            "perimo-cli: Please name at least one picture\nUsage: perimo-cli [options] IMAGE...\n");
        const test::CliRun failed = cli(missing, variables);
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_EQ(failed.err, "perimo-cli: missing.png: File not found\n");
        // Qt's own parts of the help stay as Qt writes them.
        const test::CliRun help = cli({ "--help" }, variables);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.out.rfind("Usage: ", 0), 0u) << help.out;
        EXPECT_NE(help.out.find(" [options] IMAGE...\n"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("The target colour"), std::string::npos) << help.out;
        // One Japanese description is searched for as well, since finding the English one would
        // not rule out a mixture.
        EXPECT_EQ(help.out.find("目標の色"), std::string::npos) << help.out;
    }
}

// The missing picture stands between two good ones, so the run has to go on after a failure and
// still end with exit code 1.
TEST_F(PerimoCliTest, AMissingPictureFailsAloneAndTheOthersAreWritten)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    save(test::curvePicture(60, 40, 1), "c.bmp", "bmp");
    // The program does not create the folder of an output; without this line each write would fail
    // because the folder is missing.
    std::filesystem::create_directory(folder / "out");
    const test::CliRun run
        = cli(kRed + QStringList { "--averaged", "out/{name}.csv", "a.png", "b.png", "c.bmp" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("perimo-cli: b.png: ファイルがありません"), std::string::npos) << run.err;
    // A picture that went well is not mentioned, so standard error holds nothing but the problems.
    EXPECT_EQ(run.err.find("a.png"), std::string::npos) << run.err;
    EXPECT_EQ(files(), (std::vector<std::string> { "a.png", "c.bmp", "out", "out/a.csv", "out/c.csv" }));
    EXPECT_FALSE(readFile(folder / "out/a.csv").empty());
    // The two pictures hold different curves. Equal files would mean that one picture's result had
    // been written under both names.
    EXPECT_NE(readFile(folder / "out/a.csv"), readFile(folder / "out/c.csv"));
}

// {name} is the picture's file name without its last extension, and {n} its place on the command
// line, counted from 1.
TEST_F(PerimoCliTest, NamePatternsGiveEachPictureItsOwnFiles)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    // The name has two dots, so it shows that just .bmp is dropped: {name}-{n}.te_ becomes
    // b.v2-2.te_.
    save(test::curvePicture(60, 40, 1), "b.v2.bmp", "bmp");
    const test::CliRun run
        = cli(kRed + QStringList { "--raw", "{name}-{n}.te_", "--averaged", "{n}.csv", "a.png", "b.v2.bmp" });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(files(),
        (std::vector<std::string> { "1.csv", "2.csv", "a-1.te_", "a.png", "b.v2-2.te_", "b.v2.bmp" }));
    // Each file is that picture's own: the same as a run on the picture alone.
    const test::CliRun alone = cli(kRed + QStringList { "--raw", "-", "b.v2.bmp" });
    // The raw file from the run on two pictures must equal that of a run on the second alone, so
    // nothing of the first picture may slip into it.
    EXPECT_EQ(alone.out, readFile(folder / "b.v2-2.te_"));
}

// Writes the same averaged curve once to a file and once to standard output, and expects identical
// bytes with nothing around them.
TEST_F(PerimoCliTest, ADashWritesTheOutputToStandardOutput)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    const test::CliRun toFile = cli(kRed + QStringList { "--averaged", "a.csv", "--quiet", "a.png" });
    const test::CliRun toOut = cli(kRed + QStringList { "--averaged", "-", "a.png" });
    EXPECT_EQ(toFile.exitCode, 0);
    EXPECT_EQ(toOut.exitCode, 0);
    // With the output in a file, standard output stays empty, so a script can rely on finding
    // there just what it asked for with a dash.
    EXPECT_EQ(toFile.out, "");
    EXPECT_FALSE(toOut.out.empty());
    EXPECT_EQ(toOut.out, readFile(folder / "a.csv"));
    EXPECT_EQ(toOut.err, ""); // no progress line without a terminal
}

// The progress line depends on standard error being a terminal, so the program is run on one here.
// The same command line is then repeated with --quiet.
TEST_F(PerimoCliTest, AProgressLineShowsOnATerminalUnlessQuiet)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    save(test::curvePicture(60, 40, 1), "b.png", "png");
    // A single job makes the order fixed: a.png is finished before b.png starts, so the line must
    // show [1/3] with b.png. The picture c.png is not saved, to get an error message between the
    // progress lines.
    const std::vector<std::string> arguments = { "--colour", "220,20,20", "--tolerance", "60", "--json",
        "--jobs", "1", "a.png", "b.png", "c.png" };
    const test::CliRun shown = test::runPerimoCliOnTerminal(arguments, folder.path());
    EXPECT_EQ(shown.exitCode, 1);
    // \r returns to the start of the line and \x1b[K clears it to the end, so a shorter name
    // leaves no rest of a longer one. The first number counts the finished pictures, which is why
    // it starts at 0.
    for (const char *part : { "\r\x1b[K[0/3] a.png  ", "[1/3] b.png  ", "[3/3] c.png  ",
             "perimo-cli: c.png: ファイルがありません" })
        EXPECT_NE(shown.err.find(part), std::string::npos) << part << " in " << shown.err;
    // The line is cleared at the end, so the shell's prompt starts on a clean line.
    EXPECT_EQ(shown.err.substr(shown.err.size() - 4), "\r\x1b[K") << shown.err;

    std::vector<std::string> quiet = arguments;
    // Placed in front, because the vector ends with the pictures' names.
    quiet.insert(quiet.begin(), "--quiet");
    const test::CliRun hidden = test::runPerimoCliOnTerminal(quiet, folder.path());
    EXPECT_EQ(hidden.exitCode, 1);
    EXPECT_EQ(hidden.err.find("[1/3]"), std::string::npos) << hidden.err;
    // --quiet hides the progress but not the errors.
    EXPECT_NE(hidden.err.find("perimo-cli: c.png: ファイルがありません"), std::string::npos) << hidden.err;
}

// A file name may hold text that looks like a placeholder, or control characters that would break
// the line on a terminal. The first must appear unchanged and the second as visible escapes.
TEST_F(PerimoCliTest, TheProgressLineShowsANameAsItIsWithItsControlsEscaped)
{
    // If the message were filled in by one QString::arg call after another, a %2 inside the name
    // would be replaced by the next value; {name} could be taken for an output pattern in the same
    // way.
    save(test::curvePicture(60, 40), "%1 {name} %2.png", "png");
    save(test::curvePicture(60, 40), "a\tb\nc\x1b.png", "png");
    const test::CliRun shown
        = test::runPerimoCliOnTerminal({ "--colour", "220,20,20", "--tolerance", "60", "--json", "--jobs",
                                           "1", "%1 {name} %2.png", "a\tb\nc\x1b.png" },
            folder.path());
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    // The second name is expected with a backslash and a letter for tab and line feed, and as \x1b
    // for the escape character.
    for (const char *part : { "[0/2] %1 {name} %2.png  0:", "[1/2] a\\tb\\nc\\x1b.png  0:" })
        EXPECT_NE(shown.err.find(part), std::string::npos) << part << " in " << shown.err;
    // The escape character is not searched for, since the progress line itself uses it to clear
    // the line.
    for (const char raw : { '\t', '\n' })
        EXPECT_EQ(shown.err.find(raw), std::string::npos) << shown.err;
}

// A message names the picture on one line, its controls escaped as on the progress line; the JSON
// line keeps the name as it is, in JSON's own escapes.
TEST_F(PerimoCliTest, AMessageShowsAPicturesNameWithItsControlsEscaped)
{
    // The file need not exist: its absence is what brings the message with its name.
    const test::CliRun missing = cli(kRed + QStringList { "--json", QStringLiteral("x\ny.png") });
    EXPECT_EQ(missing.exitCode, 1);
    // A raw line feed in the name would split the message in two, and a script reading line by
    // line would take the second half for a message of its own.
    EXPECT_EQ(missing.err, "perimo-cli: x\\ny.png: ファイルがありません\n");
    // In the JSON the two characters \n are JSON's escape, so a parser gets the real line feed
    // back and with it the true name.
    EXPECT_NE(missing.out.find("\"x\\ny.png\""), std::string::npos) << missing.out;

    // The project's own picture, gone since it was saved.
    save(test::curvePicture(60, 40), "a\tb.png", "png");
    ASSERT_EQ(
        cli(kRed + QStringList { "--save-project", "p.perimo", QStringLiteral("a\tb.png") }).exitCode, 0);
    // Removed after saving, so the name with the tab now comes from the project file and not from
    // the command line.
    std::filesystem::remove(folder / "a\tb.png");
    const test::CliRun gone = cli({ "--project", "p.perimo", "--raw", "-" });
    EXPECT_EQ(gone.exitCode, 1) << gone.err;
    EXPECT_NE(gone.err.find("perimo-cli: p.perimo: プロジェクトの画像 "), std::string::npos) << gone.err;
    // The name is printed by two messages, the project's and that of the picture's run. Both must
    // escape it.
    for (const char *part : { "a\\tb.png がありません\n", "a\\tb.png: ファイルがありません\n" })
        EXPECT_NE(gone.err.find(part), std::string::npos) << part << " in " << gone.err;
    EXPECT_EQ(gone.err.find('\t'), std::string::npos) << gone.err;
}

// Three pictures are run with three jobs: one with points, one missing and one blank. Their lines
// must come in the order of the command line, whichever job ends first.
TEST_F(PerimoCliTest, JsonGivesOneParsableObjectPerPictureInOrder)
{
    // Column 5 holds one run of three red pixels, column 20 two separate red pixels.
    QImage marks = test::solidImage(40, 30, Qt::white);
    // That makes five points in two columns. Rows 10 to 12 touch and form one run, while rows 3
    // and 8 are apart, so just column 20 counts as having several runs.
    for (const auto &[x, y] :
        std::vector<std::pair<int, int>> { { 5, 10 }, { 5, 11 }, { 5, 12 }, { 20, 3 }, { 20, 8 } })
        marks.setPixel(x, y, qRgb(220, 20, 20));
    save(marks, "marks.png", "png");
    save(test::solidImage(30, 20, Qt::white), "blank.bmp", "bmp");
    const test::CliRun run = cli(kRed
        + QStringList {
            "--json", "--jobs", "3", "--averaged", "{name}.csv", "marks.png", "none.png", "blank.bmp" });
    EXPECT_EQ(run.exitCode, 1);
    std::vector<QJsonObject> lines;
    for (const QByteArray &line : QByteArray::fromStdString(run.out).split('\n')) {
        // The output ends with a line feed, so splitting gives an empty piece at the end.
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        // Each line has to be a complete JSON document by itself, so that a reader can take the
        // output line by line.
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        lines.push_back(document.object());
    }
    // An assertion, because the checks below index the list up to 2.
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0]["file"].toString(), "marks.png");
    EXPECT_EQ(lines[0]["size"].toObject()["width"].toInt(), 40);
    EXPECT_EQ(lines[0]["size"].toObject()["height"].toInt(), 30);
    EXPECT_EQ(lines[0]["points"].toInt(), 5);
    EXPECT_EQ(lines[0]["columns"].toInt(), 2);
    EXPECT_EQ(lines[0]["multiRunColumns"].toInt(), 1);
    EXPECT_EQ(lines[0]["outcome"].toString(), "digitised");
    EXPECT_EQ(lines[0]["message"].toString(), "");
    EXPECT_EQ(lines[0]["outputs"].toObject()["averaged"].toString(), "marks.csv");
    // The missing picture keeps its place between the other two, so lines can be matched with
    // arguments by position.
    EXPECT_EQ(lines[1]["file"].toString(), "none.png");
    EXPECT_EQ(lines[1]["outcome"].toString(), "failed");
    EXPECT_EQ(lines[1]["message"].toString(), QStringLiteral("ファイルがありません"));
    EXPECT_EQ(lines[2]["file"].toString(), "blank.bmp");
    EXPECT_EQ(lines[2]["points"].toInt(), 0);
    EXPECT_EQ(lines[2]["outcome"].toString(), "no-points");
    // An averaged file was asked for, but a picture without points gets none, so the line may not
    // claim one.
    EXPECT_TRUE(lines[2]["outputs"].toObject().isEmpty());
}

// Finding nothing is a result and not a failure: the exit code stays 0, and the message on
// standard error is what tells it.
TEST_F(PerimoCliTest, APictureWithoutPointsIsReportedAndItsAveragedOutputNotWritten)
{
    save(test::solidImage(30, 20, Qt::white), "blank.png", "png");
    const test::CliRun run
        = cli(kRed + QStringList { "--raw", "blank.te_", "--averaged", "blank.csv", "blank.png" });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("blank.png: 点がありませんでした"), std::string::npos) << run.err;
    // The two outputs differ: the raw file is written even though it is empty, the averaged one is
    // left out.
    EXPECT_EQ(files(), (std::vector<std::string> { "blank.png", "blank.te_" }));
    EXPECT_EQ(readFile(folder / "blank.te_"), ""); // as 出力 copies an empty point file
}

// Values from a settings file are compared with the same values given as options, first alone and
// then mixed. After that come files with a missing or unreadable value, which are refused only
// while the command line does not supply it.
TEST_F(PerimoCliTest, SettingsFileValuesAreOverriddenByTheCommandLine)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    // Red_Range has a fraction on purpose. The comparison below with a tolerance of 60 shows that
    // 60.9 gives the same result as 60.
    test::writeFile(folder / "my.ini",
        "[RGB]\r\nRed=220\r\nRed_Range=60.9\r\nGreen=20\r\nGreen_Range=60\r\nBlue=20\r\nBlue_Range=60\r\n"
        "[XY]\r\nX_MIN=0\r\nX_MAX=10\r\nY_MIN=-1\r\nY_MAX=1\r\n");
    // Runs on a.png, expects success and returns standard output, so that two command lines can be
    // compared in one expression.
    const auto out = [&](const QStringList &arguments) {
        const test::CliRun run = cli(arguments + QStringList { "a.png" });
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.out;
    };
    const std::string fromFile = out({ "--settings", "my.ini", "--converted", "-" });
    EXPECT_FALSE(fromFile.empty());
    EXPECT_EQ(fromFile, out(kRed + QStringList { "--converted", "-", "--range", "0,10,-1,1" }));
    // The tolerance and range come from the command line while the colour is still the file's.
    EXPECT_EQ(out({ "--settings", "my.ini", "--tolerance", "30", "--converted", "-", "--range", "5,6,7,8" }),
        out({ "--colour", "220,20,20", "--tolerance", "30", "--converted", "-", "--range", "5,6,7,8" }));
    // A black target finds other points than the file's red one, which shows that --colour was not
    // ignored.
    EXPECT_NE(out({ "--settings", "my.ini", "--colour", "0,0,0", "--raw", "-" }),
        out({ "--settings", "my.ini", "--raw", "-" }));

    // A value the scan could not read is named with its file.
    test::writeFile(
        folder / "bad.ini", "[RGB]\r\nRed=220\r\nGreen=20\r\nGreen_Range=60\r\nBlue=20\r\nBlue_Range=60\r\n");
    const test::CliRun bad = cli({ "--settings", "bad.ini", "--raw", "-", "a.png" });
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("Red_Range"), std::string::npos) << bad.err;
    // The message has to name the key and the file, as the user typed neither value on the command
    // line.
    EXPECT_NE(bad.err.find("bad.ini"), std::string::npos) << bad.err;
    // A single tolerance sets the ranges of the three channels, so the missing Red_Range is no
    // longer needed.
    EXPECT_EQ(cli({ "--settings", "bad.ini", "--tolerance", "60", "--raw", "-", "a.png" }).out,
        out(kRed + QStringList { "--raw", "-" }));

    // So is a conversion range the file holds, which no --range was given for.
    test::writeFile(folder / "range.ini",
        "[RGB]\r\nRed=220\r\nRed_Range=60\r\nGreen=20\r\nGreen_Range=60\r\nBlue=20\r\nBlue_Range=60\r\n"
        "[XY]\r\nX_MIN=0\r\nX_MAX=1e400\r\nY_MIN=-1\r\nY_MAX=1\r\n");
    // 1e400 is a well-formed number but larger than a double can hold, whose limit is about
    // 1.8e308.
    const test::CliRun badRange = cli({ "--settings", "range.ini", "--converted", "-", "a.png" });
    EXPECT_EQ(badRange.exitCode, 2);
    EXPECT_NE(badRange.err.find("X_MAX"), std::string::npos) << badRange.err;
    EXPECT_NE(badRange.err.find("range.ini"), std::string::npos) << badRange.err;
    // Blaming --range would send the user to an option that was not given.
    EXPECT_EQ(badRange.err.find("--range"), std::string::npos) << badRange.err;
    // A range on the command line replaces the file's four limits, so the bad X_MAX is not an
    // obstacle and the result equals that of the good file.
    EXPECT_EQ(cli({ "--settings", "range.ini", "--converted", "-", "--range", "0,10,-1,1", "a.png" }).out,
        fromFile);
}

// However the pictures are shared out (jobs in one run, or runs on several machines, each given some of
// them), each picture's files are the same bytes.
TEST_F(PerimoCliTest, AnyNumberOfJobsWritesTheSameBytes)
{
    QStringList pictures;
    // The widths go from 80 to 115 in steps of 7, the curves differ and the formats alternate. The
    // pictures thus take unequal time, and an exchange of two results would change the bytes.
    for (int i = 0; i < 6; ++i) {
        const std::string name = "p" + std::to_string(i) + (i % 2 ? ".bmp" : ".png");
        save(test::curvePicture(80 + 7 * i, 50, i), name, i % 2 ? "bmp" : "png");
        pictures << QString::fromStdString(name);
    }
    std::filesystem::create_directory(folder / "one");
    std::filesystem::create_directory(folder / "many");
    std::filesystem::create_directory(folder / "split");
    // The patterns carry no folder yet; prefixed() adds one for each way of sharing out the work.
    const QStringList outputs = { "--raw", "{name}.te_", "--averaged", "{name}.csv", "--converted",
        "{name}-c.csv", "--range", "0,1,0,1", "--json" };
    // Just the items with a brace are file patterns, so {name}.te_ becomes one/{name}.te_ while
    // options and the range 0,1,0,1 pass through unchanged.
    const auto prefixed = [](const QStringList &list, const char *dir) {
        QStringList out;
        for (const QString &item : list)
            out << (item.contains(QLatin1Char('{')) ? QString::fromLatin1(dir) + QLatin1Char('/') + item
                                                    : item);
        return out;
    };
    const test::CliRun one = cli(kRed + prefixed(outputs, "one") + QStringList { "--jobs", "1" } + pictures);
    const test::CliRun many
        = cli(kRed + prefixed(outputs, "many") + QStringList { "--jobs", "4" } + pictures);
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(many.exitCode, 0) << many.err;
    // Two, one and three pictures make up the six, as if three machines had shared them.
    for (const QStringList &share : { pictures.mid(0, 2), pictures.mid(2, 1), pictures.mid(3) }) {
        const test::CliRun part = cli(kRed + prefixed(outputs, "split") + share);
        EXPECT_EQ(part.exitCode, 0) << part.err;
    }
    // The files of the single job are the reference, and each is looked up by name in the other
    // two folders.
    for (const auto &entry : std::filesystem::directory_iterator(folder / "one")) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(readFile(entry.path()), readFile(folder / "many" / name)) << name;
        EXPECT_EQ(readFile(entry.path()), readFile(folder / "split" / name)) << name;
    }
    // The JSON lines contain the output paths, which differ by folder. After replacing that part,
    // the texts must be equal, including the order of the lines.
    QString manyJson
        = QString::fromStdString(many.out).replace(QStringLiteral("many/"), QStringLiteral("one/"));
    EXPECT_EQ(manyJson.toStdString(), one.out);
}

// A white picture in which each sample matches goes over the limit. The run is then repeated with
// --no-limit to get the full number.
TEST_F(PerimoCliTest, ThePointLimitIsReportedAsTheWindowDoesAndNoLimitLiftsIt)
{
    save(test::solidImage(300, 200, Qt::white), "white.bmp", "bmp");
    const QStringList white = { "--colour", "255,255,255", "--tolerance", "1", "--raw", "-", "white.bmp" };
    const test::CliRun limited = cli(white);
    // Reaching the limit fails the picture, though its points so far are still put out.
    EXPECT_EQ(limited.exitCode, 1);
    EXPECT_NE(limited.err.find("white.bmp: 点が50000を超えたのでやめました"), std::string::npos)
        << limited.err;
    // The point that exceeds the limit is written before the scan stops, hence 50001 and not
    // 50000.
    EXPECT_EQ(test::lineCount(limited.out), 50001u);
    const test::CliRun lifted = cli(white + QStringList { "--no-limit" });
    EXPECT_EQ(lifted.exitCode, 0) << lifted.err;
    // The scan takes one sample more than there are pixels in each direction, so 300 × 200 pixels
    // give 301 × 201 = 60501 points.
    EXPECT_EQ(test::lineCount(lifted.out), 301u * 201u);
}

// A picked pixel must give the same points as its colour typed by hand. A pixel outside the
// picture fails that picture.
TEST_F(PerimoCliTest, PickTakesEachPicturesOwnPixel)
{
    QImage image = test::curvePicture(60, 40);
    // Read from the image in memory; PNG is lossless, so the program finds the same colour in the
    // file.
    const QRgb c = image.pixel(30, 20);
    save(image, "a.png", "png");
    const std::string colour
        = std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," + std::to_string(qBlue(c));
    const test::CliRun picked = cli({ "--pick", "30,20", "-t", "40", "--raw", "-", "a.png" });
    const test::CliRun given
        = cli({ "--colour", QString::fromStdString(colour), "-t", "40", "--raw", "-", "a.png" });
    EXPECT_EQ(picked.exitCode, 0) << picked.err;
    EXPECT_EQ(picked.out, given.out);
    // The columns of a picture 60 wide run from 0 to 59, so 60 is the first one outside.
    const test::CliRun outside = cli({ "--pick", "60,0", "-t", "40", "--raw", "-", "a.png" });
    // Whether a pixel exists depends on the picture, so this is the picture's failure with 1 and
    // not a usage error with 2.
    EXPECT_EQ(outside.exitCode, 1);
    EXPECT_NE(outside.err.find("60,0"), std::string::npos) << outside.err;
}

// Covers a write that cannot begin and a write over an existing file. In both cases the folder's
// list shows that no partial or temporary file is left.
TEST_F(PerimoCliTest, AFailedWriteLeavesNoFileBehindAndIsReported)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    const test::CliRun run = cli(kRed + QStringList { "--averaged", "gone/a.csv", "a.png" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("gone/a.csv"), std::string::npos) << run.err;
    // The message adds the reason in brackets, naming the folder that is missing rather than the
    // file alone.
    EXPECT_NE(run.err.find("(gone: フォルダーがありません)"), std::string::npos) << run.err;
    EXPECT_EQ(files(), std::vector<std::string> { "a.png" });
    // An existing output is replaced whole.
    test::writeFile(folder / "a.csv", std::string(100000, 'x'));
    EXPECT_EQ(cli(kRed + QStringList { "--averaged", "a.csv", "a.png" }).exitCode, 0);
    // The old content was longer than any result for this small picture, so writing over it in
    // place would leave a tail of x and fail this comparison.
    EXPECT_EQ(readFile(folder / "a.csv"), cli(kRed + QStringList { "--averaged", "-", "a.png" }).out);
    EXPECT_EQ(files(), (std::vector<std::string> { "a.csv", "a.png" }));
}

// On Linux, /dev/full accepts being opened and fails each write as if the disk were full, which
// tests the error that comes after a good start.
TEST_F(PerimoCliTest, AStandardOutputThatTakesNothingIsReportedForEachPicture)
{
    // Systems without this device skip the test instead of failing it.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    save(test::curvePicture(60, 40), "a.png", "png");
    const std::string told = "a.png: 標準出力に書き込めません";
    for (const QStringList &outputs : { QStringList { "--averaged", "-" }, QStringList { "--json" },
             QStringList { "--averaged", "a.csv", "--json" } }) {
        SCOPED_TRACE(outputs.join(QLatin1Char(' ')).toStdString());
        // The third argument sends the program's standard output to the device, while standard
        // error is still captured for the checks.
        const test::CliRun run
            = runPerimoCli(kRed + outputs + QStringList { "a.png" }, folder.path(), "/dev/full");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(told), std::string::npos) << run.err;
        // The first and the last occurrence being the same means that the message appears exactly
        // once for the picture.
        EXPECT_EQ(run.err.find(told), run.err.rfind(told)) << run.err;
    }
}

// The values fail in different ways: zero, negative, a fraction, a number over the 2147483647 of a
// 32-bit integer, and no number at all. The user gets one wording for them, with the value as
// typed.
TEST_F(PerimoCliTest, EveryRefusedNumberOfJobsGetsTheSameMessage)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    for (const char *jobs : { "0", "-5", "2.5", "99999999999", "many" }) {
        const test::CliRun run = cli(kRed + QStringList { "--jobs", jobs, "--raw", "-", "a.png" });
        EXPECT_EQ(run.exitCode, 2) << jobs;
        EXPECT_NE(run.err.find(std::string("--jobs には 1 以上の整数を指定してください: ") + jobs),
            std::string::npos)
            << run.err;
    }
}

// A dpi becomes twips per pixel, with 1440 twips to the inch. The test tries values outside the
// range, its ends, and a project that stores twips directly.
TEST_F(PerimoCliTest, ARefusedDpiIsToldTheRangeTheDensityAllows)
{
    // Large enough for the scan's progress counter to run out below the range: 200 × 200 samples.
    save(test::curvePicture(200, 200), "a.png", "png");
    // The message is a std::string and not a pointer, since it is put together from the dpi and
    // the shared ending.
    struct Case
    {
        const char *dpi;
        const char *density;
        std::string message;
    };
    // The lower end is 1440 / 327.67 = 4.39467 and the upper end 1440 / 1, so a pixel may be from
    // 1 to 327.67 twips wide at normal density.
    const std::string normal = " は使える範囲 (4.39467 から 1440 まで) の外です";
    // The upper end moves with the density: 720 dpi for high is 2 twips per pixel, 2880 for low is
    // half a twip. The lower end stays. 4.39466 and 1441 lie just outside. Zero and negative
    // values get a message of their own, as no range is needed to refuse them.
    const Case cases[] = {
        { "1e-300", "normal", "--dpi 1e-300" + normal },
        { "0.00008", "normal", "--dpi 0.00008" + normal },
        { "1", "normal", "--dpi 1" + normal },
        { "4.39466", "normal", "--dpi 4.39466" + normal },
        { "1441", "normal", "--dpi 1441" + normal },
        { "1e300", "normal", "--dpi 1e300" + normal },
        { "721", "high", "--dpi 721 は使える範囲 (4.39467 から 720 まで) の外です" },
        { "3000", "low", "--dpi 3000 は使える範囲 (4.39467 から 2880 まで) の外です" },
        { "0", "normal", "--dpi には正の数を指定してください: 0" },
        { "-96", "normal", "--dpi には正の数を指定してください: -96" },
    };
    for (const Case &c : cases) {
        const test::CliRun run
            = cli(kRed + QStringList { "--dpi", c.dpi, "--density", c.density, "--raw", "-", "a.png" });
        EXPECT_EQ(run.exitCode, 2) << c.dpi;
        EXPECT_NE(run.err.find("perimo-cli: " + c.message + "\n"), std::string::npos) << run.err;
    }
    // The ends of the range named are themselves accepted.
    for (const char *dpi : { "4.39467", "1440" })
        EXPECT_EQ(cli(kRed + QStringList { "--dpi", dpi, "--raw", "-", "a.png" }).exitCode, 0) << dpi;
    // Low density doubles the upper end, so 2880 is accepted here though it would be refused at
    // normal density.
    for (const char *dpi : { "4.39467", "2880" })
        EXPECT_EQ(
            cli(kRed + QStringList { "--dpi", dpi, "--density", "low", "--raw", "-", "a.png" }).exitCode, 0)
            << dpi;

    // A project's twips per pixel out of that range is the project's, not a --dpi nobody gave; a --dpi
    // given takes its place.
    ASSERT_EQ(cli(kRed + QStringList { "--save-project", "p.perimo", "a.png" }).exitCode, 0);
    // A project written by the program is changed through the JSON classes, so it stays valid in
    // everything but the one value.
    QJsonObject project
        = QJsonDocument::fromJson(QByteArray::fromStdString(readFile(folder / "p.perimo"))).object();
    // 500 twips per pixel would be 2.88 dpi, below the lowest that can be scanned.
    project[QStringLiteral("twipsPerPixel")]
        = QJsonObject { { QStringLiteral("x"), 500 }, { QStringLiteral("y"), 500 } };
    test::writeFile(folder / "tw.perimo", QJsonDocument(project).toJson().toStdString());
    const test::CliRun fromProject = cli({ "--project", "tw.perimo", "--raw", "-" });
    EXPECT_EQ(fromProject.exitCode, 2);
    // The range is given in twips, the unit the project uses, and not converted to dpi. The
    // message has to stand at the very start of standard error.
    EXPECT_EQ(fromProject.err.find("perimo-cli: プロジェクト tw.perimo の twipsPerPixel 500,500 は使える範囲 "
                                   "(1 から 327.67 まで) の外です\n"),
        0u)
        << fromProject.err;
    // 96 dpi is 1440 / 96 = 15 twips per pixel, which replaces the 500 before they are checked.
    EXPECT_EQ(cli({ "--project", "tw.perimo", "--dpi", "96", "--raw", "-" }).exitCode, 0);
}

// In a white picture each sample in the area is a point, so the output shows exactly which columns
// and rows were scanned.
TEST_F(PerimoCliTest, TheScanAreaAndExclusionsLimitWhereThePointsComeFrom)
{
    save(test::solidImage(20, 10, Qt::white), "white.bmp", "bmp");
    const QStringList white = { "--colour", "255,255,255", "--tolerance", "1", "--raw", "-", "white.bmp" };
    // Columns 2..4 by rows 1..3 of pixels, less the middle column.
    const test::CliRun run = cli(white + QStringList { "--area", "2,1,4,3", "--exclude", "3,0,3,9" });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // At 15 twips per pixel, columns 2 and 4 give x 30 and 60. Heights count upwards from the
    // bottom of the 150 twips, so row 1 gives 150 - 15 = 135, row 2 gives 120 and row 3 gives 105.
    // Column 3, which would be x 45, is excluded.
    EXPECT_EQ(run.out, " 30 , 135 \r\n 30 , 120 \r\n 30 , 105 \r\n 60 , 135 \r\n 60 , 120 \r\n 60 , 105 ");
}

// Narrows the scan to a single sample, so the conversion can be worked out by hand for a linear
// and for a logarithmic scale.
TEST_F(PerimoCliTest, AxesMapTheAveragedCurveThroughTheReferencePoints)
{
    save(test::solidImage(20, 10, Qt::white), "white.bmp", "bmp");
    // One sample: pixel column 4, row 2, written at x 60 and y 120 twips.
    const QStringList one
        = { "--colour", "255,255,255", "--tolerance", "1", "--area", "4,2,4,2", "white.bmp" };
    EXPECT_EQ(cli(one + QStringList { "--raw", "-" }).out, " 60 , 120 ");
    const test::CliRun linear
        = cli(one + QStringList { "--converted", "-", "--axes", "0,9=0,10,9=100,0,9=0,0,0=90" });
    EXPECT_EQ(linear.exitCode, 0) << linear.err;
    // Column 4 is 4 of the 10 columns between the X points, so 40 of 100. Row 2 is 7 of the 9 rows
    // up from row 9, so 70 of 90.
    EXPECT_EQ(linear.out, " 40 , 70 ");
    const test::CliRun logY = cli(
        one + QStringList { "--converted", "-", "--axes", "0,9=0,10,9=100,0,9=1,0,0=1E9", "--log", "y" });
    EXPECT_EQ(logY.exitCode, 0) << logY.err;
    // On the log scale the same 7/9 applies to the exponent: 1E9 to the power 7/9 is 1E7.
    EXPECT_EQ(logY.out, " 40 , 10000000 ");
}

// The conversion fails while the raw and averaged outputs can be made. Those must be written as
// usual, and the run must still report the failure in each language and in JSON.
TEST_F(PerimoCliTest, ARefusedConversionLeavesTheOtherOutputsWritten)
{
    // A level line: every column's mean is the same height, so the extent has nothing to map.
    QImage level = test::solidImage(30, 20, Qt::white);
    // The line covers columns 5 to 24 on row 10 alone, so the curve has a width but its lowest and
    // highest values are the same.
    for (int x = 5; x < 25; ++x)
        level.setPixel(x, 10, qRgb(220, 20, 20));
    save(level, "level.png", "png");
    const QStringList outputs = kRed
        + QStringList { "--raw", "level.te_", "--averaged", "level.csv", "--converted", "level.out.csv",
              "--range", "0,1,0,1", "level.png" };
    const test::CliRun japanese = cli(outputs);
    EXPECT_EQ(japanese.exitCode, 1);
    EXPECT_EQ(japanese.err, "perimo-cli: level.png: 座標変換できません (曲線に広がりがないので写せません)\n");
    // The converted file is not created at all, so nobody can take an empty one for a result.
    EXPECT_EQ(files(), (std::vector<std::string> { "level.csv", "level.png", "level.te_" }));
    // The outputs left by the failed run are compared with runs that asked for nothing else, so
    // they are complete and not cut short.
    EXPECT_EQ(readFile(folder / "level.te_"), cli(kRed + QStringList { "--raw", "-", "level.png" }).out);
    EXPECT_EQ(readFile(folder / "level.csv"), cli(kRed + QStringList { "--averaged", "-", "level.png" }).out);

    const test::CliRun english = cli(outputs, { "LANG=en_US.UTF-8" });
    EXPECT_EQ(english.exitCode, 1);
    EXPECT_EQ(english.err, "perimo-cli: level.png: Cannot convert (the curve has no extent to map)\n");

    // --quiet is added after the picture's name, which shows that options may also follow it.
    const test::CliRun json = cli(outputs + QStringList { "--json", "--quiet" });
    EXPECT_EQ(json.exitCode, 1);
    const QJsonObject line = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_EQ(line["outcome"].toString(), "failed");
    // The whole object is compared, so a converted entry among the outputs would fail the test.
    // The refused one is listed separately with its reason.
    EXPECT_EQ(
        line["outputs"].toObject(), (QJsonObject { { "raw", "level.te_" }, { "averaged", "level.csv" } }));
    EXPECT_EQ(line["refused"].toObject(),
        (QJsonObject {
            { "converted", QStringLiteral("座標変換できません (曲線に広がりがないので写せません)") } }));

    // So does an output that cannot be written.
    const test::CliRun unwritable
        = cli(kRed + QStringList { "--raw", "gone/a.te_", "--averaged", "a.csv", "level.png" });
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.err.find("gone/a.te_"), std::string::npos) << unwritable.err;
    // The raw output comes first and fails, and the averaged one after it is still written in
    // full.
    EXPECT_EQ(readFile(folder / "a.csv"), readFile(folder / "level.csv"));
}

// Follows reference points from a settings file: how they convert, what goes before them, and what
// happens when they do not fit the picture or fix no scale.
TEST_F(PerimoCliTest, SettingsWithReferencePointsConvertThroughThem)
{
    save(test::solidImage(20, 10, Qt::white), "white.bmp", "bmp");
    // One column wider than the size stored with the points, the smallest difference that can make
    // them unfit.
    save(test::solidImage(21, 10, Qt::white), "wide.bmp", "bmp");
    // The file also holds a plain range in [XY]. The first result below shows that the reference
    // points go before it when both are present.
    const std::string colour
        = "[RGB]\r\nRed=255\r\nRed_Range=1\r\nGreen=255\r\nGreen_Range=1\r\nBlue=255\r\nBlue_Range=1\r\n"
          "[XY]\r\nX_MIN=0\r\nX_MAX=10\r\nY_MIN=-1\r\nY_MAX=1\r\n";
    // Just the value of Y2 varies, so one template gives a good file, one with text for a number
    // and one with two equal values.
    const auto axes = [](const std::string &y2Value) {
        return "[AXES]\r\nWIDTH=20\r\nHEIGHT=10\r\nX1=0,9\r\nX1_VALUE=0\r\nX2=10,9\r\nX2_VALUE=100\r\n"
               "Y1=0,9\r\nY1_VALUE=1\r\nY2=0,0\r\nY2_VALUE="
            + y2Value + "\r\nX_LOG=0\r\nY_LOG=1\r\n";
    };
    test::writeFile(folder / "axes.ini", colour + axes("1E9"));
    const QStringList one = { "--area", "4,2,4,2", "--converted", "-" };
    const test::CliRun stored
        = cli(QStringList { "--settings", "axes.ini" } + one + QStringList { "white.bmp" });
    EXPECT_EQ(stored.exitCode, 0) << stored.err;
    // The points and the sample are those of the --axes test with a log Y, so the same numbers
    // must come out: 4/10 of 100, and 1E9 to the power 7/9.
    EXPECT_EQ(stored.out, " 40 , 10000000 ");
    // The command line's --range goes before the file's points.
    EXPECT_EQ(cli(QStringList { "--settings", "axes.ini", "--range", "0,10,-1,1" } + one
                  + QStringList { "white.bmp" })
                  .out,
        cli(kRed + QStringList { "--colour", "255,255,255", "-t", "1", "--range", "0,10,-1,1" } + one
            + QStringList { "white.bmp" })
            .out);

    // The points fit only the picture they were placed on; its other outputs are still written.
    const test::CliRun wide = cli({ "--settings", "axes.ini", "--area", "4,2,4,2", "--raw", "wide.te_",
        "--converted", "wide.csv", "wide.bmp" });
    // The settings are sound in themselves, so the mismatch fails this picture with 1 instead of
    // refusing the whole run with 2.
    EXPECT_EQ(wide.exitCode, 1);
    // Both sizes are named, the one the points were placed on and the one of the picture.
    EXPECT_NE(wide.err.find("20×10"), std::string::npos) << wide.err;
    EXPECT_NE(wide.err.find("21×10"), std::string::npos) << wide.err;
    EXPECT_TRUE(std::filesystem::exists(folder / "wide.te_"));
    EXPECT_FALSE(std::filesystem::exists(folder / "wide.csv"));

    // Values that fix no map are a usage error, named by key or reason and file.
    test::writeFile(folder / "text.ini", colour + axes("many"));
    const test::CliRun text
        = cli(QStringList { "--settings", "text.ini" } + one + QStringList { "white.bmp" });
    // A value that is no number is wrong for any picture, so the run is refused with 2 before one
    // is scanned.
    EXPECT_EQ(text.exitCode, 2);
    EXPECT_NE(text.err.find("Y2_VALUE"), std::string::npos) << text.err;
    EXPECT_NE(text.err.find("text.ini"), std::string::npos) << text.err;
    test::writeFile(folder / "flat.ini", colour + axes("1"));
    const test::CliRun flat
        = cli(QStringList { "--settings", "flat.ini" } + one + QStringList { "white.bmp" });
    EXPECT_EQ(flat.exitCode, 2);
    // Y1 is 1 in the template and Y2 is now 1 as well, so each height would stand for the same
    // value.
    EXPECT_NE(flat.err.find("flat.ini の基準点では変換できません: Y1, Y2: 二つの点の値が同じです"),
        std::string::npos)
        << flat.err;
}

} // namespace
} // namespace perimo
