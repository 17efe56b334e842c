// The main window's exports: 出力 (the point file as recorded) and 平均化→出力 (averaged).
#pragma once

#include "common/app_context.h"

#include <QObject>
#include <QString>

namespace perimo {

class ExportCommands : public QObject
{
public:
    ExportCommands(QObject *owner, AppContext &context);

    // 出力
    void Command2_Click();
    // 平均化→出力
    void Command5_Click();

private:
    AppContext &m_context;
};

} // namespace perimo
