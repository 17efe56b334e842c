// 表示(&V): keeps the overlays of the preview in step with the picture, PM.ini and the point file.
#include "image/view_commands.h"

#include "common/paths.h"
#include "image/image_intake_command.h"
#include "image/preview_window.h"
#include "points/averaging.h"
#include "points/point_table.h"
#include "settings/pm_ini.h"
#include "settings/pm_ini_schema.h"
#include "trace/column_runs.h"
#include "ui/qt_trap.h"

#include <QAction>
#include <QMenu>
#include <QUndoStack>
#include <algorithm>

namespace perimo {

namespace {

// One change of the scan area and exclusions, undone by setting the region it replaced.
class RegionChange : public QUndoCommand
{
public:
    RegionChange(ViewCommands &commands, ScanRegion before, ScanRegion after)
        : m_commands(commands)
        , m_before(std::move(before))
        , m_after(std::move(after))
    { }

    void undo() override { m_commands.setRegion(m_before); }
    void redo() override { m_commands.setRegion(m_after); }

private:
    ViewCommands &m_commands;
    ScanRegion m_before;
    ScanRegion m_after;
};

} // namespace

ViewCommands::ViewCommands(QObject *owner, ViewActions actions, AppContext &context, CurrentImage &image,
    ImageIntake &intake, const ScanSettings &settings, QUndoStack &undo)
    : QObject(owner)
    , m_actions(actions)
    , m_context(context)
    , m_image(image)
    , m_settings(settings)
    , m_regionOverlay(image.scanRegion)
    , m_undo(undo)
{
    // One build at a time: a newer request supersedes the waiting one.
    m_pool.setMaxThreadCount(1);
    m_regionTool.onDragging = [this](std::optional<PixelRect> rect) {
        m_regionOverlay.setDragged(
            rect, m_actions.area->isChecked() ? RegionOverlay::Kind::Area : RegionOverlay::Kind::Exclusion);
        updatePreview();
    };
    m_regionTool.onDrawn = [this](PixelRect rect) { regionDrawn(rect); };
    // A click without a drag in 除外範囲 selects the exclusion under it, for 除外を消す.
    m_regionTool.onClicked = [this](QPoint pixel) {
        if (m_actions.exclusion->isChecked())
            select(exclusionAt(pixel));
    };
    if (m_actions.deleteExclusion)
        m_actions.deleteExclusion->setEnabled(false);
    intake.whenPreviewMade(this, [this](Form2 &preview) { attach(preview); });
    intake.whenPictureOpened(this, [this] { pictureOpened(); });
}

ViewCommands::~ViewCommands()
{
    m_generation = ~std::uint64_t { 0 };
    m_pool.waitForDone();
    if (Form2 *form = preview()) {
        PictureView &view = form->pictureView();
        view.removeOverlay(&m_matchOverlay);
        view.removeOverlay(&m_regionOverlay);
        view.removeOverlay(&m_resultOverlay);
        view.clearTool(&m_regionTool);
        view.onContextMenu = nullptr;
        form->onRepaint = nullptr;
    }
}

Form2 *ViewCommands::preview() const
{
    return m_preview;
}

void ViewCommands::attach(Form2 &preview)
{
    m_preview = &preview;
    PictureView &view = preview.pictureView();
    // The match tint lies under the rectangles, and the result over both.
    view.addOverlay(&m_matchOverlay);
    view.addOverlay(&m_regionOverlay);
    view.addOverlay(&m_resultOverlay);
    if (!m_actions.pick->isChecked())
        view.setTool(&m_regionTool);
    view.onContextMenu = [this, form = &preview](QPoint globalPos) {
        // A right press on an exclusion selects it, so the menu can delete it.
        PictureView &at = form->pictureView();
        if (const int under = exclusionAt(at.surfacePixelAt(at.surface()->mapFromGlobal(QPointF(globalPos))));
            under >= 0)
            select(under);
        QMenu *menu = contextMenu(form);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(globalPos);
    };
    preview.onRepaint = [this] { refreshMatch(); };
    preview.setToolActions(m_actions.pick, m_actions.area, m_actions.exclusion);
    // Ctrl+Z, Ctrl+Y and Del work while the preview is the window in use.
    for (QAction *act : { m_actions.undo, m_actions.redo, m_actions.deleteExclusion })
        if (act)
            preview.addAction(act);
    showCounts();
}

QMenu *ViewCommands::contextMenu(QWidget *parent) const
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("regionMenu"));
    menu->addAction(m_actions.pick);
    menu->addAction(m_actions.area);
    menu->addAction(m_actions.exclusion);
    menu->addSeparator();
    if (m_actions.deleteExclusion)
        menu->addAction(m_actions.deleteExclusion);
    menu->addAction(m_actions.clear);
    return menu;
}

