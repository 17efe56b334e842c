// perimo-cli's curves and trace through its executable: several curves in one pass, the trace table
// in pixels and in axis units, each curve's own exports, and the curve options' usage errors.
#include "cli/cli_process.h"
#include "image/picture_files.h"
#include "support/temp_folder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace perimo {
namespace {

using test::readFile;

// The tests spell these same numbers out in their --curve and --colour arguments (220,20,20 and
// 20,40,210), so a colour changed here has to be changed there too.
const QColor kRed(220, 20, 20);
const QColor kBlue(20, 40, 210);
// Rows count downwards, so this wave runs between rows 25 and 95 of the picture and is topmost
// near x = 118. That leaves row 8 free for the legend swatch.
const std::function<double(double)> kWave = [](double x) { return 60 + 35 * std::sin(x / 25); };
// The row falls as x grows, from 105.5 at x = 10 to 15.5 at x = 210, so the line climbs on the
// screen and meets the wave on its way.
const std::function<double(double)> kRise = [](double x) { return 110 - 0.45 * x; };

// A red wave and a blue line that cross it, anti-aliased, with a red legend swatch above the wave.
QImage crossingCurves()
{
    QImage image(220, 130, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels. Without the fill, leftover memory could hold colours
    // that a scan picks up.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The order matters: red is drawn first and blue second, so blue covers red where they cross.
    // The trace test expects flags on curve 1 for that reason.
    for (const auto &[f, colour] : { std::pair { kWave, kRed }, std::pair { kRise, kBlue } }) {
        QPainterPath path;
        path.moveTo(10, f(10));
        // Steps of 0.5 are exact in binary, so x reaches 210 itself and the path spans 10 to 210,
        // which is 200 pixel columns.
        for (double x = 10.5; x <= 210; x += 0.5)
            path.lineTo(x, f(x));
        // A flat cap ends the stroke at the path's last point. A square or round cap would
        // lengthen both ends and shift the extents the tests count on.
        p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(path);
    }
    p.setPen(QPen(kRed, 2, Qt::SolidLine, Qt::FlatCap));
    // Two pixels wide around y = 8 and flat at its ends, the swatch fills rows 7 and 8 from column
    // 150 to 165. The left-out span is checked against that start.
    p.drawLine(QPointF(150, 8), QPointF(166, 8));
    return image;
}

// The drawn row at a pixel column: painter coordinates put pixel centres half a pixel in.
double drawnRow(const std::function<double(double)> &f, double column)
{
    // The centre of column 10 is at painter x = 10.5. For the blue line that gives 110 - 0.45 *
    // 10.5 = 105.275, and taking off the half pixel again gives row 104.775.
    return f(column + 0.5) - 0.5;
}

// One line of the trace table, with the fields in the order of its header. The coordinates are
// doubles because the same table may be in pixels or in axis units.
struct TraceRowText
{
    int curve;
    double x, y, sigmaX, sigmaY;
    // Empty when the line ends after the fifth comma.
    std::string flags;
};

// Splits a trace table into its header and its rows. The header is written through the pointer,
// which must not be null; an empty table gives an empty header and no rows.
std::vector<TraceRowText> traceRows(const std::string &table, std::string *header)
{
    std::istringstream in(table);
    std::getline(in, *header);
    std::vector<TraceRowText> rows;
    for (std::string line; std::getline(in, line);) {
        TraceRowText r {};
        // Zeroed, so that a row without flags yields an empty string when sscanf leaves the buffer
        // untouched. The 63 in the format keeps one byte for the terminator.
        char flags[64] = {};
        const int read = std::sscanf(
            line.c_str(), "%d,%lf,%lf,%lf,%lf,%63s", &r.curve, &r.x, &r.y, &r.sigmaX, &r.sigmaY, flags);
        // sscanf returns 6 with flags and 5 without, since %s cannot match nothing. A smaller
        // count is a malformed line: it fails the test here but is still added to the rows.
        EXPECT_GE(read, 5) << line;
        r.flags = flags;
        rows.push_back(r);
    }
    return rows;
}

// googletest builds a new fixture for each test, so every test has its own TempFolder member and
// its own fig.png. Outputs named relatively in the arguments are read back from that folder.
struct PerimoCliTraceTest : testing::Test
{
    test::TempFolder folder;

    test::CliRun cli(const QStringList &arguments) const
    {
        return test::runPerimoCli(arguments, folder.path());
    }
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // picture.
    void SetUp() override { ASSERT_TRUE(test::saveImage(crossingCurves(), folder / "fig.png", "png")); }
};

TEST_F(PerimoCliTraceTest, EveryCurveIsTracedInOnePassAndACurveWithoutTrackIsToldAndLeftOut)
{
    // The three curves take their tolerances in different ways: the first has none of its own and
    // falls back on -t 60, the others carry 60 and 30 after the colon. Nothing green is drawn, so
    // the third finds no line.
    const test::CliRun run = cli({ "--curve", "220,20,20", "--curve", "20,40,210:60", "--curve",
        "20,160,20:30", "-t", "60", "--trace", "t.csv", "--json", "fig.png" });
    EXPECT_EQ(run.exitCode, 0) << "a curve without a line is told, as one without points, and no failure";
    EXPECT_EQ(run.err, "perimo-cli: fig.png: 曲線 3: 線が見つかりませんでした。トレースには書きません\n");
    std::string header;
    const std::vector<TraceRowText> rows = traceRows(readFile(folder / "t.csv"), &header);
    EXPECT_EQ(header, "curve,x,y,sigma_x,sigma_y,flags");
    std::map<int, std::vector<TraceRowText>> byCurve;
    for (const TraceRowText &r : rows) {
        // Checked before the row is inserted: rbegin() is then the highest curve number seen so
        // far, and a row of curve 1 after one of curve 2 would fail. The empty() test guards the
        // first row, when rbegin() must not be dereferenced.
        EXPECT_TRUE(byCurve.empty() || r.curve >= byCurve.rbegin()->first) << "ordered by curve";
        byCurve[r.curve].push_back(r);
    }
    ASSERT_EQ(byCurve.size(), 2u) << "nothing for the missing third curve";
    for (const auto &[curve, f] : { std::pair { 1, kWave }, std::pair { 2, kRise } }) {
        const std::vector<TraceRowText> &points = byCurve[curve];
        // One row per column along the curve, across the crossing, none from the swatch.
        ASSERT_GE(points.size(), 195u) << curve;
        // The step between neighbours must be exactly one column, so a gap at a crossing or a
        // doubled column fails. A point taken from the swatch would fail the row check, as the
        // wave is some 40 rows below it there.
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i > 0)
                EXPECT_EQ(points[i].x, points[i - 1].x + 1) << curve;
            EXPECT_NEAR(points[i].y, drawnRow(f, points[i].x), 1.2) << curve << " at " << points[i].x;
            EXPECT_GT(points[i].sigmaY, 0);
        }
    }
    // The blue line is drawn over the red one: the red's points beneath it say so.
    EXPECT_TRUE(std::any_of(byCurve[1].begin(), byCurve[1].end(), [](const TraceRowText &r) {
        return r.flags.find("junction") != std::string::npos || r.flags.find("bridged") != std::string::npos;
    }));

