// perimo-cli against what a careless or hostile user hands it: huge settings files, negative
// tolerances, output names at the longest a folder takes, absurd job counts, pictures cut short, signals
// mid-batch.
#include "cli/cli_process.h"
#include "cli/fixture_pictures.h"
#include "image/picture_files.h"
#include "support/temp_folder.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace perimo {
namespace {

using test::readFile;

// Runs the perimo-cli executable as a child process in a temporary folder and checks its exit
// code, its two output streams and the files it leaves behind. Most tests go through the fixture's
// cli; those that need a signal, a closed pipe or arguments as raw bytes fork and exec by
// themselves. Pictures are drawn or built in memory, then some are cut short or damaged before
// they are written. Exit code 2 is expected where options or settings are refused, 1 where a
// picture fails, and 128 plus the signal's number where a signal ends the run.
const QStringList kRed = { "--colour", "220,20,20", "--tolerance", "60" };

// GoogleTest builds a new fixture object for each test, so folder is constructed anew and the
// tests can all use names such as a.png and x.
struct PerimoCliHostileTest : testing::Test
{
    test::TempFolder folder;

    // The child runs in folder, which is why the arguments name files without a path while the
    // checks look for them under folder.
    test::CliRun cli(const QStringList &arguments, const QStringList &variables = {}) const
    {
        return test::runPerimoCli(arguments, folder.path(), {}, variables);
    }
    // A failed ASSERT_TRUE returns from this helper only: the test is marked as failed, but its
    // body goes on.
    void save(const QImage &image, const std::string &name, const char *format) const
    {
        ASSERT_TRUE(test::saveImage(image, folder / name, format)) << name;
    }
};

TEST_F(PerimoCliHostileTest, ASettingsFileLargerThanTheWindowsReadIsRefusedByItsSize)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    // The same colour and range as kRed, so that a run with this file can be compared with one
    // that takes the options.
    const std::string settings
        = "[RGB]\r\nRed=220\r\nRed_Range=60\r\nGreen=20\r\nGreen_Range=60\r\nBlue=20\r\nBlue_Range=60\r\n";
    struct Case
    {
        const char *name;
        std::uintmax_t size; // the valid settings, padded with blank lines to this size
    };
    // 20 << 20 is 20971520 bytes. 3 << 30 is 3221225472, more than a signed 32-bit number holds,
    // so a size cut to 32 bits anywhere would show in the message or let the file through.
    const Case cases[]
        = { { "20MiB.ini", std::uintmax_t { 20 } << 20 }, { "3GiB.ini", std::uintmax_t { 3 } << 30 } };
    for (const Case &c : cases) {
        test::writeFile(folder / c.name, settings);
        std::filesystem::resize_file(folder / c.name, c.size); // sparse: costs no disk
        const test::CliRun run = cli({ "--settings", c.name, "--raw", "-", "a.png" });
        EXPECT_EQ(run.exitCode, 2) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        // rfind from position 0 can match only at the start, so a result of 0 means that the
        // message begins with this text. Whatever follows it is left open.
        EXPECT_EQ(run.err.rfind("perimo-cli: 設定ファイル " + std::string(c.name) + " が大きすぎます ("
                          + std::to_string(c.size) + " バイト、読めるのは 16 MiB まで)\n",
                      0),
            0u)
            << run.err;
        std::filesystem::remove(folder / c.name);
    }
    // At the limit itself the file is read as the windows read it.
    test::writeFile(folder / "16MiB.ini", settings);
    // 16 << 20 is 16777216 bytes. The limit is inclusive: a file of just this size must still be
    // read.
    std::filesystem::resize_file(folder / "16MiB.ini", std::uintmax_t { 16 } << 20);
    const test::CliRun limit = cli({ "--settings", "16MiB.ini", "--raw", "-", "a.png" });
    EXPECT_EQ(limit.exitCode, 0) << limit.err;
    EXPECT_EQ(limit.out, cli(kRed + QStringList { "--raw", "-", "a.png" }).out);
}

