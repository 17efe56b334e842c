// 表示(&V) on the real main window: the items, the match overlay against the scan, the rectangles
// drawn on the preview and handed to the scan, and the result overlay.
#include "app/main_window.h"
#include "common/number_text.h"
#include "common/paths.h"
#include "image/image_intake_command.h"
#include "image/picture_files.h"
#include "image/view_commands.h"
#include "points/averaging.h"
#include "points/point_table.h"
#include "settings/pm_ini.h"
#include "settings/settings_dialog.h"
#include "support/fake_prompts.h"
#include "support/temp_folder.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace perimo {
namespace {

using test::qPath;
using Pixels = std::set<std::pair<int, int>>;

const QString kFinished = QStringLiteral("スキャン終了　出力してください");
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kNear = qRgb(60, 60, 210); // a second curve just outside the tolerances

// A small graph: a blue curve, a blue legend swatch above it sharing its columns, and a second
// curve of a near colour.
QImage graph(bool withSwatch = true)
{
    QImage image = test::solidImage(90, 60, Qt::white);
    for (int x = 0; x < 90; ++x) {
        image.setPixel(x, 30 + static_cast<int>(std::lround(12 * std::sin(x / 9.0))), kBlue);
        image.setPixel(x, 50 - x / 6, kNear);
    }
    if (withSwatch)
        for (int x = 60; x <= 71; ++x)
            for (int y = 4; y <= 7; ++y)
                image.setPixel(x, y, kBlue);
    return image;
}

std::string blueTargets(const char *range = "40")
{
    return std::string("[RGB]\r\nRed=0\r\nRed_Range=") + range + "\r\nGreen=0\r\nGreen_Range=" + range
        + "\r\nBlue=255\r\nBlue_Range=" + range + "\r\n";
}

struct ViewCommandsTest : testing::Test
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };
    Form1 form1 { context };
    Form2 *form2 = nullptr;

    ViewCommandsTest() { test::writeFile(iniPath(folder.path()), blueTargets()); }

    ~ViewCommandsTest() override
    {
        if (Form2 *preview = form1.imageIntake().preview())
            preview->close();
        form1.settingsDialog().hide();
    }

    void open(const QImage &image, const char *name = "graph.bmp")
    {
        const auto path = folder / name;
        if (!std::filesystem::exists(path))
            ASSERT_TRUE(test::saveImage(image, path, "bmp"));
        prompts.openAnswers.push_back(qPath(path));
        QTest::mouseClick(form1.Command1, Qt::LeftButton);
        form2 = form1.imageIntake().preview();
        ASSERT_NE(form2, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form2));
    }

    ViewCommands &view() { return form1.viewCommands(); }

    const MatchMap *shownMap()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view().matchPending(); }, 5000));
        return view().matchMap();
    }

    static Pixels hits(const MatchMap &map)
    {
        Pixels out;
        for (int r = 0; r < map.height; ++r)
            for (int c = 0; c < map.width; ++c)
                if (map.hits[static_cast<std::size_t>(r) * static_cast<std::size_t>(map.width)
                        + static_cast<std::size_t>(c)])
                    out.insert({ c, r });
        return out;
    }

    void mouse(QEvent::Type type, QPoint pixel, Qt::MouseButtons held)
    {
        const QPointF at(pixel.x() + 0.5, pixel.y() + 0.5);
        QMouseEvent event(type, at, form2->Picture1->mapToGlobal(at),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(form2->Picture1, &event);
    }

    void drag(QPoint from, QPoint to)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    std::string scan()
    {
        prompts.messages.clear();
        QTest::mouseClick(form1.Command4, Qt::LeftButton);
        EXPECT_EQ(prompts.messages, QStringList { kFinished });
        return test::readFile(pointFilePath(folder.path()));
    }

    // The pixels the point file's points fall in.
    Pixels scannedPixels()
    {
        Pixels out;
        const PointTable table = loadPoints(pointFilePath(folder.path()));
        const double bottom = 15.0 * form1.currentImage().imageInfo.height;
        for (std::size_t r = 1; r <= table.n(); ++r)
            out.insert({ static_cast<int>(std::floor(parseNumber(table.cell(r, 1)) / 15)),
                static_cast<int>(std::floor((bottom - parseNumber(table.cell(r, 2))) / 15)) });
        return out;
    }
};

QStringList names(const QMenu *menu)
{
    QStringList out;
    for (const QAction *act : menu->actions())
        out << act->objectName();
    return out;
}

