// Language / 言語: English at once in every open window, stored in PM.ini's own section, kept at the
// next start, and Japanese again exactly as written.
#include "app/main_window.h"
#include "common/paths.h"
#include "settings/settings_dialog.h"
#include "support/fake_prompts.h"
#include "support/temp_folder.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace perimo {
namespace {

struct LanguageTest : testing::Test
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };

    std::string ini() const { return test::readFile(iniPath(folder.path())); }
};

TEST_F(LanguageTest, EnglishReachesOpenWindowsAtOnceAndIsKeptForTheNextStart)
{
    {
        Form1 form1(context);
        EXPECT_FALSE(std::filesystem::exists(iniPath(folder.path()))); // unused, nothing is written
        EXPECT_EQ(form1.m_language->title(), QStringLiteral("Language / 言語"));
        EXPECT_TRUE(form1.m_japanese->isChecked());
        form1.m_option->trigger();
        Form3 &settings = form1.settingsDialog();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));

        form1.m_english->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(form1.m_english->isChecked());
        EXPECT_EQ(form1.Command4->text(), QStringLiteral("Start scan!"));
        EXPECT_EQ(form1.m_tool->title(), QStringLiteral("&Tools"));
        EXPECT_EQ(settings.windowTitle(), QStringLiteral("Options"));
        EXPECT_EQ(settings.Command2->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(form1.m_language->title(), QStringLiteral("Language / 言語"));
        EXPECT_EQ(ini(), "[LANGUAGE]\r\nLanguage=en\r\n");
        settings.hide();
    }
    Form1 restarted(context);
    EXPECT_TRUE(restarted.m_english->isChecked());
    EXPECT_EQ(restarted.windowTitle(), QStringLiteral("Perimo"));

    restarted.m_japanese->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(restarted.windowTitle(), QStringLiteral("ペリモ"));
    EXPECT_EQ(restarted.Command6->text(), QStringLiteral("平均化→座標変換→出力"));
    EXPECT_EQ(restarted.m_file->title(), QStringLiteral("ファイル(&F)"));
    EXPECT_EQ(ini(), "[LANGUAGE]\r\nLanguage=ja\r\n");
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(LanguageTest, AChoiceThatCannotBeStoredIsToldAndStillApplies)
{
    Form1 form1(context);
    std::filesystem::create_directory(iniPath(folder.path())); // a folder in PM.ini's place
    form1.m_english->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("Could not store the language in PM.ini") });
    EXPECT_EQ(form1.Command3->text(), QStringLiteral("Quit"));
    form1.m_japanese->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(form1.Command3->text(), QStringLiteral("終了"));
}

} // namespace
} // namespace perimo
