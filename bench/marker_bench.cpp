// Markers and colours as printed, scored on figures drawn from known functions with Qt's painter:
// plot symbols of five shapes with and without a line, touching and overlapping, anti-aliased lines
// of 0.8-3 pt, grids near the curve's colour, grey text, and JPEG copies at quality 90, 75 and 50;
// always with the eyedropper's colour (the commonest colour on the drawn path), never the drawn one.
// The scores are printed as tables before the timed benchmarks run; nothing here is a test.
#include "cli/point_collector.h"
#include "colour/printed_colour.h"
#include "image/qt_picture_loader.h"
#include "markers/marker_blobs.h"
#include "points/averaging.h"
#include "points/point_table.h"
#include "rendered_set.h"
#include "scan/colour_scan.h"
#include "scan/scan_walk.h"
#include "trace/curve_tracks.h"

#include <QApplication>
#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace perimo {
namespace {

// ---- Figures -------------------------------------------------------------------------------

constexpr double kLeft = 80;
// The curve spans x = 80 to 740, ending 20 short of the frame's sides at 60 and 760. The line
// scores of the figures drawn here run over the 660 columns 80 to 739.
constexpr double kRight = 740;
const QColor kBlue(31, 119, 180);
const QColor kRed(214, 39, 40);

using Function = std::function<double(double)>;
// Curves take x and give a row, which grows downwards, in the units of an 800 × 600 drawing. This
// one stays between rows 150 and 450, inside the frame's 40 to 560.
const Function kWave = [](double x) { return 300 + 150 * std::sin((x - kLeft) / 110); };
// Climbs across the picture, from row 470 at x = 80 to row 173 at x = 740, and so crosses the
// other curves as the red second one.
const Function kFall = [](double x) { return 470 - 0.45 * (x - kLeft); };
// A decade every 130 pixels from 0.1 at the bottom of the frame, on a log axis.
double logRow(double value)
{
    // The frame's 520 rows hold four decades: 0.1 gives 560, 1 gives 430 and 1000 gives 40. The
    // value must be above zero for the logarithm.
    return 560 - (std::log10(value) + 1) / 4 * 520;
}
// Three decades of growth, from 0.1 to 100, times a ripple between 0.5 and 1.5. It starts on the
// frame's bottom edge, row 560, and ends near row 160.
const Function kLogCurve = [](double x) {
    const double t = (x - kLeft) / (kRight - kLeft);
    return logRow(std::pow(10.0, -1 + 3 * t) * (1 + 0.5 * std::sin(t * 9)));
};

// Circle, Square and Triangle are filled; Cross and Plus are strokes. drawSymbol and eyedropper
// both treat the two groups differently, so a new shape has to be placed in one of them in both.
enum class Shape { Circle, Square, Triangle, Cross, Plus };
const char *shapeName(Shape s)
{
    switch (s) {
    case Shape::Circle:
        return "circle";
    case Shape::Square:
        return "square";
    case Shape::Triangle:
        return "triangle";
    case Shape::Cross:
        return "cross";
    case Shape::Plus:
        return "plus";
    }
    return "";
}

// The tables below fill this by position, as in { category, antialiased, lineWidth, shape,
// spacing, symbolSize }, so the first six members must keep their order and new ones belong after
// them. Lengths are in units of the 800 × 600 drawing; draw scales them with the picture.
struct Figure
{
    std::string category;
    bool antialiased = true;
    // The curve: a line of this width (0 for none), symbols every `spacing` pixels (0 for none).
    double lineWidth = 0;
    Shape shape = Shape::Circle;
    // Stays above zero even where `columns` is given: eyedropper looks at spacing to decide
    // whether to sample symbols or the line.
    double spacing = 0;
    double symbolSize = 10;
    bool grid = false; // a grid of a lighter shade of the curve's colour
    bool greyText = false; // anti-aliased grey labels beside the curve
    bool second = false; // a second curve in red, crossing the first
    // The quality of a JPEG round trip made at the end of draw; 0 skips it and keeps the painted
    // pixels.
    int jpeg = 0;
    Function curve = kWave;
    Qt::PenStyle style = Qt::SolidLine; // the line's dashes
    // When not empty this takes the place of `style`, as setDashPattern turns the pen into a
    // custom one.
    std::vector<qreal> dashes; // a dash pattern of its own (dash, gap, ... in pen widths), if any
    Qt::PenCapStyle cap = Qt::FlatCap; // a round cap makes round dots
    bool logGrid = false; // a grey grid at a log axis's 1-9 of each decade
    bool click = true; // the user clicks a symbol; otherwise the finder learns it by itself
    QColor ink = kBlue;
    QColor paper = Qt::white;
    // The symbols' columns where they are not every `spacing` pixels; with `clipped`, the symbols
    // are clipped at the plot's frame and the frame drawn over them, as matplotlib draws data at
    // the axes' limits.
    std::vector<double> columns;
    bool clipped = false;
};

// Picture-pixel coordinates: the painter's point (x, y) is the pixel centre (x - 0.5, y - 0.5).
QPointF pixelOf(double x, double y)
{
    // Painter x = 100.5 is the middle of pixel column 100. This holds at the 800 × 600 default
    // size, at which the scored figures are drawn; a larger picture is scaled and would need its
    // factor here too.
    return { x - 0.5, y - 0.5 };
}

std::vector<double> symbolColumns(const Figure &f)
{
    // Given columns win over the spacing and are used exactly as they stand, without the shift of
    // 0.37 added below.
    if (!f.columns.empty())
        return f.columns;
    // A spacing of 40 gives 90.37, 130.37 and so on to 730.37, 17 symbols. The test for a spacing
    // above zero also keeps the loop from running without end.
    std::vector<double> xs;
    if (f.spacing > 0)
        for (double x = kLeft + 10; x <= kRight - 10; x += f.spacing)
            xs.push_back(x + 0.37); // off the pixel grid, as data rarely falls on it
    return xs;
}

// Draws one symbol in a box of `size` by `size` centred on `at`. It leaves its own pen and brush
// set on the painter, so whatever draws next has to set both, as the frame and the curves do.
void drawSymbol(QPainter &p, Shape shape, QPointF at, double size, const QColor &colour)
{
    const double r = size / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    switch (shape) {
    case Shape::Circle:
        p.drawEllipse(at, r, r);
        break;
    case Shape::Square:
        p.drawRect(QRectF(at.x() - r, at.y() - r, size, size));
        break;
    case Shape::Triangle: {
        // The point lies at the middle of the triangle's box, not at its centre of area, which is
        // a third of r lower. The scores measure to the box's middle.
        const QPointF points[]
            = { { at.x(), at.y() - r }, { at.x() + r, at.y() + r }, { at.x() - r, at.y() + r } };
        p.drawPolygon(points, 3);
        break;
    }
    case Shape::Cross:
    case Shape::Plus: {
        p.setBrush(Qt::NoBrush);
        // A sixth of the size but at least 1.5, so the floor applies below size 9: a 5-unit symbol
        // gets 1.5, a 10-unit one about 1.67 and a 20-unit one about 3.33.
        p.setPen(QPen(colour, std::max(1.5, size / 6), Qt::SolidLine, Qt::FlatCap));
        if (shape == Shape::Plus) {
            p.drawLine(QPointF(at.x() - r, at.y()), QPointF(at.x() + r, at.y()));
            p.drawLine(QPointF(at.x(), at.y() - r), QPointF(at.x(), at.y() + r));
        } else {
            p.drawLine(QPointF(at.x() - r, at.y() - r), QPointF(at.x() + r, at.y() + r));
            p.drawLine(QPointF(at.x() - r, at.y() + r), QPointF(at.x() + r, at.y() - r));
        }
        break;
    }
    }
}

// Paints from back to front: grids, frame and ticks, grey text, the red curve, then the curve to
// be found, so that at crossings and over labels the scored curve is the one on top. A JPEG round
// trip comes last and so blurs everything together.
QImage draw(const Figure &f, int width = 800, int height = 600)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(f.paper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, f.antialiased);
    p.setRenderHint(QPainter::TextAntialiasing, f.antialiased);
    // Everything after this is laid out for 800 × 600, pens and text included. At 4000 × 3000 the
    // factor is 5, and a 10-unit symbol becomes 50 pixels wide.
    p.scale(width / 800.0, height / 600.0);
    QFont font = p.font();
    font.setPixelSize(14);
    p.setFont(font);
    // For kBlue, 31, 119, 180, the grid is 101, 189, 250. A component that would pass 255 stops
    // there, as the red of 214, 39, 40 does, giving 255, 109, 110.
    if (f.grid) {
        // A lighter shade of the curve's colour, 70 toward the paper in every component.
        p.setPen(QPen(QColor(std::min(f.ink.red() + 70, 255), std::min(f.ink.green() + 70, 255),
                          std::min(f.ink.blue() + 70, 255)),
            1));
        for (int x = 100; x < 760; x += 50)
            p.drawLine(QPointF(x, 40), QPointF(x, 560));
        for (int y = 90; y < 560; y += 50)
            p.drawLine(QPointF(60, y), QPointF(760, y));
    }
    if (f.logGrid) {
        p.setPen(QPen(QColor(200, 200, 200), 1));
        // Lines at 1 to 9 times 0.1, 1, 10 and 100, so from 0.1 up to 900. The next one, 1000,
        // would fall on row 40, the frame's own top edge.
        for (int decade = -1; decade < 3; ++decade)
            for (int m = 1; m < 10; ++m)
                p.drawLine(QPointF(60, logRow(m * std::pow(10.0, decade))),
                    QPointF(760, logRow(m * std::pow(10.0, decade))));
    }
    // Sets pen and brush itself because it runs at one of two moments: here, or after the symbols,
    // which leave a filled brush that would paint over the plot.
    const auto frame = [&] {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(60, 40, 700, 520));
    };
    if (!f.clipped)
        frame();
    // The numbers are a tenth of the column, so the tick at x = 100 reads 10.
    for (int x = 100; x < 760; x += 100) {
        p.drawLine(QPointF(x, 560), QPointF(x, 566));
        p.drawText(QPointF(x - 10, 582), QString::number(x / 10));
    }
    if (f.greyText) {
        p.setPen(QColor(110, 110, 110));
        // Four labels at x = 150, 300, 450 and 600, their baselines 16 above the curve, close
        // enough for their grey edges to lie next to its pixels.
        for (int k = 0; k < 4; ++k) {
            const double x = 150 + 150 * k;
            p.drawText(QPointF(x, f.curve(x) - 16), QStringLiteral("y = %1 sin x").arg(k + 1));
        }
    }
    // Draws the line first and the symbols over it, both from the same function, so the truth used
    // in scoring holds for either.
    const auto drawCurve = [&](const Function &fn, const QColor &colour, bool symbols) {
        // The test is needed because Qt draws a pen of width 0 as a one-pixel line rather than as
        // nothing.
        if (f.lineWidth > 0) {
            QPainterPath path;
            path.moveTo(kLeft, fn(kLeft));
            for (double x = kLeft + 0.5; x <= kRight + 1e-9; x += 0.5)
                path.lineTo(x, fn(x));
            QPen pen(colour, f.lineWidth, f.style, f.cap, Qt::RoundJoin);
            // Qt counts the pattern in pen widths: { 6, 4 } with a pen of 1.2 draws 7.2 and skips
            // 4.8.
            if (!f.dashes.empty())
                pen.setDashPattern(QList<qreal>(f.dashes.begin(), f.dashes.end()));
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
        if (symbols)
            for (const double x : symbolColumns(f))
                drawSymbol(p, f.shape, QPointF(x, fn(x)), f.symbolSize, colour);
    };
    // Limits the curves and their symbols to the plot, so a symbol centred on x = 60 keeps just
    // its right half. The clip is set after ticks and labels, which lie partly outside the frame.
    if (f.clipped)
        p.setClipRect(QRectF(60, 40, 700, 520));
    if (f.second)
        drawCurve(kFall, kRed, false);
    drawCurve(f.curve, f.ink, true);
    if (f.clipped) {
        // The clip goes before the frame is drawn; the frame's line is centred on the clip's edge
        // and would otherwise lose its outer half.
        p.setClipping(false);
        frame();
    }
    // The painter is finished before the image is encoded or handed back.
    p.end();
    // Encodes and decodes in memory, so the pixels carry real JPEG damage. The result is turned
    // back into RGB32, the format of the figures that skip this step.
    if (f.jpeg > 0) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", f.jpeg);
        QImage decoded;
        decoded.loadFromData(buffer.data(), "JPEG");
        return decoded.convertToFormat(QImage::Format_RGB32);
    }
    return image;
}

