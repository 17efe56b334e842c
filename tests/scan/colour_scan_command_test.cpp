// スキャン開始！ on the real main window: the exits, their order, 中止, nesting and the live image.
#include "app/main_window.h"
#include "common/colour.h"
#include "common/paths.h"
#include "image/image_intake_command.h"
#include "image/picture_files.h"
#include "scan/colour_scan_command.h"
#include "scan/progress_window.h"
#include "settings/settings_dialog.h"
#include "support/fake_prompts.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace perimo {
namespace {

using test::lineCount;

// Tests compare these texts whole with the recorded messages, so a changed wording in the scan
// must be changed here too.
const QString kFinished = QStringLiteral("スキャン終了　出力してください");
const QString kStopped = QStringLiteral("中止されました");
const QString kLimit = QStringLiteral("点が50000を超えたのでやめました");
// One text for many failures: bad targets, no density, a nested start, a full disk, a refused
// point file. Tests that expect it therefore also check the point file and the progress window to
// tell how far the scan got.
const QString kFailed = QStringLiteral("エラー発生(1-3)");

// Under the fixture's targets of 250 ± 5 only kCurve is a point. Black is far off, and 255 does
// not match either, though it is exactly 5 away; openAllMatching needs targets of its own for
// white.
constexpr std::int32_t kBlack = colourValue(0, 0, 0);
constexpr std::int32_t kCurve = colourValue(250, 250, 250);
constexpr std::int32_t kWhite = colourValue(255, 255, 255);

// All three channels get the same value and range, so a grey such as kCurve meets or misses all of
// them together. Both arguments go in as text, which lets a test pass any spelling of a number.
std::string targetsIni(const char *value, const char *range)
{
    std::string ini = "[RGB]\r\n";
    for (const char *key : { "Red", "Green", "Blue" })
        ini += std::string(key) + "=" + value + "\r\n" + key + "_Range=" + range + "\r\n";
    return ini;
}

// Whether this process holds the file open, as the point file is while a scan writes it.
bool openInProcess(const std::filesystem::path &file)
{
    // Error codes instead of exceptions: a missing file leaves the target path empty, and an
    // unreadable descriptor folder gives an empty loop, so both end in false.
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::canonical(file, ec);
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        // A descriptor can vanish between listing and reading its link. read_symlink then returns
        // an empty path, which would equal the empty target of a missing file, so the error must
        // be checked as well.
        if (std::filesystem::read_symlink(entry.path(), linkError) == target && !linkError)
            return true;
    }
    return false;
}

// Builds a picture of one background colour with the listed pixels, given as column and row, set
// to kCurve. A pair outside the size is not checked and would write past the vector or into
// another column.
Picture picture(int width, int height, std::int32_t background, std::vector<std::pair<int, int>> curve = {})
{
    // Pixels are stored column after column: in a picture 200 high, column 19, row 199 is at 19 ×
    // 200 + 199 = 3999, the last of 4000 values.
    std::vector<std::int32_t> values(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height), background);
    for (const auto &[column, row] : curve)
        values[static_cast<std::size_t>(column) * static_cast<std::size_t>(height)
            + static_cast<std::size_t>(row)]
            = kCurve;
    return Picture(width, height, std::move(values));
}

// Runs a real Form1 with fake prompts on a folder of its own. Member order matters: the context
// uses the folder and the prompts, and form1 uses the context, so they are built in that order and
// destroyed in reverse.
struct ColourScanCommandTest : testing::Test
{
    // Declared first so that it outlives the window, which has its PM.ini and point file in here.
    test::TempFolder folder;
    test::FakePrompts prompts;
    int endings = 0;
    // Read through this at the moment of ending, so a test may set it after the context has been
    // built. Empty means that only the count goes up.
    std::function<void()> onEnd; // what the test looks at when the program would end at once
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [this] {
                            ++endings;
                            if (onEnd)
                                onEnd();
                        } };
    Form1 form1 { context };

    // The targets are written after form1 exists, which is enough because a scan reads PM.ini when
    // it starts. Tests rely on that when they rewrite the file between two scans.
    ColourScanCommandTest()
    {
        test::writeFile(iniPath(folder.path()), targetsIni("250", "5"));
        form1.show();
    }

    // Puts the picture straight into the window's current image, past the intake, so no graph.bmp
    // has to exist. The text box must be filled too, since an empty one stops the scan, and
    // imageInfo must carry the same size as the pixels.
    void open(const Picture &p)
    {
        form1.Text1->setText(QStringLiteral("graph.bmp"));
        form1.currentImage().picture = std::make_shared<const Picture>(p);
        form1.currentImage().imageInfo = { 1, p.width(), p.height(), 24 };
    }
    // The whole picture in the curve's colour, and white targets, so every sample matches.
    void openAllMatching(int width, int height)
    {
        // The scan also samples one column and one row past the picture, and these match 255 ± 1
        // too. So 20 × 200 gives 21 × 201 = 4221 points, while with 250 ± 5 the edge stays out and
        // only pixels of the picture count.
        test::writeFile(iniPath(folder.path()), targetsIni("255", "1"));
        open(picture(width, height, kWhite));
    }
    // The click is handled synchronously: it returns only when the scan has ended or failed.
    // Whatever a test wants to do or see during the scan has to happen in a hook of the prompts.
    void scan() { QTest::mouseClick(form1.Command4, Qt::LeftButton); }
    std::filesystem::path pointFile() const { return pointFilePath(folder.path()); }
    std::string points() const { return test::readFile(pointFile()); }
    // Null until a scan first shows the window, and null again once the window has been closed. A
    // scan that merely hides it leaves the same object for the next one.
    Form4 *form4() { return form1.colourScan().progressWindow(); }
    void clickStop() { QTest::mouseClick(form4()->Command1, Qt::LeftButton); }
};

