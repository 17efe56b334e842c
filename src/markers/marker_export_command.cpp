// マーカーを出力.
#include "markers/marker_export_command.h"

#include "common/colour.h"
#include "markers/marker_blobs.h"
#include "markers/marker_table.h"
#include "points/csv_export.h"
#include "scan/colour_scan.h"
#include "scan/progress_window.h"
#include "ui/qt_trap.h"

#include <algorithm>
#include <exception>

namespace perimo {

namespace {

// The command's texts, marked for Qt's translation tools and translated where they are used.
const char *const kNoPicture = QT_TRANSLATE_NOOP(
    "perimo::MarkerExportCommand", "マーカーを探す画像がありません。画像を開いてください");
const char *const kFindFailed
    = QT_TRANSLATE_NOOP("perimo::MarkerExportCommand", "マーカーを探せませんでした");
const char *const kNoMarkers = QT_TRANSLATE_NOOP(
    "perimo::MarkerExportCommand", "曲線 1 に記号 (マーカー) が見つかりませんでした。マーカーは書きません");
const char *const kNoNamedMarkers = QT_TRANSLATE_NOOP("perimo::MarkerExportCommand",
    "曲線 1「%1」に記号 (マーカー) が見つかりませんでした。マーカーは書きません");
// With curves added by 曲線に追加, a curve without symbols is left out of the one table.
const char *const kNoMarkersOf = QT_TRANSLATE_NOOP("perimo::MarkerExportCommand",
    "曲線 %1 に記号 (マーカー) が見つかりませんでした。マーカーには書きません");
const char *const kNoNamedMarkersOf = QT_TRANSLATE_NOOP("perimo::MarkerExportCommand",
    "曲線 %1「%2」に記号 (マーカー) が見つかりませんでした。マーカーには書きません");
// Several curves without symbols are told in one message, not a box for each.
const char *const kNoMarkersOfSeveral = QT_TRANSLATE_NOOP("perimo::MarkerExportCommand",
    "次の曲線に記号 (マーカー) が見つかりませんでした。マーカーには書きません: %1");
const char *const kWriteFailed
    = QT_TRANSLATE_NOOP("perimo::MarkerExportCommand", "マーカーを %1 に書き込めませんでした");
const char *const kStopped = QT_TRANSLATE_NOOP("perimo::MarkerExportCommand", "中止されました");

std::int32_t colourOf(const ScanTargets &targets)
{
    return colourValue(std::clamp(static_cast<int>(targets.red), 0, 255),
        std::clamp(static_cast<int>(targets.green), 0, 255),
        std::clamp(static_cast<int>(targets.blue), 0, 255));
}

} // namespace

MarkerExportCommand::MarkerExportCommand(QWidget *owner, AppContext &context, const CurrentImage &image)
    : QObject(owner)
    , m_owner(owner)
    , m_context(context)
    , m_image(image)
{ }

bool MarkerExportCommand::m_markers_Click()
{
    Prompts &prompts = m_context.prompts;
    if (!m_image.picture || m_image.pictureStale) {
        prompts.message(tr(kNoPicture));
        return false;
    }
    // One search at a time: a second request while one runs finds its progress window.
    if (m_task.raiseRunning())
        return false;
    // What the search reads, as it stood when asked: events run while it works, and another
    // picture or curve may come meanwhile.
    const std::shared_ptr<const Picture> held = m_image.picture;
    const std::string heldPath = m_image.imagePath;
    const Picture &picture = *held;
    const bool alone = m_image.curves.empty();
    std::vector<bool> shownCurve;
    std::vector<std::string> names;
    for (std::size_t k = 0; k <= m_image.curves.size(); ++k) {
        shownCurve.push_back(m_image.curveShown(k));
        names.push_back(m_image.curveName(k));
    }
    std::vector<TraceCurve> added = m_image.curves;
    std::string table;
    // この色！'s curve first, then those added with 曲線に追加 that are switched on, numbered as
    // the trace numbers them; an empty find for a curve left out.
    std::vector<MarkerFind> finds;
    std::vector<CurveMarkers> curves;
    const TrapEnd end = m_task.run(m_owner, m_context, Form4::Task::Markers, tr(kFindFailed), tr(kStopped),
        [&](const WorkProgress &progress) {
            // Each curve a like share of the search.
            const double count = static_cast<double>(added.size() + 1);
            const auto share = [&](std::size_t k) {
                return progress.part(static_cast<double>(k) / count, static_cast<double>(k + 1) / count);
            };
            // The units as they stand when asked: events run while the search works, and 基準点で変換
            // may store other points meanwhile. (Unreadable, they fail the search only where it finds
            // symbols to write.)
            PixelMapping mapping;
            std::exception_ptr unitsFailed;
            try {
                mapping = storedUnits(m_context.folder, picture.width(), picture.height());
            } catch (...) {
                unitsFailed = std::current_exception();
            }
            MarkerOptions options;
            options.region = m_image.scanRegion;
            // The symbol この色！ took its colour from; without one, the commonest symbol-like blob.
            options.symbolAt = m_image.colourClick;
            const ScanTargets first = readTargets(m_context.folder, m_image.firstCurveMatch);
            finds.push_back(findMarkers(picture, first, options, share(0)));
            curves.push_back({ {}, colourOf(first) });
            options.symbolAt.reset();
            for (const TraceCurve &curve : added) {
                finds.push_back(curve.visible
                        ? findMarkers(picture, curve.targets, options, share(finds.size()))
                        : MarkerFind {});
                curves.push_back({ {}, colourOf(curve.targets) });
            }
            if (std::all_of(
                    finds.begin(), finds.end(), [](const MarkerFind &f) { return f.markers.empty(); }))
                return;
            if (unitsFailed)
                std::rethrow_exception(unitsFailed);
            table = kMarkerHeader;
            for (std::size_t k = 0; k < finds.size(); ++k) {
                table += markerLines(std::to_string(k + 1), markerRows(finds[k], mapping));
                curves[k].markers = finds[k].markers;
            }
        });
    if (end != TrapEnd::Done)
        return false;
    // A curve without symbols is told, by its number and the name given it, and left out.
    bool found = false;
    std::vector<std::size_t> without;
    for (std::size_t k = 0; k < finds.size(); ++k) {
        found = found || !finds[k].markers.empty();
        if (finds[k].markers.empty() && shownCurve[k])
            without.push_back(k);
    }
    if (without.size() == 1) {
        const std::size_t k = without.front();
        const QString named = QString::fromStdString(names[k]);
        if (alone)
            prompts.message(named.isEmpty() ? tr(kNoMarkers) : tr(kNoNamedMarkers).arg(named));
        else
            prompts.message(
                named.isEmpty() ? tr(kNoMarkersOf).arg(k + 1) : tr(kNoNamedMarkersOf).arg(k + 1).arg(named));
    } else if (!without.empty()) {
        prompts.message(tr(kNoMarkersOfSeveral).arg(curveList(without, names)));
    }
    if (!found)
        return false;
    const bool written_ = exportBytesAsking(prompts, CommonDialog, m_image, heldPath, table,
        [](const QString &chosen) { return tr(kWriteFailed).arg(chosen); });
    // (Drawn over the picture searched only.)
    if (written_ && written && m_image.picture == held)
        written(curves);
    return written_;
}

} // namespace perimo
