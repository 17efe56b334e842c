// perimo-cli --match and --tolerance auto through the executable: grey text and a pale edge kept out
// of a curve, a steadied pick on a JPEG line, and the colours that separate nothing.
#include "cli/cli_process.h"
#include "image/picture_files.h"
#include "support/temp_folder.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace perimo {
namespace {

using test::runPerimoCli;

const QColor kCurve(31, 119, 180);

// A blue line across at row 30, and a block of grey, as text of the curve's lightness, below it.
QImage lineAndGrey()
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 29, 120, 3, kCurve);
    painter.fillRect(40, 60, 30, 6, QColor(100, 110, 120));
    return image;
}

// A sine curve, anti-aliased, with grey text and a light grey grid, as a plotting program draws it.
QImage figure()
{
    QImage image(400, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(220, 220, 220), 1));
    for (int k = 1; k < 6; ++k)
        painter.drawLine(0, 40 * k, 399, 40 * k);
    // Letters of grey text: short anti-aliased strokes (no fonts without a display).
    painter.setPen(QPen(QColor(90, 90, 90), 1.3));
    for (int k = 0; k < 12; ++k) {
        painter.drawLine(QPointF(120 + 12 * k, 215), QPointF(126 + 12 * k, 228));
        painter.drawLine(QPointF(126 + 12 * k, 215), QPointF(120 + 12 * k, 228));
    }
    QPainterPath path;
    for (int x = 0; x < 400; ++x) {
        const double y = 110 + 70 * std::sin(x / 40.0);
        x == 0 ? path.moveTo(x, y) : path.lineTo(x, y);
    }
    painter.setPen(QPen(kCurve, 2));
    painter.drawPath(path);
    return image;
}

struct PerimoCliColourTest : testing::Test
{
    test::TempFolder folder;
    test::CliRun cli(const QStringList &arguments) const { return runPerimoCli(arguments, folder.path()); }
    QJsonObject json(const QStringList &arguments) const
    {
        const test::CliRun run = cli(arguments + QStringList { "--json" });
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    }
};

TEST_F(PerimoCliColourTest, LabKeepsGreyTextOutWhereTheBoxTakesItIn)
{
    ASSERT_TRUE(test::saveImage(lineAndGrey(), folder / "a.png", "png"));
    const QJsonObject box = json({ "--colour", "31,119,180", "--tolerance", "80", "a.png" });
    EXPECT_GT(box.value("multiRunColumns").toInt(), 0);
    const QJsonObject lab
        = json({ "--colour", "31,119,180", "--match", "lab", "--tolerance", "20", "a.png" });
    EXPECT_EQ(lab.value("multiRunColumns").toInt(), 0);
    EXPECT_EQ(lab.value("columns").toInt(), 120);
    EXPECT_FALSE(lab.contains("tolerance"));
}

TEST_F(PerimoCliColourTest, AutoToleranceFromASteadiedPickTracesAJpegLineAlone)
{
    const QImage image = figure();
    ASSERT_TRUE(image.save(QString::fromStdString((folder / "fig.jpg").string()), "JPEG", 75));
    // A pale pixel at the line's edge in the saved picture, as a click rarely lands on the line's middle.
    const QImage saved(QString::fromStdString((folder / "fig.jpg").string()));
    const int column = 200;
    int row = 0;
    for (int r = 0; r < 240 && row == 0; ++r)
        if (saved.pixelColor(column, r).blue() - saved.pixelColor(column, r).red() > 30)
            row = r;
    ASSERT_GT(saved.pixelColor(column, row).red(), 80); // pale indeed
    for (const char *rule : { "box", "lab" }) {
        SCOPED_TRACE(rule);
        const QStringList arguments { "--pick", QStringLiteral("%1,%2").arg(column).arg(row), "--tolerance",
            "auto", "--match", rule, "fig.jpg" };
        const QJsonObject found = json(arguments);
        const QJsonObject tolerance = found.value("tolerance").toObject();
        EXPECT_GT(tolerance.value("value").toDouble(), 0);
        const QJsonArray colour = tolerance.value("colour").toArray();
        ASSERT_EQ(colour.size(), 3);
        // More inked than the pale pixel clicked, though JPEG washes the line's colour out.
        EXPECT_GE(colour[2].toInt() - colour[0].toInt(), 60);
        // The text and the grid stay out: every point lies on the curve.
        const test::CliRun raw = cli(arguments + QStringList { "--raw", "-" });
        std::set<int> columns;
        for (const QString &line : QString::fromStdString(raw.out).split(QStringLiteral("\r\n"))) {
            const QStringList xy = line.split(QLatin1Char(','));
            ASSERT_EQ(xy.size(), 2) << line.toStdString();
            const double x = xy[0].trimmed().toDouble() / 15, y = 240 - xy[1].trimmed().toDouble() / 15;
            EXPECT_NEAR(y, 110 + 70 * std::sin(x / 40.0), 4) << x;
            columns.insert(static_cast<int>(x));
        }
        EXPECT_GE(columns.size(), std::string(rule) == "lab" ? 300u : 150u);
    }
}

