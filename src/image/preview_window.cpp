// Form2 (placeholder until the preview lands).
#include "image/preview_window.h"

namespace perimo {

Form2::Form2(QWidget *owner)
    : QWidget(owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

} // namespace perimo
