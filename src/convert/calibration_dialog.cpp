// Form6: the axis range boxes and the 変換 chain.
#include "convert/calibration_dialog.h"

#include "image/preview_window.h"
#include "project/digitisation.h"
#include "settings/pm_ini.h"
#include "settings/pm_ini_schema.h"
#include "ui/qt_trap.h"
#include "ui/qt_window_support.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <utility>

namespace perimo {

namespace {

// The window's texts, marked for Qt's translation tools and translated where they are used.
const char *const kCaption = QT_TRANSLATE_NOOP("perimo::Form6", "座標変換");
// The captions pair with the labels in retranslateUi: x_min, x_max, y_min, y_max for Label1 to
// Label4.
const char *const kXMin = QT_TRANSLATE_NOOP("perimo::Form6", "x_min =");
const char *const kXMax = QT_TRANSLATE_NOOP("perimo::Form6", "x_max =");
const char *const kYMin = QT_TRANSLATE_NOOP("perimo::Form6", "y_min　=");
const char *const kYMax = QT_TRANSLATE_NOOP("perimo::Form6", "y_max =");
const char *const kConvert = QT_TRANSLATE_NOOP("perimo::Form6", "変換");
const char *const kCancel = QT_TRANSLATE_NOOP("perimo::Form6", "キャンセル");
const char *const kEnterValues = QT_TRANSLATE_NOOP("perimo::Form6", "値を入力してください");
// The numbered messages tell the failing step: 6-1 for the 変換 handler as a whole, 6-2 for the
// conversion, 6-4 and 6-5 for loading and averaging, 6-6 for the export.
const char *const kHandlerFailed = QT_TRANSLATE_NOOP("perimo::Form6", "エラー発生(6-1)");
const char *const kConversionFailed = QT_TRANSLATE_NOOP("perimo::Form6", "エラー発生(6-2)");
const char *const kLoadFailed = QT_TRANSLATE_NOOP("perimo::Form6", "エラー発生(6-4)　点がありませんでした");
const char *const kAverageFailed = QT_TRANSLATE_NOOP("perimo::Form6", "エラー発生(6-5)");
const char *const kExportFailed = QT_TRANSLATE_NOOP("perimo::Form6", "エラー発生(6-6)");

} // namespace

// The controls must exist before Form6_Load, which writes into the four boxes straight away.
Form6::Form6(QWidget *owner, AppContext &context, WindowHub &hub)
    : QWidget(owner, Qt::Window)
    , m_context(context)
    , m_hub(hub)
{
    setObjectName(QStringLiteral("Form6"));
    // Closing this window destroys it; outt and Command2_Click hide it instead, so the object and
    // its boxes stay for the next use.
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    Form6_Load();
    // Every repaint brings back the stored values, replacing edits not stored with 変換.
    new RepaintWatcher(this, [this] { trapSilently([this] { Form6_Load(); }); });
    new WindowKeys(this, [this] { Command2->click(); });
    new KeepOnScreen(this);
    // While the preview is up, beside the main window and clear of the preview; else where designed.
    new OpensBeside(this, [this] {
        // An empty list means there is nothing to stand beside. Both windows must be visible
        // before either rectangle is added, the main window's first.
        QList<QRect> windows;
        if (const Form2 *preview = m_hub.previewWindow(); preview && preview->isVisible())
            if (const QWidget *owner = parentWidget(); owner && owner->isVisible())
                windows << owner->window()->frameGeometry() << preview->frameGeometry();
        return windows;
    });
}

// Positions and sizes are in twips and turned into pixels by the context's scale: at 15 twips per
// pixel a label of 855 by 375 is 57 by 25 pixels. The labels and buttons get no text here until
// retranslateUi runs at the end.
void Form6::buildControls()
{
    const TwipsPerPixel &t = m_context.twips;
    const QFont font = msPGothic(11.25);
    auto label = [&](const char *name, int left, int top) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(font);
        placeTwips(l, t, left, top, 855, 375);
        return l;
    };
    // Takes the label as well, because retranslateUi later finds each box through its label's
    // buddy to learn how much room the caption has.
    auto box = [&](const char *name, const QString &accessible, QLabel *buddy, int left, int top) {
        auto *b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(font);
        b->setAccessibleName(accessible);
        buddy->setBuddy(b);
        placeTwips(b, t, left, top, 1095, 375);
        return b;
    };
    Label1 = label("Label1", 240, 360);
    Text1 = box("Text1", QStringLiteral("x_min"), Label1, 1200, 360);
    Label2 = label("Label2", 2400, 360);
    Text2 = box("Text2", QStringLiteral("x_max"), Label2, 3360, 360);
    Label3 = label("Label3", 240, 1200);
    Text3 = box("Text3", QStringLiteral("y_min"), Label3, 1200, 1200);
    Label4 = label("Label4", 2400, 1200);
    Text4 = box("Text4", QStringLiteral("y_max"), Label4, 3360, 1200);

    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    placeTwips(Command1, t, 360, 1920, 1695, 615);
    Command2 = new QPushButton(this);
    Command2->setObjectName(QStringLiteral("Command2"));
    placeTwips(Command2, t, 2640, 1920, 1695, 615);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    new EnterChain(this, { Text1, Text2, Text3, Text4 }, Command1);
    // Each call links one pair, so they run in the order of the chain: the four boxes, then 変換,
    // then キャンセル.
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, Text4);
    setTabOrder(Text4, Command1);
    setTabOrder(Command1, Command2);

    sizeTwips(this, t, 4680, 3090);
    move(t.pixelsX(5175), t.pixelsY(3405));
    retranslateUi();
}