    // The table goes to t.csv, which leaves standard output to the JSON alone. Text that does not
    // parse would give an empty object, and the checks below would then fail.
    const QJsonObject line = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    EXPECT_EQ(line["outputs"].toObject()["trace"].toString(), "t.csv");
    const QJsonArray curves = line["curves"].toArray();
    // Three entries although the table has two curves: the one without a line keeps its place in
    // the JSON, so index and curve number stay in step (index 0 is curve 1).
    ASSERT_EQ(curves.size(), 3);
    EXPECT_EQ(curves[0].toObject()["colour"].toArray(), (QJsonArray { 220, 20, 20 }));
    const QJsonObject red = curves[0].toObject()["trace"].toObject();
    EXPECT_EQ(red["points"].toInt(), static_cast<int>(byCurve[1].size()));
    EXPECT_EQ(red["tracks"].toArray().size(), 1);
    ASSERT_EQ(red["leftOut"].toArray().size(), 1) << "the swatch";
    EXPECT_NEAR(red["leftOut"].toArray()[0].toArray()[0].toInt(), 150, 1);
    EXPECT_TRUE(curves[2].toObject()["trace"].toObject()["tracks"].toArray().isEmpty());
    EXPECT_EQ(curves[2].toObject()["message"].toString(),
        QStringLiteral("線が見つかりませんでした。トレースには書きません"));
}

