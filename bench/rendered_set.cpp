/*
 * Reads the truth of rendered figures and their pictures, then works out from both what scoring a
 * curve needs: the colour to pick, the columns where it shows, how far a point lies from it and
 * how many columns a method's output reaches. loadFigures builds each Figure completely, and the
 * other functions only read it. Positions are in picture pixels with pixel centres on whole
 * numbers, so rounding a coordinate gives its pixel. The flags from shownColumns are indexed by
 * picture column, and coverage relies on that index when it rounds its points.
 */
#include "rendered_set.h"

#include "common/colour.h"
#include "common/errors.h"
#include "image/qt_picture_loader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

namespace perimo::rendered {
namespace {

// Pairs the numbers as x, y, x, y; a last number without a partner is dropped, so [1, 2, 3] gives
// only (1, 2).
std::vector<QPointF> points(const QJsonArray &flat)
{
    std::vector<QPointF> out;
    for (qsizetype i = 0; i + 1 < flat.size(); i += 2)
        out.emplace_back(flat[i].toDouble(), flat[i + 1].toDouble());
    return out;
}

// The four numbers are two opposite corners, not a corner and a size: [10, 20, 110, 70] is 100
// wide and 50 high.
QRectF rect(const QJsonArray &a)
{
    return QRectF(QPointF(a[0].toDouble(), a[1].toDouble()), QPointF(a[2].toDouble(), a[3].toDouble()));
}

// The margin widens every box on all four sides, so points just outside a box count as hidden too.
bool hiddenAt(const Figure &figure, double x, double y, double margin)
{
    return std::any_of(figure.hidden.begin(), figure.hidden.end(), [&](const QRectF &box) {
        return box.adjusted(-margin, -margin, margin, margin).contains(QPointF(x, y));
    });
}

// Every quarter pixel along a polyline.
template <typename Visit> void walk(const std::vector<QPointF> &path, Visit visit)
{
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const QPointF a = path[i], b = path[i + 1];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        // Rounding up keeps the step at a quarter pixel or less: a length of 1.1 gives 5 steps of
        // 0.22. The minimum of 1 still visits a segment of no length.
        const int steps = std::max(1, static_cast<int>(std::ceil(length * 4)));
        // Stops short of the segment's end, which the next segment visits as its start; otherwise
        // inner vertices would be visited twice.
        for (int s = 0; s < steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            visit(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y()));
        }
    }
    if (!path.empty())
        visit(path.back().x(), path.back().y());
}

} // namespace

std::vector<Figure> loadFigures()
{
    const QByteArray named = qgetenv("PERIMO_RENDERED_FIGURES");
    const QString folder
        = named.isEmpty() ? QStringLiteral(PERIMO_RENDERED_DIR) : QString::fromLocal8Bit(named);
    QFile file(QDir(folder).filePath(QStringLiteral("truth.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "rendered figures: %s cannot be read; their rows are left out\n",
            qPrintable(file.fileName()));
        return {};
    }
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).object().value("figures").toArray();
    // Indexed in full before any figure is built, so a copy may stand before its source in the
    // list.
    std::map<QString, QJsonObject> byFile;
    for (const QJsonValue &v : entries)
        byFile[v.toObject().value("file").toString()] = v.toObject();
    std::vector<Figure> out;
    for (const QJsonValue &v : entries) {
        const QJsonObject entry = v.toObject();
        // A JPEG copy shares the truth of the picture it was saved from.
        const QJsonObject truth
            = entry.contains("truth_of") ? byFile[entry.value("truth_of").toString()] : entry;
        // File, category and quality belong to the entry itself; everything after them comes from
        // the truth, which for a copy is another entry.
        Figure f;
        f.file = entry.value("file").toString().toStdString();
        f.category = entry.value("category").toString().toStdString();
        f.quality = entry.value("quality").toInt();
        f.renderer = truth.value("renderer").toString().toStdString();
        f.plot = rect(truth.value("plot").toArray());
        for (const QJsonValue &h : truth.value("hidden").toArray())
            f.hidden.push_back(rect(h.toArray()));
        for (const QJsonValue &cv : truth.value("curves").toArray()) {
            const QJsonObject c = cv.toObject();
            Curve curve;
            curve.label = c.value("label").toString().toStdString();
            const QJsonArray colour = c.value("colour").toArray();
            curve.r = colour[0].toInt();
            curve.g = colour[1].toInt();
            curve.b = colour[2].toInt();
            curve.line = c.value("line").toDouble();
            curve.style = c.value("style").toString().toStdString();
            curve.marker = c.value("marker").toString().toStdString();
            curve.markerPx = c.value("marker_px").toDouble();
            curve.errorbars = c.value("errorbars").toBool();
            curve.path = points(c.value("path").toArray());
            curve.markers = points(c.value("markers").toArray());
            f.curves.push_back(std::move(curve));
        }
        // An IoError costs only this figure, and the rest still load; any other exception leaves
        // the function.
        try {
            LoadedPicture loaded = loadPicture(QDir(folder).filePath(QString::fromStdString(f.file)));
            f.picture = loaded.picture;
            f.image = loaded.image;
        } catch (const IoError &) {
            std::fprintf(stderr, "rendered figures: %s cannot be read; left out\n", f.file.c_str());
            continue;
        }
        out.push_back(std::move(f));
    }
    return out;
}

