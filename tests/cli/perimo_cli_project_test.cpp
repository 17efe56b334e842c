// Project files through perimo-cli: a command line saved and read back gives the same bytes, the
// command line goes over the project, old versions are read, newer ones refused, and a moved or
// changed picture is told.
#include "cli/cli_process.h"
#include "cli/fixture_pictures.h"
#include "image/picture_files.h"
#include "support/temp_folder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace perimo {
namespace {

using test::readFile;

// Runs perimo-cli as a separate process in a temporary folder and judges it by exit code, output
// files and messages. SetUp places one curve picture there. The tests then either let
// --save-project write a project or build one by editing JSON text, so that one detail differs
// from a project that works. A project that should work is compared with a plain command line
// meaning the same, byte for byte. One that should be refused must give exit code 2 and name its
// file, while a picture that cannot be read gives exit code 1.
struct PerimoCliProjectTest : testing::Test
{
    // googletest builds a new fixture object for each test, so files written by one test are not
    // seen by another through this member.
    test::TempFolder folder;

    // The picture lies one folder down, so the name a project keeps for it has a folder part that
    // must be resolved from the right place.
    void SetUp() override
    {
        std::filesystem::create_directory(folder / "pictures");
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
        // picture that was not written.
        ASSERT_TRUE(test::saveImage(test::curvePicture(60, 40), folder / "pictures/a.png", "png"));
    }
    // The folder is the working directory, which is why the tests can use relative names for
    // pictures, projects and outputs. Variables are NAME=value strings for the program's
    // environment, such as LANG=en_US.UTF-8.
    test::CliRun cli(const QStringList &arguments, const QStringList &variables = {}) const
    {
        return test::runPerimoCli(arguments, folder.path(), {}, variables);
    }
    // The three outputs of one run.
    std::vector<std::string> outputs(const QStringList &arguments) const
    {
        // The arguments must bring a conversion with them, from --range, --axes, a settings file
        // or a project, because --converted without one is a usage error and the exit code below
        // would be 2.
        const test::CliRun run = cli(arguments
            + QStringList { "--raw", "out.te_", "--averaged", "out.csv", "--converted", "out.c.csv" });
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> all;
        // The order fixes the result's indexes: 0 is the raw points, 1 the averaged curve and 2
        // the converted one. A caller that wants just the raw bytes takes element 0.
        for (const char *output : { "out.te_", "out.csv", "out.c.csv" }) {
            all.push_back(readFile(folder / output));
            EXPECT_FALSE(all.back().empty()) << output;
            // Two calls are often compared with each other and write to the same names. Removing
            // the files here keeps a later run that wrote nothing from being judged by the earlier
            // run's bytes.
            std::filesystem::remove(folder / output);
        }
        return all;
    }
};

// For each command line, one run saves a project and writes nothing else. Then the three outputs
// made from that project are compared with those made from the original arguments, and the raw
// output is made once more from another working folder.
TEST_F(PerimoCliProjectTest, ASavedCommandLineReadBackGivesTheSameBytes)
{
    // The size and points belong to the 60 by 40 picture: columns 0 to 59 stand for 0 to 100, and
    // rows 39 up to 0 for 1 to 1000 on a log scale. Row 13 is 26 of 39 rows up, so it stands for
    // 1000 to the power 2/3, which is 100.
    test::writeFile(folder / "axes.ini",
        "[RGB]\r\nRed=220\r\nRed_Range=60\r\nGreen=20\r\nGreen_Range=60\r\nBlue=20\r\nBlue_Range=60\r\n"
        "[AXES]\r\nWIDTH=60\r\nHEIGHT=40\r\nX1=0,39\r\nX1_VALUE=0\r\nX2=59,39\r\nX2_VALUE=1E2\r\n"
        "Y1=0,39\r\nY1_VALUE=1\r\nY2=0,0\r\nY2_VALUE=1000\r\nX_LOG=0\r\nY_LOG=1\r\n");
    // The values are picked so that a loss in saving would show. The tolerances 50,60,70 differ
    // per channel, 40.5 has a fraction, and 97 dpi is 1440 / 97, about 14.85 twips per pixel,
    // which a whole number could not hold. Two exclusions check that a list is kept, and --range
    // beside axes.ini checks that the override is what gets saved.
    const std::vector<QStringList> cases = {
        { "--colour", "220,20,20", "-t", "60", "--range", "0,10,-1,1" },
        { "--pick", "30,20", "-t", "50,60,70", "--range", "0,10,-1,1", "--density", "high", "--dpi", "97" },
        { "--colour", "220,20,20", "-t", "60", "--density", "low", "--area", "5,0,50,39", "--exclude",
            "20,0,25,39", "--exclude", "30,0,31,39", "--axes", "0,39=0,59,39=100,0,39=0.5,0,0=1E3", "--log",
            "y" },
        { "--settings", "axes.ini", "--no-limit" },
        { "--settings", "axes.ini", "--range", "1,2,3,4" },
        { "--colour", "220,20,20", "--match", "lab", "-t", "40.5", "--range", "0,10,-1,1" },
        { "--colour", "220,20,20", "--tolerance", "auto", "--range", "0,10,-1,1" },
        { "--pick", "31,3", "--match", "lab", "--tolerance", "auto", "--range", "0,10,-1,1" },
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        // The project alone is enough of an output here, so no --raw or --averaged is needed for
        // the command line to be accepted.
        const test::CliRun saved
            = cli(arguments + QStringList { "--save-project", "p.perimo", "pictures/a.png" });
        // An assertion, not an expectation: the runs below read p.perimo, and after a failed save
        // they would read the project of the case before.
        ASSERT_EQ(saved.exitCode, 0) << saved.err;
        EXPECT_EQ(saved.out, "");
        // Read from another folder, the picture is still found beside the project's own place.
        std::filesystem::create_directories(folder / "elsewhere");
        // C++ does not fix which of the two calls runs first. Either order works, since outputs()
        // removes its files before it returns.
        EXPECT_EQ(
            outputs({ "--project", "p.perimo" }), outputs(arguments + QStringList { "pictures/a.png" }));
        // The working folder is now elsewhere, where pictures/a.png does not exist. The run
        // succeeds only if the picture's name is taken from the folder of the project file.
        const test::CliRun moved
            = test::runPerimoCli({ "--project", "../p.perimo", "--raw", "-" }, folder / "elsewhere", {}, {});
        EXPECT_EQ(moved.exitCode, 0) << moved.err;
        EXPECT_EQ(moved.out, outputs({ "--project", "p.perimo" })[0]);
    }
}

// Each step gives a project together with options that contradict part of it, and expects the same
// bytes as a full command line with the merged values. The last steps check which uses of
// --save-project are refused.
TEST_F(PerimoCliProjectTest, TheCommandLineGoesOverTheProject)
{
    // The third argument gives another curve, so a run that kept to the project's own picture
    // would give different bytes from a run on b.png.
    ASSERT_TRUE(test::saveImage(test::curvePicture(60, 40, 1), folder / "b.png", "png"));
    ASSERT_EQ(cli({ "--colour", "220,20,20", "-t", "60", "--range", "0,10,-1,1", "--area", "0,0,30,39",
                      "--save-project", "p.perimo", "pictures/a.png" })
                  .exitCode,
        0);
    // Options replace the project's values one at a time: the tolerance 60 becomes 30 and the
    // range becomes 5,6,7,8, while the colour and the area 0,0,30,39 still come from the project.
    EXPECT_EQ(outputs({ "--project", "p.perimo", "-t", "30", "--range", "5,6,7,8" }),
        outputs({ "--colour", "220,20,20", "-t", "30", "--range", "5,6,7,8", "--area", "0,0,30,39",
            "pictures/a.png" }));
    // A picture named on the command line takes the project's place.
    EXPECT_EQ(outputs({ "--project", "p.perimo", "b.png" }),
        outputs(
            { "--colour", "220,20,20", "-t", "60", "--range", "0,10,-1,1", "--area", "0,0,30,39", "b.png" }));
    EXPECT_EQ(cli({ "--project", "p.perimo", "--settings", "x.ini", "--raw", "-" }).exitCode, 2);
    // A project's colour rule and found tolerance give way to the command line's.
    ASSERT_EQ(cli({ "--colour", "220,20,20", "--match", "lab", "--tolerance", "auto", "--range", "0,10,-1,1",
                      "--save-project", "lab.perimo", "pictures/a.png" })
                  .exitCode,
        0);
    // Going back to the box rule needs a tolerance for it too, so -t 60 comes with --match box.
    // The result equals a run that never mentioned lab.
    EXPECT_EQ(outputs({ "--project", "lab.perimo", "--match", "box", "-t", "60" }),
        outputs({ "--colour", "220,20,20", "-t", "60", "--range", "0,10,-1,1", "pictures/a.png" }));
    // With -t alone, just the found tolerance is replaced. The lab rule stays, so 25 is read as a
    // ΔE and not as a range per channel.
    EXPECT_EQ(outputs({ "--project", "lab.perimo", "-t", "25" }),
        outputs({ "--colour", "220,20,20", "--match", "lab", "-t", "25", "--range", "0,10,-1,1",
            "pictures/a.png" }));
    // Several curves keep the rule and each its own ΔE.
    const QStringList curves { "--curve", "220,20,20:30", "--curve", "0,0,0:7", "--match", "lab", "-t",
        "20" };
    // The number after each colon is that curve's own ΔE, 30 for the red one and 7 for the black
    // one. The project must keep them apart.
    ASSERT_EQ(cli(curves + QStringList { "--save-project", "two.perimo", "pictures/a.png" }).exitCode, 0);
    // {curve} becomes the curve's number, so this run writes p1.csv and p2.csv. The direct run
    // below uses the letter d so that both sets exist side by side.
    const test::CliRun fromProject = cli({ "--project", "two.perimo", "--averaged", "p{curve}.csv" });
    EXPECT_EQ(fromProject.exitCode, 0) << fromProject.err;
    EXPECT_EQ(cli(curves + QStringList { "--averaged", "d{curve}.csv", "pictures/a.png" }).exitCode, 0);
    // The curves are numbered from 1 in the order they were given. A project that swapped them
    // would fail here, since each number is compared with its own counterpart.
    for (const char *k : { "1", "2" })
        EXPECT_EQ(readFile(folder / (std::string("p") + k + ".csv")),
            readFile(folder / (std::string("d") + k + ".csv")));
    // One colour on the command line takes the place of the project's curves.
    for (const QStringList colour :
        { QStringList { "--colour", "220,20,20" }, QStringList { "--pick", "30,20" } })
        EXPECT_EQ(outputs(QStringList { "--project", "two.perimo", "--match", "box", "-t", "60", "--range",
                              "0,10,-1,1" }
                      + colour),
            outputs(colour + QStringList { "-t", "60", "--range", "0,10,-1,1", "pictures/a.png" }));
    // The bytes are kept from before the refused run, to show below that the picture was not
    // touched.
    const std::string picture = readFile(folder / "pictures/a.png");
    // The project would be written over its own picture. The detour through pictures/.. makes the
    // two names differ as text, so the refusal cannot come from comparing strings.
    EXPECT_EQ(cli({ "--colour", "1,2,3", "-t", "5", "--save-project", "pictures/../pictures/a.png",
                      "pictures/a.png" })
                  .exitCode,
        2);
    EXPECT_EQ(readFile(folder / "pictures/a.png"), picture);
    // Two outputs of one run may not share a file. The refusal comes before either is written, so
    // q.perimo does not exist afterwards.
    EXPECT_EQ(cli({ "--colour", "1,2,3", "-t", "5", "--raw", "q.perimo", "--save-project", "q.perimo",
                      "pictures/a.png" })
                  .exitCode,
        2);
    EXPECT_FALSE(std::filesystem::exists(folder / "q.perimo"));
    // A project describes a single picture, so naming two beside --save-project is a usage error.
    EXPECT_EQ(cli({ "--colour", "1,2,3", "-t", "5", "--save-project", "q.perimo", "pictures/a.png", "b.png" })
                  .exitCode,
        2);
}

// Starts from one version 1 text and derives the later versions by text replacement, so each
// differs from it by the version number and the new keys alone. Outputs are compared with the
// equivalent command line. The end of the test covers version 4 and content that is no project.
TEST_F(PerimoCliProjectTest, EveryVersionWrittenIsReadAndANewerOneIsRefused)
{
    // Version 1, as this program first wrote it.
    const std::string version1 = R"({
    "curves": [ { "colour": { "Blue": "20", "Blue_Range": "60", "Green": "20", "Green_Range": "60",
                              "Red": "220", "Red_Range": "60" }, "density": "normal", "name": "1" } ],
    "extent": { "X_MAX": "10", "X_MIN": "0", "Y_MAX": "1", "Y_MIN": "-1" },
    "format": "perimo-project",
    "picture": { "file": "pictures/a.png", "height": 40, "sha256": "0", "width": 60 },
    "scanArea": [ 2, 0, 57, 39 ],
    "twipsPerPixel": { "x": 15, "y": 15 },
    "version": 1
})";
    // This project is written by hand, not by --save-project, so reading old files is tested
    // without relying on what the program writes today.
    test::writeFile(folder / "v1.perimo", version1);
    const test::CliRun changed = cli({ "--project", "v1.perimo", "--converted", "-" });
    EXPECT_EQ(changed.exitCode, 0) << changed.err;
    // The range on the command line runs X_MIN, X_MAX, Y_MIN, Y_MAX, so the extent above becomes
    // 0,10,-1,1. The 15 twips per pixel need no --dpi, as they match what a run without one uses.
    EXPECT_EQ(changed.out,
        cli({ "--colour", "220,20,20", "-t", "60", "--range", "0,10,-1,1", "--area", "2,0,57,39",
                "--converted", "-", "pictures/a.png" })
            .out);
    // Its picture's content is not the one saved: said, and the rest still used.
    EXPECT_NE(changed.err.find("v1.perimo: 画像 "), std::string::npos) << changed.err;
    // The warning goes to standard error and leaves the exit code at 0, so the converted values on
    // standard output stay usable.
    EXPECT_NE(
        changed.err.find("pictures/a.png はプロジェクトを保存したときと内容が違います"), std::string::npos)
        << changed.err;
    // With no digest saved (the picture had changed or gone when the window saved it), that cannot be
    // said either way: it says so instead.
    std::string unrecorded = version1;
    // The length 13 is that of the searched text, quotes included. If the text were not found,
    // replace would throw std::out_of_range, so a changed template cannot pass unnoticed.
    unrecorded.replace(unrecorded.find("\"sha256\": \"0\""), 13, "\"sha256\": \"\"");
    test::writeFile(folder / "nosha.perimo", unrecorded);
    const test::CliRun unchecked = cli({ "--project", "nosha.perimo", "--converted", "-" });
    EXPECT_EQ(unchecked.exitCode, 0) << unchecked.err;
    EXPECT_EQ(unchecked.out, changed.out);
    // Neither warning may stand in for the other: without a digest the program must not claim that
    // the content differs.
    EXPECT_EQ(unchecked.err.find("内容が違います"), std::string::npos) << unchecked.err;
    EXPECT_NE(unchecked.err.find("pictures/a.png の内容はプロジェクトに記録がないため"), std::string::npos)
        << unchecked.err;

    // Version 2: a curve may carry the L*a*b* rule (its ranges the one ΔE) and a found tolerance.
    std::string version2 = version1;
    // The lengths in these replacements count the searched text: "version": 1 has 12 characters.
    version2.replace(version2.find("\"version\": 1"), 12, "\"version\": 2");
    std::string lab = version2;
    // A length of 0 makes replace an insertion, placing the new key before "density" in the curve.
    lab.replace(lab.find("\"density\""), 0, "\"match\": \"lab\", ");
    test::writeFile(folder / "lab.perimo", lab);
    const test::CliRun labRun = cli({ "--project", "lab.perimo", "--converted", "-" });
    EXPECT_EQ(labRun.exitCode, 0) << labRun.err;
    // The three ranges of 60 in the file are read as a single ΔE under the lab rule, hence -t 60
    // on the command line.
    EXPECT_EQ(labRun.out,
        cli({ "--colour", "220,20,20", "--match", "lab", "-t", "60", "--range", "0,10,-1,1", "--area",
                "2,0,57,39", "--converted", "-", "pictures/a.png" })
            .out);
    // Taken from version2 and not from lab, so the found tolerance is tried with the box rule.
    std::string found = version2;
    found.replace(found.find("\"density\""), 0, "\"tolerance\": \"auto\", ");
    test::writeFile(folder / "auto.perimo", found);
    const test::CliRun autoRun = cli({ "--project", "auto.perimo", "--converted", "-" });
    EXPECT_EQ(autoRun.exitCode, 0) << autoRun.err;
    EXPECT_EQ(autoRun.out,
        cli({ "--colour", "220,20,20", "--tolerance", "auto", "--range", "0,10,-1,1", "--area", "2,0,57,39",
                "--converted", "-", "pictures/a.png" })
            .out);

    // Version 3: a curve may be switched off; it keeps its number and is neither scanned nor traced.
    std::string version3 = version1;
    version3.replace(version3.find("\"version\": 1"), 12, "\"version\": 3");
    // The first " ]," in the text closes the curves array; the one after scanArea comes later. The
    // position stays valid until the insertion because the version number was replaced by text of
    // the same length.
    const std::size_t end = version3.find(" ],");
    // Cuts out the whole curve object, from its opening brace to its closing one, as a pattern for
    // two more curves.
    const std::string first
        = version3.substr(version3.find("{ \"colour\""), end - version3.find("{ \"colour\""));
    std::string off = first;
    off.replace(off.find("\"name\": \"1\""), 11, "\"name\": \"2\", \"shown\": false");
    std::string third = first;
    third.replace(third.find("\"name\": \"1\""), 11, "\"name\": \"3\"");
    // The array now holds curves 1, 2 and 3 of the same colour, with just the second switched off.
    version3.insert(end, ", " + off + ", " + third);
    test::writeFile(folder / "v3.perimo", version3);
    const test::CliRun switched = cli({ "--project", "v3.perimo", "--averaged", "s{curve}.csv" });
    EXPECT_EQ(switched.exitCode, 0) << switched.err;
    // Curves 1 and 3 are alike but for their names, so their files must be equal. That the third
    // is written to s3.csv and not s2.csv shows that a curve switched off keeps its number.
    EXPECT_EQ(readFile(folder / "s3.csv"), readFile(folder / "s1.csv"));
    EXPECT_FALSE(std::filesystem::exists(folder / "s2.csv"));
    std::string allOff = version3;
    allOff.replace(allOff.find("\"name\": \"1\""), 11, "\"name\": \"1\", \"shown\": false");
    allOff.replace(allOff.find("\"name\": \"3\""), 11, "\"name\": \"3\", \"shown\": false");
    test::writeFile(folder / "off.perimo", allOff);
    const test::CliRun none = cli({ "--project", "off.perimo", "--averaged", "n{curve}.csv" });
    // With no curve left to scan the run is refused as a usage error, rather than ending well with
    // no output.
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_NE(none.err.find("off.perimo の曲線はどれもオフになっています"), std::string::npos) << none.err;
    // A lone curve switched off is no different; a colour of the command line still takes its place.
    std::string loneOff = version3;
    loneOff.replace(loneOff.find("\"name\": \"1\""), 11, "\"name\": \"1\", \"shown\": false");
    // Removes both added curves with the comma and space before each, which is where the two 2s
    // come from. The array is then left with the first curve alone.
    loneOff.erase(loneOff.find(", " + off), 2 + off.size() + 2 + third.size());
    test::writeFile(folder / "lone.perimo", loneOff);
    const test::CliRun lone = cli({ "--project", "lone.perimo", "--averaged", "-" });
    EXPECT_EQ(lone.exitCode, 2) << lone.out;
    EXPECT_NE(lone.err.find("lone.perimo の曲線はどれもオフになっています"), std::string::npos) << lone.err;
    // No tolerance is given, though a colour without one is normally refused. It is taken from the
    // curve that is switched off.
    const test::CliRun loneColour
        = cli({ "--project", "lone.perimo", "--colour", "220,20,20", "--averaged", "-" });
    EXPECT_EQ(loneColour.exitCode, 0) << loneColour.err;

    // Nothing but the number changes, so the refusal can rest on nothing but the version.
    std::string version4 = version1;
    version4.replace(version4.find("\"version\": 1"), 12, "\"version\": 4");
    test::writeFile(folder / "v4.perimo", version4);
    const test::CliRun newer = cli({ "--project", "v4.perimo", "--raw", "-" });
    EXPECT_EQ(newer.exitCode, 2);
    // rfind with position 0 can match only at the start of the text, so this checks that the
    // message comes first, whatever follows it.
    EXPECT_EQ(
        newer.err.rfind(
            "perimo-cli: プロジェクト v4.perimo は新しい版 (4) のものです。この版で読めるのは 3 までです\n",
            0),
        0u)
        << newer.err;
    const test::CliRun english = cli({ "--project", "v4.perimo", "--raw", "-" }, { "LANG=en_US.UTF-8" });
    EXPECT_NE(english.err.find("v4.perimo comes from a newer version (4)"), std::string::npos) << english.err;

    // Four kinds of damage: valid JSON without any key, text that is not JSON, JSON broken off
    // after 40 characters, and a right format and version whose curves are a number instead of a
    // list.
    for (const std::string &bad : { std::string("{}"), std::string("not json"), version1.substr(0, 40),
             std::string(R"({"format": "perimo-project", "version": 1, "curves": 3})") }) {
        test::writeFile(folder / "bad.perimo", bad);
        const test::CliRun run = cli({ "--project", "bad.perimo", "--raw", "-" });
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_NE(run.err.find("bad.perimo"), std::string::npos) << run.err;
    }
}