TEST_F(ColourScanCommandTest, AnEmptyFileNameBoxAsksForAnImageFirst)
{
    // A point left by an earlier scan; finding it unchanged afterwards proves that the file was
    // not emptied.
    test::writeFile(pointFile(), " 0 , 15 ");
    scan();
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("先に画像を選んでください") });
    EXPECT_EQ(points(), " 0 , 15 ");
    EXPECT_EQ(form4(), nullptr);
}

TEST_F(ColourScanCommandTest, BadTargetsFailBeforeThePointFileIsTouched)
{
    // In order: no file, a missing key, a value that is no number, an empty value, and a range too
    // large for a double. Each spoils just one thing, so no other fault can explain the failure.
    const std::string cases[] = {
        "", // no PM.ini
        "[RGB]\r\nRed=250\r\nRed_Range=5\r\nGreen=250\r\nGreen_Range=5\r\nBlue=250\r\n",
        "[RGB]\r\nRed=abc\r\nRed_Range=5\r\nGreen=250\r\nGreen_Range=5\r\nBlue=250\r\nBlue_Range=5\r\n",
        "[RGB]\r\nRed=\r\nRed_Range=5\r\nGreen=250\r\nGreen_Range=5\r\nBlue=250\r\nBlue_Range=5\r\n",
        "[RGB]\r\nRed=250\r\nRed_Range=1e999\r\nGreen=250\r\nGreen_Range=5\r\nBlue=250\r\nBlue_Range=5\r\n",
    };
    // Every pixel would match good targets, so a scan that went ahead would show in the point
    // file.
    open(picture(3, 3, kCurve));
    test::writeFile(pointFile(), " 0 , 15 ");
    for (const std::string &ini : cases) {
        // Removed each time, or the first case would still find the fixture's PM.ini.
        std::filesystem::remove(iniPath(folder.path()));
        if (!ini.empty())
            test::writeFile(iniPath(folder.path()), ini);
        prompts.messages.clear();
        scan();
        EXPECT_EQ(prompts.messages, QStringList { kFailed }) << ini;
        EXPECT_EQ(points(), " 0 , 15 ") << ini;
        EXPECT_EQ(form4(), nullptr) << ini;
    }
}