void ViewCommands::pictureOpened()
{
    // A result belongs to the picture it was scanned from; the same file opened again keeps it.
    if (m_traceSource != resultSource()) {
        m_traces.clear();
        m_resultOverlay.setTraces({});
    }
    if (m_markerSource != resultSource()) {
        m_markers.clear();
        m_resultOverlay.setMarkers({});
    }
    if (m_resultSource != resultSource()) {
        m_haveResult = false;
        m_resultOverlay.clear();
    } else if (m_actions.result->isChecked()) {
        loadResult();
    }
    m_regionOverlay.setDragged(std::nullopt, RegionOverlay::Kind::Area);
    select(-1);
    if (!m_key || m_key->picture != m_image.picture.get())
        m_matchOverlay.setMap(nullptr);
    refreshMatch();
    updatePreview();
}

void ViewCommands::m_match_Click()
{
    if (!m_actions.match->isChecked()) {
        // Nothing is kept while the overlay is off: its memory goes back at once.
        ++m_generation;
        m_key.reset();
        m_pending = false;
        m_matchOverlay.setMap(nullptr);
        showCounts();
        updatePreview();
        return;
    }
    refreshMatch();
}

void ViewCommands::m_result_Click()
{
    if (m_actions.result->isChecked()) {
        loadResult();
        m_resultOverlay.setTraces(shownTraces());
        m_resultOverlay.setMarkers(m_markers);
    } else {
        m_resultOverlay.clear();
        m_resultOverlay.setTraces({});
        m_resultOverlay.setMarkers({});
    }
    updatePreview();
}

void ViewCommands::traceWritten(std::vector<TracedLine> traces)
{
    m_traces = std::move(traces);
    m_traceSource = resultSource();
    if (m_actions.result->isChecked()) {
        m_resultOverlay.setTraces(shownTraces());
        updatePreview();
    }
}

std::vector<TracedLine> ViewCommands::shownTraces() const
{
    std::vector<TracedLine> shown;
    for (const TracedLine &line : m_traces) {
        const auto curve = std::find_if(m_image.curves.begin(), m_image.curves.end(),
            [&](const TraceCurve &c) { return c.id == line.curve; });
        if (line.curve == 0 || (curve != m_image.curves.end() && curve->visible))
            shown.push_back(line);
    }
    return shown;
}

void ViewCommands::markersWritten(std::vector<FoundMarker> markers)
{
    m_markers = std::move(markers);
    m_markerSource = resultSource();
    if (m_actions.result->isChecked()) {
        m_resultOverlay.setMarkers(m_markers);
        updatePreview();
    }
}

void ViewCommands::dragKindChosen()
{
    Form2 *form = preview();
    if (!form)
        return;
    PictureView &view = form->pictureView();
    if (m_actions.pick->isChecked())
        view.clearTool(&m_regionTool);
    else
        view.setTool(&m_regionTool);
}

void ViewCommands::m_clearRegion_Click()
{
    changeRegion({});
}

void ViewCommands::m_deleteExclusion_Click()
{
    if (m_selected < 0 || m_selected >= static_cast<int>(m_image.scanRegion.exclusions.size()))
        return;
    ScanRegion after = m_image.scanRegion;
    after.exclusions.erase(after.exclusions.begin() + m_selected);
    changeRegion(std::move(after));
}

