// プロジェクトを保存 and プロジェクトを開く on the real main window: a digitisation saved, disturbed and
// reopened scans the same; a window's project read by perimo-cli and a script's read by the window
// give the same points; a missing or changed picture is asked about, and a newer project refused.
#include "app/main_window.h"
#include "cli/cli_process.h"
#include "cli/fixture_pictures.h"
#include "common/paths.h"
#include "convert/calibration_dialog.h"
#include "image/image_intake_command.h"
#include "image/picture_files.h"
#include "image/preview_window.h"
#include "image/view_commands.h"
#include "project/qt_project_file.h"
#include "settings/pm_ini.h"
#include "settings/pm_ini_schema.h"
#include "settings/settings_dialog.h"
#include "support/fake_prompts.h"
#include "support/temp_folder.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tuple>

namespace perimo {
namespace {

using test::qPath;
using test::readFile;

const std::string kSettings = "[RGB]\r\nRed=220\r\nRed_Range=70\r\nGreen=20\r\nGreen_Range=70\r\nBlue=20\r\n"
                              "Blue_Range=70\r\n[XY]\r\nX_MIN=0\r\nX_MAX=10\r\nY_MIN=-1\r\nY_MAX=1\r\n";

struct ProjectCommandsTest : testing::Test
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };
    std::filesystem::path picture = folder / "pictures" / "graph.png";

