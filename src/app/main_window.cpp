// Form1: controls, menus, start-up and shut-down.
#include "app/main_window.h"

#include "about/about_window.h"
#include "common/errors.h"
#include "common/file_replace.h"
#include "common/paths.h"
#include "common/regular_file.h"
#include "convert/calibration_dialog.h"
#include "image/image_intake_command.h"
#include "image/preview_window.h"
#include "image/view_commands.h"
#include "markers/marker_blobs.h"
#include "markers/marker_export_command.h"
#include "points/export_commands.h"
#include "project/project_commands.h"
#include "scan/colour_scan_command.h"
#include "settings/settings_dialog.h"
#include "trace/trace_export_command.h"
#include "ui/qt_trap.h"
#include "ui/qt_window_support.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

namespace perimo {

namespace {

// The window's texts, marked for Qt's translation tools and translated where they are used.
const char *const kCaption = QT_TRANSLATE_NOOP("perimo::Form1", "ペリモ");
const char *const kImageFile = QT_TRANSLATE_NOOP("perimo::Form1", "画像ファイル");
const char *const kImage = QT_TRANSLATE_NOOP("perimo::Form1", "画像");
const char *const kScan = QT_TRANSLATE_NOOP("perimo::Form1", "スキャン開始！");
const char *const kExport = QT_TRANSLATE_NOOP("perimo::Form1", "出力");
const char *const kAverageExport = QT_TRANSLATE_NOOP("perimo::Form1", "平均化→出力");
const char *const kConvertExport = QT_TRANSLATE_NOOP("perimo::Form1", "平均化→座標変換→出力");
const char *const kQuit = QT_TRANSLATE_NOOP("perimo::Form1", "終了");
const char *const kFileMenu = QT_TRANSLATE_NOOP("perimo::Form1", "ファイル(&F)");
const char *const kOpen = QT_TRANSLATE_NOOP("perimo::Form1", "開く(&O)...");
// The letter after & is the item's key while its menu is open, so items of one menu, in any
// translation, need different letters.
const char *const kOpenProject = QT_TRANSLATE_NOOP("perimo::Form1", "プロジェクトを開く(&P)...");
const char *const kSaveProject = QT_TRANSLATE_NOOP("perimo::Form1", "プロジェクトを保存(&V)...");
const char *const kExportMenu = QT_TRANSLATE_NOOP("perimo::Form1", "結果を出力(&S)");
const char *const kExportItem = QT_TRANSLATE_NOOP("perimo::Form1", "出力...");
const char *const kAverageExportItem = QT_TRANSLATE_NOOP("perimo::Form1", "平均化→出力...");
const char *const kConvertExportItem = QT_TRANSLATE_NOOP("perimo::Form1", "平均化→座標変換→出力...");
const char *const kTraceItem = QT_TRANSLATE_NOOP("perimo::Form1", "トレースを出力(&T)...");
const char *const kMarkersItem = QT_TRANSLATE_NOOP("perimo::Form1", "マーカーを出力(&M)...");
const char *const kClose = QT_TRANSLATE_NOOP("perimo::Form1", "閉じる(&C)");
const char *const kEditMenu = QT_TRANSLATE_NOOP("perimo::Form1", "編集(&E)");
const char *const kUndo = QT_TRANSLATE_NOOP("perimo::Form1", "元に戻す(&U)");
const char *const kRedo = QT_TRANSLATE_NOOP("perimo::Form1", "やり直し(&R)");
const char *const kDeleteExclusion = QT_TRANSLATE_NOOP("perimo::Form1", "除外を消す(&D)");
const char *const kToolMenu = QT_TRANSLATE_NOOP("perimo::Form1", "ツール(&T)");
const char *const kOptions = QT_TRANSLATE_NOOP("perimo::Form1", "設定(&O)...");
const char *const kAxes = QT_TRANSLATE_NOOP("perimo::Form1", "基準点で変換(&A)...");
const char *const kViewMenu = QT_TRANSLATE_NOOP("perimo::Form1", "表示(&V)");
const char *const kShowMatch = QT_TRANSLATE_NOOP("perimo::Form1", "一致を表示(&M)");
const char *const kShowResult = QT_TRANSLATE_NOOP("perimo::Form1", "結果を表示(&R)");
const char *const kDragPicks = QT_TRANSLATE_NOOP("perimo::Form1", "クリックで色を取る(&P)");
const char *const kDragArea = QT_TRANSLATE_NOOP("perimo::Form1", "ドラッグでスキャン範囲(&A)");
const char *const kDragExclusion = QT_TRANSLATE_NOOP("perimo::Form1", "ドラッグで除外範囲(&E)");
const char *const kClearRegion = QT_TRANSLATE_NOOP("perimo::Form1", "範囲と除外を消す(&C)");
const char *const kNoLimit = QT_TRANSLATE_NOOP("perimo::Form1", "点の上限なし(&N)");
const char *const kHelpMenu = QT_TRANSLATE_NOOP("perimo::Form1", "ヘルプ(&H)");
const char *const kAbout = QT_TRANSLATE_NOOP("perimo::Form1", "バージョン情報(&V)...");
const char *const kStartFailed = QT_TRANSLATE_NOOP("perimo::Form1", "エラー発生(1-5)");
const char *const kLanguageNotStored
    = QT_TRANSLATE_NOOP("perimo::Form1", "PM.ini に言語を保存できませんでした");
// The language menu reads the same in every language, so the way back is always found.
const char *const kLanguageMenu = "Language / 言語";
// The two language names are not marked for translation either: buildMenus sets them once and
// retranslateUi leaves them alone.
const char *const kJapanese = "日本語";
const char *const kEnglish = "English";

} // namespace

// The order matters here. Controls and menus come first because the command objects are given
// them, then the language, the command objects, the connections between them, and last the
// start-up steps that touch files and the settings dialog.
Form1::Form1(AppContext &context)
    : m_context(context)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowIcon(programIcon());
    buildControls();
    buildMenus();
    // The language chosen last time; the desktop's when none was, or when PM.ini cannot be read.
    Language language = environmentLanguage();
    // The assignment happens only when startingLanguage returns, so a failure leaves the desktop's
    // language chosen above.
    trapSilently([&] { language = startingLanguage(m_context.folder); });
    trapSilently([&] { m_languageSwitch.apply(language); });
    // The tick follows the language really in use, not the one asked for. buildMenus ticked
    // Japanese, and the exclusive group moves the tick when English is checked here; a false
    // leaves it where it is.
    m_english->setChecked(m_languageSwitch.current() == Language::English);
    // The build methods left the captions empty. Calling this directly fills them whether or not a
    // language change was announced.
    retranslateUi();
    // m_intake comes before the view and project commands, which are handed a reference to the
    // object it points to.
    m_intake = new ImageIntake(this, Text1, m_context, m_image, *this);
    m_scan = new ColourScanCommand(this, m_context, m_image, m_scanSettings);
    m_exports = new ExportCommands(this, m_context, m_image);
    m_traceExport = new TraceExportCommand(this, m_context, m_image);
    m_markerExport = new MarkerExportCommand(this, m_context, m_image);
    // The actions are passed by position, so a new or moved one must keep to the order the
    // receiving type declares.
    m_viewCommands = new ViewCommands(this,
        { m_matchView, m_resultView, m_dragPicks, m_dragArea, m_dragExclusion, m_clearRegion, m_undoAction,
            m_redoAction, m_deleteExclusion },
        m_context, m_image, *m_intake, m_scanSettings, m_undo);
    // 結果を表示 draws what トレースを出力 wrote: curve 1 in the match overlay's tint, the others in
    // their own colours.
    m_traceExport->written
        = [this](const std::vector<CurveTrace> &traces, const std::vector<ScanTargets> &curves) {
              std::vector<TracedLine> lines;
              // traces and curves run side by side: entry k of one belongs to entry k of the
              // other, so curves must be at least as long as traces.
              for (std::size_t k = 0; k < traces.size(); ++k) {
                  // Trace 0 gets curve id 0, and trace k gets the id at k - 1 in m_image.curves.
                  // With two curves there, traces 1 and 2 take the ids at 0 and 1, while a trace 3
                  // would lie past the end and gets the largest 64-bit number instead.
                  const ScanTargets &t = curves[k];
                  // The channels are cut to whole numbers and held to 0..255 before they are
                  // packed, so 300 becomes 255 and -5 becomes 0 instead of spilling into a
                  // neighbouring channel.
                  const QRgb tint = k == 0 ? MatchOverlay::kHit
                                           : qRgb(std::clamp(static_cast<int>(t.red), 0, 255),
                                               std::clamp(static_cast<int>(t.green), 0, 255),
                                               std::clamp(static_cast<int>(t.blue), 0, 255));
                  // The curves as they were traced, a moment ago.
                  const std::uint64_t curve = k == 0 ? 0
                      : k <= m_image.curves.size()   ? m_image.curves[k - 1].id
                                                     : std::numeric_limits<std::uint64_t>::max();
                  // Each kept track becomes a line of its own, so no stroke is drawn across the
                  // gap between two tracks. All tracks of one trace share its tint and curve id.
                  for (const Track &track : traces[k].kept) {
                      TracedLine line { tint, {}, curve };
                      // The column is x and the row is y, in picture coordinates.
                      for (const TracePoint &p : track.points)
                          line.points << QPointF(p.column, p.row);
                      lines.push_back(std::move(line));
                  }
              }
              // The whole list is handed over in one call, even when no track was kept and it is
              // empty.
              m_viewCommands->traceWritten(std::move(lines));
          };
    // 結果を表示 rings what マーカーを出力 found, in the curve's colour.
    m_markerExport->written = [this](const std::vector<MarkerExportCommand::CurveMarkers> &curves) {
        // The markers of all curves go into one flat list. Adding 0.5 moves a position from a
        // pixel's corner to its middle, and the larger side gives the size: a marker at column 10,
        // row 4, 7 wide and 5 high, is handed on as (10.5, 4.5) with size 7.
        std::vector<FoundMarker> found;
        for (const MarkerExportCommand::CurveMarkers &curve : curves)
            for (const Marker &m : curve.markers)
                found.push_back({ qRgb(getRed(curve.colour), getGreen(curve.colour), getBlue(curve.colour)),
                    QPointF(m.column + 0.5, m.row + 0.5), static_cast<double>(std::max(m.width, m.height)) });
        m_viewCommands->markersWritten(std::move(found));
    };
    // Made after the intake and the view commands, since it is given references to both.
    m_project
        = new ProjectCommands(this, m_context, m_image, m_scanSettings, *m_intake, *m_viewCommands, *this);
    // What the undo stack holds was done to one picture: another picture starts with none.
    m_intake->whenPictureOpened(this, [this] {
        // A picture is told apart by its path and its size; with no picture open the size counts
        // as 0 by 0.
        const std::tuple<std::string, int, int> now { m_image.imagePath,
            m_image.picture ? m_image.picture->width() : 0, m_image.picture ? m_image.picture->height() : 0 };
        // Opening the same path again at the same size keeps the undo steps. A file that now has
        // other dimensions clears them, even under the same path.
        if (now != m_undoPicture)
            m_undo.clear();
        m_undoPicture = now;
    });

