// The preview's layers: the match overlay rendered for the visible part only, the result marks and
// curve, the rectangles, and the drag that makes them.
#include "image/preview_overlays_view.h"

#include "common/number_text.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace perimo {

namespace {

// The part of the surface being painted: the painter's clip, or its whole device without one.
QRect paintedArea(const QPainter &painter)
{
    // The clip's bounds are rounded outwards to whole pixels, so a partly covered edge pixel still
    // gets its overlay.
    if (painter.hasClipping())
        return painter.clipBoundingRect().toAlignedRect();
    return { QPoint(0, 0), QSize(painter.device()->width(), painter.device()->height()) };
}

// The corners of a PixelRect are inclusive, hence the + 1: left 2 and right 4 give a width of 3,
// reaching the far edge of pixel 4.
QRectF pixelRect(const PixelRect &r)
{
    return { static_cast<qreal>(r.left), static_cast<qreal>(r.top), static_cast<qreal>(r.right - r.left + 1),
        static_cast<qreal>(r.bottom - r.top + 1) };
}

// For each screen position from `first` on, the picture pixels [begin, end) under it at `zoom`.
struct Spans
{
    // Both lists are indexed from 0, counting from `first`. An entry with begin equal to end lies
    // outside the picture.
    std::vector<int> begin, end;
};

// At zoom 0.25, position 3 covers picture pixels [12, 16); at zoom 4, position 9 shows only pixel
// 2, as [2, 3). Below 100 % each span ends where the next begins, so no picture pixel between two
// screen positions is skipped.
Spans spansFor(int first, int count, double zoom, int limit)
{
    Spans s;
    s.begin.resize(static_cast<std::size_t>(count));
    s.end.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int d = first + i;
        int b = static_cast<int>(std::floor(d / zoom));
        int e = zoom >= 1 ? b + 1 : std::max(b + 1, static_cast<int>(std::floor((d + 1) / zoom)));
        // Clamping both ends turns positions before 0 or past `limit` into empty spans, which
        // keeps the indexes taken from them inside the map.
        b = std::clamp(b, 0, limit);
        e = std::clamp(e, 0, limit);
        s.begin[static_cast<std::size_t>(i)] = b;
        s.end[static_cast<std::size_t>(i)] = e;
    }
    return s;
}

} // namespace

// Pixels of `area` outside the picture stay transparent. Colours are written raw into a
// premultiplied image, so a tint has to be opaque or already premultiplied; kDim qualifies because
// its colour parts are zero.
QImage MatchOverlay::render(
    const MatchMap &map, double zoom, const QRect &area, const std::vector<QRgb> &tints)
{
    QImage out(area.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // The loops below index `hits` row by row without further checks, so a map holding fewer than
    // width times height values yields a blank overlay.
    if (map.width <= 0 || map.height <= 0 || area.isEmpty()
        || map.hits.size() < static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height))
        return out;
    const Spans columns = spansFor(area.left(), area.width(), zoom, map.width);
    const Spans rows = spansFor(area.top(), area.height(), zoom, map.height);
    const auto width = static_cast<std::size_t>(area.width());
    std::vector<std::uint8_t> any(width);
    // Starts at -1, which no row's begin can equal, so the first drawn line is computed and the
    // copy below has a finished line above it.
    int lastRow = -1;
    for (int y = 0; y < area.height(); ++y) {
        const auto yi = static_cast<std::size_t>(y);
        if (rows.begin[yi] >= rows.end[yi])
            continue;
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        // Above 100 % neighbouring screen rows show one picture row: copy the line made before.
        if (zoom >= 1 && rows.begin[yi] == lastRow) {
            std::memcpy(line, out.constScanLine(y - 1), width * sizeof(QRgb));
            continue;
        }
        lastRow = rows.begin[yi];
        std::fill(any.begin(), any.end(), std::uint8_t { 0 });
        for (int r = rows.begin[yi]; r < rows.end[yi]; ++r) {
            const std::uint8_t *hits
                = map.hits.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(map.width);
            // `any` gathers the largest value over the whole block of picture pixels under each
            // screen pixel. Where curves share a block the higher number wins: values 1 and 3 show
            // as 3.
            for (std::size_t x = 0; x < width; ++x) {
                std::uint8_t hit = 0;
                for (int c = columns.begin[x]; c < columns.end[x]; ++c)
                    hit = std::max(hit, hits[c]);
                any[x] = std::max(any[x], hit);
            }
        }
        // A value of 3 takes tints[1]; with only one tint set it falls back to kHit, so a hit
        // without a tint of its own still shows.
        for (std::size_t x = 0; x < width; ++x)
            if (columns.begin[x] < columns.end[x])
                line[x] = any[x] == 0 ? kDim
                    : any[x] >= 2 && static_cast<std::size_t>(any[x] - 2) < tints.size()
                    ? tints[static_cast<std::size_t>(any[x] - 2)]
                    : kHit;
    }
    return out;
}

