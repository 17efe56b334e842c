// 平均化→座標変換→出力: Form6 on the real main window, from the button and the menu.
#include "app/main_window.h"
#include "common/paths.h"
#include "convert/calibration_dialog.h"
#include "settings/pm_ini.h"
#include "support/fake_prompts.h"
#include "support/temp_folder.h"

#include <QAction>
#include <QExposeEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace perimo {
namespace {

// Drives the axis conversion dialog through a real main window with synthetic clicks and keys,
// while a fake answers the save dialog and records the messages. Pressing Command1 takes the four
// boxes through a fixed path: refuse empty ones, store the values in the ini, read and convert the
// point file, ask for a name and write. The tests stop that path at different stages and check
// which message appears, what was stored and whether the dialog is still open. The boxes are
// filled again from the ini on showing, repaint and cancel.
const std::string kCurve = " 0 , 100 \r\n 15 , 150 \r\n 30 , 200 ";
const QString kEnterValues = QStringLiteral("値を入力してください");
const QString kCannotConvert = QStringLiteral("エラー発生(6-2)");

QString qPath(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

// Members are built in the order written: the folder has to exist before context and pointFile
// take its path, and prompts before context receives it. Each test gets a new fixture, so no ini
// or point file is carried over.
struct CalibrationDialogTest : testing::Test
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };
    std::filesystem::path pointFile = pointFilePath(folder.path());

    // The dialog as 平均化→座標変換→出力 shows it, exposed and ready for typing.
    Form6 *open(Form1 &form1, bool fromMenu = false)
    {
        if (fromMenu)
            form1.m_zahyou->trigger();
        else
            QTest::mouseClick(form1.Command6, Qt::LeftButton);
        Form6 *dialog = form1.calibrationDialog();
        // An ASSERT cannot be used in a function that returns a value, so callers receive the null
        // and assert on it themselves.
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            // An Expose reloads the boxes from the ini, so one still pending here would arrive
            // later and wipe what a test has typed.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            QCoreApplication::processEvents(); // delivers the Expose of the showing
        }
        return dialog;
    }
    static void type(Form6 *dialog, const char *xMin, const char *xMax, const char *yMin, const char *yMax)
    {
        QLineEdit *boxes[] = { dialog->Text1, dialog->Text2, dialog->Text3, dialog->Text4 };
        const char *texts[] = { xMin, xMax, yMin, yMax };
        // Clearing comes first because the boxes may hold stored values, to which the typed keys
        // would be added.
        for (int i = 0; i < 4; ++i) {
            boxes[i]->clear();
            QTest::keyClicks(boxes[i], QString::fromUtf8(texts[i]));
        }
    }
    std::vector<std::string> stored() const
    {
        std::vector<std::string> values;
        // A key that is absent reads as an empty string, so an untouched store compares equal to
        // four empty strings.
        for (const char *key : { "X_MIN", "X_MAX", "Y_MIN", "Y_MAX" })
            values.push_back(iniGet(folder.path(), "XY", key));
        return values;
    }
    static void repaint(QWidget *window)
    {
        QExposeEvent expose(QRegion(window->rect()));
        QCoreApplication::sendEvent(window->windowHandle(), &expose);
    }
};

TEST_F(CalibrationDialogTest, HasTheDesignedControls)
{
    Form1 form1(context);
    Form6 *dialog = open(form1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("座標変換"));
    const std::pair<const char *, const char *> labels[] = { { "Label1", "x_min =" }, { "Label2", "x_max =" },
        { "Label3", "y_min　=" }, { "Label4", "y_max =" } };
    for (const auto &[name, caption] : labels) {
        auto *label = dialog->findChild<QLabel *>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), QString::fromUtf8(caption));
        EXPECT_NE(label->buddy(), nullptr);
    }
    EXPECT_EQ(dialog->findChild<QPushButton *>("Command1")->text(), QStringLiteral("変換"));
    EXPECT_EQ(dialog->findChild<QPushButton *>("Command2")->text(), QStringLiteral("キャンセル"));
    QWidget *order[]
        = { dialog->Text1, dialog->Text2, dialog->Text3, dialog->Text4, dialog->Command1, dialog->Command2 };
    for (int i = 0; i + 1 < 6; ++i) {
        // Widgets that do not take Tab are stepped over, so only the order in which Tab visits the
        // controls is compared.
        QWidget *next = order[i]->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i + 1]) << i;
    }
    dialog->hide();
}