TEST_F(ViewCommandsTest, TheViewMenuSitsBetweenToolsAndHelpWithItsItemsAndChecks)
{
    QStringList bar;
    for (const QAction *act : form1.menuBar()->actions())
        bar << act->menu()->objectName();
    EXPECT_EQ(bar, (QStringList { "m_file", "m_edit", "m_tool", "m_view", "m_help" }));
    EXPECT_EQ(form1.m_view->title(), QStringLiteral("表示(&V)"));
    EXPECT_EQ(names(form1.m_view),
        (QStringList { "m_matchView", "m_resultView", "", "m_dragPicks", "m_dragArea", "m_dragExclusion", "",
            "m_clearRegion", "", "m_noLimit" }));
    EXPECT_EQ(form1.m_matchView->text(), QStringLiteral("一致を表示(&M)"));
    EXPECT_EQ(form1.m_resultView->text(), QStringLiteral("結果を表示(&R)"));
    for (QAction *act :
        { form1.m_matchView, form1.m_resultView, form1.m_dragPicks, form1.m_dragArea, form1.m_dragExclusion })
        EXPECT_TRUE(act->isCheckable()) << act->objectName().toStdString();
    EXPECT_FALSE(form1.m_clearRegion->isCheckable());
    EXPECT_FALSE(form1.m_matchView->isChecked());
    EXPECT_FALSE(form1.m_resultView->isChecked());
    EXPECT_TRUE(form1.m_dragPicks->isChecked());

    // One kind of drag at a time.
    form1.m_dragExclusion->trigger();
    EXPECT_TRUE(form1.m_dragExclusion->isChecked());
    EXPECT_FALSE(form1.m_dragPicks->isChecked());
    form1.m_dragArea->trigger();
    EXPECT_TRUE(form1.m_dragArea->isChecked());
    EXPECT_FALSE(form1.m_dragExclusion->isChecked());
    form1.m_matchView->trigger();
    form1.m_resultView->trigger();
    EXPECT_TRUE(form1.m_matchView->isChecked());
    EXPECT_TRUE(form1.m_resultView->isChecked());
    form1.m_matchView->trigger();
    EXPECT_FALSE(form1.m_matchView->isChecked());
}

TEST_F(ViewCommandsTest, ARightPressOnThePreviewOffersTheDragKindsAndClearing)
{
    open(graph());
    QContextMenuEvent event(
        QContextMenuEvent::Mouse, QPoint(5, 5), form2->Picture1->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(form2->Picture1, &event);
    auto *menu = form2->findChild<QMenu *>(QStringLiteral("regionMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(names(menu),
        (QStringList {
            "m_dragPicks", "m_dragArea", "m_dragExclusion", "", "m_deleteExclusion", "m_clearRegion" }));
    // The same items as the main window's: choosing one here chooses it there.
    menu->actions()[2]->trigger();
    EXPECT_TRUE(form1.m_dragExclusion->isChecked());
    menu->close();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !form2->findChild<QMenu *>(QStringLiteral("regionMenu")); }, 2000));
    // The right press itself still picks nothing.
    EXPECT_EQ(form2->Label5->text(), QStringLiteral("-"));
}

// The preview's tool bar: the three choices of the 表示 menu, the one in use checked, and a status
// line that says what a press does now; Esc goes back to picking colours.
TEST_F(ViewCommandsTest, ThePreviewsToolBarShowsTheToolInUseAndEscReturnsToPicking)
{
    open(graph());
    const auto button = [&](QAction *act) {
        auto *b = qobject_cast<QToolButton *>(form2->tools->widgetForAction(act));
        EXPECT_NE(b, nullptr);
        return b;
    };
    EXPECT_EQ(button(form1.m_dragPicks)->text(), QStringLiteral("色を取る"));
    EXPECT_EQ(button(form1.m_dragArea)->text(), QStringLiteral("スキャン範囲"));
    EXPECT_EQ(button(form1.m_dragExclusion)->text(), QStringLiteral("除外範囲"));
    EXPECT_TRUE(button(form1.m_dragPicks)->isChecked());
    const auto hint = [&] { return form2->statusHint->toolTip().isEmpty() ? form2->hintText() : QString(); };
    EXPECT_EQ(form2->hintText(), QStringLiteral("クリックで色を取ります"));

    QTest::mouseClick(button(form1.m_dragExclusion), Qt::LeftButton);
    EXPECT_TRUE(form1.m_dragExclusion->isChecked());
    EXPECT_TRUE(button(form1.m_dragExclusion)->isChecked());
    EXPECT_FALSE(button(form1.m_dragPicks)->isChecked());
    EXPECT_TRUE(form2->hintText().startsWith(QStringLiteral("ドラッグで除外範囲")));
    drag({ 10, 10 }, { 20, 20 });
    EXPECT_EQ(form1.currentImage().scanRegion.exclusions.size(), 1u);

    // Esc: the colour picker has the button again.
    QTest::keyClick(form2, Qt::Key_Escape);
    EXPECT_TRUE(form1.m_dragPicks->isChecked());
    EXPECT_EQ(form2->pictureView().tool(), nullptr);
    EXPECT_TRUE(form2->hintText().startsWith(QStringLiteral("クリックで色を取ります")));
    EXPECT_TRUE(form2->isVisible()); // Esc never closes the preview

    // The pointer's pixel and the zoom.
    mouse(QEvent::MouseMove, { 12, 34 }, Qt::NoButton);
    EXPECT_EQ(form2->pointerText(), QStringLiteral("画素 (12, 34)  100 %"));
    // The numbers are shown whole: what a press does gives way to them.
    QCoreApplication::processEvents();
    EXPECT_EQ(form2->statusPointer->text(), form2->pointerText());
    form2->pictureView().setZoom(0.5);
    EXPECT_TRUE(form2->pointerText().endsWith(QStringLiteral("50 %")));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(form2->Picture1, &leave);
    EXPECT_EQ(form2->pointerText(), QStringLiteral("50 %"));
}

