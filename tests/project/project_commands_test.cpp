// プロジェクトを保存 and プロジェクトを開く on the real main window: a digitisation saved, disturbed and
// reopened scans the same; a window's project read by perimo-cli and a script's read by the window
// give the same points; a missing or changed picture is asked about, and a newer project refused.
#include "app/main_window.h"
#include "cli/cli_process.h"
#include "cli/fixture_pictures.h"
#include "common/paths.h"
#include "image/image_intake_command.h"
#include "image/picture_files.h"
#include "image/preview_window.h"
#include "image/view_commands.h"
#include "settings/pm_ini.h"
#include "settings/pm_ini_schema.h"
#include "settings/settings_dialog.h"
#include "support/fake_prompts.h"
#include "support/temp_folder.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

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

// The window cannot follow a script's L*a*b* rule or found tolerance: asked first, いいえ changes nothing.
TEST_F(ProjectCommandsTest, AScriptsColourRuleTheWindowCannotFollowIsAskedAbout)
{
    const test::CliRun saved = test::runPerimoCli({ "--colour", "220,20,20", "--match", "lab", "--tolerance",
                                                      "auto", "--save-project", "s.perimo", qPath(picture) },
        folder.path());
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    Form1 form1(context);
    form1.show();
    prompts.openAnswers = { qPath(folder / "s.perimo"), qPath(folder / "s.perimo") };
    prompts.questionAnswers = { false, true };
    trigger(form1, "m_openProject");
    ASSERT_EQ(prompts.questions.size(), 1);
    EXPECT_TRUE(prompts.questions[0].contains(QStringLiteral("--match lab, --tolerance auto")))
        << prompts.questions[0].toStdString();
    EXPECT_EQ(readFile(iniPath(folder.path())), kSettings);
    EXPECT_TRUE(form1.currentImage().imagePath.empty());
    trigger(form1, "m_openProject");
    EXPECT_EQ(prompts.questions.size(), 2);
    EXPECT_EQ(form1.currentImage().imagePath, picture.string());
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

} // namespace
} // namespace perimo
