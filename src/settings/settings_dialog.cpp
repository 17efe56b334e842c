// Form3: the six colour boxes backed by PM.ini, the density options, 適用 and キャンセル.
#include "settings/settings_dialog.h"

#include "colour/printed_colour.h"
#include "common/colour.h"
#include "common/errors.h"
#include "common/number_text.h"
#include "image/preview_window.h"
#include "project/current_image.h"
#include "settings/congrats_window.h"
#include "settings/pm_ini.h"
#include "settings/pm_ini_schema.h"
#include "ui/qt_trap.h"
#include "ui/qt_window_support.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>
#include <array>
#include <utility>

namespace perimo {

namespace {

// The window's texts, marked for Qt's translation tools and translated where they are used.
const char *const kCaption = QT_TRANSLATE_NOOP("perimo::Form3", "設定");
const char *const kRed = QT_TRANSLATE_NOOP("perimo::Form3", "Red");
const char *const kGreen = QT_TRANSLATE_NOOP("perimo::Form3", "Green");
const char *const kBlue = QT_TRANSLATE_NOOP("perimo::Form3", "Blue");
const char *const kRange = QT_TRANSLATE_NOOP("perimo::Form3", "±");
const char *const kDensity = QT_TRANSLATE_NOOP("perimo::Form3", "スキャン密度");
const char *const kLow = QT_TRANSLATE_NOOP("perimo::Form3", "低");
const char *const kNormal = QT_TRANSLATE_NOOP("perimo::Form3", "並");
const char *const kHigh = QT_TRANSLATE_NOOP("perimo::Form3", "高");
const char *const kApply = QT_TRANSLATE_NOOP("perimo::Form3", "適用");
const char *const kCancel = QT_TRANSLATE_NOOP("perimo::Form3", "キャンセル");
const char *const kEnterValues = QT_TRANSLATE_NOOP("perimo::Form3", "値を入力してください");
const char *const kApplyFailed = QT_TRANSLATE_NOOP("perimo::Form3", "エラー発生(3-1)");
const char *const kLabRule = QT_TRANSLATE_NOOP("perimo::Form3", "色差で比べる(&L)");
const char *const kLabRuleHint = QT_TRANSLATE_NOOP(
    "perimo::Form3", "R,G,B ごとの範囲ではなく、L*a*b* の色差 ΔE 1976 で比べます。± には色差を1つ入れます");
const char *const kAuto = QT_TRANSLATE_NOOP("perimo::Form3", "自動(&A)");
const char *const kAutoHint = QT_TRANSLATE_NOOP("perimo::Form3",
    "開いている画像で、この色を背景やほかの色と分けられる一番広い許容範囲を探して保存します");
const char *const kNoPicture
    = QT_TRANSLATE_NOOP("perimo::Form3", "許容範囲を探す画像がありません。画像を開いてください");
const char *const kNoTolerance = QT_TRANSLATE_NOOP("perimo::Form3", "許容範囲を決められません (%1)");
const char *const kNoToleranceStored
    = QT_TRANSLATE_NOOP("perimo::Form3", "PM.ini に許容範囲を保存できませんでした");

// The boxes in load and store order with their keys.
struct BoxKey
{
    QLineEdit *Form3::*box;
    std::string_view key;
};
constexpr std::array<BoxKey, 6> kBoxKeys { { { &Form3::Text1, pmIni::kRed },
    { &Form3::Text2, pmIni::kRedRange }, { &Form3::Text3, pmIni::kGreen },
    { &Form3::Text4, pmIni::kGreenRange }, { &Form3::Text5, pmIni::kBlue },
    { &Form3::Text6, pmIni::kBlueRange } } };

// A core failure's reason in the language chosen, after its subject.
QString reasonOf(const Error &error)
{
    const QString reason = QCoreApplication::translate("perimo::core", error.reason());
    return error.subject().empty() ? reason
                                   : QString::fromStdString(error.subject()) + QStringLiteral(": ") + reason;
}

} // namespace

Form3::Form3(QWidget *owner, AppContext &context, WindowHub &hub)
    : QWidget(owner, Qt::Window)
    , m_context(context)
    , m_hub(hub)
{
    setObjectName(QStringLiteral("Form3"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(programIcon());
    move(context.twips.pixelsX(8550), context.twips.pixelsY(2340));
    sizeTwips(this, context.twips, 3825, 3585);
    buildControls();

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    // The rule holds for the next scan the moment it is chosen, as the density does.
    connect(Check1, &QCheckBox::toggled, this, [this](bool lab) {
        m_hub.currentImage().firstCurveMatch = lab ? MatchRule::Lab : MatchRule::Box;
        showRule();
        m_hub.scanSettingsChanged();
    });
    connect(Text2, &QLineEdit::textChanged, this, [this] { showRule(); });
    // The window's Paint: every exposure refills the boxes, replacing what was typed and not stored.
    new RepaintWatcher(this, [this] { loadStep(); });
    new WindowKeys(this, [this] { Command2->click(); });
    new KeepOnScreen(this);
    // While the preview is up, beside the main window and clear of the preview; else where designed.
    new OpensBeside(this, [this] {
        QList<QRect> windows;
        if (const Form2 *preview = m_hub.previewWindow(); preview && preview->isVisible())
            if (const QWidget *owner = parentWidget(); owner && owner->isVisible())
                windows << owner->window()->frameGeometry() << preview->frameGeometry();
        return windows;
    });
    loadStep();
}

void Form3::buildControls()
{
    const TwipsPerPixel &t = m_context.twips;
    const QFont font = msPGothic(11.25);

    auto label = [&](const char *name, int left, int top, int width, int height) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(font);
        placeTwips(l, t, left, top, width, height);
        return l;
    };
    // The design texts are replaced by the stored values before the window is ever shown.
    auto box = [&](const char *name, const char *accessible, const char *design, int left, int top) {
        auto *b = new QLineEdit(QString::fromLatin1(design), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(QString::fromLatin1(accessible));
        b->setFont(font);
        placeTwips(b, t, left, top, 735, 330);
        return b;
    };
    Label1 = label("Label1", 480, 360, 735, 495);
    Text1 = box("Text1", "Red", "250", 1440, 360);
    Label4 = label("Label4", 2280, 360, 375, 375);
    Text2 = box("Text2", "Red_Range", "5", 2760, 360);
    Label2 = label("Label2", 480, 840, 735, 375);
    Text3 = box("Text3", "Green", "250", 1440, 840);
    Label5 = label("Label5", 2280, 840, 375, 255);
    Text4 = box("Text4", "Green_Range", "5", 2760, 840);
    Label3 = label("Label3", 480, 1320, 615, 255);
    Text5 = box("Text5", "Blue", "250", 1440, 1320);
    Label6 = label("Label6", 2280, 1320, 375, 375);
    Text6 = box("Text6", "Blue_Range", "5", 2760, 1320);
    Label1->setBuddy(Text1);
    Label2->setBuddy(Text3);
    Label3->setBuddy(Text5);
    // Each caption reads level with its box: centred on the box's height, whatever its own.
    const std::pair<QLabel *, QLineEdit *> rows[] = { { Label1, Text1 }, { Label4, Text2 }, { Label2, Text3 },
        { Label5, Text4 }, { Label3, Text5 }, { Label6, Text6 } };
    for (const auto &[caption, box] : rows)
        levelWith(caption, box);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // The frame line runs through the middle of its title, as on the desktop the program comes
    // from, so the options sit well inside the frame instead of against its top edge.
    Frame1->setStyleSheet(
        QStringLiteral("QGroupBox#Frame1 { border: 1px solid palette(mid); border-radius: 2px;"
                       " margin-top: 0.5em; }"
                       " QGroupBox#Frame1::title { subcontrol-origin: margin; left: 6px;"
                       " padding: 0px 2px; }"));
    placeTwips(Frame1, t, 360, 1920, 3135, 735);
    // Siblings in one frame: selecting one clears the others.
    auto option = [&](const char *name, int left) {
        auto *o = new QRadioButton(Frame1);
        o->setObjectName(QString::fromLatin1(name));
        placeTwips(o, t, left, 240, 495, 375);
        return o;
    };
    Option1 = option("Option1", 240);
    Option2 = option("Option2", 1260);
    Option3 = option("Option3", 2280);
    Option1->setFocusPolicy(Qt::ClickFocus);
    Option3->setFocusPolicy(Qt::ClickFocus);

    auto button = [&](const char *name, int left) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        placeTwips(b, t, left, 2880, 1335, 495);
        return b;
    };
    Command1 = button("Command1", 360);
    Command2 = button("Command2", 2160);

    // The strip above the three rows: the rule over the colours, 自動 over the ranges it fills.
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    placeTwips(Check1, t, 240, 30, 1920, 300);
    Command3 = new QPushButton(this);
    Command3->setObjectName(QStringLiteral("Command3"));
    placeTwips(Command3, t, 2280, 30, 1215, 300);
    new EnterChain(this, { Text1, Text3, Text5, Text2, Text4, Text6 }, Command1);

    // The density is one stop between the ranges and 適用, at whichever option is chosen.
    // The new controls are reached by their access keys, so the original's tab stops stay as they were.
    Check1->setFocusPolicy(Qt::ClickFocus);
    Command3->setFocusPolicy(Qt::ClickFocus);
    QWidget *const order[]
        = { Text1, Text3, Text5, Text2, Text4, Text6, Option1, Option2, Option3, Command1, Command2 };
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    retranslateUi();
}

void Form3::retranslateUi()
{
    setWindowTitle(tr(kCaption));
    Label1->setText(tr(kRed));
    Label2->setText(tr(kGreen));
    Label3->setText(tr(kBlue));
    for (QLabel *range : { Label4, Label5, Label6 })
        range->setText(tr(kRange));
    Frame1->setTitle(tr(kDensity));
    Option1->setText(tr(kLow));
    Option2->setText(tr(kNormal));
    Option3->setText(tr(kHigh));
    // An option is never narrower than its caption (a translated one may be longer than one letter).
    for (QRadioButton *option : { Option1, Option2, Option3 })
        widenToText(option, m_context.twips.pixelsX(495));
    Command1->setText(tr(kApply));
    Command2->setText(tr(kCancel));
    Check1->setText(tr(kLabRule));
    Check1->setToolTip(tr(kLabRuleHint));
    Command3->setText(tr(kAuto));
    Command3->setToolTip(tr(kAutoHint));
}

void Form3::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void Form3::loadStep()
{
    std::vector<std::string_view> keys;
    for (const BoxKey &entry : kBoxKeys)
        keys.emplace_back(entry.key);
    const std::vector<std::string> values = iniGetAll(m_context.folder, pmIni::kColourSection, keys);
    for (std::size_t i = 0; i < kBoxKeys.size(); ++i)
        (this->*kBoxKeys[i].box)->setText(QString::fromUtf8(values[i]));
    {
        // Shown as the scan reads it; nothing changes, so nothing is told.
        const QSignalBlocker quiet(Check1);
        Check1->setChecked(m_hub.currentImage().firstCurveMatch == MatchRule::Lab);
    }
    showRule();
}

void Form3::showRule()
{
    const bool lab = Check1->isChecked();
    for (QLineEdit *box : { Text4, Text6 }) {
        box->setEnabled(!lab);
        if (lab && box->text() != Text2->text())
            box->setText(Text2->text());
    }
}

bool Form3::Command3_Click()
{
    CurrentImage &image = m_hub.currentImage();
    if (!image.picture || image.pictureStale) {
        m_context.prompts.message(tr(kNoPicture));
        return false;
    }
    const MatchRule rule = image.firstCurveMatch;
    FoundTolerance found;
    std::int32_t colour = 0;
    bool steadied = false; // the colour stored gave way to the line's own
    std::array<std::string, 6> stored;
    try {
        // The colour as the scan reads it (the ranges, which it replaces, may not be set yet); the curves
        // added beside it are kept apart from it too.
        const std::vector<std::string> texts = iniGetAll(
            m_context.folder, pmIni::kColourSection, { pmIni::kRed, pmIni::kGreen, pmIni::kBlue });
        const std::string_view keys[] = { pmIni::kRed, pmIni::kGreen, pmIni::kBlue };
        int component[3] = {};
        for (std::size_t i = 0; i < 3; ++i) {
            double value = 0;
            try {
                value = floorNumber(texts[i]);
            } catch (const Error &e) {
                throw Error(e.reason(), std::string(keys[i]));
            }
            component[i] = static_cast<int>(std::clamp(value, 0.0, 255.0));
        }
        colour = colourValue(component[0], component[1], component[2]);
        // The pixel clicked for it, on this picture, gives way to the line's inked middle, as perimo-cli's
        // --pick does with a found tolerance: under the pointer an anti-aliased or JPEG line is washed out.
        if (const std::optional<PixelPoint> &at = image.colourClick) {
            const auto c = static_cast<int>(at->column), r = static_cast<int>(at->row);
            if (c < image.picture->width() && r < image.picture->height()
                && image.picture->pixel(c, r) == colour)
                if (const std::int32_t inked = pickedColour(*image.picture, c, r);
                    inked >= 0 && inked != colour) {
                    colour = inked;
                    steadied = true;
                }
        }
        std::vector<std::int32_t> others;
        for (const TraceCurve &curve : image.curves)
            if (curve.visible)
                others.push_back(colourValue(static_cast<int>(std::clamp(curve.targets.red, 0.0, 255.0)),
                    static_cast<int>(std::clamp(curve.targets.green, 0.0, 255.0)),
                    static_cast<int>(std::clamp(curve.targets.blue, 0.0, 255.0))));
        found = findTolerance(*image.picture, colour, rule, others, image.scanRegion);
    } catch (const Error &e) {
        m_context.prompts.message(tr(kNoTolerance).arg(reasonOf(e)));
        return false;
    } catch (const std::exception &) {
        m_context.prompts.message(tr(kNoTolerance).arg(QString()));
        return false;
    }
    // Found whole for the box and to 0.1 for ΔE, as the ranges hold it.
    const std::string text = numberText(found.tolerance);
    const bool written = trap(m_context.prompts, tr(kNoToleranceStored), [&] {
        const std::string red = std::to_string(getRed(colour)), green = std::to_string(getGreen(colour)),
                          blue = std::to_string(getBlue(colour));
        ProfileEntries entries { { pmIni::kRedRange, text }, { pmIni::kGreenRange, text },
            { pmIni::kBlueRange, text } };
        if (steadied)
            entries.insert(
                entries.end(), { { pmIni::kRed, red }, { pmIni::kGreen, green }, { pmIni::kBlue, blue } });
        iniPutAll(m_context.folder, pmIni::kColourSection, entries);
        std::vector<std::string_view> keys(pmIni::kTargetKeys.begin(), pmIni::kTargetKeys.end());
        const std::vector<std::string> texts = iniGetAll(m_context.folder, pmIni::kColourSection, keys);
        std::copy(texts.begin(), texts.end(), stored.begin());
    });
    if (!written)
        return false;
    image.foundTolerance = FoundToleranceMark { image.imagePath, image.picture->width(),
        image.picture->height(), rule, stored, found.tolerance };
    loadStep();
    m_hub.scanSettingsChanged();
    return true;
}

void Form3::Command1_Click()
{
    trap(m_context.prompts, tr(kApplyFailed), [this] {
        // The box texts, read once, in the order of kBoxKeys.
        std::array<std::string, kBoxKeys.size()> texts;
        for (std::size_t i = 0; i < kBoxKeys.size(); ++i)
            texts[i] = (this->*kBoxKeys[i].box)->text().toStdString();
        for (const std::string &text : texts) {
            if (text.empty()) {
                m_context.prompts.message(tr(kEnterValues));
                return;
            }
        }
        // One write for the six: a failure stores none of them and is this handler's error.
        ProfileEntries entries;
        for (std::size_t i = 0; i < kBoxKeys.size(); ++i)
            entries.emplace_back(kBoxKeys[i].key, texts[i]);
        iniPutAll(m_context.folder, pmIni::kColourSection, entries);
        m_hub.scanSettingsChanged();
        // Each value is parsed only when the ones before it were 77, so a later box may hold anything.
        const std::string &red = texts[0], &green = texts[2], &blue = texts[4];
        const bool lucky = parseNumber(red) == 77 && parseNumber(green) == 77 && parseNumber(blue) == 77;
        hide();
        m_hub.showMainWindow();
        // Shown after the main window is raised, so it is in front of it without a window manager too.
        // Form5 belongs to the main window, so closing this dialog leaves an open one alone.
        if (lucky)
            Form5::showFor(parentWidget() ? parentWidget() : this, m_context.twips);
    });
}

void Form3::Command2_Click()
{
    loadStep();
    hide();
}

} // namespace perimo
