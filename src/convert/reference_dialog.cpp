// 基準点で変換: placing the reference points on the preview, checking them, storing them and writing.
#include "convert/reference_dialog.h"

#include "common/number_text.h"
#include "common/paths.h"
#include "convert/reference_calibration.h"
#include "image/preview_window.h"
#include "points/csv_export.h"
#include "points/point_table.h"
#include "project/digitisation.h"
#include "trace/trace_export_command.h"
#include "ui/qt_trap.h"
#include "ui/qt_window_support.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QUndoStack>
#include <algorithm>
#include <cmath>
#include <utility>

namespace perimo {

namespace {

// The window's texts, marked for Qt's translation tools and translated where they are used.
const char *const kCaption = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "基準点で変換");
const char *const kPlace = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "%1 を置く");
const char *const kNotPlaced = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "未配置");
const char *const kValue = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "%1 の値");
const char *const kLogX = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "x 軸は対数 (log10)");
const char *const kLogY = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "y 軸は対数 (log10)");
const char *const kConvert = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "変換");
const char *const kConvertRaw = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "点ごとに変換");
const char *const kTrace = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "トレースを出力");
const char *const kClose = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "閉じる");
const char *const kResolution = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "1 画素あたり  x: %1  y: %2");
const char *const kNoResolution
    = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "1 画素あたり: 基準点と値がそろうと表示します");
const char *const kStart = QT_TRANSLATE_NOOP("perimo::ReferenceDialog",
    "X1, X2 を x 軸の上に、Y1, Y2 を y 軸の上に置き、それぞれの値を入力してください");
const char *const kPlacing = QT_TRANSLATE_NOOP("perimo::ReferenceDialog",
    "プレビューで %1 の位置をクリックしてください（ドラッグ、矢印キーで 1 画素ずつ動かせます）");
const char *const kOpenPicture = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "先に画像を開いてください");
const char *const kPlaceFirst = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "%1 を置いてください");
const char *const kEnterValue = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "%1 の値を入力してください");
const char *const kNotNumber = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "%1 の値が数ではありません");
const char *const kLogNotPositive
    = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "対数の軸の値は 0 より大きくしてください（%1）");
const char *const kSamePoints = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "%1 と %2 が同じ位置です");
const char *const kSameValues = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "%1 と %2 の値が同じです");
const char *const kParallel
    = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "x 軸と y 軸が平行です。基準点を置き直してください");
const char *const kTooLarge = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "%1 の値が大きすぎます");
const char *const kStoredDoesNotFit = QT_TRANSLATE_NOOP("perimo::ReferenceDialog",
    "保存された基準点は %1×%2 の画像のもので、この画像（%3×%4）には合いません。基準点を置き直してください");
const char *const kPictureDoesNotFit = QT_TRANSLATE_NOOP("perimo::ReferenceDialog",
    "基準点を置いた画像（%1×%2）とこの画像（%3×%4）は大きさが違います。基準点を置き直してください");
const char *const kCannotStore
    = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "PM.ini に基準点を保存できませんでした");
const char *const kNoPoints = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "temp.te_ に点がありません");
const char *const kCannotAverage
    = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "temp.te_ の点を平均できません");
const char *const kCannotRead = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "temp.te_ の点が読めません");
const char *const kResultTooLarge
    = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "変換した値が大きすぎて書けません");
const char *const kCannotWrite = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "%1 に書き込めませんでした");
const char *const kFailed = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "基準点で変換できませんでした");
const char *const kAxisValues = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "x: %1  y: %2");
const char *const kAutoAxes = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "軸を自動検出");
const char *const kProposed = QT_TRANSLATE_NOOP("perimo::ReferenceDialog",
    "軸を自動検出しました (ずれ %1 画素)。点と値を確かめ、違っていれば動かすか直してください");
const char *const kNoAxes = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "軸を自動検出できませんでした (%1)");
const char *const kStopped = QT_TRANSLATE_NOOP("perimo::ReferenceDialog", "中止されました");

const QString kNames[4]
    = { QStringLiteral("X1"), QStringLiteral("X2"), QStringLiteral("Y1"), QStringLiteral("Y2") };
const char *const kObjectNames[4] = { "X1", "X2", "Y1", "Y2" };

QString sizeText(int value)
{
    return QString::number(value);
}

// Three significant digits are what one pixel can tell.
QString pixelSizeText(double size, bool log)
{
    return log ? QStringLiteral("×%1").arg(size, 0, 'g', 4) : QString::number(size, 'g', 3);
}

// A value as wide as most axis values, so that a typed value and the placeholder show whole.
const char *const kWideValue = "-1234.5678";

