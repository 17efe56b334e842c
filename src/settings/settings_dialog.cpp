// Form3 (placeholder with the density options until the dialog lands).
#include "settings/settings_dialog.h"

#include <QRadioButton>

namespace perimo {

Form3::Form3(QWidget *owner, AppContext &context, WindowHub &hub)
    : QWidget(owner, Qt::Window)
    , m_context(context)
    , m_hub(hub)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Option1 = new QRadioButton(QStringLiteral("低"), this);
    Option2 = new QRadioButton(QStringLiteral("並"), this);
    Option3 = new QRadioButton(QStringLiteral("高"), this);
}

} // namespace perimo
