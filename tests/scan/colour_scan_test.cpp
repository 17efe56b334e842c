// The scan loop on small pictures made here: which samples match and the point file's exact bytes.
#include "common/colour.h"
#include "common/errors.h"
#include "common/number_text.h"
#include "common/regular_file.h"
#include "scan/colour_scan.h"
#include "scan/point_file_writer.h"
#include "scan/scan_walk.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace perimo {
namespace {

using test::lineCount;

constexpr std::int32_t kBlack = colourValue(0, 0, 0);
constexpr std::int32_t kWhite = colourValue(255, 255, 255);
constexpr std::int32_t kCurve = colourValue(250, 250, 250);
constexpr double kLow = 0.5, kNormal = 1, kHigh = 2;

ScanTargets targets(double value, double range)
{
    return { value, range, value, range, value, range };
}
const ScanTargets kCurveTargets = targets(250, 5);
// The surface gives white outside the picture, so white targets also match the far edges.
const ScanTargets kWhiteTargets = targets(255, 1);

struct Pixel
{
    int column, row;
    std::int32_t colour;
};

Picture makePicture(int width, int height, std::int32_t background, const std::vector<Pixel> &pixels = {})
{
    std::vector<std::int32_t> values(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height), background);
    for (const Pixel &p : pixels)
        values[static_cast<std::size_t>(p.column) * static_cast<std::size_t>(height)
            + static_cast<std::size_t>(p.row)]
            = p.colour;
    return Picture(width, height, std::move(values));
}

std::string lastLine(const std::string &bytes)
{
    const std::size_t at = bytes.rfind("\r\n");
    return at == std::string::npos ? bytes : bytes.substr(at + 2);
}

// The walk as the scan runs it: the point file as sink, the stop flag and a progress update.
ScanResult scanInto(const ScanPlan &plan, ScanSurface surface, PointFileWriter &writer, const bool &stop,
    const ScanUpdate &update = {})
{
    ScanInput input { plan, surface };
    input.stopFlag = &stop;
    return colourScan(input, writer, update);
}

// One scan of a picture as the scan sees it, with no progress callback.
struct ScanRun
{
    test::TempFolder folder;
    ScanResult result;
    std::string bytes;

    ScanRun(const Picture &picture, const ScanTargets &t, double factor, TwipsPerPixel twips = {})
    {
        const ScanPlan plan = makePlan(t, factor, twips, picture.width(), picture.height());
        PointFileWriter writer(folder / "temp.te_");
        result = scanInto(plan, { &picture, picture.height() }, writer, false);
        writer.close();
        bytes = test::readFile(folder / "temp.te_");
    }
};

TEST(ColourBands, LetThroughOnlyComponentsStrictlyInsideTheBand)
{
    struct Case
    {
        double target, range;
        int first, last; // first > last: nothing matches
    };
    const Case cases[] = {
        { 250, 5, 246, 254 }, { 250, 1, 250, 250 }, { 250, 0, 1, 0 }, { 250, -3, 1, 0 }, { 0, 3, 0, 2 },
        { 255, 1, 255, 255 }, { 300, 100, 201, 255 }, { -1e300, 1e300, 1, 0 },
        { 1e300, 1e300, 1, 255 }, // low end 0 is excluded
        { 1e308, 1e308, 1, 255 }, // the high end overflows to infinity
    };
    for (const Case &c : cases) {
        for (int component = 0; component < 3; ++component) {
            ScanTargets t = targets(128, 200); // the other components let everything through
            double *value[] = { &t.red, &t.green, &t.blue };
            double *range[] = { &t.redRange, &t.greenRange, &t.blueRange };
            *value[component] = c.target;
            *range[component] = c.range;
            const ColourBands bands = ColourBands::from(t);
            for (int v = 0; v <= 255; ++v) {
                const int rgb[3] = { component == 0 ? v : 7, component == 1 ? v : 7, component == 2 ? v : 7 };
                EXPECT_EQ(bands.matches(colourValue(rgb[0], rgb[1], rgb[2])), v >= c.first && v <= c.last)
                    << c.target << " +- " << c.range << " component " << component << " value " << v;
            }
        }
    }
    EXPECT_TRUE(ColourBands::from(kWhiteTargets).matches(-1));
    EXPECT_FALSE(ColourBands::from(kCurveTargets).matches(-1));
}

// The strip's test of a row of words at once gives matchesWord's answer word by word, for every
// kind of band (one value, wide, empty, L*a*b*'s box), every count and start, and nothing past the count.
TEST(ColourBands, TestARowOfWordsAsMatchesWordDoesEachWord)
{
    std::mt19937 rng(5);
    std::vector<std::uint32_t> words(400);
    for (int run = 0; run < 200; ++run) {
        const auto component = [&] { return static_cast<double>(rng() % 256); };
        ScanTargets t { component(), static_cast<double>(rng() % 40), component(),
            static_cast<double>(rng() % 300), component(), static_cast<double>(rng() % 3) };
        if (rng() % 4 == 0) {
            t.rule = MatchRule::Lab;
            t.labTolerance = static_cast<double>(rng() % 30);
        }
        const ColourBands bands = ColourBands::from(t);
        // Words near the target, so that each band's edges are crossed, with any top byte.
        for (auto &w : words) {
            const auto near = [&](double c) {
                return static_cast<std::uint32_t>(
                    std::clamp(c + static_cast<double>(rng() % 81) - 40, 0.0, 255.0));
            };
            w = (rng() % 256) << 24 | near(t.red) << 16 | near(t.green) << 8 | near(t.blue);
        }
        const int start = static_cast<int>(rng() % 8), count = static_cast<int>(rng() % 300);
        std::uint64_t bits[6];
        std::fill(std::begin(bits), std::end(bits), ~std::uint64_t { 0 });
        bands.matchBits(words.data() + start, count, bits);
        for (int k = 0; k < (count + 63) / 64 * 64; ++k) {
            const bool want = k < count && bands.matchesWord(words[static_cast<std::size_t>(start + k)]);
            ASSERT_EQ((bits[k / 64] >> (k % 64)) & 1, want ? 1u : 0u) << "run " << run << " word " << k;
        }
    }
}

