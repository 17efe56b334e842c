// マーカーを出力 on the real main window: one row per symbol in pixels or through the stored
// reference points, the symbol the colour was taken from, and the messages when there is no picture
// or no symbol.
#include "app/main_window.h"
#include "common/colour.h"
#include "common/paths.h"
#include "convert/reference_store.h"
#include "image/image_intake_command.h"
#include "image/preview_overlays_view.h"
#include "image/preview_window.h"
#include "image/view_commands.h"
#include "scan/progress_window.h"
#include "settings/settings_dialog.h"
#include "support/fake_prompts.h"
#include "support/picture_builder.h"
#include "support/shown_progress_window.h"
#include "support/temp_folder.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <sstream>

namespace perimo {
namespace {

constexpr std::int32_t kPaper = colourValue(255, 255, 255);
constexpr std::int32_t kRed = colourValue(200, 30, 30);
constexpr std::int32_t kBlue = colourValue(30, 30, 200);

struct MarkerExportCommandTest : testing::Test
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };
    Form1 form1 { context };

    MarkerExportCommandTest()
    {
        test::writeFile(iniPath(folder.path()),
            "[RGB]\r\nRed=200\r\nRed_Range=40\r\nGreen=30\r\nGreen_Range=40\r\nBlue=30\r\nBlue_Range=40\r\n");
        form1.show();
    }
    // Three red squares of 5 × 5 pixels, centred on (10, 10), (30, 20) and (50, 30), and two blue
    // ones on (20, 40) and (60, 40).
    void open()
    {
        test::PictureBuilder b(80, 50, kPaper);
        for (int k = 0; k < 3; ++k)
            b.rect({ 8 + 20 * k, 8 + 10 * k, 12 + 20 * k, 12 + 10 * k }, kRed);
        for (int k = 0; k < 2; ++k)
            b.rect({ 18 + 40 * k, 38, 22 + 40 * k, 42 }, kBlue);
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

// The search shows its progress window, and 中止 ends it with nothing asked or written.
TEST_F(MarkerExportCommandTest, TheSearchShowsItsProgressAndStopsAtStop)
{
    open();
    QString caption;
    prompts.onYield = [&](int n) {
        if (Form4 *form = test::shownProgressWindow(); form && n == 3) {
            caption = form->windowTitle();
            QTest::mouseClick(form->Command1, Qt::LeftButton);
        }
    };
    prompts.saveAnswers = { QString::fromStdString((folder / "stopped.csv").string()) };
    form1.m_markers->trigger();
    EXPECT_EQ(caption, QStringLiteral("マーカー検索中"));
    EXPECT_EQ(prompts.yields, 3);
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("中止されました") });
    EXPECT_TRUE(prompts.saveRequests.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "stopped.csv"));
    // Asked again, it runs to its end.
    prompts.onYield = nullptr;
    form1.m_markers->trigger();
    EXPECT_EQ(prompts.saveRequests.size(), 1u);
    EXPECT_EQ(lines(folder / "stopped.csv").size(), 4u);
}

// Reference points stored while the search runs (基準点で変換 stays open and live) are not its units,
// nor is another picture opened meanwhile the name it suggests: those of when it was asked are.
TEST_F(MarkerExportCommandTest, TheUnitsAndTheNameAreThoseOfWhenItWasAsked)
{
    open();
    prompts.onYield = [&](int n) {
        if (n != 1)
            return;
        form1.currentImage().imagePath = (folder / "other.bmp").string();
        StoredCalibration stored;
        stored.width = 80;
        stored.height = 50;
        stored.points
            = { PlacedPoint { 0, 50 }, PlacedPoint { 10, 50 }, PlacedPoint { 0, 50 }, PlacedPoint { 0, 45 } };
        stored.values = { "0", "1", "0", "1" };
        storeCalibration(folder.path(), stored);
    };
    prompts.saveAnswers = { QString::fromStdString((folder / "during.csv").string()) };
    form1.m_markers->trigger();
    ASSERT_GE(prompts.yields, 1);
    const std::vector<std::string> during = lines(folder / "during.csv");
    ASSERT_EQ(during.size(), 4u);
    EXPECT_EQ(during[1].substr(0, 8), "1,10,10,") << "in pixels, as PM.ini stood when asked";
    ASSERT_EQ(prompts.saveRequests.size(), 1u);
    EXPECT_EQ(
        prompts.saveRequests.front().suggestion, QString::fromStdString((folder / "graph.csv").string()));
}

