// perimo-cli --markers through its executable: one row per symbol in pixels or axis units, the
// clicked symbol, the report of a picture without symbols, and the JSON line's count.
#include "cli/cli_process.h"
#include "image/picture_files.h"
#include "support/temp_folder.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <gtest/gtest.h>
#include <sstream>

namespace perimo {
namespace {

using test::readFile;
using test::runPerimoCli;

// Both the brush of the drawn symbols and the colour that kBlue searches for, so the two must
// change together: 31,119,180 here and in kBlue's text.
const QColor kSymbolColour(31, 119, 180);
const QStringList kBlue = { "--colour", "31,119,180", "--tolerance", "60" };

// Filled circles of 9 px at the given centres (pixel centres at whole numbers), anti-aliased.
QImage circles(const std::vector<QPointF> &centres, int width = 200, int height = 100)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSymbolColour);
    // Centre 20 is drawn at 20.5 with a radius of 4.5, so it covers 16 to 25, which is columns 16
    // to 24: nine whole pixels around column 20. Without the shift each expected centre would be
    // half a pixel off, more than the 0.3 the tests allow.
    for (const QPointF &c : centres)
        painter.drawEllipse(c + QPointF(0.5, 0.5), 4.5, 4.5); // Qt's pixel centres are at halves
    return image;
}

// One line of the markers table with its numbers parsed. The curve and the flags stay text, so
// that an empty flags field can be told from a value.
struct Row
{
    std::string curve;
    double x = 0, y = 0, sx = 0, sy = 0;
    int size = 0;
    std::string flags;
};

// Parses a whole markers table. A wrong or missing header is reported but doesn't stop the
// parsing, so empty text gives one failure and no rows. A numeric field that is empty or not a
// number makes std::stod or std::stoi throw, which fails the test.
std::vector<Row> rows(const std::string &csv)
{
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "curve,x,y,sigma_x,sigma_y,size,flags");
    std::vector<Row> out;
    while (std::getline(in, line)) {
        Row r;
        std::istringstream fields(line);
        // Fresh strings for every line: the flags are usually empty, and a read that finds nothing
        // more must not leave the previous line's value behind.
        std::string f[7];
        for (std::string &field : f)
            std::getline(fields, field, ',');
        r = { f[0], std::stod(f[1]), std::stod(f[2]), std::stod(f[3]), std::stod(f[4]), std::stoi(f[5]),
            f[6] };
        out.push_back(r);
    }
    return out;
}

// GoogleTest builds a new fixture for every test, so names such as a.png and m.csv can be reused
// without one test seeing another's files.
struct PerimoCliMarkersTest : testing::Test
{
    test::TempFolder folder;
    // The order matters: columns ascend, and the tests compare row i of the table with centre i.
    // The last centre is both the rightmost and the lowest, which the --range checks rely on.
    const std::vector<QPointF> centres { { 20, 30 }, { 60, 50 }, { 100, 40 }, { 140, 70 } };

    // The program is given the temporary folder along with its arguments, so the plain file names
    // in them are the ones the tests then look up under folder.
    test::CliRun cli(const QStringList &arguments) const { return runPerimoCli(arguments, folder.path()); }
    // Returns void because ASSERT_TRUE needs it. A failed assertion leaves only this helper, not
    // the test that called it, so the message carries the picture's name.
    void save(const QImage &image, const std::string &name) const
    {
        ASSERT_TRUE(test::saveImage(image, folder / name, "png")) << name;
    }
};