TEST(ColourScan, WritesTheMatchingRowsOfAColumnTopToBottom)
{
    // One column whose row v has red v: 250 +- 5 takes rows 246 to 254; the range 1 row 250 alone.
    std::vector<Pixel> ramp;
    for (int v = 0; v < 256; ++v)
        ramp.push_back({ 0, v, colourValue(v, 250, 250) });
    const Picture picture = makePicture(1, 256, kBlack, ramp);

    std::string expected;
    for (int v = 246; v <= 254; ++v)
        expected += (v == 246 ? "" : "\r\n") + std::string(" 0 , ") + std::to_string(3840 - 15 * v) + " ";
    EXPECT_EQ(ScanRun(picture, kCurveTargets, kNormal).bytes, expected);

    ScanTargets one = kCurveTargets;
    one.redRange = 1;
    EXPECT_EQ(ScanRun(picture, one, kNormal).bytes, " 0 , 90 ");

    for (double range : { 0.0, -1.0 }) {
        ScanTargets none = kCurveTargets;
        none.redRange = range;
        const ScanRun run(picture, none, kNormal);
        EXPECT_EQ(run.bytes, "");
        EXPECT_EQ(run.result.points, 0);
        EXPECT_EQ(run.result.end, ScanEnd::Finished);
    }
}

TEST(ColourScan, JoinsPointLinesWithCrLfAndEndsWithoutOne)
{
    const std::tuple<std::vector<Pixel>, std::string> cases[] = {
        { { { 1, 0, kCurve } }, " 15 , 30 " },
        { { { 1, 0, kCurve }, { 0, 1, kCurve } }, " 0 , 15 \r\n 15 , 30 " },
    };
    for (const auto &[pixels, expected] : cases) {
        const ScanRun run(makePicture(2, 2, kBlack, pixels), kCurveTargets, kNormal);
        EXPECT_EQ(run.bytes, expected);
        EXPECT_EQ(run.result.points, static_cast<std::int32_t>(pixels.size()));
    }
    EXPECT_EQ(ScanRun(makePicture(2, 2, kBlack), kCurveTargets, kNormal).bytes, "");
}

TEST(ColourScan, SamplesEveryPixelAndTheFarEdgesAtNormalDensity)
{
    const Picture picture = makePicture(100, 80, kBlack, { { 0, 0, kCurve }, { 99, 79, kCurve } });
    EXPECT_EQ(ScanRun(picture, kCurveTargets, kNormal).bytes, " 0 , 1200 \r\n 1485 , 15 ");

    // The last row (y 0) of every column and the whole last column (x 1500) lie outside: white.
    const ScanRun edges(makePicture(100, 80, kBlack), kWhiteTargets, kNormal);
    EXPECT_EQ(edges.result.points, 101 * 81 - 100 * 80);
    EXPECT_EQ(edges.bytes.substr(0, 19), " 0 , 0 \r\n 15 , 0 \r\n");
    EXPECT_EQ(lastLine(edges.bytes), " 1500 , 0 ");
    EXPECT_NE(edges.bytes.find("\r\n 1500 , 1200 \r\n 1500 , 1185 \r\n"), std::string::npos);
}

TEST(ColourScan, DensitySetsTheStep)
{
    // 高 steps 7 twips: x 21 and 28, rows 21 and 28 all fall on pixel (1, 1).
    EXPECT_EQ(ScanRun(makePicture(2, 2, kBlack, { { 1, 1, kCurve } }), kCurveTargets, kHigh).bytes,
        " 21 , 9 \r\n 21 , 2 \r\n 28 , 9 \r\n 28 , 2 ");
    // 低 steps 30 twips: every second pixel.
    EXPECT_EQ(ScanRun(makePicture(4, 4, kCurve), kCurveTargets, kLow).bytes,
        " 0 , 60 \r\n 0 , 30 \r\n 30 , 60 \r\n 30 , 30 ");
}

TEST(ColourScan, WritesFractionsWhenTwipsPerPixelAreNotWhole)
{
    const float t = 1440.0f / 110.0f; // 110 dpi: steps of 13 twips
    const ScanRun run(makePicture(1, 3, kCurve), kCurveTargets, kNormal, { t, t });
    EXPECT_EQ(run.bytes.substr(0, run.bytes.find("\r\n 13 ,")),
        " 0 , 39.2727270126343 \r\n 0 , 26.2727270126343 \r\n 0 , 13.2727270126343 \r\n 0 , "
        ".272727012634277 ");
}

