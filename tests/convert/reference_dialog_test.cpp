// 基準点で変換 through the real windows: points placed on the preview, values typed, CSV bytes written,
// the calibration kept in PM.ini across a restart and refused on a picture of another size.
#include "app/main_window.h"
#include "common/paths.h"
#include "convert/reference_dialog.h"
#include "image/image_intake_command.h"
#include "image/picture_files.h"
#include "image/view_commands.h"
#include "scan/progress_window.h"
#include "settings/pm_ini.h"
#include "support/axes_figures.h"
#include "support/fake_prompts.h"
#include "support/shown_progress_window.h"
#include "support/temp_folder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace perimo {
namespace {

using test::qPath;

// Pixels of a 40 x 30 picture: the x axis along row 25 from column 5 (x 0) to 35 (x 10), the y axis
// up column 5 from row 25 (y 0) to row 5 (y 5).
const QPoint kX1 { 5, 25 };
const QPoint kX2 { 35, 25 };
const QPoint kY1 { 5, 25 };
const QPoint kY2 { 5, 5 };
// Curve pixels (5, 25), (20, 15), (20, 17) and (35, 5) as the scan writes them at 15 twips per pixel.
const std::string kPoints = " 75 , 75 \r\n 300 , 225 \r\n 300 , 195 \r\n 525 , 375 ";
const std::string kAveraged = " 0 , 0 \r\n 5 , 2.25 \r\n 10 , 5 ";
const std::string kRaw = " 0 , 0 \r\n 5 , 2.5 \r\n 5 , 2 \r\n 10 , 5 ";

struct ReferenceDialogTest : testing::Test
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };

    void SetUp() override { test::writeFile(pointFilePath(folder.path()), kPoints); }

    Form2 *openPicture(Form1 &form1, int width, int height)
    {
        const std::filesystem::path file = folder / ("graph" + std::to_string(width) + ".bmp");
        EXPECT_TRUE(test::saveImage(test::solidImage(width, height, Qt::white), file, "bmp"));
        prompts.openAnswers.push_back(qPath(file));
        QTest::mouseClick(form1.Command1, Qt::LeftButton);
        Form2 *preview = form1.imageIntake().preview();
        EXPECT_NE(preview, nullptr);
        if (preview)
            EXPECT_TRUE(QTest::qWaitForWindowExposed(preview));
        return preview;
    }

    static ReferenceDialog *openDialog(Form1 &form1)
    {
        form1.m_axes->trigger();
        ReferenceDialog *dialog = form1.referenceDialog();
        EXPECT_NE(dialog, nullptr);
        if (dialog)
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        return dialog;
    }

    static void mouse(Form2 *preview, QEvent::Type type, QPoint pixel, Qt::MouseButtons held)
    {
        // The middle of the pixel at the view's zoom.
        const double zoom = preview->pictureView().zoom();
        const QPointF at((pixel.x() + 0.5) * zoom, (pixel.y() + 0.5) * zoom);
        QMouseEvent event(type, at, preview->Picture1->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(preview->Picture1, &event);
    }

    static void clickPixel(Form2 *preview, QPoint pixel)
    {
        mouse(preview, QEvent::MouseButtonPress, pixel, Qt::LeftButton);
        mouse(preview, QEvent::MouseButtonRelease, pixel, Qt::NoButton);
    }

    static void placeAll(ReferenceDialog *dialog, Form2 *preview, const std::array<QPoint, 4> &at)
    {
        for (int i = 0; i < 4; ++i) {
            QTest::mouseClick(dialog->place[i], Qt::LeftButton);
            clickPixel(preview, at[i]); // placed: the button is given back
        }
    }

    static void type(ReferenceDialog *dialog, const std::array<const char *, 4> &values)
    {
        for (int i = 0; i < 4; ++i) {
            dialog->value[i]->clear();
            QTest::keyClicks(dialog->value[i], QString::fromUtf8(values[i]));
        }
    }

    static QStringList positions(ReferenceDialog *dialog)
    {
        QStringList out;
        for (QLabel *label : dialog->position)
            out << label->text();
        return out;
    }

    std::string convert(QPushButton *button, const char *name)
    {
        prompts.saveAnswers.push_back(qPath(folder / name));
        QTest::mouseClick(button, Qt::LeftButton);
        return test::readFile(folder / name);
    }
};