    // textChanged also comes when code sets the text, so imageName follows the field however it
    // was filled.
    connect(Text1, &QLineEdit::textChanged, this,
        [this](const QString &text) { m_scanSettings.imageName = text.toStdString(); });
    // The third argument ties each connection to an object: once that object is destroyed, the
    // connection ends and its lambda is no longer called.
    connect(Command1, &QPushButton::clicked, m_intake, [this] { m_intake->Command1_Click(); });
    connect(Command4, &QPushButton::clicked, m_scan, [this] { Command4_Click(); });
    connect(Command2, &QPushButton::clicked, m_exports, [this] { m_exports->Command2_Click(); });
    connect(Command5, &QPushButton::clicked, m_exports, [this] { m_exports->Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    // A menu item runs the very handler of its button.
    connect(m_open, &QAction::triggered, m_intake, [this] { m_intake->Command1_Click(); });
    connect(m_openProject, &QAction::triggered, m_project, [this] { m_project->m_openProject_Click(); });
    connect(m_saveProject, &QAction::triggered, m_project, [this] { m_project->m_saveProject_Click(); });
    connect(m_save, &QAction::triggered, m_exports, [this] { m_exports->Command2_Click(); });
    connect(m_hei, &QAction::triggered, m_exports, [this] { m_exports->Command5_Click(); });
    connect(m_zahyou, &QAction::triggered, this, [this] { Command6_Click(); });
    connect(m_trace, &QAction::triggered, m_traceExport, [this] { m_traceExport->m_trace_Click(); });
    connect(m_markers, &QAction::triggered, m_markerExport, [this] { m_markerExport->m_markers_Click(); });
    connect(m_close, &QAction::triggered, this, [this] { Command3_Click(); });
    connect(m_option, &QAction::triggered, this, [this] { m_option_Click(); });
    connect(m_axes, &QAction::triggered, this, [this] { m_axes_Click(); });
    connect(m_ver, &QAction::triggered, this, [this] { m_ver_Click(); });
    // triggered comes from a user's choice and not from setChecked, so ticking a language in code
    // does not apply and store it again.
    connect(m_japanese, &QAction::triggered, this, [this] { m_language_Click(Language::Japanese); });
    connect(m_english, &QAction::triggered, this, [this] { m_language_Click(Language::English); });
    connect(m_matchView, &QAction::triggered, m_viewCommands, [this] { m_viewCommands->m_match_Click(); });
    connect(m_resultView, &QAction::triggered, m_viewCommands, [this] { m_viewCommands->m_result_Click(); });
    // All three kinds share one handler, which is given no argument; the choice is in which action
    // of the group is checked.
    for (QAction *kind : { m_dragPicks, m_dragArea, m_dragExclusion })
        connect(kind, &QAction::triggered, m_viewCommands, [this] { m_viewCommands->dragKindChosen(); });
    connect(m_clearRegion, &QAction::triggered, m_viewCommands,
        [this] { m_viewCommands->m_clearRegion_Click(); });
    connect(m_deleteExclusion, &QAction::triggered, m_viewCommands,
        [this] { m_viewCommands->m_deleteExclusion_Click(); });
    // toggled, unlike triggered, also comes when code changes the tick, so noLimit always follows
    // the menu item.
    connect(m_noLimit, &QAction::toggled, this, [this](bool on) { m_scanSettings.noLimit = on; });
    connect(m_undoAction, &QAction::triggered, &m_undo, &QUndoStack::undo);
    connect(m_redoAction, &QAction::triggered, &m_undo, &QUndoStack::redo);
    // From here on the stack alone switches the two items. It signals only changes, which is why
    // buildMenus starts both disabled to match an empty stack.
    connect(&m_undo, &QUndoStack::canUndoChanged, m_undoAction, &QAction::setEnabled);
    connect(&m_undo, &QUndoStack::canRedoChanged, m_redoAction, &QAction::setEnabled);

    // The menu bar, its titles set, sits above the design's client area.
    resize(width(), height() + menuBar()->sizeHint().height());
    new WindowKeys(this);
    // Both steps run last: a failure to make the point file is reported in the chosen language,
    // and the settings dialog finds the view commands ready when it announces its density.
    Form1_Initialize();
    Form1_Load();
}

Form1::~Form1()
{
    // The dialog tells this window when it goes, so it goes while this window is still whole; at the
    // end nothing need hear of it.
    if (m_settings)
        m_settings->disconnect(this);
    delete m_settings;
}

// Makes the field and the six buttons without captions; retranslateUi writes those. The positions
// are design twips, and the client widget is the parent that owns them all.
void Form1::buildControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    const TwipsPerPixel &t = m_context.twips;

    Text1 = new QLineEdit(client);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFont(msPGothic(11.25));
    placeTwips(Text1, t, 360, 360, 3855, 375);

    // Takes left, top, width and height in twips. The object name repeats the member's name, so a
    // control can be found by it.
    auto button = [&](const char *name, int left, int top, int width, int height) {
        auto *b = new WrappingButton(client);
        b->setObjectName(QString::fromLatin1(name));
        placeTwips(b, t, left, top, width, height);
        return b;
    };
    // At 15 twips to the pixel this button sits at (296, 24) and is 73 by 33 pixels.
    Command1 = button("Command1", 4440, 360, 1095, 495);
    Command4 = button("Command4", 840, 960, 4215, 615);
    Command2 = button("Command2", 120, 1920, 1215, 615);
    Command5 = button("Command5", 1480, 1920, 1335, 615);
    Command6 = button("Command6", 2960, 1920, 1335, 615);
    Command3 = button("Command3", 4440, 1920, 1215, 615);

    // The area under the menu bar can grow but not shrink below the design, 388 by 179 pixels at
    // 15 twips to the pixel. The constructor adds the menu bar's height later, once its titles are
    // set and its size hint means something.
    client->setMinimumSize(t.pixelsX(5820), t.pixelsY(2685));
    resize(t.pixelsX(5820), t.pixelsY(2685));
}

// Builds the menu tree with empty texts, the shortcuts and the first state of each checkable item.
// Nothing is connected yet, so the ticks set here call no handler.
void Form1::buildMenus()
{
    // Adds an item without text at the end of the menu, so the order of the calls below is the
    // order on screen.
    auto action = [](QMenu *menu, const char *name) {
        QAction *act = menu->addAction(QString());
        act->setObjectName(QString::fromLatin1(name));
        return act;
    };
    m_file = menuBar()->addMenu(QString());
    m_file->setObjectName(QStringLiteral("m_file"));
    m_open = action(m_file, "m_open");
    m_openProject = action(m_file, "m_openProject");
    m_saveProject = action(m_file, "m_saveProject");
    m_saveProject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    a = m_file->addMenu(QString());
    a->setObjectName(QStringLiteral("a"));
    m_save = action(a, "m_save");
    m_hei = action(a, "m_hei");
    m_zahyou = action(a, "m_zahyou");
    a->addSeparator();
    m_trace = action(a, "m_trace");
    m_markers = action(a, "m_markers");
    m_close = action(m_file, "m_close");
    m_edit = menuBar()->addMenu(QString());
    m_edit->setObjectName(QStringLiteral("m_edit"));
    // The object name is m_undo although the member is m_undoAction, as the member m_undo is the
    // undo stack. A lookup by name has to use the shorter form; m_redoAction follows the same
    // pattern.
    m_undoAction = action(m_edit, "m_undo");
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redoAction = action(m_edit, "m_redo");
    // Redo answers to both usual shortcuts, Ctrl+Y and Ctrl+Shift+Z.
    m_redoAction->setShortcuts(
        { QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) });
    for (QAction *act : { m_undoAction, m_redoAction })
        act->setEnabled(false);
    m_edit->addSeparator();
    m_deleteExclusion = action(m_edit, "m_deleteExclusion");
    m_deleteExclusion->setShortcut(QKeySequence(Qt::Key_Delete));
    m_tool = menuBar()->addMenu(QString());
    m_tool->setObjectName(QStringLiteral("m_tool"));
    m_option = action(m_tool, "m_option");
    m_axes = action(m_tool, "m_axes");
    m_language = m_tool->addMenu(QString::fromUtf8(kLanguageMenu));
    m_language->setObjectName(QStringLiteral("m_language"));
    // An action group is exclusive by default, so checking one language unchecks the other.
    auto *languages = new QActionGroup(this);
    m_japanese = languages->addAction(action(m_language, "m_japanese"));
    m_english = languages->addAction(action(m_language, "m_english"));
    m_japanese->setText(QString::fromUtf8(kJapanese));
    m_english->setText(QString::fromUtf8(kEnglish));
    for (QAction *choice : { m_japanese, m_english })
        choice->setCheckable(true);
    // Only a first value: the constructor moves the tick once the starting language has been
    // applied.
    m_japanese->setChecked(true);
    m_view = menuBar()->addMenu(QString());
    m_view->setObjectName(QStringLiteral("m_view"));
    m_matchView = action(m_view, "m_matchView");
    m_matchView->setCheckable(true);
    m_resultView = action(m_view, "m_resultView");
    m_resultView->setCheckable(true);
    m_view->addSeparator();
    // What a drag on the preview makes: one choice of three.
    auto *kinds = new QActionGroup(this);
    m_dragPicks = kinds->addAction(action(m_view, "m_dragPicks"));
    m_dragArea = kinds->addAction(action(m_view, "m_dragArea"));
    m_dragExclusion = kinds->addAction(action(m_view, "m_dragExclusion"));
    for (QAction *kind : kinds->actions())
        kind->setCheckable(true);
    // Picking colours is the kind chosen at the start. One of the three has to be checked here, as
    // the group does not choose one by itself.
    m_dragPicks->setChecked(true);
    m_view->addSeparator();
    m_clearRegion = action(m_view, "m_clearRegion");
    m_view->addSeparator();
    m_noLimit = action(m_view, "m_noLimit");
    m_noLimit->setCheckable(true);
    m_help = menuBar()->addMenu(QString());
    m_help->setObjectName(QStringLiteral("m_help"));
    m_ver = action(m_help, "m_ver");
}

