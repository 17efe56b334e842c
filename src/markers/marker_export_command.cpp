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
const char *const kWriteFailed
    = QT_TRANSLATE_NOOP("perimo::MarkerExportCommand", "マーカーを %1 に書き込めませんでした");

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
    bool found = false;
    std::vector<Marker> markers;
    std::int32_t colour = 0;
    const bool searched = trap(prompts, tr(kFindFailed), [&] {
        MarkerOptions options;
        options.region = m_image.scanRegion;
        // The symbol この色！ took its colour from; without one, the commonest symbol-like blob.
        options.symbolAt = m_image.colourClick;
        const ScanTargets targets = readTargets(m_context.folder, m_image.firstCurveMatch);
        const MarkerFind find = findMarkers(picture, targets, options);
        found = !find.markers.empty();
        markers = find.markers;
        colour = colourValue(std::clamp(static_cast<int>(targets.red), 0, 255),
            std::clamp(static_cast<int>(targets.green), 0, 255),
            std::clamp(static_cast<int>(targets.blue), 0, 255));
        if (!found)
            return;
        const PixelMapping mapping = storedUnits(m_context.folder, picture.width(), picture.height());
        table = std::string(kMarkerHeader) + markerLines("1", markerRows(find, mapping));
    });
    if (!searched)
        return false;
    if (!found) {
        // Named as the curve list names it, by the name given too.
        prompts.message(m_image.firstCurveName.empty()
                ? tr(kNoMarkers)
                : tr(kNoNamedMarkers).arg(QString::fromStdString(m_image.firstCurveName)));
        return false;
    }
    aimAt(CommonDialog, m_image);
    CommonDialog.Flags = kAskingCsvFlags;
    const bool written_
        = exportThroughDialog(
              prompts, CommonDialog, [](const QString &chosen) { return tr(kWriteFailed).arg(chosen); },
              [&](const std::filesystem::path &target) { writeBytesFile(target, table); })
        == ExportOutcome::Written;
    if (written_ && written)
        written(markers, colour);
    return written_;
}

} // namespace perimo
