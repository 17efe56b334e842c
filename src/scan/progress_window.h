// Form4 (スキャン中): how far the scan has come, how many points it found, and 中止.
#pragma once

#include "common/twips.h"
#include "common/work_progress.h"
#include "ui/qt_app_context.h"
#include "ui/qt_trap.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <utility>

class QLabel;
class QProgressBar;
class QPushButton;

namespace perimo {

class Form4 : public QWidget
{
    Q_OBJECT

public:
    // 中止 sets `stopFlag`, which the program keeps for as long as this window may exist.
    Form4(QWidget *owner, const TwipsPerPixel &twips, bool &stopFlag);

    QProgressBar *ProgressBar1 = nullptr;
    QLabel *Label2 = nullptr; // column position / column end
    QLabel *Label3 = nullptr; // points written
    QLabel *Label4 = nullptr;
    QPushButton *Command1 = nullptr; // 中止

    // 中止: a stop request for the scan, nothing more.
    void Command1_Click();

    // The bar back to 0 over 0 .. maximum (twips); the labels keep their texts.
    void startProgress(float maximum);
    // One progress update: bar and position text; the point count only once the scan has points,
    // so a new scan shows the last one's count until it finds its own first point. The controls
    // take the latest update once per frame of the screen, not at the scan's pace.
    void showProgress(float x, double columnEnd, std::int32_t points);
    // The point count; a count of 0 leaves the last scan's count on show.
    void showPoints(std::int32_t points);
    // Shows the latest update now: the scan has stopped updating.
    void settle();

    // The long tasks other than the scan that the window shows: its caption names the task.
    enum class Task { Scan, Trace, Markers, Axes };
    // The window for `task`: its caption; for a task other than the scan, the bar back to 0 and the
    // share done in place of the position, and no point count.
    void startTask(Task task);
    // How far a task other than the scan has come (0 to 1), at the screen's pace as showProgress.
    void showShare(double done);

    // True once the user closed the window; it is then on its way out and not used again.
    bool closedByUser() const { return m_closed; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyPending();
    // Every caption from the window's text table, in the language now chosen.
    void retranslateUi();

    bool &m_stopFlag;
    bool m_closed = false;
    Task m_task = Task::Scan;
    double m_barScale = 1;
    int m_barMaximum = 1;
    long m_shownFill = 0; // pixels of the bar filled when last set
    float m_shownX = 0;
    double m_shownEnd = 0;
    bool m_positionShown = false;
    std::int32_t m_shownPoints = 0;
    float m_pendingX = 0;
    double m_pendingEnd = 0;
    std::int32_t m_pendingPoints = 0;
    bool m_pending = false;
    QElapsedTimer m_frame;
};

// A long task of a window other than the scan (トレースを出力, マーカーを出力, 軸を自動検出) in a progress
// window of its own, with 中止: the core's WorkProgress for it shows the share done and lets events run when
// Prompts::yieldDue says so, and stops the work (WorkStopped) once 中止 was pressed, Esc pressed or the
// window closed. The window goes with this.
class TaskProgress
{
public:
    TaskProgress(QWidget *owner, AppContext &context, Form4::Task task);
    ~TaskProgress();
    TaskProgress(const TaskProgress &) = delete;
    TaskProgress &operator=(const TaskProgress &) = delete;

    // A task asked while a scan runs would hold the scan until it ends: it is told and refused.
    static bool refusedDuringScan(AppContext &context);

    const WorkProgress &progress() const { return m_progress; }
    // The window, or null once the user closed it.
    Form4 *window() const;
    // Shows the latest share now: the work has ended.
    void settle();
    // Stops the work at its next check, as 中止 does.
    void stop() { m_stopFlag = true; }
    // The window raised, while the user has not closed it (which stops the work).
    void show();

private:
    AppContext &m_context;
    bool m_stopFlag = false;
    QPointer<Form4> m_window;
    WorkProgress m_progress;
};

// A command's long task, one at a time, in a TaskProgress: events run while it works, so the
// command may be asked again, or asked to stop, meanwhile.
class TaskRun
{
public:
    bool running() const { return m_progress != nullptr; }
    // Stops the task running at its next check, as its 中止 does.
    void stop()
    {
        if (m_progress)
            m_progress->stop();
    }
    // When a task runs, raises its window and answers true.
    bool raiseRunning() const
    {
        if (!m_progress)
            return false;
        m_progress->show();
        return true;
    }

    // Runs `body(const WorkProgress &)` in a progress window for `task` of `owner`'s: a failure shows
    // `failed`, a stop `stopped`, while the window is still up; it is gone when this returns. Asked
    // while a scan runs, it says so and fails.
    template <typename Body>
    TrapEnd run(QWidget *owner, AppContext &context, Form4::Task task, const QString &failed,
        const QString &stopped, Body &&body)
    {
        if (TaskProgress::refusedDuringScan(context))
            return TrapEnd::Failed;
        std::optional<TaskProgress> progress(std::in_place, owner, context, task);
        // (Declared after the window, so it is forgotten before the window goes.)
        struct Running
        {
            TaskProgress *&held;
            bool &taskRunning;
            bool wasRunning = taskRunning;
            ~Running()
            {
                held = nullptr;
                taskRunning = wasRunning;
            }
        } running { m_progress = &*progress, context.taskRunning };
        context.taskRunning = true;
        const TrapEnd end
            = trapStoppable(context.prompts, failed, [&] { std::forward<Body>(body)(progress->progress()); });
        progress->settle();
        if (end == TrapEnd::Stopped)
            context.prompts.message(stopped);
        return end;
    }

private:
    TaskProgress *m_progress = nullptr;
};

} // namespace perimo
