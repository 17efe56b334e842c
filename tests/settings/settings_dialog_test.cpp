// The settings dialog and the congratulation window, driven through the main window.
#include "app/main_window.h"
#include "common/paths.h"
#include "settings/congrats_window.h"
#include "settings/pm_ini.h"
#include "settings/settings_dialog.h"
#include "support/design_twips.h"
#include "support/fake_prompts.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <QExposeEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>

namespace perimo {
namespace {

using Six = std::array<const char *, 6>; // Text1 .. Text6

// The tests press the buttons of the dialog opened through Form1 and judge by PM.ini, by the
// recorded messages and by which windows are visible. The order of the members matters: context is
// built from folder and prompts, and form1 from context, so form1 is also the first to be
// destroyed.
struct SettingsDialogTest : testing::Test
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };
    Form1 form1 { context };

    // Painting refills the boxes from PM.ini, so a test has to wait until the window is exposed
    // before it types, or its text could be overwritten. EXPECT is used because ASSERT needs a
    // function that returns void.
    Form3 &openDialog()
    {
        form1.m_option_Click();
        Form3 &dialog = form1.settingsDialog();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        return dialog;
    }

    // The order pairs each colour with its range: Text1 and Text2 are Red and Red_Range, Text3 and
    // Text4 are Green's, Text5 and Text6 are Blue's. storeSix and the Six literals rely on the
    // same order.
    static std::array<QLineEdit *, 6> boxes(Form3 &d)
    {
        return { d.Text1, d.Text2, d.Text3, d.Text4, d.Text5, d.Text6 };
    }

    static std::array<QString, 6> texts(Form3 &d)
    {
        std::array<QString, 6> out;
        const auto all = boxes(d);
        for (std::size_t i = 0; i < all.size(); ++i)
            out[i] = all[i]->text();
        return out;
    }

    static void type(Form3 &d, const Six &values)
    {
        const auto all = boxes(d);
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i]->clear();
            const QString text = QString::fromUtf8(values[i]);
            // Qt Test types printable ASCII only; other text arrives as an input method would put it.
            if (std::all_of(text.begin(), text.end(),
                    [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; }))
                QTest::keyClicks(all[i], text);
            else
                all[i]->insert(text);
        }
    }

    // The expose event goes straight to the window's handle and is handled before the call
    // returns, so the caller can check the boxes at once. The dialog must have been opened before,
    // since a widget has no window handle until its native window is made.
    static void repaint(QWidget *window)
    {
        QExposeEvent expose { QRegion(window->rect()) };
        QCoreApplication::sendEvent(window->windowHandle(), &expose);
    }

    std::string ini() const { return test::readFile(iniPath(folder.path())); }

    void storeSix(const Six &values)
    {
        const char *const keys[] = { "Red", "Red_Range", "Green", "Green_Range", "Blue", "Blue_Range" };
        for (std::size_t i = 0; i < values.size(); ++i)
            iniPut(folder.path(), "RGB", keys[i], values[i]);
    }

    // A closed congratulation window stays a child of form1 until its deferred deletion is carried
    // out, so the visible ones are picked out here.
    QList<Form5 *> congratulations() const
    {
        QList<Form5 *> open;
        for (Form5 *w : form1.findChildren<Form5 *>())
            if (w->isVisible())
                open << w;
        return open;
    }

    // A deferred deletion happens when its posted event is delivered. This delivers the pending
    // ones for all objects, so a test can choose the moment at which closed windows go.
    static void discardClosedWindows()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

std::array<QString, 6> qstrings(const Six &values)
{
    std::array<QString, 6> out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out[i] = QString::fromUtf8(values[i]);
    return out;
}

