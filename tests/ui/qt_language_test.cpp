// Language / 言語: English at once in every open window, stored in PM.ini's own section, kept at the
// next start, and Japanese again exactly as written.
#include "app/main_window.h"
#include "common/paths.h"
#include "image/image_intake_command.h"
#include "image/picture_files.h"
#include "scan/progress_window.h"
#include "settings/congrats_window.h"
#include "settings/settings_dialog.h"
#include "support/fake_prompts.h"
#include "support/temp_folder.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace perimo {
namespace {

// What a window shows, child by child: captions, tool tips, accessible names, fonts and places.
std::vector<std::string> appearance(QWidget &window)
{
    // The title and size head the list, so a window that is only retitled or resized still differs
    // in one line.
    std::vector<std::string> lines { "window " + window.windowTitle().toStdString() + " "
        + std::to_string(window.width()) + "x" + std::to_string(window.height()) };
    // The search is recursive and follows ownership, so it also returns dialogs owned by this
    // window and everything inside them.
    for (QWidget *w : window.findChildren<QWidget *>()) {
        // QWidget::window() gives the nearest enclosing window. Without this check the main
        // window's list would take in its dialogs, and a difference in one of them would be
        // reported twice.
        if (w->window() != &window)
            continue;
        const QRect g = w->geometry();
        QString text;
        if (auto *label = qobject_cast<QLabel *>(w))
            text = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            text = button->text();
        else if (auto *frame = qobject_cast<QGroupBox *>(w))
            text = frame->title();
        else if (auto *menu = qobject_cast<QMenu *>(w))
            text = menu->title();
        // One line holds everything about one child, so a failure shows the object's name along
        // with the changed detail. The place is relative to the child's parent, which means that
        // moving a whole group box changes the box's own line and not those of the controls in it.
        lines.push_back(
            (w->objectName() + QLatin1Char(' ') + QString::fromLatin1(w->metaObject()->className())
                + QStringLiteral(" \"%1\" tip \"%2\" name \"%3\" %4,%5 %6x%7 font %8")
                      .arg(text, w->toolTip(), w->accessibleName())
                      .arg(g.x())
                      .arg(g.y())
                      .arg(g.width())
                      .arg(g.height())
                      .arg(w->font().toString()))
                .toStdString());
    }
    // Actions are not widgets and need a search of their own. They are not filtered by window, so
    // actions owned by a child dialog appear in the owner's list too.
    for (QAction *action : window.findChildren<QAction *>())
        lines.push_back("action " + action->objectName().toStdString() + " \"" + action->text().toStdString()
            + "\" tip \"" + action->toolTip().toStdString() + "\"");
    return lines;
}

// A fresh folder and fresh prompts come with each test, so no PM.ini is left from another one. The
// context is built from both and must stay declared after them.
struct LanguageTest : testing::Test
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };

    // The file is read anew on each call and returned whole, so a comparison also catches extra
    // keys, extra sections and changed line ends.
    std::string ini() const { return test::readFile(iniPath(folder.path())); }
};

