// frmAbout from the main window's バージョン情報(&V)... menu item.
#include "about/about_window.h"
#include "app/main_window.h"
#include "support/fake_prompts.h"
#include "support/temp_folder.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace perimo {
namespace {

// Each test builds a Form1 on a fresh temporary folder, triggers m_ver and reads the window
// through aboutWindow(), which gives null again once that window is destroyed. Closing takes
// effect in two steps: a click or key closes the window, then discardClosed() carries out the
// deletion that is still queued. The folder and prompts stand before the context because its
// initializer uses them.
struct AboutWindowTest : testing::Test
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };

    // A null receiver delivers the queued deletions of all objects. Without this call the closed
    // window would still exist at the next check, since no event loop has run to delete it.
    static void discardClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(AboutWindowTest, ShowsTheSameTextsEachTimeAndOKDestroysIt)
{
    Form1 form1(context);
    for (int showing = 0; showing < 2; ++showing) {
        form1.m_ver->trigger();
        frmAbout *about = form1.aboutWindow();
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(about));
        EXPECT_EQ(about->windowTitle(), QStringLiteral("ペリモのﾊﾞｰｼﾞｮﾝ情報"));
        EXPECT_EQ(about->lblTitle->text(), QStringLiteral("ペリモ"));
        EXPECT_EQ(about->lblVersion->text(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ 1.1.0"));
        EXPECT_TRUE(about->lblDescription->text().startsWith(QStringLiteral("2004.1.17 ")));
        EXPECT_TRUE(about->lblDescription->text().contains(QStringLiteral("By ")));
        EXPECT_TRUE(about->lblDisclaimer->text().startsWith(QStringLiteral("E-mail ")));
        EXPECT_FALSE(about->picIcon->pixmap().isNull());
        EXPECT_EQ(about->cmdOK->text(), QStringLiteral("OK"));
        EXPECT_EQ(about->windowType(), Qt::Dialog); // no task bar entry of its own
        // Equal minimum and maximum sizes fix the window's size, so the user cannot stretch it.
        EXPECT_EQ(about->minimumSize(), about->maximumSize());

        form1.m_ver->trigger(); // only brings it forward
        EXPECT_EQ(form1.aboutWindow(), about);
        QTest::mouseClick(about->cmdOK, Qt::LeftButton);
        discardClosed();
        EXPECT_EQ(form1.aboutWindow(), nullptr);
    }
}

TEST_F(AboutWindowTest, EscAndEnterCloseItLikeOK)
{
    Form1 form1(context);
    // Both keys go to the OK button, and the same Form1 serves both passes, so the second also
    // shows that the window opens again after Esc.
    for (Qt::Key key : { Qt::Key_Escape, Qt::Key_Return }) {
        form1.m_ver->trigger();
        frmAbout *about = form1.aboutWindow();
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(about));
        QTest::keyClick(about->cmdOK, key);
        discardClosed();
        EXPECT_EQ(form1.aboutWindow(), nullptr) << key;
    }
}

TEST_F(AboutWindowTest, NamesTheFolderOfTheFilesBelowOnlyForAUserDataFolder)
{
    const QString named
        = QStringLiteral("設定と点のファイルの場所: ") + QString::fromStdString(folder.path().string());
    QSize besideProgram;
    // The order matters: the false pass records the size without lblFolder, and the true pass
    // measures against it. The flag is set before Form1 is built.
    for (bool userData : { false, true }) {
        context.userDataFolder = userData;
        Form1 form1(context);
        form1.m_ver->trigger();
        frmAbout *about = form1.aboutWindow();
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(about));
        EXPECT_EQ(about->toolTip(), named);
        if (!userData) {
            EXPECT_EQ(about->lblFolder, nullptr);
            besideProgram = about->size();
        } else {
            ASSERT_NE(about->lblFolder, nullptr);
            EXPECT_EQ(about->lblFolder->text(), named);
            EXPECT_EQ(about->width(), besideProgram.width());
            EXPECT_GT(about->height(), besideProgram.height());
            // QRect's bottom() is top + height - 1, so a label at 100 with height 20 ends at 119.
            EXPECT_LE(about->lblFolder->geometry().bottom(), about->height());
        }
        QTest::mouseClick(about->cmdOK, Qt::LeftButton);
        discardClosed();
    }
}

} // namespace
} // namespace perimo
