// トレースを出力 on the real main window: the table in pixels or through the stored reference points,
// and the messages when there is no picture or no line.
#include "app/main_window.h"
#include "common/colour.h"
#include "common/paths.h"
#include "convert/reference_store.h"
#include "image/image_intake_command.h"
#include "image/picture_files.h"
#include "image/preview_window.h"
#include "image/qt_picture_loader.h"
#include "image/view_commands.h"
#include "scan/progress_window.h"
#include "support/fake_prompts.h"
#include "support/picture_builder.h"
#include "support/shown_progress_window.h"
#include "support/temp_folder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWidgetAction>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace perimo {
namespace {

constexpr std::int32_t kPaper = colourValue(255, 255, 255);
constexpr std::int32_t kRed = colourValue(200, 30, 30);

using test::qPath;

struct TraceExportCommandTest : testing::Test
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };
    Form1 form1 { context };

    TraceExportCommandTest()
    {
        test::writeFile(iniPath(folder.path()),
            "[RGB]\r\nRed=200\r\nRed_Range=40\r\nGreen=30\r\nGreen_Range=40\r\nBlue=30\r\nBlue_Range=40\r\n");
        form1.show();
    }
    // A red line two rows thick along row 20 + column / 4, and a red mark apart from it.
    void open()
    {
        test::PictureBuilder b(80, 50, kPaper);
        for (int c = 0; c < 80; ++c)
            b.rect({ c, 20 + c / 4, c, 21 + c / 4 }, kRed);
        b.rect({ 60, 3, 63, 6 }, kRed);
        form1.Text1->setText(QStringLiteral("graph.bmp"));
        form1.currentImage().imagePath = (folder / "graph.bmp").string();
        form1.currentImage().picture = std::make_shared<const Picture>(b.build());
        form1.currentImage().imageInfo = { 1, 80, 50, 24 };
    }
    std::vector<std::string> lines(const std::filesystem::path &file) const
    {
        std::istringstream in(test::readFile(file));
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
};

TEST_F(TraceExportCommandTest, TheTableIsWrittenInPixelsOrThroughTheStoredReferencePoints)
{
    open();
    prompts.saveAnswers = { qPath(folder / "pixels.csv") };
    form1.m_trace->trigger();
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('|').toStdString();
    ASSERT_EQ(prompts.saveRequests.size(), 1u);
    EXPECT_EQ(prompts.saveRequests.front().filter, QStringLiteral("CSVファイル(*.csv)|*.csv"));
    EXPECT_EQ(prompts.saveRequests.front().name, QString());
    const std::vector<std::string> pixels = lines(folder / "pixels.csv");
    ASSERT_EQ(pixels.size(), 81u) << "the header and one row per column, the mark left out";
    EXPECT_EQ(pixels[0], "curve,x,y,sigma_x,sigma_y,flags");
    EXPECT_EQ(pixels[1].substr(0, 9), "1,0,20.5,");
    EXPECT_EQ(test::readFile(folder / "pixels.csv").find('\r'), std::string::npos) << "LF line ends";

    // Points placed on this picture: x = column / 10, y = (50 - row) / 5.
    StoredCalibration stored;
    stored.width = 80;
    stored.height = 50;
    stored.points
        = { PlacedPoint { 0, 50 }, PlacedPoint { 10, 50 }, PlacedPoint { 0, 50 }, PlacedPoint { 0, 45 } };
    stored.values = { "0", "1", "0", "1" };
    storeCalibration(folder.path(), stored);
    prompts.saveAnswers = { qPath(folder / "axes.csv") };
    form1.m_trace->trigger();
    const std::vector<std::string> axes = lines(folder / "axes.csv");
    ASSERT_EQ(axes.size(), 81u);
    EXPECT_EQ(axes[1].substr(0, 8), "1,0,5.9,");
    // Placed on a picture of another size, they fit not this one: pixels again.
    stored.width = 81;
    storeCalibration(folder.path(), stored);
    prompts.saveAnswers = { qPath(folder / "again.csv") };
    form1.m_trace->trigger();
    EXPECT_EQ(test::readFile(folder / "again.csv"), test::readFile(folder / "pixels.csv"));
}

