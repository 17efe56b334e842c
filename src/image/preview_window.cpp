// Form2: picture view, layout that follows the window's right edge, and the colour picker.
#include "image/preview_window.h"

#include "common/colour.h"
#include "common/errors.h"
#include "common/number_text.h"
#include "scan/colour_scan.h"
#include "settings/pm_ini.h"
#include "settings/pm_ini_schema.h"
#include "ui/qt_trap.h"
#include "ui/qt_window_support.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QWidgetAction>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace perimo {

namespace {

// The window's texts, marked for Qt's translation tools and translated where they are used. The
// caption is the picture's file name once one is open.
const char *const kCaption = QT_TRANSLATE_NOOP("perimo::Form2", "---");
const char *const kRed = QT_TRANSLATE_NOOP("perimo::Form2", "Red");
const char *const kGreen = QT_TRANSLATE_NOOP("perimo::Form2", "Green");
const char *const kBlue = QT_TRANSLATE_NOOP("perimo::Form2", "Blue");
const char *const kX = QT_TRANSLATE_NOOP("perimo::Form2", "X");
const char *const kY = QT_TRANSLATE_NOOP("perimo::Form2", "Y");
const char *const kPickThis = QT_TRANSLATE_NOOP("perimo::Form2", "この色！");
const char *const kMouseDownError = QT_TRANSLATE_NOOP("perimo::Form2", "エラー発生(2-1)");
const char *const kStoreFailed = QT_TRANSLATE_NOOP("perimo::Form2", "PM.ini に色を保存できませんでした");
const char *const kCounts = QT_TRANSLATE_NOOP("perimo::Form2", "一致画素: %1  一致列: %2  複数の列: %3");
const char *const kFoundBox = QT_TRANSLATE_NOOP("perimo::Form2", "許容範囲 ±%1 (自動)");
const char *const kFoundLab = QT_TRANSLATE_NOOP("perimo::Form2", "色差 ΔE %1 (自動)");
const char *const kCountsHint = QT_TRANSLATE_NOOP(
    "perimo::Form2", "一致する画素の数、一致のある列の数、一致が二か所以上に分かれている列の数");
const char *const kMultiRunHint = QT_TRANSLATE_NOOP("perimo::Form2",
    "複数の列: 一致が上下に二か所以上に分かれている列。曲線が交わる所や、文字・目盛りまで一致している所です");
const char *const kPickTool = QT_TRANSLATE_NOOP("perimo::Form2", "色を取る");
const char *const kAreaTool = QT_TRANSLATE_NOOP("perimo::Form2", "スキャン範囲");
const char *const kExclusionTool = QT_TRANSLATE_NOOP("perimo::Form2", "除外範囲");
const char *const kPlacingTool = QT_TRANSLATE_NOOP("perimo::Form2", "%1 を置く");
const char *const kPickHint = QT_TRANSLATE_NOOP("perimo::Form2", "クリックで色を取ります");
const char *const kAreaHint
    = QT_TRANSLATE_NOOP("perimo::Form2", "ドラッグでスキャン範囲を囲みます（Esc で色を取るに戻ります）");
const char *const kExclusionHint = QT_TRANSLATE_NOOP("perimo::Form2",
    "ドラッグで除外範囲を囲みます。クリックで選んだ除外は Del で消せます（Esc で色を取るに戻ります）");
const char *const kPlacingHint
    = QT_TRANSLATE_NOOP("perimo::Form2", "クリックで %1 を置きます（Esc でやめます）");
const char *const kPixel = QT_TRANSLATE_NOOP("perimo::Form2", "画素 (%1, %2)");
const char *const kZoom = QT_TRANSLATE_NOOP("perimo::Form2", "%1 %");
const char *const kCounting = QT_TRANSLATE_NOOP("perimo::Form2", "計算中…");
const char *const kAddCurve = QT_TRANSLATE_NOOP("perimo::Form2", "曲線に追加");
const char *const kCurveList = QT_TRANSLATE_NOOP("perimo::Form2", "曲線 (%1)");
const char *const kCurveItem = QT_TRANSLATE_NOOP("perimo::Form2", "%1  ±%2");
const char *const kFirstCurveItem = QT_TRANSLATE_NOOP("perimo::Form2", "%1 (この色！)  ±%2");
const char *const kCurveName = QT_TRANSLATE_NOOP("perimo::Form2", "曲線 %1");
const char *const kRenameCurves = QT_TRANSLATE_NOOP("perimo::Form2", "名前を変更");
const char *const kShowCurve = QT_TRANSLATE_NOOP(
    "perimo::Form2", "チェックを外すと、一致を表示・結果を表示・トレースを出力に含めません");
const char *const kSameColour = QT_TRANSLATE_NOOP("perimo::Form2", "この色はもう曲線 %1 にあります");
const char *const kSameColourNamed
    = QT_TRANSLATE_NOOP("perimo::Form2", "この色はもう曲線 %1「%2」にあります");
const char *const kRemoveLastCurve = QT_TRANSLATE_NOOP("perimo::Form2", "最後の曲線を消す");
const char *const kAddCurveFailed
    = QT_TRANSLATE_NOOP("perimo::Form2", "曲線に追加できません。色を取り、設定で許容範囲を決めてください");
// Pixels between the main window and the preview beside it, as the preview is first placed.
constexpr int kBesideGap = 8;
// Pixels between the X and Y captions and the longest values beside them.
constexpr int kCaptionGap = 3;

// A status text that shows what its width holds, ending in an ellipsis, and the whole in its tool tip,
// so a narrow preview keeps its window size.
class StatusText : public QLabel
{
public:
    // `whole`: the text takes the room it needs before texts that give way, and shrinks only when
    // the line has no more room.
    StatusText(QWidget *parent, bool whole)
        : QLabel(parent)
    {
        setContentsMargins(4, 0, 4, 0);
        setSizePolicy(whole ? QSizePolicy::Preferred : QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    void setWhole(const QString &text)
    {
        m_whole = text;
        // The room it asks for follows the whole text, which the shown one may not.
        updateGeometry();
        elide();
    }
    QString whole() const { return m_whole; }
    // What the tool tip says besides the whole text.
    void setHint(const QString &hint)
    {
        m_hint = hint;
        elide();
    }
    QSize minimumSizeHint() const override { return { 0, QLabel::minimumSizeHint().height() }; }
    QSize sizeHint() const override
    {
        // The margins, and a pixel either side for the fractions of the text's own width.
        return { fontMetrics().horizontalAdvance(m_whole) + 10, QLabel::sizeHint().height() };
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide()
    {
        const QString shown = fontMetrics().elidedText(m_whole, Qt::ElideRight, contentsRect().width());
        setText(shown);
        QStringList tip;
        if (shown != m_whole)
            tip << m_whole;
        if (!m_hint.isEmpty())
            tip << m_hint;
        setToolTip(tip.join(QLatin1Char('\n')));
    }

    QString m_whole;
    QString m_hint;
};

QString zoomText(double zoom)
{
    const double percent = zoom * 100;
    return percent >= 100 ? QString::number(std::lround(percent)) : QString::number(percent, 'g', 3);
}

} // namespace

Form2::Form2(QWidget *owner, AppContext &context, CurrentImage &image, WindowHub &hub)
    : QWidget(owner, Qt::Window)
    , m_context(context)
    , m_image(image)
    , m_hub(hub)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(tr(kCaption));
    setWindowIcon(programIcon());
    // The form's own face, in which the captions fit their design widths.
    setFont(msPGothic(9));
    buildControls();
    // The program keeps its picture when the preview is closed; a new preview shows it again, so
    // what the user sees, picks and scans is one picture.
    if (m_image.picture)
        m_view->setPicture({ m_image.picture, toImage(*m_image.picture) });
    sizeTwips(this, m_context.twips, 7140, 3690);
    // The tool bar and the status line come on top of the design's client area.
    resize(width(), height() + chromeHeight());
    placeBars();
    Form2_Load();
    new RepaintWatcher(this, [this] { Form2_Paint(); });
    new WindowKeys(this, [this] { escapePressed(); });
    m_keepOnScreen = new KeepOnScreen(this);
    // Sized before the window manager framed it, the window would stand out by the frame.
    m_keepOnScreen->onFramed = [this] { fitOuterSize(); };
}

void Form2::buildControls()
{
    const TwipsPerPixel &t = m_context.twips;
    tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("tools"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->setMovable(false);
    m_placing = new QAction(this);
    m_placing->setObjectName(QStringLiteral("placing"));
    m_placing->setCheckable(true);
    m_placing->setVisible(false);
    tools->addAction(m_placing);
    tools->addSeparator();
    addCurve = new QAction(this);
    addCurve->setObjectName(QStringLiteral("addCurve"));
    tools->addAction(addCurve);
    connect(addCurve, &QAction::triggered, this, [this] { addCurve_Click(); });
    curveList = new QAction(this);
    curveList->setObjectName(QStringLiteral("curveList"));
    auto *curveMenu = new QMenu(this);
    curveMenu->setObjectName(QStringLiteral("curveMenu"));
    curveList->setMenu(curveMenu);
    tools->addAction(curveList);
    if (auto *button = qobject_cast<QToolButton *>(tools->widgetForAction(curveList)))
        button->setPopupMode(QToolButton::InstantPopup);
    connect(curveMenu, &QMenu::aboutToShow, this, [this] { fillCurveMenu(); });
    connect(m_placing, &QAction::toggled, this, [this](bool checked) {
        // Another tool was chosen while the point waited for its place.
        if (!checked && m_release)
            std::exchange(m_release, nullptr)();
        updateStatus();
    });
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    statusLine = new QStatusBar(this);
    statusLine->setObjectName(QStringLiteral("statusLine"));
    statusLine->setSizeGripEnabled(false);
    statusHint = new StatusText(statusLine, false);
    statusHint->setObjectName(QStringLiteral("statusHint"));
    statusPointer = new StatusText(statusLine, true);
    statusPointer->setObjectName(QStringLiteral("statusPointer"));
    statusPointer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // What a press does gives way to the numbers.
    statusLine->addWidget(statusHint, 1);
    statusLine->addWidget(statusPointer, 0);

    m_view = new PictureView(m_body, t);
    m_view->onViewChanged = [this] { updateStatus(); };
    m_view->setGeometry(0, 0, t.pixelsX(kSurfaceWidthTwips), t.pixelsY(kSurfaceHeightTwips));
    Picture1 = m_view->surface();
    Picture1->onMouseDown
        = [this](Qt::MouseButton button, float x, float y) { Picture1_MouseDown(button, x, y); };

    auto label = [&](const char *name, const char *caption, int left, int top, int width, int height,
                     bool rightAligned) {
        auto *l = new QLabel(QString::fromUtf8(caption), m_body);
        l->setObjectName(QString::fromLatin1(name));
        // Captions and values share their top line, so a caption reads level with its value.
        l->setAlignment((rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
        placeTwips(l, t, left, top, width, height);
        return l;
    };
    Label4 = label("Label4", "", 6120, 240, 495, 255, false);
    Label7 = label("Label7", "", 6120, 780, 495, 255, false);
    Label8 = label("Label8", "", 6120, 1320, 495, 255, false);
    // The substitute Gothic sets "Green" wider than the design's face: the values end 10 pixels short
    // of the window's edge instead of 15, so a three-digit value keeps clear of its caption.
    Label1 = label("Label1", "", 6720, 240, 450, 375, true);
    Label2 = label("Label2", "", 6720, 780, 450, 375, true);
    Label3 = label("Label3", "", 6720, 1320, 450, 375, true);
    Label9 = label("Label9", "", 6240, 2430, 255, 255, false);
    Label5 = label("Label5", "-", 6600, 2430, 495, 375, true);
    Label10 = label("Label10", "", 6240, 3000, 255, 255, false);
    Label6 = label("Label6", "-", 6600, 3000, 495, 375, true);

    Command1 = new QPushButton(m_body);
    Command1->setObjectName(QStringLiteral("Command1"));
    placeTwips(Command1, t, 6240, 1800, 855, 375);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    // The match overlay's counts on the status line, each label on one line with its number.
    m_counts = new StatusText(statusLine, true);
    m_counts->setObjectName(QStringLiteral("matchCounts"));
    statusLine->insertWidget(1, m_counts, 0);
    m_counts->hide();

    const auto zoomKey = [this](const QList<QKeySequence> &keys, void (PictureView::*step)()) {
        auto *act = new QAction(this);
        act->setShortcuts(keys);
        act->setShortcutContext(Qt::WindowShortcut);
        // The view by value: GCC 12 reads a nested [this] through this lambda's frame, gone once it returns
        // (AddressSanitizer: stack-buffer-underflow on the zoom keys).
        connect(act, &QAction::triggered, m_view, [view = m_view, step] { (view->*step)(); });
        addAction(act);
    };
    zoomKey({ QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Semicolon) },
        &PictureView::zoomIn);
    zoomKey({ QKeySequence(Qt::CTRL | Qt::Key_Minus) }, &PictureView::zoomOut);
    zoomKey({ QKeySequence(Qt::CTRL | Qt::Key_0) }, &PictureView::fitOr100);
    // The arrow keys scroll a picture larger than the window, or nudge what a tool has placed.
    for (const Qt::Key key : { Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down }) {
        auto *act = new QAction(this);
        act->setShortcut(QKeySequence(key));
        act->setShortcutContext(Qt::WindowShortcut);
        connect(act, &QAction::triggered, m_view, [view = m_view, key] { view->arrowKey(key); });
        addAction(act);
    }
    retranslateUi();
}

void Form2::retranslateUi()
{
    addCurve->setText(tr(kAddCurve));
    curveList->setText(tr(kCurveList).arg(m_image.curves.size() + 1));
    const std::pair<QLabel *, const char *> captions[]
        = { { Label4, kRed }, { Label7, kGreen }, { Label8, kBlue }, { Label9, kX }, { Label10, kY } };
    for (const auto &[label, text] : captions) {
        label->setText(tr(text));
        widenToText(label,
            label == Label9 || label == Label10 ? m_context.twips.pixelsX(255)
                                                : m_context.twips.pixelsX(495));
    }
    Command1->setText(tr(kPickThis));
    static_cast<StatusText *>(m_counts)->setHint(tr(kCountsHint) + QLatin1Char('\n') + tr(kMultiRunHint));
    if (!m_counts->isHidden())
        showMatchCounts(m_shownCounts, m_shownFound);
    if (m_pick) {
        m_pick->setIconText(tr(kPickTool));
        m_area->setIconText(tr(kAreaTool));
        m_exclusion->setIconText(tr(kExclusionTool));
    }
    m_placing->setText(tr(kPlacingTool).arg(m_placingName));
    fitToolButtons();
    updateStatus();
}

void Form2::fitToolButtons()
{
    // Room for each caption with a few pixels either side, whatever the style gives a text-only button.
    for (QAction *act : tools->actions())
        if (auto *button = qobject_cast<QToolButton *>(tools->widgetForAction(act)))
            button->setMinimumWidth(button->fontMetrics().horizontalAdvance(act->iconText()) + 12);
}

void Form2::setToolActions(QAction *pick, QAction *area, QAction *exclusion)
{
    m_pick = pick;
    m_area = area;
    m_exclusion = exclusion;
    tools->insertActions(m_placing, { pick, area, exclusion });
    // The point being placed is one more choice of the same group, so exactly one shows checked.
    if (QActionGroup *group = pick->actionGroup())
        group->addAction(m_placing);
    for (QAction *act : { pick, area, exclusion })
        connect(act, &QAction::toggled, this, [this](bool checked) {
            // Choosing a tool shows what a press does again.
            if (checked)
                m_notice.clear();
            updateStatus();
        });
    retranslateUi();
}

void Form2::showPlacing(const QString &name, std::function<void()> release)
{
    m_release = nullptr;
    m_placingName = name;
    m_placing->setText(tr(kPlacingTool).arg(name));
    m_placing->setVisible(true);
    m_placing->setChecked(true);
    m_release = std::move(release);
    fitToolButtons();
    updateStatus();
}

void Form2::endPlacing()
{
    m_release = nullptr;
    const bool wasChosen = m_placing->isChecked();
    m_placing->setVisible(false);
    if (wasChosen && m_pick)
        m_pick->trigger();
    else
        m_placing->setChecked(false);
    updateStatus();
}

void Form2::escapePressed()
{
    if (m_placing->isChecked() && m_release) {
        std::exchange(m_release, nullptr)();
        return;
    }
    if (m_pick && !m_pick->isChecked())
        m_pick->trigger();
}

void Form2::updateStatus()
{
    if (!statusHint)
        return;
    QString hint = tr(kPickHint);
    if (!m_notice.isEmpty())
        hint = m_notice;
    else if (m_placing->isChecked())
        hint = tr(kPlacingHint).arg(m_placingName);
    else if (m_area && m_area->isChecked())
        hint = tr(kAreaHint);
    else if (m_exclusion && m_exclusion->isChecked())
        hint = tr(kExclusionHint);
    static_cast<StatusText *>(statusHint)->setWhole(hint);
    QStringList parts;
    if (const std::optional<QPoint> pixel = m_view->pointerPixel()) {
        parts << tr(kPixel).arg(pixel->x()).arg(pixel->y());
        if (axisText) {
            const QString values = axisText(*pixel);
            if (!values.isEmpty())
                parts << values;
        }
    }
    parts << tr(kZoom).arg(zoomText(m_view->zoom()));
    static_cast<StatusText *>(statusPointer)->setWhole(parts.join(QStringLiteral("  ")));
}

int Form2::chromeHeight() const
{
    return tools->sizeHint().height() + statusLine->sizeHint().height();
}

void Form2::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBars();
}

void Form2::placeBars()
{
    const int top = tools->sizeHint().height();
    const int bottom = statusLine->sizeHint().height();
    tools->setGeometry(0, 0, width(), top);
    statusLine->setGeometry(0, std::max(height() - bottom, top), width(), bottom);
    m_body->setGeometry(0, top, width(), std::max(height() - top - bottom, 1));
}

void Form2::showMatchCounts(std::optional<MatchCounts> counts, std::optional<FoundToleranceMark> found)
{
    m_shownCounts = counts;
    m_shownFound = found;
    QString text = counts ? tr(kCounts).arg(QString::number(counts->pixels), QString::number(counts->columns),
                       QString::number(counts->multiRunColumns))
                          : tr(kCounting);
    if (found)
        text += QStringLiteral("  ")
            + tr(found->rule == MatchRule::Lab ? kFoundLab : kFoundBox)
                  .arg(QString::fromStdString(found->targets[1]));
    static_cast<StatusText *>(m_counts)->setWhole(text);
    m_counts->show();
}

QString Form2::hintText() const
{
    return static_cast<const StatusText *>(statusHint)->whole();
}

QString Form2::pointerText() const
{
    return static_cast<const StatusText *>(statusPointer)->whole();
}

QString Form2::matchCountsText() const
{
    return static_cast<const StatusText *>(m_counts)->whole();
}

void Form2::hideMatchCounts()
{
    m_shownCounts.reset();
    m_shownFound.reset();
    m_counts->hide();
}

void Form2::closeEvent(QCloseEvent *event)
{
    // A reference point waiting for a click on this window has nowhere to go once it is closed: its
    // button lets go, so the next preview does not open with a point tool and no sign of it.
    if (m_release)
        std::exchange(m_release, nullptr)();
    QWidget::closeEvent(event);
}

void Form2::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void Form2::showNotice(const QString &notice)
{
    m_notice = notice;
    updateStatus();
}

void Form2::showPicture(const LoadedPicture &loaded)
{
    m_notice.clear();
    m_clicked.reset();
    m_view->setPicture(loaded);
    // A picture larger than the window opens whole, not at its top-left corner.
    m_view->fitWhileLarger();
}

void Form2::setOuterSizeTwips(double width, double height)
{
    const TwipsPerPixel &t = m_context.twips;
    m_outerSize = QSize(t.pixelsX(width), t.pixelsY(height));
    // Moved aside for a larger picture and left there, the window goes back where it stood; moved
    // since, it stands where it was put.
    if (isVisible() && m_home && pos() == m_movedTo)
        move(*m_home);
    else
        m_home.reset();
    const QPoint from = pos();
    fitOuterSize();
    if (!isVisible())
        return;
    // A window already up changes size where it stands, or went back where it stood at another size:
    // moved in, so its title bar and the value column stay on the screen.
    m_keepOnScreen->keep();
    if (pos() == from) {
        m_home.reset();
    } else {
        if (!m_home)
            m_home = from;
        m_movedTo = pos();
    }
}

int Form2::sidePanelHeight() const
{
    // The lowest of the value column's controls, and the design's margin below it.
    int bottom = 0;
    for (const QWidget *c : std::initializer_list<const QWidget *> {
             Label4, Label7, Label8, Label1, Label2, Label3, Label9, Label5, Label10, Label6, Command1 })
        bottom = std::max(bottom, c->geometry().bottom() + 1);
    return bottom + m_context.twips.pixelsY(120);
}

void Form2::fitOuterSize()
{
    if (m_outerSize.isEmpty())
        return;
    QSize outer = m_outerSize;
    // A picture whose positions need more digits than the value column holds widens the window
    // by as much, so the picture area keeps its width.
    outer.rwidth() += valueColumnGrowth();
    outer.rheight() += chromeHeight();
    // A short picture still shows the whole value column (Red … Y, この色！).
    outer.setHeight(
        std::max(outer.height(), sidePanelHeight() + chromeHeight() + frameGeometry().height() - height()));
    // Like the window system, never larger than the desktop: a header claiming a huge picture
    // must not ask for a window (and its backing store) of that size.
    if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        // A window wider than the screen would stand over the main window once moved in: it takes
        // the wider room beside the main window instead, right or left of it, up to the screen's edge
        // (the picture fits or scrolls either way), unless that room is under a third of the screen.
        const QRect avail = s->availableGeometry();
        if (const QWidget *owner = parentWidget(); owner && outer.width() > avail.width()) {
            const QRect main = owner->frameGeometry();
            // The room on the right ends where another open window of the program stands in it (an
            // open 基準点で変換), so that the preview does not cover it.
            int rightEdge = avail.right();
            for (const QWidget *w : QApplication::topLevelWidgets())
                if (w != this && w != owner && w->isVisible() && !w->isMinimized()
                    && w->frameGeometry().left() > main.right()
                    && w->frameGeometry().left() - kBesideGap >= main.right() + avail.width() / 3)
                    rightEdge = std::min(rightEdge, w->frameGeometry().left() - kBesideGap);
            const int right = rightEdge - (main.right() + kBesideGap);
            const int left = main.left() - kBesideGap - avail.left();
            const int room = std::max(right, left);
            if (room >= avail.width() / 3) {
                outer.setWidth(room);
                const int x = right >= left ? main.right() + 1 + kBesideGap : avail.left();
                if (right >= left ? frameGeometry().x() < x : frameGeometry().x() != x)
                    move(pos() + QPoint(x - frameGeometry().x(), 0));
            }
        }
        // One that fits the screen but, moved in at its right edge, would stand over the main window
        // goes beside the main window where it fits whole: right of it, else left of it.
        if (const QWidget *owner = parentWidget(); owner && isVisible() && outer.width() <= avail.width()) {
            const QRect main = owner->frameGeometry();
            QRect at(frameGeometry().topLeft(), outer);
            if (at.right() > avail.right())
                at.moveRight(avail.right());
            const int rightX = main.right() + 1 + kBesideGap;
            const int leftX = main.left() - kBesideGap - outer.width();
            if (at.intersects(main)) {
                if (rightX + outer.width() - 1 <= avail.right())
                    move(pos() + QPoint(rightX - frameGeometry().x(), 0));
                else if (leftX >= avail.left())
                    move(pos() + QPoint(leftX - frameGeometry().x(), 0));
            }
        }
        outer = outer.boundedTo(s->availableVirtualSize());
    }
    const QSize frame = frameGeometry().size() - size();
    resize((outer - frame).expandedTo(QSize(1, 1)));
    // Another picture may need other room for its values at the same window size.
    layoutControls();
}

int Form2::widestPositionText() const
{
    // The largest positions have the most digits: those of the last columns and the first rows.
    // A run of them shows every fraction the twips per pixel give.
    constexpr int kRun = 64;
    const TwipsPerPixel &t = m_context.twips;
    const std::int32_t width = m_image.imageInfo.width;
    const std::int32_t height = m_image.imageInfo.height;
    const auto heightTwips = static_cast<float>(std::round(static_cast<double>(t.y) * height));
    const QFontMetrics fm = Label5->fontMetrics();
    int widest = 0;
    const auto measure = [&](float value) {
        widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(singleText(value))));
    };
    for (std::int32_t i = 0; i < kRun && i < width; ++i)
        measure(t.cornerX(static_cast<double>(width) - 1 - i));
    for (std::int32_t i = 0; i < kRun && i < height; ++i)
        measure(heightTwips - t.cornerY(i));
    return widest;
}

