// Window helpers shared by every window of the program.
#include "ui/qt_window_support.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QWidget>
#include <QWindow>

// The icon lives in a resource file compiled into a static library, whose initialiser the linker
// drops unless something names it.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace perimo {

TwipsPerPixel screenTwips()
{
    TwipsPerPixel t;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const double dpiX = screen->logicalDotsPerInchX();
        const double dpiY = screen->logicalDotsPerInchY();
        const TwipsPerPixel screenTwips = TwipsPerPixel::forDpi(dpiX, dpiY);
        if (dpiX > 0)
            t.x = screenTwips.x;
        if (dpiY > 0)
            t.y = screenTwips.y;
    }
    return t;
}

void installFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
        { QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP"),
            QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic") });
}

QFont msPGothic(double points)
{
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPointSizeF(points);
    return font;
}

QIcon programIcon()
{
    static const bool loaded = (initResources(), true);
    (void)loaded;
    QIcon icon;
    for (int size : { 16, 32, 48, 256 })
        icon.addFile(QStringLiteral(":/perimo/icon-%1.png").arg(size), QSize(size, size));
    return icon;
}

void placeTwips(QWidget *widget, const TwipsPerPixel &twips, int left, int top, int width, int height)
{
    widget->setGeometry(twips.pixelsX(left), twips.pixelsY(top), twips.pixelsX(width), twips.pixelsY(height));
}

void sizeTwips(QWidget *window, const TwipsPerPixel &twips, int width, int height)
{
    window->resize(twips.pixelsX(width), twips.pixelsY(height));
}

void WrappingButton::paintEvent(QPaintEvent *event)
{
    if (fontMetrics().horizontalAdvance(text()) + 8 <= width()) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect().adjusted(3, 2, -3, -2), Qt::AlignCenter | Qt::TextWordWrap, text());
}

EnterChain::EnterChain(QWidget *owner, std::vector<QLineEdit *> boxes, QWidget *confirm)
    : QObject(owner)
    , m_boxes(std::move(boxes))
    , m_confirm(confirm)
{
    for (QLineEdit *box : m_boxes)
        box->installEventFilter(this);
}

bool EnterChain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes[i] != watched)
            continue;
        if (i + 1 < m_boxes.size()) {
            QLineEdit *next = m_boxes[i + 1];
            next->setFocus();
            next->setSelection(0, static_cast<int>(next->text().size()));
        } else {
            m_confirm->setFocus(); // focused, not pressed
        }
        return true;
    }
    return false;
}

RepaintWatcher::RepaintWatcher(QWidget *window, std::function<void()> onRepaint)
    : QObject(window)
    , m_window(window)
    , m_onRepaint(std::move(onRepaint))
{
    window->installEventFilter(this);
    attach();
}

void RepaintWatcher::attach()
{
    if (m_attached)
        return;
    if (QWindow *handle = m_window->windowHandle()) {
        handle->installEventFilter(this);
        m_attached = true;
    }
}

bool RepaintWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            attach();
        else if (event->type() == QEvent::Resize && m_window->isVisible())
            m_onRepaint();
    } else if (event->type() == QEvent::Expose) {
        const auto *handle = static_cast<QWindow *>(watched);
        if (handle->isExposed())
            m_onRepaint();
    }
    return false;
}

} // namespace perimo