// The curve's drawn centre line in picture pixels.
std::vector<QPointF> truthOf(const Function &fn)
{
    // Steps of 0.25 over 660 columns give 2641 points, close enough together for distanceTo to
    // treat the curve as short straight pieces. They are already in pixel coordinates, like the
    // markers and traces compared with them.
    std::vector<QPointF> out;
    for (double x = kLeft; x <= kRight + 1e-9; x += 0.25)
        out.push_back(pixelOf(x, fn(x)));
    return out;
}

// The eyedropper's colour: the commonest colour of the inked pixels on the drawn path (the symbols'
// middles where there are symbols, else the line's centre line; a user clicks a dash or a dot, not
// the paper between them).
std::int32_t eyedropper(const QImage &image, const Figure &f)
{
    // Counts colours along the drawn path and returns the commonest, so blended edge pixels and
    // JPEG noise lose to the colour that fills the line or symbol.
    std::map<QRgb, int> counts;
    const auto add = [&](double x, double y) {
        const QPoint at(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
        if (!image.rect().contains(at))
            return;
        const QRgb c = image.pixel(at);
        // Inked means that the three components together lie more than 60 below white. The tinted
        // papers fall short of it, 244, 244, 244 by 33 in total, while a pale pen such as 174,
        // 199, 232 passes with 160.
        if (3 * 255 - qRed(c) - qGreen(c) - qBlue(c) > 60)
            ++counts[c & 0xFFFFFFu];
    };
    // A filled symbol is sampled over the 3 × 3 pixels at its middle. Crosses and pluses are
    // sampled at the one pixel where their strokes meet, as its neighbours may be paper.
    if (f.spacing > 0 && f.shape != Shape::Cross && f.shape != Shape::Plus) {
        for (const double x : symbolColumns(f))
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    add(x + dx, f.curve(x) + dy);
    } else if (f.spacing > 0) {
        for (const double x : symbolColumns(f))
            add(x, f.curve(x));
    } else {
        for (double x = kLeft; x <= kRight; x += 1)
            add(x, f.curve(x));
    }
    // There must be at least one inked pixel, since the result is read without a check. On a tie
    // the lower colour value wins, because the map is in rising order and max_element keeps the
    // first; the pick is the same from run to run.
    const auto best = std::max_element(
        counts.begin(), counts.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    return colourValue(qRed(best->first), qGreen(best->first), qBlue(best->first));
}

// ---- The ways of matching ---------------------------------------------------------------------

enum class Way { FixedBox, AutoBox, AutoLab };
// For the dumps. The enum's order matters more than these names: its values 0, 1 and 2 are the
// keys of the score maps and are printed as the way's number.
const char *wayName(Way w)
{
    return w == Way::FixedBox ? "box 60" : w == Way::AutoBox ? "auto box" : "auto lab";
}

// Turns a picked colour into something to match by. The fixed box asks nothing of the picture; the
// other two measure it with findTolerance, and a SeparationError becomes an empty result, which
// the tables score as a figure with nothing found.
std::optional<ScanTargets> targetsFor(const Picture &picture, std::int32_t colour, Way way)
{
    if (way == Way::FixedBox)
        return targetsWith(colour, MatchRule::Box, 60);
    try {
        const MatchRule rule = way == Way::AutoBox ? MatchRule::Box : MatchRule::Lab;
        return targetsWith(colour, rule, findTolerance(picture, colour, rule).tolerance);
    } catch (const SeparationError &) {
        return std::nullopt;
    }
}

// ---- Scoring -------------------------------------------------------------------------------

double segmentDistance(const QPointF &a, const QPointF &b, double px, double py)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double length2 = dx * dx + dy * dy;
    // The nearest point of the piece, held between its ends; a piece of no length counts as its
    // first point. From (0, 0) to (4, 0) and the point (6, 1.5), t would be 1.5, is cut to 1, and
    // the distance is 2.5.
    const double t
        = std::clamp(length2 > 0 ? ((px - a.x()) * dx + (py - a.y()) * dy) / length2 : 0.0, 0.0, 1.0);
    return std::hypot(a.x() + t * dx - px, a.y() + t * dy - py);
}

// Looks at the pieces within 8 columns of the point, to save time. A distance of up to 8 is exact,
// as a skipped piece is more than 8 columns away; a larger one may come out too long, which cannot
// change whether it passes the 3-pixel limit.
double distanceTo(const std::vector<QPointF> &truth, double px, double py)
{
    double best = 1e9;
    for (std::size_t i = 0; i + 1 < truth.size(); ++i) {
        if (std::min(truth[i].x(), truth[i + 1].x()) > px + 8
            || std::max(truth[i].x(), truth[i + 1].x()) < px - 8)
            continue;
        best = std::min(best, segmentDistance(truth[i], truth[i + 1], px, py));
    }
    // best still holds its starting value when no piece came near enough, so the exact comparison
    // is meant.
    if (best == 1e9) // beyond the curve's ends: to its nearest point
        for (const QPointF &q : truth)
            best = std::min(best, std::hypot(q.x() - px, q.y() - py));
    return best;
}

// Keeps the single distances instead of running figures, so adding one Errors to another gives a
// true RMS, maximum and share over both, with each point weighing the same. With nothing in it the
// measures read 0, which says nothing about accuracy: read them beside the found share or the
// coverage.
struct Errors
{
    std::vector<double> e;
    void add(double v) { e.push_back(v); }
    void add(const Errors &o) { e.insert(e.end(), o.e.begin(), o.e.end()); }
    double worst() const { return e.empty() ? 0 : *std::max_element(e.begin(), e.end()); }
    double rms() const
    {
        double s = 0;
        for (const double v : e)
            s += v * v;
        // Errors of 3 and 4 give the root of 25 / 2, about 3.54.
        return e.empty() ? 0 : std::sqrt(s / static_cast<double>(e.size()));
    }
    double off() const
    {
        // Strictly more than 3: of the errors 1, 2, 3 and 4 one counts, so 25 percent.
        return e.empty() ? 0 : 100.0 * static_cast<double>(std::count_if(e.begin(), e.end(), [](double v) {
            return v > 3;
        })) / static_cast<double>(e.size());
    }
};

// Two separate questions share this: how far the markers lie from symbols, and how many symbols
// were met. A false marker worsens the errors and leaves the found share alone; a missed symbol
// does the reverse.
struct MarkerScore
{
    Errors errors; // of every marker output, to the nearest drawn symbol's centre
    long drawn = 0, found = 0; // drawn symbols, and those with a marker within half a symbol
    void add(const MarkerScore &o)
    {
        errors.add(o.errors);
        drawn += o.drawn;
        found += o.found;
    }
    double foundShare() const
    {
        return drawn == 0 ? 0 : 100.0 * static_cast<double>(found) / static_cast<double>(drawn);
    }
};

// As with the markers, wrong points show in the errors and missing ones in the coverage. columns
// is what the line should cover, and covered is how many of those got a point.
struct LineScore
{
    Errors errors;
    long columns = 0, covered = 0;
    void add(const LineScore &o)
    {
        errors.add(o.errors);
        columns += o.columns;
        covered += o.covered;
    }
    double coverage() const
    {
        return columns == 0 ? 0 : 100.0 * static_cast<double>(covered) / static_cast<double>(columns);
    }
};

// Today's export on the picture: the per-column mean of every matching sample, scored against the
// curve (where a column's row is a symbol's, it is off the curve).
LineScore perColumnMean(const Picture &picture, const ScanTargets &targets, const std::vector<QPointF> &truth)
{
    // Goes the way of an export: the scan collects points in their byte form, these are parsed and
    // averaged, and pointFilePixel takes each row back to picture pixels for comparison with the
    // truth.
    PointCollector points;
    ScanInput input;
    input.plan = makePlan(targets, 1, {}, picture.width(), picture.height());
    // Lifts the limit on points, so a busy picture is not cut short and scored on a part.
    input.plan.pointLimit = std::numeric_limits<std::int32_t>::max();
    input.surface = { &picture, picture.height() };
    // The scan gets the address of this flag, so it has to outlive the call to colourScan below.
    const bool stop = false;
    input.stopFlag = &stop;
    colourScan(input, points);
    LineScore s;
    std::vector<bool> has(static_cast<std::size_t>(picture.width()), false);
    if (points.columns() > 0)
        for (const KekkaRow &row : avgPoints(parsePoints(points.bytes()))) {
            const PixelPoint p = pointFilePixel(row.x, row.y, {}, picture.height());
            s.errors.add(distanceTo(truth, p.column, p.row));
            // Rounded and clamped, so a mean at the picture's edge still gives a valid index.
            has[static_cast<std::size_t>(
                std::clamp(static_cast<int>(std::lround(p.column)), 0, picture.width() - 1))]
                = true;
        }
    // Coverage is counted over the curve's own columns, 80 to 739. Points outside them add to the
    // errors but not to the coverage.
    for (int c = static_cast<int>(kLeft); c < static_cast<int>(kRight); ++c) {
        ++s.columns;
        s.covered += has[static_cast<std::size_t>(c)] ? 1 : 0;
    }
    return s;
}

// Compares in both directions: first each drawn symbol looks for a marker near it, then each
// marker looks for its nearest symbol. Markers are not paired off, so where symbols overlap one
// marker can stand for two of them.
MarkerScore scoreMarkers(const Figure &f, const MarkerFind &find)
{
    MarkerScore s;
    std::vector<QPointF> centres;
    for (const double x : symbolColumns(f))
        centres.push_back(pixelOf(x, f.curve(x)));
    s.drawn = static_cast<long>(centres.size());
    for (const QPointF &c : centres) {
        const bool near = std::any_of(find.markers.begin(), find.markers.end(), [&](const Marker &m) {
            // Half a symbol, but at least 3 pixels: 3 for a 5-pixel symbol, 10 for a 20-pixel one.
            // printDecisions uses the same limit for what it calls missed, so the two should
            // change together.
            return std::hypot(m.column - c.x(), m.row - c.y()) <= std::max(3.0, f.symbolSize / 2);
        });
        s.found += near ? 1 : 0;
    }
    for (const Marker &m : find.markers) {
        double best = 1e9;
        for (const QPointF &c : centres)
            best = std::min(best, std::hypot(m.column - c.x(), m.row - c.y()));
        s.errors.add(best);
    }
    return s;
}

// Scores the kept tracks; those in leftOut have no influence. Where two kept tracks share a
// column, both points add an error but the column is covered once. A point's column is used as an
// index, so it must lie within the width.
LineScore scoreTrace(const CurveTrace &trace, const std::vector<QPointF> &truth, int width)
{
    LineScore s;
    std::vector<bool> has(static_cast<std::size_t>(width), false);
    for (const Track &t : trace.kept)
        for (const TracePoint &p : t.points) {
            s.errors.add(distanceTo(truth, p.column, p.row));
            has[static_cast<std::size_t>(p.column)] = true;
        }
    for (int c = static_cast<int>(kLeft); c < static_cast<int>(kRight); ++c) {
        ++s.columns;
        s.covered += has[static_cast<std::size_t>(c)] ? 1 : 0;
    }
    return s;
}

// Why the trace misses columns of a line, for PERIMO_LINE_WHY=part of a category's name: each missing
// column is counted as matched but left out, matched but in no track, or unmatched, and then by the
// most inked pixel within 2 rows of the drawn curve: beyond the pick on its way from the paper (more
// inked), before it (paler), or off that way (another hue).
void printMissing(const Figure &f, const Picture &picture, const ScanTargets &targets,
    const CurveTrace &trace, std::int32_t colour, const char *way)
{
    std::vector<int> state(static_cast<std::size_t>(picture.width()), 0); // 1 kept, 2 left out
    for (const Track &t : trace.kept)
        for (const TracePoint &p : t.points)
            state[static_cast<std::size_t>(p.column)] = 1;
    // A column already marked as kept stays kept, even if a left-out track crosses it too.
    for (const Track &t : trace.leftOut)
        for (const TracePoint &p : t.points)
            if (state[static_cast<std::size_t>(p.column)] == 0)
                state[static_cast<std::size_t>(p.column)] = 2;
    const ColourBands bands = ColourBands::from(targets);
    // The paper is read near the top left corner, well outside the frame that starts at (60, 40).
    const std::int32_t paperColour = picture.pixel(2, 2);
    const double pr = getRed(paperColour), pg = getGreen(paperColour), pb = getBlue(paperColour);
    // The step from paper to picked colour. Below, each pixel is split into how far it goes along
    // this step, 0 being paper and 1 the pick, and how far it lies off it. With white paper and a
    // pick of 55, 155, 205, the pixel 155, 205, 230 is 0.5 along and 0 off.
    const double wr = getRed(colour) - pr, wg = getGreen(colour) - pg, wb = getBlue(colour) - pb;
    const double len2 = wr * wr + wg * wg + wb * wb;
    int leftOut = 0, noTrack = 0, inked = 0, paler = 0, hue = 0, none = 0;
    std::string where;
    for (int c = static_cast<int>(kLeft); c < static_cast<int>(kRight); ++c) {
        if (state[static_cast<std::size_t>(c)] == 1)
            continue;
        const double y = pixelOf(c, f.curve(c)).y();
        bool matched = false;
        double bestAlong = -1, bestOff = 0;
        // Takes the rows from two above the curve to two below it, and keeps the pixel that goes
        // furthest along, the most inked one, with its distance off the step.
        for (int r = static_cast<int>(std::floor(y)) - 2; r <= static_cast<int>(std::ceil(y)) + 2; ++r) {
            if (r < 0 || r >= picture.height())
                continue;
            const std::uint32_t w = picture.row(r)[c];
            matched = matched || bands.matchesExactly(w);
            const double dr = ((w >> 16) & 0xFF) - pr, dg = ((w >> 8) & 0xFF) - pg, db = (w & 0xFF) - pb;
            const double along = (dr * wr + dg * wg + db * wb) / len2;
            if (along > bestAlong) {
                bestAlong = along;
                const double orr = dr - along * wr, og = dg - along * wg, ob = db - along * wb;
                bestOff = std::sqrt(orr * orr + og * og + ob * ob);
            }
        }
        char text[48];
        // The order of the tests matters, as the first that fits takes the column: tracks and
        // matches come before colour, and a column with hardly any ink is set apart before its hue
        // is judged, since the hue of near-paper says little.
        if (state[static_cast<std::size_t>(c)] == 2)
            ++leftOut;
        else if (matched)
            ++noTrack;
        else if (bestAlong < 0.3)
            ++none;
        else if (bestOff > 0.2 * bestAlong * std::sqrt(len2) + 10)
            ++hue;
        else if (bestAlong > 1)
            ++inked;
        else
            ++paler;
        // Lists the unmatched columns that are in no track, as column:along/off, and stops adding
        // once the text has reached 400 characters.
        if (!matched && state[static_cast<std::size_t>(c)] == 0 && where.size() < 400) {
            std::snprintf(text, sizeof text, " %d:%.2f/%.0f", c, bestAlong, bestOff);
            where += text;
        }
    }
    // The fixed box has no found tolerance to explain and is known here by its range of 60. For
    // the others the search is run again to learn which colour stopped it and what it took as
    // background.
    if (targets.redRange != 60 || targets.rule == MatchRule::Lab) {
        const FoundTolerance found = findTolerance(picture, colour, targets.rule);
        std::printf("  limited by %d,%d,%d, paper %d,%d,%d\n", getRed(found.nearest), getGreen(found.nearest),
            getBlue(found.nearest), getRed(found.background), getGreen(found.background),
            getBlue(found.background));
    }
    std::printf("  why %s w=%.1f %s tol %.0f/%.0fdE: left out %d, matched in no track %d, unmatched: more "
                "inked %d, paler %d, other hue %d, no ink %d |%s\n",
        f.category.c_str(), f.lineWidth, way, targets.redRange, targets.labTolerance, leftOut, noTrack, inked,
        paler, hue, none, where.c_str());
}

// What the finder decided on one figure, for PERIMO_MARKER_DUMP=part of a category's name: the
// symbol it measured by, each drawn symbol it missed and each marker more than 3 px off, with the
// matching pixels around them when PERIMO_MARKER_ASCII is set too (and around the first four drawn
// symbols, found or not, with PERIMO_MARKER_FIRST).
void printDecisions(const Figure &f, const Picture &picture, const ScanTargets &targets,
    const MarkerFind &find, const char *way)
{
    std::printf("%s, %s, %s, %s: tolerance %.1f / %.1f dE, %zu markers, %d left out\n", f.category.c_str(),
        shapeName(f.shape), f.antialiased ? "anti-aliased" : "aliased", way, targets.redRange,
        targets.labTolerance, find.markers.size(), find.leftOut);
    // The finder's symbol, when it has one, as a mask stored row by row: pixel (x, y) is at y ×
    // width + x.
    if (find.symbol)
        for (int y = 0; y < find.symbol->height; ++y) {
            std::printf("   ");
            for (int x = 0; x < find.symbol->width; ++x)
                std::printf("%c",
                    find.symbol->pixels[static_cast<std::size_t>(y * find.symbol->width + x)] ? '#' : '.');
            std::printf("\n");
        }
    const ColourBands bands = ColourBands::from(targets);
    // Prints 33 columns by 25 rows round a place: # for a matching pixel, a dot for the rest, and
    // in the middle @ if that pixel matches or o if not. Places outside the picture print as dots;
    // the bounds are tested before the pixel is read.
    const auto around = [&](double column, double row) {
        if (!std::getenv("PERIMO_MARKER_ASCII"))
            return;
        const auto cx = static_cast<int>(std::lround(column));
        const auto cy = static_cast<int>(std::lround(row));
        for (int y = cy - 12; y <= cy + 12; ++y) {
            std::printf("     ");
            for (int x = cx - 16; x <= cx + 16; ++x) {
                const bool on = x >= 0 && y >= 0 && x < picture.width() && y < picture.height()
                    && bands.matchesExactly(picture.row(y)[x]);
                std::printf("%c", x == cx && y == cy ? (on ? '@' : 'o') : on ? '#' : '.');
            }
            std::printf("\n");
        }
    };
    std::vector<QPointF> centres;
    for (const double x : symbolColumns(f))
        centres.push_back(pixelOf(x, f.curve(x)));
    if (std::getenv("PERIMO_MARKER_FIRST"))
        for (std::size_t i = 0; i < 4 && i < centres.size(); ++i) {
            std::printf("  drawn %.1f,%.1f\n", centres[i].x(), centres[i].y());
            around(centres[i].x(), centres[i].y());
        }
    for (const QPointF &c : centres) {
        double best = 1e9;
        for (const Marker &m : find.markers)
            best = std::min(best, std::hypot(m.column - c.x(), m.row - c.y()));
        if (best > std::max(3.0, f.symbolSize / 2)) {
            std::printf("  missed %.1f,%.1f\n", c.x(), c.y());
            around(c.x(), c.y());
        }
    }
    for (const Marker &m : find.markers) {
        double best = 1e9;
        for (const QPointF &c : centres)
            best = std::min(best, std::hypot(m.column - c.x(), m.row - c.y()));
        // The 3-pixel limit of Errors::off, so the markers listed here are the ones behind the
        // >3px column.
        if (best > 3) {
            std::printf("  off %.1f,%.1f by %.2f, flags %u, %dx%d\n", m.column, m.row, best, m.flags, m.width,
                m.height);
            around(m.column, m.row);
        }
    }
}

// ---- The tables ------------------------------------------------------------------------------

std::vector<Figure> markerFigures()
{
    // The category string decides the row a figure is pooled into, so figures that differ just in
    // anti-aliasing or line share a name on purpose, and the name's first appearance fixes the
    // row's place in the table.
    std::vector<Figure> out;
    for (const Shape shape : { Shape::Circle, Shape::Square, Shape::Triangle, Shape::Cross, Shape::Plus })
        for (const bool aa : { true, false }) {
            for (const double line : { 0.0, 1.5 }) {
                // Shapes, anti-aliasing and line give 20 figures in 10 rows, two to a row: one
                // anti-aliased and one not.
                Figure f { line > 0 ? "line + markers" : "markers alone", aa, line, shape, 40 };
                f.category += std::string(" (") + shapeName(shape) + ")";
                f.greyText = true;
                out.push_back(f);
            }
        }
    // Symbols on a line with none alone to learn the symbol from, and no click.
    for (const Shape shape : { Shape::Circle, Shape::Square, Shape::Triangle, Shape::Cross, Shape::Plus })
        for (const bool aa : { true, false }) {
            Figure f { std::string("line + markers, no click (") + shapeName(shape) + ")", aa, 1.5, shape,
                40 };
            f.greyText = true;
            f.click = false;
            out.push_back(f);
        }
    // The symbols keep their default size of 10, so a spacing of 10 makes neighbours touch and 7
    // makes them overlap by 3.
    for (const double spacing : { 10.0, 7.0 })
        for (const bool aa : { true, false }) {
            Figure f { spacing == 10 ? "touching" : "overlapping", aa, 0, Shape::Circle, spacing };
            out.push_back(f);
        }
    // Held out (drawn after the line-and-symbol rules were settled, never tuned to): other sizes,
    // spacing, function and colour; symbols on a line with no click, and alone.
    const Function damped
        = [](double x) { return 300 - 170 * std::exp(-(x - kLeft) / 400) * std::cos((x - kLeft) / 60); };
    for (const Shape shape : { Shape::Circle, Shape::Square, Shape::Triangle, Shape::Cross, Shape::Plus }) {
        // The second value is the anti-aliasing: here the square is the one shape drawn without
        // it, and in the figure below it is the one shape drawn with it, so both kinds are met in
        // few figures.
        Figure f { "held out: on a line, no click", shape != Shape::Square, 2.0, shape, 33, 13 };
        f.curve = damped;
        f.ink = QColor(148, 103, 189);
        f.click = false;
        out.push_back(f);
        Figure alone { "held out: alone, 8 px", shape == Shape::Square, 0, shape, 25, 8 };
        alone.curve = damped;
        alone.ink = QColor(44, 160, 44);
        alone.greyText = true;
        out.push_back(alone);
    }
    for (const int q : { 90, 75, 50 }) {
        Figure f { "JPEG " + std::to_string(q) + " markers", true, 1.5, Shape::Circle, 40 };
        f.jpeg = q;
        f.greyText = true;
        out.push_back(f);
        // push_back stored a copy, so the same figure can be changed to squares and added again.
        f.shape = Shape::Square;
        out.push_back(f);
    }
    // Held out a second time (drawn after the symbol shared by its markers was settled, never tuned
    // to): small symbols on a thin line with no click, large ones in JPEG 75, JPEG 90 with no click,
    // and symbols overlapping on their line; other functions, colours, spacings and sizes.
    const Function beat
        = [](double x) { return 300 + 120 * std::sin((x - kLeft) / 70) * std::cos((x - kLeft) / 230); };
    // Counts the shapes; its parity switches anti-aliasing for the small symbols, on for circle,
    // triangle and plus.
    int k = 0;
    for (const Shape shape : { Shape::Circle, Shape::Square, Shape::Triangle, Shape::Cross, Shape::Plus }) {
        Figure small { "held out 2: 7 px on a line", k % 2 == 0, 1.0, shape, 30, 7 };
        small.curve = beat;
        small.ink = QColor(255, 127, 14);
        small.click = false;
        out.push_back(small);
        Figure large { "held out 2: 16 px, JPEG 75", true, 2.5, shape, 45, 16 };
        large.curve = damped;
        large.ink = QColor(140, 86, 75);
        large.jpeg = 75;
        large.greyText = true;
        out.push_back(large);
        Figure jpeg { "held out 2: JPEG 90, no click", true, 1.5, shape, 37, 11 };
        jpeg.curve = beat;
        jpeg.ink = QColor(227, 119, 194);
        jpeg.jpeg = 90;
        jpeg.greyText = true;
        jpeg.click = false;
        out.push_back(jpeg);
        ++k;
    }
    for (const Shape shape : { Shape::Circle, Shape::Square })
        for (const bool aa : { true, false }) {
            // Symbols 12 wide and 9 apart, so neighbours overlap by 3 along the line.
            Figure f { "held out 2: overlapping on a line", aa, 1.5, shape, 9, 12 };
            f.curve = damped;
            f.ink = QColor(214, 39, 40);
            out.push_back(f);
        }
    // Held out a third time (drawn after the rules on broken lines, strokes of a symbol's size and
    // the line's own width across a symbol were settled, never tuned to): 9-px symbols in JPEG 60
    // with no click, 5-px ones on a hairline, 20-px ones on a thick line in JPEG 80, and dense lone
    // symbols; other functions, colours, spacings and sizes.
    const Function rise = [](double x) { return 480 - 300 * (1 - std::exp(-(x - kLeft) / 220)); };
    const Function ripple
        = [](double x) { return 320 + 90 * std::sin((x - kLeft) / 45) + 0.2 * (x - kLeft) - 60; };
    // Starts again so the parities below do not depend on the loop above. The 5-pixel symbols are
    // anti-aliased for square and cross; the dense ones are anti-aliased and clicked for the other
    // three shapes.
    k = 0;
    for (const Shape shape : { Shape::Circle, Shape::Square, Shape::Triangle, Shape::Cross, Shape::Plus }) {
        Figure jpeg { "held out 3: 9 px, JPEG 60, no click", true, 1.2, shape, 28, 9 };
        jpeg.curve = rise;
        jpeg.ink = QColor(23, 190, 207);
        jpeg.jpeg = 60;
        jpeg.click = false;
        jpeg.greyText = true;
        out.push_back(jpeg);
        Figure tiny { "held out 3: 5 px on a hairline", k % 2 == 1, 0.8, shape, 24, 5 };
        tiny.curve = ripple;
        tiny.ink = QColor(140, 20, 20);
        out.push_back(tiny);
        Figure big { "held out 3: 20 px, thick line, JPEG 80", true, 3.0, shape, 52, 20 };
        big.curve = rise;
        big.ink = QColor(44, 160, 44);
        big.jpeg = 80;
        big.grid = true;
        out.push_back(big);
        // Symbols 14 wide at 18 apart leave 4 between neighbours, so close together but not
        // touching.
        Figure dense { "held out 3: 14 px alone, 18 apart", k % 2 == 0, 0, shape, 18, 14 };
        dense.curve = ripple;
        dense.ink = QColor(148, 103, 189);
        dense.click = k % 2 == 0;
        out.push_back(dense);
        ++k;
    }
    // Symbols at the plot's limits, clipped by its frame: a curve from the left side's middle that
    // touches the top and the bottom twice and ends on the right side, its symbols there cut in
    // half, with whole ones between; several shapes and sizes, anti-aliased, PNG and JPEG 90.
    const Function edges
        = [](double x) { return 300 - 260 * std::sin(3 * std::acos(-1.0) * (x - 60) / 700); };
    // The places where the curve meets the frame: row 300 on the left side, 40 at about 176.7, 560
    // at 410, 40 again at about 643.3, and 300 on the right side.
    const double limits[] = { 60, 60 + 700 / 6.0, 60 + 700 / 2.0, 60 + 3500 / 6.0, 760 };
    std::vector<double> columns(std::begin(limits), std::end(limits));
    // Whole symbols every 30, leaving out those within 16 of a limit, so that even the 13-pixel
    // ones do not run into a symbol cut by the frame. 150.37 stays, while 180.37 is under 4 from
    // 176.7 and goes.
    for (double x = 90.37; x < 740; x += 30)
        if (std::none_of(
                std::begin(limits), std::end(limits), [&](double l) { return std::abs(x - l) < 16; }))
            columns.push_back(x);
    // The order decides which symbol is clicked, as printMarkerTable takes the third. Sorted, that
    // is the whole one at 120.37; unsorted it would be the one at 410, cut by the frame.
    std::sort(columns.begin(), columns.end());
    k = 0;
    for (const Shape shape : { Shape::Circle, Shape::Square, Shape::Triangle })
        for (const double size : { 8.0, 13.0 })
            for (const int jpeg : { 0, 90 }) {
                // k falls in step with the innermost loop, so the PNG figures are the red, clicked
                // ones and the JPEG figures the blue ones without a click. A third of the twelve,
                // k = 1, 4, 7 and 10, have a line as well. The spacing of 30 places nothing here,
                // but makes eyedropper sample the symbols.
                Figure f { jpeg ? "clipped at the frame, JPEG 90" : "clipped at the frame", true,
                    k % 3 == 1 ? 1.5 : 0.0, shape, 30, size };
                f.curve = edges;
                f.columns = columns;
                f.clipped = true;
                f.jpeg = jpeg;
                f.click = k % 2 == 0;
                f.ink = k % 2 == 0 ? QColor(214, 39, 40) : kBlue;
                out.push_back(f);
                ++k;
            }
    return out;
}

// Spacing stays 0 in these figures, so no symbols are drawn and eyedropper samples the line's
// centre. As with the markers, the category names the row and its first use fixes the order.
std::vector<Figure> lineFigures()
{
    std::vector<Figure> out;
    for (const double pt : { 0.8, 1.0, 1.5, 2.0, 3.0 }) {
        // Points become pixels at 96 to the inch: 1.5 pt is 2 px. The name keeps three characters
        // of the number, 0.800000 becoming 0.8.
        Figure f { "AA line " + std::to_string(pt).substr(0, 3) + " pt", true, pt * 4 / 3 };
        f.second = true;
        out.push_back(f);
    }
    for (const double w : { 1.0, 2.0 }) {
        Figure f { "grid near colour", true, w };
        f.grid = true;
        f.second = true;
        out.push_back(f);
    }
    for (const double w : { 1.0, 2.0 }) {
        Figure f { "grey text", true, w };
        f.greyText = true;
        out.push_back(f);
    }
    for (const auto &[name, style] :
        { std::pair { "dashed", Qt::DashLine }, std::pair { "dotted", Qt::DotLine } })
        for (const double w : { 1.5, 2.5 }) {
            Figure f { name, true, w };
            f.style = style;
            f.second = true;
            f.greyText = true;
            out.push_back(f);
        }
    for (const double w : { 1.0, 2.0 }) {
        Figure f { "log y", true, w };
        f.curve = kLogCurve;
        f.logGrid = true;
        f.second = true;
        out.push_back(f);
    }
    // Held out, as above: other function and colour, thin JPEG lines with a grid and grey text, a
    // dashed JPEG line, a log curve in JPEG.
    const Function damped
        = [](double x) { return 300 - 170 * std::exp(-(x - kLeft) / 400) * std::cos((x - kLeft) / 60); };
    for (const double w : { 1.0, 2.0 }) {
        Figure f { "held out: JPEG 50", true, w };
        f.curve = damped;
        f.ink = QColor(148, 103, 189);
        f.jpeg = 50;
        f.grid = true;
        f.greyText = true;
        out.push_back(f);
    }
    {
        Figure f { "held out: dashed JPEG 75", true, 2.5 };
        f.curve = damped;
        f.ink = QColor(44, 160, 44);
        f.style = Qt::DashLine;
        f.jpeg = 75;
        f.second = true;
        out.push_back(f);
        Figure log { "held out: log JPEG 90", true, 1.5 };
        log.curve = kLogCurve;
        log.ink = QColor(148, 103, 189);
        log.logGrid = true;
        log.jpeg = 90;
        out.push_back(log);
    }
    // Six figures in three rows, each row pooling the two widths for one quality.
    for (const int q : { 90, 75, 50 })
        for (const double w : { 1.5, 2.5 }) {
            Figure f { "JPEG " + std::to_string(q), true, w };
            f.jpeg = q;
            f.greyText = true;
            f.grid = true;
            f.second = true;
            out.push_back(f);
        }
    // Held out from the found tolerance's edge rule (drawn after it was settled): thin lines of other
    // colours on another function, with grey text, grids, a second curve and JPEG.
    const Function twoWaves
        = [](double x) { return 320 + 110 * std::sin((x - kLeft) / 90) + 40 * std::sin((x - kLeft) / 23); };
    // One line for each figure, in the order of these members; they are copied by name into a
    // Figure below, as positions would not reach that far down the struct.
    const struct
    {
        QColor ink;
        double width;
        int jpeg;
        bool greyText, grid, logGrid, second;
        Qt::PenStyle style;
    } thin[] = {
        { QColor(255, 127, 14), 1.0, 0, true, false, false, true, Qt::SolidLine },
        { QColor(140, 86, 75), 1.5, 85, false, false, true, false, Qt::SolidLine },
        { QColor(23, 190, 207), 1.0, 70, true, true, false, false, Qt::SolidLine },
        { QColor(188, 189, 34), 1.2, 0, true, false, false, true, Qt::DashLine },
    };
    for (const auto &t : thin) {
        Figure f { "held out 2: thin lines", true, t.width };
        f.curve = twoWaves;
        f.ink = t.ink;
        f.jpeg = t.jpeg;
        f.greyText = t.greyText;
        f.grid = t.grid;
        f.logGrid = t.logGrid;
        f.second = t.second;
        f.style = t.style;
        out.push_back(f);
    }
    // Held out from the dash linking (drawn after its rules were settled, never tuned to): other
    // pens, dash patterns, widths, colours, functions and JPEG qualities.
    const Function slowWave
        = [](double x) { return 310 + 130 * std::cos((x - kLeft) / 85) * std::exp(-(x - kLeft) / 700); };
    const Function quickWave = [](double x) { return 300 + 100 * std::sin((x - kLeft) / 60); };
    // Like the table of thin lines, with the pen's pattern and cap added. `style` matters where
    // `dashes` is empty; otherwise draw puts the pattern in its place.
    const struct
    {
        QColor ink;
        double width;
        Qt::PenStyle style;
        std::vector<qreal> dashes;
        Qt::PenCapStyle cap;
        int jpeg;
        bool greyText, grid, logGrid, second;
        const Function *curve;
    } dashed[] = {
        { QColor(227, 119, 194), 1.5, Qt::DashDotLine, {}, Qt::FlatCap, 90, true, false, false, true,
            &slowWave },
        { QColor(255, 127, 14), 2.0, Qt::CustomDashLine, { 2, 2 }, Qt::FlatCap, 60, false, true, false, false,
            &quickWave },
        { QColor(44, 160, 44), 1.0, Qt::DotLine, {}, Qt::FlatCap, 0, false, false, true, false, &quickWave },
        { QColor(148, 103, 189), 3.0, Qt::DotLine, {}, Qt::RoundCap, 75, true, false, false, true,
            &slowWave },
        { QColor(140, 86, 75), 1.2, Qt::CustomDashLine, { 6, 4 }, Qt::FlatCap, 50, false, true, false, false,
            &slowWave },
        { QColor(214, 39, 40), 1.0, Qt::DashLine, {}, Qt::FlatCap, 85, true, false, false, false,
            &quickWave },
    };
    for (const auto &d : dashed) {
        Figure f { "held out 3: dashes and dots", true, d.width };
        // Copies the function itself. The table holds pointers to locals of this function, which
        // are gone once the figures have been returned.
        f.curve = *d.curve;
        f.ink = d.ink;
        f.style = d.style;
        f.dashes = d.dashes;
        f.cap = d.cap;
        f.jpeg = d.jpeg;
        f.greyText = d.greyText;
        f.grid = d.grid;
        f.logGrid = d.logGrid;
        f.second = d.second;
        out.push_back(f);
    }
    // Held out from the way of a thin line's mixes (drawn after its rule was settled, never tuned
    // to): pale and thin pens of 0.5-1.5 px on other functions, anti-aliased and JPEG 75 and 50, on
    // tinted papers, with grids of the curve's lighter shade, grey text, a log grid, a second curve.
    const Function logistic = [](double x) { return 420 - 260 / (1 + std::exp(-(x - 400) / 70)); };
    // Lowest on the page at the ends, row 511 at x = 80 and 470 at x = 740, and highest at row 150
    // in between, so it keeps inside the frame.
    const Function bowl = [](double x) { return 150 + (x - 420) * (x - 420) / 320; };
    const Function beat
        = [](double x) { return 300 + 110 * std::sin((x - kLeft) / 45) * std::cos((x - kLeft) / 170); };
    // A rise to row 180 at x = 330 and a dip to about row 420 at x = 600, on a level of 330.
    const Function bumps = [](double x) {
        return 330 - 150 * std::exp(-std::pow((x - 330) / 110, 2))
            + 90 * std::exp(-std::pow((x - 600) / 60, 2));
    };
    // Tints light enough that eyedropper does not count the bare paper as ink: they lie 24, 33 and
    // 14 below white over the three components together.
    const QColor cream(253, 250, 238), lightGrey(244, 244, 244), blueish(247, 249, 255);
    const struct
    {
        QColor ink, paper;
        double width;
        int jpeg;
        bool greyText, grid, logGrid, second;
        const Function *curve;
    } pale[] = {
        { QColor(174, 199, 232), Qt::white, 1.0, 0, false, true, false, false, &logistic },
        { QColor(255, 152, 150), cream, 0.7, 75, true, false, false, false, &bowl },
        { QColor(152, 223, 138), Qt::white, 1.5, 50, false, false, false, true, &beat },
        { QColor(197, 176, 213), lightGrey, 0.5, 0, false, false, true, false, &bumps },
        { QColor(31, 119, 180), blueish, 0.7, 50, false, true, false, false, &beat },
        { QColor(227, 119, 194), cream, 1.2, 75, true, true, false, false, &logistic },
        { QColor(188, 189, 34), Qt::white, 0.5, 0, true, false, false, true, &bowl },
        { QColor(23, 190, 207), lightGrey, 1.0, 50, false, true, false, false, &bumps },
    };
    // Goes through the same fields as the earlier tables, plus the paper. The eight figures share
    // one row, so the tolerances found for them appear side by side in it.
    for (const auto &t : pale) {
        Figure f { "held out 4: thin pale lines", true, t.width };
        f.curve = *t.curve;
        f.ink = t.ink;
        f.paper = t.paper;
        f.jpeg = t.jpeg;
        f.greyText = t.greyText;
        f.grid = t.grid;
        f.logGrid = t.logGrid;
        f.second = t.second;
        out.push_back(f);
    }
    return out;
}

// Draws each figure, picks its colour and runs the finder under the three ways, pooling the scores
// by category and way before printing. The detail lines asked for through the environment come out
// while the figures are worked on, so they stand above the table.
void printMarkerTable()
{
    const Way ways[] = { Way::FixedBox, Way::AutoBox, Way::AutoLab };
    // The maps sort by name, so the order of the rows is kept here. figs doubles as the record of
    // categories already met, which is why it is looked up before it is counted up.
    std::vector<std::string> order;
    std::map<std::string, std::map<int, MarkerScore>> marks;
    std::map<std::string, LineScore> means;
    std::map<std::string, int> figs, refused;
    std::map<int, MarkerScore> all;
    for (const Figure &f : markerFigures()) {
        if (!figs.count(f.category))
            order.push_back(f.category);
        ++figs[f.category];
        const QImage image = draw(f);
        const Picture picture = toPicture(image);
        const std::int32_t colour = eyedropper(image, f);
        // The column mean is measured once for each figure, with the fixed box, as a base to
        // compare the three ways with.
        means[f.category].add(
            perColumnMean(picture, targetsWith(colour, MatchRule::Box, 60), truthOf(f.curve)));
        for (const Way way : ways) {
            const std::optional<ScanTargets> targets = targetsFor(picture, colour, way);
            MarkerScore s;
            if (targets) {
                // The user clicks a symbol: the third one, its middle to within a pixel.
                MarkerOptions options;
                // Needs a figure with at least three symbols. At a spacing of 40 the third is
                // drawn at 170.37, so the click lands on pixel column 170, within a pixel of the
                // true centre at 169.87.
                const double x = symbolColumns(f)[2];
                if (f.click)
                    options.symbolAt = PixelPoint { std::round(x), std::round(f.curve(x)) };
                const MarkerFind mf = findMarkers(picture, *targets, options);
                s = scoreMarkers(f, mf);
                if (const char *dump = std::getenv("PERIMO_MARKER_DUMP");
                    dump && f.category.find(dump) != std::string::npos)
                    printDecisions(f, picture, *targets, mf, wayName(way));
                if (std::getenv("PERIMO_MARKER_DETAIL"))
                    std::printf("  %s %s aa=%d way %d: found %.1f off %.1f max %.1f\n", f.category.c_str(),
                        shapeName(f.shape), f.antialiased ? 1 : 0, static_cast<int>(way), s.foundShare(),
                        s.errors.off(), s.errors.worst());
            } else {
                ++refused[f.category];
                // A refusal still counts its drawn symbols with none found, so it lowers the found
                // share and cannot flatter a way. It adds no errors.
                s.drawn = static_cast<long>(symbolColumns(f).size());
            }
            marks[f.category][static_cast<int>(way)].add(s);
            all[static_cast<int>(way)].add(s);
        }
    }
    std::printf("Markers (eyedropper's colour; errors in px from the drawn symbol's centre; found and >3 px "
                "in %%)\n");
    std::printf("%-26s %4s | %-13s | %-26s | %-26s | %-26s\n", "", "", "column mean", "markers, box 60",
        "markers, auto box", "markers, auto lab");
    std::printf("%-26s %4s | %6s %6s | %5s %5s %6s %6s | %5s %5s %6s %6s | %5s %5s %6s %6s\n", "category",
        "figs", ">3px", "RMS", "found", ">3px", "max", "RMS", "found", ">3px", "max", "RMS", "found", ">3px",
        "max", "RMS");
    // The score map is not const because looking up a way creates an empty score where there is
    // none. The last way ends the line; the others put a separator.
    const auto row
        = [&](const std::string &name, int n, const LineScore *mean, std::map<int, MarkerScore> &m) {
              std::printf("%-26s %4d | ", name.c_str(), n);
              if (mean)
                  std::printf("%6.1f %6.1f | ", mean->errors.off(), mean->errors.rms());
              else
                  std::printf("%6s %6s | ", "", "");
              for (const Way way : ways) {
                  const MarkerScore &s = m[static_cast<int>(way)];
                  std::printf("%5.1f %5.1f %6.1f %6.2f%s", s.foundShare(), s.errors.off(), s.errors.worst(),
                      s.errors.rms(), way == Way::AutoLab ? "\n" : " | ");
              }
          };
    int total = 0;
    LineScore allMean;
    for (const std::string &c : order) {
        row(c, figs[c], &means[c], marks[c]);
        total += figs[c];
        allMean.add(means[c]);
    }
    row("all", total, &allMean, all);
    // Printed below the table, with a line for each category that met a refusal.
    for (const auto &[c, n] : refused)
        std::printf("  %s: %d figure(s) refused by the automatic tolerance\n", c.c_str(), n);
}

// The same course as the marker table, with the tracer in place of the marker finder and coverage
// in place of the found share.
void printLineTable()
{
    const Way ways[] = { Way::FixedBox, Way::AutoBox, Way::AutoLab };
    std::vector<std::string> order;
    std::map<std::string, std::map<int, LineScore>> traces;
    std::map<std::string, int> figs;
    std::map<int, LineScore> all;
    // One growing text for each category: for every figure in turn the found box and then the
    // found L*a*b* distance, or the word refused in its place.
    std::map<std::string, std::string> tolerances;
    for (const Figure &f : lineFigures()) {
        if (!figs.count(f.category))
            order.push_back(f.category);
        ++figs[f.category];
        const QImage image = draw(f);
        const Picture picture = toPicture(image);
        const std::int32_t colour = eyedropper(image, f);
        for (const Way way : ways) {
            const std::optional<ScanTargets> targets = targetsFor(picture, colour, way);
            LineScore s;
            if (targets) {
                // The tracer takes a list of targets; one goes in, so the first trace is the one
                // to read.
                const std::vector<CurveTrace> traced = traceCurves(picture, { *targets });
                s = scoreTrace(traced.front(), truthOf(f.curve), picture.width());
                // The value is searched for inside the category's name, so a part such as "held
                // out" covers several rows. An empty value is found in any name and covers them
                // all.
                if (const char *why = std::getenv("PERIMO_LINE_WHY");
                    why && f.category.find(why) != std::string::npos)
                    printMissing(f, picture, *targets, traced.front(), colour, wayName(way));
                if (std::getenv("PERIMO_MARKER_DETAIL")) {
                    std::printf("  %s w=%.1f way %d: colour %d,%d,%d off %.1f cover %.1f kept",
                        f.category.c_str(), f.lineWidth, static_cast<int>(way), getRed(colour),
                        getGreen(colour), getBlue(colour), s.errors.off(), s.coverage());
                    for (const Track &t : traced.front().kept)
                        std::printf(" %d..%d(%.0f..%.0f)", t.first(), t.last(), t.points.front().row,
                            t.points.back().row);
                    std::printf(" | %zu out", traced.front().leftOut.size());
                    if (std::getenv("PERIMO_LINE_OUT"))
                        for (const Track &t : traced.front().leftOut)
                            std::printf(" %d..%d(%.0f..%.0f%s)", t.first(), t.last(), t.points.front().row,
                                t.points.back().row, t.dashed ? "d" : "");
                    std::printf("\n");
                }
                // The fixed box is left out, as its 60 was not found but given.
                if (way != Way::FixedBox) {
                    char text[32];
                    std::snprintf(text, sizeof text, " %.0f%s",
                        way == Way::AutoBox ? targets->redRange : targets->labTolerance,
                        way == Way::AutoBox ? "" : "dE");
                    tolerances[f.category] += text;
                }
            } else {
                // A refused figure counts the same 660 columns as a traced one, with none covered,
                // so the pooled coverage keeps its weights.
                s.columns = static_cast<long>(kRight - kLeft);
                tolerances[f.category] += " refused";
            }
            traces[f.category][static_cast<int>(way)].add(s);
            all[static_cast<int>(way)].add(s);
        }
    }
    std::printf("\nLines traced (eyedropper's colour; errors in px from the drawn curve; >3 px and coverage "
                "in %%)\n");
    std::printf("%-18s %4s | %-28s | %-28s | %-28s | %s\n", "", "", "trace, box 60", "trace, auto box",
        "trace, auto lab", "tolerances found");
    std::printf("%-18s %4s | %6s %6s %6s %6s | %6s %6s %6s %6s | %6s %6s %6s %6s |\n", "category", "figs",
        ">3px", "max", "RMS", "cover", ">3px", "max", "RMS", "cover", ">3px", "max", "RMS", "cover");
    const auto row
        = [&](const std::string &name, int n, std::map<int, LineScore> &m, const std::string &found) {
              std::printf("%-18s %4d | ", name.c_str(), n);
              for (const Way way : ways) {
                  const LineScore &s = m[static_cast<int>(way)];
                  std::printf("%6.1f %6.1f %6.2f %6.1f | ", s.errors.off(), s.errors.worst(), s.errors.rms(),
                      s.coverage());
              }
              std::printf("%s\n", found.c_str());
          };
    int total = 0;
    for (const std::string &c : order) {
        row(c, figs[c], traces[c], tolerances[c]);
        total += figs[c];
    }
    row("all", total, all, "");
    // Pushes the table out before the work that follows, so it shows at once even when the output
    // goes to a file or a pipe.
    std::fflush(stdout);
}

// ---- Figures rendered by other plotting programs ------------------------------------------------

// The same measures on pictures drawn by matplotlib and gnuplot: every curve of a figure on its own,
// in its eyedropper's colour; symbols found with a click on the third, lines traced. Printed as
// rows of their own under each table, with the figure the trace does worst on.
double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    // Uses the steady clock, which a change of the system time does not disturb.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Does for rendered pictures what the two tables above do for drawn ones, with three differences:
// a figure can hold several curves, each scored on its own; a curve with both symbols and a line
// enters both tables; and the truth comes from the rendered set instead of a function.
void printRenderedTables()
{
    const std::vector<rendered::Figure> set = rendered::loadFigures();
    // With no figures loaded nothing is printed, not even the headings.
    if (set.empty())
        return;
    const Way ways[] = { Way::FixedBox, Way::AutoBox, Way::AutoLab };
    // A fourth key in the marker maps, after the three values of Way, so it must stay different
    // from them; markerRow prints the four in this order.
    constexpr int kNoClick = 3; // beside the ways' indices
    std::vector<std::string> markerOrder, lineOrder;
    std::map<std::string, std::map<int, MarkerScore>> marks;
    std::map<std::string, LineScore> means;
    std::map<std::string, std::map<int, LineScore>> traces;
    std::map<std::string, int> markerFigs, lineFigs;
    std::map<std::string, std::vector<double>> boxes, deltas;
    std::map<std::string, int> refused;
    std::map<std::string, std::pair<double, std::string>> worstLine, worstMarkers;
    std::map<int, MarkerScore> allMarks;
    std::map<int, LineScore> allLines;
    LineScore allMeans;
    // Scores a list of points, from the column mean or a trace, against one curve. The columns to
    // cover are those that rendered::shownColumns gives, not a fixed range. An empty list is
    // allowed: it gives no errors and nothing covered, which is how a refusal is scored.
    const auto lineScore = [](const rendered::Figure &figure, const rendered::Curve &c,
                               const std::vector<std::pair<double, double>> &points) {
        LineScore s;
        std::vector<double> columns;
        for (const auto &[column, row] : points) {
            s.errors.add(rendered::distanceTo(rendered::reference(c), column, row));
            columns.push_back(column);
        }
        const rendered::Coverage cover = rendered::coverage(rendered::shownColumns(figure, c), columns);
        s.columns = cover.columns;
        s.covered = cover.covered;
        return s;
    };
    for (const rendered::Figure &figure : set) {
        const Picture &picture = *figure.picture;
        bool hasMarkers = false, hasLines = false;
        for (const rendered::Curve &c : figure.curves) {
            const std::int32_t colour = rendered::eyedropper(figure, c);
            // Three symbols are the least that will do, because the click goes to markers[2].
            if (c.markers.size() >= 3) {
                hasMarkers = true;
                PointCollector points;
                ScanInput input;
                input.plan = makePlan(
                    targetsWith(colour, MatchRule::Box, 60), 1, {}, picture.width(), picture.height());
                // As in perColumnMean: no limit on the points, and a stop flag that stays false
                // and outlives the scan.
                input.plan.pointLimit = std::numeric_limits<std::int32_t>::max();
                input.surface = { &picture, picture.height() };
                const bool stop = false;
                input.stopFlag = &stop;
                colourScan(input, points);
                std::vector<std::pair<double, double>> mean;
                if (points.columns() > 0)
                    for (const KekkaRow &row : avgPoints(parsePoints(points.bytes()))) {
                        const PixelPoint p = pointFilePixel(row.x, row.y, {}, picture.height());
                        mean.emplace_back(p.column, p.row);
                    }
                const LineScore m = lineScore(figure, c, mean);
                means[figure.category].add(m);
                allMeans.add(m);
                for (const Way way : ways) {
                    MarkerScore s;
                    // Set before a tolerance is looked for, so a refused curve still counts its
                    // symbols as missed.
                    s.drawn = static_cast<long>(c.markers.size());
                    // Started before targetsFor, so the milliseconds in the detail line include
                    // finding the tolerance and the scoring, not the finder alone.
                    const auto t0 = std::chrono::steady_clock::now();
                    if (const std::optional<ScanTargets> targets = targetsFor(picture, colour, way)) {
                        MarkerOptions options;
                        options.symbolAt
                            = PixelPoint { std::round(c.markers[2].x()), std::round(c.markers[2].y()) };
                        const MarkerFind mf = findMarkers(picture, *targets, options);
                        s.found = 0;
                        for (const QPointF &centre : c.markers) {
                            const bool near
                                = std::any_of(mf.markers.begin(), mf.markers.end(), [&](const Marker &mk) {
                                      return std::hypot(mk.column - centre.x(), mk.row - centre.y())
                                          <= std::max(3.0, c.markerPx / 2);
                                  });
                            s.found += near ? 1 : 0;
                        }
                        for (const Marker &mk : mf.markers) {
                            double best = 1e9;
                            for (const QPointF &centre : c.markers)
                                best
                                    = std::min(best, std::hypot(mk.column - centre.x(), mk.row - centre.y()));
                            s.errors.add(best);
                        }
                        if (std::getenv("PERIMO_MARKER_DETAIL"))
                            std::printf("  %s %s way %d: colour %d,%d,%d found %.1f off %.1f max %.1f, %zu "
                                        "markers, %.0f ms\n",
                                figure.file.c_str(), c.label.c_str(), static_cast<int>(way), getRed(colour),
                                getGreen(colour), getBlue(colour), s.foundShare(), s.errors.off(),
                                s.errors.worst(), mf.markers.size(), millisecondsSince(t0));
                    } else {
                        ++refused[figure.category];
                    }
                    if (way == Way::AutoBox) {
                        char text[96];
                        std::snprintf(text, sizeof text, "%s %s (%.0f%% found)", figure.file.c_str(),
                            c.label.c_str(), s.foundShare());
                        // The share missed plus the share of markers that are off: 80 percent
                        // found with 10 percent off gives 30. The test for an empty text lets the
                        // first curve in even when its badness is 0, so the column is filled for a
                        // category without faults too.
                        const double badness = 100 - s.foundShare() + s.errors.off();
                        auto &w = worstMarkers[figure.category];
                        if (w.second.empty() || badness > w.first)
                            w = { badness, text };
                    }
                    marks[figure.category][static_cast<int>(way)].add(s);
                    allMarks[static_cast<int>(way)].add(s);
                }
                // With no click, the finder learning the symbol by itself, under the found box.
                MarkerScore noClick;
                // Under a refused tolerance this is added as it stands, with its symbols missed.
                // The refusal was already counted in the loop above and is not counted a second
                // time.
                noClick.drawn = static_cast<long>(c.markers.size());
                if (const std::optional<ScanTargets> targets = targetsFor(picture, colour, Way::AutoBox)) {
                    const MarkerFind mf = findMarkers(picture, *targets, MarkerOptions {});
                    for (const QPointF &centre : c.markers)
                        noClick.found
                            += std::any_of(mf.markers.begin(), mf.markers.end(), [&](const Marker &mk) {
                                   return std::hypot(mk.column - centre.x(), mk.row - centre.y())
                                       <= std::max(3.0, c.markerPx / 2);
                               });
                    for (const Marker &mk : mf.markers) {
                        double best = 1e9;
                        for (const QPointF &centre : c.markers)
                            best = std::min(best, std::hypot(mk.column - centre.x(), mk.row - centre.y()));
                        noClick.errors.add(best);
                    }
                }
                marks[figure.category][kNoClick].add(noClick);
                allMarks[kNoClick].add(noClick);
            }
            if (!c.path.empty()) {
                hasLines = true;
                for (const Way way : ways) {
                    LineScore s;
                    // Includes the search for the tolerance, as with the markers.
                    const auto t0 = std::chrono::steady_clock::now();
                    if (const std::optional<ScanTargets> targets = targetsFor(picture, colour, way)) {
                        const std::vector<CurveTrace> traced = traceCurves(picture, { *targets });
                        std::vector<std::pair<double, double>> points;
                        for (const Track &t : traced.front().kept)
                            for (const TracePoint &p : t.points)
                                points.emplace_back(p.column, p.row);
                        s = lineScore(figure, c, points);
                        // The found tolerances are kept one by one, so the table can show their
                        // range; refused curves leave none.
                        if (way == Way::AutoBox)
                            boxes[figure.category].push_back(targets->redRange);
                        if (way == Way::AutoLab)
                            deltas[figure.category].push_back(targets->labTolerance);
                        if (std::getenv("PERIMO_MARKER_DETAIL"))
                            std::printf(
                                "  %s %s way %d: colour %d,%d,%d off %.1f max %.1f cover %.1f, %.0f ms\n",
                                figure.file.c_str(), c.label.c_str(), static_cast<int>(way), getRed(colour),
                                getGreen(colour), getBlue(colour), s.errors.off(), s.errors.worst(),
                                s.coverage(), millisecondsSince(t0));
                    } else {
                        s = lineScore(figure, c, {});
                        ++refused[figure.category];
                    }
                    if (way == Way::AutoBox) {
                        char text[96];
                        std::snprintf(text, sizeof text, "%s %s (%.1f%% >3px, %.0f%% cover)",
                            figure.file.c_str(), c.label.c_str(), s.errors.off(), s.coverage());
                        // The share of points off plus the share of columns missing: 5 percent off
                        // at 90 percent coverage gives 15. A refused curve, with no errors and
                        // nothing covered, reaches 100.
                        const double badness = s.errors.off() + 100 - s.coverage();
                        auto &w = worstLine[figure.category];
                        if (w.second.empty() || badness > w.first)
                            w = { badness, text };
                    }
                    traces[figure.category][static_cast<int>(way)].add(s);
                    allLines[static_cast<int>(way)].add(s);
                }
            }
        }
        // The figs column counts figures, not curves: a figure with four curves adds 1 here but
        // four scores to its row.
        if (hasMarkers) {
            if (!markerFigs.count(figure.category))
                markerOrder.push_back(figure.category);
            ++markerFigs[figure.category];
        }
        if (hasLines) {
            if (!lineFigs.count(figure.category))
                lineOrder.push_back(figure.category);
            ++lineFigs[figure.category];
        }
    }
    std::printf(
        "\nMarkers rendered by other plotting programs (each curve on its own, as above, clicked on its "
        "third symbol, and under the found box with no click)\n");
    std::printf("%-34s %4s | %-13s | %-26s | %-26s | %-26s | %-26s |\n", "", "", "column mean",
        "markers, box 60", "markers, auto box", "markers, auto lab", "auto box, no click");
    std::printf(
        "%-34s %4s | %6s %6s | %5s %5s %6s %6s | %5s %5s %6s %6s | %5s %5s %6s %6s | %5s %5s %6s %6s | %s\n",
        "category", "figs", ">3px", "RMS", "found", ">3px", "max", "RMS", "found", ">3px", "max", "RMS",
        "found", ">3px", "max", "RMS", "found", ">3px", "max", "RMS", "worst curve (auto box, click)");
    const auto markerRow = [&](const std::string &name, int n, const LineScore &mean,
                               std::map<int, MarkerScore> &m, const std::string &note) {
        std::printf("%-34s %4d | %6.1f %6.1f | ", name.c_str(), n, mean.errors.off(), mean.errors.rms());
        // The numbers 0 to 2 are the values of Way in its declared order; reordering that enum
        // would put scores under the wrong headings.
        for (const int way : { 0, 1, 2, kNoClick }) {
            const MarkerScore &s = m[way];
            std::printf("%5.1f %5.1f %6.1f %6.2f | ", s.foundShare(), s.errors.off(), s.errors.worst(),
                s.errors.rms());
        }
        std::printf("%s\n", note.c_str());
    };
    int total = 0;
    for (const std::string &c : markerOrder) {
        markerRow(c, markerFigs[c], means[c], marks[c], worstMarkers[c].second);
        total += markerFigs[c];
    }
    markerRow("rendered, all", total, allMeans, allMarks, "");
    std::printf(
        "\nLines rendered by other plotting programs (each curve on its own, as above; worst: auto box)\n");
    std::printf("%-34s %4s | %6s %6s %6s %6s | %6s %6s %6s %6s | %6s %6s %6s %6s | %-19s | %s\n", "category",
        "figs", ">3px", "max", "RMS", "cover", ">3px", "max", "RMS", "cover", ">3px", "max", "RMS", "cover",
        "tolerances found", "worst curve");
    // Shortens the tolerances of a row to the smallest and largest, as in 30-52, or a dash if none
    // was found. It takes its own copy, so sorting leaves the caller's list alone.
    const auto span = [](std::vector<double> v, const char *unit) {
        if (v.empty())
            return std::string("-");
        std::sort(v.begin(), v.end());
        char text[32];
        std::snprintf(text, sizeof text, "%.0f-%.0f%s", v.front(), v.back(), unit);
        return std::string(text);
    };
    const auto lineRow = [&](const std::string &name, int n, std::map<int, LineScore> &m,
                             const std::string &found, const std::string &note) {
        std::printf("%-34s %4d | ", name.c_str(), n);
        for (const Way way : ways) {
            const LineScore &s = m[static_cast<int>(way)];
            std::printf(
                "%6.1f %6.1f %6.2f %6.1f | ", s.errors.off(), s.errors.worst(), s.errors.rms(), s.coverage());
        }
        std::printf("%-19s | %s\n", found.c_str(), note.c_str());
    };
    total = 0;
    for (const std::string &c : lineOrder) {
        lineRow(
            c, lineFigs[c], traces[c], span(boxes[c], "") + " " + span(deltas[c], "dE"), worstLine[c].second);
        total += lineFigs[c];
    }
    lineRow("rendered, all", total, allLines, "", "");
    for (const auto &[c, n] : refused)
        std::printf("  %s: %d curve(s) × way(s) refused by the automatic tolerance\n", c.c_str(), n);
    std::fflush(stdout);
}

// ---- Speed -----------------------------------------------------------------------------------

double threadSeconds()
{
    // Processor time of the calling thread. Waiting and other programs do not count, and neither
    // would work done on other threads.
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Drawn once, at the first call, and kept for the rest of the run. The benchmarks fetch it before
// their loops, so neither the drawing nor the conversion enters a time.
const Picture &bigFigure()
{
    static const Picture picture = [] {
        Figure f { "speed", true, 1.5, Shape::Circle, 40 }; // drawn five times as large
        f.grid = true;
        f.greyText = true;
        f.second = true;
        return toPicture(draw(f, 4000, 3000));
    }();
    return picture;
}

// One complete scan as perColumnMean makes it, plan and collector included, without the parsing
// and averaging. Handing the points to DoNotOptimize keeps the compiler from dropping the work.
void scanOnce(const Picture &picture, const ScanTargets &targets)
{
    PointCollector points;
    ScanInput input;
    input.plan = makePlan(targets, 1, {}, picture.width(), picture.height());
    input.plan.pointLimit = std::numeric_limits<std::int32_t>::max();
    input.surface = { &picture, picture.height() };
    const bool stop = false;
    input.stopFlag = &stop;
    colourScan(input, points);
    benchmark::DoNotOptimize(points.points());
}

// Time: the tolerance found on a 12 MP figure.
void BM_FindTolerance12MP(benchmark::State &state)
{
    const Picture &picture = bigFigure();
    // The pen's own colour, as the picture has not been through JPEG and the inside of the thick
    // line still holds it exactly.
    const std::int32_t colour = colourValue(kBlue.red(), kBlue.green(), kBlue.blue());
    double tolerance = 0;
    // An argument of 0 measures the box and 1 the L*a*b* distance. The counter shows the tolerance
    // of the last round.
    for (auto _ : state)
        tolerance
            = findTolerance(picture, colour, state.range(0) ? MatchRule::Lab : MatchRule::Box).tolerance;
    state.counters["tolerance"] = tolerance;
}
BENCHMARK(BM_FindTolerance12MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Time: the L*a*b* scan of a 12 MP figure at 並. Counters: the box's scan of the same figure in the
// same run, alternating, and the multiple with its spread.
void BM_LabScanAgainstBox12MP(benchmark::State &state)
{
    const Picture &picture = bigFigure();
    const std::int32_t colour = colourValue(kBlue.red(), kBlue.green(), kBlue.blue());
    const ScanTargets box = targetsWith(colour, MatchRule::Box, 40);
    const ScanTargets lab = targetsWith(colour, MatchRule::Lab, 20);
    double boxTotal = 0, labTotal = 0, least = 1e9, most = 0;
    for (auto _ : state) {
        // The box's scan runs with the benchmark's clock paused, so the reported time is that of
        // the L*a*b* scan. Both are also timed with threadSeconds, and since they take turns a
        // slow spell of the machine falls on both sides of the ratio.
        state.PauseTiming();
        const double b0 = threadSeconds();
        scanOnce(picture, box);
        const double boxTime = threadSeconds() - b0;
        state.ResumeTiming();
        const double l0 = threadSeconds();
        scanOnce(picture, lab);
        const double labTime = threadSeconds() - l0;
        boxTotal += boxTime;
        labTotal += labTime;
        least = std::min(least, labTime / boxTime);
        most = std::max(most, labTime / boxTime);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["box_ms"] = boxTotal / n * 1e3;
    state.counters["lab_ms"] = labTotal / n * 1e3;
    // The ratio of the totals, while the two below are the extremes of single rounds. With box
    // times of 10 and 10 and L*a*b* times of 20 and 30 these are 2.5, 2 and 3.
    state.counters["lab_x_box"] = labTotal / boxTotal;
    state.counters["ratio_min"] = least;
    state.counters["ratio_max"] = most;
}
BENCHMARK(BM_LabScanAgainstBox12MP)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Time: the markers of a 12 MP figure: 17 symbols of 50 px with grey text, a grid and another curve.
void BM_Markers12MP(benchmark::State &state)
{
    // Kept in a static because the benchmark library may call this function several times while it
    // settles on a number of rounds, and the drawing would be repeated. It differs from bigFigure
    // in having no line.
    static const Picture picture = [] {
        Figure f { "speed", true, 0, Shape::Circle, 40 }; // drawn five times as large
        f.grid = true;
        f.greyText = true;
        f.second = true;
        return toPicture(draw(f, 4000, 3000));
    }();
    const ScanTargets targets
        = targetsWith(colourValue(kBlue.red(), kBlue.green(), kBlue.blue()), MatchRule::Box, 60);
    // Reports the number found, so a change in speed that comes from finding fewer symbols can be
    // seen.
    std::size_t found = 0;
    for (auto _ : state)
        found = findMarkers(picture, targets).markers.size();
    state.counters["markers"] = static_cast<double>(found);
}
BENCHMARK(BM_Markers12MP)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Time: the same symbols on their line (drawn five times as large too), with no click: the symbol
// is learnt from the line, searched for along it, and searched for again as the markers share it.
void BM_MarkersOnALine12MP(benchmark::State &state)
{
    static const Picture picture = [] {
        // The line of 1.5 is the one difference from the benchmark before, so the two times can be
        // set side by side. No options are passed, and so no click.
        Figure f { "speed", true, 1.5, Shape::Circle, 40 };
        f.grid = true;
        f.greyText = true;
        f.second = true;
        return toPicture(draw(f, 4000, 3000));
    }();
    const ScanTargets targets
        = targetsWith(colourValue(kBlue.red(), kBlue.green(), kBlue.blue()), MatchRule::Box, 60);
    std::size_t found = 0;
    for (auto _ : state)
        found = findMarkers(picture, targets).markers.size();
    state.counters["markers"] = static_cast<double>(found);
}
BENCHMARK(BM_MarkersOnALine12MP)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Counter: the longest stretch, in ms, between two progress checks of one curve's marker search on
// a 48 MP figure, symbols on a line across the picture and no click: how long 中止 may wait. Time:
// the whole search.
void BM_MarkerStopWait48MP(benchmark::State &state)
{
    static const Picture picture = [] {
        Figure f { "speed", true, 1.5, Shape::Circle, 40, 6 }; // drawn ten times as large
        f.grid = true;
        f.greyText = true;
        f.second = true;
        return toPicture(draw(f, 8000, 6000));
    }();
    const ScanTargets targets
        = targetsWith(colourValue(kBlue.red(), kBlue.green(), kBlue.blue()), MatchRule::Box, 60);
    std::size_t found = 0;
    double longest = 0;
    for (auto _ : state) {
        // Set at the start of each round, so the first stretch runs from the start of the search
        // to its first check.
        auto last = std::chrono::steady_clock::now();
        // The callback just measures: it notes the time since the check before and returns true on
        // each call.
        const WorkProgress progress([&](double) {
            const auto now = std::chrono::steady_clock::now();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            return true;
        });
        found = findMarkers(picture, targets, {}, progress).markers.size();
        // The stretch from the last check to the return counts as well; without it a long
        // unchecked end of the search would go unseen.
        const auto end = std::chrono::steady_clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(end - last).count());
    }
    state.counters["longest_wait_ms"] = longest;
    state.counters["markers"] = static_cast<double>(found);
}
// One search for each run, repeated three times. longest starts at 0 in each repetition, so the
// three values show how much the wait varies.
BENCHMARK(BM_MarkerStopWait48MP)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Time: a dense scatter with no click, the symbol the commonest blob: 4 × 4 squares every 10 px over
// a square picture of the side given (22 500 and 90 000 symbols), so the time per symbol shows
// whether finding the commonest grows with their square.
void BM_DenseScatterWithoutAClick(benchmark::State &state)
{
    const int side = static_cast<int>(state.range(0));
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is converted.
        QPainter painter(&image);
        // The squares are 6 pixels apart, so none touch and each stays a blob of its own.
        for (int y = 0; y < side; y += 10)
            for (int x = 0; x < side; x += 10)
                painter.fillRect(x, y, 4, 4, QColor(255, 0, 0));
    }
    const Picture picture = toPicture(image);
    const ScanTargets targets = targetsWith(colourValue(255, 0, 0), MatchRule::Box, 10);
    std::size_t found = 0;
    for (auto _ : state)
        found = findMarkers(picture, targets).markers.size();
    state.counters["markers"] = static_cast<double>(found);
}
// The second picture has four times the symbols of the first: about four times the time means a
// steady cost for each symbol, about sixteen times means growth with their square.
BENCHMARK(BM_DenseScatterWithoutAClick)->Arg(1500)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace perimo

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before the tables, so it already holds when printRenderedTables loads its pictures.
    QImageReader::setAllocationLimit(perimo::kPictureMemoryLimitMb);
    benchmark::Initialize(&argc, argv);
    // An unknown option ends the run here, before the long work of the tables.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The three tables are printed whichever benchmarks are selected, so a filter shortens just
    // the timed part. They need the application object above for fonts and text.
    perimo::printMarkerTable();
    perimo::printLineTable();
    perimo::printRenderedTables();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