// The picture searched is not replaced by its table, though another was opened during the search.
TEST_F(MarkerExportCommandTest, ThePictureSearchedIsKeptWhenAnotherWasOpenedMeanwhile)
{
    open();
    test::writeFile(folder / "graph.bmp", "picture");
    prompts.onYield = [&](int n) {
        if (n == 1)
            form1.currentImage().imagePath = (folder / "other.bmp").string();
    };
    const QString picture = QString::fromStdString((folder / "graph.bmp").string());
    prompts.saveAnswers = { picture };
    form1.m_markers->trigger();
    EXPECT_EQ(prompts.messages,
        QStringList {
            QStringLiteral("読み取った画像 %1 は上書きできません。別の名前を選んでください").arg(picture) });
    EXPECT_EQ(test::readFile(folder / "graph.bmp"), "picture");
}

TEST_F(MarkerExportCommandTest, OneRowPerSymbolInPixelsOrThroughTheStoredReferencePoints)
{
    open();
    prompts.saveAnswers = { QString::fromStdString((folder / "pixels.csv").string()) };
    form1.m_markers->trigger();
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('|').toStdString();
    ASSERT_EQ(prompts.saveRequests.size(), 1u);
    const std::vector<std::string> pixels = lines(folder / "pixels.csv");
    ASSERT_EQ(pixels.size(), 4u);
    EXPECT_EQ(pixels[0], "curve,x,y,sigma_x,sigma_y,size,flags");
    EXPECT_EQ(pixels[1].substr(0, 7), "1,10,10");
    EXPECT_EQ(pixels[3].substr(0, 7), "1,50,30");

    // Points placed on this picture: x = column / 10, y = (50 - row) / 5.
    StoredCalibration stored;
    stored.width = 80;
    stored.height = 50;
    stored.points
        = { PlacedPoint { 0, 50 }, PlacedPoint { 10, 50 }, PlacedPoint { 0, 50 }, PlacedPoint { 0, 45 } };
    stored.values = { "0", "1", "0", "1" };
    storeCalibration(folder.path(), stored);
    prompts.saveAnswers = { QString::fromStdString((folder / "axes.csv").string()) };
    form1.m_markers->trigger();
    const std::vector<std::string> axes = lines(folder / "axes.csv");
    ASSERT_EQ(axes.size(), 4u);
    EXPECT_EQ(axes[1].substr(0, 6), "1,1,8,");
}