// A name after '=' may hold commas, colons and '='; the messages and the JSON line give it, the trace's
// curve column keeps the number, and a saved project brings the names back.
TEST_F(PerimoCliTraceTest, ACurveGivenANameIsToldByItAndKeepsItInTheJsonLineAndTheProject)
{
    // The curve that finds nothing stands in the middle here, so the table must go from 1 to 3
    // without renumbering. Its name holds a second '=', which shows that the name starts after the
    // first one.
    const QStringList curves { "--curve", "220,20,20=波", "--curve", "20,160,20:30=緑, a:b=c", "--curve",
        "20,40,210:60", "-t", "60" };
    const test::CliRun run
        = cli(curves + QStringList { "--trace", "t.csv", "--json", "--save-project", "n.perimo", "fig.png" });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err,
        "perimo-cli: fig.png: 曲線 2「緑, a:b=c」: 線が見つかりませんでした。トレースには書きません\n");
    // Gives "-" for a curve whose entry has no name key at all, which tells a missing name from an
    // empty one.
    const auto names = [](const std::string &out) {
        QStringList found;
        for (const QJsonValue &c :
            QJsonDocument::fromJson(QByteArray::fromStdString(out)).object()["curves"].toArray())
            found << (c.toObject().contains("name") ? c.toObject()["name"].toString() : QStringLiteral("-"));
        return found;
    };
    EXPECT_EQ(names(run.out), (QStringList { "波", "緑, a:b=c", "-" }));
    const std::string table = readFile(folder / "t.csv");
    EXPECT_EQ(table.find("波"), std::string::npos);
    // The leading newline ties the match to the start of a row, so a 3 inside a coordinate cannot
    // satisfy it.
    EXPECT_NE(table.find("\n3,"), std::string::npos);

    // No picture, colour or tolerance is given: they have to come from the project. The trace goes
    // to p.csv so that t.csv's content, read above, can be compared with it byte for byte.
    const test::CliRun again = cli({ "--project", "n.perimo", "--trace", "p.csv", "--json" });
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.err.find("曲線 2「緑, a:b=c」: "), std::string::npos) << again.err;
    EXPECT_EQ(names(again.out), names(run.out));
    EXPECT_EQ(readFile(folder / "p.csv"), table);
    // The markers are the first curve's, told by its name too.
    const test::CliRun markers = cli({ "--curve", "220,20,20:60=波", "--markers", "m.csv", "fig.png" });
    EXPECT_EQ(markers.exitCode, 0);
    EXPECT_NE(markers.err.find("曲線 1「波」に記号 (マーカー) が見つかりませんでした"), std::string::npos)
        << markers.err;
}

// A colour the picture does not hold: every output finds nothing, tells so and writes nothing (the raw
// points an empty file, as the windows' 出力 does), and none of them is a failure.
TEST_F(PerimoCliTraceTest, NothingFoundIsToldAndIsNoFailureWhateverTheOutput)
{
    struct Case
    {
        const char *name;
        QStringList outputs;
        const char *told; // on standard error, after the picture's name
    };
    const Case cases[] = {
        { "raw", { "--raw", "out" }, "点がありませんでした" },
        { "averaged", { "--averaged", "out" }, "点がありませんでした。平均化した出力は書きません" },
        { "converted", { "--converted", "out", "--range", "0,1,0,1" },
            "点がありませんでした。平均化した出力は書きません" },
        { "trace", { "--trace", "out" }, "線が見つかりませんでした。トレースには書きません" },
        { "markers", { "--markers", "out" },
            "曲線 1 に記号 (マーカー) が見つかりませんでした。マーカーの出力は書きません" },
    };
    for (const Case &c : cases) {
        // All cases write to the same name. The raw case leaves a file behind, and without this
        // the next case would find it and fail the existence check at the end of the loop.
        std::filesystem::remove(folder / "out");
        // No drawn pixel comes near this colour. The blue line's own blue is 210, and where its
        // edge fades to white far enough to reach 250, its red has risen to about 229, not 1.
        const test::CliRun run
            = cli(QStringList { "-c", "1,2,250", "-t", "2", "--json", "fig.png" } + c.outputs);
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.err, std::string("perimo-cli: fig.png: ") + c.told + "\n") << c.name;
        const QJsonObject line = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
        EXPECT_EQ(line["outcome"].toString(), QStringLiteral("no-points")) << c.name;
        EXPECT_FALSE(line.contains("refused")) << c.name << ": " << run.out;
        EXPECT_EQ(std::filesystem::exists(folder / "out"), c.outputs[0] == "--raw") << c.name;
    }
}

