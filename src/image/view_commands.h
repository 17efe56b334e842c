// 表示(&V): the match overlay, the result overlay, and the scan area and exclusions drawn on the preview.
#pragma once

#include "image/preview_overlays_view.h"
#include "project/current_image.h"
#include "scan/colour_scan.h"
#include "scan/scan_settings.h"
#include "ui/qt_app_context.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

class QAction;
class QMenu;
class QUndoStack;

namespace perimo {

class Form2;
class ImageIntake;

// The main window's items that ViewCommands serves; the preview's right-click menu shows the same.
struct ViewActions
{
    QAction *match = nullptr; // 一致を表示(&M), checkable
    QAction *result = nullptr; // 結果を表示(&R), checkable
    QAction *pick = nullptr; // what a drag makes: nothing, the colour picker keeps the button
    QAction *area = nullptr; // ... the scan area
    QAction *exclusion = nullptr; // ... an exclusion
    QAction *clear = nullptr; // clears the area and the exclusions
    QAction *undo = nullptr; // 元に戻す(&U) and やり直し(&R), which the preview offers too
    QAction *redo = nullptr;
    QAction *deleteExclusion = nullptr; // 除外を消す(&D): the exclusion selected on the preview
};

class ViewCommands : public QObject
{
public:
    // Each change of the scan area and exclusions goes on `undo`.
    ViewCommands(QObject *owner, ViewActions actions, AppContext &context, CurrentImage &image,
        ImageIntake &intake, const ScanSettings &settings, QUndoStack &undo);
    // The intake is used during construction only, so it may go before this.
    ~ViewCommands() override;

    void m_match_Click();
    void m_result_Click();
    // One of the drag items was chosen.
    void dragKindChosen();
    void m_clearRegion_Click();
    // 除外を消す(&D): the exclusion selected by a click in 除外範囲 or by the right-click menu.
    void m_deleteExclusion_Click();
    // The exclusion selected, -1 while none is.
    int selectedExclusion() const { return m_selected; }
    // The scan area and exclusions as a step of the undo stack sets them.
    void setRegion(const ScanRegion &region);

    // After スキャン開始！: the result overlay reads the point file again when the scan wrote it.
    void scanEnded(bool pointFileWritten);
    // トレースを出力 wrote these tracks of this picture: 結果を表示 draws them in their tints.
    void traceWritten(std::vector<TracedLine> traces);
    // マーカーを出力 wrote these symbols of this picture: 結果を表示 rings them in their colour.
    void markersWritten(std::vector<FoundMarker> markers);
    // The stored target, its tolerances or the density may have changed; the match overlay follows.
    void scanSettingsChanged();

    // The match map shown, null while none is; true while one is being built.
    const MatchMap *matchMap() const { return m_matchOverlay.map(); }
    const ResultOverlay &resultOverlay() const { return m_resultOverlay; }
    bool matchPending() const { return m_pending; }
    const ScanResultPoints &resultShown() const { return m_resultOverlay.points(); }
    // The preview's right-click menu, made on demand (for the preview and for tests).
    QMenu *contextMenu(QWidget *parent) const;

private:
    struct Key
    {
        const Picture *picture = nullptr;
        std::array<double, 6> targets {};
        double lab = -1; // the ΔE with the L*a*b* rule
        double factor = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::vector<int> region; // the rectangles, flattened
        std::vector<double> curves; // the targets of the curves added with 曲線に追加, flattened
        bool operator==(const Key &) const = default;
    };

    void attach(Form2 &preview);
    void pictureOpened();
    void refreshMatch();
    void matchBuilt(std::uint64_t generation, std::shared_ptr<const MatchMap> map);
    void loadResult();
    void showCounts();
    // The tolerance 自動 found, while PM.ini still holds it for this picture and rule.
    std::optional<FoundToleranceMark> foundShown() const;
    void regionDrawn(PixelRect rect);
    void changeRegion(ScanRegion after);
    // The topmost exclusion holding a picture pixel, or -1.
    int exclusionAt(QPoint pixel) const;
    void select(int exclusion);
    void updatePreview();
    Form2 *preview() const;

    ViewActions m_actions;
    AppContext &m_context;
    CurrentImage &m_image;
    // The main window's, as the scan reads them: the density.
    const ScanSettings &m_settings;
    QPointer<Form2> m_preview;
    MatchOverlay m_matchOverlay;
    ResultOverlay m_resultOverlay;
    RegionOverlay m_regionOverlay;
    RegionTool m_regionTool;
    std::optional<Key> m_key;
    std::vector<TracedLine> m_traces; // of m_traceSource
    // The traces of the curves whose switch shows them.
    std::vector<TracedLine> shownTraces() const;
    std::tuple<std::string, int, int> m_traceSource;
    std::vector<FoundMarker> m_markers; // of m_markerSource
    std::tuple<std::string, int, int> m_markerSource;
    bool m_pending = false;
    QUndoStack &m_undo;
    int m_selected = -1;
    std::tuple<std::string, int, int> resultSource() const;
    bool m_haveResult = false; // a scan of this picture has written the point file
    std::tuple<std::string, int, int> m_resultSource; // the file and size it was scanned from
    std::atomic<std::uint64_t> m_generation { 0 };
    QThreadPool m_pool;
};

} // namespace perimo
