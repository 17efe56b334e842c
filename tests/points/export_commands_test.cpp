// 出力 and 平均化→出力 on the real main window, from the buttons and the menu.
#include "app/main_window.h"
#include "common/paths.h"
#include "image/qt_local_names.h"
#include "support/fake_prompts.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace perimo {
namespace {

// Clicks the two export buttons and triggers the two menu actions of a real Form1, with fake
// prompts in place of the dialogs. A test fills prompts.saveAnswers with the names the next save
// dialogs give back, runs an export, then checks the recorded requests and messages and the bytes
// on disk. The fixture's folder holds the point file that both exports read, so it is also checked
// for damage and for stray files. Looping over kExports takes button and menu, raw and averaged,
// through the same steps.
const QString kFilter = QStringLiteral("CSVファイル(*.csv)|*.csv");
const std::string kPoints = " 0 , 1185 \r\n 0 , 1170 \r\n 15 , 1177 ";
// Rows with the same x become one row with their mean y: x 0 has 1185 and 1170, so (1185 + 1170) /
// 2 = 1177.5, while x 15 has a single row and keeps 1177.
const std::string kAveraged = " 0 , 1177.5 \r\n 15 , 1177 ";

QString qPath(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

struct Export
{
    const char *name;
    // Selects the control to press and also the bytes and the error message expected of it.
    bool averaged;
    bool fromMenu;
};
const Export kExports[] = {
    { "出力 button", false, false },
    { "出力... menu", false, true },
    { "平均化→出力 button", true, false },
    { "平均化→出力... menu", true, true },
};

struct ExportCommandsTest : testing::Test
{
    // The folder and the prompts come before context, which is built from both; members are
    // initialised in the order declared, so moving context up would use them before they exist.
    test::TempFolder folder;
    test::FakePrompts prompts;
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };
    std::filesystem::path pointFile = pointFilePath(folder.path());

    // Goes through the widgets instead of calling the export directly, so their signal connections
    // are tested too.
    void run(Form1 &form1, const Export &e)
    {
        if (e.fromMenu)
            (e.averaged ? form1.m_hei : form1.m_save)->trigger();
        else
            QTest::mouseClick(e.averaged ? form1.Command5 : form1.Command2, Qt::LeftButton);
    }
    const std::string &expected(const Export &e) const { return e.averaged ? kAveraged : kPoints; }
    QString failure(const Export &e) const
    {
        return e.averaged ? QStringLiteral("エラー発生(1-8)") : QStringLiteral("エラー発生(1-2)");
    }
};

TEST_F(ExportCommandsTest, WritesTheChosenFileAndOpensTheNextDialogWithNoName)
{
    test::writeFile(pointFile, kPoints);
    Form1 form1(context);
    form1.show();
    for (const Export &e : kExports) {
        prompts.saveRequests.clear();
        // Longer than the new content, so a write that did not shorten the file would leave a tail
        // of x and fail the comparison.
        test::writeFile(folder / "old.csv", std::string(1000, 'x'));
        // The second name has no suffix: the export must write exactly "result" without adding
        // .csv, and its dialog must open with no name although the first export succeeded.
        prompts.saveAnswers = { qPath(folder / "old.csv"), qPath(folder / "result") };
        run(form1, e);
        run(form1, e);
        EXPECT_EQ(test::readFile(folder / "old.csv"), expected(e)) << e.name;
        EXPECT_EQ(test::readFile(folder / "result"), expected(e)) << e.name;
        EXPECT_FALSE(std::filesystem::exists(folder / "result.csv")) << e.name;
        ASSERT_EQ(prompts.saveRequests.size(), 2u) << e.name;
        for (const test::SaveRequest &request : prompts.saveRequests) {
            EXPECT_EQ(request.filter, kFilter);
            EXPECT_EQ(request.flags, 6144);
            EXPECT_EQ(request.name, QString()) << e.name;
        }
        // Otherwise the next export's check could pass on the file this one left.
        std::filesystem::remove(folder / "result");
    }
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(test::readFile(pointFile), kPoints);
    form1.hide();
}

// A dialog that offers no name starts beside the picture with its name and the export's suffix;
// before any picture it starts where the dialog itself does.
TEST_F(ExportCommandsTest, TheDialogSuggestsThePicturesFolderAndName)
{
    test::writeFile(pointFile, kPoints);
    EXPECT_EQ(suggestedExportName({}), QString());
    // Only the last suffix is replaced, so the .3 stays.
    EXPECT_EQ(suggestedExportName("/data/figs/fig.3.png"), QStringLiteral("/data/figs/fig.3.csv"));
    for (const Export &e : kExports) {
        // A new window for each export, as the first request must come from one that has no
        // picture yet.
        Form1 form1(context);
        prompts.saveRequests.clear();
        // Cancelled before there is a picture, cancelled with one, written, then cancelled again:
        // one answer for each of the four runs.
        prompts.saveAnswers = { std::nullopt, std::nullopt, qPath(folder / "out.csv"), std::nullopt };
        run(form1, e);
        // Only the path is set and no such file exists, so the suggestion has to come from the
        // name alone.
        form1.currentImage().imagePath = (folder / "グラフ.bmp").string();
        run(form1, e);
        run(form1, e);
        run(form1, e);
        ASSERT_EQ(prompts.saveRequests.size(), 4u) << e.name;
        EXPECT_EQ(prompts.saveRequests[0].suggestion, QString()) << e.name;
        // After a write too, as the next dialog offers no name.
        for (std::size_t i = 1; i < 4; ++i)
            EXPECT_EQ(prompts.saveRequests[i].suggestion, qPath(folder / "グラフ.csv")) << e.name;
    }
    EXPECT_TRUE(prompts.messages.isEmpty());
}

// A picture in a folder whose name is not UTF-8: the suggestion carries the folder's bytes, and the
// name taken from it writes there, never over the picture.
TEST_F(ExportCommandsTest, APictureInAFolderWhoseNameIsNotUtf8IsExportedBesideIt)
{
    test::writeFile(pointFile, kPoints);
    // The byte e9 followed by p is not valid UTF-8. The escape ends before the p, which is not a
    // hex digit.
    const std::filesystem::path figures = folder / "gr\xe9phs";
    std::filesystem::create_directory(figures);
    const std::filesystem::path picture = figures / "fig.bmp";
    test::writeFile(picture, "BM");
    // Made from the raw bytes of the path, as qPath decodes UTF-8 and would lose the e9 byte.
    const QString suggested = localNameText(QByteArray::fromStdString((figures / "fig.csv").string()));
    for (const Export &e : kExports) {
        Form1 form1(context);
        form1.currentImage().imagePath = picture.string();
        prompts.saveRequests.clear();
        // The first run accepts the suggestion; the second picks the open picture itself and must
        // be refused.
        prompts.saveAnswers = { suggested, localNameText(QByteArray::fromStdString(picture.string())) };
        run(form1, e);
        ASSERT_EQ(prompts.saveRequests.size(), 1u) << e.name;
        EXPECT_EQ(prompts.saveRequests[0].suggestion, suggested) << e.name;
        EXPECT_EQ(test::readFile(figures / "fig.csv"), expected(e)) << e.name;
        std::filesystem::remove(figures / "fig.csv");
        run(form1, e);
        ASSERT_EQ(prompts.messages.size(), 1) << e.name;
        EXPECT_TRUE(prompts.messages[0].startsWith(QStringLiteral("開いている画像 "))) << e.name;
        EXPECT_EQ(test::readFile(picture), "BM") << e.name;
        prompts.messages.clear();
    }
    // The iterator does not descend, so the figures folder counts as one entry; a file or folder
    // made under a wrongly converted name would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2)
        << "the point file and the folder, nothing written beside them";
}

TEST_F(ExportCommandsTest, CancelWritesNothing)
{
    test::writeFile(pointFile, kPoints);
    Form1 form1(context);
    form1.show();
    for (const Export &e : kExports) {
        prompts.saveAnswers = { std::nullopt };
        run(form1, e);
        // The used answer shows that the dialog was really opened, since a command that did
        // nothing would write nothing too.
        EXPECT_TRUE(prompts.saveAnswers.empty()) << e.name;
    }
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1); // the point file
    form1.hide();
}

