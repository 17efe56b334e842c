// frmAbout: built in code from the design twips.
#include "about/about_window.h"

#include "common/version.h"
#include "ui/qt_window_support.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace perimo {

namespace {

// The window's texts, marked for Qt's translation tools and translated where they are used.
const char *const kAppTitle = QT_TRANSLATE_NOOP("perimo::frmAbout", "ペリモ");
// retranslateUi puts the translated title in place of %1, so a translation has to keep that mark.
const char *const kCaption = QT_TRANSLATE_NOOP("perimo::frmAbout", "%1のﾊﾞｰｼﾞｮﾝ情報");
// Three arg calls fill the marks in the order major, minor, patch; versions 2, 0 and 1 would read
// 2.0.1.
const char *const kVersion = QT_TRANSLATE_NOOP("perimo::frmAbout", "ﾊﾞｰｼﾞｮﾝ %1.%2.%3");
// The blanks push the credit onto the label's second line.
const char *const kDescription
    = QT_TRANSLATE_NOOP("perimo::frmAbout", "2004.1.17                    By ペリモ開発チーム");
const char *const kContact = QT_TRANSLATE_NOOP("perimo::frmAbout", "E-mail            perimo@example.org");
const char *const kOK = QT_TRANSLATE_NOOP("perimo::frmAbout", "OK");
const char *const kFolder = QT_TRANSLATE_NOOP("perimo::frmAbout", "設定と点のファイルの場所: %1");

} // namespace

// The constructor makes each label without its text and places it in twips, and frmAbout_Load
// fills the texts at the end. At 15 twips to the pixel, a left edge of 1320 lies 88 pixels in.
frmAbout::frmAbout(QWidget *owner, const TwipsPerPixel &twips, const QString &dataFolder, bool userDataFolder)
    : QWidget(owner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
    , m_dataFolder(dataFolder)
{
    setObjectName(QStringLiteral("frmAbout"));
    // Closing also deletes the window, so a pointer kept to it does not outlast close().
    setAttribute(Qt::WA_DeleteOnClose);
    // One face for every text, so the half-width katakana of ﾊﾞｰｼﾞｮﾝ is not set in another fallback.
    setFont(msPGothic(font().pointSizeF()));
    const TwipsPerPixel &t = twips;

    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(programIcon().pixmap(32, 32));
    picIcon->move(t.pixelsX(240), t.pixelsY(240));
    // The label takes its size from the pixmap, so this has to follow setPixmap.
    picIcon->adjustSize();

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = msPGothic(14);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setPalette(black);
    placeTwips(lblTitle, t, 1320, 240, 1605, 480);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    placeTwips(lblVersion, t, 1320, 720, 1605, 225);

    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDescription->setPalette(black);
    placeTwips(lblDescription, t, 1320, 1200, 1845, 450);

    Line1 = new QWidget(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    // A plain QWidget paints no background of its own; with this set, the palette's Window colour
    // below fills it and shows as a line.
    Line1->setAutoFillBackground(true);
    QPalette grey = Line1->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    Line1->setPalette(grey);
    // The line runs from 120 to 3600 twips and stays one pixel high at any screen scale.
    Line1->setGeometry(t.pixelsX(120), t.pixelsY(1800), t.pixelsX(3600 - 120), 1);

    lblDisclaimer = new QLabel(this);
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->setAlignment(Qt::AlignCenter);
    lblDisclaimer->setPalette(black);
    // Four fifths of the size the label inherits, so 10 points become 8. The folder line below
    // uses the same font.
    QFont small = lblDisclaimer->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    lblDisclaimer->setFont(small);
    placeTwips(lblDisclaimer, t, 255, 2040, 1830, 345);

    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    placeTwips(cmdOK, t, 2280, 2040, 1380, 345);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    int height = 2550;
    if (userDataFolder) {
        // Only the build made for installing keeps the files away from the program, so only there
        // does the window grow to say where.
        lblFolder = new QLabel(this);
        lblFolder->setObjectName(QStringLiteral("lblFolder"));
        lblFolder->setWordWrap(true);
        lblFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lblFolder->setFont(small);
        lblFolder->setPalette(black);
        placeTwips(lblFolder, t, 255, 2520, 3405, 450);
        // The window grows from 2550 to 3030 twips. The folder label ends at 2520 + 450 = 2970,
        // which leaves 60 below it.
        height += 480;
    }
    setFixedSize(t.pixelsX(3825), t.pixelsY(height));
    // This comes after the folder label is made, because retranslateUi writes only to a label that
    // exists by then.
    frmAbout_Load();
    cmdOK->setFocus();
    new KeepOnScreen(this);
}

void frmAbout::frmAbout_Load()
{
    retranslateUi();
}

// Runs once at load and again at each language change, so it sets every text from its source and
// never builds on the text now shown.
void frmAbout::retranslateUi()
{
    const QString title = tr(kAppTitle);
    setWindowTitle(tr(kCaption).arg(title));
    lblVersion->setText(tr(kVersion).arg(kVersionMajor).arg(kVersionMinor).arg(kVersionPatch));
    lblTitle->setText(title);
    lblDescription->setText(tr(kDescription));
    lblDisclaimer->setText(tr(kContact));
    cmdOK->setText(tr(kOK));
    if (!m_dataFolder.isEmpty())
        setToolTip(tr(kFolder).arg(m_dataFolder));
    // Null unless the constructor was told of a user data folder; the tooltip above needs only a
    // folder name.
    if (lblFolder)
        lblFolder->setText(tr(kFolder).arg(m_dataFolder));
}

void frmAbout::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void frmAbout::cmdOK_Click()
{
    close();
}

void frmAbout::keyPressEvent(QKeyEvent *event)
{
    // OK is both the default and the cancel button.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // The keys go through the button's clicked signal, so they and the mouse end in the same
        // cmdOK_Click.
        cmdOK->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace perimo