// One curve of 220,20,20 ±60 on pictures/a.png, with the reference points of its frame.
const std::string kOneCurve = R"({
    "curves": [ { "colour": { "Blue": "20", "Blue_Range": "60", "Green": "20", "Green_Range": "60",
                              "Red": "220", "Red_Range": "60" }, "density": "normal", "name": "1" } ],
    "format": "perimo-project",
    "picture": { "file": "pictures/a.png", "height": 40, "sha256": "0", "width": 60 },
    "reference": { "width": 60, "height": 40, "xLog": false, "yLog": false,
        "X1": { "column": 0, "row": 39, "value": "0" }, "X2": { "column": 59, "row": 39, "value": "10" },
        "Y1": { "column": 0, "row": 39, "value": "0" }, "Y2": { "column": 0, "row": 0, "value": "1" } },
    "twipsPerPixel": { "x": 15, "y": 15 },
    "version": 1
})";

// Each case makes one change to kOneCurve and expects exit code 2, a message that starts with the
// place of the bad value, and no output file.
TEST_F(PerimoCliProjectTest, ValuesTheProgramWouldNotWriteAreRefusedByTheirPlace)
{
    // The text in from must occur in kOneCurve, and its first occurrence is the one replaced.
    struct Case
    {
        const char *from, *to; // the one change to kOneCurve
        const char *told; // after "プロジェクト bad.perimo "
    };
    const Case cases[] = {
        { R"("width": 60 })", R"("width": -5 })", "の picture.width が壊れています" },
        { R"("file": "pictures/a.png")", R"("file": "")", "の picture.file が壊れています" },
        { R"("file": "pictures/a.png")", R"("file": "pictures/a\u0000.png")",
            "の picture.file が壊れています" },
        { R"("name": "1")", R"("name": "1", "pointLimit": 10)", "の curves[0].pointLimit が壊れています" },
        { R"("name": "1")", R"("name": "1", "pointLimit": 0)", "の curves[0].pointLimit が壊れています" },
        { R"("name": "1")", R"("name": "1", "pointLimit": -1)", "の curves[0].pointLimit が壊れています" },
        { R"("Red": "220")", R"("Red": "999999999999999999999")",
            "の curves[0].colour.Red は 0 から 255 までにしてください: 999999999999999999999" },
        { R"("Green": "20")", R"("Green": "-1")",
            "の curves[0].colour.Green は 0 から 255 までにしてください: -1" },
        { R"("Red_Range": "60")", R"("Red_Range": "-5")",
            "の curves[0].colour.Red_Range は 0 以上にしてください: -5" },
        { R"("value": "10")", R"("value": "0")",
            "の基準点では変換できません: X1, X2: 二つの点の値が同じです" },
        { R"("curves": [ {)", R"("curves": [ ], "unused": [ {)", "に曲線がありません" },
    };
    for (const Case &c : cases) {
        std::string project = kOneCurve;
        // The closing brace in the width case matters: "width": 60 } matches the picture's width,
        // whereas the width of the reference is followed by a comma.
        project.replace(project.find(c.from), std::string(c.from).size(), c.to);
        test::writeFile(folder / "bad.perimo", project);
        const test::CliRun run = cli({ "--project", "bad.perimo", "--converted", "out.csv" });
        EXPECT_EQ(run.exitCode, 2) << c.to;
        EXPECT_EQ(run.err.rfind("perimo-cli: プロジェクト bad.perimo " + std::string(c.told), 0), 0u)
            << run.err;
        // The refusal must come before any output is opened, so not even an empty out.csv is left.
        EXPECT_FALSE(std::filesystem::exists(folder / "out.csv")) << c.to;
    }
    // The command line's own colour and tolerance take the place of the project's: nothing is refused.
    std::string project = kOneCurve;
    // Both values would be refused by themselves: 300 is over 255 and -5 is below 0. They are
    // harmless here because --colour and -t replace them before the project's own are needed.
    project.replace(project.find(R"("Red": "220")"), 12, R"("Red": "300")");
    project.replace(project.find(R"("Red_Range": "60")"), 17, R"("Red_Range": "-5")");
    test::writeFile(folder / "bad.perimo", project);
    EXPECT_EQ(
        cli({ "--project", "bad.perimo", "--colour", "220,20,20", "-t", "60", "--raw", "-" }).exitCode, 0);
}