// Keeps a box at least as wide as each of the texts needs, with its frame and margins; a layout
// short of room would otherwise squeeze the box to a sliver.
void makeRoomFor(QLineEdit *box, const QStringList &texts)
{
    const QFontMetrics fm = box->fontMetrics();
    int widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, fm.horizontalAdvance(text));
    const QMargins margins = box->textMargins();
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth
        = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    // A line edit keeps 2 pixels on either side of its text.
    const QSize contents(widest + 4 + margins.left() + margins.right(), fm.height());
    box->setMinimumWidth(box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, box).width());
}

// How sure a label's reading is: agreeing with its axis and read with Tesseract's confidence of 80 or
// more (green), agreeing but less sure (orange), or left out of the fit (red).
QColor confidenceColour(const FoundLabel &label)
{
    if (!label.inlier)
        return QColor(220, 0, 0);
    return label.confidence >= 80 ? QColor(0, 160, 60) : QColor(240, 140, 0);
}

} // namespace

// One proposal of 軸を自動検出: the points, the values and the log choices set at once, undone at once.
class ReferenceDialog::ProposalChange : public QUndoCommand
{
public:
    ProposalChange(ReferenceDialog *dialog, Proposal before, Proposal after)
        : m_dialog(dialog)
        , m_before(std::move(before))
        , m_after(std::move(after))
    { }

    void undo() override { apply(m_before); }
    void redo() override { apply(m_after); }

private:
    void apply(const Proposal &proposal)
    {
        if (!m_dialog) {
            setObsolete(true);
            return;
        }
        m_dialog->setProposal(proposal);
    }

    QPointer<ReferenceDialog> m_dialog;
    Proposal m_before;
    Proposal m_after;
};

// One placing, drag or run of arrow-key nudges of the reference points. A step whose window was
// closed since has nothing to set and leaves the stack when reached.
class ReferenceDialog::PointsChange : public QUndoCommand
{
public:
    PointsChange(ReferenceDialog *dialog, Placed before, Placed after, int nudged)
        : m_dialog(dialog)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_nudged(nudged)
    { }

    void undo() override { apply(m_before); }
    void redo() override { apply(m_after); }
    int id() const override { return m_nudged >= 0 ? kNudgeId : -1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const PointsChange *>(other);
        if (next->m_nudged != m_nudged || next->m_dialog != m_dialog)
            return false;
        m_after = next->m_after;
        return true;
    }

private:
    static constexpr int kNudgeId = 0x5245; // any number of this program's own
    void apply(const Placed &placed)
    {
        if (!m_dialog) {
            setObsolete(true);
            return;
        }
        m_dialog->setPlaced(placed);
    }

    QPointer<ReferenceDialog> m_dialog;
    Placed m_before;
    Placed m_after;
    int m_nudged;
};

