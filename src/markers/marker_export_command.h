// マーカーを出力: the plot symbols of the current picture's curve, one point each, written as a table.
#pragma once

#include "points/export_command_steps.h"
#include "project/current_image.h"
#include "ui/qt_app_context.h"

#include <QObject>

namespace perimo {

class MarkerExportCommand : public QObject
{
    Q_OBJECT

public:
    MarkerExportCommand(QObject *owner, AppContext &context, const CurrentImage &image);

    // The symbols of この色！'s colour (PM.ini's target) over the scan area, in the reference
    // points' units when PM.ini holds points placed on this picture, in picture pixels otherwise;
    // the save dialog, then the table. True when it was written.
    bool m_markers_Click();

    SaveDialog CommonDialog;

private:
    AppContext &m_context;
    const CurrentImage &m_image;
};

} // namespace perimo