// 結果を表示 rings each symbol written, in the curve's colour.
TEST_F(MarkerExportCommandTest, TheResultOverlayRingsEachSymbolWrittenInTheCurvesColour)
{
    open();
    form1.m_resultView->trigger();
    const ResultOverlay &overlay = form1.viewCommands().resultOverlay();
    EXPECT_TRUE(overlay.markers().empty()) << "nothing is drawn before the table is written";
    prompts.saveAnswers = { QString::fromStdString((folder / "m.csv").string()) };
    form1.m_markers->trigger();
    ASSERT_EQ(overlay.markers().size(), 3u);
    EXPECT_EQ(overlay.markers()[1].tint, qRgb(200, 30, 30));
    // Pixel (30, 20) covers 30 to 31 in the overlay's picture coordinates: its centre is 30.5.
    EXPECT_NEAR(overlay.markers()[1].centre.x(), 30.5, 0.01);
    EXPECT_NEAR(overlay.markers()[1].centre.y(), 20.5, 0.01);
    EXPECT_EQ(overlay.markers()[1].size, 5);

    // Painted at 100 %: the ring lies just outside the symbol (radius 2.5 + 3), in its colour.
    QImage painted(80, 50, QImage::Format_RGB32);
    painted.fill(Qt::white);
    {
        QPainter painter(&painted);
        ResultOverlay copy = overlay;
        copy.paintOverlay(painter, QTransform());
    }
    std::vector<int> ringRows;
    for (int row = 0; row < 17; ++row) // above the centre cross, which reaches row 17
        if (painted.pixel(30, row) == qRgb(200, 30, 30))
            ringRows.push_back(row);
    ASSERT_FALSE(ringRows.empty());
    EXPECT_GE(ringRows.front(), 13);
    EXPECT_LE(ringRows.back(), 16);

    // Off, nothing is drawn; on again, the same symbols.
    form1.m_resultView->trigger();
    EXPECT_TRUE(overlay.markers().empty());
    form1.m_resultView->trigger();
    EXPECT_EQ(overlay.markers().size(), 3u);
}

TEST_F(MarkerExportCommandTest, NoPictureOrNoSymbolIsToldAndNothingIsAsked)
{
    form1.m_markers->trigger();
    open();
    test::writeFile(iniPath(folder.path()),
        "[RGB]\r\nRed=0\r\nRed_Range=5\r\nGreen=200\r\nGreen_Range=5\r\nBlue=0\r\nBlue_Range=5\r\n");
    form1.m_markers->trigger();
    EXPECT_EQ(prompts.messages,
        (QStringList { QStringLiteral("マーカーを探す画像がありません。画像を開いてください"),
            QStringLiteral("曲線 1 に記号 (マーカー) が見つかりませんでした。マーカーは書きません") }));
    EXPECT_TRUE(prompts.saveRequests.empty());
    // A name given to the curve is told too.
    form1.currentImage().firstCurveName = "緑";
    form1.m_markers->trigger();
    EXPECT_EQ(prompts.messages.last(),
        QStringLiteral("曲線 1「緑」に記号 (マーカー) が見つかりませんでした。マーカーは書きません"));
}

// The symbol clicked to take the colour is the one looked for: three hollow squares among five smaller
// dots of the same colour, which are the commoner and so the symbol when nothing was clicked.
TEST_F(MarkerExportCommandTest, TheSymbolWhoseColourWasTakenIsTheOneLookedFor)
{
    test::PictureBuilder b(120, 60, kPaper);
    for (int k = 0; k < 3; ++k) {
        const int left = 10 + 35 * k;
        b.rect({ left, 10, left + 8, 18 }, kRed).rect({ left + 1, 11, left + 7, 17 }, kPaper);
    }
    for (int k = 0; k < 5; ++k)
        b.rect({ 10 + 22 * k, 40, 12 + 22 * k, 42 }, kRed);
    const Picture picture = b.build();
    QImage image(120, 60, QImage::Format_RGB32);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            const std::int32_t c = picture.pixel(x, y);
            image.setPixel(x, y, qRgb(getRed(c), getGreen(c), getBlue(c)));
        }
    ASSERT_TRUE(image.save(QString::fromStdString((folder / "graph.bmp").string()), "BMP"));
    prompts.openAnswers.push_back(QString::fromStdString((folder / "graph.bmp").string()));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    Form2 *preview = form1.imageIntake().preview();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));

    const auto markerRows = [&](const char *name) {
        prompts.saveAnswers = { QString::fromStdString((folder / name).string()) };
        form1.m_markers->trigger();
        std::vector<std::string> rows = lines(folder / name);
        if (!rows.empty())
            rows.erase(rows.begin());
        return rows;
    };
    EXPECT_EQ(markerRows("typical.csv").size(), 5u) << prompts.messages.join(u'|').toStdString();

    // The picker's click on the second square's edge, then この色！.
    const QPointF at(45 + 0.5, 10 + 0.5);
    QMouseEvent press(QEvent::MouseButtonPress, at, preview->Picture1->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(preview->Picture1, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, preview->Picture1->mapToGlobal(at), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(preview->Picture1, &release);
    QTest::mouseClick(preview->Command1, Qt::LeftButton);
    const std::vector<std::string> clicked = markerRows("clicked.csv");
    ASSERT_EQ(clicked.size(), 3u);
    EXPECT_EQ(clicked[0].substr(0, 7), "1,14,14");
    EXPECT_EQ(clicked[2].substr(0, 7), "1,84,14");

    // Another picture has no click of its own: the commonest symbol again.
    ASSERT_TRUE(
        image.copy(0, 0, 119, 60).save(QString::fromStdString((folder / "other.bmp").string()), "BMP"));
    prompts.openAnswers.push_back(QString::fromStdString((folder / "other.bmp").string()));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    EXPECT_EQ(markerRows("again.csv").size(), 5u);
    preview->close();
    form1.settingsDialog().hide();
}

} // namespace
} // namespace perimo

