// トレースを出力: every curve of the current picture traced and written as the trace table.
#pragma once

#include "points/export_command_steps.h"
#include "project/current_image.h"
#include "scan/progress_window.h"
#include "trace/curve_tracks.h"
#include "ui/qt_app_context.h"

#include <QObject>
#include <functional>
#include <vector>

namespace perimo {

class TraceExportCommand : public QObject
{
    Q_OBJECT

public:
    // `owner` is the window the trace's progress window belongs to.
    TraceExportCommand(QWidget *owner, AppContext &context, const CurrentImage &image);

    // The curve of この色！ (PM.ini's target) and those added with 曲線に追加, traced over the scan
    // area in one pass, in the reference points' units when PM.ini holds points placed on this
    // picture, in picture pixels otherwise; the save dialog, then the table. A curve without a line
    // is told and left out. The trace shows its progress with 中止, which ends it with nothing
    // written. True when the table was written.
    bool m_trace_Click();

    // Whether a trace runs now (events run while it works), and a stop for it, as its 中止.
    bool running() const { return m_task.running(); }
    void stop() { m_task.stop(); }

    SaveDialog CommonDialog;
    // Told of every curve's trace and target after a table is written (the main window's overlay).
    std::function<void(const std::vector<CurveTrace> &traces, const std::vector<ScanTargets> &curves)>
        written;

private:
    QWidget *m_owner;
    TaskRun m_task; // the trace running
    AppContext &m_context;
    const CurrentImage &m_image;
};

} // namespace perimo