TEST_F(ViewCommandsTest, TheMatchOverlayShowsThePixelsTheScanCatchesAtEachDensity)
{
    open(graph());
    form1.m_matchView->trigger();
    struct Case
    {
        const char *name;
        QRadioButton *Form3::*option;
        int rowStride; // picture rows from one sample to the next
    };
    for (const Case &c : { Case { "低", &Form3::Option1, 2 }, Case { "並", &Form3::Option2, 1 },
             Case { "高", &Form3::Option3, 1 } }) {
        (form1.settingsDialog().*c.option)->setChecked(true);
        const MatchMap *map = shownMap();
        ASSERT_NE(map, nullptr) << c.name;
        EXPECT_EQ(map->width, 90);
        EXPECT_EQ(map->height, 60);
        scan();
        const Pixels scanned = scannedPixels();
        EXPECT_EQ(hits(*map), scanned) << c.name;
        EXPECT_EQ(map->counts.pixels, static_cast<std::int64_t>(scanned.size())) << c.name;
        // Columns and the columns whose matching samples come in more than one run.
        std::map<int, std::vector<int>> rows;
        for (const auto &[column, row] : scanned)
            rows[column].push_back(row);
        std::int64_t split = 0;
        for (const auto &[column, list] : rows)
            for (std::size_t i = 1; i < list.size(); ++i)
                if (list[i] - list[i - 1] > c.rowStride) {
                    ++split;
                    break;
                }
        EXPECT_EQ(map->counts.columns, static_cast<std::int64_t>(rows.size())) << c.name;
        EXPECT_EQ(map->counts.multiRunColumns, split) << c.name;
        // The swatch shares its columns with the curve.
        EXPECT_GT(split, 0) << c.name;
    }
    // Nothing of the near colour is caught.
    const MatchMap *map = shownMap();
    EXPECT_EQ(map->hits[static_cast<std::size_t>(50) * 90], 0);
}

TEST_F(ViewCommandsTest, TheMatchOverlayReadsTheDensityTheScanReadsAfterTheDialogGoes)
{
    open(graph());
    form1.m_matchView->trigger();
    form1.settingsDialog().Option1->setChecked(true);
    ASSERT_NE(shownMap(), nullptr);
    // Closing 設定 leaves the scan at 並; the overlay follows without making the dialog again.
    form1.settingsDialog().close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form1.findChildren<Form3 *>().isEmpty(); }, 2000));
    EXPECT_EQ(form1.scanSettings().density, ScanDensity::Normal);
    const MatchMap *map = shownMap();
    ASSERT_NE(map, nullptr);
    const Pixels shown = hits(*map);
    EXPECT_TRUE(form1.findChildren<Form3 *>().isEmpty());
    scan();
    EXPECT_EQ(shown, scannedPixels());
}

TEST_F(ViewCommandsTest, TheCountsShowBesideThePictureWhileTheOverlayIsOn)
{
    open(graph());
    EXPECT_FALSE(form2->matchCounts()->isVisible());
    form1.m_matchView->trigger();
    const MatchMap *map = shownMap();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(form2->matchCounts()->isVisible());
    // Each label with its number on one line of the status line, the whole in the tool tip when the
    // line is short of room.
    EXPECT_EQ(form2->matchCountsText(),
        QStringLiteral("一致画素: %1  一致列: %2  複数の列: %3")
            .arg(map->counts.pixels)
            .arg(map->counts.columns)
            .arg(map->counts.multiRunColumns));
    EXPECT_EQ(form2->matchCounts()->parentWidget(), static_cast<QWidget *>(form2->statusLine));
    EXPECT_TRUE(form2->matchCounts()->toolTip().contains(QStringLiteral("複数の列: ")));
    form1.m_matchView->trigger();
    EXPECT_FALSE(form2->matchCounts()->isVisible());
    EXPECT_EQ(view().matchMap(), nullptr);
}

