// Window helpers shared by every window of the program.
#include "ui/qt_window_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <limits>

// The icon lives in a resource file compiled into a static library, whose initialiser the linker
// drops unless something names it.
static void initResources()
{
    // The macro declares the initialiser it calls, so it must be expanded outside any namespace;
    // within perimo it would name a function that does not exist.
    Q_INIT_RESOURCE(resources);
}

namespace perimo {

TwipsPerPixel screenTwips()
{
    // The default twips stand when there is no screen, and each axis keeps its default by itself
    // when the screen reports no resolution for it.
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

// Registers, for the whole process, the families Qt tries in this order when the Windows font is
// not installed; fonts asked for by that name, as msPGothic does, depend on it.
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
    // A static local, so the resources are registered once, at the first call, and before any ":/"
    // path below is opened.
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

// Grows the label to its text plus both kinds of margin, but never below the design width: a 90
// pixel text with a margin of 2 and no contents margins needs 94, so a design width of 80 becomes
// 94.
void widenToText(QLabel *label, int designWidth)
{
    const int m = label->margin();
    const QMargins c = label->contentsMargins();
    const int text
        = label->fontMetrics().size(Qt::TextSingleLine, label->text()).width() + 2 * m + c.left() + c.right();
    label->resize(std::max(designWidth, text), label->height());
}

// Squeezes the blanks pixel by pixel until the text fits the room or a blank has lost half its
// width. With three blanks of 8 pixels and a text of 110 in a room of 100, a spacing of -3 leaves
// 101 and -4 gives 98, which ends the loop.
void fitBlanks(QLabel *label, int room)
{
    QFont font = label->font();
    // Spacing left by an earlier call is dropped, so the blanks are measured at their natural
    // width.
    font.setWordSpacing(0);
    const QString text = label->text();
    const QFontMetrics fm(font);
    int blanks = 0;
    int most = std::numeric_limits<int>::max(); // half the narrowest blank in the text
    for (const QChar c : text)
        if (c == QChar(0x20) || c == QChar(0x3000)) {
            ++blanks;
            most = std::min(most, fm.horizontalAdvance(c) / 2);
        }
    const auto width = [&] { return QFontMetrics(font).size(Qt::TextSingleLine, text).width(); };
    // Without a blank, `most` is still the largest int and no spacing would change the width, so
    // the count of blanks has to be checked first.
    for (int each = 1; blanks > 0 && each <= most && width() > room; ++each)
        font.setWordSpacing(-each);
    label->setFont(font);
    // The label grows to its text but not past the room, and is not made narrower than it was.
    label->resize(std::max(label->width(), std::min(room, width())), label->height());
}

// Centres the caption's text on the box's height through its margins, without moving the caption.
// Both must have the same parent, since their y positions are compared directly.
void levelWith(QLabel *caption, const QWidget *box)
{
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (caption->height() < box->height())
        caption->resize(caption->width(), box->height());
    // The margins make the contents span exactly the box's rows, and may be negative. A caption at
    // y 100 beside a box at 96 of height 24 is first made 24 high, then gets -4 above and 4 below:
    // contents from 96 to 120.
    caption->setContentsMargins(
        0, box->y() - caption->y(), 0, caption->y() + caption->height() - (box->y() + box->height()));
}

void widenToText(QRadioButton *option, int designWidth)
{
    // Back to the design width first: the style's contents rectangle depends on the current width,
    // and a repeated call must not build on an earlier widening.
    option->resize(designWidth, option->height());
    QStyleOptionButton style;
    style.initFrom(option);
    style.text = option->text();
    const QRect room = option->style()->subElementRect(QStyle::SE_RadioButtonContents, &style, option);
    // Measured with mnemonics, so the '&' of a shortcut takes no width. If the style leaves 80 of
    // 100 pixels for a text of 95, the button becomes 115 wide.
    const int text = option->fontMetrics().size(Qt::TextShowMnemonic, option->text()).width();
    if (text > room.width())
        option->resize(designWidth + text - room.width(), option->height());
}

// Moves the label left when its text, not its own width, would come nearer than `gap` to the
// parent's right edge. In a parent of 300 with a gap of 10, a text of 120 at x 200 moves to 170; a
// text too long for the parent starts at 0. The label must have a parent.
void keepTextInside(QLabel *label, int gap)
{
    const int text = label->fontMetrics().size(Qt::TextSingleLine, label->text()).width();
    const int right = label->parentWidget()->width() - gap;
    if (label->x() + text > right)
        label->move(std::max(0, right - text), label->y());
}

void sizeTwips(QWidget *window, const TwipsPerPixel &twips, int width, int height)
{
    window->resize(twips.pixelsX(width), twips.pixelsY(height));
}

namespace {

// The caption's room inside a button: a small margin on each side.
constexpr int kSideMargin = 3;

// Breaks at word boundaries, or inside a word that is too wide by itself, and returns the pieces
// of the text without drawing them.
QStringList wrappedLines(const QString &text, const QFont &font, int width)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's start and length are read: setting it is what
        // lays the line out.
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

} // namespace

// Splits the caption for the button's present width: one line if it fits, else lines broken after
// arrows, else ordinary wrapping.
QStringList buttonLines(const QAbstractButton &button)
{
    const QString text = button.text();
    const QFontMetrics fm = button.fontMetrics();
    if (fm.horizontalAdvance(text) + 8 <= button.width())
        return { text };
    const int room = button.width() - 2 * kSideMargin;
    // The text cut after each arrow, the arrow kept at the end of its part.
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QChar(0x2192)) {
            parts << text.mid(start, i + 1 - start);
            start = i + 1;
        }
    if (start < text.size())
        parts << text.mid(start);
    QStringList lines;
    QString line;
    for (const QString &part : parts) {
        // Parts are packed greedily. In a room of 94, parts of 40, 40 and 30 give a line of 80 and
        // a line of 30. The test for an empty line keeps a too wide first part from leaving a
        // blank line before it.
        if (!line.isEmpty() && fm.horizontalAdvance(line + part) > room) {
            lines << line;
            line.clear();
        }
        line += part;
    }
    if (!line.isEmpty())
        lines << line;
    // One part too wide for the room gives up the arrow breaks altogether, and the whole text is
    // wrapped afresh.
    for (const QString &l : lines)
        if (fm.horizontalAdvance(l) > room)
            return wrappedLines(text, button.font(), room);
    return lines;
}

void WrappingButton::paintEvent(QPaintEvent *event)
{
    // Worked out at each paint, so a changed text, font or width needs no extra call.
    const QStringList lines = buttonLines(*this);
    if (lines.size() == 1) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // With its text emptied, the style draws only the button itself, and the lines are painted
    // over it afterwards.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // The side margins are those buttonLines subtracted for its room, so lines measured there fit
    // the rectangle here.
    painter.drawText(
        rect().adjusted(kSideMargin, 2, -kSideMargin, -2), Qt::AlignCenter, lines.join(QLatin1Char('\n')));
}

// Becomes a child of the owner and is deleted with it; the boxes and the confirm widget are only
// pointed to.
EnterChain::EnterChain(QWidget *owner, std::vector<QLineEdit *> boxes, QWidget *confirm)
    : QObject(owner)
    , m_boxes(std::move(boxes))
    , m_confirm(confirm)
{
    // Goes over the member, because the parameter was emptied by the move above.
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
    // Enter in a box goes to the next box, and from the last one to the confirm widget. True is
    // returned for it, so the box never sees the key and no default button is pressed by it.
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes[i] != watched)
            continue;
        if (i + 1 < m_boxes.size()) {
            QLineEdit *next = m_boxes[i + 1];
            next->setFocus();
            // The whole text is selected, so typing replaces the old value.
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

// The native window, which alone gets the expose events, does not exist until the widget is
// created. The constructor therefore tries first, and the Show and WinIdChange events try again
// until it is found; the flag keeps the filter from being installed twice.
void RepaintWatcher::attach()
{
    if (m_attached)
        return;
    if (QWindow *handle = m_window->windowHandle()) {
        handle->installEventFilter(this);
        m_attached = true;
    }
}

// Calls back on a resize of the visible window and on each exposure, ahead of the window's own
// handling, and lets every event through.
bool RepaintWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            attach();
        else if (event->type() == QEvent::Resize && m_window->isVisible())
            m_onRepaint();
    } else if (event->type() == QEvent::Expose) {
        // Only the widget and its native window carry this filter, so whatever is not the widget
        // is a QWindow.
        const auto *handle = static_cast<QWindow *>(watched);
        // The event also comes when the window becomes hidden, when nothing needs painting.
        if (handle->isExposed())
            m_onRepaint();
    }
    return false;
}

} // namespace perimo