int Form2::valueColumnGrowth() const
{
    // A value's text may reach left from the value's right edge up to just beside its caption.
    const TwipsPerPixel &t = m_context.twips;
    const int room = t.pixelsX(1000 - 205)
        - std::max(Label9->fontMetrics().horizontalAdvance(Label9->text()),
            Label10->fontMetrics().horizontalAdvance(Label10->text()))
        - kCaptionGap;
    return std::max(0, widestPositionText() - room);
}

QColor Form2::faceColour() const
{
    return Command1->palette().color(QPalette::Button);
}

void Form2::setFaceColour(std::int32_t colour)
{
    QPalette p = Command1->palette();
    p.setColor(QPalette::Button, toQColor(colour));
    Command1->setPalette(p);
    Command1->setAutoFillBackground(true);
}

void Form2::Form2_Load()
{
    layoutControls();
    trapSilently([this] { showStoredColour(); });
}

void Form2::Form2_Paint()
{
    layoutControls();
    trapSilently([this] { showStoredColour(); });
    if (onRepaint)
        onRepaint();
}

void Form2::layoutControls()
{
    // The value column follows the window's right edge; the outer width is the frame's.
    const TwipsPerPixel &t = m_context.twips;
    const double w = static_cast<double>(frameGeometry().width()) * static_cast<double>(t.x);
    const int growth = valueColumnGrowth();
    const auto left = [&](QWidget *control, double offset) {
        control->move(t.pixelsX(w - offset) - growth, control->y());
    };
    for (QWidget *c : { Label1, Label2, Label3 })
        left(c, 600);
    for (QWidget *c : { Label9, Label10 })
        left(c, 1000);
    // The values are right-aligned and keep their right edge: a long one reaches left towards its
    // caption, which moves aside with the rest of the column when it needs more.
    const int valueRight = t.pixelsX(w - 700) + t.pixelsX(495);
    const int valueWidth = std::max(t.pixelsX(495), widestPositionText());
    for (QWidget *c : { Label5, Label6 })
        c->setGeometry(valueRight - valueWidth, c->y(), valueWidth, c->height());
    left(Command1, 1020);
    for (QWidget *c : { Label4, Label7, Label8 })
        left(c, 1050);
    // The picture area ends where the value column begins, and scrolls when the picture is larger.
    placeBars();
    m_view->setGeometry(0, 0, std::max(Label4->x(), 1), std::max(m_body->height(), 1));
}