TEST_F(SettingsDialogTest, HasTheDesignedWindowAndControls)
{
    Form3 &d = form1.settingsDialog();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("設定"));
    EXPECT_FALSE(d.windowIcon().isNull());
    EXPECT_EQ(d.size(), test::twipsSize(context.twips, 3825, 3585));
    EXPECT_EQ(d.Text2->geometry(), test::twipsRect(context.twips, 2760, 360, 735, 330));
    EXPECT_EQ(d.Option2->parentWidget(), d.Frame1);
    EXPECT_EQ(d.Option2->geometry(), test::twipsRect(context.twips, 1260, 240, 495, 375));
    EXPECT_EQ(d.Frame1->title(), QStringLiteral("スキャン密度"));
    EXPECT_EQ(d.Command1->text(), QStringLiteral("適用"));
    EXPECT_EQ(d.Command2->text(), QStringLiteral("キャンセル"));
    EXPECT_EQ(d.Label4->text(), QStringLiteral("±"));
    EXPECT_EQ(d.Text1->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_DOUBLE_EQ(d.Label2->font().pointSizeF(), 11.25);
    EXPECT_EQ(d.Text4->accessibleName(), QStringLiteral("Green_Range"));

    const QWidget *expected[]
        = { d.Text1, d.Text3, d.Text5, d.Text2, d.Text4, d.Text6, d.Option2, d.Command1, d.Command2 };
    // The walk follows Tab from Text1: the three colours, the three ranges, the density and the
    // two buttons. Each step goes on until it meets a widget with the TabFocus bit, so others in
    // the chain are passed over. The chain is circular, so the step after Command2 finds a widget
    // again, and that one is not checked.
    const QWidget *w = d.Text1;
    for (const QWidget *next : expected) {
        EXPECT_EQ(w, next) << next->objectName().toStdString();
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
    }
    EXPECT_FALSE(d.Option1->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(d.Option3->focusPolicy() & Qt::TabFocus);
}

TEST_F(SettingsDialogTest, StartUpCreatesTheDialogHiddenWithItsBoxesFilledAndNormalDensity)
{
    storeSix({ "10", "1", "20", "", "30", "3" });
    // A second main window on the same folder stands for a new start of the program; the fixture's
    // form1 was made before PM.ini existed.
    Form1 restarted(context);
    Form3 &d = restarted.settingsDialog();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(texts(d), qstrings({ "10", "1", "20", "", "30", "3" })); // no design text survives
    EXPECT_TRUE(d.Option2->isChecked());
}

TEST_F(SettingsDialogTest, FirstRunShowsSixEmptyBoxesAndAsksForValues)
{
    Form3 &d = openDialog();
    for (const QString &text : texts(d))
        EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(d.Option2->isChecked());
    QTest::mouseClick(d.Command1, Qt::LeftButton);
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("値を入力してください") });
    EXPECT_FALSE(std::filesystem::exists(iniPath(folder.path())));
    EXPECT_TRUE(d.isVisible());
    d.hide();
}

TEST_F(SettingsDialogTest, OneEmptyBoxStoresNothingButBlanksCount)
{
    Form3 &d = openDialog();
    type(d, { "1", "2", "3", "4", "5", "" });
    QTest::mouseClick(d.Command1, Qt::LeftButton);
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("値を入力してください") });
    EXPECT_EQ(d.Text1->text(), QStringLiteral("1"));
    // The check for empty boxes comes before the stores, so the five filled ones have not been
    // written either.
    EXPECT_FALSE(std::filesystem::exists(iniPath(folder.path())));
    // A single blank counts as filled in. It is stored as it is, and iniGet returns it as empty
    // because reading trims blanks, hence the two different checks below.
    type(d, { "1", "2", "3", "4", "5", " " });
    QTest::mouseClick(d.Command1, Qt::LeftButton);
    EXPECT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(iniGet(folder.path(), "RGB", "Blue_Range"), "");
    EXPECT_TRUE(ini().ends_with("\r\nBlue_Range= \r\n"));
    EXPECT_FALSE(d.isVisible());
}

TEST_F(SettingsDialogTest, ApplyOnAFreshFolderWritesPmIniAndShowsTheMainWindow)
{
    Form3 &d = openDialog();
    type(d, { "250", "5", "240", "6", "230", "7" });
    QTest::mouseClick(d.Command1, Qt::LeftButton);
    EXPECT_EQ(ini(),
        "[RGB]\r\nRed=250\r\nRed_Range=5\r\nGreen=240\r\nGreen_Range=6\r\nBlue=230\r\nBlue_Range=7\r\n");
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_FALSE(d.isVisible());
    // The main window is not visible while the dialog is open; a successful apply brings it up.
    EXPECT_TRUE(form1.isVisible());
    EXPECT_TRUE(congratulations().isEmpty());
    form1.hide();
}