// The progress window of a trace: the share done, and 中止, which ends the trace with nothing asked
// or written. A picture opened, or reference points stored by 基準点で変換, while the trace runs do not
// change what it traces, its units nor the name its save dialog suggests.
TEST_F(TraceExportCommandTest, TheTraceShowsItsProgressAndStopsAtStop)
{
    open();
    prompts.onYieldDue = [] { return false; };
    prompts.saveAnswers = { qPath(folder / "quiet.csv") };
    form1.m_trace->trigger();
    ASSERT_EQ(prompts.yields, 0);
    const std::string quiet = test::readFile(folder / "quiet.csv");
    prompts.onYieldDue = nullptr;

    QString caption;
    prompts.onYield = [&](int n) {
        if (n != 1)
            return;
        caption = test::shownProgressWindow() ? test::shownProgressWindow()->windowTitle() : QString();
        form1.currentImage().picture
            = std::make_shared<const Picture>(test::PictureBuilder(5, 5, kPaper).build());
        form1.currentImage().imagePath = (folder / "other.bmp").string();
        StoredCalibration stored;
        stored.width = 80;
        stored.height = 50;
        stored.points
            = { PlacedPoint { 0, 50 }, PlacedPoint { 10, 50 }, PlacedPoint { 0, 50 }, PlacedPoint { 0, 45 } };
        stored.values = { "0", "1", "0", "1" };
        storeCalibration(folder.path(), stored);
    };
    prompts.saveAnswers = { qPath(folder / "shown.csv") };
    form1.m_trace->trigger();
    EXPECT_EQ(caption, QStringLiteral("トレース中"));
    EXPECT_GT(prompts.yields, 1);
    EXPECT_EQ(test::readFile(folder / "shown.csv"), quiet);
    ASSERT_EQ(prompts.saveRequests.size(), 2u);
    EXPECT_EQ(prompts.saveRequests.back().suggestion.toStdString(), (folder / "graph.csv").string())
        << "named as traced";
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('|').toStdString();

    open();
    prompts.yields = 0;
    prompts.onYield = [&](int n) {
        if (n == 2)
            QTest::mouseClick(test::shownProgressWindow()->Command1, Qt::LeftButton);
    };
    prompts.saveAnswers = { qPath(folder / "stopped.csv") };
    form1.m_trace->trigger();
    EXPECT_EQ(prompts.yields, 2) << "the trace stops at the first yield after 中止";
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("中止されました") });
    EXPECT_EQ(prompts.saveRequests.size(), 2u) << "no save dialog after 中止";
    EXPECT_FALSE(std::filesystem::exists(folder / "stopped.csv"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::shownProgressWindow() == nullptr; }));
}

TEST_F(TraceExportCommandTest, ColumnsFullOfSpeckleAreToldAndTheLineIsStillWritten)
{
    // The line of open() across a taller picture, and below it ten columns of 134 specks each.
    test::PictureBuilder b(80, 450, kPaper);
    for (int c = 0; c < 80; ++c)
        b.rect({ c, 20 + c / 4, c, 21 + c / 4 }, kRed);
    for (int c = 40; c < 50; ++c)
        for (int r = 50; r < 450; r += 3)
            b.rect({ c, r, c, r }, kRed);
    form1.Text1->setText(QStringLiteral("speckle.bmp"));
    form1.currentImage().imagePath = (folder / "speckle.bmp").string();
    form1.currentImage().picture = std::make_shared<const Picture>(b.build());
    form1.currentImage().imageInfo = { 1, 80, 450, 24 };
    prompts.saveAnswers = { qPath(folder / "speckle.csv") };
    form1.m_trace->trigger();
    EXPECT_EQ(prompts.messages,
        QStringList {
            QStringLiteral("曲線 1 の線の多すぎる 10 列はノイズとしてトレースに入れませんでした") });
    EXPECT_EQ(lines(folder / "speckle.csv").size(), 81u);

    // A second curve with speckle of its own: both are told in one message.
    constexpr std::int32_t kBlue = colourValue(30, 30, 200);
    for (int c = 0; c < 80; ++c)
        b.rect({ c, 5, c, 6 }, kBlue);
    for (int c = 60; c < 65; ++c)
        for (int r = 50; r < 450; r += 3)
            b.rect({ c, r, c, r }, kBlue);
    form1.currentImage().picture = std::make_shared<const Picture>(b.build());
    TraceCurve blue;
    blue.targets = { 30, 40, 30, 40, 200, 40 };
    form1.currentImage().curves.push_back(blue);
    prompts.messages.clear();
    prompts.saveAnswers = { qPath(folder / "both.csv") };
    form1.m_trace->trigger();
    EXPECT_EQ(prompts.messages,
        QStringList { QStringLiteral(
            "次の曲線の線の多すぎる列はノイズとしてトレースに入れませんでした: 1 (10 列)、2 (5 列)") });
    EXPECT_GT(lines(folder / "both.csv").size(), 81u) << "both curves written";
}

