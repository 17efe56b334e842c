// Form4: the progress window, built from its design twips.
#include "scan/progress_window.h"

#include "scan/colour_scan.h"
#include "ui/qt_window_support.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace perimo {

namespace {
// The window's texts, marked for Qt's translation tools and translated where they are used.
const char *const kCaption = QT_TRANSLATE_NOOP("perimo::Form4", "スキャン中");
const char *const kTraceCaption = QT_TRANSLATE_NOOP("perimo::Form4", "トレース中");
const char *const kMarkersCaption = QT_TRANSLATE_NOOP("perimo::Form4", "マーカー検索中");
const char *const kAxesCaption = QT_TRANSLATE_NOOP("perimo::Form4", "軸を検出中");
const char *const kPoints = QT_TRANSLATE_NOOP("perimo::Form4", "Points");
const char *const kStop = QT_TRANSLATE_NOOP("perimo::Form4", "中止");
const char *const kScanRunning
    = QT_TRANSLATE_NOOP("perimo::Form4", "スキャンの最中です。スキャンが終わってから選び直してください");

// Pixels kept between a text and its neighbour or the window's edge.
constexpr int kGap = 3;

// About one frame of the screen: progress within a frame is only noted.
constexpr qint64 kFrameMs = 16;
// The largest bar maximum; longer column ends are scaled down to it.
constexpr double kBarLimit = 1e9;
// The bar's steps for a task other than the scan: one a pixel for the widest bar a screen shows.
constexpr float kTaskSteps = 10000;
} // namespace