TEST_F(PerimoCliTraceTest, EachCurveHasTheExportsAColourScanOfItWrites)
{
    // Curve 1 takes 60 from -t, while curve 2's own 50 overrides it. {name} becomes the picture's
    // name without its extension and {curve} the number, giving fig-1.te_ and av2.csv for
    // instance.
    const test::CliRun both = cli({ "--curve", "220,20,20", "--curve", "20,40,210:50", "-t", "60", "--raw",
        "{name}-{curve}.te_", "--averaged", "av{curve}.csv", "--json", "fig.png" });
    ASSERT_EQ(both.exitCode, 0) << both.err;
    const QJsonArray curves
        = QJsonDocument::fromJson(QByteArray::fromStdString(both.out)).object()["curves"].toArray();
    ASSERT_EQ(curves.size(), 2);
    for (const auto &[curve, colour, tolerance] :
        { std::tuple { 1, "220,20,20", "60" }, std::tuple { 2, "20,40,210", "50" } }) {
        const std::string n = std::to_string(curve);
        // Scans the same picture for one colour, with the tolerance that curve had in the joint
        // run. The files one.te_ and one.csv are written anew on each pass, so the exit code is
        // asserted before they are compared.
        const test::CliRun one = cli(
            { "--colour", colour, "-t", tolerance, "--raw", "one.te_", "--averaged", "one.csv", "fig.png" });
        ASSERT_EQ(one.exitCode, 0) << one.err;
        EXPECT_EQ(readFile(folder / ("fig-" + n + ".te_")), readFile(folder / "one.te_")) << curve;
        EXPECT_EQ(readFile(folder / ("av" + n + ".csv")), readFile(folder / "one.csv")) << curve;
        const QJsonObject summary = curves[curve - 1].toObject();
        EXPECT_EQ(
            summary["outputs"].toObject()["averaged"].toString(), QString::fromStdString("av" + n + ".csv"));
        // Keeps the comparisons above from passing on two equally empty results.
        EXPECT_GT(summary["points"].toInt(), 100);
    }
}

TEST_F(PerimoCliTraceTest, TheTraceIsInAxisUnitsWhenACalibrationIsGiven)
{
    // x = column / 20 and y = (100 - row) / 20: the uncertainties scale by 1/20 too.
    const QStringList red = { "--colour", "220,20,20", "-t", "60", "--trace", "-" };
    std::string header;
    // Each entry is a pixel position and its value: two for x, then two for y. 200 columns span 10
    // units and 100 rows span 5, so both scales are 1/20. Column 100 becomes 5, and row 40 becomes
    // (100 - 40) / 20 = 3.
    const test::CliRun axes
        = cli(red + QStringList { "--axes", "0,100=0,200,100=10,0,100=0,0,0=5", "fig.png" });
    ASSERT_EQ(axes.exitCode, 0) << axes.err;
    const test::CliRun pixels = cli(red + QStringList { "fig.png" });
    const std::vector<TraceRowText> inAxes = traceRows(axes.out, &header);
    const std::vector<TraceRowText> inPixels = traceRows(pixels.out, &header);
    // The loop indexes both tables with one counter, so their lengths must agree, and an empty
    // pair would let it pass without checking anything.
    ASSERT_EQ(inAxes.size(), inPixels.size());
    ASSERT_FALSE(inAxes.empty());
    // A step of 17 samples about a dozen points spread over the curve's 200 columns.
    for (std::size_t i = 0; i < inAxes.size(); i += 17) {
        EXPECT_NEAR(inAxes[i].x, inPixels[i].x / 20, 1e-6);
        EXPECT_NEAR(inAxes[i].y, (100 - inPixels[i].y) / 20, 1e-6);
        EXPECT_NEAR(inAxes[i].sigmaX, inPixels[i].sigmaX / 20, 1e-3);
        EXPECT_NEAR(inAxes[i].sigmaY, inPixels[i].sigmaY / 20, 1e-3);
        EXPECT_EQ(inAxes[i].flags, inPixels[i].flags);
    }
    // A range puts the traced extent on its ends, as the converted table's does.
    const test::CliRun range = cli(red + QStringList { "--range", "0,1,10,20", "fig.png" });
    const std::vector<TraceRowText> inRange = traceRows(range.out, &header);
    ASSERT_FALSE(inRange.empty());
    // Rows run from left to right, so the first and last hold the ends of the x extent and must
    // land on 0 and 1. The y ends, 10 and 20, may lie anywhere between and are not checked.
    EXPECT_DOUBLE_EQ(inRange.front().x, 0);
    EXPECT_DOUBLE_EQ(inRange.back().x, 1);
}

