// Form5: a caption, the program icon and one large centred label; the close box discards it.
#include "settings/congrats_window.h"

#include "ui/qt_window_support.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace perimo {

namespace {

// The window's texts, marked for Qt's translation tools and translated where they are used.
const char *const kCaption = QT_TRANSLATE_NOOP("perimo::Form5", "おめでと～～");
const char *const kCongratulations = QT_TRANSLATE_NOOP("perimo::Form5", "祝！！　777777");

} // namespace

Form5::Form5(QWidget *owner, const TwipsPerPixel &twips)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("Form5"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(programIcon());
    move(twips.pixelsX(4815), twips.pixelsY(1845));
    sizeTwips(this, twips, 5280, 750);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(msPGothic(24));
    placeTwips(Label1, twips, 0, 0, 5175, 615);
    // Esc or a click closes it, so it goes without a window manager's close box too.
    new WindowKeys(this, [this] { close(); });
    new KeepOnScreen(this);
    retranslateUi();
}

void Form5::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    close();
}

void Form5::retranslateUi()
{
    setWindowTitle(tr(kCaption));
    Label1->setText(tr(kCongratulations));
}

void Form5::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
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
