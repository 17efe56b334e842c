// frmAbout (placeholder until the About window lands).
#include "about/about_window.h"

namespace perimo {

frmAbout::frmAbout(QWidget *owner, const TwipsPerPixel &)
    : QWidget(owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

} // namespace perimo
