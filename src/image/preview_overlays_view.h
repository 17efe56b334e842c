// The layers 表示(&V) draws over the preview: the match overlay, the scan's result, the scan area and
// exclusions, and the drag that makes a rectangle.
#pragma once

#include "image/picture_view.h"
#include "points/averaging.h"
#include "points/point_table.h"
#include "scan/match_map.h"
#include "scan/scan_region.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace perimo {

// The match overlay: every pixel the scan would catch in a colour that stands out, the rest dimmed.
class MatchOverlay : public PictureOverlay
{
public:
    static constexpr QRgb kHit = 0xFFFF00FF; // opaque magenta
    static constexpr QRgb kDim = 0xA0000000; // black at 5/8, so the picture still shows through

    void setMap(std::shared_ptr<const MatchMap> map) { m_map = std::move(map); }
    // The colours of the curves added with 曲線に追加: a map value of 2 shows the first, and so on.
    void setTints(std::vector<QRgb> tints) { m_tints = std::move(tints); }
    const MatchMap *map() const { return m_map.get(); }

    void paintOverlay(QPainter &painter, const QTransform &toWidget) override;

    // The overlay's pixels for the part `area` of a surface drawn at `zoom`: below 100 % a screen
    // pixel is a hit when any picture pixel under it is, so a one-pixel line never drops out.
    // A value of 1 is the first curve's (kHit); 2 and above are the added curves', in `tints`.
    static QImage render(
        const MatchMap &map, double zoom, const QRect &area, const std::vector<QRgb> &tints = {});

private:
    std::shared_ptr<const MatchMap> m_map;
    std::vector<QRgb> m_tints;
};

// The scan's result as the exports will see it: the point file's points as marks, and the
// averaged curve (one point per column) as a line.
struct ScanResultPoints
{
    std::vector<QPointF> marks; // picture-pixel coordinates
    QPolygonF curve;
};

// One traced track as トレースを出力 wrote it, in picture-pixel coordinates, in its curve's tint.
struct TracedLine
{
    QRgb tint = 0;
    QPolygonF points;
    // The curve traced: 0 for この色！'s, else the added curve's TraceCurve::id (whose switch may hide
    // it, and which is not drawn once taken back).
    std::uint64_t curve = 0;
};

// The point table in picture-pixel coordinates, for an image `imageHeight` pixels tall; the curve
// is the export's own averaging, without the last column after a scan that failed part way
// (`lastColumnCut`), as the export leaves it out. Throws as loadPoints and avgPoints do.
ScanResultPoints resultPoints(const PointTable &table, const TwipsPerPixel &twips, std::int32_t imageHeight,
    bool lastColumnCut = false);

// One plot symbol as マーカーを出力 found it: its centre in picture-pixel coordinates, its extent in
// pixels and its curve's colour.
struct FoundMarker
{
    QRgb tint = 0;
    QPointF centre;
    double size = 0;
};

class ResultOverlay : public PictureOverlay
{
public:
    static constexpr QRgb kMark = 0xFF00E0FF; // cyan, apart from the blues and greens of plotted curves
    static constexpr QRgb kCurve = 0xFFFF6000; // orange

    void setPoints(ScanResultPoints points) { m_points = std::move(points); }
    const ScanResultPoints &points() const { return m_points; }
    void clear() { m_points = {}; }
    // The tracks of the last トレースを出力, drawn over the scan's result.
    void setTraces(std::vector<TracedLine> traces) { m_traces = std::move(traces); }
    const std::vector<TracedLine> &traces() const { return m_traces; }
    // The symbols of the last マーカーを出力, each ringed in its curve's colour.
    void setMarkers(std::vector<FoundMarker> markers) { m_markers = std::move(markers); }
    const std::vector<FoundMarker> &markers() const { return m_markers; }

    void paintOverlay(QPainter &painter, const QTransform &toWidget) override;

private:
    ScanResultPoints m_points;
    std::vector<TracedLine> m_traces;
    std::vector<FoundMarker> m_markers;
};

// The scan area (a solid frame), the exclusions (hatched) and the rectangle being dragged.
class RegionOverlay : public PictureOverlay
{
public:
    enum class Kind { Area, Exclusion };

    explicit RegionOverlay(const ScanRegion &region)
        : m_region(region)
    { }

    void setDragged(std::optional<PixelRect> rect, Kind kind)
    {
        m_dragged = rect;
        m_kind = kind;
    }
    // The exclusion drawn as selected, -1 for none.
    void setSelected(int exclusion) { m_selected = exclusion; }

    void paintOverlay(QPainter &painter, const QTransform &toWidget) override;

private:
    const ScanRegion &m_region;
    std::optional<PixelRect> m_dragged;
    Kind m_kind = Kind::Area;
    int m_selected = -1;
};

// The left-button drag that makes one rectangle; a press and release on one pixel makes none, and
// Esc during the drag drops it.
class RegionTool : public PictureTool
{
public:
    std::function<void(std::optional<PixelRect>)> onDragging; // the rectangle so far, none at the end
    std::function<void(PixelRect)> onDrawn;
    std::function<void(QPoint)> onClicked; // a press and release on one pixel

    void pressed(QPoint pixel) override;
    void dragged(QPoint pixel) override;
    void released(QPoint pixel) override;
    bool keyPressed(QKeyEvent *event) override;

    // The rectangle with both corners inclusive, whichever way the drag went.
    static PixelRect spanning(QPoint a, QPoint b);

private:
    std::optional<QPoint> m_start;
};

} // namespace perimo
