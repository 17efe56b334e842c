// The progress window of a long task (トレースを出力, マーカーを出力, 軸を自動検出) on the real main window:
// closing it or Esc stops the work as 中止 does, and while it runs it keeps the user's input, so that
// no other work starts inside it; a task asked while a scan runs is refused.
#include "app/main_window.h"
#include "common/paths.h"
#include "convert/reference_dialog.h"
#include "image/image_intake_command.h"
#include "image/picture_files.h"
#include "image/preview_window.h"
#include "scan/progress_window.h"
#include "support/axes_figures.h"
#include "support/fake_prompts.h"
#include "support/shown_progress_window.h"
#include "support/temp_folder.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace perimo {
namespace {

using test::qPath;

const QString kStopped = QStringLiteral("中止されました");
const QString kScanRunning = QStringLiteral("スキャンの最中です。スキャンが終わってから選び直してください");
const QString kFinished = QStringLiteral("スキャン終了　出力してください");

struct TaskProgressWindowTest;

struct Task
{
    const char *name;
    QString caption;
    // Asks for the task as the user does.
    std::function<void(TaskProgressWindowTest &)> start;
};

void PrintTo(const Task &task, std::ostream *out)
{
    *out << task.name;
}

struct TaskProgressWindowTest : testing::TestWithParam<Task>
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };
    Form1 form1 { context };

    TaskProgressWindowTest()
    {
        // The figure's curve is not this red: the scan finds nothing, and the tasks work all the same.
        test::writeFile(iniPath(folder.path()),
            "[RGB]\r\nRed=200\r\nRed_Range=40\r\nGreen=30\r\nGreen_Range=40\r\nBlue=30\r\nBlue_Range=40\r\n");
        test::FigureStyle style;
        style.width = 400;
        style.height = 300;
        const std::filesystem::path file = folder / "graph.png";
        EXPECT_TRUE(test::drawFigure(style).image.save(qPath(file)));
        form1.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form1));
        prompts.openAnswers.push_back(qPath(file));
        QTest::mouseClick(form1.Command1, Qt::LeftButton);
        EXPECT_NE(form1.imageIntake().preview(), nullptr);
    }

    // A click as the window system gives it, which a modal window blocks.
    static void click(QWidget *control)
    {
        QWidget *window = control->window();
        QTest::mouseClick(
            window->windowHandle(), Qt::LeftButton, {}, control->mapTo(window, control->rect().center()));
    }

    // Whether the file-name box takes a picture dragged over it.
    bool takesDrop()
    {
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(qPath(folder / "graph.png")) });
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form1.Text1, &enter);
        return enter.isAccepted();
    }
};

const Task kTasks[] = {
    { "trace", QStringLiteral("トレース中"), [](TaskProgressWindowTest &t) { t.form1.m_trace->trigger(); } },
    { "markers", QStringLiteral("マーカー検索中"),
        [](TaskProgressWindowTest &t) { t.form1.m_markers->trigger(); } },
    { "axes", QStringLiteral("軸を検出中"),
        [](TaskProgressWindowTest &t) {
            t.form1.m_axes->trigger();
            ASSERT_NE(t.form1.referenceDialog(), nullptr);
            QTest::mouseClick(t.form1.referenceDialog()->autoAxes, Qt::LeftButton);
        } },
};

INSTANTIATE_TEST_SUITE_P(Tasks, TaskProgressWindowTest, testing::ValuesIn(kTasks),
    [](const testing::TestParamInfo<Task> &info) { return std::string(info.param.name); });

// The window closed from its title bar, or Esc pressed in it: the work stops at its next check, as
// at 中止, with nothing asked or written.
TEST_P(TaskProgressWindowTest, ClosingTheWindowOrEscStopsTheWork)
{
    const std::function<void(Form4 *)> ways[] = {
        [](Form4 *form) { form->close(); },
        [](Form4 *form) { QTest::keyClick(form->windowHandle(), Qt::Key_Escape); },
    };
    for (const auto &way : ways) {
        prompts.messages.clear();
        prompts.yields = 0;
        QString caption;
        prompts.onYield = [&](int n) {
            Form4 *form = test::shownProgressWindow();
            ASSERT_NE(form, nullptr);
            caption = form->windowTitle();
            if (n == 1)
                way(form);
        };
        GetParam().start(*this);
        EXPECT_EQ(caption, GetParam().caption);
        EXPECT_EQ(prompts.yields, 1) << "stopped at the check it was asked in";
        EXPECT_EQ(prompts.messages, QStringList { kStopped });
        EXPECT_TRUE(prompts.saveRequests.empty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return test::shownProgressWindow() == nullptr; }));
    }
}