TEST_F(PerimoCliTraceTest, ColumnsFullOfSpeckleAreToldAsNoiseAndOnlyThen)
{
    // Below the figure, twelve columns of 140 specks each: more than any figure's curve draws.
    QImage image(220, 560, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The temporary painter is destroyed at the end of this statement, so it is no longer active
    // on the image when setPixel writes to it below.
    QPainter(&image).drawImage(0, 0, crossingCurves());
    // Rows 140, 143, ... 557 make 140 specks in each of columns 100 to 111. The two white rows
    // between them keep them separate, and they start below the 130 rows of the figure.
    for (int c = 100; c < 112; ++c)
        for (int r = 140; r < 560; r += 3)
            image.setPixel(c, r, kRed.rgb());
    ASSERT_TRUE(test::saveImage(image, folder / "speckle.png", "png"));
    const QStringList red = { "--colour", "220,20,20", "-t", "60", "--trace", "t.csv", "--json" };
    const test::CliRun run = cli(red + QStringList { "speckle.png" });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.err, "perimo-cli: speckle.png: 線の多すぎる 12 列はノイズとしてトレースに入れませんでした\n");
    const QJsonObject curve
        = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object()["curves"][0].toObject();
    EXPECT_EQ(curve["trace"].toObject()["noisyColumns"].toInt(), 12) << run.out;
    // In a picture without such columns the JSON must not mention noise at all, not even as a
    // count of zero.
    const test::CliRun clean = cli(red + QStringList { "fig.png" });
    EXPECT_EQ(clean.out.find("noisy"), std::string::npos) << clean.out;
}

TEST_F(PerimoCliTraceTest, ALongStretchLeftOutOfTheCurveIsToldAndNamedOnlyThen)
{
    // Beyond the wave's end, a level red line 40 columns long, far from where the wave leads: not
    // the curve, left out, and too long to leave out without a word (the wave's swatch is not).
    QImage image(300, 130, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawImage(0, 0, crossingCurves());
    // Fills columns 245 to 284 and rows 118 and 119. The wave ends at x = 210 near row 90 and is
    // climbing there, so its course leads away from this line.
    p.fillRect(QRect(245, 118, 40, 2), kRed);
    // Ends the painting before the image is saved, while the painter object itself is still in
    // scope.
    p.end();
    ASSERT_TRUE(test::saveImage(image, folder / "stretch.png", "png"));
    const QStringList red = { "--colour", "220,20,20", "-t", "60", "--trace", "t.csv", "--json" };
    const test::CliRun run = cli(red + QStringList { "stretch.png" });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
        "perimo-cli: stretch.png: 40 列の線は曲線につながらず、トレースから外しました (leftOut "
        "に列があります)\n");
    const QJsonArray leftOut = QJsonDocument::fromJson(QByteArray::fromStdString(run.out))
                                   .object()["curves"][0]
                                   .toObject()["trace"]
                                   .toObject()["leftOut"]
                                   .toArray();
    // The swatch may be in the list as well, so the span is searched for rather than expected at
    // an index. Both ends are inclusive: 245 + 40 - 1 = 284.
    EXPECT_TRUE(std::any_of(leftOut.begin(), leftOut.end(), [](const QJsonValue &span) {
        return span.toArray()[0].toInt() == 245 && span.toArray()[1].toInt() == 284;
    })) << run.out;
    // The swatch is left out of this trace too, but at 16 columns it must not cause a message.
    const test::CliRun clean = cli(red + QStringList { "fig.png" });
    EXPECT_EQ(clean.err, "") << clean.out;
}

