// frmAbout: built in code from the design twips.
#include "about/about_window.h"

#include "ui/qt_window_support.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace perimo {

namespace {

const QString kAppTitle = QStringLiteral("ペリモ");
constexpr int kMajor = 1;
constexpr int kMinor = 1;
constexpr int kRevision = 0;
// The blanks push the credit onto the label's second line.
const QString kDescription = QStringLiteral("2004.1.17                    By ペリモ開発チーム");
const QString kContact = QStringLiteral("E-mail            perimo@example.org");

} // namespace

frmAbout::frmAbout(QWidget *owner, const TwipsPerPixel &twips)
    : QWidget(owner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    const TwipsPerPixel &t = twips;

    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(programIcon().pixmap(32, 32));
    picIcon->move(t.pixelsX(240), t.pixelsY(240));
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

    lblDescription = new QLabel(kDescription, this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDescription->setPalette(black);
    placeTwips(lblDescription, t, 1320, 1200, 1845, 450);

    Line1 = new QWidget(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setAutoFillBackground(true);
    QPalette grey = Line1->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    Line1->setPalette(grey);
    Line1->setGeometry(t.pixelsX(120), t.pixelsY(1800), t.pixelsX(3600 - 120), 1);

    lblDisclaimer = new QLabel(kContact, this);
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->setAlignment(Qt::AlignCenter);
    lblDisclaimer->setPalette(black);
    QFont small = lblDisclaimer->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    lblDisclaimer->setFont(small);
    placeTwips(lblDisclaimer, t, 255, 2040, 1830, 345);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    placeTwips(cmdOK, t, 2280, 2040, 1380, 345);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    setFixedSize(t.pixelsX(3825), t.pixelsY(2550));
    frmAbout_Load();
    cmdOK->setFocus();
}

void frmAbout::frmAbout_Load()
{
    setWindowTitle(kAppTitle + QStringLiteral("のﾊﾞｰｼﾞｮﾝ情報"));
    lblVersion->setText(QStringLiteral("ﾊﾞｰｼﾞｮﾝ %1.%2.%3").arg(kMajor).arg(kMinor).arg(kRevision));
    lblTitle->setText(kAppTitle);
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
        cmdOK->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace perimo
