// Form3 (設定): the scan's target colour, its tolerances and the scan density.
#pragma once

#include "ui/qt_app_context.h"
#include "ui/qt_window_hub.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QLabel;

namespace perimo {

class Form3 : public QWidget
{
    Q_OBJECT

public:
    // Created hidden, with the six boxes already filled from PM.ini; no density is selected.
    Form3(QWidget *owner, AppContext &context, WindowHub &hub);

    QLabel *Label1 = nullptr; // Red
    QLabel *Label2 = nullptr; // Green
    QLabel *Label3 = nullptr; // Blue
    QLabel *Label4 = nullptr; // ±
    QLabel *Label5 = nullptr; // ±
    QLabel *Label6 = nullptr; // ±
    QLineEdit *Text1 = nullptr; // Red
    QLineEdit *Text2 = nullptr; // Red_Range
    QLineEdit *Text3 = nullptr; // Green
    QLineEdit *Text4 = nullptr; // Green_Range
    QLineEdit *Text5 = nullptr; // Blue
    QLineEdit *Text6 = nullptr; // Blue_Range
    QGroupBox *Frame1 = nullptr; // スキャン密度
    QRadioButton *Option1 = nullptr; // 低
    QRadioButton *Option2 = nullptr; // 並
    QRadioButton *Option3 = nullptr; // 高
    QPushButton *Command1 = nullptr; // 適用
    QPushButton *Command2 = nullptr; // キャンセル
    // Beyond the original dialog, above the boxes where it left room:
    QCheckBox *Check1 = nullptr; // 色差で比べる: the L*a*b* rule, ± then holding the one ΔE
    QPushButton *Command3 = nullptr; // 自動: the tolerance found in the picture shown

    void Command1_Click();
    void Command2_Click();
    // Finds the largest tolerance that keeps the stored colour apart from the picture's others, by the
    // rule chosen, and stores it as the three ranges at once, so the match overlay shows it. True when
    // one was found; otherwise a message says why.
    bool Command3_Click();

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildControls();
    // Every caption from the window's text table, in the language now chosen.
    void retranslateUi();
    // Fills the six boxes from PM.ini: on creation, on every repaint and inside キャンセル.
    void loadStep();
    // With the L*a*b* rule the three ranges are one ΔE: the green and blue boxes follow the red one.
    void showRule();

    AppContext &m_context;
    WindowHub &m_hub;
};

} // namespace perimo
