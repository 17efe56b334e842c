// Form6 (placeholder until the calibration dialog lands).
#include "convert/calibration_dialog.h"

namespace perimo {

Form6::Form6(QWidget *owner, AppContext &context, WindowHub &hub)
    : QWidget(owner, Qt::Window)
    , m_context(context)
    , m_hub(hub)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("座標変換"));
}

} // namespace perimo