// A white picture and a curve that matches white give more points than the limit stored in the
// curve. The message has to name that limit and not the program's usual 50000.
TEST_F(PerimoCliProjectTest, AProjectsOwnPointLimitIsToldByItsNumberAndFailsTheRun)
{
    // This picture is named on the command line, so it takes the place of the project's
    // pictures/a.png.
    ASSERT_TRUE(test::saveImage(test::solidImage(300, 200, Qt::white), folder / "white.bmp", "bmp"));
    std::string white = kOneCurve;
    white.replace(white.find(R"("name": "1")"), 11, R"("name": "1", "pointLimit": 60000)");
    // The three target values become 255 while the ranges of 60 stay, so each white pixel matches.
    for (const auto &[from, to] : { std::pair { R"("Red": "220")", R"("Red": "255")" },
             std::pair { R"("Green": "20")", R"("Green": "255")" },
             std::pair { R"("Blue": "20")", R"("Blue": "255")" } })
        white.replace(white.find(from), std::string(from).size(), to);
    test::writeFile(folder / "white.perimo", white);
    // 301 × 201 samples at 並: more than 60000, fewer than the program's limit lifted.
    const test::CliRun run = cli({ "--project", "white.perimo", "--raw", "w.te_", "--json", "white.bmp" });
    // Stopping at the limit counts as a failed picture, exit code 1, though the points collected
    // until then are written.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("white.bmp: 点が60000を超えたのでやめました"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find(R"("outcome":"limit")"), std::string::npos) << run.out;
    // The point that goes over the limit is still in the file: 60000 + 1. The full scan would give
    // 301 × 201 = 60501.
    EXPECT_EQ(test::lineCount(readFile(folder / "w.te_")), 60001u);
}