// Sets every text that depends on the language. A control or menu item added to the build methods
// needs its line here, or it stays blank. tr gives back the Japanese source text where no
// translation is found.
void Form1::retranslateUi()
{
    setWindowTitle(tr(kCaption));
    // The field has no label beside it, so this name is what a screen reader can announce.
    Text1->setAccessibleName(tr(kImageFile));
    Command1->setText(tr(kImage));
    Command4->setText(tr(kScan));
    Command2->setText(tr(kExport));
    Command5->setText(tr(kAverageExport));
    Command6->setText(tr(kConvertExport));
    Command3->setText(tr(kQuit));
    m_file->setTitle(tr(kFileMenu));
    m_open->setText(tr(kOpen));
    m_openProject->setText(tr(kOpenProject));
    m_saveProject->setText(tr(kSaveProject));
    a->setTitle(tr(kExportMenu));
    m_save->setText(tr(kExportItem));
    m_hei->setText(tr(kAverageExportItem));
    m_zahyou->setText(tr(kConvertExportItem));
    m_trace->setText(tr(kTraceItem));
    m_markers->setText(tr(kMarkersItem));
    m_close->setText(tr(kClose));
    m_edit->setTitle(tr(kEditMenu));
    m_undoAction->setText(tr(kUndo));
    m_redoAction->setText(tr(kRedo));
    m_deleteExclusion->setText(tr(kDeleteExclusion));
    m_tool->setTitle(tr(kToolMenu));
    m_option->setText(tr(kOptions));
    m_axes->setText(tr(kAxes));
    m_view->setTitle(tr(kViewMenu));
    m_matchView->setText(tr(kShowMatch));
    m_resultView->setText(tr(kShowResult));
    m_dragPicks->setText(tr(kDragPicks));
    m_dragArea->setText(tr(kDragArea));
    m_dragExclusion->setText(tr(kDragExclusion));
    m_clearRegion->setText(tr(kClearRegion));
    m_noLimit->setText(tr(kNoLimit));
    m_help->setTitle(tr(kHelpMenu));
    m_ver->setText(tr(kAbout));
}