void Form2::showStoredColour()
{
    // The colour shown is PM.ini's again, not the last click's.
    m_clicked.reset();
    const std::vector<std::string> texts = iniGetAll(
        m_context.folder, pmIni::kColourSection, { pmIni::kColourKeys.begin(), pmIni::kColourKeys.end() });
    const auto stored = [&](std::size_t i) { return floorNumber(texts[i]); };
    QLabel *labels[3] = { Label1, Label2, Label3 };
    for (std::size_t i = 0; i < 3; ++i)
        labels[i]->setText(QString::fromStdString(numberText(stored(i))));
    const std::int16_t red = toInt16(stored(0));
    const std::int16_t green = toInt16(stored(1));
    const std::int16_t blue = toInt16(stored(2));
    const std::int64_t value = colourSum(red, green, blue);
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        throw OverflowError(PERIMO_TRANSLATE_NOOP("perimo::core", "保存された色が色の値になりません"));
    setFaceColour(static_cast<std::int32_t>(value));
}

void Form2::Picture1_MouseDown(Qt::MouseButton button, float x, float y)
{
    if (button != Qt::LeftButton)
        return;
    trap(m_context.prompts, tr(kMouseDownError), [&] {
        const std::int32_t c = Picture1->colourAt(x, y);
        const TwipsPerPixel &t = m_context.twips;
        m_clicked = m_image.picture && !m_image.pictureStale && c >= 0
            ? std::optional(PixelPoint { t.columnAt(x), t.rowAt(y) })
            : std::nullopt;
        Label1->setText(QString::number(getRed(c)));
        Label2->setText(QString::number(getGreen(c)));
        Label3->setText(QString::number(getBlue(c)));
        setFaceColour(colourValue(getRed(c), getGreen(c), getBlue(c)));
        Label5->setText(QString::fromStdString(singleText(x)));
        Label6->setText(QString::fromStdString(singleText(static_cast<float>(m_image.picHeightTwips) - y)));
    });
}