// Only the intersection of the repainted part and the picture is rendered. render() divides
// surface positions by the zoom alone, so `toWidget` must be a plain scaling from the origin, with
// m11 as the zoom for both directions.
void MatchOverlay::paintOverlay(QPainter &painter, const QTransform &toWidget)
{
    if (!m_map)
        return;
    const QRect picture = toWidget.mapRect(QRectF(0, 0, m_map->width, m_map->height)).toAlignedRect();
    const QRect area = paintedArea(painter) & picture;
    if (area.isEmpty())
        return;
    painter.drawImage(area.topLeft(), render(*m_map, toWidget.m11(), area, m_tints));
}

// Table rows and columns count from 1, with x in column 1 and y in column 2. Marks and curve go
// through the same conversion, so they line up on the picture.
ScanResultPoints resultPoints(
    const PointTable &table, const TwipsPerPixel &twips, std::int32_t imageHeight, bool lastColumnCut)
{
    const auto at = [&](double x, double y) {
        const PixelPoint p = pointFilePixel(x, y, twips, imageHeight);
        return QPointF(p.column, p.row);
    };
    ScanResultPoints result;
    Kekka kekka = avgPoints(table);
    // The cut comes after averaging, so it removes one averaged point from the curve while the
    // marks keep all the table's rows.
    if (lastColumnCut && !kekka.empty())
        kekka.pop_back();
    result.marks.reserve(table.n());
    for (std::size_t r = 1; r <= table.n(); ++r) {
        result.marks.push_back(at(parseNumber(table.cell(r, 1)), parseNumber(table.cell(r, 2))));
    }
    for (const KekkaRow &row : kekka)
        result.curve << at(row.x, row.y);
    return result;
}

// Marks, curve, traces and markers are painted in that order, each over the ones before. Points
// are mapped before drawing instead of scaling the painter, so pen widths and mark sizes don't
// grow with the zoom.
void ResultOverlay::paintOverlay(QPainter &painter, const QTransform &toWidget)
{
    const QRect painted = paintedArea(painter);
    // The margin of 3 keeps marks centred just outside the repainted part but reaching into it.
    // The grid below is 6 larger each way to match.
    const QRectF near = QRectF(painted).adjusted(-3, -3, 3, 3);
    const std::size_t columns = static_cast<std::size_t>(painted.width()) + 6;
    const std::size_t rows = static_cast<std::size_t>(painted.height()) + 6;

    // One mark per screen pixel, so a dense result costs no more than the screen it covers.
    std::vector<bool> taken(columns * rows);
    std::vector<QRectF> marks;
    for (const QPointF &mark : m_points.marks) {
        const QPointF p = toWidget.map(mark);
        if (!near.contains(p))
            continue;
        const auto column = static_cast<std::size_t>(p.x() - near.left());
        const auto row = static_cast<std::size_t>(p.y() - near.top());
        // contains() accepts points on the far edge: for a painted width of 100 such a point gives
        // column 106, one past the last, and is dropped here before `taken` is read.
        if (column >= columns || row >= rows || taken[row * columns + column])
            continue;
        taken[row * columns + column] = true;
        marks.emplace_back(p.x() - 1.5, p.y() - 1.5, 3, 3);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kMark));
    painter.drawRects(marks.data(), static_cast<int>(marks.size()));

    // The curve's stretches that come near the painted part, a point per half screen pixel at most.
    painter.setPen(QPen(QColor::fromRgba(kCurve), 2));
    painter.setBrush(Qt::NoBrush);
    QPolygonF stretch;
    // Draws the points collected so far and starts afresh; a single point makes no line.
    const auto draw = [&] {
        if (stretch.size() > 1)
            painter.drawPolyline(stretch);
        stretch.clear();
    };
    QPointF previous;
    for (qsizetype i = 0; i < m_points.curve.size(); ++i) {
        const QPointF p = toWidget.map(m_points.curve[i]);
        // The box around the segment is widened because a level or upright segment has no area,
        // and intersects() is false for such a rectangle.
        if (i > 0 && QRectF(previous, p).normalized().adjusted(-2, -2, 2, 2).intersects(near)) {
            // Starting from the previous point draws the segment that enters the painted part in
            // full.
            if (stretch.isEmpty())
                stretch << previous;
            // The distance is taken from the last point kept, not the last one seen, so small
            // steps add up: at 0.2 a step, every third point is kept. The curve's final point is
            // kept however close it is.
            if ((p - stretch.last()).manhattanLength() >= 0.5 || i + 1 == m_points.curve.size())
                stretch << p;
        } else {
            draw();
        }
        previous = p;
    }
    // A stretch still open when the curve ends is drawn here.
    draw();
    // The traces, each track a line in its curve's tint.
    painter.setBrush(Qt::NoBrush);
    for (const TracedLine &line : m_traces) {
        painter.setPen(QPen(QColor::fromRgba(line.tint), 1.5));
        painter.drawPolyline(toWidget.map(line.points));
    }
    // The markers: a ring just outside the symbol, so it shows in the symbol's own colour, and a
    // cross on the centre, white beneath so it shows on the symbol.
    const QRectF nearMarkers = QRectF(painted).adjusted(-40, -40, 40, 40);
    for (const FoundMarker &marker : m_markers) {
        const QPointF p = toWidget.map(marker.centre);
        if (!nearMarkers.contains(p))
            continue;
        // The extent is scaled to the surface and halved, with 3 pixels of clearance: size 8 at
        // zoom 2 gives a radius of 11.
        const double radius = marker.size * toWidget.m11() / 2 + 3;
        painter.setPen(QPen(QColor::fromRgba(marker.tint), 1.5));
        painter.drawEllipse(p, radius, radius);
        // The wide white stroke has to come first, so that the thin tinted one leaves a white
        // border on both sides.
        for (const auto &[colour, width] :
            { std::pair { QColor(Qt::white), 3.0 }, std::pair { QColor::fromRgba(marker.tint), 1.0 } }) {
            painter.setPen(QPen(colour, width));
            painter.drawLine(p - QPointF(3, 0), p + QPointF(3, 0));
            painter.drawLine(p - QPointF(0, 3), p + QPointF(0, 3));
        }
    }
}