// Covers both directions: a saved project whose picture has gone, and a project that cannot be
// saved because its picture has gone.
TEST_F(PerimoCliProjectTest, AMissingPictureIsToldAndItsRunFails)
{
    ASSERT_EQ(
        cli({ "--colour", "220,20,20", "-t", "60", "--save-project", "p.perimo", "pictures/a.png" }).exitCode,
        0);
    const std::string saved = readFile(folder / "p.perimo");
    // The digest is what lets a later run tell a changed picture, so a project saved from a
    // readable picture must carry one.
    EXPECT_NE(saved.find("\"sha256\""), std::string::npos) << saved;
    std::filesystem::remove(folder / "pictures/a.png");
    const test::CliRun run = cli({ "--project", "p.perimo", "--raw", "-" });
    // The exit code is 1 and not 2: the project is well formed, and it is the picture's run that
    // fails.
    EXPECT_EQ(run.exitCode, 1);
    // Two things are told: the project names the picture it is missing, and the picture's own run
    // reports that there is no such file.
    EXPECT_NE(run.err.find("p.perimo: プロジェクトの画像 "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("ファイルがありません"), std::string::npos) << run.err;
    // A project whose picture cannot be read is not written.
    const test::CliRun unsaved
        = cli({ "--colour", "220,20,20", "-t", "60", "--save-project", "q.perimo", "pictures/a.png" });
    EXPECT_EQ(unsaved.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "q.perimo"));
}