TEST_F(CalibrationDialogTest, TheFirstRunShowsEmptyBoxesAndAsksForValues)
{
    test::writeFile(pointFile, kCurve);
    Form1 form1(context);
    // The second round opens the dialog again by the menu; the 0 typed in the first round was
    // never stored, so its box must be empty again.
    for (bool fromMenu : { false, true }) {
        prompts.messages.clear();
        Form6 *dialog = open(form1, fromMenu);
        ASSERT_NE(dialog, nullptr);
        for (QLineEdit *box : { dialog->Text1, dialog->Text2, dialog->Text3, dialog->Text4 })
            EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
        QTest::keyClicks(dialog->Text1, QStringLiteral("0"));
        // One filled box out of four is not enough, and the refusal comes before the store, which
        // is why no ini file exists at the end.
        QTest::mouseClick(dialog->Command1, Qt::LeftButton);
        EXPECT_EQ(prompts.messages, QStringList { kEnterValues });
        EXPECT_EQ(stored(), (std::vector<std::string>(4)));
        EXPECT_TRUE(dialog->isVisible());
        dialog->hide();
    }
    EXPECT_FALSE(std::filesystem::exists(iniPath(folder.path())));
}

TEST_F(CalibrationDialogTest, ConvertsWritesAndHandsBackToTheMainWindow)
{
    test::writeFile(pointFile, kCurve);
    Form1 form1(context);
    Form6 *dialog = open(form1);
    ASSERT_NE(dialog, nullptr);
    type(dialog, "0", "10", "0", "1");
    prompts.saveAnswers = { qPath(folder / "out") };
    QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(", ").toStdString();
    EXPECT_EQ(test::readFile(folder / "out"), " 0 , 0 \r\n 5 , .5 \r\n 10 , 1 ");
    EXPECT_EQ(stored(), (std::vector<std::string> { "0", "10", "0", "1" }));
    ASSERT_EQ(prompts.saveRequests.size(), 1u);
    EXPECT_EQ(prompts.saveRequests[0].filter, QStringLiteral("CSVファイル(*.csv)|*.csv"));
    EXPECT_EQ(prompts.saveRequests[0].flags, 6144);
    EXPECT_EQ(prompts.saveRequests[0].name, QString());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(form1.isVisible());

    // Shown again from the menu: the same dialog with the stored values, and no name remembered.
    EXPECT_EQ(open(form1, true), dialog);
    EXPECT_EQ(dialog->Text2->text(), QStringLiteral("10"));
    prompts.saveAnswers = { qPath(folder / "second.csv") };
    QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    EXPECT_EQ(prompts.saveRequests.back().name, QString());
    EXPECT_EQ(test::readFile(folder / "second.csv"), " 0 , 0 \r\n 5 , .5 \r\n 10 , 1 ");
    // The conversion works on rows held in memory; the point file itself stays as it was, so a
    // second conversion starts from the same data.
    EXPECT_EQ(test::readFile(pointFile), kCurve);
    form1.hide();
}