TEST_F(ViewCommandsTest, TheMatchOverlayFollowsThisColourApplyAndANewPicture)
{
    open(graph());
    form1.m_matchView->trigger();
    const std::int64_t blue = shownMap()->counts.pixels;
    EXPECT_GT(blue, 0);

    // この色！ on the near curve stores its colour; the ranges stay, so the near curve is caught.
    QTest::mouseClick(form2->Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(0, 50));
    QTest::mouseClick(form2->Command1, Qt::LeftButton);
    const MatchMap *near = shownMap();
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->hits[static_cast<std::size_t>(50) * 90], 1);
    EXPECT_NE(near->counts.pixels, blue);

    // 適用 with no tolerance: nothing can match.
    Form3 &dialog = form1.settingsDialog();
    dialog.Text1->setText(QStringLiteral("0"));
    dialog.Text2->setText(QStringLiteral("0"));
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    ASSERT_NE(shownMap(), nullptr);
    EXPECT_EQ(shownMap()->counts.pixels, 0);

    test::writeFile(iniPath(folder.path()), blueTargets());
    QImage wide = test::solidImage(40, 20, Qt::white);
    wide.setPixel(3, 4, kBlue);
    open(wide, "second.bmp");
    const MatchMap *second = shownMap();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->width, 40);
    EXPECT_EQ(hits(*second), (Pixels { { 3, 4 } }));
}

TEST_F(ViewCommandsTest, ACurveAddedInThePreviewIsTintedInItsOwnColour)
{
    test::writeFile(iniPath(folder.path()), blueTargets("20"));
    open(graph(false));
    form1.m_matchView->trigger();
    const MatchMap *before = shownMap();
    ASSERT_NE(before, nullptr);
    const std::int64_t counted = before->counts.pixels;
    const auto at = [](const MatchMap &m, int c, int r) {
        return m.hits[static_cast<std::size_t>(r) * static_cast<std::size_t>(m.width)
            + static_cast<std::size_t>(c)];
    };
    EXPECT_EQ(at(*before, 12, 48), 0); // the near curve: outside the blue's tolerances

    // The near curve picked and added: its pixels are curve 2's, the counts stay the first curve's.
    QTest::mouseClick(form2->Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(12, 48));
    form2->addCurve->trigger();
    const MatchMap *after = shownMap();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(at(*after, 12, 48), 2);
    EXPECT_EQ(at(*after, 0, 30), 1);
    EXPECT_EQ(after->counts.pixels, counted);
    const QImage tinted = MatchOverlay::render(*after, 1, QRect(0, 0, 90, 60), { kNear });
    EXPECT_EQ(tinted.pixel(12, 48), kNear);
    EXPECT_EQ(tinted.pixel(0, 30), MatchOverlay::kHit);

    // Its switch off in the curve list, the near curve is tinted no more.
    QMenu *menu = form2->curveList->menu();
    Q_EMIT menu->aboutToShow();
    menu->findChild<QWidgetAction *>(QStringLiteral("curve2"))
        ->defaultWidget()
        ->findChild<QCheckBox *>(QStringLiteral("visible2"))
        ->setChecked(false);
    const MatchMap *hidden = shownMap();
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(at(*hidden, 12, 48), 0);
    EXPECT_EQ(at(*hidden, 0, 30), 1);
}

TEST_F(ViewCommandsTest, AnExclusionOverTheLegendScansAsIfTheLegendWereNotThere)
{
    test::saveImage(graph(false), folder / "plain.bmp", "bmp");
    open(graph(false), "plain.bmp");
    const std::string plain = scan();

    open(graph());
    const std::string withSwatch = scan();
    ASSERT_NE(withSwatch, plain);
    form1.m_dragExclusion->trigger();
    // Dragged from corner to corner of the swatch, the other way round: its edge pixels are inside.
    drag({ 71, 7 }, { 60, 4 });
    ASSERT_EQ(form1.currentImage().scanRegion.exclusions.size(), 1U);
    const PixelRect r = form1.currentImage().scanRegion.exclusions[0];
    EXPECT_EQ(
        (std::array<int, 4> { r.left, r.top, r.right, r.bottom }), (std::array<int, 4> { 60, 4, 71, 7 }));
    EXPECT_EQ(scan(), plain);
    // While a drag makes rectangles, a press picks no colour.
    EXPECT_EQ(form2->Label5->text(), QStringLiteral("-"));

    // A press and release on one pixel makes no rectangle.
    drag({ 5, 5 }, { 5, 5 });
    EXPECT_EQ(form1.currentImage().scanRegion.exclusions.size(), 1U);

    form1.m_clearRegion->trigger();
    EXPECT_TRUE(form1.currentImage().scanRegion.empty());
    EXPECT_EQ(scan(), withSwatch);
}

