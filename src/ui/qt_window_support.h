// Small helpers the windows share: design placement in twips, fonts, the icon, repaint watching.
#pragma once

#include "common/twips.h"

#include <QFont>
#include <QIcon>
#include <QMargins>
#include <QObject>
#include <QPushButton>
#include <QRect>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QRadioButton;
class QLineEdit;
class QWidget;

namespace perimo {

// Twips per pixel of the primary screen (1440 / logical dpi).
TwipsPerPixel screenTwips();

// Registers font substitutes once, so "ＭＳ Ｐゴシック" renders with an installed Japanese Gothic.
void installFontSubstitutes();

// The font "ＭＳ Ｐゴシック" at the given size in points.
QFont msPGothic(double points);

// The program icon.
QIcon programIcon();

// Places a child widget at its design position and size in twips.
void placeTwips(QWidget *widget, const TwipsPerPixel &twips, int left, int top, int width, int height);

// A one-line label's width: its design width, or its text's when that is wider (the substitute
// Gothic sets some captions wider than the design's face).
void widenToText(QLabel *label, int designWidth);
// The same for an option button: its design width, or wider when its caption needs more room.
void widenToText(QRadioButton *option, int designWidth);

// A one-line label whose text is wider than `room` pixels: its blanks (full-width ones included)
// give way first, down to half their width, so the text keeps clear of the control beside it; the
// label then takes the room it needs up to `room`.
void fitBlanks(QLabel *label, int room);

// A caption beside a box reads level with it: at least as tall as the box and its text centred on
// the box's height.
void levelWith(QLabel *caption, const QWidget *box);

// Moves a one-line label left, if need be, so that its text ends `gap` pixels inside its window's
// client area; it never moves right of its design place.
void keepTextInside(QLabel *label, int gap);

// Sets a top-level window's client size in twips.
void sizeTwips(QWidget *window, const TwipsPerPixel &twips, int width, int height);

// The lines a push button's caption is drawn on: one when it fits; else broken after an arrow (→),
// so that no word is split, filling each line as far as it fits; else wherever the text wraps.
QStringList buttonLines(const QAbstractButton &button);

// A button whose caption wraps onto further lines (buttonLines) when it is wider than the button,
// as the captions of the program's narrow buttons need.
class WrappingButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The dialogs' Enter key: Enter in a box of the chain moves the focus to the next box and selects
// its whole text; Enter in the last box only focuses the confirm button. The key is swallowed.
class EnterChain : public QObject
{
public:
    EnterChain(QWidget *owner, std::vector<QLineEdit *> boxes, QWidget *confirm);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<QLineEdit *> m_boxes;
    QWidget *m_confirm;
};

// A window's keys as on the desktop the program comes from: Enter presses the focused button (Qt's
// buttons take only Space outside dialogs); Esc runs `onEscape` when given (キャンセル, or closing).
class WindowKeys : public QObject
{
public:
    WindowKeys(QWidget *window, std::function<void()> onEscape = {});
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    std::function<void()> m_onEscape;
};

// Where a window of outer size `size` opens beside `windows` (frames, the one it serves first) within
// `area`: right of, below, left of or above one of them, moved into the area, at the first place that
// covers the least of them.
QPoint besideWindows(QSize size, const QRect &area, const QList<QRect> &windows);

// Opens a window beside the windows `avoid` lists (the one it serves first) and clear of the program's
// other open windows when it is first shown, and again once the window manager's frame is known if it
// has not been moved meanwhile; while `avoid` lists none it opens where it was put.
class OpensBeside : public QObject
{
public:
    OpensBeside(QWidget *window, std::function<QList<QRect>()> avoid);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_window;
    std::function<QList<QRect>()> m_avoid;
    bool m_shown = false;
    std::optional<QPoint> m_placedAt; // until the frame is known
    QSize m_frameless; // the window's frame size when it was placed
};

// Keeps a top-level window wholly inside the available area of the screen its owner is on, each
// time it is shown and once the window manager has framed it: moved in, never resized; a window
// larger than that area keeps its top-left corner inside.
class KeepOnScreen : public QObject
{
public:
    explicit KeepOnScreen(QWidget *window);
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Moves the window in now.
    void keep();

    // Runs when a shown window's frame is first known or has changed, before it is moved in: a
    // window that set its outer size while the frame was unknown sets it again.
    std::function<void()> onFramed;

private:
    void checkFramed();

    QWidget *m_window;
    QMargins m_frame; // as last seen; none before the window is first shown
    bool m_awaitingFrame = false; // shown, and its frame not yet seen to change
};

// Calls onRepaint whenever the window system exposes the window (first show, show after hide,
// uncover, restore) or resizes it, but never because a child changed its text.
class RepaintWatcher : public QObject
{
public:
    RepaintWatcher(QWidget *window, std::function<void()> onRepaint);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach();
    QWidget *m_window;
    std::function<void()> m_onRepaint;
    bool m_attached = false;
};

} // namespace perimo
