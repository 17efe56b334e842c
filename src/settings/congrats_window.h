// Form5 (おめでと～～): the congratulation window that 適用 shows when red, green and blue are all 77.
#pragma once

#include "common/twips.h"

#include <QWidget>

class QLabel;

namespace perimo {

class Form5 : public QWidget
{
    Q_OBJECT // found among the main window's children by type

public:
    Form5(QWidget *owner, const TwipsPerPixel &twips);

    // Shows the one congratulation window of `owner`, creating it when none is open.
    static Form5 &showFor(QWidget *owner, const TwipsPerPixel &twips);

    QLabel *Label1 = nullptr;

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Every caption from the window's text table, in the language now chosen.
    void retranslateUi();
};

} // namespace perimo