TEST_F(PerimoCliMarkersTest, OneRowPerSymbolInPixelsOrAxisUnits)
{
    save(circles(centres), "a.png");
    const test::CliRun pixels = cli(kBlue + QStringList { "--markers", "m.csv", "--quiet", "a.png" });
    ASSERT_EQ(pixels.exitCode, 0) << pixels.err;
    const std::string bytes = readFile(folder / "m.csv");
    // Lines end in a bare newline. A carriage return would also end up in the last field, the
    // flags, when rows() splits the text.
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    const std::vector<Row> found = rows(bytes);
    // An assertion rather than an expectation, because the loop below indexes found by the number
    // of centres.
    ASSERT_EQ(found.size(), centres.size());
    for (std::size_t i = 0; i < centres.size(); ++i) {
        EXPECT_EQ(found[i].curve, "1");
        EXPECT_NEAR(found[i].x, centres[i].x(), 0.3);
        EXPECT_NEAR(found[i].y, centres[i].y(), 0.3);
        EXPECT_GT(found[i].sx, 0);
        EXPECT_NEAR(found[i].size, 9, 1);
        EXPECT_EQ(found[i].flags, "");
    }

    // x = column, y = 100 - row, through the reference points; the range by the markers' extent.
    const test::CliRun axes = cli(
        kBlue + QStringList { "--markers", "-", "--axes", "0,100=0,100,100=100,0,100=0,0,0=100", "a.png" });
    ASSERT_EQ(axes.exitCode, 0) << axes.err;
    const std::vector<Row> mapped = rows(axes.out);
    ASSERT_EQ(mapped.size(), centres.size());
    for (std::size_t i = 0; i < centres.size(); ++i) {
        EXPECT_NEAR(mapped[i].x, found[i].x, 1e-9);
        EXPECT_NEAR(mapped[i].y, 100 - found[i].y, 1e-9);
        // One axis unit is one pixel here, so the spread keeps its size, and turning the y axis
        // over must not make it negative.
        EXPECT_NEAR(mapped[i].sy, found[i].sy, 1e-9);
    }
    const test::CliRun range = cli(kBlue + QStringList { "--markers", "-", "--range", "0,1,0,1", "a.png" });
    ASSERT_EQ(range.exitCode, 0) << range.err;
    const std::vector<Row> scaled = rows(range.out);
    ASSERT_EQ(scaled.size(), centres.size());
    // The outermost markers define the range, so they must land on its ends themselves, with no
    // pixel tolerance.
    EXPECT_DOUBLE_EQ(scaled.front().x, 0);
    EXPECT_DOUBLE_EQ(scaled.back().x, 1);
    EXPECT_DOUBLE_EQ(scaled.back().y, 0); // the lowest marker
}

TEST_F(PerimoCliMarkersTest, PickChoosesTheSymbolAndItsColour)
{
    QImage image = circles(centres);
    {
        // Small squares of the same colour outnumber the circles.
        QPainter painter(&image);
        // Eight squares against four circles, at columns 10 to 150 in steps of 20. They start at
        // row 90, clear of the lowest circle, which ends at row 74.
        for (int k = 0; k < 8; ++k)
            painter.fillRect(10 + 20 * k, 90, 3, 3, kSymbolColour);
    }
    save(image, "a.png");
    const test::CliRun typical = cli(kBlue + QStringList { "--markers", "-", "a.png" });
    // Without a click the more numerous shape is taken as the symbol, so the table holds the eight
    // squares and none of the circles.
    EXPECT_EQ(rows(typical.out).size(), 8u);
    const test::CliRun clicked = cli(
        { "--pick", "60,50", "--tolerance", "60", "--markers", "-", "--json", "--markers", "-", "a.png" });
    EXPECT_EQ(clicked.exitCode, 2); // two standard outputs
    // The click is on the centre of the second circle. No --colour is passed, so the colour has to
    // come from the clicked symbol too. The table goes to a file because --json takes standard
    // output.
    const test::CliRun picked
        = cli({ "--pick", "60,50", "--tolerance", "60", "--markers", "m.csv", "--json", "a.png" });
    ASSERT_EQ(picked.exitCode, 0) << picked.err;
    EXPECT_EQ(rows(readFile(folder / "m.csv")).size(), centres.size());
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(picked.out)).object();
    const QJsonObject markers = json.value("markers").toObject();
    EXPECT_EQ(markers.value("found").toInt(), 4);
    // The eight squares have the right colour but not the clicked shape, so they are counted as
    // left out instead of vanishing silently.
    EXPECT_EQ(markers.value("leftOut").toInt(), 8);
    EXPECT_NEAR(markers.value("symbol").toObject().value("width").toInt(), 9, 1);
    EXPECT_EQ(json.value("outputs").toObject().value("markers").toString(), "m.csv");
}

TEST_F(PerimoCliMarkersTest, APictureWithoutSymbolsIsToldAndGetsNoMarkersFile)
{
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setPen(QPen(kSymbolColour, 2));
        painter.drawLine(5, 30, 115, 40);
    }
    save(image, "line.png");
    const test::CliRun run = cli(kBlue + QStringList { "--markers", "m.csv", "--json", "line.png" });
    EXPECT_EQ(run.exitCode, 0) << run.err; // nothing found, as a scan without points: no failure
    // The message names the picture and says that no symbols (markers) were found for curve 1.
    EXPECT_NE(run.err.find("line.png: 曲線 1 に記号 (マーカー) が見つかりませんでした"), std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "m.csv"));
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    // The default of -1 tells a missing count from a real 0, since toInt() alone would give 0 for
    // both.
    EXPECT_EQ(json.value("markers").toObject().value("found").toInt(-1), 0);
    EXPECT_FALSE(json.value("outputs").toObject().contains("markers"));
    EXPECT_FALSE(json.contains("refused"));
    EXPECT_EQ(json.value("outcome").toString(), QStringLiteral("no-points"));

    // Without --markers the JSON line has no markers field at all.
    const test::CliRun plain = cli(kBlue + QStringList { "--json", "line.png" });
    EXPECT_FALSE(QJsonDocument::fromJson(QByteArray::fromStdString(plain.out)).object().contains("markers"));
}