namespace perimo {

WindowKeys::WindowKeys(QWidget *window, std::function<void()> onEscape)
    : QObject(window)
    , m_window(window)
    , m_onEscape(std::move(onEscape))
{
    window->installEventFilter(this);
}

bool WindowKeys::eventFilter(QObject *watched, QEvent *event)
{
    // Keys the focused control leaves alone reach the window itself.
    if (watched != m_window || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // The keypad's Enter carries KeypadModifier and must count as plain; a key with Shift, Ctrl or
    // Alt is left to others.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The focused widget may belong to another window, so the button's window is compared. A
        // disabled button lets the key pass on.
        if (auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
            button && button->window() == m_window && button->isEnabled()) {
            button->click();
            return true;
        }
        return false;
    case Qt::Key_Escape:
        // Without a callback Escape stays unhandled, so the window's own reaction to it still
        // happens.
        if (!m_onEscape)
            return false;
        m_onEscape();
        return true;
    default:
        return false;
    }
}

KeepOnScreen::KeepOnScreen(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

namespace {

// The frame's thickness on each side, all zero while the window has no frame. A frame starting at
// (100, 100) around contents at (104, 130) gives 4 on the left and 30 on top.
QMargins frameOf(const QWidget *window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return { inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
        outer.bottom() - inner.bottom() };
}

} // namespace

bool KeepOnScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::Show) {
        // Each showing waits anew for a frame; the window is still brought onto the screen at
        // once, with the frame known so far.
        m_awaitingFrame = true;
        checkFramed();
        keep();
        // The window manager's frame is known only once the window is up.
        QMetaObject::invokeMethod(
            this,
            [this] {
                checkFramed();
                keep();
            },
            Qt::QueuedConnection);
    } else if (m_awaitingFrame) {
        // A window manager frames a window after it is mapped, and Qt tells no event of it; the
        // window's next events (its exposure, activation) show it.
        checkFramed();
    }
    return false;
}