TEST_F(TraceExportCommandTest, ALongStretchLeftOutOfTheCurveIsToldAndTheCurveIsStillWritten)
{
    // The line of open(), and beyond its end a level red line 20 columns long far from where it leads.
    test::PictureBuilder b(130, 50, kPaper);
    for (int c = 0; c < 80; ++c)
        b.rect({ c, 20 + c / 4, c, 21 + c / 4 }, kRed);
    b.rect({ 100, 4, 119, 5 }, kRed);
    form1.Text1->setText(QStringLiteral("stretch.bmp"));
    form1.currentImage().imagePath = (folder / "stretch.bmp").string();
    form1.currentImage().picture = std::make_shared<const Picture>(b.build());
    form1.currentImage().imageInfo = { 1, 130, 50, 24 };
    prompts.saveAnswers = { qPath(folder / "stretch.csv") };
    form1.m_trace->trigger();
    EXPECT_EQ(prompts.messages,
        QStringList { QStringLiteral("曲線 1 の 20 列の線は曲線につながらず、トレースから外しました") });
    EXPECT_EQ(lines(folder / "stretch.csv").size(), 81u);
}

TEST_F(TraceExportCommandTest, NoPictureOrNoLineIsToldAndNothingIsAsked)
{
    form1.m_trace->trigger();
    open();
    test::writeFile(iniPath(folder.path()),
        "[RGB]\r\nRed=0\r\nRed_Range=5\r\nGreen=200\r\nGreen_Range=5\r\nBlue=0\r\nBlue_Range=5\r\n");
    form1.m_trace->trigger();
    EXPECT_EQ(prompts.messages,
        (QStringList { QStringLiteral("トレースする画像がありません。画像を開いてください"),
            QStringLiteral("曲線 1 の線が見つかりませんでした。トレースには書きません") }));
    EXPECT_TRUE(prompts.saveRequests.empty());
    // Cancel in the dialog writes nothing.
    test::writeFile(iniPath(folder.path()),
        "[RGB]\r\nRed=200\r\nRed_Range=40\r\nGreen=30\r\nGreen_Range=40\r\nBlue=30\r\nBlue_Range=40\r\n");
    prompts.saveAnswers = { std::nullopt };
    form1.m_trace->trigger();
    EXPECT_EQ(prompts.saveRequests.size(), 1u);
    EXPECT_EQ(prompts.messages.size(), 2);
}