    void SetUp() override
    {
        std::filesystem::create_directory(folder / "pictures");
        test::writeFile(iniPath(folder.path()), kSettings);
        ASSERT_TRUE(test::saveImage(test::curvePicture(97, 61), picture, "png"));
    }
    static void trigger(Form1 &form1, const char *name)
    {
        QAction *action = form1.findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    // スキャン開始！ and the point file it writes.
    std::string scan(Form1 &form1)
    {
        form1.settingsDialog().hide();
        QTest::mouseClick(form1.Command4, Qt::LeftButton);
        return readFile(pointFilePath(folder.path()));
    }
    static void closeWindows(Form1 &form1)
    {
        if (Form2 *preview = form1.imageIntake().preview())
            preview->close();
        form1.settingsDialog().close();
    }
};

TEST_F(ProjectCommandsTest, ASavedProjectReopensToTheSameScanAndReadsTheSameInPerimoCli)
{
    Form1 form1(context);
    form1.show();
    prompts.openAnswers.push_back(qPath(picture));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    QTest::mouseClick(form1.settingsDialog().Option3, Qt::LeftButton); // 高
    const ScanRegion region { PixelRect { 5, 0, 80, 60 }, { PixelRect { 30, 0, 35, 60 } } };
    form1.viewCommands().setRegion(region);
    const std::string scanned = scan(form1);
    ASSERT_FALSE(scanned.empty());

    prompts.saveAnswers.push_back(qPath(folder / "p")); // the suffix is added
    trigger(form1, "m_saveProject");
    ASSERT_TRUE(std::filesystem::exists(folder / "p.perimo"));

    // The script's door reads the window's project to the same points.
    const test::CliRun cli = test::runPerimoCli({ "--project", "p.perimo", "--raw", "-" }, folder.path());
    EXPECT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_EQ(cli.out, scanned);

    // Everything disturbed, then the project opened again.
    test::writeFile(iniPath(folder.path()), "[RGB]\r\nRed=1\r\nRed_Range=1\r\nGreen=1\r\nGreen_Range=1\r\n");
    QTest::mouseClick(form1.settingsDialog().Option1, Qt::LeftButton);
    form1.viewCommands().setRegion({});
    prompts.openAnswers.push_back(qPath(folder / "p.perimo"));
    trigger(form1, "m_openProject");
    EXPECT_EQ(form1.scanSettings().density, ScanDensity::High);
    EXPECT_EQ(form1.currentImage().scanRegion, region);
    EXPECT_EQ(iniGet(folder.path(), pmIni::kColourSection, pmIni::kRed), "220");
    EXPECT_EQ(iniGet(folder.path(), pmIni::kExtentSection, "Y_MIN"), "-1");
    EXPECT_EQ(scan(form1), scanned);
    EXPECT_TRUE(prompts.questions.isEmpty()) << prompts.questions.join(u'\n').toStdString();
    closeWindows(form1);
}

// A picture gone or replaced since it was opened does not stop the project being saved, nor is the
// file now there described in its place: the project keeps the picture worked on by its name and
// size, its content unknown, and says so; reopened, it asks about the picture.
TEST_F(ProjectCommandsTest, APictureGoneOrReplacedSinceItWasOpenedIsSavedAsItWasOpened)
{
    const std::function<void()> disturbances[] = {
        [&] { std::filesystem::remove(picture); },
        [&] { ASSERT_TRUE(test::saveImage(test::curvePicture(50, 30), picture, "png")); },
        [] {}, // untouched: described from the file, as ever
    };
    for (std::size_t k = 0; k < std::size(disturbances); ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(test::saveImage(test::curvePicture(97, 61), picture, "png"));
        Form1 form1(context);
        form1.show();
        prompts.openAnswers.push_back(qPath(picture));
        QTest::mouseClick(form1.Command1, Qt::LeftButton);
        disturbances[k]();
        prompts.messages.clear();
        prompts.saveAnswers.push_back(qPath(folder / "p.perimo"));
        trigger(form1, "m_saveProject");
        const Project saved = readProjectFile(qPath(folder / "p.perimo"));
        ASSERT_TRUE(saved.picture);
        EXPECT_EQ(saved.picture->file, "pictures/graph.png");
        EXPECT_EQ(saved.picture->width, 97);
        EXPECT_EQ(saved.picture->height, 61);
        const bool untouched = k == 2;
        EXPECT_EQ(saved.picture->sha256.empty(), !untouched);
        EXPECT_EQ(prompts.messages.size(), untouched ? 0 : 1);
        if (!untouched)
            EXPECT_EQ(prompts.messages.value(0),
                QStringLiteral("画像 %1 は開いた後に変わったか、なくなっています。"
                               "プロジェクトには開いた画像の名前と大きさを保存しました")
                    .arg(qPath(picture)));
        // Saved without a digest, the picture found again can be neither the same nor another.
        EXPECT_EQ(checkPicture(qPath(folder / "p.perimo"), *saved.picture),
            k == 0          ? PictureCheck::Missing
                : untouched ? PictureCheck::Same
                            : PictureCheck::Unchecked);
        if (k == 1) { // opened again, the window says so and asks
            prompts.questions.clear();
            prompts.openAnswers = { qPath(folder / "p.perimo") };
            prompts.questionAnswers = { false };
            trigger(form1, "m_openProject");
            ASSERT_EQ(prompts.questions.size(), 1);
            EXPECT_TRUE(prompts.questions[0].contains(QStringLiteral("の内容はプロジェクトに記録がないため")))
                << prompts.questions[0].toStdString();
        }
        closeWindows(form1);
        std::filesystem::remove(folder / "p.perimo");
    }
}

// Every export, and プロジェクトを保存, refuses the picture open and the project open (by any name of
// the file) with a message naming it, and writes nothing; the exports that are new to the program ask
// before replacing another file.
TEST_F(ProjectCommandsTest, NoExportReplacesThePictureOpenOrTheProjectOpen)
{
    Form1 form1(context);
    form1.show();
    prompts.openAnswers.push_back(qPath(picture));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    ASSERT_FALSE(scan(form1).empty());
    const std::filesystem::path project = folder / "p.perimo";
    prompts.saveAnswers.push_back(qPath(project));
    trigger(form1, "m_saveProject");
    ASSERT_TRUE(std::filesystem::exists(project));
    const std::string pictureBytes = readFile(picture);
    const std::string projectBytes = readFile(project);
    std::filesystem::create_symlink(picture, folder / "link.png");

    const auto calibrationExport = [&] {
        form1.m_zahyou->trigger();
        ASSERT_NE(form1.calibrationDialog(), nullptr);
        QTest::mouseClick(form1.calibrationDialog()->Command1, Qt::LeftButton);
    };
    const struct
    {
        const char *name;
        std::function<void()> run;
        int flags;
    } exports[] = {
        { "出力", [&] { form1.m_save->trigger(); }, 6144 },
        { "平均化→出力", [&] { form1.m_hei->trigger(); }, 6144 },
        { "座標変換", calibrationExport, 6144 },
        { "トレースを出力", [&] { form1.m_trace->trigger(); }, 6146 },
    };
    const QString onPicture
        = QStringLiteral("開いている画像 %1 は上書きできません。別の名前を選んでください");
    const QString onProject
        = QStringLiteral("開いているプロジェクト %1 は上書きできません。別の名前を選んでください");
    for (const auto &e : exports) {
        for (const auto &[chosen, said] :
            { std::pair { qPath(picture), onPicture }, std::pair { qPath(folder / "link.png"), onPicture },
                std::pair { qPath(project), onProject } }) {
            prompts.messages.clear();
            prompts.saveRequests.clear();
            prompts.saveAnswers = { chosen };
            e.run();
            EXPECT_EQ(prompts.messages, QStringList { said.arg(chosen) }) << e.name;
            ASSERT_EQ(prompts.saveRequests.size(), 1u) << e.name;
            EXPECT_EQ(prompts.saveRequests[0].flags, e.flags) << e.name;
        }
        // The name refused is offered again, and another file is written.
        prompts.saveAnswers = { qPath(folder / "out.csv") };
        e.run();
        EXPECT_EQ(prompts.saveRequests.back().name, qPath(project)) << e.name;
        EXPECT_TRUE(std::filesystem::exists(folder / "out.csv")) << e.name;
        std::filesystem::remove(folder / "out.csv");
    }
    if (Form6 *dialog = form1.calibrationDialog())
        dialog->hide();

    // A project saved over the picture is refused; over the project open it is saved again, and with
    // the suffix added to the name typed, an existing file is asked about first.
    prompts.messages.clear();
    prompts.saveAnswers = { qPath(picture), qPath(project), qPath(folder / "p") };
    prompts.questionAnswers = { false };
    trigger(form1, "m_saveProject");
    EXPECT_EQ(prompts.messages, QStringList { onPicture.arg(qPath(picture)) });
    trigger(form1, "m_saveProject");
    EXPECT_EQ(prompts.saveRequests.back().flags, 2050);
    trigger(form1, "m_saveProject");
    EXPECT_EQ(prompts.questions,
        QStringList { QStringLiteral("%1 はすでにあります。置き換えますか？").arg(qPath(project)) });
    EXPECT_EQ(prompts.messages.size(), 1);

    EXPECT_EQ(readFile(picture), pictureBytes);
    EXPECT_EQ(readFile(project), projectBytes);
    closeWindows(form1);
}

TEST_F(ProjectCommandsTest, OpeningAProjectOnTheOpenPictureLeavesNothingOfTheOldHistoryToUndo)
{
    Form1 form1(context);
    form1.show();
    prompts.openAnswers.push_back(qPath(picture));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    const ScanRegion saved { PixelRect { 5, 0, 80, 60 }, {} };
    form1.viewCommands().setRegion(saved);
    prompts.saveAnswers.push_back(qPath(folder / "p.perimo"));
    trigger(form1, "m_saveProject");

    form1.viewCommands().setRegion({ PixelRect { 1, 1, 9, 9 }, {} });
    trigger(form1, "m_clearRegion"); // a step of the old history
    QAction *undo = form1.findChild<QAction *>(QStringLiteral("m_undo"));
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(undo->isEnabled());
    prompts.openAnswers.push_back(qPath(folder / "p.perimo"));
    trigger(form1, "m_openProject");
    EXPECT_EQ(form1.currentImage().scanRegion, saved);
    EXPECT_FALSE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(form1.currentImage().scanRegion, saved);
    closeWindows(form1);
}

// The curves of 曲線に追加 go into the project with their names and switches, come back in place of
// the session's on opening, and read the same in perimo-cli, which saves them again byte for byte.
TEST_F(ProjectCommandsTest, AddedCurvesTheirNamesAndSwitchesAreSavedAndReopened)
{
    // A red, a blue and a green line, two rows each.
    QImage lines(97, 61, QImage::Format_RGB32);
    lines.fill(Qt::white);
    {
        QPainter painter(&lines);
        painter.fillRect(0, 10, 97, 2, QColor(220, 20, 20));
        painter.fillRect(0, 30, 97, 2, QColor(30, 30, 200));
        painter.fillRect(0, 50, 97, 2, QColor(30, 160, 30));
    }
    const std::filesystem::path three = folder / "pictures" / "three.png";
    ASSERT_TRUE(test::saveImage(lines, three, "png"));
    Form1 form1(context);
    form1.show();
    prompts.openAnswers.push_back(qPath(three));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    Form2 *form2 = form1.imageIntake().preview();
    ASSERT_NE(form2, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form2));
    // Nothing added: the project is the one curve of version 1.
    prompts.saveAnswers.push_back(qPath(folder / "one.perimo"));
    trigger(form1, "m_saveProject");
    const std::string one = readFile(folder / "one.perimo");
    EXPECT_NE(one.find("\"version\": 1"), std::string::npos) << one;
    EXPECT_NE(one.find("\"name\": \"1\""), std::string::npos) << one;