TEST_F(ReferenceDialogTest, PointsPlacedOnThePreviewConvertTheCurveIntoAxisUnits)
{
    test::writeFile(iniPath(folder.path()), "[XY]\r\nX_MIN=0\r\n");
    Form1 form1(context);
    Form2 *preview = openPicture(form1, 40, 30);
    ASSERT_NE(preview, nullptr);
    ReferenceDialog *dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("基準点で変換"));
    EXPECT_EQ(form1.m_axes->text(), QStringLiteral("基準点で変換(&A)..."));
    EXPECT_EQ(positions(dialog), (QStringList { "未配置", "未配置", "未配置", "未配置" }));

    // X1 pressed at one pixel and dragged to its place; X2 placed beside and nudged home by a key.
    QTest::mouseClick(dialog->place[0], Qt::LeftButton);
    EXPECT_EQ(preview->pictureView().tool(), dialog);
    mouse(preview, QEvent::MouseButtonPress, { 9, 20 }, Qt::LeftButton);
    mouse(preview, QEvent::MouseMove, { 7, 23 }, Qt::LeftButton);
    mouse(preview, QEvent::MouseMove, kX1, Qt::LeftButton);
    mouse(preview, QEvent::MouseButtonRelease, kX1, Qt::NoButton);
    QTest::mouseClick(dialog->place[1], Qt::LeftButton);
    clickPixel(preview, kX2 + QPoint(1, 0));
    QTest::keyClick(&preview->pictureView(), Qt::Key_Left);
    EXPECT_EQ(positions(dialog), (QStringList { "(5, 25)", "(35, 25)", "未配置", "未配置" }));
    QTest::mouseClick(dialog->place[2], Qt::LeftButton);
    clickPixel(preview, kY1);
    QTest::mouseClick(dialog->place[3], Qt::LeftButton);
    clickPixel(preview, kY2);
    EXPECT_FALSE(dialog->place[3]->isChecked());
    EXPECT_EQ(preview->pictureView().tool(), nullptr); // the colour picker has the button again
    EXPECT_EQ(positions(dialog), (QStringList { "(5, 25)", "(35, 25)", "(5, 25)", "(5, 5)" }));

    type(dialog, { "0", "10", "0", "5" });
    EXPECT_EQ(dialog->resolution->text(), QStringLiteral("1 画素あたり  x: 0.333  y: 0.25"));

    EXPECT_EQ(convert(dialog->convertAveraged, "averaged.csv"), kAveraged);
    EXPECT_EQ(convert(dialog->convertRaw, "raw.csv"), kRaw);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(", ").toStdString();
    ASSERT_EQ(prompts.saveRequests.size(), 2u);
    EXPECT_EQ(prompts.saveRequests[0].filter, QStringLiteral("CSVファイル(*.csv)|*.csv"));
    EXPECT_EQ(prompts.saveRequests[0].flags, 6146); // asks before replacing a file
    EXPECT_EQ(prompts.saveRequests[1].name, QString()); // the name is cleared after a write
    EXPECT_TRUE(dialog->isVisible()); // a tool stays open for the next conversion

    EXPECT_EQ(test::readFile(iniPath(folder.path())),
        "[XY]\r\nX_MIN=0\r\n[AXES]\r\nWIDTH=40\r\nHEIGHT=30\r\nX1=5,25\r\nX1_VALUE=0\r\nX2=35,25\r\n"
        "X2_VALUE=10\r\nY1=5,25\r\nY1_VALUE=0\r\nY2=5,5\r\nY2_VALUE=5\r\nX_LOG=0\r\nY_LOG=0\r\n");
}

TEST_F(ReferenceDialogTest, TheTraceIsWrittenInThePlacedPointsUnits)
{
    // A red line along row 15 of the 40 x 30 picture, and the target red.
    test::writeFile(iniPath(folder.path()),
        "[RGB]\r\nRed=200\r\nRed_Range=40\r\nGreen=30\r\nGreen_Range=40\r\nBlue=30\r\nBlue_Range=40\r\n");
    QImage image = test::solidImage(40, 30, Qt::white);
    for (int c = 0; c < 40; ++c)
        image.setPixel(c, 15, qRgb(200, 30, 30));
    ASSERT_TRUE(test::saveImage(image, folder / "line.bmp", "bmp"));
    Form1 form1(context);
    prompts.openAnswers.push_back(qPath(folder / "line.bmp"));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    Form2 *preview = form1.imageIntake().preview();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    ReferenceDialog *dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    // Values first missing: told as 変換 tells it, nothing asked.
    placeAll(dialog, preview, { kX1, kX2, kY1, kY2 });
    QTest::mouseClick(dialog->traceButton, Qt::LeftButton);
    EXPECT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.saveRequests.empty());
    type(dialog, { "0", "10", "0", "5" });
    form1.m_resultView->trigger();
    const std::string table = convert(dialog->traceButton, "trace.csv");
    EXPECT_EQ(form1.viewCommands().resultOverlay().traces().size(), 1u) << "結果を表示 draws it";
    EXPECT_EQ(prompts.messages.size(), 1) << prompts.messages.join(", ").toStdString();
    EXPECT_EQ(table.substr(0, table.find('\n')), "curve,x,y,sigma_x,sigma_y,flags");
    // Column 5 is x 0, row 15 is y 2.5.
    EXPECT_NE(table.find("\n1,0,2.5,"), std::string::npos) << table.substr(0, 200);
    EXPECT_NE(test::readFile(iniPath(folder.path())).find("[AXES]"), std::string::npos)
        << "kept as 変換 keeps them";
}

// Closed while its trace runs, the window stops the trace, as its 中止 would, and closes once it has.
TEST_F(ReferenceDialogTest, ClosingTheWindowWhileItsTraceRunsStopsTheTrace)
{
    test::writeFile(iniPath(folder.path()),
        "[RGB]\r\nRed=200\r\nRed_Range=40\r\nGreen=30\r\nGreen_Range=40\r\nBlue=30\r\nBlue_Range=40\r\n");
    Form1 form1(context);
    Form2 *preview = openPicture(form1, 40, 30);
    ASSERT_NE(preview, nullptr);
    ReferenceDialog *dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    placeAll(dialog, preview, { kX1, kX2, kY1, kY2 });
    type(dialog, { "0", "10", "0", "5" });
    const QPointer<ReferenceDialog> held = dialog;
    prompts.onYield = [&](int n) {
        if (n == 1)
            held->close();
        EXPECT_NE(held, nullptr) << "the window outlives its trace";
    };
    QTest::mouseClick(dialog->traceButton, Qt::LeftButton);
    EXPECT_EQ(prompts.yields, 1) << "stopped at the yield it was closed in";
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("中止されました") });
    EXPECT_TRUE(prompts.saveRequests.empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return held == nullptr; }));
}