TEST_F(TraceExportCommandTest, ACurveAddedInThePreviewIsTracedInTheSamePass)
{
    // A blue line along row 40 - column / 4 crosses the red one; the blue is picked and added.
    test::PictureBuilder b(80, 50, kPaper);
    for (int c = 0; c < 80; ++c)
        b.rect({ c, 20 + c / 4, c, 21 + c / 4 }, kRed);
    for (int c = 0; c < 80; ++c)
        b.rect({ c, 40 - c / 4, c, 41 - c / 4 }, colourValue(30, 30, 200));
    const QImage image = toImage(b.build());
    ASSERT_TRUE(test::saveImage(image, folder / "two.bmp", "bmp"));
    prompts.openAnswers.push_back(qPath(folder / "two.bmp"));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    Form2 *form2 = form1.imageIntake().preview();
    ASSERT_NE(form2, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form2));
    // Before a click the preview shows この色！'s colour: curve 1 already, so nothing is added.
    form2->addCurve->trigger();
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("この色はもう曲線 1 にあります") });
    EXPECT_TRUE(form1.currentImage().curves.empty());
    QTest::mouseClick(form2->Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(5, 40 - 5 / 4));
    EXPECT_EQ(form2->Label3->text(), QStringLiteral("200"));
    form2->addCurve->trigger();
    EXPECT_EQ(form1.currentImage().curves.size(), 1u);
    EXPECT_EQ(form2->curveList->text(), QStringLiteral("曲線 (2)"));

    prompts.saveAnswers = { qPath(folder / "both.csv") };
    form1.m_trace->trigger();
    std::map<std::string, int> rows;
    for (const std::string &line : lines(folder / "both.csv"))
        ++rows[line.substr(0, line.find(','))];
    EXPECT_EQ(rows["1"], 80);
    EXPECT_EQ(rows["2"], 80);

    // 結果を表示 draws each curve's trace in its tint: curve 1 in the match overlay's, curve 2 in its own.
    form1.m_resultView->trigger();
    const std::vector<TracedLine> &drawn = form1.viewCommands().resultOverlay().traces();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].tint, MatchOverlay::kHit);
    EXPECT_EQ(drawn[1].tint, qRgb(30, 30, 200));
    EXPECT_EQ(drawn[1].points.size(), 80);

    // The list: each curve with its tolerance, and the last one taken back.
    QMenu *menu = form2->curveList->menu();
    Q_EMIT menu->aboutToShow();
    QStringList texts;
    for (const QAction *act : menu->actions())
        texts << act->text();
    EXPECT_EQ(texts,
        (QStringList { QStringLiteral("曲線 1 (この色！)  ±40"), QStringLiteral("曲線 2  ±40"), QString(),
            QStringLiteral("名前を変更"), QStringLiteral("最後の曲線を消す") }));

    // Renamed in place: the list shows the name; an emptied box gives back the numbered one.
    const auto nameBox = [&](int n) {
        auto *box = menu->findChild<QMenu *>(QStringLiteral("renameCurves"))
                        ->findChild<QWidgetAction *>(QStringLiteral("curveName%1").arg(n));
        return qobject_cast<QLineEdit *>(box->defaultWidget());
    };
    QTest::keyClicks(nameBox(2), QStringLiteral("speed "));
    QTest::keyClicks(nameBox(1), QStringLiteral("x"));
    nameBox(1)->clear();
    Q_EMIT nameBox(1)->textEdited(QString());
    Q_EMIT menu->aboutToShow();
    const auto switchOf = [&](int n) {
        return menu->findChild<QWidgetAction *>(QStringLiteral("curve%1").arg(n))
            ->defaultWidget()
            ->findChild<QCheckBox *>(QStringLiteral("visible%1").arg(n));
    };
    QCheckBox *second = switchOf(2);
    EXPECT_EQ(second->text(), QStringLiteral("speed  ±40"));
    EXPECT_EQ(menu->findChild<QAction *>(QStringLiteral("curve1"))->text(),
        QStringLiteral("曲線 1 (この色！)  ±40"));
    EXPECT_EQ(nameBox(2)->text(), QStringLiteral("speed"));

    // Switched off, curve 2 leaves the result at once and the next trace; its number stays unused.
    EXPECT_TRUE(second->isChecked());
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_FALSE(form1.currentImage().curves[0].visible);
    ASSERT_EQ(form1.viewCommands().resultOverlay().traces().size(), 1u);
    EXPECT_EQ(form1.viewCommands().resultOverlay().traces()[0].tint, MatchOverlay::kHit);
    prompts.saveAnswers = { qPath(folder / "shown.csv") };
    form1.m_trace->trigger();
    rows.clear();
    for (const std::string &line : lines(folder / "shown.csv"))
        ++rows[line.substr(0, line.find(','))];
    EXPECT_EQ(rows["1"], 80);
    EXPECT_EQ(rows.count("2"), 0u);
    // Switched on again, it is drawn again.
    Q_EMIT menu->aboutToShow();
    EXPECT_FALSE(switchOf(2)->isChecked());
    switchOf(2)->click();
    EXPECT_TRUE(form1.currentImage().curves[0].visible);
    prompts.saveAnswers = { qPath(folder / "again.csv") };
    form1.m_trace->trigger();
    EXPECT_EQ(test::readFile(folder / "again.csv"), test::readFile(folder / "both.csv"));
    EXPECT_EQ(form1.viewCommands().resultOverlay().traces().size(), 2u);

    // A long name is cut short in the list, its tolerance still shown; the name box holds it whole.
    const QString longName = QStringLiteral("名前").repeated(120);
    nameBox(2)->setText(longName);
    Q_EMIT nameBox(2)->textEdited(longName);
    Q_EMIT menu->aboutToShow();
    const QString listed = switchOf(2)->text();
    EXPECT_TRUE(listed.startsWith(QStringLiteral("名前名前"))) << listed.toStdString();
    EXPECT_TRUE(listed.endsWith(QStringLiteral("…  ±40"))) << listed.toStdString();
    EXPECT_LE(switchOf(2)->fontMetrics().horizontalAdvance(listed),
        form2->screen()->availableGeometry().width() / 3
            + switchOf(2)->fontMetrics().horizontalAdvance(QStringLiteral("  ±40")));
    EXPECT_EQ(nameBox(2)->text(), longName);
    nameBox(2)->setText(QStringLiteral("speed"));
    Q_EMIT nameBox(2)->textEdited(QStringLiteral("speed"));
    Q_EMIT menu->aboutToShow();

    menu->findChild<QAction *>(QStringLiteral("removeLastCurve"))->trigger();
    EXPECT_TRUE(form1.currentImage().curves.empty());
    EXPECT_EQ(form2->curveList->text(), QStringLiteral("曲線 (1)"));

    // 元に戻す brings the curve back as it was (name and switch), then takes back its adding;
    // やり直し adds it again.
    ASSERT_TRUE(form1.m_undoAction->isEnabled());
    form1.m_undoAction->trigger();
    ASSERT_EQ(form1.currentImage().curves.size(), 1u);
    EXPECT_EQ(form1.currentImage().curves[0].name, "speed");
    EXPECT_TRUE(form1.currentImage().curves[0].visible);
    EXPECT_EQ(form2->curveList->text(), QStringLiteral("曲線 (2)"));
    form1.m_undoAction->trigger();
    EXPECT_TRUE(form1.currentImage().curves.empty());
    EXPECT_FALSE(form1.m_undoAction->isEnabled());
    form1.m_redoAction->trigger();
    ASSERT_EQ(form1.currentImage().curves.size(), 1u);
    EXPECT_EQ(form1.currentImage().curves[0].targets.blue, 200);
    EXPECT_EQ(form2->curveList->text(), QStringLiteral("曲線 (2)"));
    // With the preview closed, the step still works on the list.
    form2->close();
    form1.m_undoAction->trigger();
    EXPECT_TRUE(form1.currentImage().curves.empty());
}

