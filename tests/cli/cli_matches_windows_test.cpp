// The same picture through both front doors: the windows' temp.te_ and CSV exports, clicked through
// on the real main window, and perimo-cli's --raw, --averaged and --converted, byte for byte.
#include "app/main_window.h"
#include "cli/cli_process.h"
#include "cli/fixture_pictures.h"
#include "common/paths.h"
#include "convert/calibration_dialog.h"
#include "image/image_intake_command.h"
#include "image/picture_files.h"
#include "image/preview_window.h"
#include "settings/settings_dialog.h"
#include "support/fake_prompts.h"
#include "support/temp_folder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace perimo {
namespace {

using test::qPath;
using test::readFile;

// One picture and the settings that both programs are given for it; the density, the dpi and the
// four range texts must reach each of them unchanged.
struct Case
{
    const char *name;
    const char *file; // the fixture's file name, which picks its format
    const char *format;
    int density; // 1 低, 2 並, 3 高
    double dpi;
    // Kept as text because the characters are typed into the boxes one by one, including forms
    // such as "1E3" and a range that runs downwards from 10 to -10.
    const char *range[4]; // typed in 座標変換
    bool transparent = false; // a PNG whose paper is see-through
};

// Puts the colour to scan for and its tolerances in PM.ini, so the windows need no pick in the
// preview and perimo-cli can read the same values through --settings.
const std::string kTargets = "[RGB]\r\nRed=220\r\nRed_Range=70\r\nGreen=20\r\nGreen_Range=70\r\nBlue=20\r\n"
                             "Blue_Range=70\r\n";

struct Outputs
{
    std::string raw;
    std::string averaged;
    std::string converted;
};

// The windows' outputs, each button clicked as a user would.
Outputs throughTheWindows(
    const Case &c, const std::filesystem::path &folder, const std::filesystem::path &picture)
{
    // Stands in for the file dialogs and message boxes. An answer has to be queued before the
    // click that asks for it.
    test::FakePrompts prompts;
    AppContext context { folder, TwipsPerPixel::forDpi(c.dpi, c.dpi), prompts, [] {} };
    Form1 form1(context);
    form1.show();
    prompts.openAnswers.push_back(qPath(picture));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    Form3 &settings = form1.settingsDialog();
    // The options stand in the order of the densities, so density 1 clicks Option1 and density 3
    // clicks Option3.
    QRadioButton *options[] = { settings.Option1, settings.Option2, settings.Option3 };
    QTest::mouseClick(options[c.density - 1], Qt::LeftButton);
    settings.hide();
    // Scans with the density just chosen; the three exports below need its result.
    QTest::mouseClick(form1.Command4, Qt::LeftButton);

    // The answers are used up in the order of the exports: the raw file, the averaged table and
    // last the converted one. Changing the order of the clicks would put the outputs under the
    // wrong names.
    prompts.saveAnswers = { qPath(folder / "w.te_"), qPath(folder / "w.csv"), qPath(folder / "w-c.csv") };
    QTest::mouseClick(form1.Command2, Qt::LeftButton);
    QTest::mouseClick(form1.Command5, Qt::LeftButton);
    QTest::mouseClick(form1.Command6, Qt::LeftButton);
    Form6 *dialog = form1.calibrationDialog();
    // An ASSERT cannot be used in a function that returns a value, so a missing dialog is recorded
    // here and the steps that need it are skipped.
    EXPECT_NE(dialog, nullptr);
    if (dialog) {
        QLineEdit *boxes[] = { dialog->Text1, dialog->Text2, dialog->Text3, dialog->Text4 };
        for (int i = 0; i < 4; ++i) {
            // A box may already hold a text, and the typed keys would be added to it.
            boxes[i]->clear();
            QTest::keyClicks(boxes[i], QString::fromLatin1(c.range[i]));
        }
        QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    }
    // The end of the scan must be the only message: an error shown by any of the exports or by the
    // conversion would add to the list.
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("スキャン終了　出力してください") });
    if (Form2 *preview = form1.imageIntake().preview())
        preview->close();
    if (dialog)
        dialog->close();
    return { readFile(folder / "w.te_"), readFile(folder / "w.csv"), readFile(folder / "w-c.csv") };
}