// The region is held by reference and read at each paint, so it must outlive this layer; after a
// change to it a repaint is enough. The dragged rectangle comes last and stays visible over the
// others.
void RegionOverlay::paintOverlay(QPainter &painter, const QTransform &toWidget)
{
    const QColor areaColour(0, 120, 255);
    const QColor exclusionColour(220, 0, 0);
    const auto exclusion = [&](const PixelRect &r, Qt::PenStyle style) {
        const QRectF on = toWidget.mapRect(pixelRect(r));
        painter.fillRect(on, QBrush(exclusionColour, Qt::BDiagPattern));
        painter.setPen(QPen(exclusionColour, 1, style));
        painter.setBrush(Qt::NoBrush);
        // Moving the frame in by half its pen width keeps the line inside the excluded pixels; the
        // area's frame does the same with 1 for its pen of 2.
        painter.drawRect(on.adjusted(0.5, 0.5, -0.5, -0.5));
    };
    const auto area = [&](const PixelRect &r, Qt::PenStyle style) {
        painter.setPen(QPen(areaColour, 2, style));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(toWidget.mapRect(pixelRect(r)).adjusted(1, 1, -1, -1));
    };
    for (const PixelRect &r : m_region.exclusions)
        exclusion(r, Qt::SolidLine);
    // The selected exclusion in a wider frame, inside the picture's own colours.
    if (m_selected >= 0 && m_selected < static_cast<int>(m_region.exclusions.size())) {
        const QRectF on
            = toWidget.mapRect(pixelRect(m_region.exclusions[static_cast<std::size_t>(m_selected)]));
        for (const auto &[colour, width] :
            { std::pair { QColor(Qt::white), 5.0 }, std::pair { exclusionColour, 3.0 } }) {
            painter.setPen(QPen(colour, width));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(on.adjusted(1.5, 1.5, -1.5, -1.5));
        }
    }
    if (m_region.area)
        area(*m_region.area, Qt::SolidLine);
    if (m_dragged) {
        if (m_kind == Kind::Area)
            area(*m_dragged, Qt::DashLine);
        else
            exclusion(*m_dragged, Qt::DashLine);
    }
}

// Corners (5, 2) and (1, 7) give 1, 2, 5, 7.
PixelRect RegionTool::spanning(QPoint a, QPoint b)
{
    return { std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y()) };
}

// `m_start` holds a value exactly while a drag is under way. The first report is a one-pixel
// rectangle, before the pointer has moved.
void RegionTool::pressed(QPoint pixel)
{
    m_start = pixel;
    if (onDragging)
        onDragging(spanning(pixel, pixel));
}

void RegionTool::dragged(QPoint pixel)
{
    // After Esc the button may still be down; without a start, the remaining moves are ignored.
    if (m_start && onDragging)
        onDragging(spanning(*m_start, pixel));
}

void RegionTool::released(QPoint pixel)
{
    if (!m_start)
        return;
    // The start is copied and cleared before the callbacks run, so they find the tool idle. The
    // dragged rectangle is withdrawn before the finished one is reported.
    const QPoint start = *m_start;
    m_start.reset();
    if (onDragging)
        onDragging(std::nullopt);
    // Only the end points are compared, so a drag that returns to its first pixel counts as a
    // click.
    if (start != pixel && onDrawn)
        onDrawn(spanning(start, pixel));
    else if (start == pixel && onClicked)
        onClicked(pixel);
}

bool RegionTool::keyPressed(QKeyEvent *event)
{
    // With no drag under way Esc is reported as unused, leaving it for other handling.
    if (event->key() != Qt::Key_Escape || !m_start)
        return false;
    m_start.reset();
    if (onDragging)
        onDragging(std::nullopt);
    return true;
}

} // namespace perimo