void Form2::Command1_Click()
{
    // The captions go to PM.ini as they stand, empty ones too.
    const QLabel *labels[3] = { Label1, Label2, Label3 };
    trapSilently([&] {
        std::string texts[3];
        ProfileEntries entries;
        for (std::size_t i = 0; i < 3; ++i) {
            texts[i] = labels[i]->text().toStdString();
            entries.emplace_back(pmIni::kColourKeys[i], texts[i]);
        }
        // The settings dialog would show the colour as stored; a store that failed says so instead.
        if (!trap(m_context.prompts, tr(kStoreFailed),
                [&] { iniPutAll(m_context.folder, pmIni::kColourSection, entries); }))
            return;
        // The symbol clicked to take the colour is the one マーカーを出力 looks for.
        m_image.colourClick = m_clicked;
        m_hub.scanSettingsChanged();
        m_hub.showSettingsDialog();
    });
}

namespace {

// A tolerance as the list shows it: one number for three equal components, else all three.
QString toleranceText(const ScanTargets &t)
{
    const auto text = [](double v) { return QString::fromStdString(numberText(v)); };
    if (t.rule == MatchRule::Lab)
        return text(t.labTolerance);
    if (t.redRange == t.greenRange && t.greenRange == t.blueRange)
        return text(t.redRange);
    return text(t.redRange) + QLatin1Char('/') + text(t.greenRange) + QLatin1Char('/') + text(t.blueRange);
}

QIcon swatch(const ScanTargets &t)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(QColor(std::clamp(static_cast<int>(t.red), 0, 255),
        std::clamp(static_cast<int>(t.green), 0, 255), std::clamp(static_cast<int>(t.blue), 0, 255)));
    return QIcon(pixmap);
}

} // namespace