// Every change of the rectangles is one step of 元に戻す and やり直し, from the main window's 編集 menu
// or by Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z on the preview; one exclusion is selected by a click and deleted
// by Del; another picture starts with nothing to undo.
TEST_F(ViewCommandsTest, RectanglesAreUndoneAndRedoneAndOneExclusionIsDeleted)
{
    open(graph());
    const auto rects = [&] {
        const ScanRegion &region = form1.currentImage().scanRegion;
        std::vector<std::array<int, 4>> out;
        if (region.area)
            out.push_back({ region.area->left, region.area->top, region.area->right, region.area->bottom });
        for (const PixelRect &r : region.exclusions)
            out.push_back({ r.left, r.top, r.right, r.bottom });
        return out;
    };
    using Rects = std::vector<std::array<int, 4>>;
    EXPECT_FALSE(form1.m_undoAction->isEnabled());
    EXPECT_FALSE(form1.m_redoAction->isEnabled());
    EXPECT_FALSE(form1.m_deleteExclusion->isEnabled());
    form1.m_dragExclusion->trigger();
    drag({ 10, 10 }, { 20, 20 });
    drag({ 30, 5 }, { 40, 15 });
    form1.m_dragArea->trigger();
    drag({ 2, 2 }, { 60, 30 });
    EXPECT_EQ(rects(), (Rects { { 2, 2, 60, 30 }, { 10, 10, 20, 20 }, { 30, 5, 40, 15 } }));

    QTest::keyClick(form2, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rects(), (Rects { { 10, 10, 20, 20 }, { 30, 5, 40, 15 } }));
    form1.m_undoAction->trigger();
    EXPECT_EQ(rects(), (Rects { { 10, 10, 20, 20 } }));
    QTest::keyClick(form2, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(rects(), (Rects { { 10, 10, 20, 20 }, { 30, 5, 40, 15 } }));
    QTest::keyClick(form2, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(rects(), (Rects { { 2, 2, 60, 30 }, { 10, 10, 20, 20 }, { 30, 5, 40, 15 } }));
    EXPECT_FALSE(form1.m_redoAction->isEnabled());

    // A click in 除外範囲 selects the exclusion under it; Del deletes that one alone, undoably.
    form1.m_dragExclusion->trigger();
    drag({ 15, 12 }, { 15, 12 });
    EXPECT_EQ(view().selectedExclusion(), 0);
    EXPECT_TRUE(form1.m_deleteExclusion->isEnabled());
    QTest::keyClick(form2, Qt::Key_Delete);
    EXPECT_EQ(rects(), (Rects { { 2, 2, 60, 30 }, { 30, 5, 40, 15 } }));
    EXPECT_FALSE(form1.m_deleteExclusion->isEnabled());
    QTest::keyClick(form2, Qt::Key_Delete); // nothing selected: nothing goes
    EXPECT_EQ(rects(), (Rects { { 2, 2, 60, 30 }, { 30, 5, 40, 15 } }));
    // A right press on an exclusion selects it for the menu's 除外を消す.
    QContextMenuEvent event(
        QContextMenuEvent::Mouse, QPoint(35, 10), form2->Picture1->mapToGlobal(QPoint(35, 10)));
    QCoreApplication::sendEvent(form2->Picture1, &event);
    EXPECT_EQ(view().selectedExclusion(), 0);
    if (auto *menu = form2->findChild<QMenu *>(QStringLiteral("regionMenu")))
        menu->close();
    form1.m_deleteExclusion->trigger();
    EXPECT_EQ(rects(), (Rects { { 2, 2, 60, 30 } }));
    form1.m_clearRegion->trigger();
    EXPECT_TRUE(rects().empty());
    form1.m_undoAction->trigger();
    form1.m_undoAction->trigger();
    form1.m_undoAction->trigger();
    EXPECT_EQ(rects(), (Rects { { 2, 2, 60, 30 }, { 10, 10, 20, 20 }, { 30, 5, 40, 15 } }));
    EXPECT_EQ(form1.undoStack().count(), 6);

    // The same picture opened again keeps its steps; another picture has none.
    open(graph());
    EXPECT_TRUE(form1.m_undoAction->isEnabled());
    open(graph(false), "plain.bmp");
    EXPECT_FALSE(form1.m_undoAction->isEnabled());
    EXPECT_EQ(form1.undoStack().count(), 0);
}

TEST_F(ViewCommandsTest, EscDuringADragMakesNoRectangle)
{
    open(graph());
    form1.m_dragExclusion->trigger();
    // On white paper, so the dragged rectangle's frame would show.
    mouse(QEvent::MouseButtonPress, { 35, 52 }, Qt::LeftButton);
    mouse(QEvent::MouseMove, { 50, 58 }, Qt::LeftButton);
    EXPECT_NE(form2->Picture1->grab().toImage().pixelColor(35, 55), QColor(Qt::white));
    QTest::keyClick(&form2->pictureView(), Qt::Key_Escape);
    EXPECT_EQ(form2->Picture1->grab().toImage().pixelColor(35, 55), QColor(Qt::white));
    mouse(QEvent::MouseMove, { 52, 59 }, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, { 52, 59 }, Qt::NoButton);
    EXPECT_TRUE(form1.currentImage().scanRegion.empty());
    EXPECT_EQ(form2->Picture1->grab().toImage().pixelColor(35, 55), QColor(Qt::white));
    EXPECT_TRUE(form2->isVisible());

    // The next drag makes its rectangle.
    drag({ 35, 52 }, { 50, 58 });
    EXPECT_EQ(form1.currentImage().scanRegion.exclusions.size(), 1U);
}

TEST_F(ViewCommandsTest, TheScanAreaKeepsTheScanInsideItAndTheOverlayWithIt)
{
    open(graph());
    form1.m_matchView->trigger();
    form1.m_dragArea->trigger();
    drag({ 10, 0 }, { 40, 59 });
    ASSERT_TRUE(form1.currentImage().scanRegion.area.has_value());
    scan();
    const Pixels scanned = scannedPixels();
    ASSERT_FALSE(scanned.empty());
    for (const auto &[column, row] : scanned) {
        EXPECT_GE(column, 10);
        EXPECT_LE(column, 40);
    }
    EXPECT_TRUE(scanned.count({ 10, 30 + static_cast<int>(std::lround(12 * std::sin(10 / 9.0))) }));
    EXPECT_EQ(hits(*shownMap()), scanned);
    // A second area replaces the first.
    drag({ 0, 0 }, { 5, 5 });
    EXPECT_EQ(form1.currentImage().scanRegion.area->right, 5);

    // Back to picking: a press picks again.
    form1.m_dragPicks->trigger();
    QTest::mouseClick(form2->Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(1, 2));
    EXPECT_EQ(form2->Label5->text(), QStringLiteral("15"));
}

TEST_F(ViewCommandsTest, RectanglesStayWithThePictureAndGoWithAnother)
{
    open(graph());
    form1.m_dragExclusion->trigger();
    drag({ 60, 4 }, { 71, 7 });
    form1.m_dragArea->trigger();
    drag({ 1, 1 }, { 80, 50 });
    const ScanRegion drawn = form1.currentImage().scanRegion;
    ASSERT_EQ(drawn.exclusions.size(), 1U);

    // Closing the preview and opening the same picture again keeps them, and drags still make areas.
    form2->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form1.previewWindow() == nullptr; }, 2000));
    open(graph());
    EXPECT_EQ(form1.currentImage().scanRegion.exclusions.size(), 1U);
    EXPECT_TRUE(form1.currentImage().scanRegion.area.has_value());
    EXPECT_NE(form2->pictureView().tool(), nullptr);

    QImage other = test::solidImage(90, 60, Qt::white);
    open(other, "other.bmp");
    EXPECT_TRUE(form1.currentImage().scanRegion.empty());
}