// A write failing at the third of the six stores: none is stored, and 適用 reports it as its error.
TEST_F(SettingsDialogTest, AStoreThatFailsStoresNoneOfTheSixAndIsApplysError)
{
    storeSix({ "1", "1", "1", "1", "1", "1" });
    const std::string before = ini();
    Form3 &d = openDialog();
    // The first three values grow by four bytes each, so the 73-byte file would reach 77, 81 and
    // 85 bytes. The limit is 83, between the second and the third.
    type(d, { "25000", "50000", "24000", "6", "230", "7" });
    {
        const test::FileSizeLimit full(before.size() + 2 * 4 + 2); // room for two grown values
        QTest::mouseClick(d.Command1, Qt::LeftButton);
    }
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("エラー発生(3-1)") });
    EXPECT_EQ(ini(), before);
    EXPECT_TRUE(d.isVisible());

    // A read-only PM.ini stays as it is, and says so.
    std::filesystem::permissions(iniPath(folder.path()), std::filesystem::perms::owner_read);
    QTest::mouseClick(d.Command1, Qt::LeftButton);
    EXPECT_EQ(prompts.messages.size(), 2);
    EXPECT_EQ(prompts.messages.last(), QStringLiteral("エラー発生(3-1)"));
    EXPECT_EQ(ini(), before);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(congratulations().isEmpty());
    d.hide();
}

TEST_F(SettingsDialogTest, ThreeSeventySevensShowTheOneCongratulationWindow)
{
    struct Case
    {
        Six values;
        bool congratulated;
    };
    // The three colours are compared as numbers and not as text: " 77 ", "77.0", "7.7e1", "+77"
    // and "077" all equal 77, and 77.5 does not. The ranges take no part, so an "x" there does no
    // harm.
    const Case cases[] = {
        { { "77", "5", "77", "5", "77", "5" }, true },
        { { " 77 ", "0", "77.0", "0", "\t77", "0" }, true },
        { { "7.7e1", "x", "+77", "x", "077", "x" }, true },
        { { "77", "5", "77", "5", "77.5", "5" }, false },
        { { "77", "5", "76", "5", "77", "5" }, false },
    };
    for (const Case &c : cases) {
        // A window left by the case before would count in this one, so it is closed and deleted
        // first.
        for (Form5 *w : congratulations())
            w->close();
        discardClosedWindows();
        Form3 &d = openDialog();
        type(d, c.values);
        QTest::mouseClick(d.Command1, Qt::LeftButton);
        EXPECT_TRUE(prompts.messages.isEmpty()) << c.values[0];
        EXPECT_FALSE(d.isVisible());
        // The boxes still hold the text as typed; a refill from PM.ini would have turned " 77 "
        // into "77".
        EXPECT_EQ(texts(d), qstrings(c.values));
        EXPECT_EQ(iniGet(folder.path(), "RGB", "Blue_Range"), c.values[5]);
        EXPECT_EQ(congratulations().size(), c.congratulated ? 1 : 0) << c.values[0];
    }
    type(openDialog(), { "77", "5", "77", "5", "77", "5" });
    QTest::mouseClick(form1.settingsDialog().Command1, Qt::LeftButton);
    QTest::mouseClick(openDialog().Command1, Qt::LeftButton); // again while it is open: the same window
    ASSERT_EQ(form1.findChildren<Form5 *>().size(), 1);
    Form5 *window = form1.findChildren<Form5 *>().front();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("おめでと～～"));
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(window->Label1->text(), QStringLiteral("祝！！　777777"));
    EXPECT_EQ(window->Label1->alignment(), Qt::AlignCenter);
    EXPECT_DOUBLE_EQ(window->Label1->font().pointSizeF(), 24.0);
    EXPECT_EQ(window->Label1->geometry(), test::twipsRect(context.twips, 0, 0, 5175, 615));
    window->close();
    form1.hide();
}