TEST_F(ColourScanCommandTest, EachExitShowsItsMessageInItsOrder)
{
    // What the user does at the first update: nothing, 中止, or Esc in the progress window.
    enum class Stop { None, Click, Escape };
    // windowUpAtMessage separates the two orders: a regular end hides the window and closes the
    // file before its message, while 中止 and the limit show the message first and clean up
    // afterwards.
    struct Case
    {
        const char *name;
        int width, height;
        Stop atFirstUpdate;
        QString message;
        bool windowUpAtMessage; // and the point file still open
        std::size_t lines;
    };
    // The first update comes after 1500 samples, and here every sample is a point, so a stop there
    // leaves 1500 lines. 300 × 200 would give 301 × 201 = 60501 points and so passes 50000; the
    // scan ends on the point that exceeds it, the 50001st.
    const Case cases[] = {
        { "regular end", 20, 200, Stop::None, kFinished, false, 21 * 201 },
        { "stop", 20, 200, Stop::Click, kStopped, true, 1500 },
        { "Esc", 20, 200, Stop::Escape, kStopped, true, 1500 },
        { "limit", 300, 200, Stop::None, kLimit, true, 50001 },
    };
    for (const Case &c : cases) {
        openAllMatching(c.width, c.height);
        prompts.messages.clear();
        // onYield receives the running count, so it has to start from zero for n == 1 to mean this
        // case's first update.
        prompts.yields = 0;
        prompts.onYield = [&](int n) {
            if (n == 1 && c.atFirstUpdate == Stop::Click)
                clickStop();
            // Sent to the native window rather than to a widget, so that Qt routes Esc the way it
            // would a key from the keyboard.
            if (n == 1 && c.atFirstUpdate == Stop::Escape)
                QTest::keyClick(form4()->windowHandle(), Qt::Key_Escape);
        };
        // Both start as the opposite of what is expected. If no message came, the hook would not
        // run and the checks below would fail instead of passing by chance.
        bool windowUp = !c.windowUpAtMessage, fileOpen = !c.windowUpAtMessage;
        std::size_t linesAtMessage = 0;
        QString count;
        prompts.onMessage = [&](const QString &) {
            windowUp = form4()->isVisible();
            fileOpen = openInProcess(pointFile());
            // Read from disk while the message is up. In the cases where the file is still open,
            // the full count shows that buffered lines are written out before the user is told.
            linesAtMessage = lineCount(points());
            count = form4()->Label3->text();
        };
        scan();
        EXPECT_EQ(prompts.messages, QStringList { c.message }) << c.name;
        EXPECT_EQ(windowUp, c.windowUpAtMessage) << c.name;
        EXPECT_EQ(fileOpen, c.windowUpAtMessage) << c.name;
        EXPECT_EQ(linesAtMessage, c.lines) << c.name;
        EXPECT_EQ(count, QString::number(c.lines)) << c.name;
        EXPECT_FALSE(form4()->isVisible()) << c.name;
        EXPECT_FALSE(openInProcess(pointFile())) << c.name;
        EXPECT_EQ(lineCount(points()), c.lines) << c.name;
        // The flag must be down after a 中止 as well, or it would be left over for the next scan.
        EXPECT_FALSE(form1.colourScan().stopFlag()) << c.name;
    }
}