// A curve given a name is told by it, after its number; the table's curve column stays the number.
TEST_F(TraceExportCommandTest, ACurveGivenANameIsToldByItAndTheTableKeepsItsNumber)
{
    test::PictureBuilder b(80, 50, kPaper);
    for (int c = 0; c < 80; ++c)
        b.rect({ c, 20, c, 21 }, kRed);
    for (int c = 0; c < 80; ++c)
        b.rect({ c, 40, c, 41 }, colourValue(30, 30, 200));
    ASSERT_TRUE(test::saveImage(toImage(b.build()), folder / "two.bmp", "bmp"));
    prompts.openAnswers.push_back(qPath(folder / "two.bmp"));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    Form2 *form2 = form1.imageIntake().preview();
    ASSERT_NE(form2, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form2));
    QTest::mouseClick(form2->Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(5, 40));
    form2->addCurve->trigger();
    QMenu *menu = form2->curveList->menu();
    Q_EMIT menu->aboutToShow();
    const auto name = [&](int n, const QString &text) {
        auto *box = menu->findChild<QMenu *>(QStringLiteral("renameCurves"))
                        ->findChild<QLineEdit *>(QStringLiteral("curveName%1").arg(n));
        box->setText(text);
        Q_EMIT box->textEdited(text);
    };
    name(1, QStringLiteral("赤, 左"));
    name(2, QStringLiteral("青"));
    form2->addCurve->trigger();
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("この色はもう曲線 2「青」にあります") });
    prompts.saveAnswers = { qPath(folder / "named.csv") };
    form1.m_trace->trigger();
    const std::vector<std::string> rows = lines(folder / "named.csv");
    ASSERT_EQ(rows.size(), 161u);
    EXPECT_EQ(rows[1].substr(0, 2), "1,");
    EXPECT_EQ(rows[81].substr(0, 2), "2,");

    // この色！'s curve looking for green finds no line, and says so by its name.
    test::writeFile(iniPath(folder.path()),
        "[RGB]\r\nRed=0\r\nRed_Range=5\r\nGreen=200\r\nGreen_Range=5\r\nBlue=0\r\nBlue_Range=5\r\n");
    prompts.saveAnswers = { qPath(folder / "blue.csv") };
    form1.m_trace->trigger();
    EXPECT_EQ(prompts.messages.last(),
        QStringLiteral("曲線 1「赤, 左」の線が見つかりませんでした。トレースには書きません"));
    EXPECT_EQ(lines(folder / "blue.csv").size(), 81u);

    // Several curves without a line are told in one message, each by its number and name.
    TraceCurve green = form1.currentImage().curves.front();
    green.targets = { 0, 5, 200, 5, 0, 5 };
    green.name.clear();
    form1.currentImage().curves.push_back(green);
    const qsizetype before = prompts.messages.size();
    prompts.saveAnswers = { qPath(folder / "two.csv") };
    form1.m_trace->trigger();
    EXPECT_EQ(prompts.messages.mid(before),
        QStringList {
            QStringLiteral("次の曲線の線が見つかりませんでした。トレースには書きません: 1「赤, 左」、3") });
    EXPECT_EQ(lines(folder / "two.csv").size(), 81u);
}