void ViewCommands::regionDrawn(PixelRect rect)
{
    ScanRegion after = m_image.scanRegion;
    if (m_actions.area->isChecked())
        after.area = rect;
    else
        after.exclusions.push_back(rect);
    changeRegion(std::move(after));
}

void ViewCommands::changeRegion(ScanRegion after)
{
    // Nothing to take back: the undo stack keeps only real changes.
    if (after == m_image.scanRegion)
        return;
    m_undo.push(new RegionChange(*this, m_image.scanRegion, std::move(after)));
}

void ViewCommands::setRegion(const ScanRegion &region)
{
    m_image.scanRegion = region;
    select(-1);
    refreshMatch();
    updatePreview();
}

int ViewCommands::exclusionAt(QPoint pixel) const
{
    const std::vector<PixelRect> &all = m_image.scanRegion.exclusions;
    for (auto at = all.rbegin(); at != all.rend(); ++at)
        if (at->contains(pixel.x(), pixel.y()))
            return static_cast<int>(all.rend() - at) - 1;
    return -1;
}

void ViewCommands::select(int exclusion)
{
    m_selected = exclusion;
    m_regionOverlay.setSelected(exclusion);
    if (m_actions.deleteExclusion)
        m_actions.deleteExclusion->setEnabled(exclusion >= 0);
    updatePreview();
}

void ViewCommands::scanEnded(bool pointFileWritten)
{
    if (pointFileWritten) {
        m_haveResult = true;
        m_resultSource = resultSource();
    }
    if (m_actions.result->isChecked()) {
        loadResult();
        updatePreview();
    }
}

std::tuple<std::string, int, int> ViewCommands::resultSource() const
{
    if (!m_image.picture || m_image.pictureStale)
        return {};
    return { m_image.imagePath, m_image.picture->width(), m_image.picture->height() };
}

void ViewCommands::scanSettingsChanged()
{
    refreshMatch();
    // 自動 may find the tolerance already stored: the map stays, its caption changes.
    showCounts();
    // A curve's switch hides its trace too.
    if (m_actions.result->isChecked() && !m_traces.empty()) {
        m_resultOverlay.setTraces(shownTraces());
        updatePreview();
    }
}

void ViewCommands::loadResult()
{
    m_resultOverlay.clear();
    if (!m_haveResult)
        return;
    // A point file that cannot be read or averaged shows nothing; the exports will say why.
    trapSilently([this] {
        m_resultOverlay.setPoints(resultPoints(loadPoints(pointFilePath(m_context.folder)), m_context.twips,
            m_image.imageInfo.height, m_context.pointFileCut));
    });
}