TEST_F(ViewCommandsTest, TheResultOverlayShowsThePointFileAndItsAverage)
{
    open(graph());
    form1.m_resultView->trigger();
    // The point file left from before this picture is not its result.
    test::writeFile(pointFilePath(folder.path()), " 0 , 15 \r\n");
    EXPECT_TRUE(view().resultShown().marks.empty());

    scan();
    const PointTable table = loadPoints(pointFilePath(folder.path()));
    const ScanResultPoints &shown = view().resultShown();
    EXPECT_EQ(shown.marks.size(), table.n());
    EXPECT_EQ(static_cast<std::size_t>(shown.curve.size()), avgPoints(table).size());
    // The first point in picture pixels: x over 15, y counted down from the top.
    const double x = parseNumber(table.cell(1, 1)) / 15;
    const double y = (15.0 * 60 - parseNumber(table.cell(1, 2))) / 15;
    EXPECT_EQ(shown.marks[0], QPointF(x, y));

    // Off and on again reads the same file.
    form1.m_resultView->trigger();
    EXPECT_TRUE(view().resultShown().marks.empty());
    form1.m_resultView->trigger();
    EXPECT_EQ(view().resultShown().marks.size(), table.n());

    QImage other = test::solidImage(90, 60, Qt::white);
    open(other, "other.bmp");
    EXPECT_TRUE(view().resultShown().marks.empty());
    EXPECT_TRUE(view().resultShown().curve.isEmpty());
}

TEST_F(ViewCommandsTest, TheResultOverlayFollowsTheScanWhateverTheFileClockSays)
{
    open(graph());
    form1.m_resultView->trigger();
    // A file system with a coarse clock gives the scan's point file the time it had before.
    const std::filesystem::path pointFile = pointFilePath(folder.path());
    const auto stamp = std::filesystem::last_write_time(pointFile);
    prompts.onMessage = [&](const QString &) { std::filesystem::last_write_time(pointFile, stamp); };
    scan();
    prompts.onMessage = nullptr;
    const PointTable table = loadPoints(pointFile);
    ASSERT_GT(table.n(), 0U);
    EXPECT_EQ(view().resultShown().marks.size(), table.n());
}