// The paper: the commonest colour inside the frame (white, or a style's grey).
QRgb paperOf(const Figure &figure)
{
    std::map<QRgb, int> counts;
    // toAlignedRect rounds outwards and the frame may pass the picture's edge, so the clipping
    // keeps every pixel read below inside the image.
    const QRect inside = figure.plot.toAlignedRect().intersected(figure.image.rect());
    for (int y = inside.top(); y <= inside.bottom(); y += 3)
        for (int x = inside.left(); x <= inside.right(); x += 3)
            ++counts[figure.image.pixel(x, y) & 0xFFFFFFu];
    // No sample was taken because the frame and the picture do not overlap; white stands in.
    if (counts.empty())
        return 0xFFFFFFu;
    return std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
        return a.second < b.second;
    })->first;
}

std::int32_t eyedropper(const Figure &figure, const Curve &curve)
{
    const QRgb paper = paperOf(figure);
    // The sum of the three channel differences from the paper, 0 to 765.
    const auto inkOf = [&](QRgb c) {
        return std::abs(qRed(c) - qRed(paper)) + std::abs(qGreen(c) - qGreen(paper))
            + std::abs(qBlue(c) - qBlue(paper));
    };
    std::vector<QRgb> picked;
    const auto add = [&](double x, double y) {
        const QPoint at(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        if (!figure.image.rect().contains(at) || hiddenAt(figure, x, y, 1))
            return;
        const QRgb c = figure.image.pixel(at) & 0xFFFFFFu;
        // On white paper (235, 235, 235) sums to exactly 60 and is passed over, while (234, 235,
        // 235) is taken. This keeps paper and the faintest edge blends out of the vote.
        if (inkOf(c) > 60)
            picked.push_back(c);
    };
    if (!curve.markers.empty()) {
        // A user clicks a symbol's middle: the 3 x 3 pixels there for a filled symbol, the one where
        // the strokes of a cross meet; an open symbol's ring where its middle is paper.
        const bool strokes = curve.marker == "x" || curve.marker == "+";
        for (const QPointF &m : curve.markers) {
            // Remembered to tell whether this symbol's middle gave any ink, whatever earlier
            // symbols added.
            const std::size_t before = picked.size();
            for (int dy = strokes ? 0 : -1; dy <= (strokes ? 0 : 1); ++dy)
                for (int dx = strokes ? 0 : -1; dx <= (strokes ? 0 : 1); ++dx)
                    add(std::round(m.x()) + dx, std::round(m.y()) + dy);
            if (picked.size() == before && !strokes)
                for (int k = 0; k < 32; ++k) {
                    // 32 steps of a sixteenth of pi make one full turn. The radius lies half a
                    // pixel inside the symbol's edge: 3.5 for a symbol of 8 pixels.
                    const double a = k * 3.14159265358979 / 16;
                    add(m.x() + std::cos(a) * (curve.markerPx / 2 - 0.5),
                        m.y() + std::sin(a) * (curve.markerPx / 2 - 0.5));
                }
        }
    } else {
        // The walk visits several points per pixel; only those at least 1 pixel from the last one
        // taken are sampled, so pixels are not counted over and over. The far-off start lets the
        // first point through.
        double last = -1e9, lastY = -1e9;
        walk(curve.path, [&](double x, double y) {
            if (std::hypot(x - last, y - lastY) < 1)
                return;
            last = x;
            lastY = y;
            add(x, y);
        });
    }
    // Nothing inked was found, as when the curve is covered or close to the paper's colour, so the
    // known drawn colour is used.
    if (picked.empty())
        return colourValue(curve.r, curve.g, curve.b);
    // Exact colours are counted: a solid stroke repeats one value while blended edges scatter over
    // many. A tie goes to the lowest RGB value.
    std::map<QRgb, int> counts;
    for (const QRgb c : picked)
        ++counts[c];
    const auto best = std::max_element(
        counts.begin(), counts.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    return colourValue(qRed(best->first), qGreen(best->first), qBlue(best->first));
}

double distanceTo(const std::vector<QPointF> &polyline, double x, double y)
{
    // Stays infinite for an empty polyline, and rules out no segment until a first distance is
    // known.
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < polyline.size(); ++i) {
        const QPointF a = polyline[i], b = polyline[i + 1];
        // Skips a segment whose bounding box is already farther away than the best distance, in x
        // or in y alone.
        if (std::min(a.x(), b.x()) > x + best || std::max(a.x(), b.x()) < x - best
            || std::min(a.y(), b.y()) > y + best || std::max(a.y(), b.y()) < y - best)
            continue;
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double length2 = dx * dx + dy * dy;
        // The nearest place along the segment, held between its ends: from (0, 0) to (10, 0), the
        // point (13, 4) gives 1.3, clamped to 1, and so a distance of 5. A segment of no length
        // uses its start, avoiding a division by zero.
        const double t
            = std::clamp(length2 > 0 ? ((x - a.x()) * dx + (y - a.y()) * dy) / length2 : 0.0, 0.0, 1.0);
        best = std::min(best, std::hypot(a.x() + t * dx - x, a.y() + t * dy - y));
    }
    if (polyline.size() == 1)
        best = std::hypot(polyline[0].x() - x, polyline[0].y() - y);
    return best;
}

std::vector<bool> shownColumns(const Figure &figure, const Curve &curve)
{
    std::vector<bool> shows(static_cast<std::size_t>(figure.image.width()), false);
    const auto mark = [&](double x) {
        const long c = std::lround(x);
        if (c >= 0 && c < figure.image.width())
            shows[static_cast<std::size_t>(c)] = true;
    };
    if (!curve.path.empty()) {
        // The style is not consulted, so the gaps of a dashed line count as showing. The pen's
        // width is the margin around hidden boxes.
        walk(curve.path, [&](double x, double y) {
            if (figure.plot.contains(QPointF(x, y)) && !hiddenAt(figure, x, y, curve.line))
                mark(x);
        });
    } else {
        // Only the centre is tested against the boxes; a symbol that passes marks its whole width.
        // Half-pixel steps skip no column: centre 100 and size 6 mark 97 to 103.
        for (const QPointF &m : curve.markers)
            if (!hiddenAt(figure, m.x(), m.y(), 0))
                for (double x = m.x() - curve.markerPx / 2; x <= m.x() + curve.markerPx / 2; x += 0.5)
                    mark(x);
    }
    return shows;
}

// Returns a reference into the curve, so the curve must outlive its use.
const std::vector<QPointF> &reference(const Curve &curve)
{
    return curve.path.empty() ? curve.markers : curve.path;
}

Coverage coverage(const std::vector<bool> &shows, const std::vector<double> &pointColumns)
{
    // Flags make several points in one column count once. With columns 3, 4 and 5 showing, points
    // at 3.2, 3.4 and 9 give 3 columns and 1 covered; the point at 9 adds nothing.
    std::vector<bool> has(shows.size(), false);
    for (const double column : pointColumns) {
        const long col = std::lround(column);
        if (col >= 0 && col < static_cast<long>(has.size()))
            has[static_cast<std::size_t>(col)] = true;
    }
    Coverage out;
    for (std::size_t col = 0; col < shows.size(); ++col)
        if (shows[col]) {
            ++out.columns;
            out.covered += has[col] ? 1 : 0;
        }
    return out;
}

} // namespace perimo::rendered
