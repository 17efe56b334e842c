// Form3 (設定): the scan's target colour, its tolerances and the scan density.
#pragma once

#include "common/app_context.h"
#include "common/window_hub.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QLabel;

namespace perimo {

class Form3 : public QWidget
{
public:
    Form3(QWidget *owner, AppContext &context, WindowHub &hub);

    QLineEdit *Text1 = nullptr; // Red
    QLineEdit *Text2 = nullptr; // Red_Range
    QLineEdit *Text3 = nullptr; // Green
    QLineEdit *Text4 = nullptr; // Green_Range
    QLineEdit *Text5 = nullptr; // Blue
    QLineEdit *Text6 = nullptr; // Blue_Range
    QRadioButton *Option1 = nullptr; // 低
    QRadioButton *Option2 = nullptr; // 並
    QRadioButton *Option3 = nullptr; // 高
    QPushButton *Command1 = nullptr; // 適用
    QPushButton *Command2 = nullptr; // キャンセル

private:
    AppContext &m_context;
    WindowHub &m_hub;
};

} // namespace perimo