TEST(ColourScan, StopsAtTheFirstSampleAfterThe50001stPoint)
{
    // 301 x 201 samples, all white: the scan ends on sample 50002 with 50001 lines.
    const ScanRun run(makePicture(300, 200, kWhite), kWhiteTargets, kNormal);
    EXPECT_EQ(run.result.end, ScanEnd::Limit);
    EXPECT_EQ(run.result.points, 50001);
    EXPECT_EQ(lineCount(run.bytes), 50001u);
    EXPECT_EQ(lastLine(run.bytes), " 3720 , 720 "); // sample 50001: column 248, row 152
}

TEST(ColourScan, ThePlansPointLimitEndsTheScanInPlaceOf50000)
{
    const Picture picture = makePicture(300, 200, kWhite);
    test::TempFolder folder;
    const bool stop = false;
    for (const std::int32_t limit : { 3, std::numeric_limits<std::int32_t>::max() }) {
        ScanPlan plan = makePlan(kWhiteTargets, kNormal, {}, picture.width(), picture.height());
        plan.pointLimit = limit;
        PointFileWriter writer(folder / "temp.te_");
        const ScanResult result = scanInto(plan, { &picture, picture.height() }, writer, stop);
        const bool lifted = limit > 301 * 201;
        EXPECT_EQ(result.end, lifted ? ScanEnd::Finished : ScanEnd::Limit) << limit;
        EXPECT_EQ(result.points, lifted ? 301 * 201 : 4) << limit;
    }
}

TEST(PointFileWriter, OneScanHoldsThePointFileWhileItWrites)
{
    test::TempFolder folder;
    const std::filesystem::path file = folder / "temp.te_";
    {
        PointFileWriter first(file);
        first.write(15, 30);
        first.flush();
        // Another scan, in this process or another, neither empties nor writes the file; no reader
        // takes the half-written file for the whole.
        EXPECT_THROW(PointFileWriter second(file), FileBusy);
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                PointFileWriter elsewhere(file);
                ::_exit(0);
            } catch (const FileBusy &) {
                ::_exit(3);
            } catch (...) {
                ::_exit(4);
            }
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
        EXPECT_TRUE(writeLocked(file));
        EXPECT_THROW((void)readSettledFile(file), FileBusy);
        EXPECT_EQ(test::readFile(file), " 15 , 30 ");
        first.close();
    }
    EXPECT_FALSE(writeLocked(file));
    EXPECT_EQ(readSettledFile(file), " 15 , 30 ");
    PointFileWriter next(file);
    next.close();
    EXPECT_EQ(readSettledFile(file), "");
}

TEST(ColourScan, EndsRegularlyWhenThe50001stPointIsTheLastSample)
{
    const ScanRun run(makePicture(20, 2380, kWhite), kWhiteTargets, kNormal); // 21 x 2381 = 50001 samples
    EXPECT_EQ(run.result.end, ScanEnd::Finished);
    EXPECT_EQ(run.result.points, 50001);
    EXPECT_EQ(lineCount(run.bytes), 50001u);
    EXPECT_EQ(lastLine(run.bytes), " 300 , 0 ");
}

// Records every progress update, with the point file's lines at that moment.
struct Recorder
{
    std::filesystem::path file;
    std::vector<std::tuple<float, std::int32_t, std::size_t>> updates;
    bool *stop = nullptr;
    ScanSurface surface;
    const Picture *swapTo = nullptr;

    ScanSurface update(float x, std::int32_t points)
    {
        updates.emplace_back(x, points, lineCount(test::readFile(file)));
        if (stop)
            *stop = true;
        if (swapTo)
            surface = { swapTo, swapTo->height() };
        return surface;
    }
};

struct ProgressTest : testing::Test
{
    test::TempFolder folder;
    Recorder recorder { folder / "temp.te_" };
    bool stop = false;

    ScanResult scan(const Picture &picture, const ScanTargets &t, TwipsPerPixel twips = {})
    {
        const ScanPlan plan = makePlan(t, kNormal, twips, picture.width(), picture.height());
        recorder.surface = { &picture, picture.height() };
        // Told to follow at every update, so each update finds every line so far in the file.
        PointFileWriter writer(recorder.file, std::chrono::milliseconds(0));
        const ScanResult result = scanInto(plan, recorder.surface, writer, stop,
            [this](float x, std::int32_t points) { return recorder.update(x, points); });
        writer.close();
        return result;
    }
};

TEST_F(ProgressTest, UpdatesEvery1501stSampleAcrossColumnsWithTheFileFlushed)
{
    // Columns of 201 samples: samples 1501 and 3002 fall in columns 7 and 14.
    const ScanResult result = scan(makePicture(20, 200, kWhite), kWhiteTargets);
    ASSERT_EQ(recorder.updates.size(), 2u);
    EXPECT_EQ(recorder.updates[0], std::make_tuple(105.0f, 1500, std::size_t { 1500 }));
    EXPECT_EQ(recorder.updates[1], std::make_tuple(210.0f, 3001, std::size_t { 3001 }));
    EXPECT_EQ(result.points, 21 * 201);

    recorder.updates.clear();
    scan(makePicture(100, 10, kBlack), kCurveTargets, { 10, 10 }); // every 1001st sample, 11 per column
    ASSERT_EQ(recorder.updates.size(), 1u);
    EXPECT_EQ(std::get<0>(recorder.updates[0]), 900.0f);
}