// The first run can write its project and the second cannot. The JSON line must list the project
// under outputs in the one case and under refused in the other.
TEST_F(PerimoCliProjectTest, TheJsonLineListsTheProjectWrittenOrRefused)
{
    const QStringList run = { "--colour", "220,20,20", "-t", "60", "--averaged", "a.csv", "--json" };
    const test::CliRun saved = cli(run + QStringList { "--save-project", "p.perimo", "pictures/a.png" });
    EXPECT_EQ(saved.exitCode, 0) << saved.err;
    // Compared as text and not parsed, so the order of the keys is checked too: the project stands
    // before the averaged curve.
    EXPECT_NE(saved.out.find("\"outcome\":\"digitised\",\"message\":\"\","
                             "\"outputs\":{\"project\":\"p.perimo\",\"averaged\":\"a.csv\"}"),
        std::string::npos)
        << saved.out;
    // The folder named no does not exist, so the project cannot be written there.
    const test::CliRun unsaved = cli(run + QStringList { "--save-project", "no/p.perimo", "pictures/a.png" });
    EXPECT_EQ(unsaved.exitCode, 1);
    // Parsing the whole standard output as one document works because there is one picture and
    // thus one line. If parsing failed, the object would be empty and the checks below would fail.
    const QJsonObject line = QJsonDocument::fromJson(QByteArray::fromStdString(unsaved.out)).object();
    EXPECT_EQ(line[u"outcome"].toString(), QStringLiteral("failed")) << unsaved.out;
    EXPECT_TRUE(line[u"refused"].toObject()[u"project"].toString().contains(QStringLiteral("no/p.perimo")))
        << unsaved.out;
    // A refused project does not hold back the other outputs: the averaged curve is still written
    // and listed.
    EXPECT_EQ(line[u"outputs"].toObject()[u"averaged"].toString(), QStringLiteral("a.csv")) << unsaved.out;
}

