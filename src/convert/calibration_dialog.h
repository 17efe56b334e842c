// Form6 (座標変換): maps the averaged curve onto the axis range the user types in.
#pragma once

#include "points/averaging.h"
#include "points/export_command_steps.h"
#include "ui/qt_app_context.h"
#include "ui/qt_window_hub.h"

#include <QWidget>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace perimo {

class Form6 : public QWidget
{
    Q_OBJECT

public:
    Form6(QWidget *owner, AppContext &context, WindowHub &hub);

    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr; // x_min
    QLabel *Label2 = nullptr;
    QLineEdit *Text2 = nullptr; // x_max
    QLabel *Label3 = nullptr;
    QLineEdit *Text3 = nullptr; // y_min
    QLabel *Label4 = nullptr;
    QLineEdit *Text4 = nullptr; // y_max
    QPushButton *Command1 = nullptr; // 変換
    QPushButton *Command2 = nullptr; // キャンセル
    // The converted export's own save dialog.
    SaveDialog CommonDialog3;

    // 変換: check, store, then load and average, convert (keisan3) and write (outt).
    void Command1_Click();
    // キャンセル
    void Command2_Click();
    // The converted export; hides this dialog and shows the main window unless the write failed.
    void outt(const Kekka &kekka);

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildControls();
    // Every caption from the window's text table, in the language now chosen.
    void retranslateUi();
    // The load step: the four boxes filled from PM.ini (on creation, every repaint and キャンセル).
    void Form6_Load();

    AppContext &m_context;
    WindowHub &m_hub;
};

} // namespace perimo
