// perimo-cli --auto-axes: each picture's axes found, used by --converted and reported in --json.
#include "cli/cli_process.h"
#include "cli/module_copies.h"
#include "support/axes_figures.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

namespace perimo {
namespace {

using test::runPerimoCli;

// A file that cannot be opened reads as an empty string. Two missing files would therefore compare
// equal, so a comparison of two results needs a separate check that one of them has content.
std::string fileText(const std::filesystem::path &path)
{
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// With --json the program prints one object a line, in the order of the pictures. An index past
// the last line, or a line that is not an object, gives an empty object, and the checks on its
// members then fail rather than the access.
QJsonObject jsonLineOf(const std::string &out, int index)
{
    const QList<QByteArray> lines = QByteArray::fromStdString(out).split('\n');
    return index < lines.size() ? QJsonDocument::fromJson(lines[index]).object() : QJsonObject();
}

TEST(AutoAxesCli, ConvertsThroughTheFoundAxesAndFailsAPictureWithout)
{
    const test::TempFolder folder;
    test::FigureStyle style;
    // A logarithmic y axis with labels written as powers; x keeps its default, so the report must
    // name "y" alone as logarithmic.
    style.y = { true, test::LabelForm::Power, 4 };
    const test::Figure figure = test::drawFigure(style);
    ASSERT_TRUE(figure.image.save(QString::fromStdString((folder.path() / "graph.png").string())));
    QImage blank(300, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    ASSERT_TRUE(blank.save(QString::fromStdString((folder.path() / "blank.png").string())));
    // The colour is taken from the drawn figure, so the scan follows the curve whatever colour the
    // drawing helper uses.
    const QString colour = QStringLiteral("%1,%2,%3")
                               .arg(figure.curveColour[0])
                               .arg(figure.curveColour[1])
                               .arg(figure.curveColour[2]);

    const test::CliRun run
        = runPerimoCli({ "--colour", colour, "--tolerance", "40", "--auto-axes", "--converted", "{name}.csv",
                           "--trace", "{name}_trace.csv", "--json", "--jobs", "2", "graph.png", "blank.png" },
            folder.path());
    // One failed picture makes the whole run end with 1, although the other is digitised and its
    // files are written.
    EXPECT_EQ(run.exitCode, 1) << run.err;

    const QJsonObject graph = jsonLineOf(run.out, 0);
    EXPECT_EQ(graph["outcome"].toString(), "digitised");
    const QJsonObject axes = graph["axes"].toObject();
    EXPECT_EQ(axes["log"].toString(), "y");
    EXPECT_LE(axes["residual_px"].toDouble(), 1.0);
    ReferencePoints found;
    // The two arrays run parallel to the names x1, x2, y1 and y2, so one loop can fill the
    // reference points from the JSON and build the text for --axes at the same time.
    PixelPoint *pixels[] = { &found.x1, &found.x2, &found.y1, &found.y2 };
    double *values[] = { &found.x1Value, &found.x2Value, &found.y1Value, &found.y2Value };
    QStringList typed;
    for (int i = 0; i < 4; ++i) {
        // Each point is an array of column, row and axis value.
        const QJsonArray p = axes[QStringList { "x1", "x2", "y1", "y2" }[i]].toArray();
        ASSERT_EQ(p.size(), 3);
        *pixels[i] = { p[0].toDouble(), p[1].toDouble() };
        *values[i] = p[2].toDouble();
        // Seventeen significant digits bring a double back exactly when it is read again. With
        // fewer, the typed points could differ slightly from the found ones, and the tables
        // compared below might not match byte for byte.
        typed << QString::number(p[0].toDouble(), 'g', 17)
              << QStringLiteral("%1=%2").arg(p[1].toDouble(), 0, 'g', 17).arg(p[2].toDouble(), 0, 'g', 17);
    }
    // The four points do not carry the scale, so it is set here to match the "log" member checked
    // above; the corner error would otherwise be worked out on a linear axis.
    found.yScale = AxisScale::Log10;
    EXPECT_LE(test::cornerErrorPx(figure, found), 1.0);

    const QJsonObject none = jsonLineOf(run.out, 1);
    EXPECT_EQ(none["outcome"].toString(), "failed");
    // isNull is false for a member that is absent, so this requires the failed picture's line to
    // hold "axes" with an explicit null.
    EXPECT_TRUE(none["axes"].isNull());
    EXPECT_TRUE(none["message"].toString().startsWith(QStringLiteral("軸を見つけられません (x 軸の線")))
        << none["message"].toString().toStdString();
    EXPECT_NE(run.err.find("blank.png: 軸を見つけられません"), std::string::npos) << run.err;
    // A picture without axes leaves no table behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "blank.csv"));

    // The same table as through the same points typed.
    const test::CliRun typedRun = runPerimoCli(
        { "--colour", colour, "--tolerance", "40", "--axes", typed.join(QLatin1Char(',')), "--log", "y",
            "--converted", "typed.csv", "--trace", "typed_trace.csv", "graph.png" },
        folder.path());
    EXPECT_EQ(typedRun.exitCode, 0) << typedRun.err;
    const std::string table = fileText(folder.path() / "graph.csv");
    // Guards the comparison that follows, which two unreadable files would also pass.
    EXPECT_FALSE(table.empty());
    EXPECT_EQ(table, fileText(folder.path() / "typed.csv"));
    const std::string trace = fileText(folder.path() / "graph_trace.csv");
    // The first and last newline differ only when there are at least two lines.
    EXPECT_NE(trace.find('\n'), trace.rfind('\n')); // more than the header
    EXPECT_EQ(trace, fileText(folder.path() / "typed_trace.csv"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "blank_trace.csv"));

    // A saved project keeps the axes found as its reference points, and converts through them alike;
    // a picture without axes leaves no project.
    const QStringList save { "--colour", colour, "--tolerance", "40", "--auto-axes", "--save-project" };
    // The project's name is appended to the shared arguments because --save-project comes last in
    // them and takes it as its value.
    const test::CliRun saved = runPerimoCli(save + QStringList { "a.perimo", "graph.png" }, folder.path());
    EXPECT_EQ(saved.exitCode, 0) << saved.err;
    const test::CliRun reopened
        = runPerimoCli({ "--project", "a.perimo", "--converted", "p.csv" }, folder.path());
    EXPECT_EQ(reopened.exitCode, 0) << reopened.err;
    // The project is reopened without a colour, a tolerance or axes on the command line, so an
    // equal table shows that all of them came back from the file.
    EXPECT_EQ(fileText(folder.path() / "p.csv"), table);
    const test::CliRun unsaved = runPerimoCli(save + QStringList { "b.perimo", "blank.png" }, folder.path());
    EXPECT_EQ(unsaved.exitCode, 1);
    EXPECT_NE(
        unsaved.err.find("プロジェクト b.perimo を保存できません: 軸を見つけられません"), std::string::npos)
        << unsaved.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "b.perimo"));
}

// The OCR module is loaded from beside a program that is not in its installed folder, and only when
// no other user can have written it; each refusal names the module.
TEST(AutoAxesCli, TakesTheOcrModuleFromBesideTheProgramOnly)
{
    const test::TempFolder folder;
    ASSERT_TRUE(test::drawFigure(test::FigureStyle {})
                    .image.save(QString::fromStdString((folder.path() / "graph.png").string())));
    // Each copy pairs a program with an OCR module beside it; an empty refusal marks a copy that
    // has to load, any other text is the reason expected in the error.
    for (const test::ModuleCopy &c :
        test::moduleCopies(folder.path(), "perimo_ocr.so", "perimo_picture.so")) {
        SCOPED_TRACE(c.name);
        // The last argument runs the copied program instead of the one built, since the module is
        // looked for beside the program that runs. The two empty arguments keep standard output
        // readable and add no variables.
        const test::CliRun run
            = runPerimoCli({ "--colour", "0,0,0", "--tolerance", "0", "--auto-axes", "--json", "graph.png" },
                folder.path(), {}, {}, c.program.string());
        const QJsonObject line = jsonLineOf(run.out, 0);
        if (c.refusal.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_FALSE(line["axes"].isNull()) << run.out;
            continue;
        }
        // A refused module counts as a failed picture, with code 1, and not as a usage error,
        // which would give 2.
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(line["outcome"].toString(), "failed");
        // The module's path, then why.
        EXPECT_NE(
            run.err.find(c.module.string() + ": 文字を読み取るモジュール " + c.refusal), std::string::npos)
            << run.err;
    }
}

TEST(AutoAxesCli, UsageErrors)
{
    const test::TempFolder folder;
    // Every row breaks one rule: two sources of axes at once, no output that uses the axes, or
    // --log without the --axes it belongs to.
    const struct
    {
        QStringList arguments;
        const char *message;
    } cases[] = {
        { { "--auto-axes", "--range", "0,1,0,1", "--converted", "o.csv" },
            "--auto-axes と --range は一緒に使えません" },
        { { "--auto-axes", "--axes", "0,0=0,1,0=1,0,0=0,0,1=1", "--converted", "o.csv" },
            "--auto-axes と --axes は一緒に使えません" },
        { { "--auto-axes", "--raw", "o.te_" },
            "--auto-axes は --converted、--trace、--markers か --json と一緒に使います" },
        { { "--auto-axes", "--log", "y", "--json" }, "--log は --axes と一緒に使います" },
    };
    for (const auto &c : cases) {
        // A colour, a tolerance and a picture name surround each row, so the row's own options are
        // what is refused. a.png is never created, yet the run must end with 2 and the usage
        // message, not with 1 for a picture that failed.
        const test::CliRun run = runPerimoCli(
            QStringList { "--colour", "0,0,0", "--tolerance", "0" } + c.arguments + QStringList { "a.png" },
            folder.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

} // namespace
} // namespace perimo