TEST_F(PerimoCliColourTest, AColourThatSeparatesNothingFailsThePictureWithItsColour)
{
    ASSERT_TRUE(test::saveImage(lineAndGrey(), folder / "a.png", "png"));
    const test::CliRun run = cli({ "--colour", "255,255,255", "--tolerance", "auto", "--raw", "x", "a.png" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(
        run.err.find("許容範囲を決められません (255,255,255: 曲線の色が背景の色と同じで、区別できません)"),
        std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "x"));
}

TEST_F(PerimoCliColourTest, LabCurvesWithTheirOwnDeltaENeedNoTolerance)
{
    ASSERT_TRUE(test::saveImage(lineAndGrey(), folder / "a.png", "png"));
    const QStringList curves { "--curve", "31,119,180:20", "--curve", "100,110,120:5", "--match", "lab" };
    const test::CliRun own = cli(curves + QStringList { "--averaged", "own{curve}.csv", "a.png" });
    ASSERT_EQ(own.exitCode, 0) << own.err;
    // The same as with a --tolerance that each curve's own ΔE goes over.
    ASSERT_EQ(
        cli(curves + QStringList { "-t", "90", "--averaged", "given{curve}.csv", "a.png" }).exitCode, 0);
    for (const char *k : { "1", "2" }) {
        const auto read = [&](const std::string &name) {
            std::ifstream in(folder / name, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        EXPECT_FALSE(read(std::string("own") + k + ".csv").empty());
        EXPECT_EQ(read(std::string("own") + k + ".csv"), read(std::string("given") + k + ".csv"));
    }
    // One curve without its own still needs --tolerance.
    const test::CliRun missing = cli(
        { "--curve", "31,119,180:20", "--curve", "100,110,120", "--match", "lab", "--raw", "x", "a.png" });
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("--tolerance"), std::string::npos) << missing.err;
}

// Under --tolerance auto a curve's own tolerance is used as given (and saved as given); only the
// curves without one have theirs found.
TEST_F(PerimoCliColourTest, ACurvesOwnToleranceHoldsUnderToleranceAuto)
{
    ASSERT_TRUE(test::saveImage(lineAndGrey(), folder / "a.png", "png"));
    const auto read = [&](const std::string &name) {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    struct Case
    {
        const char *rule;
        const char *own; // the line's curve with its own tolerance, wide enough to take the grey in
    };
    for (const Case &c : { Case { "box", "31,119,180:80" }, Case { "lab", "31,119,180:60" } }) {
        SCOPED_TRACE(c.rule);
        const QStringList rule { "--match", c.rule };
        ASSERT_EQ(
            cli(rule + QStringList { "--curve", c.own, "--averaged", "alone.csv", "a.png" }).exitCode, 0);
        const QStringList both = rule
            + QStringList { "--curve", c.own, "--curve", "100,110,120", "--tolerance", "auto", "--averaged",
                  "both{curve}.csv" };
        const QJsonObject run = json(both + QStringList { "--save-project", "p.perimo", "a.png" });
        const QJsonArray curves = run.value("curves").toArray();
        ASSERT_EQ(curves.size(), 2);
        EXPECT_FALSE(curves[0].toObject().contains("tolerance")) << c.rule;
        EXPECT_TRUE(curves[1].toObject().contains("tolerance")) << c.rule;
        EXPECT_FALSE(read("alone.csv").empty());
        EXPECT_EQ(read("both1.csv"), read("alone.csv"));
        // The project keeps each curve's rule: read back, it gives the same tables.
        const std::string second = read("both2.csv");
        ASSERT_EQ(cli({ "--project", "p.perimo", "--averaged", "again{curve}.csv" }).exitCode, 0);
        EXPECT_EQ(read("again1.csv"), read("alone.csv"));
        EXPECT_EQ(read("again2.csv"), second);
    }
}

TEST_F(PerimoCliColourTest, MatchUsageErrors)
{
    ASSERT_TRUE(test::saveImage(lineAndGrey(), folder / "a.png", "png"));
    const std::vector<QStringList> cases = {
        { "--colour", "1,2,3", "--match", "ciede", "-t", "5", "--raw", "x", "a.png" },
        { "--colour", "1,2,3", "--match", "lab", "-t", "5,5,5", "--raw", "x", "a.png" },
        { "--colour", "1,2,3", "--match", "lab", "-t", "-1", "--raw", "x", "a.png" },
        // A ΔE is one number: three tolerances of a curve are not taken as its first.
        { "--curve", "1,2,3:20,30,40", "--match", "lab", "--raw", "x", "a.png" },
        { "--curve", "1,2,3:20,30,40", "--match", "lab", "-t", "5", "--save-project", "x", "a.png" },
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const test::CliRun run = cli(arguments);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "x"));
    }
}

} // namespace
} // namespace perimo
