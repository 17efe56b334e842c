// The main window: start-up, controls, menus and shut-down.
#include "app/main_window.h"
#include "common/paths.h"
#include "settings/settings_dialog.h"
#include "support/design_twips.h"
#include "support/fake_prompts.h"
#include "support/temp_folder.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace perimo {
namespace {

// Start-up is tested by preparing the temporary folder first and then constructing a Form1, whose
// constructor does the file work; the results are read from the folder, the collected prompts and
// the settings dialog. Later tests drive the controls and menus of that form. Ending the program
// is replaced by a callback that only counts, so a test can go on after it. The context comes last
// among the members because its initializer uses the folder and prompts.
struct MainWindowTest : testing::Test
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    int endings = 0;
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [this] { ++endings; } };
};

TEST_F(MainWindowTest, FirstStartCreatesAnEmptyPointFile)
{
    Form1 form1(context);
    EXPECT_TRUE(std::filesystem::is_regular_file(pointFilePath(folder.path())));
    EXPECT_EQ(std::filesystem::file_size(pointFilePath(folder.path())), 0u);
    EXPECT_TRUE(prompts.messages.isEmpty());
    // Option2 is the 並 choice, the density a start without settings gets. Asking for the dialog
    // does not show it.
    EXPECT_TRUE(form1.settingsDialog().Option2->isChecked());
    EXPECT_FALSE(form1.settingsDialog().isVisible());
}

TEST_F(MainWindowTest, AnExistingPointFileIsLeftUntouched)
{
    // The uneven blanks make the comparison strict: reading the numbers and writing them back in a
    // tidier form would already fail it.
    test::writeFile(pointFilePath(folder.path()), " 0 , 15 ");
    Form1 form1(context);
    EXPECT_EQ(test::readFile(pointFilePath(folder.path())), " 0 , 15 ");
}

TEST_F(MainWindowTest, APointFileThatCannotBeCreatedIsReportedAndStartUpGoesOn)
{
    // A directory under the file's name makes creating or opening it for writing fail, even for
    // root, so this case needs no skip.
    std::filesystem::create_directory(pointFilePath(folder.path())); // a folder in its place
    Form1 form1(context);
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("エラー発生(1-5)") });
    EXPECT_TRUE(form1.settingsDialog().Option2->isChecked());
}

TEST_F(MainWindowTest, AReadOnlyProgramFolderIsReportedAndStartUpGoesOn)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    // Read and execute without write still let names in the folder be looked up, but no file can
    // be created there.
    std::filesystem::permissions(
        folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    Form1 form1(context);
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("エラー発生(1-5)") });
    EXPECT_TRUE(form1.settingsDialog().Option2->isChecked());
    // Write permission comes back at the end so that the folder's entries can be removed again.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
}

TEST_F(MainWindowTest, AFifoInPlaceOfThePointFileIsReportedInsteadOfHoldingStartUp)
{
    // A plain open of a FIFO for reading waits until some process opens it for writing. None does
    // here, so such an open would hang the constructor and the test with it. PM.ini is a FIFO too,
    // yet just the point file's message is expected.
    ASSERT_EQ(::mkfifo(pointFilePath(folder.path()).c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder / "PM.ini").c_str(), 0600), 0);
    Form1 form1(context);
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("エラー発生(1-5)") });
}

TEST_F(MainWindowTest, ADanglingPointFileLinkIsReportedAndCreatesNothing)
{
    // An ordinary creating open follows the link and would make the file "elsewhere". The last
    // check makes sure that the target stays absent.
    std::filesystem::create_symlink(folder / "elsewhere", pointFilePath(folder.path()));
    Form1 form1(context);
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("エラー発生(1-5)") });
    EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere"));
}

