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
    // `dataFolder`: where PM.ini and temp.te_ live, named in the window's tooltip; a user data folder
    // (a build made for installing) is named in a line of its own below the contact line too.
    frmAbout(QWidget *owner, const TwipsPerPixel &twips, const QString &dataFolder = {},
        bool userDataFolder = false);

    QLabel *picIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDescription = nullptr;
    QWidget *Line1 = nullptr;
    QLabel *lblDisclaimer = nullptr;
    QPushButton *cmdOK = nullptr;
    QLabel *lblFolder = nullptr; // only for a user data folder

    // OK, Enter and Esc: closes and destroys the window.
    void cmdOK_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void frmAbout_Load();
    // Every caption from the window's text table, in the language now chosen.
    void retranslateUi();

    QString m_dataFolder;
};

} // namespace perimo
