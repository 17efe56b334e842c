// Text fitting measured with the controls' own fonts and the style's geometry.
#include "support/text_fit.h"

#include "ui/qt_window_support.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QWidget>

namespace perimo::test {

namespace {

constexpr int kClearance = 2; // pixels between a text and its neighbour or the window's edge

// One text that collect() has measured and placed. textFitProblems() compares these rectangles
// with each other and with the window, and shownTexts() reads only the words. Line edits are
// checked inside collect() and get no entry here.
struct Shown
{
    // Not owned: it points into the window's widget tree, so an entry is good only while that tree
    // stands.
    const QWidget *control;
    QString text;
    // Sized by the text and not by its control, so it can reach past the control when the text is
    // too large.
    QRect rect; // where the text is drawn, in the window's coordinates
};

// Names a control in a problem line, as in: okButton "Start". An empty text leaves the quotes
// empty.
std::string describe(const QWidget *control, const QString &text)
{
    return (control->objectName() + QStringLiteral(" \"") + text + QLatin1Char('"')).toStdString();
}

std::string size(QSize s)
{
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

// The text's rectangle inside `area`, or a problem when it does not fit.
QRect place(const QWidget *control, QSize text, QRect area, Qt::Alignment alignment, const QString &caption,
    std::vector<std::string> &problems)
{
    // A text exactly as large as its area fits. One that is too large is reported and still
    // placed: 60 pixels centred in 50 start 5 pixels left of the area, so the same text may be
    // reported again for running into a neighbour or the edge.
    if (text.width() > area.width() || text.height() > area.height())
        problems.push_back(
            describe(control, caption) + " needs " + size(text) + " but has " + size(area.size()));
    // The layout direction mirrors left and right alignment in right-to-left windows.
    return QStyle::alignedRect(control->layoutDirection(), alignment, text, area);
}

// Goes through labels, buttons, line edits and group boxes in turn, appending to both vectors.
// `window` must be a top-level widget: controls whose window() is another widget are passed over,
// which also keeps out dialogs that are children of this window.
void collect(QWidget &window, std::vector<Shown> &shown, std::vector<std::string> &problems)
{
    const auto inWindow = [&](const QWidget *control, QRect r) {
        return QRect(control->mapTo(&window, r.topLeft()), r.size());
    };
    for (QLabel *label : window.findChildren<QLabel *>()) {
        // isVisibleTo() asks whether the label would show once the window does, so the window
        // itself need not be on screen.
        if (!label->isVisibleTo(&window) || label->text().isEmpty() || label->window() != &window)
            continue;
        const QFontMetrics fm = label->fontMetrics();
        const int m = label->margin();
        const QRect area = label->contentsRect().adjusted(m, m, -m, -m);
        // A label with a buddy draws its '&' as the underline of the next letter.
        QSize text = fm.size(Qt::TextSingleLine | (label->buddy() ? Qt::TextShowMnemonic : 0), label->text());
        // Wrapped to the area's width, a long text grows downwards, so place() finds it too high;
        // a single word wider than the area still shows as too wide.
        if (label->wordWrap())
            text = fm.boundingRect(area, Qt::TextWordWrap | label->alignment(), label->text()).size();
        const QRect r = place(label, text, area, label->alignment(), label->text(), problems);
        shown.push_back({ label, label->text(), inWindow(label, r) });
    }
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(&window) || button->text().isEmpty() || button->window() != &window)
            continue;
        const QFontMetrics fm = button->fontMetrics();
        if (qobject_cast<QRadioButton *>(button) || qobject_cast<QCheckBox *>(button)) {
            // initFrom() fills in only what all widgets share (rectangle, state, direction, font),
            // so the text is added by hand. The contents rectangle asked for below leaves out the
            // indicator.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const bool radio = qobject_cast<QRadioButton *>(button) != nullptr;
            const QRect area = button->style()->subElementRect(
                radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
            const QRect r = place(button, fm.size(Qt::TextShowMnemonic, button->text()), area,
                Qt::AlignLeft | Qt::AlignVCenter, button->text(), problems);
            shown.push_back({ button, button->text(), inWindow(button, r) });
            continue;
        }
        // A push button: its lines, wrapped where the program wraps them, inside a small margin.
        const QStringList lines = buttonLines(*button);
        // No leading follows the last line: two lines of height 14 with leading 2 need 2 * 16 - 2
        // = 30 pixels.
        QSize text(0, fm.lineSpacing() * int(lines.size()) - fm.leading());
        for (const QString &line : lines)
            text.setWidth(std::max(text.width(), fm.horizontalAdvance(line)));
        // A button of 80x24 leaves 74x20 for its lines.
        const QRect area = button->rect().adjusted(3, 2, -3, -2);
        const QRect r = place(button, text, area, Qt::AlignCenter, button->text(), problems);
        shown.push_back({ button, button->text(), inWindow(button, r) });
    }
    // A box's placeholder and its value: each whole between the frame, the margins and the two
    // pixels a line edit keeps on either side of its text.
    for (QLineEdit *box : window.findChildren<QLineEdit *>()) {
        if (!box->isVisibleTo(&window) || box->window() != &window)
            continue;
        QStyleOptionFrame option;
        option.initFrom(box);
        option.lineWidth
            = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
        option.state |= QStyle::State_Sunken;
        const QRect area = box->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, box)
                               .marginsRemoved(box->textMargins())
                               .adjusted(2, 0, -2, 0);
        const QFontMetrics fm = box->fontMetrics();
        // Both are measured whichever is showing now, since the placeholder appears as soon as the
        // value is cleared.
        for (const QString &text : { box->placeholderText(), box->text() })
            if (!text.isEmpty() && fm.horizontalAdvance(text) > area.width())
                problems.push_back(describe(box, text) + " needs "
                    + std::to_string(fm.horizontalAdvance(text)) + " pixels but has "
                    + std::to_string(area.width()));
    }
    for (QGroupBox *frame : window.findChildren<QGroupBox *>()) {
        if (!frame->isVisibleTo(&window) || frame->title().isEmpty() || frame->window() != &window)
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        // The style works out the label's rectangle from the title and its alignment, so both are
        // set before subControlRect() is asked. The rectangle is then already in its place along
        // the frame, and left alignment inside it is enough.
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.textAlignment = frame->alignment();
        const QRect area
            = frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
        const QFontMetrics fm = frame->fontMetrics();
        const QRect r = place(frame, fm.size(Qt::TextShowMnemonic, frame->title()), area,
            Qt::AlignLeft | Qt::AlignVCenter, frame->title(), problems);
        shown.push_back({ frame, frame->title(), inWindow(frame, r) });
        // The frame's contents start below its title.
        for (QWidget *child : frame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(&window) && child->geometry().top() < r.bottom() - frame->y() + kClearance
                && child->geometry().intersects(area.adjusted(-kClearance, 0, kClearance, kClearance)))
                problems.push_back(
                    describe(child, QString()) + " crowds the title of " + describe(frame, frame->title()));
    }
}

} // namespace