TEST_F(PerimoCliHostileTest, ANegativeToleranceIsAUsageError)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    // In 5,-1,5 one negative value among three is enough for a refusal, and the message must
    // repeat the whole argument as it was typed.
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
    // -0 is not below zero, so it passes: what counts is the value, not the minus sign.
    const test::CliRun zero = cli({ "--colour", "220,20,20", "-t", "0,-0,0", "--raw", "-", "a.png" });
    EXPECT_EQ(zero.exitCode, 0) << zero.err;
}

TEST_F(PerimoCliHostileTest, AnOutputNameUpToTheLongestAFolderTakesIsWritten)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    // What --raw - prints is the yardstick: a file under each long name must hold the same bytes.
    const std::string expected = cli(kRed + QStringList { "--raw", "-", "a.png" }).out;
    ASSERT_FALSE(expected.empty());
    // 255 bytes is the usual limit for one file name on Linux. A temporary named
    // .NAME.perimo-XXXXXX is 15 bytes longer than NAME, so even 247 would give 262: at none of
    // these lengths does that form fit with the full name in it.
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
        // The index is also the phase, so the curves differ. As each JSON line names its file too,
        // results swapped between jobs would show in the comparison.
        save(test::curvePicture(200, 120, i), "p" + std::to_string(i) + ".png", "png");
        pictures << QString::fromStdString("p" + std::to_string(i) + ".png");
    }
    const test::CliRun one = cli(kRed + QStringList { "--json", "--jobs", "1" } + pictures);
    // The number is a request, not a promise: boundedJobs cuts it to what cores and memory allow,
    // for instance 100000 to 4 on four cores with memory to spare. The output must not depend on
    // it.
    const test::CliRun many = cli(kRed + QStringList { "--json", "--jobs", "100000" } + pictures);
    EXPECT_EQ(many.exitCode, 0) << many.err;
    EXPECT_EQ(many.out, one.out);
}

TEST_F(PerimoCliHostileTest, ACutPictureIsIncompleteUnlessAccepted)
{
    // A grey curve, whose colour the lost half of a cut JPEG decodes as.
    QImage graph(80, 60, QImage::Format_RGB32);
    graph.fill(Qt::white);
    // Row 30 is a full line. Elsewhere one pixel in five is grey, moving one column to the right
    // with each row: x = 0, 5, 10 on row 0 and x = 1, 6, 11 on row 1. So every row holds detail,
    // and half of the file's bytes carry only part of the picture.
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 60; ++y)
            if ((x * 7 + y * 13) % 5 == 0 || y == 30)
                graph.setPixel(x, y, qRgb(128, 128, 128));
    save(graph, "whole.jpg", "jpeg");
    const std::string jpeg = readFile(folder / "whole.jpg");
    test::writeFile(folder / "cut.jpg", jpeg.substr(0, jpeg.size() / 2));
    const QRgb palette[4] = { qRgb(255, 255, 255), qRgb(128, 128, 128), qRgb(0, 0, 0), qRgb(1, 2, 3) };
    std::vector<int> indices(80 * 60);
    // i % 80 is the column and i / 80 the row, so palette entry 1, the grey, forms a diagonal: i =
    // 81 is column 1 of row 1.
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = i % 80 == i / 80 ? 1 : 0;
    const std::string gif = test::gifBytes(80, 60, palette, indices);
    // The start of the file survives, so it is still known as a GIF and must be reported as
    // incomplete, not as something unreadable.
    test::writeFile(folder / "cut.gif", gif.substr(0, gif.size() * 2 / 3));

    const QStringList grey
        = { "--colour", "128,128,128", "--tolerance", "10", "--json", "--raw", "{name}.te_" };
    for (const char *name : { "cut.jpg", "cut.gif" }) {
        SCOPED_TRACE(name);
        const test::CliRun refused = cli(grey + QStringList { name });
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.out.find("\"outcome\":\"incomplete\""), std::string::npos) << refused.out;
        // After whatever the decoder said of the file.
        const std::string told = "perimo-cli: " + std::string(name)
            + ": 画像が途中で切れています。読み取るには --accept-incomplete を付けてください\n";
        EXPECT_TRUE(refused.err.ends_with(told)) << refused.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "cut.te_"));

        // The same arguments with just the switch added, so the change in exit code, outcome and
        // output file comes from it alone.
        const test::CliRun accepted = cli(grey + QStringList { "--accept-incomplete", name });
        EXPECT_EQ(accepted.exitCode, 0) << accepted.err;
        EXPECT_NE(accepted.out.find("\"outcome\":\"digitised\",\"incomplete\":true,"), std::string::npos)
            << accepted.out;
        // Still told, so that nobody takes the filler for the picture.
        EXPECT_NE(accepted.err.find(std::string(name)
                      + ": 画像が途中で切れています。欠けた部分も補われたまま読み取りました\n"),
            std::string::npos)
            << accepted.err;
        EXPECT_TRUE(std::filesystem::exists(folder / "cut.te_"));
        // {name} turns cut.jpg and cut.gif alike into cut.te_. Left in place, the file of the
        // first pass would fail the check after the second refusal.
        std::filesystem::remove(folder / "cut.te_");
    }
    // The whole picture is digitised as ever.
    const test::CliRun whole = cli(grey + QStringList { "whole.jpg" });
    EXPECT_EQ(whole.exitCode, 0);
    // The word must be missing altogether, both as an outcome and as a key.
    EXPECT_EQ(whole.out.find("incomplete"), std::string::npos) << whole.out;
}