TEST_F(SettingsDialogTest, TheCongratulationWindowOutlivesTheDialogAndIsMadeAnewAfterClosing)
{
    Form3 &d = openDialog();
    type(d, { "77", "5", "77", "5", "77", "5" });
    QTest::mouseClick(d.Command1, Qt::LeftButton);
    ASSERT_EQ(congratulations().size(), 1);
    // QPointer turns null when the window is deleted, which tells a window that is merely closed
    // from one that is gone.
    QPointer<Form5> first = congratulations().front();

    // Closed from its title bar, the dialog is discarded; the congratulation stays open.
    openDialog().close();
    discardClosedWindows();
    EXPECT_TRUE(first);
    EXPECT_EQ(congratulations().size(), 1);

    QTest::mouseClick(openDialog().Command1, Qt::LeftButton); // a new dialog, filled with the 77s
    EXPECT_EQ(congratulations(), QList<Form5 *> { first.data() });

    // The closed window still exists when apply runs next. It must not be taken for the open one,
    // so a second window has to be made beside it.
    first->close();
    QTest::mouseClick(openDialog().Command1, Qt::LeftButton); // before the closed window is gone
    ASSERT_EQ(congratulations().size(), 1);
    // Compared while the first window still exists; after its deletion a new one could be given
    // the same address.
    EXPECT_NE(congratulations().front(), first.data());
    discardClosedWindows();
    EXPECT_FALSE(first);
    congratulations().front()->close();
    form1.hide();
}

TEST_F(SettingsDialogTest, AValueTheSeventySevenTestCannotParseIsReportedAfterTheStores)
{
    struct Case
    {
        Six values;
        bool error;
    };
    // The colours are tested in turn, and the test stops at the first that is not 77. A Red of 76
    // therefore keeps "green" and "blue" from being parsed, and a Green of 76 keeps "blue" from
    // it. Full-width digits do not parse, nor does 1e999, which is beyond the range of a double.
    const Case cases[] = {
        { { "abc", "5", "77", "5", "77", "5" }, true },
        { { "77", "5", "green", "5", "77", "5" }, true },
        { { "77", "5", "77", "5", "７７", "5" }, true },
        { { "1e999", "5", "77", "5", "77", "5" }, true },
        { { "76", "5", "green", "5", "blue", "5" }, false },
        { { "77", "5", "76", "5", "blue", "x" }, false },
    };
    for (const Case &c : cases) {
        prompts.messages.clear();
        Form3 &d = openDialog();
        type(d, c.values);
        QTest::mouseClick(d.Command1, Qt::LeftButton);
        // The values are in PM.ini in the error cases too: the stores come before the parsing, and
        // an error there does not undo them.
        EXPECT_EQ(iniGet(folder.path(), "RGB", "Red"), c.values[0]);
        EXPECT_EQ(iniGet(folder.path(), "RGB", "Blue"), c.values[4]);
        EXPECT_EQ(iniGet(folder.path(), "RGB", "Blue_Range"), c.values[5]);
        if (c.error) {
            EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("エラー発生(3-1)") }) << c.values[0];
            EXPECT_TRUE(d.isVisible());
            EXPECT_FALSE(form1.isVisible());
            d.hide();
        } else {
            EXPECT_TRUE(prompts.messages.isEmpty()) << c.values[0];
            EXPECT_FALSE(d.isVisible());
            EXPECT_TRUE(form1.isVisible());
            form1.hide();
        }
        EXPECT_TRUE(congratulations().isEmpty());
    }
}