TEST_F(PerimoCliTraceTest, CurveOptionsThatCannotBeRunAreUsageErrors)
{
    // Pairs of arguments and the message they must cause, without the program's prefix and the
    // usage line, which the loop adds. The curve arguments holding '=' expect the wording that
    // mentions the name.
    const std::vector<std::pair<QStringList, std::string>> cases = {
        { { "--curve", "1,2,3", "--colour", "1,2,3", "-t", "5" }, "--curve と --colour は一緒に使えません" },
        { { "--curve", "1,2,3", "--pick", "1,1", "-t", "5" }, "--curve と --pick は一緒に使えません" },
        { { "--curve", "1,2", "-t", "5" },
            "--curve には R,G,B か R,G,B:T (T は 1 個か 3 個の値) を指定してください: 1,2" },
        { { "--curve", "1,2,3:4,5" },
            "--curve には R,G,B か R,G,B:T (T は 1 個か 3 個の値) を指定してください: 1,2,3:4,5" },
        { { "--curve", "1,2,x:4" },
            "--curve には R,G,B か R,G,B:T (T は 1 個か 3 個の値) を指定してください: 1,2,x:4" },
        { { "--curve", "1,2,3:4=" },
            "--curve には R,G,B[:T][=名前] (T は 1 個か 3 個の値、名前は空でない文字列) を指定してください: "
            "1,2,3:4=" },
        { { "--curve", "1,2=x" },
            "--curve には R,G,B[:T][=名前] (T は 1 個か 3 個の値、名前は空でない文字列) を指定してください: "
            "1,2=x" },
        { { "--curve", "1,2,256:4" }, "--curve の各成分は 0 から 255 までにしてください: 1,2,256:4" },
        { { "--curve", "1,2,3:4,-1,4" }, "--curve の許容範囲は 0 以上にしてください: 1,2,3:4,-1,4" },
        { { "--curve", "1,2,3:4", "--curve", "4,5,6" },
            "許容範囲を --tolerance か --settings で指定してください" },
        { { "--curve", "1,2,3:4", "--curve", "4,5,6:4", "--averaged", "same.csv" },
            "曲線が複数のとき、--averaged のファイル名には {curve} が要ります: same.csv" },
        { { "--curve", "1,2,3:4", "--trace", "t{curve}.csv", "--raw", "t1.csv" },
            "出力が同じファイルに重なります: t1.csv" },
        { { "--curve", "1,2,3:4", "--trace", "t.csv", "fig.png" },
            "画像が複数のとき、--trace のファイル名には {name} か {n} が要ります: t.csv" },
        { { "--colour", "1,2,3", "-t", "4", "--range", "0,1,0,1", "--raw", "x" },
            "--range は --converted と一緒に使います" },
    };
    for (const auto &[arguments, message] : cases) {
        QStringList all = arguments;
        // Gives a case an output when it has neither of these, so that it fails for its own
        // reason. The --range case must stay without a trace: --range is accepted together with
        // --trace, as the axis units test shows, and the expected error would not come.
        if (!arguments.contains("--trace") && !arguments.contains("--raw"))
            all << "--trace"
                << "x.csv";
        // The case that already names fig.png gets it a second time here, which makes two pictures
        // and brings out the demand for {name} or {n}.
        const test::CliRun run = cli(all << "fig.png");
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.err, "perimo-cli: " + message + "\n使い方: perimo-cli [オプション] 画像...\n")
            << arguments.join(' ').toStdString();
    }
}

// A device such as /dev/null takes every output written to it, one after the other: outputs a
// script does not want can all be sent there.
TEST_F(PerimoCliTraceTest, OutputsSentToTheSameDeviceDoNotOverlap)
{
    // Three outputs share one path, which for an ordinary file is the overlap error expected in
    // the usage test. Here the run must succeed without a word.
    const test::CliRun run = cli({ "--colour", "220,20,20", "-t", "60", "--trace", "/dev/null", "--averaged",
        "/dev/null", "--raw", "/dev/null", "fig.png" });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

} // namespace
} // namespace perimo