// What a killed settings write left: ours by name and owner and older than a minute goes.
TEST_F(MainWindowTest, StartUpRemovesTheSettingsTemporariesOfAnEarlierCrash)
{
    using namespace std::chrono_literals;
    // Two minutes lies well past the one-minute limit, so a slow run cannot blur which files count
    // as old.
    const auto old = std::filesystem::file_time_type::clock::now() - 2min;
    // ".PM.ini.backup" is a name of the user's own, however much it looks like a temporary's.
    const char *const names[] = { ".PM.ini.perimo-a1b2c3", ".PM.ini.perimo-fresh1", ".PM.ini.perimo-toolong",
        ".other.perimo-a1b2c3", ".PM.ini.perimo-theirs", ".PM.ini.backup" };
    for (const char *name : names) {
        // Writing sets the modification time to now, so the time is put back only afterwards. The
        // "fresh1" file keeps its new time and must survive for its age alone, while "toolong" has
        // seven characters after the dash where "a1b2c3" has six.
        test::writeFile(folder / name, "[RGB]\r\n");
        if (std::string_view(name) != ".PM.ini.perimo-fresh1")
            std::filesystem::last_write_time(folder / name, old);
    }
    // Only root can give a file to another user. Otherwise the chown is not tried, the "theirs"
    // file belongs to the user running the test, and its fate is left unchecked.
    const bool foreign
        = ::geteuid() == 0 && ::chown((folder / ".PM.ini.perimo-theirs").c_str(), 65534, 65534) == 0;
    Form1 form1(context);
    EXPECT_FALSE(std::filesystem::exists(folder / ".PM.ini.perimo-a1b2c3"));
    for (const char *kept :
        { ".PM.ini.perimo-fresh1", ".PM.ini.perimo-toolong", ".other.perimo-a1b2c3", ".PM.ini.backup" })
        EXPECT_TRUE(std::filesystem::exists(folder / kept)) << kept;
    if (foreign)
        EXPECT_TRUE(std::filesystem::exists(folder / ".PM.ini.perimo-theirs"));
}

TEST_F(MainWindowTest, HasTheDesignedControlsAndMenus)
{
    Form1 form1(context);
    EXPECT_EQ(form1.windowTitle(), QStringLiteral("ペリモ"));
    const std::pair<const char *, const char *> buttons[]
        = { { "Command1", "画像" }, { "Command4", "スキャン開始！" }, { "Command2", "出力" },
              { "Command5", "平均化→出力" }, { "Command6", "平均化→座標変換→出力" }, { "Command3", "終了" } };
    // The lookup goes by object name, so renaming a control's object breaks this even when the
    // member keeps its name. ASSERT stops the test before a null pointer is used.
    for (const auto &[name, caption] : buttons) {
        auto *b = form1.findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), QString::fromUtf8(caption));
    }
    // Left, top, width and height are in twips. At 15 twips per pixel they would give 56, 64, 281
    // and 41 pixels.
    EXPECT_EQ(form1.findChild<QPushButton *>("Command4")->geometry(),
        test::twipsRect(context.twips, 840, 960, 4215, 615));
    EXPECT_TRUE(form1.findChild<QLineEdit *>("Text1")->text().isEmpty());
    const std::pair<const char *, const char *> actions[] = { { "m_open", "開く(&O)..." },
        { "m_save", "出力..." }, { "m_hei", "平均化→出力..." }, { "m_zahyou", "平均化→座標変換→出力..." },
        { "m_close", "閉じる(&C)" }, { "m_option", "設定(&O)..." }, { "m_ver", "バージョン情報(&V)..." } };
    for (const auto &[name, caption] : actions) {
        auto *act = form1.findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(act, nullptr) << name;
        EXPECT_EQ(act->text(), QString::fromUtf8(caption));
    }
}