// Tries a FIFO and a device as the picture, first when saving a project and then when running one
// whose picture has become a FIFO since.
TEST_F(PerimoCliProjectTest, APictureThatIsNoOrdinaryFileIsRefusedNotReadAndNotCalledMissing)
{
    // Nothing ever opens this FIFO for writing, so a program that opened it for reading in the
    // usual way would wait without end.
    ASSERT_EQ(::mkfifo((folder / "fifo.png").c_str(), 0600), 0);
    // Read for its hash, a FIFO would hold the run for ever and a device would never end.
    for (const char *picture : { "fifo.png", "/dev/zero" }) {
        SCOPED_TRACE(picture);
        const test::CliRun run
            = cli({ "--colour", "1,1,1", "-t", "1", "--save-project", "f.perimo", picture });
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("通常のファイルではありません"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "f.perimo"));
    }
    // The project has to be saved while the picture is still an ordinary file; it is swapped for a
    // FIFO of the same name afterwards.
    ASSERT_EQ(
        cli({ "--colour", "220,20,20", "-t", "60", "--save-project", "p.perimo", "pictures/a.png" }).exitCode,
        0);
    std::filesystem::remove(folder / "pictures/a.png");
    ASSERT_EQ(::mkfifo((folder / "pictures/a.png").c_str(), 0600), 0);
    const test::CliRun run = cli({ "--project", "p.perimo", "--raw", "-" });
    EXPECT_EQ(run.exitCode, 1);
    // The path does exist, so a message that the picture is missing would mislead.
    EXPECT_EQ(run.err.find("がありません"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("通常のファイルではありません"), std::string::npos) << run.err;
}

} // namespace
} // namespace perimo