TEST_F(ReferenceDialogTest, ALogarithmicAxisMapsTheDecades)
{
    Form1 form1(context);
    Form2 *preview = openPicture(form1, 40, 30);
    ASSERT_NE(preview, nullptr);
    ReferenceDialog *dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    preview->pictureView().setZoom(3); // placed on the zoomed picture, the points are the same pixels
    placeAll(dialog, preview, { kX1, kX2, kY1, kY2 });
    EXPECT_EQ(positions(dialog), (QStringList { "(5, 25)", "(35, 25)", "(5, 25)", "(5, 5)" }));
    type(dialog, { "0", "10", "1", "100000" });
    QTest::mouseClick(dialog->logY, Qt::LeftButton);
    EXPECT_EQ(dialog->resolution->text(), QStringLiteral("1 画素あたり  x: 0.333  y: ×1.778"));
    // Rows 25, 16 and 5 lie 0, 9/20 and all of five decades up.
    EXPECT_EQ(
        convert(dialog->convertAveraged, "log.csv"), " 0 , 1 \r\n 5 , 177.827941003892 \r\n 10 , 100000 ");
}

TEST_F(ReferenceDialogTest, AStepNearTheLargestNumberIsShownAsItIs)
{
    Form1 form1(context);
    Form2 *preview = openPicture(form1, 40, 30);
    ASSERT_NE(preview, nullptr);
    ReferenceDialog *dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    placeAll(dialog, preview, { kX1, kX2, kY1, kY2 });
    // 20 rows of 3.85e305 each: the span times the x axis's 30 pixels is past the largest double.
    type(dialog, { "0", "10", "0", "7.7e306" });
    EXPECT_EQ(dialog->resolution->text(), QStringLiteral("1 画素あたり  x: 0.333  y: 3.85e+305"));
}

TEST_F(ReferenceDialogTest, TheStoredCalibrationComesBackAfterARestart)
{
    {
        Form1 form1(context);
        Form2 *preview = openPicture(form1, 40, 30);
        ASSERT_NE(preview, nullptr);
        ReferenceDialog *dialog = openDialog(form1);
        ASSERT_NE(dialog, nullptr);
        placeAll(dialog, preview, { kX1, kX2, kY1, kY2 });
        type(dialog, { "0", "10", "0", "5" });
        EXPECT_EQ(convert(dialog->convertAveraged, "first.csv"), kAveraged);
    }
    // Without a picture the stored points convert the last scan's points; with one of their size too.
    Form1 form1(context);
    ReferenceDialog *dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(positions(dialog), (QStringList { "(5, 25)", "(35, 25)", "(5, 25)", "(5, 5)" }));
    EXPECT_EQ(dialog->value[3]->text(), QStringLiteral("5"));
    EXPECT_EQ(convert(dialog->convertAveraged, "second.csv"), kAveraged);
    ASSERT_NE(openPicture(form1, 40, 30), nullptr);
    EXPECT_EQ(positions(dialog), (QStringList { "(5, 25)", "(35, 25)", "(5, 25)", "(5, 5)" }));
    EXPECT_EQ(convert(dialog->convertRaw, "third.csv"), kRaw);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(", ").toStdString();
}

// A project opened while the dialog is open brings its own points, values and switches, though the
// dialog's were placed on a picture of the same size.
TEST_F(ReferenceDialogTest, AProjectOpenedShowsItsOwnPointsInTheOpenDialog)
{
    Form1 form1(context);
    Form2 *preview = openPicture(form1, 40, 30);
    ASSERT_NE(preview, nullptr);
    ReferenceDialog *dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    placeAll(dialog, preview, { kX1, kX2, kY1, kY2 });
    type(dialog, { "0", "10", "0", "5" });
    EXPECT_EQ(convert(dialog->convertAveraged, "first.csv"), kAveraged);
    prompts.saveAnswers.push_back(qPath(folder / "graph.perimo"));
    form1.m_saveProject->trigger();

    placeAll(dialog, preview, { QPoint { 10, 25 }, QPoint { 30, 25 }, QPoint { 10, 20 }, QPoint { 10, 10 } });
    type(dialog, { "1", "2", "3", "4" });
    QTest::mouseClick(dialog->logY, Qt::LeftButton);
    prompts.openAnswers.push_back(qPath(folder / "graph.perimo"));
    form1.m_openProject->trigger();
    EXPECT_EQ(positions(dialog), (QStringList { "(5, 25)", "(35, 25)", "(5, 25)", "(5, 5)" }));
    EXPECT_EQ(dialog->value[1]->text(), QStringLiteral("10"));
    EXPECT_FALSE(dialog->logY->isChecked());
    EXPECT_EQ(convert(dialog->convertRaw, "second.csv"), kRaw);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(", ").toStdString();
}