TEST_F(CalibrationDialogTest, StoresTheValuesThenReportsWhatItCannotConvert)
{
    struct Case
    {
        const char *name;
        std::string pointFile;
        const char *boxes[4];
        const char *message;
    };
    // The rows split by stage: 6-2 for values or curves that cannot be mapped, 6-4 for a file
    // without usable points, which includes one with an empty line in it, and 6-5 for text that
    // does not parse.
    const Case cases[] = {
        { "letters in x_max", kCurve, { "0", "abc", "0", "1" }, "エラー発生(6-2)" },
        { "blanks in y_min", kCurve, { "0", "10", "  ", "1" }, "エラー発生(6-2)" },
        { "outside single range", kCurve, { "0", "1e39", "0", "1" }, "エラー発生(6-2)" },
        { "inf", kCurve, { "0", "10", "0", "inf" }, "エラー発生(6-2)" },
        { "a single column", " 15 , 100 \r\n 15 , 120 ", { "0", "10", "0", "1" }, "エラー発生(6-2)" },
        { "a level line", " 0 , 100 \r\n 15 , 100 ", { "0", "10", "0", "1" }, "エラー発生(6-2)" },
        { "no points", "", { "1", "2", "3", "4" }, "エラー発生(6-4)　点がありませんでした" },
        { "an empty line", " 0 , 1 \r\n\r\n 15 , 2 ", { "1", "2", "3", "4" },
            "エラー発生(6-4)　点がありませんでした" },
        { "letters in the point file", " 0 , 1 \r\n 15 , y ", { "1", "2", "3", "4" }, "エラー発生(6-5)" },
    };
    Form1 form1(context);
    Form6 *dialog = open(form1);
    ASSERT_NE(dialog, nullptr);
    for (const Case &c : cases) {
        // The dialog stays open across the rows while the point file is replaced, so the file has
        // to be read at the press of the button and not at the showing.
        test::writeFile(pointFile, c.pointFile);
        prompts.messages.clear();
        type(dialog, c.boxes[0], c.boxes[1], c.boxes[2], c.boxes[3]);
        QTest::mouseClick(dialog->Command1, Qt::LeftButton);
        EXPECT_EQ(prompts.messages, QStringList { QString::fromUtf8(c.message) }) << c.name;
        // The store gives values back without the blanks around them.
        std::vector<std::string> typed;
        for (const char *text : c.boxes)
            typed.push_back(QString::fromUtf8(text).trimmed().toStdString());
        // The values are stored before the conversion is tried, so even refused ones such as abc
        // must be found in the ini.
        EXPECT_EQ(stored(), typed) << c.name;
        EXPECT_TRUE(dialog->isVisible()) << c.name;
    }
    EXPECT_TRUE(prompts.saveRequests.empty());
    dialog->hide();
}

TEST_F(CalibrationDialogTest, AStoreThatFailsIsConvertsErrorAndGoesNoFurther)
{
    Form1 form1(context);
    test::writeFile(pointFile, kCurve);
    const std::filesystem::path ini = iniPath(folder.path());
    test::writeFile(ini, "[XY]\r\nX_MIN=1\r\n");
    // Read-only permission makes the store fail; this holds for an ordinary user, since root is
    // not bound by permission bits.
    std::filesystem::permissions(ini, std::filesystem::perms::owner_read);
    Form6 *dialog = open(form1);
    ASSERT_NE(dialog, nullptr);
    type(dialog, "0", "10", "0", "100");
    QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("エラー発生(6-1)") });
    EXPECT_TRUE(prompts.saveRequests.empty()); // no save dialog after a failed store
    EXPECT_EQ(test::readFile(ini), "[XY]\r\nX_MIN=1\r\n");
    EXPECT_TRUE(dialog->isVisible());
    dialog->hide();
}

TEST_F(CalibrationDialogTest, CancelInTheSaveDialogHidesTheDialogAndShowsTheMainWindow)
{
    test::writeFile(pointFile, kCurve);
    Form1 form1(context); // not shown: the closing step brings it up
    Form6 *dialog = open(form1, true);
    ASSERT_NE(dialog, nullptr);
    type(dialog, "0", "10", "0", "1");
    // No value stands for a cancelled save dialog, which counts as an orderly end: no message, and
    // the dialog closes.
    prompts.saveAnswers = { std::nullopt };
    QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(form1.isVisible());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2); // temp.te_, PM.ini
    form1.hide();
}