    for (const int row : { 30, 50 }) {
        QTest::mouseClick(form2->Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(5, row));
        form2->addCurve->trigger();
    }
    ASSERT_EQ(form1.currentImage().curves.size(), 2u);
    QMenu *menu = form2->curveList->menu();
    Q_EMIT menu->aboutToShow();
    const auto nameBox = [&](int n) {
        return menu->findChild<QMenu *>(QStringLiteral("renameCurves"))
            ->findChild<QLineEdit *>(QStringLiteral("curveName%1").arg(n));
    };
    // Typed as an input method gives it: the whole text at once.
    const auto type = [&](int n, const QString &text) {
        nameBox(n)->setText(text);
        Q_EMIT nameBox(n)->textEdited(text);
    };
    type(1, QStringLiteral("赤"));
    type(3, QStringLiteral("緑, 右"));
    menu->findChild<QCheckBox *>(QStringLiteral("visible2"))->click();
    ASSERT_FALSE(form1.currentImage().curves[0].visible);
    prompts.saveAnswers.push_back(qPath(folder / "p.perimo"));
    trigger(form1, "m_saveProject");
    const Project saved = readProjectFile(qPath(folder / "p.perimo"));
    ASSERT_EQ(saved.curves.size(), 3u);
    EXPECT_EQ(saved.curves[0].name, "赤");
    EXPECT_EQ(saved.curves[1].name, "2");
    EXPECT_FALSE(saved.curves[1].shown);
    EXPECT_EQ(saved.curves[2].name, "緑, 右");
    EXPECT_EQ(saved.curves[2].targets, (std::array<std::string, 6> { "30", "70", "160", "70", "30", "70" }));
    EXPECT_TRUE(saved.curves[2].shown);