TEST_F(ReferenceDialogTest, APictureOfAnotherSizeIsRefused)
{
    {
        Form1 form1(context);
        Form2 *preview = openPicture(form1, 40, 30);
        ASSERT_NE(preview, nullptr);
        ReferenceDialog *dialog = openDialog(form1);
        ASSERT_NE(dialog, nullptr);
        placeAll(dialog, preview, { kX1, kX2, kY1, kY2 });
        type(dialog, { "0", "10", "0", "5" });
        EXPECT_EQ(convert(dialog->convertAveraged, "first.csv"), kAveraged);

        // A picture of another size opened while the dialog is open drops the points placed.
        ASSERT_NE(openPicture(form1, 50, 30), nullptr);
        EXPECT_EQ(prompts.messages,
            QStringList { "基準点を置いた画像（40×30）とこの画像（50×30）は大きさが違います。基準点を置き直し"
                          "てください" });
        EXPECT_EQ(positions(dialog), (QStringList { "未配置", "未配置", "未配置", "未配置" }));
        EXPECT_EQ(dialog->status->text(), prompts.messages.last());
        // All its lines are shown, though the window opened for a one-line text.
        EXPECT_GE(dialog->status->height(), dialog->status->heightForWidth(dialog->status->width()));
        // The values read off the other picture's axes go with its points.
        for (const QLineEdit *box : dialog->value)
            EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
        // Opened again on this picture, the window says once more on its status line only.
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dialog = openDialog(form1);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(prompts.messages.size(), 1);
        EXPECT_TRUE(dialog->status->text().startsWith(QStringLiteral("保存された基準点は 40×30 ")));
        EXPECT_EQ(positions(dialog), (QStringList { "未配置", "未配置", "未配置", "未配置" }));
        EXPECT_TRUE(dialog->value[1]->text().isEmpty());
    }
    prompts.messages.clear();
    const std::string stored = test::readFile(iniPath(folder.path()));

    // After a restart the stored points are not applied to a picture of another size.
    Form1 form1(context);
    ASSERT_NE(openPicture(form1, 40, 20), nullptr);
    ReferenceDialog *dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    const QString refusal
        = QStringLiteral("保存された基準点は 40×30 "
                         "の画像のもので、この画像（40×20）には合いません。基準点を置き直してください");
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(", ").toStdString();
    EXPECT_EQ(dialog->status->text(), refusal);
    EXPECT_EQ(positions(dialog), (QStringList { "未配置", "未配置", "未配置", "未配置" }));
    EXPECT_TRUE(dialog->value[1]->text().isEmpty()); // the values of the other picture's axes
    QTest::mouseClick(dialog->convertAveraged, Qt::LeftButton);
    EXPECT_EQ(prompts.messages.last(), QStringLiteral("X1 を置いてください"));
    EXPECT_EQ(prompts.saveRequests.size(), 1u); // the first run's only
    EXPECT_EQ(test::readFile(iniPath(folder.path())), stored);
}

// While the dialog is open, each picture opened takes the points kept for its size, and the status line
// speaks of the picture open now, in the language chosen now.
TEST_F(ReferenceDialogTest, TheOpenDialogFollowsEachPictureAndTheLanguage)
{
    Form1 form1(context);
    Form2 *preview = openPicture(form1, 40, 30);
    ASSERT_NE(preview, nullptr);
    ReferenceDialog *dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    const QString start = dialog->status->text();
    placeAll(dialog, preview, { kX1, kX2, kY1, kY2 });
    type(dialog, { "0", "10", "0", "5" });
    EXPECT_EQ(convert(dialog->convertAveraged, "first.csv"), kAveraged); // kept for 40×30

    ASSERT_NE(openPicture(form1, 50, 30), nullptr); // the points placed are dropped, and said
    ASSERT_NE(openPicture(form1, 60, 30), nullptr);
    EXPECT_EQ(dialog->status->text(),
        QStringLiteral("保存された基準点は 40×30 "
                       "の画像のもので、この画像（60×30）には合いません。基準点を置き直してください"));
    form1.m_english->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->status->text(),
        QStringLiteral("The stored reference points belong to a 40×30 image and do not fit this image "
                       "(60×30). Please place them again"));

    ASSERT_NE(openPicture(form1, 40, 30), nullptr);
    EXPECT_EQ(positions(dialog), (QStringList { "(5, 25)", "(35, 25)", "(5, 25)", "(5, 5)" }));
    EXPECT_EQ(dialog->value[3]->text(), QStringLiteral("5"));
    form1.m_japanese->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->status->text(), start);
    EXPECT_EQ(prompts.messages.size(), 1) << prompts.messages.join(", ").toStdString();
    EXPECT_EQ(convert(dialog->convertRaw, "again.csv"), kRaw);
}

// A picture wider than the screen widens the preview beside the main window, up to the open dialog.
TEST_F(ReferenceDialogTest, APictureWiderThanTheScreenLeavesTheOpenDialogInView)
{
    Form1 form1(context);
    form1.show();
    ASSERT_NE(openPicture(form1, 40, 30), nullptr);
    ReferenceDialog *dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    const QRect screen = dialog->screen()->availableGeometry();
    // Where a desktop would have it: right of the main window, with the room between for the preview.
    dialog->move(form1.frameGeometry().right() + screen.width() / 3 + 40, 0);
    Form2 *preview = openPicture(form1, screen.width() + 100, 30);
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->frameGeometry().intersects(dialog->frameGeometry()))
        << "preview " << preview->frameGeometry().x() << "+" << preview->frameGeometry().width()
        << ", dialog " << dialog->frameGeometry().x();
    EXPECT_FALSE(preview->frameGeometry().intersects(form1.frameGeometry()));
}

