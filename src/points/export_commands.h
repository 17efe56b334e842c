// The main window's exports: 出力 (the point file as recorded) and 平均化→出力 (averaged).
#pragma once

#include "points/averaging.h"
#include "points/export_command_steps.h"
#include "project/current_image.h"
#include "ui/qt_app_context.h"

#include <QObject>

namespace perimo {

class ExportCommands : public QObject
{
    Q_OBJECT

public:
    ExportCommands(QObject *owner, AppContext &context, const CurrentImage &image);

    // 出力
    void Command2_Click();
    // 平均化→出力: load, average, then outt2
    void Command5_Click();
    // The averaged export.
    void outt2(const Kekka &kekka);

    // The main window's two save dialogs: 出力's and the averaged export's.
    SaveDialog CommonDialog2;
    SaveDialog CommonDialog3;

private:
    AppContext &m_context;
    const CurrentImage &m_image; // whose folder and name the dialogs suggest
};

} // namespace perimo