// The limit's message stays the scan's own; the notice for the preview says how far the scan got and
// what helps; 表示 → 点の上限なし reads the whole picture, and with it off the limit holds again.
TEST_F(ColourScanCommandTest, TheLimitSaysHowFarItGotAndNoLimitReadsOn)
{
    openAllMatching(300, 200);
    // Empty before any scan, and again after one that reads to the end: the notice belongs to the
    // last scan only.
    EXPECT_TRUE(form1.colourScan().limitNotice().isEmpty());
    scan();
    EXPECT_EQ(prompts.messages, QStringList { kLimit });
    // 50001 points of 201 a column: the scan was in column 248 of 300 at its last update or just before.
    const QString notice = form1.colourScan().limitNotice();
    // Only the first digits are checked because the exact column depends on the last update. That
    // came after 49532 samples, in column 246, and the limit fell in column 248; both begin with
    // 24 and make 82 percent of 300.
    EXPECT_TRUE(notice.startsWith(QStringLiteral("50000点で止まりました（24"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral(" / 300 画素の列まで、8"))) << notice.toStdString();
    for (const char *help : { "低", "スキャン範囲", "--trace", "点の上限なし" })
        EXPECT_TRUE(notice.contains(QString::fromUtf8(help))) << help;

    EXPECT_FALSE(form1.m_noLimit->isChecked());
    form1.m_noLimit->trigger();
    EXPECT_TRUE(form1.scanSettings().noLimit);
    prompts.messages.clear();
    scan();
    EXPECT_EQ(prompts.messages, QStringList { kFinished });
    // 60501 points, well past the limit, so the switch really lifted it.
    EXPECT_EQ(lineCount(points()), 301u * 201u);
    EXPECT_TRUE(form1.colourScan().limitNotice().isEmpty());
    form1.m_noLimit->trigger();
    prompts.messages.clear();
    scan();
    EXPECT_EQ(prompts.messages, QStringList { kLimit });
}

// Calls the handler directly, since a click would drop its result. True means that the point file
// was opened, not that the scan completed: a stopped scan returns true as well.
TEST_F(ColourScanCommandTest, TheScanSaysWhetherItOpenedThePointFile)
{
    struct Case
    {
        const char *name;
        const char *fileName; // the main window's file-name box
        std::string ini;
        bool stopAtFirstUpdate;
        bool opened;
    };
    const Case cases[] = {
        { "no image chosen", "", targetsIni("255", "1"), false, false },
        { "bad targets", "graph.bmp", "[RGB]\r\nRed=abc\r\n", false, false },
        { "regular end", "graph.bmp", targetsIni("255", "1"), false, true },
        { "stop", "graph.bmp", targetsIni("255", "1"), true, true },
    };
    for (const Case &c : cases) {
        open(picture(20, 200, kWhite));
        // Set after open, which fills the box itself. In the first case a picture is present and
        // the targets are good, so the empty box alone decides.
        form1.Text1->setText(QString::fromUtf8(c.fileName));
        test::writeFile(iniPath(folder.path()), c.ini);
        prompts.yields = 0;
        prompts.onYield = [&](int n) {
            if (n == 1 && c.stopAtFirstUpdate)
                clickStop();
        };
        EXPECT_EQ(form1.colourScan().Command4_Click(), c.opened) << c.name;
    }
}

TEST_F(ColourScanCommandTest, TheFirstProgressUpdateShowsPositionAndBar)
{
    openAllMatching(20, 200);
    QString position;
    int bar = -1, maximum = -1;
    prompts.onYield = [&](int n) {
        if (n == 1) {
            position = form4()->Label2->text();
            bar = form4()->ProgressBar1->value();
            maximum = form4()->ProgressBar1->maximum();
        }
    };
    scan();
    // 4221 samples hold two updates, after 1500 and after 3001; a third would need 4502.
    EXPECT_EQ(prompts.yields, 2);
    // Positions are in twips, 15 to a pixel. The 1500th sample lies in column 7, as 7 × 201 = 1407
    // come before it, and 7 × 15 = 105; the width is 20 × 15 = 300.
    EXPECT_EQ(position, QStringLiteral("105/300"));
    EXPECT_EQ(bar, 105);
    EXPECT_EQ(maximum, 300);
}

TEST_F(ColourScanCommandTest, ProgressComesWhenTheDesktopSaysSoAndThePointFileIsTheSame)
{
    openAllMatching(40, 400); // 41 x 401 samples: 10 progress checks
    scan();
    const std::string everyCheck = points();
    // With no onYieldDue set, each check yields, so this is also the number of checks in the scan.
    const int everyCheckYields = prompts.yields;
    // Only every fourth check finds a yield due.
    int checks = 0;
    prompts.yields = 0;
    // Asked once per check. Ten checks make two yields, at the fourth and the eighth, and the
    // bytes of the point file must not depend on how many were granted.
    prompts.onYieldDue = [&] { return ++checks % 4 == 0; };
    scan();
    EXPECT_EQ(checks, everyCheckYields);
    EXPECT_EQ(prompts.yields, checks / 4);
    EXPECT_EQ(points(), everyCheck);
}

TEST_F(ColourScanCommandTest, AStopRequestLeftFromAFailedScanDoesNotStopTheNextOne)
{
    openAllMatching(20, 200);
    test::writeFile(pointFile(), " 0 , 15 ");
    // No density chosen: the scan fails after emptying the point file and showing its window.
    QRadioButton *normal = form1.settingsDialog().Option2;
    // Qt does not let the checked button of an exclusive group be unchecked by itself, so
    // exclusivity is lifted first and given back once the button is checked again.
    normal->setAutoExclusive(false);
    normal->setChecked(false);
    scan();
    EXPECT_EQ(prompts.messages, QStringList { kFailed });
    EXPECT_EQ(points(), "");
    // A failed scan leaves its window up, so 中止 can still be clicked with no scan running. That
    // raises a flag which the next start has to clear.
    ASSERT_TRUE(form4() && form4()->isVisible());
    clickStop();
    EXPECT_TRUE(form1.colourScan().stopFlag());

    normal->setChecked(true);
    normal->setAutoExclusive(true);
    scan();
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(prompts.messages, (QStringList { kFailed, kFinished }));
    EXPECT_EQ(lineCount(points()), 21u * 201u);
    EXPECT_FALSE(form4()->isVisible());
}

TEST_F(ColourScanCommandTest, ANestedStartFailsAndLeavesTheRunningScanAlone)
{
    openAllMatching(20, 200);
    for (const bool stopFirst : { false, true }) {
        prompts.messages.clear();
        prompts.yields = 0;
        prompts.onYield = [&](int n) {
            // Only the first update acts, so the running scan can finish its later updates
            // undisturbed.
            if (n != 1)
                return;
            if (stopFirst)
                clickStop();
            scan(); // スキャン開始！ again while the scan yields
        };
        scan();
        if (stopFirst) {
            // The nested start fails inside the update, so its message comes first. It must not
            // clear the stop flag either: the 中止 clicked just before still ends the outer scan at
            // 1500 lines.
            EXPECT_EQ(prompts.messages, (QStringList { kFailed, kStopped }));
            EXPECT_EQ(lineCount(points()), 1500u);
        } else {
            EXPECT_EQ(prompts.messages, (QStringList { kFailed, kFinished }));
            EXPECT_EQ(lineCount(points()), 21u * 201u);
            // The top row of column 0 is at 200 × 15 = 3000. Finding it first shows that the
            // nested start did not empty the file under the running scan.
            EXPECT_EQ(points().substr(0, 13), " 0 , 3000 \r\n ");
        }
    }
}

TEST_F(ColourScanCommandTest, AnotherWindowNeitherScansNorExportsWhileTheFirstScans)
{
    openAllMatching(20, 200);
    // A second main window started from the same folder, with a picture of its own.
    test::FakePrompts otherPrompts;
    // Same folder, hence the same point file, but its own prompts, so that the messages of the two
    // windows can be told apart.
    AppContext otherContext { folder.path(), TwipsPerPixel {}, otherPrompts, [] {} };
    Form1 other(otherContext);
    other.show();
    other.Text1->setText(QStringLiteral("other.bmp"));
    other.currentImage().picture = std::make_shared<const Picture>(picture(30, 100, kWhite));
    other.currentImage().imageInfo = { 1, 30, 100, 24 };
    // An answer is ready for the save dialog, so an export that was not refused would leave
    // copy.csv behind.
    otherPrompts.saveAnswers = { test::qPath(folder / "copy.csv") };
    prompts.onYield = [&](int n) {
        if (n != 1)
            return;
        QTest::mouseClick(other.Command4, Qt::LeftButton);
        QTest::mouseClick(other.Command2, Qt::LeftButton); // 出力
        QTest::mouseClick(other.Command5, Qt::LeftButton); // 平均化→出力
    };
    scan();
    EXPECT_EQ(prompts.messages, QStringList { kFinished });
    EXPECT_EQ(lineCount(points()), 21u * 201u);
    // A scan by the other window would begin at 100 × 15 = 1500 instead of 3000.
    EXPECT_EQ(points().substr(0, 13), " 0 , 3000 \r\n ");
    const QString busy = QStringLiteral("ほかの窓のスキャンが点ファイル %1 を書いています")
                             .arg(QString::fromStdString(pointFile().string()));
    // In the order of the clicks: the scan names the busy file, while each export gives its own
    // error text.
    EXPECT_EQ(otherPrompts.messages,
        (QStringList { busy, QStringLiteral("エラー発生(1-2)"),
            QStringLiteral("エラー発生(1-4)　点がありませんでした。") }));
    EXPECT_FALSE(std::filesystem::exists(folder / "copy.csv"));

    // Once the scan has ended, the other window scans and exports as ever.
    otherPrompts.messages.clear();
    QTest::mouseClick(other.Command4, Qt::LeftButton);
    EXPECT_EQ(otherPrompts.messages, QStringList { kFinished });
    // The other window's own picture, 31 × 101 samples, replaces the first scan's points.
    EXPECT_EQ(lineCount(points()), 31u * 101u);
}

TEST_F(ColourScanCommandTest, ASecondScanShowsTheFirstScansCountUntilItsOwnFirstPoint)
{
    open(picture(3, 3, kBlack, { { 0, 0 }, { 2, 2 } }));
    scan();
    Form4 *first = form4();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Label3->text(), QStringLiteral("2"));

    // The only point is the last pixel, sample 4019, so both updates, at 1500 and 3001, come
    // before the count can change.
    open(picture(20, 200, kBlack, { { 19, 199 } }));
    QString countAtUpdate, positionAtUpdate;
    prompts.onYield = [&](int n) {
        if (n == 1) {
            countAtUpdate = form4()->Label3->text();
            positionAtUpdate = form4()->Label2->text();
        }
    };
    scan();
    // The window was hidden and not destroyed after the first scan, which is why its old count is
    // still there to be seen.
    EXPECT_EQ(form4(), first);
    EXPECT_EQ(countAtUpdate, QStringLiteral("2"));
    EXPECT_EQ(positionAtUpdate, QStringLiteral("105/300"));
    EXPECT_EQ(first->Label3->text(), QStringLiteral("1"));
    EXPECT_EQ(points(), " 285 , 15 ");
}