void Form1::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed, so a switch made in the
    // language menu reaches the captions through here.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QMainWindow::changeEvent(event);
}

void Form1::Form1_Initialize()
{
    // What a settings write killed half-way left behind goes; a write running now is younger.
    removeStaleTemporaries(m_context.folder, iniPath(m_context.folder));
    // An existing point file is left alone, so the last scan's points survive a restart.
    trap(m_context.prompts, tr(kStartFailed), [this] {
        // The check below takes an error code, so a path that cannot be examined counts as no file
        // and goes on to the refusals instead of throwing.
        const std::filesystem::path path = pointFilePath(m_context.folder);
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec))
            return;
        refuseBlockingFile(path);
        refuseForeignWrite(path); // nothing is made through a dangling link
        // Opening makes the file, empty, and the end of the block closes it. The same call would
        // empty an existing file, which is why the return above has to come first.
        std::ofstream file(path, std::ios::binary);
        if (!file)
            throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "点のファイルを作れません"));
    });
}

void Form1::Form1_Load()
{
    // This call makes the settings dialog without showing it, so the scan settings have a density
    // from the start. settingsDialog has already checked Option2, and checking it again signals
    // nothing.
    settingsDialog().Option2->setChecked(true);
}

// Gives the one settings dialog, making and wiring it first if there is none. Making it does not
// show it; showSettingsDialog does that.
Form3 &Form1::settingsDialog()
{
    if (!m_settings) {
        m_settings = new Form3(this, m_context, *this);
        // The handlers below belong to this one dialog, so they hold its own pointer and do not
        // look at m_settings, which may change.
        Form3 *dialog = m_settings;
        for (QRadioButton *option : { dialog->Option1, dialog->Option2, dialog->Option3 })
            connect(option, &QRadioButton::toggled, this, [this, dialog](bool chosen) {
                // Moving from Option2 to Option1 makes both buttons signal, one going off and one
                // coming on. The density is worked out from all three each time, but only the
                // button that came on passes the news, so listeners hear of the change once.
                m_scanSettings.density = densityOf(
                    dialog->Option1->isChecked(), dialog->Option2->isChecked(), dialog->Option3->isChecked());
                // The match overlay reads the density from here, so it hears of it once it is set.
                if (chosen)
                    scanSettingsChanged();
            });
        // A closed dialog is made afresh with 並 when next needed; the scan reads 並 meanwhile.
        connect(dialog, &QObject::destroyed, this, [this] {
            // The dialog's buttons are going away at this point, so the density is set directly
            // and not read from them.
            m_scanSettings.density = ScanDensity::Normal;
            scanSettingsChanged();
        });
        // A dialog made afresh after being closed keeps a density chosen, so a scan never fails
        // for want of one after it has emptied the point file.
        m_settings->Option2->setChecked(true);
    }
    return *m_settings;
}