QString Form2::curveName(std::size_t number) const
{
    const std::string &name = m_image.curveName(number - 1);
    return name.empty() ? tr(kCurveName).arg(number) : QString::fromStdString(name);
}

void Form2::curvesChanged()
{
    retranslateUi();
    // The match overlay, the result and the next trace follow the list.
    m_hub.scanSettingsChanged();
}

namespace {

// Adding the last curve or taking it back, one step of the window's undo stack. It works on the
// program's list, so it still undoes after the preview was closed.
class CurveStep : public QUndoCommand
{
public:
    // `added`: the curve is added by redo; else the last curve is taken back by redo.
    CurveStep(CurrentImage &image, WindowHub &hub, Form2 *form, std::optional<TraceCurve> added)
        : m_image(image)
        , m_hub(hub)
        , m_form(form)
        , m_adds(added.has_value())
        , m_curve(added.value_or(TraceCurve {}))
    { }

    void redo() override { m_adds ? add() : take(); }
    void undo() override { m_adds ? take() : add(); }

private:
    void add()
    {
        m_image.curves.push_back(m_curve);
        changed();
    }
    void take()
    {
        if (m_image.curves.empty())
            return;
        // Its name and switch as they are now come back with it.
        m_curve = m_image.curves.back();
        m_image.curves.pop_back();
        changed();
    }
    void changed()
    {
        if (m_form)
            m_form->curvesChanged();
        else
            m_hub.scanSettingsChanged();
    }