ReferenceDialog::ReferenceDialog(QWidget *owner, AppContext &context, CurrentImage &image, WindowHub &hub)
    : QWidget(owner, Qt::Window)
    , m_context(context)
    , m_image(image)
    , m_hub(hub)
{
    setObjectName(QStringLiteral("ReferenceDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_trace = new TraceExportCommand(this, m_context, m_image);
    buildControls();
    loadStored();
    m_hub.whenPictureOpened(this, [this] { pictureOpened(); });
    // Esc runs 閉じる, as every other window's Esc runs its キャンセル or close.
    new WindowKeys(this, [this] { closeButton->click(); });
    new KeepOnScreen(this);
    // 元に戻す and やり直し from this window too, with the main window's keys; a value box being edited
    // keeps them for its text.
    const auto undoKeys = [this](const QList<QKeySequence> &keys, void (QUndoStack::*step)()) {
        auto *act = new QAction(this);
        act->setShortcuts(keys);
        act->setShortcutContext(Qt::WindowShortcut);
        connect(act, &QAction::triggered, this, [this, step] { (m_hub.undoStack().*step)(); });
        addAction(act);
    };
    undoKeys({ QKeySequence(Qt::CTRL | Qt::Key_Z) }, &QUndoStack::undo);
    undoKeys({ QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) },
        &QUndoStack::redo);
    // Beside the preview whose points it places, clear of the main window: never over either.
    new OpensBeside(this, [this] {
        QList<QRect> windows;
        if (const Form2 *preview = m_hub.previewWindow(); preview && preview->isVisible())
            windows << preview->frameGeometry();
        if (const QWidget *owner = parentWidget(); owner && owner->isVisible())
            windows << owner->window()->frameGeometry();
        return windows;
    });
}

ReferenceDialog::~ReferenceDialog()
{
    detach();
}

void ReferenceDialog::buildControls()
{
    auto *grid = new QGridLayout(this);
    for (int i = 0; i < 4; ++i) {
        const QString name = QString::fromLatin1(kObjectNames[i]);
        place[i] = new QPushButton(this);
        place[i]->setObjectName(QStringLiteral("place") + name);
        place[i]->setCheckable(true);
        position[i] = new QLabel(this);
        position[i]->setObjectName(QStringLiteral("position") + name);
        position[i]->setMinimumWidth(90);
        value[i] = new QLineEdit(this);
        value[i]->setObjectName(QStringLiteral("value") + name);
        grid->addWidget(place[i], i, 0);
        grid->addWidget(position[i], i, 1);
        grid->addWidget(value[i], i, 2);
        connect(place[i], &QPushButton::clicked, this, [this, i] { place_Click(i); });
        connect(value[i], &QLineEdit::textChanged, this, [this] { showResolution(); });
    }
    logX = new QCheckBox(this);
    logX->setObjectName(QStringLiteral("logX"));
    logY = new QCheckBox(this);
    logY->setObjectName(QStringLiteral("logY"));
    grid->addWidget(logX, 1, 3);
    grid->addWidget(logY, 3, 3);
    connect(logX, &QCheckBox::toggled, this, [this] { showResolution(); });
    connect(logY, &QCheckBox::toggled, this, [this] { showResolution(); });

    resolution = new QLabel(this);
    resolution->setObjectName(QStringLiteral("resolution"));
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("status"));
    status->setWordWrap(true);
    grid->addWidget(resolution, 4, 0, 1, 4);
    grid->addWidget(status, 5, 0, 1, 4);

    auto *buttons = new QHBoxLayout;
    convertAveraged = new QPushButton(this);
    convertAveraged->setObjectName(QStringLiteral("convertAveraged"));
    convertRaw = new QPushButton(this);
    convertRaw->setObjectName(QStringLiteral("convertRaw"));
    traceButton = new QPushButton(this);
    traceButton->setObjectName(QStringLiteral("traceButton"));
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    autoAxes = new QPushButton(this);
    autoAxes->setObjectName(QStringLiteral("autoAxes"));
    grid->addWidget(autoAxes, 0, 3);
    connect(autoAxes, &QPushButton::clicked, this, [this] { autoAxes_Click(); });
    buttons->addWidget(convertAveraged);
    buttons->addWidget(convertRaw);
    buttons->addWidget(traceButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    grid->addLayout(buttons, 6, 0, 1, 4);
    connect(convertAveraged, &QPushButton::clicked, this, [this] { convertAveraged_Click(); });
    connect(convertRaw, &QPushButton::clicked, this, [this] { convertRaw_Click(); });
    connect(traceButton, &QPushButton::clicked, this, [this] { traceButton_Click(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
    new EnterChain(this, { value[0], value[1], value[2], value[3] }, convertAveraged);
    retranslateUi();
}

void ReferenceDialog::retranslateUi()
{
    setWindowTitle(tr(kCaption));
    for (int i = 0; i < 4; ++i) {
        place[i]->setText(tr(kPlace).arg(kNames[i]));
        value[i]->setAccessibleName(tr(kValue).arg(kNames[i]));
        value[i]->setPlaceholderText(tr(kValue).arg(kNames[i]));
        makeRoomFor(value[i], { value[i]->placeholderText(), QString::fromLatin1(kWideValue) });
    }
    logX->setText(tr(kLogX));
    logY->setText(tr(kLogY));
    convertAveraged->setText(tr(kConvert));
    convertRaw->setText(tr(kConvertRaw));
    traceButton->setText(tr(kTrace));
    closeButton->setText(tr(kClose));
    autoAxes->setText(tr(kAutoAxes));
    showPoints();
    setActive(m_active);
}

void ReferenceDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // A language whose boxes need more room widens the window; back in a language that fits the
        // size it had before, the window takes that size again.
        const QSize was = size();
        m_changingLanguage = true;
        retranslateUi();
        m_changingLanguage = false;
        layout()->activate();
        if (size() != was) {
            m_sizeBeforeLanguage
                = std::pair(m_sizeBeforeLanguage ? m_sizeBeforeLanguage->first : was, size());
        } else if (m_sizeBeforeLanguage && was == m_sizeBeforeLanguage->second) {
            const QSize before = m_sizeBeforeLanguage->first;
            resize(before.expandedTo(minimumSize()));
            if (size() == before)
                m_sizeBeforeLanguage.reset();
        }
    }
    QWidget::changeEvent(event);
}

void ReferenceDialog::showEvent(QShowEvent *event)
{
    attach();
    // Qt sizes a window whose text wraps before the boxes' minimum widths widen it; the wrapped
    // hint then needs the height of the width the window really has.
    const int wrapped = layout()->totalHeightForWidth(width());
    if (wrapped > height())
        resize(width(), wrapped);
    QWidget::showEvent(event);
}

void ReferenceDialog::hideEvent(QHideEvent *event)
{
    setActive(-1);
    m_selected = -1;
    detach();
    QWidget::hideEvent(event);
}

std::optional<QSize> ReferenceDialog::pictureSize() const
{
    if (!m_image.picture || m_image.pictureStale)
        return std::nullopt;
    return QSize(m_image.picture->width(), m_image.picture->height());
}

void ReferenceDialog::loadStored()
{
    const std::optional<StoredCalibration> stored = readStoredCalibration(m_context.folder);
    if (!stored)
        return;
    const QSize storedSize(stored->width, stored->height);
    const std::optional<QSize> now = pictureSize();
    if (now && *now != storedSize) {
        // The values belong to the other picture's axes, so none is offered beside 未配置. The window
        // says so on its status line; a message box would repeat the one the new picture brought.
        if (!m_notice)
            m_notice = [storedSize, size = *now] {
                return tr(kStoredDoesNotFit)
                    .arg(sizeText(storedSize.width()), sizeText(storedSize.height()), sizeText(size.width()),
                        sizeText(size.height()));
            };
        showStatus();
        return;
    }
    for (int i = 0; i < 4; ++i)
        value[i]->setText(QString::fromStdString(stored->values[static_cast<std::size_t>(i)]));
    logX->setChecked(stored->xLog);
    logY->setChecked(stored->yLog);
    // With no picture open the stored points still convert the point file of the last scan; the
    // next picture opened is checked against their size.
    for (std::size_t i = 0; i < 4; ++i)
        m_points[i] = stored->points[i];
    m_pointsSize = storedSize;
    showPoints();
}

void ReferenceDialog::pictureOpened()
{
    if (isVisible())
        attach();
    m_found.reset();
    const std::optional<QSize> now = pictureSize();
    if (!now)
        return;
    // What the status line said was about the picture before.
    m_notice = nullptr;
    const bool placed
        = std::any_of(m_points.begin(), m_points.end(), [](const auto &p) { return p.has_value(); });
    if (placed && m_pointsSize && *m_pointsSize != *now) {
        const QSize was = *m_pointsSize;
        m_notice = [was, size = *now] {
            return tr(kPictureDoesNotFit)
                .arg(sizeText(was.width()), sizeText(was.height()), sizeText(size.width()),
                    sizeText(size.height()));
        };
        m_points = {};
        m_pointsSize.reset();
        m_selected = -1;
        // Their values were read off the other picture's axes: left beside 未配置 they would be taken
        // for this one's.
        for (QLineEdit *box : value)
            box->clear();
        showPoints();
        m_context.prompts.message(m_notice());
    }
    // Without points of its own, the window takes those kept for pictures of this size.
    if (std::none_of(m_points.begin(), m_points.end(), [](const auto &p) { return p.has_value(); })) {
        const std::optional<StoredCalibration> stored = readStoredCalibration(m_context.folder);
        if (stored && QSize(stored->width, stored->height) == *now)
            m_notice = nullptr;
        loadStored();
    }
    showStatus();
}

void ReferenceDialog::takeStored()
{
    setActive(-1);
    m_selected = -1;
    m_found.reset();
    m_notice = nullptr;
    m_points = {};
    m_pointsSize.reset();
    for (QLineEdit *box : value)
        box->clear();
    loadStored();
    showPoints();
    showStatus();
}

void ReferenceDialog::attach()
{
    Form2 *preview = m_hub.previewWindow();
    PictureView *view = preview ? &preview->pictureView() : nullptr;
    if (view != m_view)
        detach();
    m_view = view;
    m_preview = preview;
    if (!m_view)
        return;
    m_view->addOverlay(this);
    preview->axisText = [this](QPoint pixel) { return axisTextAt(pixel); };
    if (m_active >= 0)
        m_view->setTool(this);
}

void ReferenceDialog::detach()
{
    if (m_preview) {
        m_preview->axisText = nullptr;
        if (m_active >= 0)
            m_preview->endPlacing();
        m_preview->updateStatus();
    }
    m_preview = nullptr;
    if (!m_view)
        return;
    m_view->clearTool(this);
    m_view->removeOverlay(this);
    m_view = nullptr;
}

QString ReferenceDialog::axisTextAt(QPoint pixel) const
{
    QString problem;
    const std::optional<ReferencePoints> r = typedPoints(problem);
    if (!r || refusalOf(*r))
        return {};
    const AxisValues at
        = AxisCalibration(*r).atPixel({ static_cast<double>(pixel.x()), static_cast<double>(pixel.y()) });
    return tr(kAxisValues).arg(QString::number(at.x, 'g', 6), QString::number(at.y, 'g', 6));
}

void ReferenceDialog::place_Click(int which)
{
    trap(m_context.prompts, tr(kFailed), [&] {
        if (which == m_active) {
            setActive(-1);
            return;
        }
        attach();
        if (!m_view || !pictureSize()) {
            setActive(-1);
            m_context.prompts.message(tr(kOpenPicture));
            return;
        }
        setActive(which);
    });
}

void ReferenceDialog::setActive(int which)
{
    const int was = m_active;
    m_active = which;
    for (int i = 0; i < 4; ++i)
        place[i]->setChecked(i == which);
    if (m_view) {
        if (which >= 0)
            m_view->setTool(this);
        else
            m_view->clearTool(this);
        m_view->updateOverlays();
    }
    // The preview's tool bar shows the point being placed as the tool now in use.
    if (m_preview) {
        if (which >= 0)
            m_preview->showPlacing(kNames[which], [this] { setActive(-1); });
        else if (was >= 0)
            m_preview->endPlacing();
    }
    showStatus();
}

void ReferenceDialog::showStatus()
{
    if (m_active >= 0)
        status->setText(tr(kPlacing).arg(kNames[m_active]));
    else
        status->setText(m_notice ? m_notice() : tr(kStart));
    // A longer text wraps onto more lines than the window has room for: it grows to show them whole.
    if (isVisible() && !m_changingLanguage) {
        layout()->activate();
        const int wrapped = layout()->totalHeightForWidth(width());
        if (wrapped > height())
            resize(width(), wrapped);
    }
}

void ReferenceDialog::movePoint(int which, QPoint pixel)
{
    if (which < 0)
        return;
    if (const std::optional<QSize> now = pictureSize()) {
        // Points placed on another picture are not mixed with points on this one.
        if (m_pointsSize && *m_pointsSize != *now)
            m_points = {};
        m_pointsSize = *now;
    }
    m_points[static_cast<std::size_t>(which)] = PlacedPoint { pixel.x(), pixel.y() };
    m_selected = which;
    m_notice = nullptr;
    showPoints();
}

PictureTool *ReferenceDialog::grabAt(QPoint pixel, double zoom)
{
    // Within the mark's ring on the screen; the nearest point when marks overlap.
    constexpr double kReach = 6;
    m_grabbed = -1;
    double nearest = kReach;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!m_points[i])
            continue;
        const double distance
            = std::hypot(pixel.x() - m_points[i]->column, pixel.y() - m_points[i]->row) * zoom;
        if (distance <= nearest) {
            nearest = distance;
            m_grabbed = static_cast<int>(i);
            m_grabOffset = QPoint(m_points[i]->column, m_points[i]->row) - pixel;
        }
    }
    return m_grabbed >= 0 ? this : nullptr;
}