TEST_F(PerimoCliHostileTest, QtsOwnLinesNameTheirPictureAndQuietKeepsThemOut)
{
    // A text chunk with a wrong CRC, which Qt's reader passes on as libpng's warning; and a JPEG
    // damaged inside, whose warning comes from libjpeg.
    save(test::curvePicture(60, 40), "plain.png", "png");
    std::string png = readFile(folder / "plain.png");
    // The length 11 is given because a NUL parts keyword and text: 5 for Title, 1 for the NUL, 5
    // for graph. Without it the string would end after Title.
    std::string text = test::pngChunk("tEXt", std::string("Title\0graph", 11));
    // A PNG chunk ends with its CRC, so flipping one bit of the last byte spoils the checksum and
    // leaves length, type and text as they were.
    text[text.size() - 1] = static_cast<char>(text[text.size() - 1] ^ 1);
    // The signature takes 8 bytes and IHDR 25 (length 4, type 4, data 13, CRC 4), so the text goes
    // in at offset 33. IHDR has to stay the first chunk.
    png.insert(8 + 25, text);
    test::writeFile(folder / "crc.png", png);
    save(test::curvePicture(80, 60), "whole.jpg", "jpeg");
    test::writeFile(folder / "damaged.jpg", test::withBogusRestartMarker(readFile(folder / "whole.jpg")));
    // With three jobs the pictures may be decoded at the same time, so each warning has to be tied
    // to the file it came from.
    const QStringList run
        = kRed + QStringList { "--jobs", "3", "--json", "plain.png", "crc.png", "damaged.jpg" };

    const test::CliRun told = cli(run);
    // The failure is that of damaged.jpg alone. The wrong CRC in crc.png brings only a warning, as
    // the quiet run below confirms.
    EXPECT_EQ(told.exitCode, 1);
    EXPECT_NE(
        told.err.find("perimo-cli: crc.png: Qt の注意 (qt.gui.imageio): libpng warning: tEXt: CRC error\n"),
        std::string::npos)
        << told.err;
    EXPECT_NE(told.err.find("perimo-cli: damaged.jpg: Qt の注意 (qt.gui.imageio.jpeg): "), std::string::npos)
        << told.err;
    // Two checks together rule out a bare Qt line: this one after a line end, the next at the very
    // start of the text, where no line end comes before it.
    EXPECT_EQ(told.err.find("\nqt.gui"), std::string::npos) << told.err;
    EXPECT_EQ(told.err.rfind("qt.gui", 0), std::string::npos) << told.err;
    EXPECT_TRUE(told.err.ends_with(
        "perimo-cli: damaged.jpg: 画像が壊れています。読み取るには --accept-incomplete を付けてください\n"))
        << told.err;

    // Quiet: only the failure.
    const test::CliRun quiet = cli(QStringList { "-q" } + run);
    EXPECT_EQ(quiet.exitCode, 1);
    EXPECT_EQ(quiet.err,
        "perimo-cli: damaged.jpg: 画像が壊れています。読み取るには --accept-incomplete を付けてください\n");
    // Quiet changes standard error only; the JSON lines stay the same.
    EXPECT_EQ(quiet.out, told.out);
}

