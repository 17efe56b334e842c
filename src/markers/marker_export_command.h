// マーカーを出力: the plot symbols of the current picture's curve, one point each, written as a table.
#pragma once

#include "markers/marker_blobs.h"
#include "points/export_command_steps.h"
#include "project/current_image.h"
#include "scan/progress_window.h"
#include "ui/qt_app_context.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

namespace perimo {

class MarkerExportCommand : public QObject
{
    Q_OBJECT

public:
    // `owner` is the window the search's progress window belongs to.
    MarkerExportCommand(QWidget *owner, AppContext &context, const CurrentImage &image);

    // The symbols of この色！'s colour (PM.ini's target) and of every curve added with 曲線に追加
    // that is switched on, over the scan area, in the reference points' units when PM.ini holds
    // points placed on this picture, in picture pixels otherwise; the save dialog, then the one
    // table. The search shows its progress with 中止, which ends it with nothing written. True when
    // it was written.
    bool m_markers_Click();

    // One curve's symbols written and its colour.
    struct CurveMarkers
    {
        std::vector<Marker> markers;
        std::int32_t colour = 0;
    };

    SaveDialog CommonDialog;
    // Called with each curve's symbols (none for a curve switched off) once the table is written.
    std::function<void(const std::vector<CurveMarkers> &)> written;

private:
    QWidget *m_owner;
    TaskRun m_task; // the search running
    AppContext &m_context;
    const CurrentImage &m_image;
};

} // namespace perimo