TEST_F(ProgressTest, AStopRequestIsSeenBeforeTheUpdatedSampleIsRead)
{
    recorder.stop = &stop;
    const ScanResult result = scan(makePicture(20, 200, kWhite), kWhiteTargets);
    EXPECT_EQ(result.end, ScanEnd::Stopped);
    EXPECT_EQ(result.points, 1500);
    EXPECT_EQ(lineCount(test::readFile(recorder.file)), 1500u);
}

TEST_F(ProgressTest, APendingStopRequestEndsTheScanAtItsFirstSample)
{
    stop = true;
    const ScanResult result = scan(makePicture(20, 200, kWhite), kWhiteTargets);
    EXPECT_EQ(result.end, ScanEnd::Stopped);
    EXPECT_EQ(result.points, 0);
    EXPECT_TRUE(recorder.updates.empty());
    EXPECT_EQ(test::readFile(recorder.file), "");
}

TEST_F(ProgressTest, ReadsThePictureAndHeightOpenedDuringAnUpdate)
{
    // At sample 1501 (x 105, row 93) another picture, 100 rows tall, takes over.
    const Picture other = makePicture(20, 100, kCurve);
    recorder.swapTo = &other;
    const ScanResult result = scan(makePicture(20, 200, kBlack), kCurveTargets);
    const std::string bytes = test::readFile(recorder.file);
    EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), " 105 , 105 ");
    EXPECT_EQ(result.points, 7 + 12 * 100);
    EXPECT_EQ(lastLine(bytes), " 285 , 15 ");
}

TEST(ColourScan, BadGridsFailInsteadOfRunningAway)
{
    const Picture picture = makePicture(200, 200, kBlack);
    // 400 twips per pixel: the 16-bit sample counter overflows before the first update.
    {
        test::TempFolder folder;
        const ScanPlan plan = makePlan(kCurveTargets, kNormal, { 400, 400 }, 200, 200);
        PointFileWriter writer(folder / "temp.te_");
        EXPECT_THROW(scanInto(plan, { &picture, 200 }, writer, false), OverflowError);
    }
    // A step below one twip would never advance.
    EXPECT_THROW(makePlan(kCurveTargets, kHigh, { 1.5f, 1.5f }, 10, 10), OverflowError);
}

TEST(ColourScan, AnEmptyImageRangeSamplesTheOriginOnly)
{
    const Picture surface = makePicture(3, 3, kCurve);
    const ScanPlan plan = makePlan(kCurveTargets, kNormal, {}, 0, 0);
    EXPECT_EQ(plan.barMaximum, 0.0f);
    test::TempFolder folder;
    PointFileWriter writer(folder / "temp.te_");
    EXPECT_EQ(scanInto(plan, { &surface, 0 }, writer, false).points, 1);
    writer.close();
    EXPECT_EQ(test::readFile(folder / "temp.te_"), " 0 , 0 ");
}

TEST(ScanSettings, DensityFactorTakesTheLastOptionSet)
{
    EXPECT_EQ(densityFactor(true, false, false), 0.5);
    EXPECT_EQ(densityFactor(false, true, false), 1);
    EXPECT_EQ(densityFactor(false, false, true), 2);
    EXPECT_EQ(densityFactor(true, true, false), 1);
    EXPECT_EQ(densityFactor(true, false, true), 2);
    EXPECT_THROW(densityFactor(false, false, false), Error);
}

TEST(ScanSettings, UpdateIntervalIsTheFirstCountAboveOneHundredPixels)
{
    EXPECT_EQ(updateInterval(15), 1501);
    EXPECT_EQ(updateInterval(1440.0f / 110.0f), 1310);
    EXPECT_EQ(updateInterval(327.66f), 32767);
    EXPECT_EQ(updateInterval(327.67f), 32768); // the counter overflows first
}

TEST(ScanSettings, ProgressTextIsPositionSlashColumnEnd)
{
    EXPECT_EQ(progressText(1500, 4500), "1500/4500");
    EXPECT_EQ(progressText(0, 0), "0/0");
    EXPECT_EQ(progressText(13, static_cast<double>(1440.0f / 110.0f) * 100), "13/1309.09090042114");
    EXPECT_EQ(progressText(0, 0.5), "0/0.5");
}

TEST(ScanSettings, TargetsAreReadFromPmIniAndRoundedDown)
{
    test::TempFolder folder;
    test::writeFile(folder / "PM.ini",
        "[RGB]\r\nRed=250\r\nRed_Range=5\r\nGreen=12.7\r\nGreen_Range=-2.3\r\nBlue= 7 \r\nBlue_Range=0\r\n");
    const ScanTargets t = readTargets(folder.path());
    EXPECT_EQ(std::vector<double>({ t.red, t.redRange, t.green, t.greenRange, t.blue, t.blueRange }),
        std::vector<double>({ 250, 5, 12, -3, 7, 0 }));
}

TEST(ScanSettings, MissingOrNonNumericTargetsFail)
{
    const std::string cases[] = {
        "",
        "[RGB]\r\nRed=250\r\nRed_Range=5\r\nGreen=250\r\nGreen_Range=5\r\nBlue=250\r\n",
        "[RGB]\r\nRed=abc\r\nRed_Range=5\r\nGreen=250\r\nGreen_Range=5\r\nBlue=250\r\nBlue_Range=5\r\n",
        "[RGB]\r\nRed=1e400\r\nRed_Range=5\r\nGreen=250\r\nGreen_Range=5\r\nBlue=250\r\nBlue_Range=5\r\n",
    };
    for (const std::string &ini : cases) {
        test::TempFolder folder;
        if (!ini.empty())
            test::writeFile(folder / "PM.ini", ini);
        EXPECT_THROW(readTargets(folder.path()), Error) << ini;
    }
}