namespace perimo {
namespace {

// Curves added with 曲線に追加 have their symbols in the same table, by the trace's numbers; one
// switched off is left out and keeps its number, one without symbols is named and left out.
TEST_F(MarkerExportCommandTest, EveryCurveSwitchedOnHasItsSymbolsInTheOneTable)
{
    open();
    const auto curve = [](std::int32_t colour, std::string name, bool visible) {
        TraceCurve c;
        c.targets = { static_cast<double>(getRed(colour)), 40, static_cast<double>(getGreen(colour)), 40,
            static_cast<double>(getBlue(colour)), 40 };
        c.name = std::move(name);
        c.visible = visible;
        return c;
    };
    form1.currentImage().curves
        = { curve(kBlue, "", false), curve(colourValue(0, 200, 0), "緑", true), curve(kBlue, "", true) };
    prompts.saveAnswers = { QString::fromStdString((folder / "all.csv").string()) };
    form1.m_resultView->trigger();
    form1.m_markers->trigger();
    EXPECT_EQ(prompts.messages,
        QStringList {
            QStringLiteral("曲線 3「緑」に記号 (マーカー) が見つかりませんでした。マーカーには書きません") });
    const std::vector<std::string> rows = lines(folder / "all.csv");
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1].substr(0, 7), "1,10,10");
    EXPECT_EQ(rows[3].substr(0, 7), "1,50,30");
    EXPECT_EQ(rows[4].substr(0, 7), "4,20,40");
    EXPECT_EQ(rows[5].substr(0, 7), "4,60,40");
    // 結果を表示 rings them all, each in its curve's colour.
    const std::vector<FoundMarker> &ringed = form1.viewCommands().resultOverlay().markers();
    ASSERT_EQ(ringed.size(), 5u);
    EXPECT_EQ(ringed[0].tint, qRgb(200, 30, 30));
    EXPECT_EQ(ringed[4].tint, qRgb(30, 30, 200));
}

// Many curves without symbols (a project of line plots) are told in one message, not a box for each.
TEST_F(MarkerExportCommandTest, SeveralCurvesWithoutSymbolsAreToldInOneMessage)
{
    open();
    const auto green = [](std::string name, bool visible) {
        TraceCurve c;
        c.targets = { 0, 5, 200, 5, 0, 5 };
        c.name = std::move(name);
        c.visible = visible;
        return c;
    };
    form1.currentImage().curves = { green("緑", true), green("", false), green("", true), green("", true) };
    prompts.saveAnswers = { QString::fromStdString((folder / "some.csv").string()) };
    form1.m_markers->trigger();
    EXPECT_EQ(prompts.messages,
        QStringList { QStringLiteral(
            "次の曲線に記号 (マーカー) が見つかりませんでした。マーカーには書きません: 2「緑」、4、5") });
    EXPECT_EQ(lines(folder / "some.csv").size(), 4u) << "the header and curve 1's three symbols";
}

} // namespace
} // namespace perimo