TEST_F(PerimoCliMarkersTest, BigSymbolsAreNotStoppedByTheLimitOfPointsNeverWritten)
{
    // 48 squares of 36 px: more than 50000 pixels of the colour, every one a whole symbol.
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Squares of 36 px every 50 px leave gaps of 14, so none touch, and the last ends at column
    // 395 and row 295, inside the picture. The 8 x 6 squares hold 48 x 1296 = 62208 pixels.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 6; ++j)
            painter.fillRect(10 + 50 * i, 10 + 50 * j, 36, 36, kSymbolColour);
    // The painter is still in scope here, so it is ended by hand before the image is saved.
    painter.end();
    save(image, "big.png");
    const test::CliRun run = cli(kBlue + QStringList { "--markers", "big.csv", "--json", "big.png" });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const QJsonObject line = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    EXPECT_EQ(line[u"outcome"].toString(), QStringLiteral("digitised")) << run.out;
    EXPECT_EQ(line[u"markers"].toObject()[u"found"].toInt(), 48) << run.out;
    EXPECT_EQ(rows(readFile(folder / "big.csv")).size(), 48u);
    // The points scan, asked for, still stops at the limit.
    EXPECT_EQ(
        cli(kBlue + QStringList { "--markers", "big2.csv", "--raw", "big.te_", "big.png" }).exitCode, 1);
}