    CurrentImage &m_image;
    WindowHub &m_hub;
    QPointer<Form2> m_form;
    bool m_adds;
    TraceCurve m_curve;
};

} // namespace

void Form2::fillCurveMenu()
{
    QMenu *menu = curveList->menu();
    // The list is made afresh, its boxes of names too.
    delete menu->findChild<QMenu *>(QStringLiteral("renameCurves"));
    menu->clear();
    // A long name is cut short with an ellipsis, so that the list stays within a third of the screen
    // and each row's tolerance in view; 名前を変更 holds it whole.
    const QScreen *onScreen = screen() ? screen() : QGuiApplication::primaryScreen();
    const int nameRoom = onScreen ? onScreen->availableGeometry().width() / 3 : 400;
    const auto listedName = [&](std::size_t n) {
        return menu->fontMetrics().elidedText(curveName(n), Qt::ElideRight, nameRoom);
    };
    // The first curve is この色！'s, as PM.ini holds it; it is listed only once it reads as one.
    trapSilently([&] {
        const ScanTargets first = readTargets(m_context.folder, m_image.firstCurveMatch);
        menu->addAction(swatch(first), tr(kFirstCurveItem).arg(listedName(1), toleranceText(first)))
            ->setObjectName(QStringLiteral("curve1"));
    });
    // Each added curve with its switch: checked, it is tinted, drawn and traced.
    for (std::size_t i = 0; i < m_image.curves.size(); ++i) {
        // A check box rather than a checkable item: the style shows its box beside the swatch, and
        // the menu stays open to switch several curves.
        const QString text = tr(kCurveItem).arg(listedName(i + 2), toleranceText(m_image.curves[i].targets));
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(6, 2, 6, 2);
        auto *check = new QCheckBox(text, row);
        check->setObjectName(QStringLiteral("visible%1").arg(i + 2));
        check->setIcon(swatch(m_image.curves[i].targets));
        check->setChecked(m_image.curves[i].visible);
        check->setToolTip(tr(kShowCurve));
        layout->addWidget(check);
        auto *item = new QWidgetAction(menu);
        item->setObjectName(QStringLiteral("curve%1").arg(i + 2));
        item->setText(text);
        item->setDefaultWidget(row);
        menu->addAction(item);
        connect(check, &QCheckBox::toggled, this, [this, i](bool on) {
            if (i >= m_image.curves.size() || m_image.curves[i].visible == on)
                return;
            m_image.curves[i].visible = on;
            curvesChanged();
        });
    }
    menu->addSeparator();
    // The names are typed in place, one box per curve; an empty box gives back the numbered name.
    QMenu *rename = menu->addMenu(tr(kRenameCurves));
    rename->setObjectName(QStringLiteral("renameCurves"));
    for (std::size_t n = 1; n <= m_image.curves.size() + 1; ++n) {
        auto *edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("curveName%1").arg(n));
        edit->setPlaceholderText(tr(kCurveName).arg(n));
        edit->setText(n == 1 || m_image.curves[n - 2].name.empty() ? QString() : curveName(n));
        if (n == 1 && !m_image.firstCurveName.empty())
            edit->setText(curveName(1));
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 16);
        connect(edit, &QLineEdit::textEdited, this, [this, n](const QString &text) {
            std::string name = text.trimmed().toStdString();
            if (n == 1)
                m_image.firstCurveName = std::move(name);
            else if (n - 2 < m_image.curves.size())
                m_image.curves[n - 2].name = std::move(name);
        });
        connect(edit, &QLineEdit::returnPressed, menu, &QMenu::close);
        auto *box = new QWidgetAction(rename);
        box->setObjectName(edit->objectName());
        box->setDefaultWidget(edit);
        rename->addAction(box);
    }
    QAction *remove = menu->addAction(tr(kRemoveLastCurve));
    remove->setObjectName(QStringLiteral("removeLastCurve"));
    remove->setEnabled(!m_image.curves.empty());
    connect(remove, &QAction::triggered, this, [this] {
        if (m_image.curves.empty())
            return;
        m_hub.undoStack().push(new CurveStep(m_image, m_hub, this, std::nullopt));
    });
}