// While the task runs, the main window's buttons, menus and shortcuts, the preview and a dropped
// picture reach nothing; the progress window's own 中止 still does. Afterwards they work again.
TEST_P(TaskProgressWindowTest, ItsWindowKeepsTheInputWhileItRuns)
{
    Form2 *preview = form1.imageIntake().preview();
    ASSERT_NE(preview, nullptr);
    const std::string pointsBefore = test::readFile(pointFilePath(folder.path()));
    prompts.openFilters.clear();
    const double zoom = preview->pictureView().zoom();
    bool dropTaken = true;
    prompts.onYield = [&](int n) {
        Form4 *form = test::shownProgressWindow();
        ASSERT_NE(form, nullptr);
        if (n == 1) {
            click(form1.Command4); // スキャン開始！
            click(form1.Command2); // 出力
            QTest::keyClick(form1.windowHandle(), Qt::Key_S, Qt::ControlModifier); // プロジェクトを保存
            QTest::keyClick(form1.windowHandle(), Qt::Key_F, Qt::AltModifier); // ファイル(&F)
            const QRect title = form1.menuBar()->actionGeometry(form1.m_file->menuAction());
            QTest::mouseClick(
                form1.windowHandle(), Qt::LeftButton, {}, form1.menuBar()->mapTo(&form1, title.center()));
            // (As a window manager may activate a window the progress window blocks.)
            preview->activateWindow();
            QTest::keyClick(preview->windowHandle(), Qt::Key_Plus, Qt::ControlModifier);
            dropTaken = takesDrop();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu opened";
        } else if (n == 2) {
            click(form->Command1);
        }
    };
    GetParam().start(*this);
    EXPECT_EQ(prompts.yields, 2) << "stopped by its own 中止";
    EXPECT_EQ(prompts.messages, QStringList { kStopped }) << prompts.messages.join('|').toStdString();
    EXPECT_TRUE(prompts.saveRequests.empty());
    EXPECT_TRUE(prompts.openFilters.empty());
    EXPECT_FALSE(dropTaken);
    EXPECT_EQ(preview->pictureView().zoom(), zoom) << "Ctrl++ in the preview did not zoom";
    EXPECT_EQ(test::readFile(pointFilePath(folder.path())), pointsBefore) << "no scan ran";
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::shownProgressWindow() == nullptr; }));

    // The same click, with no task running, starts a scan; a drop is taken again.
    prompts.onYield = nullptr;
    prompts.messages.clear();
    click(form1.Command4);
    EXPECT_EQ(prompts.messages, QStringList { kFinished });
    EXPECT_TRUE(takesDrop());
    preview->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(preview));
    QTest::keyClick(preview->windowHandle(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_NE(preview->pictureView().zoom(), zoom) << "the same keys zoom with no task running";
}

// Asked while a scan runs, the task says so and does not start, and the scan runs on to its end.
TEST_P(TaskProgressWindowTest, AskedWhileAScanRunsTheTaskIsRefused)
{
    form1.m_axes->trigger(); // (open before the scan, as the user would have it)
    bool taskShown = false;
    prompts.onYield = [&](int n) {
        if (n != 1)
            return;
        GetParam().start(*this);
        const Form4 *form = test::shownProgressWindow();
        taskShown = form && form->windowTitle() == GetParam().caption;
    };
    click(form1.Command4);
    EXPECT_FALSE(taskShown);
    EXPECT_EQ(prompts.messages, (QStringList { kScanRunning, kFinished }));
    EXPECT_TRUE(prompts.saveRequests.empty());
}

} // namespace
} // namespace perimo