TEST_F(ViewCommandsTest, TheLayersPaintOverThePicture)
{
    open(graph());
    form1.m_matchView->trigger();
    ASSERT_NE(shownMap(), nullptr);
    form1.m_dragExclusion->trigger();
    drag({ 60, 4 }, { 71, 7 });
    ASSERT_NE(shownMap(), nullptr);
    QImage painted = form2->Picture1->grab().toImage();
    // The curve in the tint, white paper dimmed, the exclusion's frame in red.
    EXPECT_EQ(painted.pixel(0, 30), MatchOverlay::kHit);
    const QColor paper = painted.pixelColor(5, 55);
    EXPECT_NEAR(paper.red(), 95, 2);
    EXPECT_EQ(paper.red(), paper.blue());
    EXPECT_EQ(painted.pixelColor(60, 5), QColor(220, 0, 0));

    scan();
    form1.m_resultView->trigger();
    painted = form2->Picture1->grab().toImage();
    int marks = 0;
    int curve = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x) {
            marks += painted.pixel(x, y) == ResultOverlay::kMark;
            curve += painted.pixel(x, y) == ResultOverlay::kCurve;
        }
    EXPECT_GT(marks, 0);
    EXPECT_GT(curve, 0);
}

// The pixels of the blue curve and its swatch, and of the near curve, in graph().
Pixels graphPixels(QRgb colour)
{
    const QImage image = graph();
    Pixels out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                out.insert({ x, y });
    return out;
}

TEST_F(ViewCommandsTest, TheLabRuleScansByTheDistanceTheBoxDoesNot)
{
    // The near curve is 60 off in red and green, so a box of ±50 leaves it out; in L*a*b* it is ΔE 44.
    test::writeFile(iniPath(folder.path()), blueTargets("50"));
    open(graph());
    form1.m_option_Click();
    Form3 &dialog = form1.settingsDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.Check1->text(), QStringLiteral("色差で比べる(&L)"));
    EXPECT_FALSE(dialog.Check1->isChecked());
    scan();
    EXPECT_EQ(scannedPixels(), graphPixels(kBlue));

    QTest::mouseClick(dialog.Check1, Qt::LeftButton);
    EXPECT_EQ(form1.currentImage().firstCurveMatch, MatchRule::Lab);
    // One ΔE: the green and blue ranges follow the red one.
    EXPECT_FALSE(dialog.Text4->isEnabled());
    EXPECT_FALSE(dialog.Text6->isEnabled());
    dialog.Text2->setText(QStringLiteral("45.5"));
    EXPECT_EQ(dialog.Text4->text(), QStringLiteral("45.5"));
    EXPECT_EQ(dialog.Text6->text(), QStringLiteral("45.5"));
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    EXPECT_NE(test::readFile(iniPath(folder.path())).find("Blue_Range=45.5"), std::string::npos);
    Pixels both = graphPixels(kBlue);
    both.merge(graphPixels(kNear));
    scan();
    EXPECT_EQ(scannedPixels(), both);
    // A curve added meanwhile is matched by the same rule and ΔE.
    QTest::mouseClick(form2->Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(0, 50));
    form2->addCurve->trigger();
    ASSERT_EQ(form1.currentImage().curves.size(), 1u);
    EXPECT_EQ(form1.currentImage().curves[0].targets.rule, MatchRule::Lab);
    EXPECT_EQ(form1.currentImage().curves[0].targets.labTolerance, 45.5);
    // A ΔE below the near curve's distance leaves it out again; its fraction counts.
    test::writeFile(iniPath(folder.path()), blueTargets("44.2"));
    scan();
    EXPECT_EQ(scannedPixels(), graphPixels(kBlue));

    // The rule outlives the dialog: made afresh, it shows it.
    dialog.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form1.findChildren<Form3 *>().isEmpty(); }, 2000));
    EXPECT_TRUE(form1.settingsDialog().Check1->isChecked());
    EXPECT_FALSE(form1.settingsDialog().Text6->isEnabled());

    // Back to the box: the boxes are the dialog's own again.
    form1.m_option_Click();
    QTest::mouseClick(form1.settingsDialog().Check1, Qt::LeftButton);
    EXPECT_EQ(form1.currentImage().firstCurveMatch, MatchRule::Box);
    EXPECT_TRUE(form1.settingsDialog().Text4->isEnabled());
}