TEST_F(ReferenceDialogTest, BadInputIsNamedAndWritesNothing)
{
    struct Bad
    {
        const char *name;
        std::array<QPoint, 4> at;
        std::array<const char *, 4> values;
        bool logX;
        const char *pointFile; // nullptr: none
        const char *message;
    };
    const std::array<QPoint, 4> good { kX1, kX2, kY1, kY2 };
    const Bad cases[] = {
        { "empty value", good, { "0", "", "0", "5" }, false, " 75 , 75 ", "X2 の値を入力してください" },
        { "blank value", good, { "0", "10", "  ", "5" }, false, " 75 , 75 ", "Y1 の値を入力してください" },
        { "letters", good, { "0", "10", "0", "five" }, false, " 75 , 75 ", "Y2 の値が数ではありません" },
        { "log with 0", good, { "0", "10", "0", "5" }, true, " 75 , 75 ",
            "対数の軸の値は 0 より大きくしてください（X1）" },
        { "X1 = X2", { kX1, kX1, kY1, kY2 }, { "0", "10", "0", "5" }, false, " 75 , 75 ",
            "X1 と X2 が同じ位置です" },
        { "Y1 = Y2", { kX1, kX2, kY2, kY2 }, { "0", "10", "0", "5" }, false, " 75 , 75 ",
            "Y1 と Y2 が同じ位置です" },
        { "parallel", { kX1, kX2, { 5, 20 }, { 30, 20 } }, { "0", "10", "0", "5" }, false, " 75 , 75 ",
            "x 軸と y 軸が平行です。基準点を置き直してください" },
        { "equal values", good, { "3", "3", "0", "5" }, false, " 75 , 75 ", "X1 と X2 の値が同じです" },
        { "empty point file", good, { "0", "10", "0", "5" }, false, "", "temp.te_ に点がありません" },
        { "no point file", good, { "0", "10", "0", "5" }, false, nullptr, "temp.te_ に点がありません" },
    };
    for (const Bad &bad : cases) {
        for (bool averaged : { true, false }) {
            test::TempFolder fresh;
            test::FakePrompts quiet;
            AppContext own { fresh.path(), TwipsPerPixel {}, quiet, [] {} };
            Form1 form1(own);
            if (bad.pointFile)
                test::writeFile(pointFilePath(fresh.path()), bad.pointFile);
            else
                std::filesystem::remove(pointFilePath(fresh.path()));
            const std::filesystem::path file = fresh / "graph.bmp";
            ASSERT_TRUE(test::saveImage(test::solidImage(40, 30, Qt::white), file, "bmp"));
            quiet.openAnswers.push_back(qPath(file));
            QTest::mouseClick(form1.Command1, Qt::LeftButton);
            Form2 *preview = form1.imageIntake().preview();
            ASSERT_NE(preview, nullptr);
            ReferenceDialog *dialog = openDialog(form1);
            ASSERT_NE(dialog, nullptr);
            placeAll(dialog, preview, bad.at);
            type(dialog, bad.values);
            dialog->logX->setChecked(bad.logX);
            quiet.saveAnswers.push_back(qPath(fresh / "out.csv"));
            QTest::mouseClick(averaged ? dialog->convertAveraged : dialog->convertRaw, Qt::LeftButton);
            EXPECT_EQ(quiet.messages, QStringList { QString::fromUtf8(bad.message) }) << bad.name;
            // Points and values that cannot fix a map say so beside them before 変換 is pressed.
            const bool refusal = std::string(bad.message).find("値を") == std::string::npos
                && std::string(bad.message).find("数では") == std::string::npos
                && std::string(bad.message).find("temp.te_") == std::string::npos;
            if (refusal)
                EXPECT_EQ(dialog->resolution->text(), QString::fromUtf8(bad.message)) << bad.name;
            EXPECT_TRUE(quiet.saveRequests.empty()) << bad.name;
            EXPECT_FALSE(std::filesystem::exists(fresh / "out.csv")) << bad.name;
            quiet.saveAnswers.clear();
        }
    }
}

TEST_F(ReferenceDialogTest, ACalibrationThatCannotBeStoredWritesNothing)
{
    std::filesystem::create_directory(iniPath(folder.path())); // PM.ini that is a folder
    Form1 form1(context);
    Form2 *preview = openPicture(form1, 40, 30);
    ASSERT_NE(preview, nullptr);
    ReferenceDialog *dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    placeAll(dialog, preview, { kX1, kX2, kY1, kY2 });
    type(dialog, { "0", "10", "0", "5" });
    prompts.saveAnswers.push_back(qPath(folder / "out.csv"));
    QTest::mouseClick(dialog->convertAveraged, Qt::LeftButton);
    EXPECT_EQ(prompts.messages, QStringList { "PM.ini に基準点を保存できませんでした" });
    EXPECT_TRUE(prompts.saveRequests.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "out.csv"));
    prompts.saveAnswers.clear();
}

TEST_F(ReferenceDialogTest, APlacedPointIsDraggedWithNoButtonActive)
{
    Form1 form1(context);
    Form2 *preview = openPicture(form1, 40, 30);
    ASSERT_NE(preview, nullptr);
    ReferenceDialog *dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    placeAll(dialog, preview, { kX1, kX2 + QPoint(2, 1), kY1 + QPoint(0, 3), kY2 });
    ASSERT_EQ(preview->pictureView().tool(), nullptr);

    // Pressed beside X2's mark and dragged: X2 moves by the drag, keeping its distance to the pointer.
    mouse(preview, QEvent::MouseButtonPress, kX2 + QPoint(4, 1), Qt::LeftButton);
    mouse(preview, QEvent::MouseMove, kX2 + QPoint(3, 0), Qt::LeftButton);
    mouse(preview, QEvent::MouseButtonRelease, kX2 + QPoint(2, 0), Qt::NoButton);
    EXPECT_EQ(positions(dialog), (QStringList { "(5, 25)", "(35, 25)", "(5, 28)", "(5, 5)" }));
    EXPECT_EQ(preview->Label5->text(), QStringLiteral("-")); // no colour was picked
    // Held inside the picture when dragged past its edge.
    mouse(preview, QEvent::MouseButtonPress, kY1 + QPoint(0, 3), Qt::LeftButton);
    mouse(preview, QEvent::MouseButtonRelease, kY1 + QPoint(0, 9), Qt::NoButton);
    EXPECT_EQ(positions(dialog), (QStringList { "(5, 25)", "(35, 25)", "(5, 29)", "(5, 5)" }));

    // Away from every mark a press picks its colour, as it always has.
    clickPixel(preview, { 20, 12 });
    EXPECT_EQ(preview->Label5->text(), QStringLiteral("300"));
    EXPECT_EQ(positions(dialog), (QStringList { "(5, 25)", "(35, 25)", "(5, 29)", "(5, 5)" }));
    // At 4 times the reach is the mark's on the screen: two pixels from a point picks.
    preview->pictureView().setZoom(4);
    clickPixel(preview, kY2 + QPoint(2, 0));
    EXPECT_EQ(preview->Label5->text(), QStringLiteral("105"));
    EXPECT_EQ(positions(dialog), (QStringList { "(5, 25)", "(35, 25)", "(5, 29)", "(5, 5)" }));

    // With the dialog closed the points are no longer there to drag.
    preview->pictureView().setZoom(1);
    dialog->close();
    clickPixel(preview, kX2);
    EXPECT_EQ(preview->Label5->text(), QStringLiteral("525"));
}