void ReferenceDialog::setPlaced(const Placed &placed)
{
    m_points = placed.points;
    m_pointsSize = placed.size;
    m_notice = nullptr;
    showPoints();
    showStatus();
}

ReferenceDialog::Proposal ReferenceDialog::proposal() const
{
    Proposal p;
    p.placed = placed();
    for (std::size_t i = 0; i < 4; ++i)
        p.values[i] = value[i]->text();
    p.xLog = logX->isChecked();
    p.yLog = logY->isChecked();
    p.found = m_found;
    return p;
}

void ReferenceDialog::setProposal(const Proposal &proposal)
{
    for (std::size_t i = 0; i < 4; ++i)
        value[i]->setText(proposal.values[i]);
    logX->setChecked(proposal.xLog);
    logY->setChecked(proposal.yLog);
    // What was read on another picture is not drawn over this one.
    m_found = proposal.placed.size && proposal.placed.size == pictureSize() ? proposal.found : nullptr;
    setPlaced(proposal.placed);
}

void ReferenceDialog::autoAxes_Click()
{
    // One search at a time: a second request while one runs finds its progress window.
    if (m_axesTask.raiseRunning())
        return;
    trap(m_context.prompts, tr(kFailed), [&] {
        setActive(-1);
        attach();
        const std::optional<QSize> now = pictureSize();
        if (!now) {
            m_context.prompts.message(tr(kOpenPicture));
            return;
        }
        // What the search reads, as it stood when asked: events run while it works.
        const std::shared_ptr<const Picture> held = m_image.picture;
        FoundAxes found;
        std::optional<AxisFindingError> notFound;
        const TrapEnd end = m_axesTask.run(
            this, m_context, Form4::Task::Axes, tr(kFailed), tr(kStopped), [&](const WorkProgress &progress) {
                try {
                    found = findAxes(*held, progress);
                } catch (const AxisFindingError &e) {
                    notFound = e;
                }
            });
        // Stopped, closed meanwhile, or another picture opened: nothing is proposed.
        if (end != TrapEnd::Done || m_closeAfterTask || m_image.picture != held || pictureSize() != now)
            return;
        if (notFound) {
            const AxisFindingError &e = *notFound;
            m_found.reset();
            if (m_view)
                m_view->updateOverlays();
            m_notice = [reason = e.reason()] {
                return tr(kNoAxes).arg(QCoreApplication::translate("perimo::core", reason));
            };
            showStatus();
            m_context.prompts.message(m_notice());
            return;
        }
        const Proposal before = proposal();
        Proposal after;
        const ReferencePoints &r = found.points;
        const PixelPoint at[4] = { r.x1, r.x2, r.y1, r.y2 };
        const double values[4] = { r.x1Value, r.x2Value, r.y1Value, r.y2Value };
        for (std::size_t i = 0; i < 4; ++i) {
            // Held on the picture: a point on its last row or column stays there.
            const int column = std::clamp(static_cast<int>(std::lround(at[i].column)), 0, now->width() - 1);
            const int row = std::clamp(static_cast<int>(std::lround(at[i].row)), 0, now->height() - 1);
            after.placed.points[i] = PlacedPoint { column, row };
            after.values[i] = QString::number(values[i], 'g', 12);
        }
        after.placed.size = *now;
        after.xLog = r.xScale == AxisScale::Log10;
        after.yLog = r.yScale == AxisScale::Log10;
        after.found = std::make_shared<const FoundAxes>(std::move(found));
        m_selected = -1;
        m_hub.undoStack().push(new ProposalChange(this, before, after));
        m_notice = [residual = after.found->residualPx] {
            return tr(kProposed).arg(QString::number(residual, 'g', 2));
        };
        showStatus();
    });
    closeIfAsked();
}