TEST_F(ExportCommandsTest, AFailedWriteIsReportedAndItsNameOfferedAgainButCancelStillWritesNothing)
{
    test::writeFile(pointFile, kPoints);
    Form1 form1(context);
    form1.show();
    for (const Export &e : kExports) {
        // A disk that is full, then a folder that is not there (yet).
        const std::filesystem::path later = folder / "later" / "out.csv";
        prompts.messages.clear();
        prompts.saveRequests.clear();
        // /dev/full can be opened but fails on writing for lack of space, while the second name
        // fails because its folder is missing. The third run is cancelled.
        prompts.saveAnswers = { QStringLiteral("/dev/full"), qPath(later), std::nullopt };
        run(form1, e);
        run(form1, e);
        // Made before the cancelled run, so that a write to the remembered name would now succeed
        // and be caught by the check that the file does not exist.
        std::filesystem::create_directory(folder / "later");
        run(form1, e);
        EXPECT_EQ(prompts.messages, (QStringList { failure(e), failure(e) })) << e.name;
        ASSERT_EQ(prompts.saveRequests.size(), 3u);
        EXPECT_EQ(prompts.saveRequests[1].name, QStringLiteral("/dev/full")) << e.name;
        EXPECT_EQ(prompts.saveRequests[2].name, qPath(later)) << e.name;
        EXPECT_FALSE(std::filesystem::exists(later)) << e.name;
        // Takes the folder away again, so that the name fails for the next export as well.
        std::filesystem::remove(folder / "later");
    }
    EXPECT_EQ(test::readFile(pointFile), kPoints);
    form1.hide();
}