TEST_F(PerimoCliMarkersTest, SeveralPicturesNeedANamePattern)
{
    save(circles(centres), "a.png");
    save(circles(centres), "b.png");
    // Both pictures would write the same m.csv, so the call is refused with exit code 2.
    EXPECT_EQ(cli(kBlue + QStringList { "--markers", "m.csv", "a.png", "b.png" }).exitCode, 2);
    const test::CliRun run
        = cli(kBlue + QStringList { "--markers", "{name}.csv", "--quiet", "a.png", "b.png" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Equal pictures must give equal bytes, so neither the picture's name nor its place in the run
    // may show in the table.
    EXPECT_EQ(readFile(folder / "a.csv"), readFile(folder / "b.csv"));
}

TEST_F(PerimoCliMarkersTest, EveryCurvesSymbolsInOneTableOrOneFilePerCurve)
{
    // Blue circles of curve 1 and red squares of curve 2.
    QImage image = circles(centres);
    {
        QPainter painter(&image);
        // Each square starts four pixels left of c and is nine wide, so it is centred on column c.
        // Rows 80 to 88 put its centre at 84, the y expected below.
        for (const int c : { 40, 80, 120 })
            painter.fillRect(c - 4, 80, 9, 9, QColor(220, 20, 20));
    }
    save(image, "a.png");
    const QStringList two = { "--curve", "31,119,180:60", "--curve", "220,20,20:60" };
    // Curve 1's rows are those it has alone, whatever follows it.
    const test::CliRun alone = cli(kBlue + QStringList { "--markers", "-", "a.png" });
    ASSERT_EQ(alone.exitCode, 0) << alone.err;

    const test::CliRun table = cli(two + QStringList { "--markers", "-", "a.png" });
    ASSERT_EQ(table.exitCode, 0) << table.err;
    const std::vector<Row> all = rows(table.out);
    ASSERT_EQ(all.size(), 7u) << table.out;
    // Compares the header and curve 1's four rows byte for byte as a prefix of the joint table.
    // Curve 2's three rows therefore start at index 4.
    EXPECT_EQ(table.out.substr(0, alone.out.size()), alone.out);
    for (std::size_t i = 4; i < all.size(); ++i) {
        EXPECT_EQ(all[i].curve, "2");
        EXPECT_NEAR(all[i].y, 84, 0.5);
    }

    // With {curve}, one file per curve, each named in its curve's outputs.
    const test::CliRun files = cli(two + QStringList { "--markers", "m_{curve}.csv", "--json", "a.png" });
    ASSERT_EQ(files.exitCode, 0) << files.err;
    EXPECT_EQ(readFile(folder / "m_1.csv"), alone.out);
    EXPECT_EQ(rows(readFile(folder / "m_2.csv")).size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(folder / "m_{curve}.csv"));
    const QJsonObject line = QJsonDocument::fromJson(QByteArray::fromStdString(files.out)).object();
    // The top-level count is the sum over the curves, 4 + 3, while each entry of curves holds its
    // own. Index 1 is curve 2.
    EXPECT_EQ(line["markers"].toObject()["found"].toInt(), 7);
    const QJsonArray curves = line["curves"].toArray();
    ASSERT_EQ(curves.size(), 2);
    EXPECT_EQ(curves[1].toObject()["markers"].toObject()["found"].toInt(), 3);
    EXPECT_EQ(curves[1].toObject()["outputs"].toObject()["markers"].toString(), "m_2.csv");

    // A curve without symbols is told and left out; the others are written.
    const test::CliRun missing
        = cli(two + QStringList { "--curve", "20,200,20:60", "--markers", "-", "a.png" });
    EXPECT_EQ(missing.exitCode, 0);
    // The third curve adds neither a row nor a second header, so the output equals that of the two
    // curves alone.
    EXPECT_EQ(missing.out, table.out);
    EXPECT_NE(missing.err.find("曲線 3 に記号 (マーカー) が見つかりませんでした"), std::string::npos)
        << missing.err;

    // The one curve's {curve} is 1, in every output's name as in the trace's.
    const test::CliRun one
        = cli(kBlue + QStringList { "--markers", "k_{curve}.csv", "--averaged", "y_{curve}.csv", "a.png" });
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(readFile(folder / "k_1.csv"), alone.out);
    EXPECT_TRUE(std::filesystem::exists(folder / "y_1.csv"));
    EXPECT_FALSE(std::filesystem::exists(folder / "y_{curve}.csv"));
}

TEST_F(PerimoCliMarkersTest, TheTraceGoesOnBeneathTheMarkersOfItsLine)
{
    // A sloped line through symbols, and two symbols apart from it, as a legend shows them.
    QImage image(240, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The true row of the line at a column, used both to draw it and to judge the trace: 100 at
    // column 10, rising in the picture to 33.5 at column 200.
    const auto lineRow = [](double column) { return 100 - 0.35 * (column - 10); };
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(kSymbolColour, 1.5));
        painter.drawLine(QPointF(10.5, lineRow(10) + 0.5), QPointF(200.5, lineRow(200) + 0.5));
        painter.setPen(Qt::NoPen);
        painter.setBrush(kSymbolColour);
        for (const double c : { 30.0, 70.0, 110.0, 150.0, 190.0 })
            painter.drawEllipse(QPointF(c + 0.5, lineRow(c) + 0.5), 6, 6);
        // These two lie beyond the line's end at column 200, so they count as markers but must not
        // draw the trace towards them.
        painter.drawEllipse(QPointF(215.5, 10.5), 6, 6);
        painter.drawEllipse(QPointF(230.5, 10.5), 6, 6);
    }
    save(image, "a.png");
    // The largest vertical distance between a trace table and the drawn line, in pixels. Only the
    // first three fields of a row are read. A table with no row in the judged columns gives 0.
    const auto worst = [&](const std::string &csv) {
        std::istringstream in(csv);
        std::string line;
        std::getline(in, line);
        double most = 0;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string curve, x, y;
            std::getline(fields, curve, ',');
            std::getline(fields, x, ',');
            std::getline(fields, y, ',');
            // Leaves out two columns at either end of the line, and the separate symbols at
            // columns 215 and 230, where there is no line to compare with.
            if (std::stod(x) >= 12 && std::stod(x) <= 198)
                most = std::max(most, std::abs(std::stod(y) - lineRow(std::stod(x))));
        }
        return most;
    };
    const test::CliRun alone = cli(kBlue + QStringList { "--trace", "-", "a.png" });
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    // The control: it shows that the symbols really disturb a plain trace, without which the
    // tighter bound below would prove nothing.
    EXPECT_GT(worst(alone.out), 1.5); // the symbols pull the line
    const test::CliRun beneath = cli(kBlue + QStringList { "--trace", "-", "--markers", "m.csv", "a.png" });
    ASSERT_EQ(beneath.exitCode, 0) << beneath.err;
    EXPECT_LE(worst(beneath.out), 0.75);
    // Five symbols on the line and the two apart from it.
    EXPECT_EQ(rows(readFile(folder / "m.csv")).size(), 7u);
}

} // namespace
} // namespace perimo