void ReferenceDialog::recordMove(const Placed &before, int nudged)
{
    if (before == placed())
        return;
    m_hub.undoStack().push(new PointsChange(this, before, placed(), nudged));
}

void ReferenceDialog::pressed(QPoint pixel)
{
    m_beforePress = placed();
    if (m_active >= 0)
        movePoint(m_active, pixel);
}

void ReferenceDialog::dragged(QPoint pixel)
{
    if (m_active >= 0)
        movePoint(m_active, pixel);
    else if (m_grabbed >= 0 && m_view)
        movePoint(m_grabbed, m_view->heldInside(pixel + m_grabOffset));
}

void ReferenceDialog::released(QPoint pixel)
{
    dragged(pixel);
    m_grabbed = -1;
    if (m_beforePress)
        recordMove(*std::exchange(m_beforePress, std::nullopt));
    // A placed point lets its button go, so the next press picks a colour again.
    if (m_active >= 0)
        setActive(-1);
}

bool ReferenceDialog::keyPressed(QKeyEvent *event)
{
    const int which = m_active >= 0 ? m_active : m_selected;
    if (which < 0 || !m_points[static_cast<std::size_t>(which)] || !m_view)
        return false;
    QPoint at(
        m_points[static_cast<std::size_t>(which)]->column, m_points[static_cast<std::size_t>(which)]->row);
    switch (event->key()) {
    case Qt::Key_Left:
        at.rx() -= 1;
        break;
    case Qt::Key_Right:
        at.rx() += 1;
        break;
    case Qt::Key_Up:
        at.ry() -= 1;
        break;
    case Qt::Key_Down:
        at.ry() += 1;
        break;
    default:
        return false;
    }
    const Placed before = placed();
    movePoint(which, m_view->heldInside(at));
    recordMove(before, which);
    return true;
}