void ViewCommands::refreshMatch()
{
    if (!m_actions.match->isChecked())
        return;
    Key key;
    key.picture = m_image.picture.get();
    key.width = m_image.imageInfo.width;
    key.height = m_image.imageInfo.height;
    for (const PixelRect &r : m_image.scanRegion.exclusions)
        key.region.insert(key.region.end(), { r.left, r.top, r.right, r.bottom });
    if (m_image.scanRegion.area) {
        const PixelRect &r = *m_image.scanRegion.area;
        key.region.insert(key.region.end(), { -1, r.left, r.top, r.right, r.bottom });
    }
    std::optional<ScanPlan> plan;
    // The scan's own reading of PM.ini and of the density; what it would refuse shows no overlay.
    trapSilently([&] {
        const ScanTargets targets = readTargets(m_context.folder, m_image.firstCurveMatch);
        key.targets = { targets.red, targets.redRange, targets.green, targets.greenRange, targets.blue,
            targets.blueRange };
        key.lab = targets.rule == MatchRule::Lab ? targets.labTolerance : -1;
        key.factor = densityFactor(m_settings.density);
        plan = makePlan(targets, key.factor, m_context.twips, key.width, key.height);
    });
    std::vector<ScanTargets> added;
    std::vector<QRgb> tints;
    for (const TraceCurve &curve : m_image.curves) {
        // A hidden curve is neither tinted nor takes pixels from the others.
        if (!curve.visible)
            continue;
        const ScanTargets &t = curve.targets;
        key.curves.insert(
            key.curves.end(), { t.red, t.redRange, t.green, t.greenRange, t.blue, t.blueRange });
        added.push_back(t);
        tints.push_back(qRgb(std::clamp(static_cast<int>(t.red), 0, 255),
            std::clamp(static_cast<int>(t.green), 0, 255), std::clamp(static_cast<int>(t.blue), 0, 255)));
    }
    if (m_key && *m_key == key)
        return;
    m_key = key;
    m_matchOverlay.setTints(std::move(tints));
    const std::uint64_t generation = ++m_generation;
    // At most one map is kept: the old one goes before the new one is made.
    m_matchOverlay.setMap(nullptr);
    m_pending = false;
    if (!plan || !m_image.picture || m_image.pictureStale) {
        showCounts();
        updatePreview();
        return;
    }
    m_pending = true;
    showCounts();
    updatePreview();
    // Built away from the event loop, so zooming and scrolling go on while a large picture is read.
    m_pool.start([this, generation, plan = *plan, picture = m_image.picture, region = m_image.scanRegion,
                     added = std::move(added)] {
        if (m_generation != generation)
            return;
        std::shared_ptr<const MatchMap> map;
        trapSilently([&] {
            MatchMap built = buildMatchMap(plan, *picture, region);
            // The added curves' pixels, as the trace reads them, each with its curve's number from 2
            // where the first curve's scan takes none; the counts stay the first curve's.
            const std::vector<CurveRuns> runs = findColumnRuns(*picture, added, region);
            for (std::size_t k = 0; k < runs.size(); ++k)
                for (const ColumnRun &run : runs[k])
                    for (int r = run.top; r <= run.bottom; ++r) {
                        std::uint8_t &hit
                            = built.hits[static_cast<std::size_t>(r) * static_cast<std::size_t>(built.width)
                                + static_cast<std::size_t>(run.column)];
                        if (hit == 0)
                            hit = static_cast<std::uint8_t>(std::min<std::size_t>(k + 2, 255));
                    }
            map = std::make_shared<const MatchMap>(std::move(built));
        });
        QMetaObject::invokeMethod(
            this, [this, generation, map] { matchBuilt(generation, map); }, Qt::QueuedConnection);
    });
}

void ViewCommands::matchBuilt(std::uint64_t generation, std::shared_ptr<const MatchMap> map)
{
    if (generation != m_generation || !m_actions.match->isChecked())
        return;
    m_pending = false;
    m_matchOverlay.setMap(std::move(map));
    showCounts();
    updatePreview();
}

void ViewCommands::showCounts()
{
    Form2 *form = preview();
    if (!form)
        return;
    if (!m_actions.match->isChecked())
        form->hideMatchCounts();
    else if (m_pending)
        form->showMatchCounts(std::nullopt);
    else if (const MatchMap *map = m_matchOverlay.map())
        form->showMatchCounts(map->counts, foundShown());
    else
        form->showMatchCounts(MatchCounts {}, foundShown());
}

std::optional<FoundToleranceMark> ViewCommands::foundShown() const
{
    if (!m_image.foundTolerance)
        return std::nullopt;
    std::array<std::string, 6> stored;
    trapSilently([&] {
        const std::vector<std::string> texts = iniGetAll(m_context.folder, pmIni::kColourSection,
            { pmIni::kTargetKeys.begin(), pmIni::kTargetKeys.end() });
        std::copy(texts.begin(), texts.end(), stored.begin());
    });
    return foundToleranceHolds(m_image, stored) ? m_image.foundTolerance : std::nullopt;
}

void ViewCommands::updatePreview()
{
    if (Form2 *form = preview())
        form->pictureView().updateOverlays();
}

} // namespace perimo