// The point being placed is the preview's tool in use: checked in its tool bar, named on its status
// line, given back once placed or on Esc; once the values make a map the status line reads axis values.
TEST_F(ReferenceDialogTest, ThePointBeingPlacedShowsInThePreviewAndLetsGoOncePlaced)
{
    Form1 form1(context);
    Form2 *preview = openPicture(form1, 40, 30);
    ASSERT_NE(preview, nullptr);
    preview->pictureView().setZoom(1);
    ReferenceDialog *dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    form1.m_dragArea->trigger();

    QTest::mouseClick(dialog->place[2], Qt::LeftButton);
    QAction *placing = preview->placingAction();
    EXPECT_TRUE(placing->isVisible());
    EXPECT_TRUE(placing->isChecked());
    EXPECT_EQ(placing->text(), QStringLiteral("Y1 を置く"));
    EXPECT_FALSE(form1.m_dragArea->isChecked());
    EXPECT_TRUE(preview->hintText().startsWith(QStringLiteral("クリックで Y1 を置きます")));
    clickPixel(preview, kY1);
    EXPECT_FALSE(dialog->place[2]->isChecked());
    EXPECT_FALSE(placing->isVisible());
    EXPECT_TRUE(form1.m_dragPicks->isChecked()); // the next click picks a colour
    EXPECT_EQ(preview->pictureView().tool(), nullptr);
    clickPixel(preview, kX2);
    EXPECT_EQ(positions(dialog)[2], QStringLiteral("(5, 25)"));
    EXPECT_EQ(preview->Label5->text(), QStringLiteral("525"));

    // Esc, or choosing another tool, lets the point's button go without placing it.
    QTest::mouseClick(dialog->place[3], Qt::LeftButton);
    QTest::keyClick(preview, Qt::Key_Escape);
    EXPECT_FALSE(dialog->place[3]->isChecked());
    EXPECT_TRUE(form1.m_dragPicks->isChecked());
    QTest::mouseClick(dialog->place[3], Qt::LeftButton);
    QTest::mouseClick(preview->tools->widgetForAction(form1.m_dragExclusion), Qt::LeftButton);
    EXPECT_FALSE(dialog->place[3]->isChecked());
    EXPECT_TRUE(form1.m_dragExclusion->isChecked());
    EXPECT_EQ(preview->pictureView().tool() == dialog, false);
    EXPECT_EQ(positions(dialog)[3], QStringLiteral("未配置"));
    QTest::keyClick(preview, Qt::Key_Escape);

    // Calibrated: the pointer's pixel with its axis values.
    placeAll(dialog, preview, { kX1, kX2, kY1, kY2 });
    type(dialog, { "0", "10", "0", "5" });
    QMouseEvent move(QEvent::MouseMove, QPointF(20.5, 15.5),
        preview->Picture1->mapToGlobal(QPointF(20.5, 15.5)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(preview->Picture1, &move);
    EXPECT_EQ(preview->pointerText(), QStringLiteral("画素 (20, 15)  x: 5  y: 2.5  100 %"));
    dialog->close();
    QCoreApplication::sendEvent(preview->Picture1, &move);
    EXPECT_EQ(preview->pointerText(), QStringLiteral("画素 (20, 15)  100 %"));
}

// The preview closed while a point waits for its place: the point's button lets go, the hint no
// longer asks for a click on a window that is gone, and the next preview opens with no point waiting.
TEST_F(ReferenceDialogTest, ClosingThePreviewLetsThePointBeingPlacedGo)
{
    Form1 form1(context);
    QPointer<Form2> preview = openPicture(form1, 40, 30);
    ASSERT_NE(preview, nullptr);
    ReferenceDialog *dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    const QString start = dialog->status->text();
    QTest::mouseClick(dialog->place[0], Qt::LeftButton);
    ASSERT_TRUE(dialog->place[0]->isChecked());

    preview->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(preview.isNull());
    EXPECT_FALSE(dialog->place[0]->isChecked());
    EXPECT_EQ(dialog->status->text(), start);

    Form2 *again = openPicture(form1, 40, 30);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pictureView().tool(), nullptr);
    EXPECT_FALSE(again->placingAction()->isVisible());
    EXPECT_TRUE(form1.m_dragPicks->isChecked());
}

// Each placing, drag and run of arrow-key nudges of one point is one step of 元に戻す; a step of a
// window closed since is passed over.
TEST_F(ReferenceDialogTest, PlacedPointsAreUndoneAndRedoneStepByStep)
{
    Form1 form1(context);
    Form2 *preview = openPicture(form1, 40, 30);
    ASSERT_NE(preview, nullptr);
    preview->pictureView().setZoom(1);
    ReferenceDialog *dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->place[0], Qt::LeftButton);
    clickPixel(preview, kX1);
    QTest::mouseClick(dialog->place[1], Qt::LeftButton);
    clickPixel(preview, kX2);
    // X1 dragged by its mark with no button active, then X2 nudged twice: one step each.
    mouse(preview, QEvent::MouseButtonPress, kX1, Qt::LeftButton);
    mouse(preview, QEvent::MouseMove, kX1 + QPoint(2, -1), Qt::LeftButton);
    mouse(preview, QEvent::MouseButtonRelease, kX1 + QPoint(2, -1), Qt::NoButton);
    EXPECT_EQ(positions(dialog), (QStringList { "(7, 24)", "(35, 25)", "未配置", "未配置" }));
    mouse(preview, QEvent::MouseButtonPress, kX2, Qt::LeftButton);
    mouse(preview, QEvent::MouseButtonRelease, kX2, Qt::NoButton); // grabbed, not moved: no step
    QTest::keyClick(&preview->pictureView(), Qt::Key_Up);
    QTest::keyClick(&preview->pictureView(), Qt::Key_Up);
    EXPECT_EQ(positions(dialog)[1], QStringLiteral("(35, 23)"));
    EXPECT_EQ(form1.undoStack().count(), 4);

    form1.m_undoAction->trigger();
    EXPECT_EQ(positions(dialog), (QStringList { "(7, 24)", "(35, 25)", "未配置", "未配置" }));
    form1.m_undoAction->trigger();
    EXPECT_EQ(positions(dialog), (QStringList { "(5, 25)", "(35, 25)", "未配置", "未配置" }));
    form1.m_undoAction->trigger();
    EXPECT_EQ(positions(dialog), (QStringList { "(5, 25)", "未配置", "未配置", "未配置" }));
    form1.m_redoAction->trigger();
    EXPECT_EQ(positions(dialog), (QStringList { "(5, 25)", "(35, 25)", "未配置", "未配置" }));
    // The same keys in this window, when no value box takes them for its text.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    dialog->place[0]->setFocus();
    QTest::keyClick(dialog->place[0], Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(positions(dialog), (QStringList { "(5, 25)", "未配置", "未配置", "未配置" }));
    QTest::keyClick(dialog->place[0], Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(positions(dialog), (QStringList { "(5, 25)", "(35, 25)", "未配置", "未配置" }));
    dialog->value[0]->setFocus();
    QTest::keyClicks(dialog->value[0], "12");
    QTest::keyClick(dialog->value[0], Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(positions(dialog), (QStringList { "(5, 25)", "(35, 25)", "未配置", "未配置" }));

    // Closed, the window's steps are passed over.
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form1.m_undoAction->trigger();
    form1.m_redoAction->trigger();
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(", ").toStdString();
}

TEST_F(ReferenceDialogTest, PlacingNeedsAPicture)
{
    Form1 form1(context);
    ReferenceDialog *dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->place[0], Qt::LeftButton);
    EXPECT_EQ(prompts.messages, QStringList { "先に画像を開いてください" });
    EXPECT_FALSE(dialog->place[0]->isChecked());
}

// A mark on the picture's bottom-right or top edge keeps its name on the picture, beside the mark.
TEST_F(ReferenceDialogTest, ANameOnThePicturesEdgeIsDrawnInsideIt)
{
    Form1 form1(context);
    Form2 *preview = openPicture(form1, 40, 30);
    ASSERT_NE(preview, nullptr);
    preview->pictureView().setZoom(1);
    ReferenceDialog *dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    for (const auto &[button, pixel] : { std::pair { 0, QPoint(36, 29) }, std::pair { 3, QPoint(2, 0) } }) {
        SCOPED_TRACE(button);
        QTest::mouseClick(dialog->place[button], Qt::LeftButton);
        clickPixel(preview, pixel);
        if (dialog->place[button]->isChecked())
            QTest::mouseClick(dialog->place[button], Qt::LeftButton);
        const QImage shown = preview->Picture1->grab().toImage();
        ASSERT_EQ(shown.size(), QSize(40, 30));
        // Everything drawn farther from the point than its mark reaches is its name.
        int name = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (std::max(std::abs(x - pixel.x()), std::abs(y - pixel.y())) > 10
                    && shown.pixelColor(x, y) != QColor(Qt::white))
                    ++name;
        EXPECT_GT(name, 20);
    }
}

} // namespace
} // namespace perimo