void ReferenceDialog::showPoints()
{
    for (std::size_t i = 0; i < 4; ++i) {
        const std::optional<PlacedPoint> &p = m_points[i];
        position[i]->setText(p ? QStringLiteral("(%1, %2)").arg(p->column).arg(p->row) : tr(kNotPlaced));
    }
    if (m_view)
        m_view->updateOverlays();
    showResolution();
}

void ReferenceDialog::paintFound(QPainter &painter, const QTransform &toWidget) const
{
    const FoundAxes &f = *m_found;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // The ticks read: short marks across each axis line.
    painter.setPen(QPen(QColor(0, 120, 220), 1));
    for (double t : f.x.ticks)
        painter.drawLine(
            toWidget.map(QPointF(t + 0.5, f.x.line - 3)), toWidget.map(QPointF(t + 0.5, f.x.line + 4)));
    for (double t : f.y.ticks)
        painter.drawLine(
            toWidget.map(QPointF(f.y.line - 3, t + 0.5)), toWidget.map(QPointF(f.y.line + 4, t + 0.5)));
    // The labels: a box around each in its confidence's colour, with the text read above it.
    QFont font = painter.font();
    font.setPointSizeF(std::max(6.0, font.pointSizeF() * 0.8));
    painter.setFont(font);
    for (const FoundAxis *axis : { &f.x, &f.y })
        for (const FoundLabel &l : axis->labels) {
            const QRectF box = toWidget.mapRect(
                QRectF(QPointF(l.box.left, l.box.top), QPointF(l.box.right + 1, l.box.bottom + 1)));
            const QColor colour = confidenceColour(l);
            painter.setPen(QPen(colour, 1, l.inlier ? Qt::SolidLine : Qt::DashLine));
            painter.drawRect(box.adjusted(-1, -1, 1, 1));
            painter.drawText(box.topLeft() + QPointF(0, -3), QString::fromStdString(l.text));
        }
    painter.restore();
}