    // perimo-cli traces the curves that are on, with their numbers, and saves the same project again.
    const test::CliRun trace = test::runPerimoCli(
        { "--project", "p.perimo", "--trace", "-", "--save-project", "q.perimo" }, folder.path());
    EXPECT_EQ(trace.exitCode, 0) << trace.err;
    EXPECT_NE(trace.out.find("\n1,"), std::string::npos);
    EXPECT_EQ(trace.out.find("\n2,"), std::string::npos);
    EXPECT_NE(trace.out.find("\n3,"), std::string::npos);
    EXPECT_EQ(readFile(folder / "q.perimo"), readFile(folder / "p.perimo"));

    // Taken back and renamed, then reopened: the project's curves are back, as one fresh step.
    type(1, QStringLiteral("x"));
    menu->findChild<QAction *>(QStringLiteral("removeLastCurve"))->trigger();
    ASSERT_EQ(form1.currentImage().curves.size(), 1u);
    prompts.openAnswers.push_back(qPath(folder / "p.perimo"));
    trigger(form1, "m_openProject");
    const CurrentImage &image = form1.currentImage();
    EXPECT_EQ(image.firstCurveName, "赤");
    ASSERT_EQ(image.curves.size(), 2u);
    EXPECT_EQ(image.curves[0].name, "");
    EXPECT_FALSE(image.curves[0].visible);
    EXPECT_EQ(image.curves[0].targets.blue, 200);
    EXPECT_EQ(image.curves[1].name, "緑, 右");
    EXPECT_TRUE(image.curves[1].visible);
    EXPECT_EQ(form1.imageIntake().preview()->curveList->text(), QStringLiteral("曲線 (3)"));
    EXPECT_FALSE(form1.m_undoAction->isEnabled());

    // A project of one curve leaves none of the session's added curves.
    prompts.openAnswers.push_back(qPath(folder / "one.perimo"));
    trigger(form1, "m_openProject");
    EXPECT_TRUE(image.curves.empty());
    EXPECT_EQ(image.firstCurveName, "");
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(u'\n').toStdString();
    closeWindows(form1);
}

TEST_F(ProjectCommandsTest, AScriptsProjectOpensInTheWindow)
{
    const QStringList settings = { "--colour", "220,20,20", "-t", "50", "--density", "low", "--area",
        "0,10,96,50", "--range", "1,2,3,4" };
    const test::CliRun saved = test::runPerimoCli(
        settings + QStringList { "--save-project", "s.perimo", qPath(picture) }, folder.path());
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    Form1 form1(context);
    form1.show();
    prompts.openAnswers.push_back(qPath(folder / "s.perimo"));
    trigger(form1, "m_openProject");
    EXPECT_EQ(form1.currentImage().imagePath, picture.string());
    EXPECT_EQ(iniGet(folder.path(), pmIni::kExtentSection, "X_MAX"), "2");
    const test::CliRun raw = test::runPerimoCli(
        settings.mid(0, 8) + QStringList { "--raw", "-", qPath(picture) }, folder.path());
    ASSERT_EQ(raw.exitCode, 0) << raw.err;
    EXPECT_EQ(scan(form1), raw.out);
    closeWindows(form1);
}

// A hand-made project with curve 1 switched off, which perimo-cli leaves out: the window, whose
// この色！ curve is always on, says so and opens it switched on only when told to.
TEST_F(ProjectCommandsTest, AProjectWithCurveOneOffIsAskedAboutBeforeItIsOpenedOn)
{
    const test::CliRun saved = test::runPerimoCli({ "--curve", "200,20,20:50", "--curve", "30,30,200:50",
                                                      "--save-project", "s.perimo", qPath(picture) },
        folder.path());
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    Project project = readProjectFile(qPath(folder / "s.perimo"));
    ASSERT_EQ(project.curves.size(), 2u);
    project.curves[0].shown = false;
    writeProjectFile(qPath(folder / "off.perimo"), project);
    Form1 form1(context);
    form1.show();
    prompts.questionAnswers = { false, true };
    prompts.openAnswers.push_back(qPath(folder / "off.perimo"));
    trigger(form1, "m_openProject");
    ASSERT_EQ(prompts.questions.size(), 1);
    EXPECT_TRUE(prompts.questions[0].contains(QStringLiteral("曲線 1 がオフ")))
        << prompts.questions[0].toStdString();
    EXPECT_TRUE(prompts.questions[0].contains(qPath(folder / "off.perimo")));
    EXPECT_EQ(iniGet(folder.path(), pmIni::kColourSection, pmIni::kRed), "220"); // nothing taken
    EXPECT_TRUE(form1.currentImage().curves.empty());
    EXPECT_TRUE(form1.currentImage().imagePath.empty());
    prompts.openAnswers.push_back(qPath(folder / "off.perimo"));
    trigger(form1, "m_openProject");
    EXPECT_EQ(prompts.questions.size(), 2);
    EXPECT_EQ(iniGet(folder.path(), pmIni::kColourSection, pmIni::kRed), "200");
    EXPECT_EQ(form1.currentImage().curves.size(), 1u);
    EXPECT_EQ(form1.currentImage().imagePath, picture.string());
    closeWindows(form1);
}

