// マーカーを出力: the plot symbols of the current picture's curve, one point each, written as a table.
#pragma once

#include "points/export_command_steps.h"
#include "project/current_image.h"
#include "ui/qt_app_context.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

namespace perimo {

struct Marker;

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
    // Called with the symbols found and their curve's colour once the table is written.
    std::function<void(const std::vector<Marker> &, std::int32_t colour)> written;

private:
    AppContext &m_context;
    const CurrentImage &m_image;
};

} // namespace perimo