TEST_F(ColourScanCommandTest, ClosingTheProgressWindowDoesNotStopTheScan)
{
    openAllMatching(20, 200);
    prompts.onYield = [&](int n) {
        if (n == 1)
            form4()->close();
    };
    scan();
    EXPECT_EQ(prompts.messages, QStringList { kFinished });
    EXPECT_EQ(lineCount(points()), 21u * 201u);
    // Closing destroys the window, so the scan has to carry on to its end without one.
    EXPECT_EQ(form4(), nullptr);

    // The next scan makes the window afresh, with its first texts.
    prompts.onYield = nullptr;
    test::writeFile(iniPath(folder.path()), targetsIni("250", "5"));
    // 3 × 3 pixels make 16 samples, too few for an update, and black gives no point, so both
    // labels keep the texts they were created with.
    open(picture(3, 3, kBlack));
    scan();
    ASSERT_NE(form4(), nullptr);
    EXPECT_EQ(form4()->Label3->text(), QStringLiteral("0"));
    EXPECT_EQ(form4()->Label2->text(), QStringLiteral("         "));
}

TEST_F(ColourScanCommandTest, EndingTheProgramDuringAnUpdateFindsEveryLineInTheFile)
{
    openAllMatching(20, 200);
    std::size_t linesAtEnd = 0;
    // Reads the file from disk at the moment the program would end. Lines still in a buffer would
    // be lost in a real exit and would be missing from this count.
    onEnd = [&] { linesAtEnd = lineCount(points()); };
    prompts.onYield = [&](int n) {
        if (n == 1)
            form1.close();
    };
    scan();
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(linesAtEnd, 1500u);
}