TEST_F(PerimoCliHostileTest, AProjectIsSavedOnlyForAPictureTheRunCanOpen)
{
    // A PNG whose header claims 100000 x 100000 pixels: beyond any memory.
    std::string ihdr;
    // Width and height, four bytes each. At three bytes a pixel such a picture would need
    // 30000000000 bytes.
    test::appendBigEndian(ihdr, 100000);
    test::appendBigEndian(ihdr, 100000);
    // The length 5 keeps the NUL bytes in. With the eight bytes before them they make up the 13 of
    // an IHDR: bit depth 8, colour type 2 for RGB, and zeros for compression, filter and
    // interlace.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    test::writeFile(folder / "huge.png",
        std::string("\x89PNG\r\n\x1a\n", 8) + test::pngChunk("IHDR", ihdr)
            + test::pngChunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8))
            + test::pngChunk("IEND", ""));
    test::writeFile(folder / "junk.gif", "junk\n");
    const QRgb palette[4] = { qRgb(255, 255, 255), qRgb(128, 128, 128), qRgb(0, 0, 0), qRgb(1, 2, 3) };
    const std::string gif = test::gifBytes(80, 60, palette, std::vector<int>(80 * 60, 1));
    test::writeFile(folder / "cut.gif", gif.substr(0, gif.size() * 2 / 3));
    struct Case
    {
        const char *picture;
        const char *told; // after "プロジェクト p.perimo を保存できません"
    };
    // The refusals come in two forms: a reason in brackets where the picture cannot be opened at
    // all, and a colon with the remedy where --accept-incomplete would let it through.
    const Case cases[] = {
        { "junk.gif", " (このプログラムが読む画像ではありません)" },
        { "huge.png", " (画像が大きすぎて読み込めません)" },
        { "cut.gif", ": 画像が途中で切れています。読み取るには --accept-incomplete を付けてください" },
        { "missing.png", " (missing.png: ファイルがありません)" },
    };
    // The message has to reach standard error with --json and without it.
    for (const Case &c : cases)
        for (const QStringList &also : { QStringList {}, QStringList { "--json" } }) {
            SCOPED_TRACE(std::string(c.picture) + " " + also.join(' ').toStdString());
            const test::CliRun run
                = cli(QStringList { "--colour", "1,2,3", "-t", "9", "--save-project", "p.perimo" } + also
                    + QStringList { c.picture });
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.err.find(
                          "perimo-cli: プロジェクト p.perimo を保存できません" + std::string(c.told) + "\n"),
                std::string::npos)
                << run.err;
            // This also keeps the later check honest: p.perimo found there can only come from the
            // accepted run.
            EXPECT_FALSE(std::filesystem::exists(folder / "p.perimo"));
        }
    // Accepted as cut short, it is saved; standard output takes no project.
    EXPECT_EQ(cli({ "--colour", "1,2,3", "-t", "9", "--accept-incomplete", "--save-project", "p.perimo",
                      "cut.gif" })
                  .exitCode,
        0);
    EXPECT_TRUE(std::filesystem::exists(folder / "p.perimo"));
    const test::CliRun dash = cli({ "--colour", "1,2,3", "-t", "9", "--save-project", "-", "cut.gif" });
    EXPECT_EQ(dash.exitCode, 2);
    EXPECT_EQ(dash.out, "");
    // Nor may the dash be taken as an ordinary file name.
    EXPECT_FALSE(std::filesystem::exists(folder / "-"));
}