TEST(CliMatchesWindows, OutputsAreByteIdenticalForEachDensityScreenAndConversion)
{
    const Case cases[] = {
        { "並 at 96 dpi", "graph.png", "png", 2, 96, { "0", "10", "-1", "1" } },
        { "低 at 96 dpi", "graph.bmp", "bmp", 1, 96, { "-2.5", "7", "100", "1E3" } },
        { "高 at 96 dpi", "graph-high.png", "png", 3, 96, { "1", "2", "3", "4" } },
        { "並 at 110 dpi", "graph.jpg", "jpeg", 2, 110, { "0", "1", "0", "1" } },
        { "高 at 144 dpi", "graph.bmp", "bmp", 3, 144, { "10", "-10", "0.001", "0.002" } },
        { "並 on transparent paper", "clear.png", "png", 2, 96, { "0", "1", "0", "1" }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        // The file is written before the main window is made, so that the window finds the colours
        // when it reads its settings.
        test::writeFile(iniPath(folder.path()), kTargets);
        const std::filesystem::path picture = folder / c.file;
        QImage image = test::curvePicture(97, 61, c.density);
        if (c.transparent) {
            // A format with an alpha channel is needed before pixels can be made see-through. The
            // paper becomes black with alpha 0, so a program that ignored the alpha would meet
            // black paper where the other sees none.
            image = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) == qRgb(255, 255, 255))
                        image.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
        ASSERT_TRUE(test::saveImage(image, picture, c.format));
        const Outputs windows = throughTheWindows(c, folder.path(), picture);
        // Two empty results would compare equal, so each of the windows' outputs must have content
        // before perimo-cli's are held against them.
        ASSERT_FALSE(windows.raw.empty());
        ASSERT_FALSE(windows.averaged.empty());
        ASSERT_FALSE(windows.converted.empty());

        // The settings file the windows used, ranges included: 変換 stored them in PM.ini.
        const char *densities[] = { "low", "normal", "high" };
        // The colours and the ranges come from PM.ini, while the density and the dpi are passed as
        // options. The run must follow the windows, since it is the conversion there that stores
        // the ranges.
        const test::CliRun run = test::runPerimoCli(
            { "--settings", qPath(iniPath(folder.path())), "--density",
                QString::fromLatin1(densities[c.density - 1]), "--dpi", QString::number(c.dpi), "--raw",
                "c.te_", "--averaged", "c.csv", "--converted", "c-c.csv", qPath(picture) },
            folder.path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(readFile(folder / "c.te_"), windows.raw);
        EXPECT_EQ(readFile(folder / "c.csv"), windows.averaged);
        EXPECT_EQ(readFile(folder / "c-c.csv"), windows.converted);
    }
}

TEST(CliMatchesWindows, APickInThePreviewScansAsPick)
{
    test::TempFolder folder;
    // Only the tolerances are given, so the colour has to come from the click in the preview.
    test::writeFile(iniPath(folder.path()), "[RGB]\r\nRed_Range=30\r\nGreen_Range=30\r\nBlue_Range=30\r\n");
    const std::filesystem::path picture = folder / "graph.png";
    const QImage image = test::curvePicture(97, 61);
    ASSERT_TRUE(test::saveImage(image, picture, "png"));
    // A pixel at the curve's edge, whose colour is a blend.
    QPoint edge;
    // Walks down column 40 and stops at the first pixel that is not white. A null QPoint means (0,
    // 0), which column 40 can never give, so isNull serves as "not found yet".
    for (int row = 0; row < image.height() && edge.isNull(); ++row)
        if (image.pixel(40, row) != qRgb(255, 255, 255))
            edge = QPoint(40, row);
    ASSERT_FALSE(edge.isNull());

    // Declared outside the block so that the result outlives the main window, which is gone before
    // perimo-cli starts.
    std::string windows;
    {
        test::FakePrompts prompts;
        AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };
        Form1 form1(context);
        form1.show();
        prompts.openAnswers.push_back(qPath(picture));
        QTest::mouseClick(form1.Command1, Qt::LeftButton);
        Form2 *preview = form1.imageIntake().preview();
        ASSERT_NE(preview, nullptr);
        // The click below needs a preview that is really on the screen, so the test waits for it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
        // The click's position in the picture box is the same column and row that --pick is given
        // below, so both programs sample one pixel.
        QTest::mouseClick(preview->Picture1, Qt::LeftButton, Qt::NoModifier, edge);
        QTest::mouseClick(preview->Command1, Qt::LeftButton); // この色！
        form1.settingsDialog().hide();
        QTest::mouseClick(form1.Command4, Qt::LeftButton);
        prompts.saveAnswers = { qPath(folder / "w.te_") };
        QTest::mouseClick(form1.Command2, Qt::LeftButton);
        preview->close();
        windows = readFile(folder / "w.te_");
    }
    ASSERT_FALSE(windows.empty());
    // The single tolerance of 30 equals the three ranges written to PM.ini, and "-" sends the raw
    // output to standard output, where it is compared with the windows' file.
    const test::CliRun run
        = test::runPerimoCli({ "--pick", QStringLiteral("%1,%2").arg(edge.x()).arg(edge.y()), "--tolerance",
                                 "30", "--raw", "-", qPath(picture) },
            folder.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, windows);
}

} // namespace
} // namespace perimo
