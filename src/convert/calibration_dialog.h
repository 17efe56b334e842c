// Form6 (座標変換): maps the averaged curve onto the axis range the user types in.
#pragma once

#include "common/app_context.h"
#include "common/window_hub.h"

#include <QWidget>

namespace perimo {

class Form6 : public QWidget
{
public:
    Form6(QWidget *owner, AppContext &context, WindowHub &hub);

private:
    AppContext &m_context;
    WindowHub &m_hub;
};

} // namespace perimo