void KeepOnScreen::checkFramed()
{
    const QMargins frame = frameOf(m_window);
    if (!m_awaitingFrame || frame == m_frame)
        return;
    m_frame = frame;
    // Cleared before the call is queued, so the events that follow cannot queue a second one for
    // the same showing.
    m_awaitingFrame = false;
    // Not inside the event that showed it (a paint, perhaps).
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The callback runs first because it may change the window's size or place, which
            // keep() then corrects.
            if (onFramed)
                onFramed();
            keep();
        },
        Qt::QueuedConnection);
}

void KeepOnScreen::keep()
{
    const QWidget *owner = m_window->parentWidget();
    // A window with a parent is kept on the parent's screen, even if it would itself open on
    // another.
    const QScreen *screen = owner ? owner->screen() : m_window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = m_window->frameGeometry();
    QPoint at = frame.topLeft();
    // right() is the last pixel inside, hence the + 1: on an area 1920 wide from 0, a frame of 400
    // at 1700 moves to 1520. The left limit is applied last, so a frame wider than the area keeps
    // its left edge visible.
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - frame.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - frame.height())));
    if (at != frame.topLeft())
        m_window->move(m_window->pos() + (at - frame.topLeft()));
}

// Tries the right, lower, left and upper side of each window, each pushed inside the area, and
// returns the first place that covers nothing, or else the one covering least. Without windows it
// is the area's top left corner.
QPoint besideWindows(QSize size, const QRect &area, const QList<QRect> &windows)
{
    // The gap the preview keeps beside the main window.
    constexpr int kGap = 8;
    const auto inside = [&](QPoint at) {
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - size.width())));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - size.height())));
        return at;
    };
    const auto covered = [&](QPoint at) {
        const QRect placed(at, size);
        qint64 sum = 0;
        // Windows lying over each other count once each, so a place over a stack of them weighs
        // more. Rectangles that do not meet add 0.
        for (const QRect &w : windows) {
            const QRect both = placed.intersected(w);
            sum += static_cast<qint64>(both.width()) * both.height();
        }
        return sum;
    };
    QPoint best = inside(area.topLeft());
    qint64 least = std::numeric_limits<qint64>::max();
    for (const QRect &w : windows) {
        // A window from x 100, 500 wide, has right() 599, so the place beside it starts at 608.
        for (const QPoint at : { QPoint(w.right() + 1 + kGap, w.top()),
                 QPoint(w.left(), w.bottom() + 1 + kGap), QPoint(w.left() - kGap - size.width(), w.top()),
                 QPoint(w.left(), w.top() - kGap - size.height()) }) {
            const QPoint in = inside(at);
            // Strictly less, so among equal places the earlier one stays: the order of the windows
            // and of the sides is the preference.
            if (const qint64 c = covered(in); c < least) {
                least = c;
                best = in;
            }
            if (least == 0)
                return best;
        }
    }
    return best;
}