// Onto an existing CSV on a full disk: the message, and the old file whole with nothing beside it.
TEST_F(ExportCommandsTest, AFullDiskLeavesTheExistingFileAsItWas)
{
    std::string points;
    // Every x is different, so averaging keeps all 4000 rows and either export comes to 67,256
    // bytes.
    for (int i = 0; i < 4000; ++i)
        points += (i ? "\r\n " : " ") + std::to_string(15 * i) + " , 11945 ";
    test::writeFile(pointFile, points);
    const std::string old(41780, '7');
    Form1 form1(context);
    form1.show();
    for (const Export &e : kExports) {
        test::writeFile(folder / "out.csv", old);
        prompts.messages.clear();
        prompts.saveAnswers = { qPath(folder / "out.csv") };
        {
            // The old file's 41,780 bytes fit under this limit and the new content does not, so
            // the write fails part-way. Writing straight over the old file would have destroyed it
            // by then. The block ends the limit before the results are checked.
            const test::FileSizeLimit full(45056);
            run(form1, e);
        }
        EXPECT_EQ(prompts.messages, QStringList { failure(e) }) << e.name;
        EXPECT_EQ(test::readFile(folder / "out.csv"), old) << e.name;
        std::size_t files = 0;
        for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder.path()))
            ++files;
        EXPECT_EQ(files, 2u) << e.name; // the point file and out.csv
    }
    form1.hide();
}

TEST_F(ExportCommandsTest, TheDialogsRememberTheirNamesApart)
{
    test::writeFile(pointFile, kPoints);
    Form1 form1(context);
    form1.show();
    // The failed 出力 keeps its name for its own next dialog; the averaged export's dialog, opened
    // right after, must not show it.
    prompts.saveAnswers = { QStringLiteral("/dev/full"), std::nullopt };
    QTest::mouseClick(form1.Command2, Qt::LeftButton);
    QTest::mouseClick(form1.Command5, Qt::LeftButton);
    ASSERT_EQ(prompts.saveRequests.size(), 2u);
    EXPECT_EQ(prompts.saveRequests[1].name, QString());
    form1.hide();
}