Form4::Form4(QWidget *owner, const TwipsPerPixel &twips, bool &stopFlag)
    : QWidget(owner, Qt::Window)
    , m_stopFlag(stopFlag)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Form4"));
    setWindowIcon(programIcon());
    sizeTwips(this, twips, 3255, 2310);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    placeTwips(ProgressBar1, twips, 120, 120, 3015, 495);

    Label2 = new QLabel(QStringLiteral("         "), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(msPGothic(11.25));
    placeTwips(Label2, twips, 120, 960, 1455, 255);

    Label3 = new QLabel(QStringLiteral("0"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(msPGothic(11.25));
    Label3->setAlignment(Qt::AlignRight | Qt::AlignTop);
    placeTwips(Label3, twips, 1800, 960, 615, 375);

    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setFont(msPGothic(12));
    placeTwips(Label4, twips, 2520, 960, 735, 375);

    // The substitute Gothic sets digits wider than the design's face: the count grows to the left to
    // hold a count past the point limit, and the position takes the room up to the count.
    const int countRight = Label3->geometry().right();
    const int countWidth
        = std::max(Label3->width(), Label3->fontMetrics().horizontalAdvance(QStringLiteral("50001")) + 1);
    Label3->setGeometry(countRight + 1 - countWidth, Label3->y(), countWidth, Label3->height());
    Label2->resize(std::max(Label2->width(), Label3->x() - kGap - Label2->x()), Label2->height());
    // Fixed sizes: a new text then asks no layout pass of the window.
    for (QLabel *label : { Label2, Label3, Label4 })
        label->setFixedSize(label->size());

    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    placeTwips(Command1, twips, 960, 1560, 1335, 615);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // Esc asks what 中止 asks.
    new WindowKeys(this, [this] { Command1_Click(); });
    new KeepOnScreen(this);
    // Beside the main window and clear of the preview, not over either (a desktop without a window
    // manager would put it over the main window's corner).
    new OpensBeside(this, [this] {
        QList<QRect> windows;
        if (const QWidget *owner = parentWidget(); owner && owner->isVisible())
            windows << owner->window()->frameGeometry();
        return windows;
    });
    retranslateUi();
}

void Form4::retranslateUi()
{
    setWindowTitle(tr(m_task == Task::Trace ? kTraceCaption
            : m_task == Task::Markers       ? kMarkersCaption
            : m_task == Task::Axes          ? kAxesCaption
                                            : kCaption));
    Label4->setText(tr(kPoints));
    keepTextInside(Label4, kGap);
    Command1->setText(tr(kStop));
}

void Form4::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void Form4::Command1_Click()
{
    m_stopFlag = true;
}

void Form4::startProgress(float maximum)
{
    // An empty range would turn the bar into a busy indicator; it shows as an empty bar instead.
    const double top = std::max(0.0, static_cast<double>(maximum));
    m_barScale = top > kBarLimit ? kBarLimit / top : 1.0;
    m_barMaximum = std::max(1, static_cast<int>(std::lround(top * m_barScale)));
    ProgressBar1->setValue(0);
    ProgressBar1->setMinimum(0);
    ProgressBar1->setMaximum(m_barMaximum);
    m_shownFill = 0;
}

void Form4::showProgress(float x, double columnEnd, std::int32_t points)
{
    m_pendingX = x;
    m_pendingEnd = columnEnd;
    m_pendingPoints = points;
    m_pending = true;
    // Updates come every few microseconds; the window takes them at the screen's pace.
    if (m_frame.isValid() && m_frame.elapsed() < kFrameMs)
        return;
    m_frame.start();
    applyPending();
}

void Form4::applyPending()
{
    m_pending = false;
    const double scaled
        = std::clamp(static_cast<double>(m_pendingX) * m_barScale, 0.0, static_cast<double>(m_barMaximum));
    // Set only when the filled width changes by a pixel, and painted with the next pending events
    // rather than at once.
    const long fill = std::lround(scaled / m_barMaximum * ProgressBar1->width());
    if (fill != m_shownFill) {
        ProgressBar1->setUpdatesEnabled(false);
        ProgressBar1->setValue(static_cast<int>(std::lround(scaled)));
        ProgressBar1->setUpdatesEnabled(true);
        m_shownFill = fill;
    }
    if (!m_positionShown || m_pendingX != m_shownX || m_pendingEnd != m_shownEnd) {
        // (A task other than the scan shows its share done, in whole per cent.)
        Label2->setText(m_task == Task::Scan
                ? QString::fromStdString(progressText(m_pendingX, m_pendingEnd))
                : QStringLiteral("%1 %").arg(std::floor(100.0 * m_pendingX / kTaskSteps)));
        m_shownX = m_pendingX;
        m_shownEnd = m_pendingEnd;
        m_positionShown = true;
    }
    showPoints(m_pendingPoints);
}

void Form4::showPoints(std::int32_t points)
{
    if (points > 0 && points != m_shownPoints) {
        Label3->setText(QString::number(points));
        m_shownPoints = points;
    }
}

void Form4::startTask(Task task)
{
    m_task = task;
    const bool scan = task == Task::Scan;
    Label3->setVisible(scan);
    Label4->setVisible(scan);
    // A task's window keeps the user's input while it runs, so that no other work starts inside it;
    // the scan's leaves every window usable.
    setWindowModality(scan ? Qt::NonModal : Qt::ApplicationModal);
    if (!scan) {
        startProgress(kTaskSteps);
        // The share done goes where the scan's position would.
        m_pendingEnd = -1;
        showShare(0);
    }
    retranslateUi();
}

void Form4::showShare(double done)
{
    showProgress(static_cast<float>(std::clamp(done, 0.0, 1.0) * kTaskSteps), -1, 0);
}

void Form4::settle()
{
    if (m_pending)
        applyPending();
    m_frame.invalidate();
}

void Form4::closeEvent(QCloseEvent *event)
{
    m_closed = true;
    // A task's window closed stops its work, as 中止 does; the scan's runs on without it.
    if (m_task != Task::Scan)
        m_stopFlag = true;
    event->accept();
}

} // namespace perimo

namespace perimo {

TaskProgress::TaskProgress(QWidget *owner, AppContext &context, Form4::Task task)
    : m_context(context)
{
    m_window = new Form4(owner, m_context.twips, m_stopFlag);
    m_window->startTask(task);
    show();
    // Between the desktop's frames the work goes on: nothing can change without events.
    m_progress = WorkProgress([this](double done) {
        if (!m_context.prompts.yieldDue())
            return true;
        if (Form4 *form = window())
            form->showShare(done);
        m_context.prompts.yield();
        return !m_stopFlag;
    });
}

void TaskProgress::show()
{
    // (Once closed, the window has stopped the work, which ends at its next check.)
    if (Form4 *form = window()) {
        form->show();
        form->raise();
    }
}

TaskProgress::~TaskProgress()
{
    if (m_window)
        m_window->close();
}

bool TaskProgress::refusedDuringScan(AppContext &context)
{
    if (!context.scanRunning)
        return false;
    context.prompts.message(QCoreApplication::translate("perimo::Form4", kScanRunning));
    return true;
}

Form4 *TaskProgress::window() const
{
    return m_window && !m_window->closedByUser() ? m_window.data() : nullptr;
}

void TaskProgress::settle()
{
    if (Form4 *form = window())
        form->settle();
}

} // namespace perimo
