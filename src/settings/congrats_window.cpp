// Form5: a caption, the program icon and one large centred label; the close box discards it.
#include "settings/congrats_window.h"

#include "ui/qt_window_support.h"

#include <QLabel>

namespace perimo {

Form5::Form5(QWidget *owner, const TwipsPerPixel &twips)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("Form5"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("おめでと～～"));
    setWindowIcon(programIcon());
    move(twips.pixelsX(4815), twips.pixelsY(1845));
    sizeTwips(this, twips, 5280, 750);

    Label1 = new QLabel(QStringLiteral("祝！！　777777"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(msPGothic(24));
    placeTwips(Label1, twips, 0, 0, 5175, 615);
}

Form5 &Form5::showFor(QWidget *owner, const TwipsPerPixel &twips)
{
    // A window closed with its close box is hidden and only awaiting deletion: it does not count.
    Form5 *window = nullptr;
    const auto existing
        = owner ? owner->findChildren<Form5 *>(QString(), Qt::FindDirectChildrenOnly) : QList<Form5 *>();
    for (Form5 *candidate : existing)
        if (candidate->isVisible())
            window = candidate;
    if (!window)
        window = new Form5(owner, twips);
    window->show();
    window->raise();
    window->activateWindow();
    return *window;
}

} // namespace perimo