TEST_F(ExportCommandsTest, AnEmptyPointFileHasNoPointsToAverageButCopiesAsAnEmptyFile)
{
    Form1 form1(context); // creates the empty point file
    form1.show();
    QTest::mouseClick(form1.Command5, Qt::LeftButton);
    form1.m_hei->trigger();
    const QString noPoints = QStringLiteral("エラー発生(1-4)　点がありませんでした。");
    EXPECT_EQ(prompts.messages, (QStringList { noPoints, noPoints }));
    // Averaging looks for points before it asks for a name, so neither run got as far as a dialog.
    EXPECT_TRUE(prompts.saveRequests.empty());

    prompts.saveAnswers = { qPath(folder / "raw.csv") };
    QTest::mouseClick(form1.Command2, Qt::LeftButton);
    // Checked apart from the content, as comparing with an empty string alone might not tell an
    // empty file from a missing one.
    EXPECT_TRUE(std::filesystem::exists(folder / "raw.csv"));
    EXPECT_EQ(test::readFile(folder / "raw.csv"), "");
    form1.hide();
}

TEST_F(ExportCommandsTest, BadPointFilesGiveTheirMessageAndNoDialog)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        const char *message;
    };
    // In the first two a line has fewer fields than the first line, so no table can be made. The
    // other three do read as tables and fail later with 1-7: x is not a number, 1e20 is one but
    // too large, and a file of one field has no y.
    const Case cases[] = {
        { "an empty line", " 0 , 1 \r\n\r\n 15 , 2 ", "エラー発生(1-4)　点がありませんでした。" },
        { "fewer fields", " 0 , 1 \r\n 15 ", "エラー発生(1-4)　点がありませんでした。" },
        { "letters", " 0 , 1 \r\n x , 2 ", "エラー発生(1-7)" },
        { "a huge x", " 1e20 , 1 ", "エラー発生(1-7)" },
        { "one field", " 0 \r\n 15 ", "エラー発生(1-7)" },
    };
    Form1 form1(context);
    form1.show();
    for (const Case &c : cases) {
        test::writeFile(pointFile, c.bytes);
        prompts.messages.clear();
        QTest::mouseClick(form1.Command5, Qt::LeftButton);
        EXPECT_EQ(prompts.messages, QStringList { QString::fromUtf8(c.message) }) << c.name;
        EXPECT_EQ(test::readFile(pointFile), c.bytes) << c.name;
    }
    std::filesystem::remove(pointFile);
    prompts.messages.clear();
    QTest::mouseClick(form1.Command5, Qt::LeftButton);
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("エラー発生(1-4)　点がありませんでした。") });
    // With the point file gone, 出力 still asks for a name first and fails only afterwards, whereas
    // averaging stops before its dialog.
    prompts.saveAnswers = { qPath(folder / "raw.csv") };
    QTest::mouseClick(form1.Command2, Qt::LeftButton);
    EXPECT_EQ(prompts.messages.last(), QStringLiteral("エラー発生(1-2)"));
    EXPECT_FALSE(std::filesystem::exists(folder / "raw.csv"));
    // The requests are not cleared in this test, so a count of one also shows that none of the
    // averaging clicks above opened a dialog.
    EXPECT_TRUE(prompts.saveRequests.size() == 1u);
    form1.hide();
}

TEST_F(ExportCommandsTest, TheAveragedExportNeverReplacesThePointFile)
{
    test::writeFile(pointFile, kPoints);
    Form1 form1(context);
    form1.show();
    prompts.saveAnswers = { qPath(pointFile), qPath(pointFile) };
    QTest::mouseClick(form1.Command5, Qt::LeftButton);
    QTest::mouseClick(form1.Command2, Qt::LeftButton);
    // One message for two exports: the averaged one is refused, while the raw export onto its own
    // source says nothing and leaves the content as it was.
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("エラー発生(1-8)") });
    EXPECT_EQ(test::readFile(pointFile), kPoints);
    form1.hide();
}

} // namespace
} // namespace perimo