TEST(ScanSettings, TargetTextsAreAskedInOrderAndAFailureNamesItsKey)
{
    std::vector<std::string> asked;
    const ScanTargets t = parseTargets([&](std::string_view key) {
        asked.emplace_back(key);
        return key == "Green" ? std::string(" 12.7 ") : std::string("3");
    });
    EXPECT_EQ(asked,
        (std::vector<std::string> { "Red", "Red_Range", "Green", "Green_Range", "Blue", "Blue_Range" }));
    EXPECT_EQ(t.green, 12);
    EXPECT_EQ(t.blueRange, 3);
    try {
        parseTargets(
            [](std::string_view key) { return key == "Blue_Range" ? std::string("x") : std::string("1"); });
        ADD_FAILURE() << "no failure";
    } catch (const ConversionError &e) {
        EXPECT_EQ(std::string(e.what()).rfind("Blue_Range: ", 0), 0u) << e.what();
    }
}

TEST(PointFileWriter, WritesEachValueAsANumberItem)
{
    const double values[]
        = { 0, -0.0, 15, 1170, -7, 0.5, -0.5, 39.2727270126343, 1e15 - 1, 1e15, 123456789012345678.0 };
    for (const double x : values) {
        test::TempFolder folder;
        {
            PointFileWriter writer(folder / "temp.te_");
            writer.write(x, 3);
        }
        EXPECT_EQ(test::readFile(folder / "temp.te_"), numberItem(x) + ", 3 ") << x;
    }
}

TEST(PointFileWriter, EmptiesTheFileAndReportsWriteFailures)
{
    test::TempFolder folder;
    test::writeFile(folder / "temp.te_", " 0 , 15 ");
    {
        PointFileWriter writer(folder / "temp.te_");
        EXPECT_EQ(test::readFile(folder / "temp.te_"), "");
    } // closed by the destructor
    EXPECT_THROW(PointFileWriter(folder / "missing" / "temp.te_"), IoError);
    if (std::filesystem::exists("/dev/full")) {
        // The device is the whole machine's: another program's lock on it must not refuse this write.
        const int other = ::open("/dev/full", O_WRONLY);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX), 0);
        PointFileWriter full("/dev/full");
        full.write(15, 1170);
        EXPECT_THROW(full.flush(), IoError);
        ::close(other);
    }
}

TEST(PointFileWriter, AWriteFailureIsReportedAtTheLatestOnClose)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    {
        PointFileWriter full("/dev/full");
        full.write(15, 1170);
        EXPECT_THROW(full.close(), IoError);
    }
    // A scan whose lines fill the buffer learns of the failure while it runs.
    const Picture picture = makePicture(300, 200, kWhite);
    PointFileWriter full("/dev/full");
    EXPECT_THROW(
        scanInto(makePlan(kWhiteTargets, kNormal, {}, 300, 200), { &picture, 200 }, full, false), IoError);
}

TEST(PointFileWriter, HandsLinesOverAtUpdatesOnlyOnceTheFollowTimeHasPassed)
{
    test::TempFolder folder;
    const Picture picture = makePicture(20, 200, kWhite);
    std::vector<std::size_t> seen;
    {
        PointFileWriter writer(folder / "temp.te_", std::chrono::hours(1));
        scanInto(makePlan(kWhiteTargets, kNormal, {}, 20, 200), { &picture, 200 }, writer, false,
            [&](float, std::int32_t) {
                seen.push_back(test::readFile(folder / "temp.te_").size());
                return ScanSurface { &picture, 200 };
            });
        EXPECT_EQ(seen, std::vector<std::size_t>({ 0, 0 })); // no system call at an update
    } // the destructor hands over the rest
    EXPECT_EQ(lineCount(test::readFile(folder / "temp.te_")), 21u * 201u);
}

// A point line is CR LF (but for the first), the two number items and the comma between, whichever
// way the writer spells it.
TEST(PointFileWriter, APointLineIsItsTwoNumberItems)
{
    const double values[] = { 15, -15, 0, -0.0, 7.5, -0.25, 1170, 999999999999999.0, 1e15, -1e15, 1e16,
        1.0 / 3, 123456789012.5, 4294967296.0, -2147483648.0 };
    for (const double x : values)
        for (const double y : values)
            for (const bool first : { true, false }) {
                std::string line = "before";
                appendPointLine(line, first, x, y);
                EXPECT_EQ(
                    line, "before" + std::string(first ? "" : "\r\n") + numberItem(x) + "," + numberItem(y))
                    << x << ", " << y;
            }
}