TEST_F(SettingsDialogTest, CancelBringsBackTheStoredValuesAndKeepsTheDensity)
{
    storeSix({ "10", "1", "20", "2", "30", "3" });
    Form3 &d = openDialog();
    type(d, { "99", "9", "98", "8", "97", "7" });
    QTest::mouseClick(d.Option3, Qt::LeftButton);
    QTest::mouseClick(d.Command2, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(texts(d), qstrings({ "10", "1", "20", "2", "30", "3" }));
    EXPECT_TRUE(d.Option3->isChecked());
    EXPECT_FALSE(d.Option2->isChecked());
    // Cancel hides the dialog and does not discard it, so the same object opens again and still
    // has Option3 chosen. A dialog made anew starts with Option2.
    EXPECT_EQ(&openDialog(), &d);
    EXPECT_TRUE(d.Option3->isChecked());
    EXPECT_TRUE(prompts.messages.isEmpty());
    d.hide();
}

TEST_F(SettingsDialogTest, EnterWalksTheChainSelectingEachBoxAndOnlyFocusesApply)
{
    storeSix({ "10", "1", "200", "22", "3000", "333" });
    const std::string before = ini();
    Form3 &d = openDialog();
    d.Text1->setFocus();
    // The same order as with Tab, except that Enter goes from Text6 straight to Command1 and
    // passes by Option2. Command1 has no text to select, hence the null pointer.
    const std::pair<QWidget *, const char *> chain[] = { { d.Text3, "200" }, { d.Text5, "3000" },
        { d.Text2, "1" }, { d.Text4, "22" }, { d.Text6, "333" }, { d.Command1, nullptr } };
    QWidget *from = d.Text1;
    for (const auto &[to, text] : chain) {
        QTest::keyClick(from, Qt::Key_Return);
        ASSERT_EQ(d.focusWidget(), to) << to->objectName().toStdString();
        if (text) {
            auto *box = static_cast<QLineEdit *>(to);
            EXPECT_EQ(box->selectedText(), QString::fromLatin1(text));
            EXPECT_EQ(box->selectionStart(), 0);
        }
        from = to;
    }
    EXPECT_TRUE(d.isVisible()); // 適用 was not pressed
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(texts(d), qstrings({ "10", "1", "200", "22", "3000", "333" })); // the keys were swallowed
    EXPECT_EQ(ini(), before);

    QTest::keyClick(d.Text5, Qt::Key_Enter); // the keypad's Enter too
    EXPECT_EQ(d.focusWidget(), d.Text2);
    // Text2 took the focus with its "1" selected, so the typed letter replaces it: the box holds
    // "a" and not "1a".
    QTest::keyClick(d.Text2, Qt::Key_A);
    EXPECT_EQ(d.Text2->text(), QStringLiteral("a")); // other keys type as usual
    d.hide();
}

TEST_F(SettingsDialogTest, ARepaintReplacesWhatWasTypedAndNotStored)
{
    storeSix({ "10", "1", "20", "2", "30", "3" });
    Form3 &d = openDialog();
    type(d, { "99", "9", "98", "8", "97", "7" });
    iniPut(folder.path(), "RGB", "Blue", "31"); // changed behind the dialog's back
    repaint(&d);
    // Blue is 31 and not 30, so the refill reads the file again instead of going back to the
    // values from the opening.
    EXPECT_EQ(texts(d), qstrings({ "10", "1", "20", "2", "31", "3" }));
    d.hide();
}

TEST_F(SettingsDialogTest, ADialogClosedFromItsTitleBarComesBackFromPmIniWithNormalDensity)
{
    Form3 &d = openDialog();
    QTest::mouseClick(d.Option1, Qt::LeftButton);
    type(d, { "1", "2", "3", "4", "5", "6" });
    QPointer<Form3> first = &d;
    // Closing, unlike hiding, gets the dialog deleted once the deferred deletion is delivered, and
    // the choice of Option1 goes with it.
    d.close();
    discardClosedWindows();
    EXPECT_FALSE(first);

    storeSix({ "10", "1", "20", "2", "30", "3" });
    Form3 &again = openDialog();
    EXPECT_EQ(texts(again), qstrings({ "10", "1", "20", "2", "30", "3" }));
    EXPECT_TRUE(again.Option2->isChecked());
    EXPECT_FALSE(again.Option1->isChecked());
    again.hide();
}

TEST_F(SettingsDialogTest, TheDensityOptionsFormOneGroup)
{
    Form3 &d = openDialog();
    QTest::mouseClick(d.Option1, Qt::LeftButton);
    EXPECT_TRUE(d.Option1->isChecked());
    EXPECT_FALSE(d.Option2->isChecked());
    QTest::mouseClick(d.Option3, Qt::LeftButton);
    EXPECT_FALSE(d.Option1->isChecked());
    EXPECT_TRUE(d.Option3->isChecked());
    QTest::mouseClick(d.Command1, Qt::LeftButton); // 適用 refused for empty boxes; the choice stays
    EXPECT_TRUE(d.Option3->isChecked());
    d.hide();
}

} // namespace
} // namespace perimo
