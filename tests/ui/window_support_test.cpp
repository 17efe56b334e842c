// The windows' manners on the desktop: placed inside the screen, Enter on a focused button, Esc,
// the settings dialog's tab order, and the congratulation window closed without a window manager.
#include "about/about_window.h"
#include "app/main_window.h"
#include "convert/calibration_dialog.h"
#include "convert/reference_dialog.h"
#include "image/image_intake_command.h"
#include "image/picture_files.h"
#include "scan/progress_window.h"
#include "settings/congrats_window.h"
#include "settings/settings_dialog.h"
#include "support/fake_prompts.h"
#include "support/temp_folder.h"
#include "ui/qt_window_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace perimo {
namespace {

using test::qPath;

// The helpers cover what a test without a running event loop must do itself: deliver deferred
// deletions, wait for activation and step through the focus. The context is built from the folder
// and the prompts, so it stays declared last.
struct WindowSupportTest : testing::Test
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };

    // Qt holds back deleteLater() deletions from a plain processEvents() outside an event loop.
    // Asking for this event type by name delivers them for every object, so a closed window is
    // really gone afterwards.
    static void discardClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Activation is asynchronous, so the window must first be exposed and then be seen to become
    // active. False means that one of the waits ran out, and callers assert on it, because focus
    // and key checks mean nothing in an inactive window.
    static bool activate(QWidget *window)
    {
        if (!QTest::qWaitForWindowExposed(window))
            return false;
        window->activateWindow();
        return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
    }

    // The window must be active, or focusWidget() would be null. Each name is taken before its
    // Tab, so ten steps give ten names, and the focus moved by the last Tab is not recorded.
    static std::string tabWalk(QWidget *start, int steps)
    {
        QStringList names;
        start->setFocus();
        for (int i = 0; i < steps; ++i) {
            names << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return names.join(QLatin1Char(' ')).toStdString();
    }
};

TEST_F(WindowSupportTest, EveryPlacedWindowLiesInsideTheScreenAtDoubleSize)
{
    // With 1440 twips to the inch, 1440 / 7.5 = 192. The value is set before the first window is
    // built, so that all of them are laid out with it.
    context.twips = TwipsPerPixel { 7.5f, 7.5f }; // 192 dots per inch: every design place doubles
    Form1 form1(context);
    const QRect area = form1.screen()->availableGeometry();
    form1.show();
    // QRect::right() is the last pixel inside. With an area from 0 to 1599 and a frame 400 wide, x
    // becomes 1199 and the frame ends at 1598. That leaves no room on the right, so windows placed
    // relative to this one would run off the screen unless they are moved back.
    form1.move(area.right() - form1.frameGeometry().width(), area.top()); // at the screen's right edge
    ASSERT_TRUE(test::saveImage(test::solidImage(40, 30, Qt::white), folder / "graph.bmp", "bmp"));
    prompts.openAnswers.push_back(qPath(folder / "graph.bmp"));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    form1.m_option->trigger();
    form1.Command6->click();
    form1.m_ver->trigger();
    Form5 &congrats = Form5::showFor(&form1, context.twips);
    bool stop = false;
    Form4 progress(&form1, context.twips, stop);
    progress.show();
    // The names are written out so that a window that was never created can still be named in the
    // failure.
    const std::pair<const char *, QWidget *> windows[] = { { "Form2", form1.imageIntake().preview() },
        { "Form3", &form1.settingsDialog() }, { "Form6", form1.calibrationDialog() },
        { "frmAbout", form1.aboutWindow() }, { "Form5", &congrats }, { "Form4", &progress } };
    for (const auto &[name, window] : windows) {
        ASSERT_NE(window, nullptr) << name;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window)) << name;
        QCoreApplication::processEvents();
        // The frame's geometry is tested, not the client area's, so a title bar or border off the
        // screen fails as well.
        EXPECT_TRUE(area.contains(window->frameGeometry())) << name;
        window->close();
    }
    form1.close();
}

TEST_F(WindowSupportTest, ANarrowButtonsCaptionBreaksAfterAnArrowNotInsideAWord)
{
    Form1 form1(context);
    // The caption has two arrows but breaks only at the first, since the rest fits on the second
    // line. The caption below fits on one line and stays whole.
    EXPECT_EQ(buttonLines(*form1.Command6),
        (QStringList { QStringLiteral("平均化→"), QStringLiteral("座標変換→出力") }));
    EXPECT_EQ(buttonLines(*form1.Command4), QStringList { QStringLiteral("スキャン開始！") });
}

TEST_F(WindowSupportTest, EnterPressesTheFocusedButton)
{
    Form1 form1(context);
    form1.show();
    ASSERT_TRUE(activate(&form1));
    // No picture has been chosen, so pressing this button gives exactly one message, which proves
    // that the key reached it.
    form1.Command4->setFocus();
    QTest::keyClick(form1.Command4, Qt::Key_Return);
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("先に画像を選んでください") });

    form1.m_option->trigger();
    Form3 &settings = form1.settingsDialog();
    ASSERT_TRUE(activate(&settings));
    settings.Option3->setFocus();
    QTest::keyClick(settings.Option3, Qt::Key_Enter); // the keypad's Enter too
    EXPECT_TRUE(settings.Option3->isChecked());
    settings.Command2->setFocus();
    QTest::keyClick(settings.Command2, Qt::Key_Return);
    EXPECT_FALSE(settings.isVisible());
    form1.close();
}