// Runs once from buildControls and again on each language change, so it has to give the same
// result however often it is called.
void Form6::retranslateUi()
{
    setWindowTitle(tr(kCaption));
    const std::pair<QLabel *, const char *> labels[]
        = { { Label1, kXMin }, { Label2, kXMax }, { Label3, kYMin }, { Label4, kYMax } };
    for (const auto &[label, text] : labels) {
        label->setText(tr(text));
        // The width goes back to the designed one on every pass, so the fit starts from the same
        // place whichever language was shown before. The room for the caption ends 4 pixels short
        // of the box: at 15 twips per pixel Label1 starts at 16 and Text1 at 80, which leaves 60.
        label->resize(m_context.twips.pixelsX(855), label->height());
        // The substitute Gothic sets the full-width space of "y_min　=" wider than the design's face.
        fitBlanks(label, label->buddy()->x() - label->x() - 4);
    }
    Command1->setText(tr(kConvert));
    Command2->setText(tr(kCancel));
}

void Form6::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

// Overwrites whatever is in the boxes, so a typed value survives only once Command1_Click has
// stored it.
void Form6::Form6_Load()
{
    // The boxes stand in the order of kExtentKeys, the same order in which Command1_Click writes
    // them; changing one side alone would swap the axis limits.
    QLineEdit *boxes[4] = { Text1, Text2, Text3, Text4 };
    const std::vector<std::string> values = iniGetAll(
        m_context.folder, pmIni::kExtentSection, { pmIni::kExtentKeys.begin(), pmIni::kExtentKeys.end() });
    for (std::size_t i = 0; i < 4; ++i)
        boxes[i]->setText(QString::fromStdString(values[i]));
}

// Each step ends the handler when it fails, and later steps rely on the earlier ones. The range is
// stored before the point file is looked at, so it is kept even when loading, conversion or export
// then fails.
void Form6::Command1_Click()
{
    trap(m_context.prompts, tr(kHandlerFailed), [this] {
        // The box texts, read once: stored, then parsed by the conversion.
        const std::string texts[4] = { Text1->text().toStdString(), Text2->text().toStdString(),
            Text3->text().toStdString(), Text4->text().toStdString() };
        // Only emptiness is tested, and before anything is written: one empty box leaves all four
        // stored values as they were. Text that is no number passes here and is stored too.
        for (const std::string &text : texts) {
            if (text.empty()) {
                m_context.prompts.message(tr(kEnterValues));
                return;
            }
        }
        // One write for the four: a failure stores none of them and is this handler's error.
        ProfileEntries entries;
        for (std::size_t i = 0; i < 4; ++i)
            entries.emplace_back(pmIni::kExtentKeys[i], texts[i]);
        iniPutAll(m_context.folder, pmIni::kExtentSection, entries);

        if (!pointFileTaken(m_context))
            return;
        // An empty result ends the handler here, before anything is converted; the two texts keep
        // a missing point apart from a failed average.
        std::optional<Kekka> kekka = loadAndAverage(m_context, tr(kLoadFailed), tr(kAverageFailed));
        if (!kekka)
            return;
        const Calibration extent = ExtentCalibration { { texts[0], texts[1], texts[2], texts[3] } };
        // A trap of its own gives a failed conversion its own message instead of the handler's
        // general one. The rows are changed in place, so a failure part way can leave them half
        // converted; returning here keeps such a table from being written.
        if (!trap(m_context.prompts, tr(kConversionFailed),
                [&] { convertTable(*kekka, extent, m_context.twips); }))
            return;
        outt(*kekka);
    });
}

void Form6::outt(const Kekka &kekka)
{
    aimAt(CommonDialog3, m_hub.currentImage());
    // The table is written only through the callback, once there is a target path. It captures
    // kekka by reference, which holds because the table outlives this call.
    const ExportOutcome outcome = exportThroughDialog(m_context.prompts, CommonDialog3, tr(kExportFailed),
        [&](const std::filesystem::path &target) { writeTableExport(target, m_context.folder, kekka); });
    // A failed write leaves the dialog open with its values, so the user can try again; every
    // other outcome goes on to the main window.
    if (outcome == ExportOutcome::Failed)
        return;
    hide();
    m_hub.showMainWindow();
}

void Form6::Command2_Click()
{
    trapSilently([this] {
        m_hub.showMainWindow();
        // The window is only hidden, so the boxes are put back to the stored values and abandoned
        // edits do not linger. Nothing is written to PM.ini here.
        Form6_Load();
        hide();
    });
}

} // namespace perimo