TEST_F(ColourScanCommandTest, QuittingMidScanFindsEveryLineThoughUpdatesDoNotWrite)
{
    // The point file follows the scan only every few milliseconds; 終了 and 閉じる(&C) during an
    // update still find every line written so far, on the third update as on the first.
    openAllMatching(40, 200); // five updates
    for (const char *control : { "Command3", "m_close" }) {
        std::size_t linesAtEnd = 0;
        onEnd = [&] { linesAtEnd = lineCount(points()); };
        // Counted here rather than through n, which runs on from the first control's scan to the
        // second's.
        int updates = 0;
        prompts.onYield = [&](int) {
            if (++updates != 3)
                return;
            // Command3 is a push button and m_close a menu action; the search by type tells them
            // apart, and the action is triggered without opening its menu.
            if (QPushButton *button = form1.findChild<QPushButton *>(QString::fromLatin1(control)))
                QTest::mouseClick(button, Qt::LeftButton);
            else
                form1.findChild<QAction *>(QString::fromLatin1(control))->trigger();
        };
        endings = 0;
        scan();
        EXPECT_EQ(endings, 1) << control;
        // Updates come after 1500 samples and then every 1501, so the third is at 1500 + 2 × 1501
        // = 4502.
        EXPECT_EQ(linesAtEnd, 4502u) << control;
    }
}

TEST_F(ColourScanCommandTest, ReadsTheOpenedPictureWithoutThePreviewWindow)
{
    open(picture(100, 80, kBlack, { { 0, 0 }, { 99, 79 } }));
    scan();
    EXPECT_EQ(prompts.messages, QStringList { kFinished });
    // Rows count from the bottom: row 0 of 80 gives 80 × 15 = 1200 and row 79 gives 15, with
    // column 99 at 1485. Lines are separated by a line end, and none follows the last.
    EXPECT_EQ(points(), " 0 , 1200 \r\n 1485 , 15 ");
}

TEST_F(ColourScanCommandTest, AnImageOpenedDuringTheScanIsReadFromThenOn)
{
    open(picture(20, 200, kBlack));
    prompts.onYield = [&](int n) {
        if (n == 1)
            open(picture(20, 100, kCurve));
    };
    scan();
    const std::string bytes = points();
    // The scan goes on at column 7, row 93, and takes the new height for the position: (100 - 93)
    // × 15 = 105.
    EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), " 105 , 105 ");
    // Rows 93 to 99 are what is left of column 7; columns 8 to 19 then give 100 points each.
    EXPECT_EQ(lineCount(bytes), 7u + 12u * 100u);
}

TEST_F(ColourScanCommandTest, AfterAPictureFailsToLoadTheScanFailsBeforeThePointFileIsTouched)
{
    ImageIntake &intake = form1.imageIntake();
    ASSERT_TRUE(test::saveImage(test::solidImage(40, 30, QColor(250, 250, 250)), folder / "good.bmp", "bmp"));
    // A header the probe reads and the loader refuses to allocate.
    test::writeFile(folder / "huge.png",
        std::string(
            "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xff\xff\0\0\xff\xff\x08\x02\0\0\0\x39\x67\x4e\x07", 33));
    // The good picture goes first, so that its pixels are still there when the second one fails to
    // load. Without them the scan would have nothing old to read by mistake.
    intake.openImage(test::qPath(folder / "good.bmp"));
    intake.openImage(test::qPath(folder / "huge.png"));
    ASSERT_EQ(prompts.messages, QStringList { QStringLiteral("エラー発生(1-11)") });
    test::writeFile(pointFile(), " 0 , 15 ");
    scan();
    // Only the last message is the scan's; the failed opening left its own before it.
    EXPECT_EQ(prompts.messages.last(), kFailed);
    EXPECT_EQ(points(), " 0 , 15 ");
    EXPECT_EQ(form4(), nullptr);

    // A picture that loads makes size and pixels one file's again.
    intake.openImage(test::qPath(folder / "good.bmp"));
    prompts.messages.clear();
    scan();
    EXPECT_EQ(prompts.messages, QStringList { kFinished });
    EXPECT_EQ(lineCount(points()), 40u * 30u);
    EXPECT_EQ(points().substr(0, 11), " 0 , 450 \r\n");
    intake.preview()->close();
}