TEST_F(LanguageTest, EnglishReachesOpenWindowsAtOnceAndIsKeptForTheNextStart)
{
    {
        // This block ends the first window's life before the second is built on the same folder,
        // which stands for a restart of the program.
        Form1 form1(context);
        EXPECT_FALSE(std::filesystem::exists(iniPath(folder.path()))); // unused, nothing is written
        EXPECT_EQ(form1.m_language->title(), QStringLiteral("Language / 言語"));
        EXPECT_TRUE(form1.m_japanese->isChecked());
        // The settings dialog is opened before the language changes, because the test is about
        // windows that already exist at that moment.
        form1.m_option->trigger();
        Form3 &settings = form1.settingsDialog();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));

        form1.m_english->trigger();
        // The windows take the new texts when their LanguageChange events are handled, so the
        // events must run before any caption is read.
        QCoreApplication::processEvents();
        EXPECT_TRUE(form1.m_english->isChecked());
        EXPECT_EQ(form1.Command4->text(), QStringLiteral("Start scan!"));
        EXPECT_EQ(form1.m_tool->title(), QStringLiteral("&Tools"));
        EXPECT_EQ(settings.windowTitle(), QStringLiteral("Options"));
        EXPECT_EQ(settings.Command2->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(form1.m_language->title(), QStringLiteral("Language / 言語"));
        // This is the whole file: opening the settings dialog has added nothing of its own.
        EXPECT_EQ(ini(), "[LANGUAGE]\r\nLanguage=en\r\n");
        settings.hide();
    }
    // Nothing is triggered on this window before the checks, so its English can come only from
    // what the first one stored.
    Form1 restarted(context);
    EXPECT_TRUE(restarted.m_english->isChecked());
    EXPECT_EQ(restarted.windowTitle(), QStringLiteral("Perimo"));

    restarted.m_japanese->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(restarted.windowTitle(), QStringLiteral("ペリモ"));
    EXPECT_EQ(restarted.Command6->text(), QStringLiteral("平均化→座標変換→出力"));
    EXPECT_EQ(restarted.m_file->title(), QStringLiteral("ファイル(&F)"));
    // The value is replaced under the same key. A second Language line or section would fail the
    // comparison.
    EXPECT_EQ(ini(), "[LANGUAGE]\r\nLanguage=ja\r\n");
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(LanguageTest, WithNoStoredChoiceTheDesktopsLanguageIsFollowedAndAStoredOneWins)
{
    struct Case
    {
        const char *lang;
        const char *stored; // PM.ini's [LANGUAGE] Language, or null for none
        bool english;
    };
    // English needs either a stored "en" or, with no usable stored value, a desktop that names
    // English. For example, en_GB with "ja" stored gives Japanese, C with "en" stored gives
    // English, and en_US with "fr" stored falls back to the desktop and gives English. "C" and an
    // unset LANG both give Japanese.
    const Case cases[] = {
        { "en_US.UTF-8", nullptr, true }, { "en_GB.UTF-8", "ja", false }, { "ja_JP.UTF-8", nullptr, false },
        { "C", nullptr, false }, { "C.UTF-8", "en", true }, { nullptr, nullptr, false },
        { "en_US.UTF-8", "fr", true }, // a value the program never writes counts as none
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.lang ? c.lang : "(unset)") + " stored " + (c.stored ? c.stored : "none"));
        // The cases share one folder, so the previous case's file has to go first. Removing a file
        // that does not exist is no error.
        std::filesystem::remove(iniPath(folder.path()));
        if (c.stored)
            test::writeFile(
                iniPath(folder.path()), std::string("[LANGUAGE]\r\nLanguage=") + c.stored + "\r\n");
        // The environment is set before the window is built, since the language is expected to be
        // chosen by then. A null means really unset, which is not the same as an empty value.
        if (c.lang)
            qputenv("LANG", c.lang);
        else
            qunsetenv("LANG");
        {
            Form1 form1(context);
            EXPECT_EQ(form1.m_english->isChecked(), c.english);
            EXPECT_EQ(form1.m_japanese->isChecked(), !c.english);
            EXPECT_EQ(form1.Command3->text(), c.english ? QStringLiteral("Quit") : QStringLiteral("終了"));
        }
        QCoreApplication::processEvents();
        // Following the desktop stores nothing.
        EXPECT_EQ(std::filesystem::exists(iniPath(folder.path())), c.stored != nullptr);
    }
    // The environment belongs to the whole process, and the last case leaves en_US behind, which
    // would turn the windows of later tests English.
    qunsetenv("LANG");
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(LanguageTest, AChoiceThatCannotBeStoredIsToldAndStillApplies)
{
    Form1 form1(context);
    // The window is built first, so it starts normally with nothing stored, and only the later
    // attempt to write meets the folder.
    std::filesystem::create_directory(iniPath(folder.path())); // a folder in PM.ini's place
    form1.m_english->trigger();
    QCoreApplication::processEvents();
    // The one message is already in English, so the choice takes effect before the failure is
    // worded.
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("Could not store the language in PM.ini") });
    EXPECT_EQ(form1.Command3->text(), QStringLiteral("Quit"));
    form1.m_japanese->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(form1.Command3->text(), QStringLiteral("終了"));
}

TEST_F(LanguageTest, JapaneseAgainShowsEveryWindowExactlyAsBefore)
{
    Form1 form1(context);
    form1.show();
    ASSERT_TRUE(test::saveImage(test::solidImage(320, 240, Qt::white), folder / "graph.bmp", "bmp"));
    // The answer is queued before the click, because the button's file prompt takes it from the
    // fake while the click is being handled.
    prompts.openAnswers.push_back(test::qPath(folder / "graph.bmp"));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    form1.m_option->trigger();
    form1.Command6->click();
    form1.m_ver->trigger();
    form1.m_axes->trigger();
    Form5 &congrats = Form5::showFor(&form1, context.twips);
    bool stop = false;
    Form4 progress(&form1, context.twips, stop);
    progress.show();
    // The order matters: the checks below use before[0] for the main window and before[5] for the
    // reference dialog.
    const std::vector<QWidget *> windows { &form1, form1.imageIntake().preview(), &form1.settingsDialog(),
        form1.calibrationDialog(), form1.aboutWindow(), form1.referenceDialog(), &congrats, &progress };
    std::vector<std::vector<std::string>> before;
    for (QWidget *window : windows) {
        ASSERT_NE(window, nullptr);
        // Sizes and places are recorded only once the window is on screen, so that a first layout
        // is not mistaken for a change of language.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        before.push_back(appearance(*window));
    }

    // Each language change settled: the windows' LanguageChange, then the layouts it asks for.
    const auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    };
    form1.m_english->trigger();
    settle();
    // These two checks keep the test from passing emptily: if English changed nothing, the
    // comparison after the return to Japanese would always succeed.
    EXPECT_NE(appearance(form1), before[0]);
    EXPECT_NE(appearance(*form1.referenceDialog()), before[5]);
    form1.m_japanese->trigger();
    settle();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const std::vector<std::string> after = appearance(*windows[i]);
        // Lines are looked up anywhere in the earlier list, so a mere change in the order of
        // children is no failure. The lookup finds new or altered lines, and the size check below
        // finds lines that have vanished.
        for (const std::string &line : after)
            if (std::find(before[i].begin(), before[i].end(), line) == before[i].end())
                ADD_FAILURE() << windows[i]->objectName().toStdString() << " now shows " << line;
        EXPECT_EQ(after.size(), before[i].size()) << windows[i]->objectName().toStdString();
    }
    EXPECT_TRUE(prompts.messages.isEmpty());
    for (QWidget *window : QApplication::topLevelWidgets())
        window->close();
}

} // namespace
} // namespace perimo