// The hidden temporaries of outputs in the folder (".NAME.perimo-XXXXXX").
std::vector<std::string> temporaries(const std::filesystem::path &folder)
{
    std::vector<std::string> found;
    // Finished outputs are called out1.te_ and so on, without the leading dot, so the prefix .out
    // leaves them aside. It fits only tests whose outputs begin with out. Just the names are
    // looked at, since the child may rename or remove a file during the listing.
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (const std::string name = entry.path().filename().string(); name.starts_with(".out"))
            found.push_back(name);
    return found;
}

TEST_F(PerimoCliHostileTest, AStopSignalMidBatchRemovesTheTemporariesAndExitsWith128PlusIt)
{
    // Pictures whose every sample matches (a tolerance of 1 takes the colour itself), so that each job
    // is nearly always writing an output, long enough for a slow or loaded machine to catch it.
    save(test::solidImage(800, 800, Qt::white), "p.png", "png");
    std::vector<std::string> words = { test::perimoCliPath(), "--colour", "255,255,255", "--tolerance", "1",
        "--no-limit", "--quiet", "--jobs", "2", "--raw", "out{n}.te_" };
    // The same picture forty times over; {n} in the pattern gives each one an output of its own.
    for (int i = 0; i < 40; ++i)
        words.push_back("p.png");
    // The pointers lead into the strings of words, so words must not grow or change from here
    // until execv. The null pointer at the end marks the end of the arguments.
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // Made before the fork, so that the child has nothing left to allocate before execv.
    const std::string where = folder.path().string();

    // The passes share one folder. Outputs finished in an earlier pass stay there, but temporaries
    // does not count them.
    for (const int signal : { SIGINT, SIGTERM, SIGHUP }) {
        SCOPED_TRACE(signal);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, since as a copy of the test runner it must not run the
        // runner's exit handlers or flush its buffers. 127 cannot be mistaken for 128 plus a
        // signal.
        if (pid == 0) {
            if (::chdir(where.c_str()) != 0)
                ::_exit(127);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // Once an output is being written.
        // (The listing that saw it is the one checked: the output may be finished a moment later.)
        const auto start = std::chrono::steady_clock::now();
        // The assignment inside the condition keeps the answer of the last listing. After 30
        // seconds the loop gives up, so a run that never writes an output fails the test instead
        // of hanging it.
        bool writing = false;
        while (!(writing = !temporaries(folder.path()).empty())
            && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // EXPECT and not ASSERT: even if nothing was seen, the child still has to be signalled and
        // waited for.
        EXPECT_TRUE(writing);
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The program must exit by itself, having cleaned up; if the signal killed it, WIFEXITED
        // would be false. The codes on Linux are 130 for SIGINT, 143 for SIGTERM and 129 for
        // SIGHUP.
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(temporaries(folder.path()), std::vector<std::string> {});
    }
}

TEST_F(PerimoCliHostileTest, AStandardOutputNobodyReadsEndsTheRunAsItsSignalWouldLeavingNothing)
{
    // As `perimo-cli --json ... | head -1`: the reader has gone before the first line. Every pixel
    // matches, so that other jobs are still writing their outputs when the first line fails.
    save(test::solidImage(400, 400, Qt::white), "p.png", "png");
    std::vector<std::string> words = { test::perimoCliPath(), "--colour", "255,255,255", "--tolerance", "1",
        "--no-limit", "--quiet", "--jobs", "2", "--json", "--raw", "out{n}.te_" };
    for (int i = 0; i < 20; ++i)
        words.push_back("p.png");
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string where = folder.path().string();
    // ends[0] is for reading, ends[1] for writing. Parent and child both close ends[0]: while
    // either held it open, the pipe would still have a reader and a write to it would not fail.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The test runner may ignore SIGPIPE; a shell's child starts with it as it is by default.
        std::signal(SIGPIPE, SIG_DFL);
        // Standard output has to be joined to the pipe before ends[1] is closed, or nothing would
        // lead to it any more.
        if (::dup2(ends[1], STDOUT_FILENO) < 0 || ::chdir(where.c_str()) != 0)
            ::_exit(127);
        ::close(ends[0]);
        ::close(ends[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(ends[0]);
    ::close(ends[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    // SIGPIPE is 13 on Linux, so this is 141, the code a shell reports for a command ended by it.
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGPIPE);
    EXPECT_EQ(temporaries(folder.path()), std::vector<std::string> {});
}

TEST_F(PerimoCliHostileTest, ARunRemovesWhatAKilledRunLeftOfItsOwnOutputsOnly)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    std::filesystem::create_directory(folder / "out");
    // Writes a file and then sets its time back by age. The order matters, as writing would set
    // the time to now again. Age is what tells the first two files below apart: their names have
    // the same form.
    const auto left = [&](const std::string &name, std::chrono::minutes age) {
        test::writeFile(folder / "out" / name, "partial");
        std::filesystem::last_write_time(
            folder / "out" / name, std::filesystem::file_time_type::clock::now() - age);
    };
    left(".a.te_.perimo-k3J9zQ", std::chrono::minutes(2)); // a killed run's: goes
    left(".a.te_.perimo-Wx81pL", std::chrono::minutes(0)); // a run writing now: stays
    left(".b.te_.perimo-k3J9zQ", std::chrono::minutes(2)); // another output's: stays
    left(".a.te_.perimo-k3J9zQ.keep", std::chrono::minutes(2)); // not a temporary's name: stays
    left(".a.te_.backup", std::chrono::minutes(2)); // the user's own: stays
    const test::CliRun run = cli(kRed + QStringList { "--raw", "out/{name}.te_", "a.png" });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder / "out"))
        names.push_back(entry.path().filename().string());
    // A directory listing comes in no fixed order. Sorted by bytes, the dot comes before letters
    // and W before k, which is the order of the list below.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
        (std::vector<std::string> { ".a.te_.backup", ".a.te_.perimo-Wx81pL", ".a.te_.perimo-k3J9zQ.keep",
            ".b.te_.perimo-k3J9zQ", "a.te_" }));
}

// perimo-cli with arguments given as bytes, as a shell hands them over (QProcess would take text).
test::CliRun runWithBytes(const std::vector<std::string> &arguments, const std::filesystem::path &folder)
{
    std::vector<std::string> words = { test::perimoCliPath() };
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string where = folder.string();
    // Files and not pipes: the child cannot get stuck on a full pipe while the parent is waiting
    // for it to end.
    const std::string out = (folder / "stdout.txt").string();
    const std::string err = (folder / "stderr.txt").string();
    // Returned just as constructed if the fork fails or the child does not exit normally; the
    // output is read only after a normal exit.
    test::CliRun run;
    const pid_t pid = ::fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        // The files are opened before chdir, so their paths are still seen from the runner's own
        // working directory.
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || ::dup2(o, STDOUT_FILENO) < 0 || ::dup2(e, STDERR_FILENO) < 0
            || ::chdir(where.c_str()) != 0)
            ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return run;
    run.exitCode = WEXITSTATUS(status);
    run.out = readFile(folder / "stdout.txt");
    run.err = readFile(folder / "stderr.txt");
    // Both go again, so that the folder is left with the test's files and those the program wrote.
    std::filesystem::remove(folder / "stdout.txt");
    std::filesystem::remove(folder / "stderr.txt");
    return run;
}

