// Form1 (ペリモ): the program's first window and hub; each button forwards to its subsystem.
#pragma once

#include "about/about_window.h"
#include "convert/calibration_dialog.h"
#include "convert/reference_dialog.h"
#include "project/current_image.h"
#include "scan/scan_settings.h"
#include "ui/qt_app_context.h"
#include "ui/qt_language.h"
#include "ui/qt_window_hub.h"

#include <QMainWindow>
#include <QPointer>
#include <QUndoStack>
#include <string>
#include <tuple>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;

namespace perimo {

class ColourScanCommand;
class ExportCommands;
class TraceExportCommand;
class MarkerExportCommand;
class Form3;
class ImageIntake;
class ProjectCommands;
class ViewCommands;

class Form1 : public QMainWindow, public WindowHub
{
    Q_OBJECT

public:
    // Creates the point file when it is missing and selects 並 in the settings dialog.
    explicit Form1(AppContext &context);
    ~Form1() override;

    Form3 &settingsDialog() override;
    void showSettingsDialog() override;
    void showMainWindow() override;
    Form2 *previewWindow() override;
    void whenPictureOpened(QObject *receiver, std::function<void()> callback) override;
    void scanSettingsChanged() override;
    void referencePointsReplaced() override;
    std::string picturePath() const override { return m_image.imagePath; }
    QUndoStack &undoStack() override { return m_undo; }
    ViewCommands &viewCommands() { return *m_viewCommands; }

    CurrentImage &currentImage() override { return m_image; }
    const ScanSettings &scanSettings() const { return m_scanSettings; }
    ImageIntake &imageIntake() { return *m_intake; }
    ColourScanCommand &colourScan() { return *m_scan; }
    Form6 *calibrationDialog() const { return m_calibration; }
    ReferenceDialog *referenceDialog() const { return m_reference; }
    frmAbout *aboutWindow() const { return m_about; }

    QLineEdit *Text1 = nullptr;
    QPushButton *Command1 = nullptr; // 画像
    QPushButton *Command4 = nullptr; // スキャン開始！
    QPushButton *Command2 = nullptr; // 出力
    QPushButton *Command5 = nullptr; // 平均化→出力
    QPushButton *Command6 = nullptr; // 平均化→座標変換→出力
    QPushButton *Command3 = nullptr; // 終了
    QMenu *m_file = nullptr;
    QAction *m_open = nullptr;
    QAction *m_openProject = nullptr; // プロジェクトを開く(&P)...
    QAction *m_saveProject = nullptr; // プロジェクトを保存(&V)... (Ctrl+S)
    QMenu *a = nullptr;
    QAction *m_save = nullptr;
    QAction *m_hei = nullptr;
    QAction *m_zahyou = nullptr;
    QAction *m_trace = nullptr; // トレースを出力(&T)...
    QAction *m_markers = nullptr; // マーカーを出力(&M)...
    QAction *m_close = nullptr;
    QMenu *m_edit = nullptr; // 編集(&E)
    QAction *m_undoAction = nullptr; // 元に戻す(&U)
    QAction *m_redoAction = nullptr; // やり直し(&R)
    QAction *m_deleteExclusion = nullptr; // 除外を消す(&D)
    QMenu *m_tool = nullptr;
    QAction *m_option = nullptr;
    QAction *m_axes = nullptr; // 基準点で変換(&A)...
    QMenu *m_language = nullptr; // Language / 言語
    QAction *m_japanese = nullptr; // 日本語
    QAction *m_english = nullptr; // English
    QMenu *m_view = nullptr; // 表示(&V)
    QAction *m_matchView = nullptr;
    QAction *m_resultView = nullptr;
    QAction *m_dragPicks = nullptr;
    QAction *m_dragArea = nullptr;
    QAction *m_dragExclusion = nullptr;
    QAction *m_clearRegion = nullptr;
    QAction *m_noLimit = nullptr; // 点の上限なし(&N), checkable
    QMenu *m_help = nullptr;
    QAction *m_ver = nullptr;

    void Command6_Click();
    void Command3_Click();
    void m_option_Click();
    void m_axes_Click();
    // 日本語 or English: applied to every window at once and stored in PM.ini.
    void m_language_Click(Language language);
    void m_ver_Click();
    // スキャン開始！, and the result overlay after it.
    void Command4_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    // Every caption from the window's text table, in the language now chosen.
    void retranslateUi();
    void Form1_Initialize();
    void Form1_Load();

    AppContext &m_context;
    CurrentImage m_image;
    // Every change made on the picture that 元に戻す takes back; its steps go before the windows do.
    QUndoStack m_undo;
    std::tuple<std::string, int, int> m_undoPicture; // the file and size its steps were made on
    ScanSettings m_scanSettings;
    ImageIntake *m_intake = nullptr;
    ColourScanCommand *m_scan = nullptr;
    ExportCommands *m_exports = nullptr;
    TraceExportCommand *m_traceExport = nullptr;
    MarkerExportCommand *m_markerExport = nullptr;
    ViewCommands *m_viewCommands = nullptr;
    ProjectCommands *m_project = nullptr;
    QPointer<Form3> m_settings;
    QPointer<Form6> m_calibration;
    QPointer<ReferenceDialog> m_reference;
    QPointer<frmAbout> m_about;
    LanguageSwitch m_languageSwitch { LanguageSwitch::QtTexts::Windows }; // Qt's dialogs too
};

} // namespace perimo