// A script's L*a*b* rule and found tolerance are the window's own: opened without a question, it scans
// the points perimo-cli reads from the same project, and saves the rule it scans by again.
TEST_F(ProjectCommandsTest, AScriptsColourRuleAndFoundToleranceAreFollowed)
{
    const struct
    {
        const char *name;
        QStringList options;
        const char *match; // what the window's saved project holds
        const char *tolerance;
    } cases[] = {
        { "lab", { "--match", "lab", "-t", "30.5" }, "\"match\": \"lab\"", nullptr },
        { "auto", { "--tolerance", "auto" }, nullptr, "\"tolerance\": \"auto\"" },
        { "lab auto", { "--match", "lab", "--tolerance", "auto" }, "\"match\": \"lab\"",
            "\"tolerance\": \"auto\"" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const test::CliRun saved = test::runPerimoCli(QStringList { "--colour", "220,20,20" } + c.options
                + QStringList { "--save-project", "s.perimo", qPath(picture) },
            folder.path());
        ASSERT_EQ(saved.exitCode, 0) << saved.err;
        const test::CliRun raw = test::runPerimoCli({ "--project", "s.perimo", "--raw", "-" }, folder.path());
        ASSERT_EQ(raw.exitCode, 0) << raw.err;
        ASSERT_FALSE(raw.out.empty());

        Form1 form1(context);
        form1.show();
        prompts.openAnswers.push_back(qPath(folder / "s.perimo"));
        trigger(form1, "m_openProject");
        EXPECT_TRUE(prompts.questions.isEmpty()) << prompts.questions.join(u'\n').toStdString();
        EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(u'\n').toStdString();
        EXPECT_EQ(form1.settingsDialog().Check1->isChecked(), c.match != nullptr);
        EXPECT_EQ(scan(form1), raw.out);

        prompts.saveAnswers.push_back(qPath(folder / "w.perimo"));
        trigger(form1, "m_saveProject");
        const std::string written = readFile(folder / "w.perimo");
        EXPECT_EQ(written.find("\"version\": 1"), std::string::npos) << written;
        for (const char *expected : { c.match, c.tolerance })
            if (expected)
                EXPECT_NE(written.find(expected), std::string::npos) << written;
        const test::CliRun again
            = test::runPerimoCli({ "--project", "w.perimo", "--raw", "-" }, folder.path());
        EXPECT_EQ(again.out, raw.out) << again.err;
        prompts.messages.clear();
        closeWindows(form1);
        test::writeFile(iniPath(folder.path()), kSettings);
    }
}

// A script's curves that each find their tolerance find them in the window too: the trace is perimo-cli's.
TEST_F(ProjectCommandsTest, EveryCurvesFoundToleranceIsFoundInTheWindow)
{
    QImage lines(97, 61, QImage::Format_RGB32);
    lines.fill(Qt::white);
    {
        QPainter painter(&lines);
        painter.fillRect(0, 10, 97, 2, QColor(220, 20, 20));
        painter.fillRect(0, 30, 97, 2, QColor(30, 30, 200));
        painter.fillRect(0, 50, 97, 2, QColor(30, 160, 30));
    }
    ASSERT_TRUE(test::saveImage(lines, folder / "pictures" / "three.png", "png"));
    const test::CliRun saved = test::runPerimoCli(
        { "--curve", "220,20,20", "--curve", "30,30,200", "--curve", "30,160,30", "--tolerance", "auto",
            "--save-project", "s.perimo", qPath(folder / "pictures" / "three.png") },
        folder.path());
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const test::CliRun trace = test::runPerimoCli({ "--project", "s.perimo", "--trace", "-" }, folder.path());
    ASSERT_EQ(trace.exitCode, 0) << trace.err;

    Form1 form1(context);
    form1.show();
    prompts.openAnswers.push_back(qPath(folder / "s.perimo"));
    trigger(form1, "m_openProject");
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(u'\n').toStdString();
    ASSERT_EQ(form1.currentImage().curves.size(), 2u);
    EXPECT_GT(form1.currentImage().curves[1].targets.redRange, 0);
    prompts.saveAnswers.push_back(qPath(folder / "trace.csv"));
    trigger(form1, "m_trace");
    EXPECT_EQ(readFile(folder / "trace.csv"), trace.out);
    closeWindows(form1);
}

// A found tolerance without its picture cannot be found: said, and the rest of the project kept.
TEST_F(ProjectCommandsTest, AFoundToleranceWhosePictureIsMissingIsSaid)
{
    const test::CliRun saved = test::runPerimoCli(
        { "--colour", "220,20,20", "--tolerance", "auto", "--save-project", "s.perimo", qPath(picture) },
        folder.path());
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    std::filesystem::remove(picture);
    Form1 form1(context);
    prompts.openAnswers.push_back(qPath(folder / "s.perimo"));
    prompts.questionAnswers = { true }; // use the rest without the picture
    trigger(form1, "m_openProject");
    EXPECT_EQ(prompts.messages,
        QStringList { QStringLiteral("許容範囲を探す画像がありません。画像を開いてください") });
    EXPECT_EQ(iniGet(folder.path(), pmIni::kColourSection, pmIni::kRed), "220");
    closeWindows(form1);
}

// A tolerance typed over the found one, or the box chosen again, is saved as the user's own.
TEST_F(ProjectCommandsTest, ATypedToleranceAndTheBoxAreSavedAsTheOriginalsFileIs)
{
    const test::CliRun saved = test::runPerimoCli({ "--colour", "220,20,20", "--match", "lab", "--tolerance",
                                                      "auto", "--save-project", "s.perimo", qPath(picture) },
        folder.path());
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    Form1 form1(context);
    form1.show();
    prompts.openAnswers.push_back(qPath(folder / "s.perimo"));
    trigger(form1, "m_openProject");
    Form3 &dialog = form1.settingsDialog();
    dialog.show();
    QTest::mouseClick(dialog.Check1, Qt::LeftButton); // the box again
    for (QLineEdit *range : { dialog.Text2, dialog.Text4, dialog.Text6 })
        range->setText(QStringLiteral("70"));
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    prompts.saveAnswers.push_back(qPath(folder / "w.perimo"));
    trigger(form1, "m_saveProject");
    const std::string written = readFile(folder / "w.perimo");
    EXPECT_NE(written.find("\"version\": 1"), std::string::npos) << written;
    EXPECT_EQ(written.find("\"match\""), std::string::npos) << written;
    EXPECT_EQ(written.find("\"auto\""), std::string::npos) << written;
    closeWindows(form1);
}

// The scan area and exclusions are pixels of the picture they were drawn on: a changed picture of the
// same size takes them, one of another size does not, and says so.
TEST_F(ProjectCommandsTest, AChangedPictureOfAnotherSizeTakesNoneOfTheOldRectangles)
{
    // A '%2' in its name stays the name's in the message.
    const std::filesystem::path picture = folder / "pictures" / "a%2.png";
    ASSERT_TRUE(test::saveImage(test::curvePicture(97, 61), picture, "png"));
    ASSERT_EQ(test::runPerimoCli({ "--colour", "1,2,3", "-t", "4", "--area", "5,0,90,60", "--exclude",
                                     "30,0,35,60", "--save-project", "p.perimo", qPath(picture) },
                  folder.path())
                  .exitCode,
        0);
    Form1 form1(context);
    form1.show();
    const ScanRegion saved { PixelRect { 5, 0, 90, 60 }, { PixelRect { 30, 0, 35, 60 } } };
    for (const auto &[width, height, region] :
        { std::tuple { 97, 61, saved }, std::tuple { 194, 122, ScanRegion {} } }) {
        ASSERT_TRUE(test::saveImage(test::curvePicture(width, height, 2), picture, "png"));
        prompts.openAnswers = { qPath(folder / "p.perimo") };
        prompts.questionAnswers = { true };
        prompts.messages.clear();
        trigger(form1, "m_openProject");
        EXPECT_EQ(form1.currentImage().imagePath, picture.string());
        EXPECT_EQ(form1.currentImage().scanRegion, region) << width;
        EXPECT_EQ(prompts.messages.size(), width == 97 ? 0 : 1);
    }
    EXPECT_EQ(prompts.messages.value(0).toStdString(),
        "画像 " + qPath(picture).toStdString()
            + " の大きさ 194×122 はプロジェクトを保存したとき (97×61) と違うので、スキャン範囲と除外範囲は"
              "使いません");
    closeWindows(form1);
}

TEST_F(ProjectCommandsTest, AMissingOrChangedPictureIsAskedAboutAndANewerProjectRefused)
{
    ASSERT_EQ(
        test::runPerimoCli(
            { "--colour", "1,2,3", "-t", "4", "--save-project", "p.perimo", qPath(picture) }, folder.path())
            .exitCode,
        0);
    const std::string project = readFile(folder / "p.perimo");
    Form1 form1(context);
    form1.show();

    // Changed: declined leaves everything as it was; accepted opens it with the project's settings.
    ASSERT_TRUE(test::saveImage(test::curvePicture(97, 61, 2), picture, "png"));
    prompts.openAnswers = { qPath(folder / "p.perimo"), qPath(folder / "p.perimo") };
    prompts.questionAnswers = { false, true };
    trigger(form1, "m_openProject");
    EXPECT_EQ(iniGet(folder.path(), pmIni::kColourSection, pmIni::kRed), "220");
    EXPECT_TRUE(form1.currentImage().imagePath.empty());
    trigger(form1, "m_openProject");
    EXPECT_EQ(iniGet(folder.path(), pmIni::kColourSection, pmIni::kRed), "1");
    EXPECT_EQ(form1.currentImage().imagePath, picture.string());
    ASSERT_EQ(prompts.questions.size(), 2);
    EXPECT_TRUE(prompts.questions[0].contains(QStringLiteral("保存したときと内容が違います")))
        << prompts.questions[0].toStdString();
    EXPECT_TRUE(prompts.questions[0].contains(qPath(picture)));

    // Missing: the rest kept on はい, without a picture to open.
    test::writeFile(iniPath(folder.path()), kSettings);
    std::filesystem::remove(picture);
    prompts.openAnswers = { qPath(folder / "p.perimo") };
    prompts.questionAnswers = { true };
    trigger(form1, "m_openProject");
    ASSERT_EQ(prompts.questions.size(), 3);
    EXPECT_TRUE(prompts.questions[2].contains(QStringLiteral("が見つかりません")))
        << prompts.questions[2].toStdString();
    EXPECT_EQ(iniGet(folder.path(), pmIni::kColourSection, pmIni::kRed), "1");
    // A FIFO in its place is there, but no picture: said so, and never read.
    ASSERT_EQ(::mkfifo(picture.c_str(), 0600), 0);
    prompts.openAnswers = { qPath(folder / "p.perimo") };
    prompts.questionAnswers = { true };
    trigger(form1, "m_openProject");
    ASSERT_EQ(prompts.questions.size(), 4);
    EXPECT_TRUE(prompts.questions[3].contains(QStringLiteral("通常のファイルではありません")))
        << prompts.questions[3].toStdString();
    std::filesystem::remove(picture);

    // Newer: refused with its version, nothing stored.
    std::string newer = project;
    newer.replace(newer.find("\"version\": 1"), 12, "\"version\": 9");
    test::writeFile(folder / "new.perimo", newer);
    test::writeFile(iniPath(folder.path()), kSettings);
    prompts.openAnswers = { qPath(folder / "new.perimo") };
    trigger(form1, "m_openProject");
    ASSERT_FALSE(prompts.messages.isEmpty());
    EXPECT_TRUE(prompts.messages.last().contains(QStringLiteral("新しい版 (9)")))
        << prompts.messages.last().toStdString();
    EXPECT_EQ(iniGet(folder.path(), pmIni::kColourSection, pmIni::kRed), "220");
    closeWindows(form1);
}

// A project whose picture does not load, or is cut short and not taken, changes nothing: PM.ini, the
// picture open and its preview stay; the failure names the picture and the reason.
TEST_F(ProjectCommandsTest, AProjectWhosePictureDoesNotLoadChangesNothing)
{
    ASSERT_EQ(
        test::runPerimoCli(
            { "--colour", "1,2,3", "-t", "4", "--save-project", "p.perimo", qPath(picture) }, folder.path())
            .exitCode,
        0);
    // A JPEG cut in half still decodes (its rest grey): the picture cut short that is asked about.
    ASSERT_TRUE(test::saveImage(test::curvePicture(97, 61), folder / "whole.jpg", "jpeg"));
    const std::string jpeg = readFile(folder / "whole.jpg");
    const std::filesystem::path other = folder / "other.png";
    ASSERT_TRUE(test::saveImage(test::curvePicture(140, 90), other, "png"));
    Form1 form1(context);
    form1.show();
    prompts.openAnswers.push_back(qPath(other));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    Form2 *preview = form1.imageIntake().preview();
    ASSERT_NE(preview, nullptr);
    const QSize previewSize = preview->size();
    const std::shared_ptr<const Picture> open = form1.currentImage().picture;

    struct Case
    {
        const char *name;
        std::string bytes;
        std::deque<bool> answers; // the changed picture taken, then (for one cut short) not used
        QString said;
    };
    const std::vector<Case> cases = {
        { "not a picture", "junk\n", { true }, QStringLiteral("このプログラムが読む画像ではありません") },
        { "cut short", jpeg.substr(0, jpeg.size() / 2), { true, false }, QString() },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        test::writeFile(picture, k.bytes);
        prompts.messages.clear();
        prompts.questions.clear();
        prompts.openAnswers = { qPath(folder / "p.perimo") };
        prompts.questionAnswers = k.answers;
        trigger(form1, "m_openProject");
        EXPECT_EQ(prompts.questions.size(), static_cast<qsizetype>(k.answers.size()));
        if (k.said.isEmpty()) {
            EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(prompts.messages.size(), 1);
            EXPECT_TRUE(prompts.messages[0].contains(qPath(picture)) && prompts.messages[0].contains(k.said))
                << prompts.messages[0].toStdString();
        }
        EXPECT_EQ(readFile(iniPath(folder.path())), kSettings);
        EXPECT_EQ(form1.currentImage().imagePath, other.string());
        EXPECT_EQ(form1.currentImage().picture, open);
        EXPECT_FALSE(form1.currentImage().pictureStale);
        EXPECT_EQ(form1.Text1->text(), QStringLiteral("other.png"));
        EXPECT_EQ(preview->size(), previewSize);
    }
    closeWindows(form1);
}

// 終了 and closing the window ask about what only a project keeps (here an added curve and a scan area),
// and about nothing else: a picture opened and scanned, a curve added and taken back, a project saved.
// プロジェクトを保存 offers the project last opened or saved, whichever came last.
TEST_F(ProjectCommandsTest, SavingOffersTheProjectLastOpenedOrSaved)
{
    Form1 form1(context);
    form1.show();
    prompts.openAnswers.push_back(qPath(picture));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    prompts.saveAnswers.push_back(qPath(folder / "a.perimo"));
    trigger(form1, "m_saveProject");
    ASSERT_TRUE(std::filesystem::exists(folder / "a.perimo"));
    EXPECT_EQ(prompts.saveRequests.back().name, QString());
    std::filesystem::copy_file(folder / "a.perimo", folder / "b.perimo");
    prompts.openAnswers.push_back(qPath(folder / "b.perimo"));
    trigger(form1, "m_openProject");
    ASSERT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(u'\n').toStdString();

    const auto offered = [&] {
        prompts.saveAnswers.push_back(std::nullopt); // キャンセル
        trigger(form1, "m_saveProject");
        return prompts.saveRequests.back().name;
    };
    EXPECT_EQ(offered(), qPath(folder / "b.perimo"));
    prompts.saveAnswers.push_back(qPath(folder / "c.perimo"));
    trigger(form1, "m_saveProject");
    EXPECT_EQ(offered(), qPath(folder / "c.perimo"));
    closeWindows(form1);
}

TEST_F(ProjectCommandsTest, EndingAsksAboutWorkOnlyAProjectKeeps)
{
    int endings = 0;
    context.endProgram = [&] { ++endings; };
    QImage lines(97, 61, QImage::Format_RGB32);
    lines.fill(Qt::white);
    QPainter(&lines).fillRect(0, 30, 97, 2, QColor(30, 30, 200));
    ASSERT_TRUE(test::saveImage(lines, picture, "png"));
    Form1 form1(context);
    form1.show();
    prompts.openAnswers.push_back(qPath(picture));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    Form2 *form2 = form1.imageIntake().preview();
    ASSERT_NE(form2, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form2));
    scan(form1);
    const auto quit = [&] { QTest::mouseClick(form1.Command3, Qt::LeftButton); };
    quit();
    EXPECT_EQ(endings, 1);

    // Added and taken back: nothing to ask.
    QTest::mouseClick(form2->Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(5, 30));
    form2->addCurve->trigger();
    trigger(form1, "m_undo");
    ASSERT_TRUE(form1.currentImage().curves.empty());
    quit();
    EXPECT_EQ(endings, 2);
    EXPECT_TRUE(prompts.saveQuestions.isEmpty());

    // Added: キャンセル keeps the program open, from 終了 and from the window's close alike; a save whose
    // dialog is cancelled too; a save written ends it, and then nothing is left to ask.
    form2->addCurve->trigger();
    prompts.saveChoices = { SaveChoice::Cancel, SaveChoice::Cancel, SaveChoice::Save, SaveChoice::Save };
    quit();
    EXPECT_EQ(endings, 2);
    ASSERT_EQ(prompts.saveQuestions.size(), 1);
    EXPECT_TRUE(prompts.saveQuestions[0].contains(QStringLiteral("プロジェクトに保存されていません")))
        << prompts.saveQuestions[0].toStdString();
    form1.close();
    EXPECT_TRUE(form1.isVisible());
    prompts.saveAnswers = { std::nullopt, qPath(folder / "p.perimo") };
    quit();
    EXPECT_EQ(endings, 2);
    EXPECT_FALSE(std::filesystem::exists(folder / "p.perimo"));
    quit();
    EXPECT_EQ(endings, 3);
    EXPECT_EQ(readProjectFile(qPath(folder / "p.perimo")).curves.size(), 2u);
    quit();
    EXPECT_EQ(endings, 4);
    EXPECT_EQ(prompts.saveQuestions.size(), 4);

    // A scan area drawn after the save: named with the project, and 保存しない ends the program.
    form1.viewCommands().setRegion({ PixelRect { 5, 0, 80, 60 }, {} });
    prompts.saveChoices = { SaveChoice::Discard };
    quit();
    EXPECT_EQ(endings, 5);
    ASSERT_EQ(prompts.saveQuestions.size(), 5);
    EXPECT_TRUE(prompts.saveQuestions[4].contains(qPath(folder / "p.perimo")))
        << prompts.saveQuestions[4].toStdString();

    // The project opened again is what there is to keep.
    prompts.openAnswers.push_back(qPath(folder / "p.perimo"));
    trigger(form1, "m_openProject");
    quit();
    EXPECT_EQ(endings, 6);
    EXPECT_EQ(prompts.saveQuestions.size(), 5);
    closeWindows(form1);
}

} // namespace
} // namespace perimo