TEST_F(ColourScanCommandTest, APictureThatFailsToLoadDuringTheScanLeavesItOnThePictureItReads)
{
    open(picture(20, 200, kCurve));
    prompts.onYield = [&](int n) {
        if (n == 1) { // what a failed opening leaves: the new file's size over the old pixels
            form1.currentImage().imageInfo = { 4, 65535, 65535, 24 };
            // Set during the scan, this must not end it. The scan keeps the size and pixels it
            // already has, whereas a picture that did load is taken up from the next sample on.
            form1.currentImage().pictureStale = true;
        }
    };
    scan();
    const std::string bytes = points();
    EXPECT_EQ(lineCount(bytes), 20u * 200u);
    // Column 19 and the bottom row of the 200 high picture, so neither the new width nor the new
    // height was used.
    EXPECT_EQ(bytes.substr(bytes.rfind('\n') + 1), " 285 , 15 ");
}

TEST_F(ColourScanCommandTest, TypedTextWithoutAnImageSamplesTheEmptySurfaceOnce)
{
    form1.Text1->setText(QStringLiteral("typed"));
    // The empty surface reads as 240 in each channel, which 240 ± 1 matches and 250 ± 5 does not.
    // With no size, the scan still takes the one sample at 0, 0, as its bounds include the end.
    test::writeFile(iniPath(folder.path()), targetsIni("240", "1"));
    scan();
    EXPECT_EQ(points(), " 0 , 0 ");
    test::writeFile(iniPath(folder.path()), targetsIni("250", "5"));
    scan();
    EXPECT_EQ(points(), "");
    EXPECT_EQ(prompts.messages, (QStringList { kFinished, kFinished }));
}

TEST_F(ColourScanCommandTest, AFullDiskFailsTheScanAndLeavesTheWindowUp)
{
    openAllMatching(20, 200);
    {
        // The limit holds only inside this block, so the checks and later writes run without it.
        // 4221 lines of at least ten bytes are far more than 4096.
        const test::FileSizeLimit full(4096);
        scan();
    }
    EXPECT_EQ(prompts.messages, QStringList { kFailed });
    ASSERT_NE(form4(), nullptr);
    EXPECT_TRUE(form4()->isVisible());
    // The window stays, but the file must be closed even on failure, or a later scan or export
    // would find it in use.
    EXPECT_FALSE(openInProcess(pointFile()));
    const std::string bytes = points();
    EXPECT_GT(bytes.size(), 0u);
    EXPECT_LE(bytes.size(), 4096u);
    form4()->hide();
}