namespace perimo {
namespace {

// 軸を自動検出 on a drawn graph with a log y axis: the four points, their values and the log choices in
// one step that one 元に戻す takes back; on a picture without axes, the reason and nothing placed.
TEST_F(ReferenceDialogTest, FindingTheAxesProposesThePointsInOneUndoableStep)
{
    test::FigureStyle style;
    style.y = { true, test::LabelForm::Power, 4 };
    const test::Figure figure = test::drawFigure(style);
    const std::filesystem::path file = folder / "graph.png";
    ASSERT_TRUE(figure.image.save(qPath(file)));
    Form1 form1(context);
    prompts.openAnswers.push_back(qPath(file));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    ASSERT_NE(form1.imageIntake().preview(), nullptr);
    ReferenceDialog *dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->autoAxes->text(), QStringLiteral("軸を自動検出"));

    const int stepsBefore = form1.undoStack().count();
    QTest::mouseClick(dialog->autoAxes, Qt::LeftButton);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(", ").toStdString();
    EXPECT_EQ(form1.undoStack().count(), stepsBefore + 1);
    EXPECT_FALSE(dialog->logX->isChecked());
    EXPECT_TRUE(dialog->logY->isChecked());
    EXPECT_TRUE(dialog->status->text().startsWith(QStringLiteral("軸を自動検出しました")))
        << dialog->status->text().toStdString();
    ASSERT_NE(dialog->foundAxes(), nullptr);
    EXPECT_FALSE(dialog->foundAxes()->y.labels.empty());
    ReferencePoints proposed;
    PixelPoint *at[] = { &proposed.x1, &proposed.x2, &proposed.y1, &proposed.y2 };
    double *values[] = { &proposed.x1Value, &proposed.x2Value, &proposed.y1Value, &proposed.y2Value };
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(dialog->points()[i].has_value());
        *at[i] = { static_cast<double>(dialog->points()[i]->column),
            static_cast<double>(dialog->points()[i]->row) };
        bool number = false;
        *values[i] = dialog->value[i]->text().toDouble(&number);
        EXPECT_TRUE(number) << dialog->value[i]->text().toStdString();
    }
    proposed.yScale = AxisScale::Log10;
    // Whole pixels, as a click places them.
    EXPECT_LE(test::cornerErrorPx(figure, proposed), 1.5);
    // What was read is drawn over the picture: each label's box in its confidence's colour.
    QImage overlay(figure.image.size(), QImage::Format_RGB32);
    overlay.fill(Qt::white);
    {
        QPainter painter(&overlay);
        dialog->paintOverlay(painter, QTransform());
    }
    const PixelBox box = dialog->foundAxes()->y.labels.front().box;
    const QColor edge = overlay.pixelColor(box.left - 1, (box.top + box.bottom) / 2);
    EXPECT_GT(edge.green(), edge.red() + 40) << edge.name().toStdString(); // green: agreeing, read surely
    form1.m_undoAction->trigger();
    EXPECT_EQ(positions(dialog), (QStringList { "未配置", "未配置", "未配置", "未配置" }));
    for (QLineEdit *box : dialog->value)
        EXPECT_TRUE(box->text().isEmpty());
    EXPECT_FALSE(dialog->logY->isChecked());
    EXPECT_EQ(dialog->foundAxes(), nullptr); // what was read goes with the proposal
    form1.m_redoAction->trigger();
    EXPECT_TRUE(dialog->logY->isChecked());
    EXPECT_TRUE(dialog->points()[3].has_value());
    EXPECT_NE(dialog->foundAxes(), nullptr);