TEST_F(MainWindowTest, MenuItemsSitInTheirMenus)
{
    Form1 form1(context);
    // An entry that opens a submenu is listed under the submenu's object name, as "a" is in
    // m_file. A separator has no object name and shows up as "" in the expected lists.
    auto names = [](const QMenu *menu) {
        QStringList out;
        for (const QAction *act : menu->actions())
            out << (act->menu() ? act->menu()->objectName() : act->objectName());
        return out;
    };
    QStringList bar;
    // Every entry of the bar must carry a menu, since its menu() is used without a check.
    for (const QAction *act : form1.menuBar()->actions())
        bar << act->menu()->objectName();
    EXPECT_EQ(bar, (QStringList { "m_file", "m_edit", "m_tool", "m_view", "m_help" }));
    EXPECT_EQ(
        names(form1.m_file), (QStringList { "m_open", "m_openProject", "m_saveProject", "a", "m_close" }));
    EXPECT_EQ(names(form1.a), (QStringList { "m_save", "m_hei", "m_zahyou", "", "m_trace", "m_markers" }));
    EXPECT_EQ(names(form1.m_edit), (QStringList { "m_undo", "m_redo", "", "m_deleteExclusion" }));
    EXPECT_EQ(names(form1.m_tool), (QStringList { "m_option", "m_axes", "m_language" }));
    EXPECT_EQ(names(form1.m_help), QStringList { "m_ver" });
    EXPECT_EQ(form1.a->title(), QStringLiteral("結果を出力(&S)"));
}

TEST_F(MainWindowTest, EndButtonCloseMenuAndTitleBarEndTheProgram)
{
    Form1 form1(context);
    form1.show();
    // The three ways out run on one form, and the count must go 1, 2, 3: each runs the callback
    // exactly once.
    QTest::mouseClick(form1.Command3, Qt::LeftButton);
    EXPECT_EQ(endings, 1);
    form1.m_close->trigger();
    EXPECT_EQ(endings, 2);
    form1.close();
    EXPECT_EQ(endings, 3);
}

TEST_F(MainWindowTest, TheScanSettingsFollowTheOptionsAndTheFileNameBox)
{
    Form1 form1(context);
    EXPECT_EQ(form1.scanSettings().density, ScanDensity::Normal);
    EXPECT_FALSE(form1.scanSettings().imageChosen());
    form1.m_option->trigger();
    // QPointer turns null when the dialog is destroyed, which a plain pointer could not show.
    QPointer<Form3> dialog = &form1.settingsDialog();
    QTest::mouseClick(dialog->Option3, Qt::LeftButton);
    EXPECT_EQ(form1.scanSettings().density, ScanDensity::High);
    QTest::mouseClick(dialog->Option1, Qt::LeftButton);
    EXPECT_EQ(form1.scanSettings().density, ScanDensity::Low);
    // Closed from its title bar, the dialog is made afresh with 並 when next needed.
    dialog->close();
    // The deletion after close() is only queued, so it is delivered by hand here. The null check
    // must come before settingsDialog() is called again, because that call makes a new dialog.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(form1.scanSettings().density, ScanDensity::Normal);
    EXPECT_TRUE(form1.settingsDialog().Option2->isChecked());

    // The settings are read straight after typing, with no Enter or change of focus, so they must
    // follow the box's current text. Emptying it means that no image is chosen.
    QTest::keyClicks(form1.Text1, QStringLiteral("typed.bmp"));
    EXPECT_EQ(form1.scanSettings().imageName, "typed.bmp");
    form1.Text1->clear();
    EXPECT_FALSE(form1.scanSettings().imageChosen());
}

TEST_F(MainWindowTest, TheSettingsMenuShowsTheOneDialogWithItsDensity)
{
    Form1 form1(context);
    form1.m_option->trigger();
    Form3 *first = &form1.settingsDialog();
    EXPECT_TRUE(first->isVisible());
    QTest::mouseClick(first->Option3, Qt::LeftButton);
    // The second trigger comes while the dialog is open. The same address shows that no second one
    // was made, and Option3 still being checked shows that the choice was not reset to 並.
    form1.m_option->trigger();
    EXPECT_EQ(&form1.settingsDialog(), first);
    EXPECT_TRUE(first->Option3->isChecked());
    // Hiding sends no close event, so the dialog is not discarded as it is when closed from its
    // title bar.
    first->hide();
}

} // namespace
} // namespace perimo