TEST_F(WindowSupportTest, EscCancelsTheDialogsAndClosesTheSmallWindows)
{
    Form1 form1(context);
    test::writeFile(folder / "PM.ini", "[RGB]\nRed=1\n");
    form1.m_option->trigger();
    Form3 &settings = form1.settingsDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    settings.Text1->setText(QStringLiteral("99")); // typed, not stored
    // The key goes to the text box, not to the dialog, so Esc has to work while a value is being
    // typed. The file holds 1 and the box 99, and cancelling must bring back the 1.
    QTest::keyClick(settings.Text1, Qt::Key_Escape);
    EXPECT_FALSE(settings.isVisible());
    EXPECT_EQ(settings.Text1->text(), QStringLiteral("1")); // キャンセル's reload

    form1.Command6->click();
    Form6 *calibration = form1.calibrationDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(calibration));
    QTest::keyClick(calibration->Text1, Qt::Key_Escape);
    EXPECT_FALSE(calibration->isVisible());

    // 基準点で変換's 閉じる, from a value box too.
    form1.m_axes->trigger();
    // A QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching a dangling pointer.
    QPointer<ReferenceDialog> reference = form1.referenceDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reference));
    QTest::keyClick(reference->value[1], Qt::Key_Escape);
    // Closing only schedules the deletion, so without this step the pointer would still be set at
    // the next check.
    discardClosed();
    EXPECT_TRUE(reference.isNull());

    form1.m_ver->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.aboutWindow()));
    QTest::keyClick(form1.aboutWindow(), Qt::Key_Escape);
    discardClosed();
    // The main window's own accessor must return null as well, or it would hand out a deleted
    // window.
    EXPECT_EQ(form1.aboutWindow(), nullptr);

    QPointer<Form5> congrats = &Form5::showFor(&form1, context.twips);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(congrats));
    QTest::keyClick(congrats, Qt::Key_Escape);
    discardClosed();
    EXPECT_TRUE(congrats.isNull());
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(WindowSupportTest, AClickClosesTheCongratulationWindow)
{
    Form1 form1(context);
    QPointer<Form5> congrats = &Form5::showFor(&form1, context.twips);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(congrats));
    // The click lands on the label, not on the window's bare surface, so the label must not
    // swallow it.
    QTest::mouseClick(congrats->Label1, Qt::LeftButton);
    discardClosed();
    EXPECT_TRUE(congrats.isNull());
}

TEST_F(WindowSupportTest, TheCongratulationWindowIsInFrontOfTheMainWindowThatApplyShows)
{
    Form1 form1(context);
    form1.show();
    form1.m_option->trigger();
    Form3 &settings = form1.settingsDialog();
    ASSERT_TRUE(activate(&settings));
    for (QLineEdit *box :
        { settings.Text1, settings.Text2, settings.Text3, settings.Text4, settings.Text5, settings.Text6 })
        box->setText(QStringLiteral("77"));
    QTest::mouseClick(settings.Command1, Qt::LeftButton);
    // The assertion comes before front(), which must not be called on an empty list, and also
    // rules out a second congratulation window.
    ASSERT_EQ(form1.findChildren<Form5 *>().size(), 1);
    Form5 *congrats = form1.findChildren<Form5 *>().front();
    // Without a window manager, the window raised last is the one on top.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == congrats; }))
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    congrats->close();
    form1.close();
}

TEST_F(WindowSupportTest, TheSettingsTabOrderRunsDownTheColoursThenTheRangesThenTheDensity)
{
    Form1 form1(context);
    form1.m_option->trigger();
    Form3 &settings = form1.settingsDialog();
    ASSERT_TRUE(activate(&settings));
    // Nine stops and the return to Text1 make ten names, so the walk also shows that the order is
    // a closed ring. Text1, Text3 and Text5 come before Text2, Text4 and Text6, and Option2 is the
    // option chosen at the start.
    EXPECT_EQ(
        tabWalk(settings.Text1, 10), "Text1 Text3 Text5 Text2 Text4 Text6 Option2 Command1 Command2 Text1");
    // The density takes one stop, at the chosen option.
    for (QRadioButton *option : { settings.Option3, settings.Option1 }) {
        QTest::mouseClick(option, Qt::LeftButton);
        EXPECT_EQ(tabWalk(settings.Text1, 10),
            "Text1 Text3 Text5 Text2 Text4 Text6 " + option->objectName().toStdString()
                + " Command1 Command2 Text1");
    }
    settings.hide();
}

// A window opens beside those it must not cover: right of the first, else wherever it covers least.
TEST(BesideWindows, OpensWhereItCoversTheLeast)
{
    const QRect screen(0, 0, 1600, 1000);
    const QRect main(0, 0, 337, 172);
    // The first rectangle is the window to sit beside, and the placed window is 460 by 210 with a
    // gap of 8. Right of the preview, 345 + 625 + 8 = 978, and 978 + 460 still fits in 1600. Below
    // the main window, 172 + 8 = 180; that covers a strip of the preview 115 wide, the least
    // possible there. Below the preview, 400 + 8 = 408. Left of it, 1000 - 8 - 460 = 532.
    const struct
    {
        const char *name;
        QList<QRect> windows;
        QPoint at;
    } cases[] = {
        { "right of the preview", { QRect(345, 0, 625, 430), main }, QPoint(978, 0) },
        { "below the main window, the preview to the screen's edge", { QRect(345, 0, 1255, 1000), main },
            QPoint(0, 180) },
        { "below a preview at the screen's right edge", { QRect(1100, 0, 500, 400), main },
            QPoint(1100, 408) },
        { "left of a preview as tall as the screen", { QRect(1000, 0, 600, 1000), QRect(0, 0, 300, 1000) },
            QPoint(532, 0) },
        { "nothing to avoid", {}, QPoint(0, 0) },
    };
    // With an empty list there is no first window to sit beside, and the screen's own corner is
    // expected.
    for (const auto &c : cases)
        EXPECT_EQ(besideWindows(QSize(460, 210), screen, c.windows), c.at) << c.name;
}

} // namespace
} // namespace perimo