    // A blank picture: the reason, and the points as they were.
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    openPicture(form1, 120, 90);
    dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    const int stepsThen = form1.undoStack().count();
    QTest::mouseClick(dialog->autoAxes, Qt::LeftButton);
    EXPECT_EQ(prompts.messages.value(prompts.messages.size() - 1),
        QStringLiteral("軸を自動検出できませんでした (x 軸の線 (横に長い線) が見つかりません)"));
    EXPECT_EQ(form1.undoStack().count(), stepsThen);
    EXPECT_EQ(dialog->foundAxes(), nullptr);
}

// 軸を自動検出 reads its labels with a progress window up and events running: its 中止 ends the search
// with nothing proposed, a second press while it runs starts no second search, and closing the window
// stops the search and closes it once it has stopped.
TEST_F(ReferenceDialogTest, FindingTheAxesShowsItsProgressAndStops)
{
    const test::Figure figure = test::drawFigure(test::FigureStyle {});
    const std::filesystem::path file = folder / "graph.png";
    ASSERT_TRUE(figure.image.save(qPath(file)));
    Form1 form1(context);
    prompts.openAnswers.push_back(qPath(file));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    QPointer<ReferenceDialog> dialog = openDialog(form1);
    ASSERT_NE(dialog, nullptr);
    const int stepsBefore = form1.undoStack().count();
    const QStringList unplaced { "未配置", "未配置", "未配置", "未配置" };

    QString caption;
    prompts.onYield = [&](int n) {
        if (n == 1)
            caption = test::shownProgressWindow() ? test::shownProgressWindow()->windowTitle() : QString();
        if (n == 3)
            QTest::mouseClick(test::shownProgressWindow()->Command1, Qt::LeftButton);
    };
    QTest::mouseClick(dialog->autoAxes, Qt::LeftButton);
    EXPECT_EQ(caption, QStringLiteral("軸を検出中"));
    EXPECT_EQ(prompts.yields, 3) << "the search stops at the check where 中止 was pressed";
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("中止されました") });
    EXPECT_EQ(form1.undoStack().count(), stepsBefore);
    EXPECT_EQ(positions(dialog), unplaced);
    EXPECT_EQ(dialog->foundAxes(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::shownProgressWindow() == nullptr; }));

    // Pressed again while it runs: one search, one proposal.
    prompts.messages.clear();
    prompts.yields = 0;
    prompts.onYield = [&](int n) {
        if (n == 2)
            QTest::mouseClick(dialog->autoAxes, Qt::LeftButton);
    };
    QTest::mouseClick(dialog->autoAxes, Qt::LeftButton);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(", ").toStdString();
    EXPECT_EQ(form1.undoStack().count(), stepsBefore + 1);
    EXPECT_NE(dialog->foundAxes(), nullptr);
    EXPECT_NE(positions(dialog), unplaced);
    form1.m_undoAction->trigger();

    // 閉じる while it runs: the search stops, nothing is proposed, and the window closes.
    prompts.yields = 0;
    prompts.onYield = [&](int n) {
        if (n == 2)
            QTest::mouseClick(dialog->closeButton, Qt::LeftButton);
    };
    QTest::mouseClick(dialog->autoAxes, Qt::LeftButton);
    EXPECT_EQ(prompts.yields, 2);
    EXPECT_EQ(form1.undoStack().index(), stepsBefore);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::shownProgressWindow() == nullptr; }));
}

} // namespace
} // namespace perimo