// The writer keeps each column's x text and each sample's height text: the lines stay those of
// appendPointLine in every order of values, with a height that changes under the same sample (a
// progress update's new picture height), samples past those it keeps, and points written alone,
// one by one and in runs.
TEST(PointFileWriter, KeptTextsGiveTheLinesOfAppendPointLine)
{
    const double values[] = { 15, -15, 0, -0.0, 7.5, -0.25, 1170, 39.2727270126343, 999999999999999.0, 1e15,
        -1e16, 1.0 / 3, 1e-5, -1.5e-300, 1.7976931348623157e308, 123456789012.5 };
    std::mt19937 rng(27);
    const auto pick = [&](auto &from) { return from[rng() % std::size(from)]; };
    for (int round = 0; round < 40; ++round) {
        test::TempFolder folder;
        std::string expected;
        int lines = 0;
        {
            PointFileWriter writer(folder / "temp.te_");
            std::vector<ScanPoint> run;
            const auto handRun = [&] {
                writer.points(run.data(), run.size());
                run.clear();
            };
            const int columns = 1 + static_cast<int>(rng() % 30);
            for (int c = 0; c < columns; ++c) {
                const double x = rng() % 3 == 0 ? pick(values) : 15.0 * (c + round);
                const double base = rng() % 4 == 0 ? pick(values) : 45000.0 + 15.0 * (rng() % 3);
                for (std::int64_t j = rng() % 40, end = j + rng() % 200; j < end; ++j) {
                    const double y = rng() % 20 == 0 ? pick(values) : base - 3.75 * static_cast<double>(j);
                    const std::int64_t sample = rng() % 50 == 0 ? 65536 + j : j;
                    const unsigned how = rng() % 10;
                    if (how >= 4) {
                        run.push_back({ x, y, c, 0, sample });
                        if (rng() % 16 == 0)
                            handRun();
                    } else {
                        handRun();
                        if (how == 0)
                            writer.write(x, y);
                        else
                            writer.point({ x, y, c, 0, sample });
                    }
                    appendPointLine(expected, lines++ == 0, x, y);
                }
                if (rng() % 2)
                    handRun();
            }
            handRun();
        }
        ASSERT_EQ(test::readFile(folder / "temp.te_"), expected) << round;
    }
}

// Random pictures scanned into the point file and into the stream writer (appendPointLine's lines):
// the same bytes at every density and step, with progress updates that change the image height.
TEST(PointFileWriter, ScansWriteTheStreamWritersLines)
{
    std::mt19937 rng(2727);
    for (int round = 0; round < 60; ++round) {
        const int width = 1 + static_cast<int>(rng() % 70), height = 1 + static_cast<int>(rng() % 90);
        std::vector<Pixel> pixels;
        for (int k = static_cast<int>(rng() % 400); k > 0; --k)
            pixels.push_back({ static_cast<int>(rng() % static_cast<unsigned>(width)),
                static_cast<int>(rng() % static_cast<unsigned>(height)), kCurve });
        const Picture picture = makePicture(width, height, kBlack, pixels);
        const TwipsPerPixel twips { static_cast<float>(2 + rng() % 20), static_cast<float>(2 + rng() % 20) };
        ScanPlan plan
            = makePlan(kCurveTargets, std::array { kLow, kNormal, kHigh }[rng() % 3], twips, width, height);
        plan.updateEvery = 1 + static_cast<int>(rng() % 300);
        int imageHeight = height;
        const ScanUpdate update = [&](float, std::int32_t) {
            if (rng() % 3 == 0)
                imageHeight = height + static_cast<int>(rng() % 5);
            return ScanSurface { &picture, imageHeight };
        };
        test::TempFolder folder;
        const std::uint32_t seed = rng();
        ScanResult written;
        {
            PointFileWriter writer(folder / "temp.te_");
            rng.seed(seed);
            imageHeight = height;
            written = colourScan({ plan, { &picture, height } }, writer, update);
            writer.close();
        }
        std::ostringstream stream;
        PointStreamWriter streamed(stream);
        rng.seed(seed);
        imageHeight = height;
        const ScanResult printed = colourScan({ plan, { &picture, height } }, streamed, update);
        EXPECT_EQ(written.points, printed.points) << round;
        ASSERT_EQ(test::readFile(folder / "temp.te_"), stream.str()) << round;
    }
}

// The point lines of a long scan, as the writer joins them.
std::string pointLines(int count)
{
    std::string all;
    for (int i = 0; i < count; ++i)
        appendPointLine(all, i == 0, 15.0 * i, 1170.0 + 7.0 * i);
    return all;
}

// Every piece handed to the system ends at a line end, so a program killed between two pieces
// leaves whole lines; a piece stays inside one page of the file unless it is one line alone, as
// Linux may stop a write at a page boundary when the process is killed during it.
TEST(PointFileWriter, HandsTheSystemOnlyWholeLinesInsideOnePage)
{
    test::TempFolder folder;
    const std::string all = pointLines(60000);
    std::vector<std::string> pieces;
    {
        PointFileWriter writer(folder / "temp.te_", std::chrono::milliseconds(0),
            [&](std::string_view piece) { pieces.emplace_back(piece); });
        std::mt19937 rng(5);
        for (int i = 0; i < 60000; ++i) {
            writer.write(15.0 * i, 1170.0 + 7.0 * i);
            if (rng() % 500 == 0)
                writer.beforeUpdate(); // a progress update, told to follow at once
        }
        writer.close();
    }
    EXPECT_EQ(test::readFile(folder / "temp.te_"), all);
    ASSERT_GT(pieces.size(), 100u);
    std::size_t offset = 0;
    for (const std::string &piece : pieces) {
        offset += piece.size();
        EXPECT_TRUE(offset == all.size() || all.compare(offset, 2, "\r\n") == 0) << offset;
        const bool onePage = (offset - piece.size()) / 4096 == (offset - 1) / 4096;
        const bool oneLine = piece.find("\r\n", 1) == std::string::npos;
        EXPECT_TRUE(onePage || oneLine) << offset;
    }
    EXPECT_EQ(offset, all.size());
}

