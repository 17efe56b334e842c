// Form4 (placeholder until the scan lands).
#include "scan/progress_window.h"

namespace perimo {

Form4::Form4(QWidget *owner)
    : QWidget(owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

} // namespace perimo