TEST_F(CalibrationDialogTest, AFailedWriteKeepsTheDialogOpenAndItsName)
{
    test::writeFile(pointFile, kCurve);
    Form1 form1(context);
    Form6 *dialog = open(form1);
    ASSERT_NE(dialog, nullptr);
    type(dialog, "0", "10", "0", "1");
    const std::filesystem::path later = folder / "later" / "out.csv";
    // Writing to /dev/full fails for want of space, and the second path lies in a folder that does
    // not exist yet; the third answer cancels.
    prompts.saveAnswers = { QStringLiteral("/dev/full"), qPath(later), std::nullopt };
    QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(prompts.messages,
        (QStringList { QStringLiteral("エラー発生(6-6)"), QStringLiteral("エラー発生(6-6)") }));
    // From here the second path could be written, so its absence below shows that cancelling does
    // not reuse the remembered name.
    std::filesystem::create_directory(folder / "later");
    QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    ASSERT_EQ(prompts.saveRequests.size(), 3u);
    // A failed name is offered again in the next request, unlike after a successful write, where
    // it is forgotten.
    EXPECT_EQ(prompts.saveRequests[1].name, QStringLiteral("/dev/full"));
    EXPECT_EQ(prompts.saveRequests[2].name, qPath(later));
    EXPECT_FALSE(std::filesystem::exists(later));
    EXPECT_FALSE(dialog->isVisible());
    form1.hide();
}

TEST_F(CalibrationDialogTest, EnterMovesAlongTheBoxesAndOnlyFocusesConvert)
{
    Form1 form1(context);
    Form6 *dialog = open(form1);
    ASSERT_NE(dialog, nullptr);
    type(dialog, "0", "1700", "0", "25");
    dialog->Text1->setFocus();
    QLineEdit *chain[] = { dialog->Text1, dialog->Text2, dialog->Text3, dialog->Text4 };
    for (int i = 0; i < 3; ++i) {
        // Return moves on to the next box and selects its text, so the next typed key replaces the
        // old value; the box left behind keeps its own.
        QTest::keyClick(chain[i], Qt::Key_Return);
        EXPECT_EQ(dialog->focusWidget(), chain[i + 1]) << i;
        EXPECT_EQ(chain[i + 1]->selectedText(), chain[i + 1]->text()) << i;
        EXPECT_EQ(chain[i]->text(), QString::fromUtf8(i == 1 ? "1700" : "0")) << i;
    }
    // Key_Enter is the keypad key. It gives Command1 the focus without pressing it, which the
    // absence of messages, save requests and an ini file confirms.
    QTest::keyClick(dialog->Text4, Qt::Key_Enter);
    EXPECT_EQ(dialog->focusWidget(), dialog->Command1);
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_TRUE(prompts.saveRequests.empty());
    EXPECT_FALSE(std::filesystem::exists(iniPath(folder.path())));
    dialog->hide();
}

TEST_F(CalibrationDialogTest, CancelAndRepaintsBringBackTheStoredValues)
{
    const char *keys[] = { "X_MIN", "X_MAX", "Y_MIN", "Y_MAX" };
    const char *values[] = { "0", "1700", "-5", "25" };
    for (int i = 0; i < 4; ++i)
        iniPut(folder.path(), "XY", keys[i], values[i]);
    Form1 form1(context);
    Form6 *dialog = open(form1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Text3->text(), QStringLiteral("-5"));

    QTest::keyClicks(dialog->Text1, QStringLiteral("99"));
    EXPECT_EQ(dialog->Text1->text(), QStringLiteral("099"));
    repaint(dialog);
    EXPECT_EQ(dialog->Text1->text(), QStringLiteral("0"));

    // Text4 now reads 250; cancelling has to bring back 25 and leave the ini alone.
    QTest::keyClicks(dialog->Text4, QStringLiteral("0"));
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
    EXPECT_EQ(dialog->Text4->text(), QStringLiteral("25"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(form1.isVisible());
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(stored(), (std::vector<std::string> { "0", "1700", "-5", "25" }));
    form1.hide();
}

TEST_F(CalibrationDialogTest, ClosingItDiscardsItAndTheNextShowingMakesItAfresh)
{
    iniPut(folder.path(), "XY", "X_MIN", "3");
    Form1 form1(context);
    Form6 *dialog = open(form1);
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->Text1, QStringLiteral("1"));
    dialog->close();
    // The closed dialog is deleted by a posted event, and no event loop is running to carry it
    // out, so it is delivered here. The dialog pointer must not be used afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form1.calibrationDialog(), nullptr);
    Form6 *again = open(form1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Text1->text(), QStringLiteral("3"));
    again->hide();
}

} // namespace
} // namespace perimo