TEST(PointFileWriter, AProgramKilledBetweenTwoHandOversLeavesWholeLines)
{
    test::TempFolder folder;
    const std::filesystem::path file = folder / "temp.te_";
    const std::string all = pointLines(400000);
    for (const int killAfter : { 1, 7, 40, 133 }) {
        std::filesystem::remove(file);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Killed at once after the system took a piece, with lines still in the buffer.
            int pieces = 0;
            PointFileWriter writer(file, PointFileWriter::kFollowEvery, [&](std::string_view) {
                if (++pieces == killAfter)
                    std::_Exit(0);
            });
            for (int i = 0; i < 400000; ++i)
                writer.write(15.0 * i, 1170.0 + 7.0 * i);
            std::_Exit(1); // not reached
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << killAfter;
        const std::string bytes = test::readFile(file);
        ASSERT_FALSE(bytes.empty()) << killAfter;
        EXPECT_EQ(bytes, all.substr(0, bytes.size())) << killAfter;
        EXPECT_EQ(all.compare(bytes.size(), 2, "\r\n"), 0) << killAfter << ": the file ends inside a line";
    }
}

// The scan walks its grid with precomputed rows; a plain walk over colourAt, one sample at a time,
// must write the same bytes, on odd screens, mismatched image sizes and a picture swapped mid-scan.
TEST(ColourScan, MatchesAPlainSampleBySampleWalk)
{
    struct Swap
    {
        int at = 0;
        int updates = 0;
        const Picture *to = nullptr;
        std::int32_t height = 0;
        ScanSurface surface;
        ScanSurface update()
        {
            if (++updates == at)
                surface = { to, height };
            return surface;
        }
    };
    std::mt19937 rng(7);
    const float screens[] = { 15.0f, 1440.0f / 110, 12.0f, 7.5f, 10.0f, 20.0f, 3.0f };
    const double factors[] = { 0.5, 1, 2 };
    const std::int32_t colours[]
        = { colourValue(250, 250, 250), colourValue(0, 0, 0), colourValue(255, 255, 255) };
    test::TempFolder folder;
    for (int run = 0; run < 400; ++run) {
        auto randomPicture = [&] {
            const int w = static_cast<int>(rng() % 40), h = static_cast<int>(rng() % 40);
            std::vector<std::int32_t> px(static_cast<std::size_t>(w * h));
            for (auto &p : px)
                p = colours[rng() % 3];
            return Picture(w, h, std::move(px));
        };
        const Picture first = randomPicture(), second = randomPicture();
        const TwipsPerPixel twips { screens[rng() % 7], screens[rng() % 7] };
        const double factor = factors[rng() % 3];
        // The box around one colour or another, or the L*a*b* ball round the light grey that takes the
        // white in too.
        const ScanTargets choices[] = { { 250, 5, 250, 5, 250, 5 }, { 255, 1, 255, 1, 255, 1 },
            { 250, 0, 250, 0, 250, 0, MatchRule::Lab, 2.5 } };
        const ScanTargets targets = choices[rng() % 3];
        const std::int32_t width = rng() % 2 ? first.width() : static_cast<std::int32_t>(rng() % 40);
        const std::int32_t height = rng() % 2 ? first.height() : static_cast<std::int32_t>(rng() % 40);
        SCOPED_TRACE(testing::Message() << "run " << run);
        const ScanPlan plan = makePlan(targets, factor, twips, width, height);
        // Half the runs scan inside an area or around exclusions, which may reach past the edges.
        ScanRegion region;
        if (rng() % 2) {
            const auto rect = [&] {
                const int left = static_cast<int>(rng() % 44) - 2, top = static_cast<int>(rng() % 44) - 2;
                return PixelRect { left, top, left + static_cast<int>(rng() % 20),
                    top + static_cast<int>(rng() % 20) };
            };
            if (rng() % 2)
                region.area = rect();
            for (auto n = rng() % 3; n > 0; --n)
                region.exclusions.push_back(rect());
        }

        Swap swap { static_cast<int>(rng() % 4), 0, &second, static_cast<std::int32_t>(rng() % 40),
            { &first, height } };
        PointFileWriter writer(folder / "temp.te_");
        const ScanResult result = colourScan(
            { plan, swap.surface, region }, writer, [&](float, std::int32_t) { return swap.update(); });
        writer.close();

        std::string expected;
        std::int32_t points = 0;
        int counter = 0, updates = 0;
        const Picture *picture = &first;
        std::int32_t liveHeight = height;
        const ColourBands bands = ColourBands::from(targets);
        for (float x = 0; static_cast<double>(x) <= plan.columnEnd; x += plan.columnStep)
            for (float y = 0; static_cast<double>(y) <= plan.rowEnd; y += plan.rowStep) {
                if (++counter > twips.x * 100.0f) {
                    if (++updates == swap.at) {
                        picture = &second;
                        liveHeight = swap.height;
                    }
                    counter = 0;
                }
                if (bands.matches(picture->colourAt(x, y, twips))
                    && region.allows(static_cast<int>(twips.columnAt(x)), static_cast<int>(twips.rowAt(y)))) {
                    if (++points != 1)
                        expected += "\r\n";
                    expected
                        += numberItem(x) + "," + numberItem(static_cast<double>(twips.y) * liveHeight - y);
                }
            }
        EXPECT_EQ(result.end, ScanEnd::Finished);
        EXPECT_EQ(result.points, points);
        ASSERT_EQ(test::readFile(folder / "temp.te_"), expected);
    }
}