// show alone would leave a dialog that is already open behind other windows; raise and
// activateWindow bring it to the front with the focus.
void Form1::showSettingsDialog()
{
    Form3 &dialog = settingsDialog();
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

void Form1::showMainWindow()
{
    show();
    raise();
    activateWindow();
}

// The scan runs to its end before anything else here. Its result goes to the view commands first,
// and limitNotice is read afterwards, so the notice speaks of this scan and not an earlier one.
void Form1::Command4_Click()
{
    // The result overlay follows the point file only when this scan wrote it.
    m_viewCommands->scanEnded(m_scan->Command4_Click());
    // The limit's message is the scan's own; the preview says how far it got and what helps.
    if (Form2 *preview = previewWindow())
        preview->showNotice(m_scan->limitNotice());
}

void Form1::scanSettingsChanged()
{
    // A no-op while there are no view commands, so a change of density can be announced at any
    // time.
    if (m_viewCommands)
        m_viewCommands->scanSettingsChanged();
}

void Form1::referencePointsReplaced()
{
    // The reference dialog is made on first use; until then there is nothing to refresh.
    if (m_reference)
        m_reference->takeStored();
}

// The result can be null when there is no preview, so callers test it as Command4_Click does.
Form2 *Form1::previewWindow()
{
    return m_intake->preview();
}

void Form1::whenPictureOpened(QObject *receiver, std::function<void()> callback)
{
    m_intake->whenPictureOpened(receiver, std::move(callback));
}

void Form1::Command6_Click()
{
    // Made on the first click and kept in m_calibration; while it is there, further clicks bring
    // the same dialog forward.
    if (!m_calibration)
        m_calibration = new Form6(this, m_context, *this);
    m_calibration->show();
    m_calibration->raise();
    m_calibration->activateWindow();
}

// The question comes first because mayEnd can still say no. The point file is flushed before
// endProgram, which in main leaves through _Exit: no destructor runs after it, so nothing may be
// left for one to do.
void Form1::Command3_Click()
{
    if (!m_project->mayEnd())
        return;
    m_scan->flushPointFile();
    m_context.endProgram();
}

void Form1::m_option_Click()
{
    showSettingsDialog();
}

void Form1::m_axes_Click()
{
    if (!m_reference) {
        // The handler is handed over once, when the dialog is made, so the constructor must
        // already have set it on m_traceExport. Both exports then end in the same traceWritten
        // call.
        m_reference = new ReferenceDialog(this, m_context, m_image, *this);
        // Its トレースを出力 shows in 結果を表示 as the main window's does.
        m_reference->traceExport()->written = m_traceExport->written;
    }
    m_reference->show();
    m_reference->raise();
    m_reference->activateWindow();
}

void Form1::m_ver_Click()
{
    // frmAbout deletes itself when closed, so this relies on m_about being null again by then.
    // While the window is open, a second click only brings it forward.
    if (!m_about)
        m_about = new frmAbout(this, m_context.twips, QString::fromStdString(m_context.folder.string()),
            m_context.userDataFolder);
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

// Applying and storing are separate steps, so a failed store gives a message but the new language
// stays for this run. The click has already moved the tick; the last line sets it by the language
// in use, which puts it back if applying failed.
void Form1::m_language_Click(Language language)
{
    // Applied first, so that even the message about storing it reads in the new language.
    trapSilently([&] { m_languageSwitch.apply(language); });
    trap(m_context.prompts, tr(kLanguageNotStored), [&] { storeLanguage(m_context.folder, language); });
    (m_languageSwitch.current() == Language::English ? m_english : m_japanese)->setChecked(true);
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Work that only a project keeps is asked about first; キャンセル keeps the program open.
    if (!m_project->mayEnd()) {
        // An ignored close event leaves the window open, and returning here skips the flush and
        // the end of the program.
        event->ignore();
        return;
    }
    event->accept();
    m_scan->flushPointFile();
    // The same ending as Command3_Click, so the title bar's close button and the 終了 button leave
    // the files in the same state.
    m_context.endProgram();
}

} // namespace perimo
