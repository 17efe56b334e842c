// マーカーを出力.
#include "markers/marker_export_command.h"

#include "common/colour.h"
#include "markers/marker_blobs.h"
#include "markers/marker_table.h"
#include "points/csv_export.h"
#include "scan/colour_scan.h"
#include "ui/qt_trap.h"

#include <algorithm>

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
const char *const kWriteFailed
    = QT_TRANSLATE_NOOP("perimo::MarkerExportCommand", "マーカーを %1 に書き込めませんでした");

std::int32_t colourOf(const ScanTargets &targets)
{
    return colourValue(std::clamp(static_cast<int>(targets.red), 0, 255),
        std::clamp(static_cast<int>(targets.green), 0, 255),
        std::clamp(static_cast<int>(targets.blue), 0, 255));
}

} // namespace

MarkerExportCommand::MarkerExportCommand(QObject *owner, AppContext &context, const CurrentImage &image)
    : QObject(owner)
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
    const Picture &picture = *m_image.picture;
    std::string table;
    // この色！'s curve first, then those added with 曲線に追加 that are switched on, numbered as
    // the trace numbers them; an empty find for a curve left out.
    std::vector<MarkerFind> finds;
    std::vector<CurveMarkers> curves;
    const bool searched = trap(prompts, tr(kFindFailed), [&] {
        MarkerOptions options;
        options.region = m_image.scanRegion;
        // The symbol この色！ took its colour from; without one, the commonest symbol-like blob.
        options.symbolAt = m_image.colourClick;
        const ScanTargets first = readTargets(m_context.folder, m_image.firstCurveMatch);
        finds.push_back(findMarkers(picture, first, options));
        curves.push_back({ {}, colourOf(first) });
        options.symbolAt.reset();
        for (const TraceCurve &curve : m_image.curves) {
            finds.push_back(curve.visible ? findMarkers(picture, curve.targets, options) : MarkerFind {});
            curves.push_back({ {}, colourOf(curve.targets) });
        }
        if (std::all_of(finds.begin(), finds.end(), [](const MarkerFind &f) { return f.markers.empty(); }))
            return;
        const PixelMapping mapping = storedUnits(m_context.folder, picture.width(), picture.height());
        table = kMarkerHeader;
        for (std::size_t k = 0; k < finds.size(); ++k) {
            table += markerLines(std::to_string(k + 1), markerRows(finds[k], mapping));
            curves[k].markers = finds[k].markers;
        }
    });
    if (!searched)
        return false;
    // A curve without symbols is told, by its number and the name given it, and left out.
    const bool alone = m_image.curves.empty();
    bool found = false;
    for (std::size_t k = 0; k < finds.size(); ++k) {
        found = found || !finds[k].markers.empty();
        if (!finds[k].markers.empty() || !m_image.curveShown(k))
            continue;
        const std::string &name = m_image.curveName(k);
        const QString named = QString::fromStdString(name);
        if (alone)
            prompts.message(name.empty() ? tr(kNoMarkers) : tr(kNoNamedMarkers).arg(named));
        else
            prompts.message(
                name.empty() ? tr(kNoMarkersOf).arg(k + 1) : tr(kNoNamedMarkersOf).arg(k + 1).arg(named));
    }
    if (!found)
        return false;
    const bool written_ = exportBytesAsking(prompts, CommonDialog, m_image, table,
        [](const QString &chosen) { return tr(kWriteFailed).arg(chosen); });
    if (written_ && written)
        written(curves);
    return written_;
}

} // namespace perimo