// The walk reads the picture in strips of columns, row by row, and tests each pixel once. The
// same plain walk must agree on wide pictures whose strips a swap cuts through (also a picture of
// the same size but other pixels), with a point limit that falls inside a strip, and with regions.
// `runs` random pictures up to `maxWidth` wide and `maxHeight` tall, each scanned and walked
// plainly; with `areas`, half the runs scan inside an area as well.
void expectPlainWalksAgree(unsigned seed, int runs, int maxWidth, bool areas, int maxHeight = 60)
{
    std::mt19937 rng(seed);
    const float screens[] = { 15.0f, 1440.0f / 110, 12.0f, 7.5f, 20.0f, 3.0f };
    const double factors[] = { 0.5, 1, 2 };
    const std::int32_t colours[]
        = { colourValue(250, 250, 250), colourValue(0, 0, 0), colourValue(255, 255, 255) };
    const auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    test::TempFolder folder;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        const int w = below(maxWidth), h = below(maxHeight);
        // Sparse matches in places, dense in others, so runs of matches cross rows and strips.
        const auto randomPicture = [&](int width, int height) {
            const unsigned dense = rng() % 4;
            std::vector<std::int32_t> px(static_cast<std::size_t>(width * height));
            for (auto &p : px)
                p = colours[rng() % 8 <= dense ? rng() % 3 : 1];
            return Picture(width, height, px);
        };
        const Picture first = randomPicture(w, h);
        const Picture second
            = rng() % 2 ? randomPicture(w, h) : randomPicture(below(maxWidth), below(maxHeight));
        const TwipsPerPixel twips { screens[rng() % 6], screens[rng() % 6] };
        // The box around one colour or another, or the L*a*b* ball round the light grey that takes the
        // white in too.
        const ScanTargets choices[] = { { 250, 5, 250, 5, 250, 5 }, { 255, 1, 255, 1, 255, 1 },
            { 250, 0, 250, 0, 250, 0, MatchRule::Lab, 2.5 } };
        const ScanTargets targets = choices[rng() % 3];
        ScanPlan plan = makePlan(targets, factors[rng() % 3], twips, w, h);
        if (rng() % 2)
            plan.pointLimit = static_cast<std::int32_t>(rng() % 300);
        ScanRegion region;
        if (rng() % 3 == 0) {
            const int left = below(maxWidth) - 2, top = below(maxHeight) - 2;
            region.exclusions.push_back(
                { left, top, left + static_cast<int>(rng() % 80), top + static_cast<int>(rng() % 30) });
        }
        if (areas && rng() % 2) {
            const int left = below(maxWidth) - 2, top = below(maxHeight) - 2;
            region.area = PixelRect { left, top, left + below(maxWidth), top + below(maxHeight) };
        }
        const int swapAt = static_cast<int>(rng() % 6);
        const std::int32_t swapHeight = second.height();

        int updates = 0;
        ScanSurface surface { &first, h };
        PointFileWriter writer(folder / "temp.te_");
        const ScanResult result = colourScan({ plan, surface, region }, writer, [&](float, std::int32_t) {
            if (++updates == swapAt)
                surface = { &second, swapHeight };
            return surface;
        });
        writer.close();

        std::string expected;
        std::int32_t points = 0;
        int counter = 0, plainUpdates = 0;
        const Picture *picture = &first;
        std::int32_t liveHeight = h;
        ScanEnd end = ScanEnd::Finished;
        for (float x = 0; end == ScanEnd::Finished && static_cast<double>(x) <= plan.columnEnd;
             x += plan.columnStep)
            for (float y = 0; static_cast<double>(y) <= plan.rowEnd; y += plan.rowStep) {
                if (++counter >= plan.updateEvery) {
                    if (++plainUpdates == swapAt) {
                        picture = &second;
                        liveHeight = swapHeight;
                    }
                    counter = 0;
                }
                if (points > plan.pointLimit) {
                    end = ScanEnd::Limit;
                    break;
                }
                if (plan.bands.matches(picture->colourAt(x, y, twips))
                    && region.allows(static_cast<int>(twips.columnAt(x)), static_cast<int>(twips.rowAt(y)))) {
                    if (++points != 1)
                        expected += "\r\n";
                    expected
                        += numberItem(x) + "," + numberItem(static_cast<double>(twips.y) * liveHeight - y);
                }
            }
        EXPECT_EQ(result.end, end);
        EXPECT_EQ(result.points, points);
        ASSERT_EQ(test::readFile(folder / "temp.te_"), expected);
    }
}

TEST(ColourScan, MatchesAPlainWalkAcrossStripsSwapsAndLimits)
{
    expectPlainWalksAgree(11, 300, 200, false);
}

// Whole strips of 256 columns and the part strip after them, with areas and exclusions cutting
// across the 64-column words the strip test keeps its matches in.
TEST(ColourScan, MatchesAPlainWalkOnPicturesSeveralStripsWide)
{
    expectPlainWalksAgree(13, 80, 700, true);
}

// Where the scan samples most rows, whole rows are tested a few at a time as the walk goes down a
// column: tall pictures, so that progress updates, swaps and the point limit fall between them.
TEST(ColourScan, MatchesAPlainWalkOnTallPictures)
{
    expectPlainWalksAgree(17, 40, 600, true, 400);
}

} // namespace
} // namespace perimo