std::vector<std::string> textFitProblems(QWidget &window)
{
    std::vector<Shown> shown;
    std::vector<std::string> problems;
    collect(window, shown, problems);
    // In a window 200 pixels wide a text may cover columns 2 to 197.
    const QRect inside = window.rect().adjusted(kClearance, kClearance, -kClearance, -kClearance);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (!inside.contains(shown[i].rect))
            problems.push_back(describe(shown[i].control, shown[i].text) + " reaches the window's edge");
        // Starting at i + 1 reports each pair once. Only the sides are widened: a text ending at
        // column 50 clashes with one starting at 52 but not at 53, while texts stacked in rows
        // need only not overlap.
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            if (shown[i].rect.adjusted(-kClearance, 0, kClearance, 0).intersects(shown[j].rect))
                problems.push_back(describe(shown[i].control, shown[i].text) + " runs into "
                    + describe(shown[j].control, shown[j].text));
    }
    return problems;
}

// Shares collect() with the fit check, so both see the same labels, buttons and titles; its
// problems are dropped. The window's title comes first and the menus last.
std::vector<std::string> shownTexts(QWidget &window)
{
    std::vector<Shown> shown;
    std::vector<std::string> ignored;
    collect(window, shown, ignored);
    std::vector<std::string> texts { window.windowTitle().toStdString() };
    for (const Shown &s : shown)
        if (!qobject_cast<const QLineEdit *>(s.control))
            texts.push_back(s.text.toStdString());
    // Menus are popups, hidden until opened, so they are read without a visibility test. A
    // submenu's title can appear twice, as its own title and as an action of the menu that holds
    // it.
    for (QMenu *menu : window.findChildren<QMenu *>()) {
        texts.push_back(menu->title().toStdString());
        for (const QAction *action : menu->actions())
            if (!action->isSeparator())
                texts.push_back(action->text().toStdString());
    }
    return texts;
}

} // namespace perimo::test