// A scan that failed part way leaves its whole lines only, ending as a finished scan's file does, and
// 出力 and 平均化→出力 ask before they export what it left; いいえ exports nothing. The averaged table
// leaves out the last column, which the scan may have left half read. After a scan that ends, they
// ask nothing.
TEST_F(ColourScanCommandTest, AfterAScanFailedPartWayTheExportsAskFirst)
{
    openAllMatching(20, 200);
    {
        const test::FileSizeLimit full(4096 + 7); // within a line, as a full disk cuts one
        scan();
    }
    ASSERT_EQ(prompts.messages, QStringList { kFailed });
    form4()->hide();
    const std::string cut = points();
    ASSERT_GT(cut.size(), 0u);
    // Each line ends in a space before its line end, so a last byte that is a space means that
    // neither half a line nor a line end was left.
    EXPECT_EQ(cut.back(), ' ') << "no line end after the last whole line";
    const QString question = QStringLiteral(
        "スキャンが途中で失敗したため、点ファイル %1 には途中までの点しかありません。このまま出力しますか？")
                                 .arg(QString::fromStdString(pointFile().string()));
    for (QPushButton *button : { form1.Command2, form1.Command5 }) {
        SCOPED_TRACE(button->objectName().toStdString());
        const std::filesystem::path out = folder / (button->objectName().toStdString() + ".csv");
        // No save answer is given for this round, because いいえ has to end the export before any
        // file name is asked for.
        prompts.questionAnswers = { false };
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(prompts.questions, QStringList { question });
        EXPECT_FALSE(std::filesystem::exists(out));
        prompts.questions.clear();
        prompts.questionAnswers = { true };
        prompts.saveAnswers = { QString::fromStdString(out.string()) };
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(prompts.questions, QStringList { question });
        EXPECT_TRUE(std::filesystem::exists(out));
        prompts.questions.clear();
    }
    // Every column averaged is whole: the top and bottom of a column of 20 × 200 all matching average
    // to its middle, and the half-read last one is not there.
    const std::string averaged = test::readFile(folder / "Command5.csv");
    const std::string lastLine = cut.substr(cut.rfind('\n') + 1);
    ASSERT_FALSE(averaged.empty());
    std::istringstream rows(averaged);
    std::size_t count = 0;
    // A whole column runs from 3000 down to 0 and averages 1500. One read only part way holds its
    // upper rows alone and would average higher.
    for (std::string row; std::getline(rows, row); ++count)
        EXPECT_NE(row.find(" , 1500 "), std::string::npos) << row;
    // The subtraction drops the last column even if it happens to be complete: 402 lines are two
    // full columns, but (402 - 1) / 201 gives 1.
    EXPECT_EQ(count, (lineCount(cut) - 1) / 201) << "the whole columns only";
    EXPECT_EQ(test::readFile(folder / "Command2.csv"), cut) << "出力 writes every point left";
    // A scan that runs to its end takes back the warning, so the export that follows must not ask.
    scan();
    prompts.saveAnswers = { QString::fromStdString((folder / "whole.csv").string()) };
    QTest::mouseClick(form1.Command5, Qt::LeftButton);
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_TRUE(std::filesystem::exists(folder / "whole.csv"));
}

// The point file is written through a link only to a regular file of this user.
TEST_F(ColourScanCommandTest, APointFileLinkedToWhatIsNotTheUsersFileIsRefusedBeforeTheScan)
{
    test::writeFile(folder / "theirs", " 0 , 15 ");
    // The first target is no regular file. The second does not exist, and opening the link for
    // writing would create it.
    std::vector<std::string> targets = { "/dev/full", (folder / "missing").string() };
    // Only root can give a file away, and only for root does this case apply. For other users the
    // file would stay their own and be a permitted target.
    if (::geteuid() == 0 && ::chown((folder / "theirs").c_str(), 65534, 65534) == 0)
        targets.push_back((folder / "theirs").string());
    for (const char *system : { "/etc/passwd", "/etc/hostname" }) {
        struct stat st
        {
        };
        // The counterpart for ordinary users, who own neither system file. Run by root, both are
        // usually the user's own and are then left out.
        if (::stat(system, &st) == 0 && st.st_uid != ::geteuid())
            targets.emplace_back(system);
    }
    openAllMatching(20, 200);
    for (const std::string &target : targets) {
        SCOPED_TRACE(target);
        // Asked before reading, since /dev/full delivers zeros without end.
        const bool regular = std::filesystem::is_regular_file(target);
        const std::string before = regular ? test::readFile(target) : std::string();
        // Removes the link of the previous round, not the file it points to.
        std::filesystem::remove(pointFile());
        std::filesystem::create_symlink(target, pointFile());
        prompts.messages.clear();
        scan();
        EXPECT_EQ(prompts.messages, QStringList { kFailed });
        EXPECT_EQ(form4(), nullptr);
        if (regular)
            EXPECT_EQ(test::readFile(target), before);
        // The missing target must still be missing, so the refusal comes before anything is
        // created through the link; the others must still be there.
        EXPECT_EQ(std::filesystem::exists(target), target != (folder / "missing").string());
    }
}

// Without its owner's write bit the point file is left alone, as PM.ini is, by root too.
TEST_F(ColourScanCommandTest, AWriteProtectedPointFileIsLeftAlone)
{
    test::writeFile(pointFile(), " 0 , 15 ");
    // Replaces all permission bits, leaving the owner only the right to read. Root could write all
    // the same, so a failed open alone would not protect the file in that case.
    std::filesystem::permissions(pointFile(), std::filesystem::perms::owner_read);
    openAllMatching(20, 200);
    scan();
    EXPECT_EQ(prompts.messages, QStringList { kFailed });
    EXPECT_EQ(points(), " 0 , 15 ");
    // No window means that the refusal came at the start, before the scan showed any progress.
    EXPECT_EQ(form4(), nullptr);
}

} // namespace
} // namespace perimo