void ReferenceDialog::paintOverlay(QPainter &painter, const QTransform &toWidget)
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_found)
        paintFound(painter, toWidget);
    const auto centre = [&](std::size_t i) {
        return toWidget.map(QPointF(m_points[i]->column + 0.5, m_points[i]->row + 0.5));
    };
    // The axes first, so the marks lie over them.
    for (std::size_t first : { std::size_t { 0 }, std::size_t { 2 } }) {
        if (m_points[first] && m_points[first + 1]) {
            painter.setPen(QPen(QColor(255, 255, 255, 200), 3));
            painter.drawLine(centre(first), centre(first + 1));
            painter.setPen(QPen(QColor(200, 0, 120), 1, Qt::DashLine));
            painter.drawLine(centre(first), centre(first + 1));
        }
    }
    // The surface the picture is drawn on, which is as large as the picture at its zoom.
    const QRectF surface(painter.window());
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    for (std::size_t i = 0; i < 4; ++i) {
        if (!m_points[i])
            continue;
        const QPointF c = centre(i);
        const bool active
            = static_cast<int>(i) == m_active || (m_active < 0 && static_cast<int>(i) == m_selected);
        const QColor colour = active ? QColor(255, 0, 0) : QColor(200, 0, 120);
        const double arm = 9;
        for (const auto &[pen, width] : { std::pair { QColor(Qt::white), 3.0 }, std::pair { colour, 1.0 } }) {
            painter.setPen(QPen(pen, width));
            painter.drawLine(c - QPointF(arm, 0), c - QPointF(2, 0));
            painter.drawLine(c + QPointF(2, 0), c + QPointF(arm, 0));
            painter.drawLine(c - QPointF(0, arm), c - QPointF(0, 2));
            painter.drawLine(c + QPointF(0, 2), c + QPointF(0, arm));
            painter.drawEllipse(c, arm - 3, arm - 3);
        }
        // The name beside the mark, with a white edge so it reads on any colour: below it for X1 and
        // X2, above it for Y1 and Y2, so points on the axes' corner keep both names readable. Where
        // that side would leave the picture the name goes to the other one, so it is never cut off.
        QPainterPath text;
        text.addText(QPointF(), font, kNames[i]);
        const QRectF box = text.boundingRect();
        const double below = arm + 12;
        const double above = -arm + 2;
        double down = i < 2 ? below : above;
        if (c.y() + down + box.bottom() > surface.bottom())
            down = above;
        else if (c.y() + down + box.top() < surface.top())
            down = below;
        double across = arm + 2;
        if (c.x() + across + box.right() > surface.right())
            across = -arm - 2 - box.right();
        text.translate(c + QPointF(across, down));
        painter.setPen(QPen(Qt::white, 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(text);
        painter.fillPath(text, colour);
    }
}

std::optional<ReferencePoints> ReferenceDialog::typedPoints(QString &problem) const
{
    ReferencePoints r;
    PixelPoint *at[4] = { &r.x1, &r.x2, &r.y1, &r.y2 };
    double *values[4] = { &r.x1Value, &r.x2Value, &r.y1Value, &r.y2Value };
    for (std::size_t i = 0; i < 4; ++i) {
        if (!m_points[i]) {
            problem = tr(kPlaceFirst).arg(kNames[i]);
            return std::nullopt;
        }
        *at[i] = { static_cast<double>(m_points[i]->column), static_cast<double>(m_points[i]->row) };
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string text = value[i]->text().toStdString();
        if (trimBlanks(text).empty()) {
            problem = tr(kEnterValue).arg(kNames[i]);
            return std::nullopt;
        }
        if (!trapSilently([&] { *values[i] = parseNumber(text); })) {
            problem = tr(kNotNumber).arg(kNames[i]);
            return std::nullopt;
        }
    }
    r.xScale = logX->isChecked() ? AxisScale::Log10 : AxisScale::Linear;
    r.yScale = logY->isChecked() ? AxisScale::Log10 : AxisScale::Linear;
    return r;
}

QString ReferenceDialog::refusalText(const CalibrationRefusal &refusal) const
{
    const int first = static_cast<int>(refusal.point) & ~1; // X1 or Y1: the axis of the point
    switch (refusal.problem) {
    case CalibrationProblem::CoincidentPoints:
        return tr(kSamePoints).arg(kNames[first], kNames[first + 1]);
    case CalibrationProblem::EqualValues:
        return tr(kSameValues).arg(kNames[first], kNames[first + 1]);
    case CalibrationProblem::ParallelAxes:
        return tr(kParallel);
    case CalibrationProblem::LogNotPositive:
        return tr(kLogNotPositive).arg(kNames[static_cast<int>(refusal.point)]);
    case CalibrationProblem::NotFinite:
        break;
    }
    return tr(kTooLarge).arg(kNames[static_cast<int>(refusal.point)]);
}

void ReferenceDialog::showResolution()
{
    if (m_preview)
        m_preview->updateStatus();
    QString problem;
    const std::optional<ReferencePoints> r = typedPoints(problem);
    if (!r) {
        resolution->setText(tr(kNoResolution));
        return;
    }
    // Points that cannot fix a map say why at once, before 変換 is pressed.
    if (const std::optional<CalibrationRefusal> refusal = refusalOf(*r)) {
        resolution->setText(refusalText(*refusal));
        return;
    }
    const AxisValues size = AxisCalibration(*r).perPixel();
    resolution->setText(tr(kResolution)
                            .arg(pixelSizeText(size.x, r->xScale == AxisScale::Log10),
                                pixelSizeText(size.y, r->yScale == AxisScale::Log10)));
}

std::optional<AxisCalibration> ReferenceDialog::checkedCalibration()
{
    QString problem;
    const std::optional<ReferencePoints> r = typedPoints(problem);
    if (!r) {
        m_context.prompts.message(problem);
        return std::nullopt;
    }
    if (const std::optional<CalibrationRefusal> refusal = refusalOf(*r)) {
        m_context.prompts.message(refusalText(*refusal));
        return std::nullopt;
    }
    return AxisCalibration(*r);
}

void ReferenceDialog::convertAveraged_Click()
{
    convert(true);
}

void ReferenceDialog::convertRaw_Click()
{
    convert(false);
}

std::optional<std::pair<AxisCalibration, QSize>> ReferenceDialog::keptCalibration()
{
    const std::optional<QSize> now = pictureSize();
    if (now && m_pointsSize && *now != *m_pointsSize) {
        m_context.prompts.message(tr(kPictureDoesNotFit)
                                      .arg(sizeText(m_pointsSize->width()), sizeText(m_pointsSize->height()),
                                          sizeText(now->width()), sizeText(now->height())));
        return std::nullopt;
    }
    const std::optional<AxisCalibration> calibration = checkedCalibration();
    if (!calibration)
        return std::nullopt;
    const QSize size = m_pointsSize ? *m_pointsSize : now.value_or(QSize());
    StoredCalibration stored;
    stored.width = size.width();
    stored.height = size.height();
    for (std::size_t i = 0; i < 4; ++i) {
        stored.points[i] = *m_points[i];
        stored.values[i] = value[i]->text().toStdString();
    }
    stored.xLog = logX->isChecked();
    stored.yLog = logY->isChecked();
    if (!trap(m_context.prompts, tr(kCannotStore), [&] { storeCalibration(m_context.folder, stored); }))
        return std::nullopt;
    return std::pair { *calibration, size };
}

void ReferenceDialog::traceButton_Click()
{
    // The points checked and kept as 変換 keeps them; the trace then reads them from PM.ini.
    trap(m_context.prompts, tr(kFailed), [&] {
        if (keptCalibration())
            m_trace->m_trace_Click();
    });
    closeIfAsked();
}

void ReferenceDialog::closeIfAsked()
{
    // (The other task may still run: closing then waits for it too.)
    if (std::exchange(m_closeAfterTask, false))
        close();
}

void ReferenceDialog::closeEvent(QCloseEvent *event)
{
    // The trace and the axes' search run from this window, which closing would delete under them:
    // closing stops them (as their 中止 does), and the window closes once they have.
    if (m_trace->running() || m_axesTask.running()) {
        m_trace->stop();
        m_axesTask.stop();
        m_closeAfterTask = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void ReferenceDialog::convert(bool averaged)
{
    trap(m_context.prompts, tr(kFailed), [&] {
        const std::optional<std::pair<AxisCalibration, QSize>> kept = keptCalibration();
        if (!kept)
            return;
        const AxisCalibration *calibration = &kept->first;
        const QSize size = kept->second;
        if (!pointFileTaken(m_context))
            return;

        std::optional<Kekka> rows;
        if (averaged) {
            rows = loadAndAverage(m_context, tr(kNoPoints), tr(kCannotAverage));
        } else {
            PointTable table;
            if (!trap(m_context.prompts, tr(kNoPoints),
                    [&] { table = loadPoints(pointFilePath(m_context.folder)); }))
                return;
            trap(m_context.prompts, tr(kCannotRead), [&] { rows = pointPositions(table); });
        }
        if (!rows)
            return;
        if (!trap(m_context.prompts, tr(kResultTooLarge), [&] {
                convertTable(
                    *rows, ReferenceCalibration { calibration->points(), size.height() }, m_context.twips);
            }))
            return;
        aimAt(CommonDialog1, m_image);
        CommonDialog1.Flags = kAskingCsvFlags;
        exportThroughDialog(
            m_context.prompts, CommonDialog1,
            [](const QString &chosen) { return tr(kCannotWrite).arg(chosen); },
            [&](const std::filesystem::path &target) { writeTableExport(target, m_context.folder, *rows); });
    });
}

} // namespace perimo