void Form2::addCurve_Click()
{
    // The colour picked (the values この色！ would store) with the tolerances the scan reads.
    trap(m_context.prompts, tr(kAddCurveFailed), [&] {
        const std::vector<std::string> ranges = iniGetAll(m_context.folder, pmIni::kColourSection,
            { pmIni::kTargetKeys[1], pmIni::kTargetKeys[3], pmIni::kTargetKeys[5] });
        ScanTargets t;
        t.red = floorNumber(Label1->text().toStdString());
        t.green = floorNumber(Label2->text().toStdString());
        t.blue = floorNumber(Label3->text().toStdString());
        t.redRange = floorNumber(ranges[0]);
        t.greenRange = floorNumber(ranges[1]);
        t.blueRange = floorNumber(ranges[2]);
        // By the rule 設定 chooses, as この色！'s curve: with ΔE the ranges hold it, fractions kept.
        if (m_image.firstCurveMatch == MatchRule::Lab) {
            t.rule = MatchRule::Lab;
            t.labTolerance = parseNumber(ranges[0]);
        }
        // A colour already traced would trace the same line twice.
        const auto same
            = [&](const ScanTargets &o) { return o.red == t.red && o.green == t.green && o.blue == t.blue; };
        std::size_t already = 0;
        trapSilently([&] {
            if (same(readTargets(m_context.folder)))
                already = 1;
        });
        for (std::size_t i = 0; i < m_image.curves.size() && already == 0; ++i)
            if (same(m_image.curves[i].targets))
                already = i + 2;
        if (already > 0) {
            const std::string &name = m_image.curveName(already - 1);
            m_context.prompts.message(name.empty()
                    ? tr(kSameColour).arg(already)
                    : tr(kSameColourNamed).arg(already).arg(QString::fromStdString(name)));
            return;
        }
        // The match overlay tints the new curve too; 元に戻す takes it back.
        m_hub.undoStack().push(new CurveStep(m_image, m_hub, this, m_image.identified({ t, {}, true })));
    });
}

} // namespace perimo