TEST_F(PerimoCliHostileTest, APictureWhoseNameIsNotUtf8Opens)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    // In UTF-8 the byte e4 opens a sequence of three, so with a plain p after it the name is not
    // valid. Linux takes file names as bytes and accepts it.
    std::filesystem::create_directory(folder / "gr\xe4phs");
    std::filesystem::copy_file(folder / "a.png", folder / "gr\xe4phs" / "gr\xe4ph.png");
    const test::CliRun run = runWithBytes({ "--colour", "220,20,20", "--tolerance", "60", "--json", "--raw",
                                              "gr\xe4phs/{name}.te_", "gr\xe4phs/gr\xe4ph.png" },
        folder.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The output keeps the picture's name, bytes and all; the JSON line stays UTF-8.
    EXPECT_EQ(readFile(folder / "gr\xe4phs" / "gr\xe4ph.te_"),
        runWithBytes({ "--colour", "220,20,20", "--tolerance", "60", "--raw", "-", "a.png" }, folder.path())
            .out);
    EXPECT_NE(run.out.find("\"file\":\"gr\\ufffdphs/gr\\ufffdph.png\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"outcome\":\"digitised\""), std::string::npos) << run.out;
}

// A project file named by bytes that are not UTF-8 is written and read under exactly those bytes, and
// a picture of any name is saved in a project (a stray byte as \udcXX) and found again from it.
TEST_F(PerimoCliHostileTest, AProjectAndItsPictureKeepNamesThatAreNotUtf8)
{
    save(test::curvePicture(60, 40), "a.png", "png");
    const std::vector<std::string> red = { "--colour", "220,20,20", "--tolerance", "60" };
    // The table read straight from a.png. The other picture below is a copy of it, so every
    // project must lead back to this same output.
    const std::string direct
        = runWithBytes({ "--colour", "220,20,20", "--tolerance", "60", "--raw", "-", "a.png" }, folder.path())
              .out;
    ASSERT_FALSE(direct.empty());
    struct Case
    {
        std::string project;
        std::string picture;
        std::string written; // the picture's name as the project file holds it
    };
    const Case cases[] = {
        { "pr\xe9j.perimo", "a.png", "\"a.png\"" },
        { "p.perimo", "gr\xe9ph \n-1.png", "\"gr\\udce9ph \\n-1.png\"" },
        { "d\xff/q\xe4.perimo", "gr\xe9ph \n-1.png", "\"../gr\\udce9ph \\n-1.png\"" },
    };
    std::filesystem::create_directory(folder / "d\xff");
    std::filesystem::copy_file(folder / "a.png", folder / "gr\xe9ph \n-1.png");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.project);
        std::vector<std::string> save = red;
        save.insert(save.end(), { "--save-project", c.project, c.picture });
        const test::CliRun saved = runWithBytes(save, folder.path());
        ASSERT_EQ(saved.exitCode, 0) << saved.err;
        EXPECT_EQ(saved.err, "");
        const std::string written = readFile(folder / c.project);
        EXPECT_NE(written.find("\"file\": " + c.written), std::string::npos) << written;
        const test::CliRun read = runWithBytes({ "--project", c.project, "--raw", "-" }, folder.path());
        EXPECT_EQ(read.exitCode, 0) << read.err;
        EXPECT_EQ(read.err, ""); // neither missing nor changed
        EXPECT_EQ(read.out, direct);
    }
    // Refused, the picture's name is told on one line, its line end escaped.
    ASSERT_EQ(::mkfifo((folder / "f\ni\xe9\x66o.png").c_str(), 0600), 0);
    std::vector<std::string> fifo = red;
    // \x66 is the letter f. Written plainly after \xe9 it would be taken as one more digit of that
    // escape.
    fifo.insert(fifo.end(), { "--save-project", "f.perimo", "f\ni\xe9\x66o.png" });
    // The run must refuse the pipe without waiting on it: nobody writes to it, so a plain blocking
    // open for reading would never return.
    const test::CliRun refused = runWithBytes(fifo, folder.path());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("f\\ni"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("f\ni"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "f.perimo"));
}

} // namespace
} // namespace perimo