// A drawn trace belongs to its curve: taken back, the curve's trace goes; a curve added in its
// place does not take it over, and 元に戻す brings both back together.
TEST_F(TraceExportCommandTest, ADrawnTraceFollowsItsOwnCurveNotItsPlaceInTheList)
{
    test::PictureBuilder b(80, 50, kPaper);
    for (int c = 0; c < 80; ++c)
        b.rect({ c, 20, c, 21 }, kRed);
    for (int c = 0; c < 80; ++c)
        b.rect({ c, 40, c, 41 }, colourValue(30, 30, 200));
    ASSERT_TRUE(test::saveImage(toImage(b.build()), folder / "two.bmp", "bmp"));
    prompts.openAnswers.push_back(qPath(folder / "two.bmp"));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    Form2 *form2 = form1.imageIntake().preview();
    ASSERT_NE(form2, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form2));
    QTest::mouseClick(form2->Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(5, 40));
    form2->addCurve->trigger();
    prompts.saveAnswers = { qPath(folder / "both.csv") };
    form1.m_trace->trigger();
    form1.m_resultView->trigger();
    const auto drawn = [&] { return form1.viewCommands().resultOverlay().traces().size(); };
    ASSERT_EQ(drawn(), 2u);

    QMenu *menu = form2->curveList->menu();
    Q_EMIT menu->aboutToShow();
    menu->findChild<QAction *>(QStringLiteral("removeLastCurve"))->trigger();
    EXPECT_EQ(drawn(), 1u);
    // Another curve 2 (the paper's colour), switched off and on: the blue trace stays gone.
    QTest::mouseClick(form2->Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    form2->addCurve->trigger();
    ASSERT_EQ(form1.currentImage().curves.size(), 1u);
    EXPECT_EQ(drawn(), 1u);
    Q_EMIT menu->aboutToShow();
    QCheckBox *second = menu->findChild<QCheckBox *>(QStringLiteral("visible2"));
    second->click();
    second->click();
    EXPECT_TRUE(form1.currentImage().curves[0].visible);
    EXPECT_EQ(drawn(), 1u);

    // Undone twice: the new curve goes, the blue one comes back with its trace.
    form1.m_undoAction->trigger();
    form1.m_undoAction->trigger();
    ASSERT_EQ(form1.currentImage().curves.size(), 1u);
    EXPECT_EQ(form1.currentImage().curves[0].targets.blue, 200);
    ASSERT_EQ(drawn(), 2u);
    EXPECT_EQ(form1.viewCommands().resultOverlay().traces()[1].tint, qRgb(30, 30, 200));
}

} // namespace
} // namespace perimo