TEST_F(ViewCommandsTest, AutoStoresTheToleranceThatKeepsTheCurveApartAndTheOverlayTellsIt)
{
    // The second curve in teal, 90 off the blue in green and 85 in blue.
    const QRgb teal = qRgb(0, 90, 170);
    QImage image = graph();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == kNear)
                image.setPixel(x, y, teal);
    // Only the colour picked: no tolerance is set yet, so the overlay has nothing to show.
    test::writeFile(iniPath(folder.path()), "[RGB]\r\nRed=0\r\nGreen=0\r\nBlue=255\r\n");
    open(image);
    form1.m_matchView->trigger();
    EXPECT_EQ(shownMap(), nullptr);
    form1.m_option_Click();
    Form3 &dialog = form1.settingsDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.Command3->text(), QStringLiteral("自動(&A)"));

    struct Case
    {
        MatchRule rule;
        const char *range; // half the way to the teal: 90 / 2, and ΔE 91.6 / 2 to one decimal, down
        const char *caption; // the status line's words after the counts, before the value
    };
    for (const Case &c :
        { Case { MatchRule::Box, "45", "許容範囲 ±" }, Case { MatchRule::Lab, "45.8", "色差 ΔE " } }) {
        SCOPED_TRACE(c.caption);
        if ((c.rule == MatchRule::Lab) != dialog.Check1->isChecked())
            QTest::mouseClick(dialog.Check1, Qt::LeftButton);
        prompts.messages.clear();
        QTest::mouseClick(dialog.Command3, Qt::LeftButton);
        EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(u'|').toStdString();
        // Stored at once, the same in all three ranges, and shown in the boxes.
        const QString range = dialog.Text2->text();
        EXPECT_EQ(range, QString::fromLatin1(c.range));
        EXPECT_EQ(dialog.Text4->text(), range);
        EXPECT_EQ(dialog.Text6->text(), range);
        const std::string ini = test::readFile(iniPath(folder.path()));
        EXPECT_NE(ini.find("Green_Range=" + range.toStdString() + "\r\n"), std::string::npos) << ini;
        // The match overlay takes the blue whole and leaves the teal out.
        const MatchMap *map = shownMap();
        ASSERT_NE(map, nullptr);
        const Pixels shown = hits(*map);
        EXPECT_EQ(shown, graphPixels(kBlue));
        EXPECT_EQ(form2->matchCountsText(),
            QStringLiteral("一致画素: %1  一致列: %2  複数の列: %3  %4%5 (自動)")
                .arg(map->counts.pixels)
                .arg(map->counts.columns)
                .arg(map->counts.multiRunColumns)
                .arg(QString::fromUtf8(c.caption), range));
        scan();
        EXPECT_EQ(scannedPixels(), shown);
    }
    // A tolerance typed over it is the user's own: the status line no longer calls it found.
    dialog.Text2->setText(QStringLiteral("20"));
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    ASSERT_NE(shownMap(), nullptr);
    EXPECT_FALSE(form2->matchCountsText().contains(QStringLiteral("自動")));
}

// A colour clicked on a line's washed-out edge gives way to the line's own, as perimo-cli's --pick does.
TEST_F(ViewCommandsTest, AutoSteadiesTheColourClickedOnTheLinesEdge)
{
    QImage image = test::solidImage(60, 40, Qt::white);
    for (int x = 0; x < 60; ++x) {
        image.setPixel(x, 19, qRgb(150, 150, 255));
        image.setPixel(x, 20, kBlue);
        image.setPixel(x, 21, qRgb(150, 150, 255));
    }
    open(image);
    QTest::mouseClick(form2->Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(10, 19));
    QTest::mouseClick(form2->Command1, Qt::LeftButton); // この色！
    Form3 &dialog = form1.settingsDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("150"));
    QTest::mouseClick(dialog.Command3, Qt::LeftButton);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(u'|').toStdString();
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.Text3->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.Text5->text(), QStringLiteral("255"));
    EXPECT_NE(test::readFile(iniPath(folder.path())).find("Red=0\r\n"), std::string::npos);

    // A colour typed, not the one clicked, is the user's own.
    dialog.Text1->setText(QStringLiteral("100"));
    dialog.Text3->setText(QStringLiteral("100"));
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    form1.m_option_Click();
    QTest::mouseClick(form1.settingsDialog().Command3, Qt::LeftButton);
    EXPECT_EQ(form1.settingsDialog().Text1->text(), QStringLiteral("100"));
    EXPECT_EQ(form1.settingsDialog().Text3->text(), QStringLiteral("100"));
}

TEST_F(ViewCommandsTest, AutoSaysWhyItFindsNoToleranceAndStoresNothing)
{
    form1.m_option_Click();
    Form3 &dialog = form1.settingsDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.Command3, Qt::LeftButton);
    EXPECT_EQ(prompts.messages,
        QStringList { QStringLiteral("許容範囲を探す画像がありません。画像を開いてください") });

    // The paper's own colour separates nothing.
    test::writeFile(iniPath(folder.path()),
        "[RGB]\r\nRed=255\r\nRed_Range=9\r\nGreen=255\r\nGreen_Range=9\r\nBlue=255\r\nBlue_Range=9\r\n");
    open(graph());
    prompts.messages.clear();
    form1.m_option_Click();
    QTest::mouseClick(dialog.Command3, Qt::LeftButton);
    EXPECT_EQ(prompts.messages,
        QStringList { QStringLiteral(
            "許容範囲を決められません (255,255,255: 曲線の色が背景の色と同じで、区別できません)") });
    EXPECT_NE(test::readFile(iniPath(folder.path())).find("Blue_Range=9\r\n"), std::string::npos);
    EXPECT_FALSE(form1.currentImage().foundTolerance.has_value());
}

} // namespace
} // namespace perimo