OpensBeside::OpensBeside(QWidget *window, std::function<QList<QRect>()> avoid)
    : QObject(window)
    , m_window(window)
    , m_avoid(std::move(avoid))
{
    window->installEventFilter(this);
}

bool OpensBeside::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    // Only the first showing places the window; later ones leave it where the user had it.
    if (event->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        place();
    } else if (m_placedAt && m_window->frameGeometry().size() != m_frameless) {
        // Framed by a window manager: placed again with its frame, unless the user moved it first.
        const bool unmoved = m_window->pos() == *m_placedAt;
        // Forgotten before the queued call, so further events do not ask for another placing.
        m_placedAt.reset();
        if (unmoved)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    place();
                    // place() has just noted the new position; dropping it makes this the last
                    // placing.
                    m_placedAt.reset();
                },
                Qt::QueuedConnection);
    }
    return false;
}

void OpensBeside::place()
{
    QList<QRect> windows = m_avoid ? m_avoid() : QList<QRect>();
    const QWidget *owner = m_window->parentWidget();
    const QScreen *screen = owner ? owner->screen() : m_window->screen();
    // Returning here leaves no position noted, so no second placing follows.
    if (windows.isEmpty() || !screen)
        return;
    // The program's other windows open meanwhile are kept clear of too, after the ones it serves.
    for (const QWidget *other : QApplication::topLevelWidgets())
        if (other != m_window && other->isVisible() && other->isWindow()
            && !(other->windowType() == Qt::Popup || other->windowType() == Qt::ToolTip)
            && !windows.contains(other->frameGeometry()))
            windows << other->frameGeometry();
    const QRect frame = m_window->frameGeometry();
    const QPoint at = besideWindows(frame.size(), screen->availableGeometry(), windows);
    m_window->move(m_window->pos() + (at - frame.topLeft()));
    // Noted after the move, so events sent during it find nothing to compare. The position is read
    // back from the window because the later test for a user's move compares it with pos()
    // exactly.
    m_placedAt = m_window->pos();
    m_frameless = m_window->frameGeometry().size();
}

} // namespace perimo
