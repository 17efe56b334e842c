// frmAbout: the program's title, version, release date and contact line.
#pragma once

#include "common/twips.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace perimo {

class frmAbout : public QWidget
{
    Q_OBJECT

public:
    frmAbout(QWidget *owner, const TwipsPerPixel &twips);

    QLabel *picIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDescription = nullptr;
    QWidget *Line1 = nullptr;
    QLabel *lblDisclaimer = nullptr;
    QPushButton *cmdOK = nullptr;

    // OK, Enter and Esc: closes and destroys the window.
    void cmdOK_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void frmAbout_Load();
    // Every caption from the window's text table, in the language now chosen.
    void retranslateUi();
};

} // namespace perimo
