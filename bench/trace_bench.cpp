// The trace scored on figures drawn from known functions with Qt's painter, beside today's per-column
// mean of every matching pixel, and the speed of tracing several curves against scanning one.
// The scores are printed as one table before the timed benchmarks run; nothing here is a test.
#include "cli/point_collector.h"
#include "image/qt_picture_loader.h"
#include "points/averaging.h"
#include "points/point_table.h"
#include "rendered_set.h"
#include "scan/colour_scan.h"
#include "scan/scan_walk.h"
#include "trace/column_runs.h"
#include "trace/curve_tracks.h"

#include <QApplication>
#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <benchmark/benchmark.h>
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

struct Ink
{
    int r, g, b;
    QColor colour() const { return QColor(r, g, b); }
};

const Ink kRed { 220, 30, 30 };
const Ink kBlue { 30, 60, 220 };
const Ink kGreen { 20, 150, 40 };
const Ink kOrange { 240, 140, 0 };
constexpr int kTolerance = 60;

// Painter coordinates; the plot's frame runs from (60, 40) to (760, 560) on an 800 × 600 page.
constexpr double kLeft = 80;
constexpr double kRight = 740;
constexpr double kTop = 40;
constexpr double kBottom = 560;

using Function = std::function<double(double)>;

const Function kWave = [](double x) { return 300 + 150 * std::sin((x - kLeft) / 110); };
const Function kSwell = [](double x) { return 300 + 120 * std::cos((x - kLeft) / 150) - 0.2 * (x - 400); };
const Function kFall = [](double x) { return 450 - 0.5 * (x - kLeft); };
const Function kRipple = [](double x) { return 150 + 60 * std::sin((x - kLeft) / 60); };
// Touches the wave from below at its lowest point on the page.
const Function kTouch = [](double x) { return 453 + 0.003 * (x - 252.8) * (x - 252.8); };
// A decade every 130 pixels from 0.1 at the bottom: 10^(-1 + 3t) with a ripple, on a log axis.
double logRow(double value)
{
    return 560 - (std::log10(value) + 1) / 4 * 520;
}
const Function kLogCurve = [](double x) {
    const double t = (x - kLeft) / (kRight - kLeft);
    return logRow(std::pow(10.0, -1 + 3 * t) * (1 + 0.5 * std::sin(t * 9)));
};

struct Curve
{
    Function f;
    Ink ink;
    double width;
    std::vector<qreal> dashes = {}; // dash, gap, ... along the line in pixels; none for a solid line
    Qt::PenCapStyle cap = Qt::FlatCap; // a round cap on dashes of no length makes round dots
};

struct Figure
{
    std::string category;
    std::vector<Curve> curves;
    bool antialiased = true;
    enum class Legend { None, Boxed, Open } legend = Legend::None;
    bool grid = false; // a grid near the first curve's colour, just outside its tolerance
    bool labels = false; // text in the curves' colours beside them
    bool logGrid = false;
    double tilt = 0; // degrees, the whole page turned about its centre
    int jpeg = 0; // quality of a JPEG copy; 0 for none
    double scale = 1; // the page drawn this many times larger: lines, text and all
};

// The legend's box, in painter coordinates.
QRectF legendBox(const Figure &figure)
{
    return QRectF(560, 60, 180, 26.0 * static_cast<double>(figure.curves.size()) + 12);
}

// A curve as the painter draws it, in picture-pixel coordinates (pixel centres at whole numbers),
// inside the frame; with `shownOnly`, only where it shows (not under a boxed legend, which is
// painted over it). Errors are measured against the whole curve, coverage over where it shows.
std::vector<QPointF> truthOf(const Curve &curve, const QTransform &page, const Figure &figure, bool shownOnly)
{
    std::vector<QPointF> out;
    const QRectF hidden = shownOnly && figure.legend == Figure::Legend::Boxed
        ? legendBox(figure).adjusted(-curve.width, -curve.width, curve.width, curve.width)
        : QRectF();
    for (double x = kLeft; x <= kRight + 1e-9; x += 0.25) {
        if (curve.f(x) < kTop || curve.f(x) > kBottom || hidden.contains(QPointF(x, curve.f(x))))
            continue;
        const QPointF p = page.map(QPointF(x, curve.f(x)));
        out.emplace_back(p.x() * figure.scale - 0.5, p.y() * figure.scale - 0.5);
    }
    return out;
}

QTransform pageTransform(const Figure &figure)
{
    QTransform t;
    t.translate(400, 300);
    t.rotate(figure.tilt);
    t.translate(-400, -300);
    return t;
}

QImage draw(const Figure &figure, int width = 800, int height = 600)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, figure.antialiased);
    p.setRenderHint(QPainter::TextAntialiasing, figure.antialiased);
    p.scale(width / 800.0, height / 600.0);
    p.setTransform(pageTransform(figure), true);
    QFont font = p.font();
    font.setPixelSize(14);
    p.setFont(font);
    if (figure.grid || figure.logGrid) {
        const Ink &near = figure.curves.front().ink;
        // Every component 70 off the curve's and toward the paper: just outside a tolerance of 60.
        const QColor grid = figure.grid
            ? QColor(std::min(near.r + 70, 255), std::min(near.g + 70, 255), std::min(near.b + 70, 255))
            : QColor(200, 200, 200);
        p.setPen(QPen(grid, 1));
        if (figure.grid) {
            for (int x = 100; x < 760; x += 50)
                p.drawLine(QPointF(x, 40), QPointF(x, 560));
            for (int y = 90; y < 560; y += 50)
                p.drawLine(QPointF(60, y), QPointF(760, y));
        } else {
            for (int decade = -1; decade < 3; ++decade)
                for (int m = 1; m < 10; ++m) {
                    const double y = logRow(m * std::pow(10.0, decade));
                    p.drawLine(QPointF(60, y), QPointF(760, y));
                }
        }
    }
    // Frame, ticks and tick labels in black.
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(QRectF(60, 40, 700, 520));
    for (int x = 100; x < 760; x += 100) {
        p.drawLine(QPointF(x, 560), QPointF(x, 566));
        p.drawText(QPointF(x - 10, 582), QString::number(x / 10));
    }
    for (int y = 90; y < 560; y += 100) {
        p.drawLine(QPointF(54, y), QPointF(60, y));
        p.drawText(QPointF(20, y + 5), QString::number(y));
    }
    p.setClipRect(QRectF(60, kTop, 700, kBottom - kTop));
    for (const Curve &c : figure.curves) {
        QPainterPath path;
        path.moveTo(kLeft, c.f(kLeft));
        for (double x = kLeft + 0.5; x <= kRight + 1e-9; x += 0.5)
            path.lineTo(x, c.f(x));
        QPen pen(c.ink.colour(), c.width, Qt::SolidLine, c.cap, Qt::RoundJoin);
        if (!c.dashes.empty()) {
            QList<qreal> pattern;
            for (const qreal d : c.dashes)
                pattern.push_back(std::max(d, 0.01) / c.width);
            pen.setDashPattern(pattern);
        }
        p.setPen(pen);
        p.drawPath(path);
    }
    if (figure.labels) {
        int n = 0;
        for (const Curve &c : figure.curves) {
            const double x = 200 + 170 * n++;
            p.setPen(c.ink.colour());
            p.drawText(QPointF(x, c.f(x) - 22), QStringLiteral("f%1(x) = sin x").arg(n));
        }
    }
    if (figure.legend != Figure::Legend::None) {
        const QRectF box = legendBox(figure);
        if (figure.legend == Figure::Legend::Boxed) {
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::white);
            p.drawRect(box);
        }
        double y = box.top() + 20;
        int n = 0;
        for (const Curve &c : figure.curves) {
            p.setPen(QPen(c.ink.colour(), c.width, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(box.left() + 10, y), QPointF(box.left() + 50, y));
            p.setPen(figure.legend == Figure::Legend::Boxed ? QColor(Qt::black) : c.ink.colour());
            p.drawText(QPointF(box.left() + 60, y + 5), QStringLiteral("curve %1").arg(++n));
            y += 26;
        }
    }
    p.end();
    if (figure.jpeg > 0) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", figure.jpeg);
        QImage decoded;
        decoded.loadFromData(buffer.data(), "JPEG");
        return decoded.convertToFormat(QImage::Format_RGB32);
    }
    return image;
}

std::vector<Figure> figures()
{
    std::vector<Figure> out;
    for (const bool aa : { true, false })
        for (const double w : { 1.0, 2.0, 3.0, 4.0 })
            out.push_back({ "lines 1-4 px", { { kWave, kRed, w } }, aa });
    const std::vector<Curve> four { { kWave, kRed, 2 }, { kSwell, kBlue, 2 }, { kFall, kGreen, 2 },
        { kRipple, kOrange, 2 } };
    for (const bool aa : { true, false }) {
        for (std::size_t n = 2; n <= 4; ++n)
            out.push_back({ "crossing colours", { four.begin(), four.begin() + static_cast<long>(n) }, aa });
        out.push_back({ "crossing colours", { { kWave, kRed, 2 }, { kTouch, kBlue, 2 } }, aa });
    }
    for (const bool aa : { true, false }) {
        out.push_back({ "one colour crossing", { { kWave, kRed, 2 }, { kFall, kRed, 2 } }, aa });
        out.push_back({ "one colour crossing", { { kSwell, kBlue, 1.5 }, { kRipple, kBlue, 2.5 } }, aa });
    }
    const std::vector<Curve> three(four.begin(), four.begin() + 3);
    for (const bool aa : { true, false }) {
        Figure boxed { "legend in frame", three, aa };
        boxed.legend = Figure::Legend::Boxed;
        out.push_back(boxed);
        Figure open { "legend in frame", three, aa };
        open.legend = Figure::Legend::Open;
        out.push_back(open);
    }
    for (const double w : { 1.0, 2.0 }) {
        Figure grid { "grid near colour", { { kWave, kBlue, w }, { kFall, kRed, w } } };
        grid.grid = true;
        out.push_back(grid);
    }
    for (const bool aa : { true, false }) {
        Figure labels { "text labels", three, aa };
        labels.labels = true;
        out.push_back(labels);
    }
    for (const bool aa : { true, false }) {
        Figure log { "log y", { { kLogCurve, kRed, 2 }, { kRipple, kBlue, 1 } }, aa };
        log.logGrid = true;
        out.push_back(log);
    }
    for (const bool aa : { true, false }) {
        Figure tilted { "tilt 2 deg", three, aa };
        tilted.tilt = 2;
        tilted.legend = Figure::Legend::Open;
        out.push_back(tilted);
    }
    // A scan at a higher resolution: every line five pixels thick, the text as large.
    for (const bool aa : { true, false }) {
        Figure many { "large (2.5x)", four, aa };
        Figure one { "large (2.5x)", { { kWave, kRed, 2 }, { kFall, kRed, 2 } }, aa };
        Figure legend { "large (2.5x)", three, aa };
        legend.legend = Figure::Legend::Open;
        legend.labels = true;
        for (Figure f : { many, one, legend }) {
            f.scale = 2.5;
            out.push_back(f);
        }
    }
    for (const int quality : { 90, 60 }) {
        const std::string category = "JPEG " + std::to_string(quality);
        Figure one { category, { { kWave, kRed, 2 } } };
        Figure many { category, four };
        Figure legend { category, three };
        legend.legend = Figure::Legend::Open;
        legend.labels = true;
        for (Figure f : { one, many, legend }) {
            f.jpeg = quality;
            out.push_back(f);
        }
    }
    // Held out: other functions, colours and settings, drawn only after the trace's rules were
    // settled on the figures above, so they show how far those rules carry.
    const Ink purple { 140, 40, 160 }, teal { 0, 140, 140 }, brown { 150, 90, 40 };
    const Function damped
        = [](double x) { return 300 - 180 * std::exp(-(x - kLeft) / 250) * std::cos((x - kLeft) / 45); };
    const Function rise = [](double x) { return 520 - 420 / (1 + std::exp(-(x - 420) / 40)); };
    const Function bowl = [](double x) { return 120 + 0.0012 * (x - 410) * (x - 410); };
    const std::vector<Curve> others { { damped, purple, 1.5 }, { rise, teal, 2.5 }, { bowl, brown, 2 } };
    for (const bool aa : { true, false }) {
        Figure boxed { "held out", others, aa };
        boxed.legend = Figure::Legend::Boxed;
        boxed.labels = true;
        out.push_back(boxed);
        Figure tilted { "held out", others, aa };
        tilted.legend = Figure::Legend::Open;
        tilted.tilt = -1.5;
        tilted.scale = 1.5;
        out.push_back(tilted);
    }
    Figure sameInk { "held out", { { damped, teal, 2 }, { bowl, teal, 2 } } };
    sameInk.grid = true;
    out.push_back(sameInk);
    Figure jpeg { "held out", others };
    jpeg.legend = Figure::Legend::Open;
    jpeg.labels = true;
    jpeg.jpeg = 75;
    out.push_back(jpeg);
    // Held out from the frame, dash and symbol rules: drawn after those were settled and never tuned
    // to. Grey and washed-out curves whose tolerance takes the frame, a constant function, a curve
    // running along the frame's bottom side, thin lines in JPEG 50.
    const Ink slate { 60, 70, 90 }, olive { 110, 110, 30 }, magenta { 200, 40, 150 }, grey { 80, 80, 80 };
    const Function decay
        = [](double x) { return 280 + 130 * std::sin((x - kLeft) / 70 + 1) * std::exp(-(x - kLeft) / 600); };
    const Function climb = [](double x) { return 520 - 0.55 * (x - kLeft); };
    const Function level = [](double) { return 380.0; };
    const Function floor = [](double x) { return std::min(556.0, 420 + 0.0009 * (x - 300) * (x - 300)); };
    Figure smeared { "held out 2", { { decay, slate, 1.0 }, { climb, olive, 1.5 } } };
    smeared.jpeg = 50;
    smeared.labels = true;
    out.push_back(smeared);
    for (const bool aa : { true, false }) {
        Figure constant { "held out 2", { { level, grey, 2 }, { decay, magenta, 1.5 } }, aa };
        constant.legend = Figure::Legend::Open;
        out.push_back(constant);
    }
    Figure along { "held out 2", { { floor, grey, 2 }, { climb, magenta, 1.5 } } };
    along.jpeg = 75;
    out.push_back(along);
    Figure larger { "held out 2", { { decay, grey, 1 }, { level, olive, 2.5 } }, false };
    larger.scale = 1.3;
    larger.grid = true;
    out.push_back(larger);
    Figure thin { "held out 2", { { floor, slate, 1.0 }, { decay, olive, 1.0 } } };
    thin.jpeg = 50;
    thin.legend = Figure::Legend::Boxed;
    out.push_back(thin);
    // Steep curves: flanks of 5 to 17 rows a column, where a column's run is mostly the slope's and
    // the pen far thinner; and a legend's box over a curve's crest, hiding it for over a hundred
    // columns. Drawn after the steep-stretch and long-gap rules were settled on other pictures.
    const Function steep = [](double x) { return 300 + 200 * std::sin((x - kLeft) / 12); };
    const Function quick = [](double x) { return 320 + 120 * std::sin((x - kLeft) / 8 + 0.5); };
    const Function beat
        = [](double x) { return 260 + 180 * std::sin((x - kLeft) / 25) * std::cos((x - kLeft) / 140); };
    const Function crest = [](double x) { return 80 + 100 * (1 - std::cos((x - 650) / 60)); };
    for (const double w : { 1.0, 2.0, 3.0 })
        for (const bool aa : { true, false })
            out.push_back({ "steep curves", { { steep, kRed, w } }, aa });
    Figure two { "steep curves", { { quick, kBlue, 1.5 }, { beat, kGreen, 2.5 } } };
    two.jpeg = 75;
    out.push_back(two);
    Figure steepJpeg { "steep curves", { { steep, kOrange, 2 } } };
    steepJpeg.jpeg = 60;
    out.push_back(steepJpeg);
    for (const bool aa : { true, false }) {
        Figure boxed { "steep curves", { { crest, kRed, 2 }, { quick, kBlue, 2 } }, aa };
        boxed.legend = Figure::Legend::Boxed;
        out.push_back(boxed);
    }
    // Dashed and dotted curves of ordinary and steep slope (flanks of up to 3.5, 5 and 13 rows a
    // column), pens of 1 to 3 px, dashes of 3 to 15 px and gaps of 2 to 10 px along the line,
    // anti-aliased or not, in JPEG, some crossed by a solid curve of another colour.
    const Function wave40 = [](double x) { return 300 + 140 * std::sin((x - kLeft) / 40); };
    const Function wave70 = [](double x) { return 300 + 150 * std::sin((x - kLeft) / 70); };
    const Function wave25 = [](double x) { return 300 + 100 * std::sin((x - kLeft) / 25 + 1); };
    const Function charge = [](double x) { return 540 - 460 * (1 - std::exp(-(x - kLeft) / 90)); };
    const Function growth = [](double x) { return 530 - 5 * std::exp((x - kLeft) / 110); };
    const Function steep15 = [](double x) { return 300 + 200 * std::sin((x - kLeft) / 15); };
    const Function steep20 = [](double x) { return 300 + 180 * std::sin((x - kLeft) / 20 + 0.7); };
    struct Dashed
    {
        const char *category;
        Curve curve;
        bool antialiased;
        int jpeg;
        std::vector<Curve> crossing;
    };
    const std::vector<Dashed> dashed {
        { "dashes, sloped", { wave40, kRed, 1.5, { 6, 4 } }, true, 0, {} },
        { "dashes, sloped", { wave70, kBlue, 2, { 10, 5 } }, false, 0, {} },
        { "dashes, sloped", { charge, kGreen, 1, { 4, 3 } }, true, 75, {} },
        { "dashes, sloped", { wave25, kOrange, 3, { 15, 8 } }, true, 0, { { kFall, kBlue, 2 } } },
        { "dashes, sloped", { wave40, kBlue, 2.5, { 8, 6 } }, true, 60, { { kSwell, kRed, 2 } } },
        { "dots, sloped", { wave40, kRed, 1.5, { 1.5, 3 } }, true, 0, {} },
        { "dots, sloped", { wave70, kBlue, 2, { 0, 4 }, Qt::RoundCap }, true, 0, {} },
        { "dots, sloped", { charge, kGreen, 1, { 1, 2 } }, true, 75, {} },
        { "dots, sloped", { wave25, kOrange, 3, { 0, 9 }, Qt::RoundCap }, true, 0, { { kFall, kBlue, 2 } } },
        { "dots, sloped", { growth, kRed, 2, { 2, 5 } }, false, 60, {} },
        { "dashes, steep", { steep15, kRed, 1.5, { 6, 4 } }, true, 0, {} },
        { "dashes, steep", { steep15, kBlue, 2, { 12, 6 } }, true, 75, {} },
        { "dashes, steep", { steep20, kGreen, 1, { 3, 2 } }, false, 0, { { kWave, kOrange, 2 } } },
        { "dots, steep", { steep15, kRed, 2, { 0, 5 }, Qt::RoundCap }, true, 0, {} },
        { "dots, steep", { steep20, kBlue, 1.5, { 1.5, 3 } }, true, 75, {} },
        { "dots, steep", { steep20, kOrange, 3, { 0, 10 }, Qt::RoundCap }, true, 0,
            { { kFall, kGreen, 2 } } },
    };
    // Held out from the dash rules (drawn after they were settled, never tuned to): other
    // functions (a damped wave, a logistic step, a bump, a chirp growing steep), colours, pens,
    // dash patterns (a dash-dot among them) and JPEG qualities.
    const Function ringing
        = [](double x) { return 300 - 170 * std::exp(-(x - kLeft) / 320) * std::cos((x - kLeft) / 28); };
    const Function step = [](double x) { return 520 - 420 / (1 + std::exp(-(x - 410) / 18)); };
    const Function bump = [](double x) { return 520 - 430 * std::exp(-std::pow((x - 420) / 60, 2)); };
    const Function chirp = [](double x) { return 300 + 110 * std::sin(std::pow((x - kLeft) / 260, 2) * 6); };
    const std::vector<Dashed> heldOut {
        { "held out: dashes and dots", { ringing, purple, 1.8, { 5, 3 } }, true, 0, {} },
        { "held out: dashes and dots", { step, teal, 2.5, { 14, 5 } }, true, 85, {} },
        { "held out: dashes and dots", { bump, brown, 1.2, { 1.2, 3 } }, false, 0, {} },
        { "held out: dashes and dots", { chirp, magenta, 2, { 9, 4, 2, 4 } }, true, 0,
            { { kFall, kBlue, 2 } } },
        { "held out: dashes and dots", { ringing, brown, 3, { 0, 7 }, Qt::RoundCap }, true, 65, {} },
        { "held out: dashes and dots", { step, purple, 1.2, { 3, 3 } }, true, 0, { { bump, teal, 2 } } },
        { "held out: dashes and dots", { bump, magenta, 2.2, { 6, 2 } }, false, 85, {} },
        { "held out: dashes and dots", { chirp, teal, 1.5, { 1.5, 2.5 } }, true, 0, {} },
    };
    for (const std::vector<Dashed> *set : { &dashed, &heldOut })
        for (const Dashed &d : *set) {
            Figure f { d.category, { d.curve }, d.antialiased };
            f.curves.insert(f.curves.end(), d.crossing.begin(), d.crossing.end());
            f.jpeg = d.jpeg;
            out.push_back(f);
        }
    return out;
}

ScanTargets targetsOf(const Ink &ink)
{
    return { static_cast<double>(ink.r), kTolerance, static_cast<double>(ink.g), kTolerance,
        static_cast<double>(ink.b), kTolerance };
}

// The colour a user would pick for a curve: at nine places along it, the pixel within a pixel of
// the drawn line that lies farthest from the paper; the median of each component of those. The
// same rule for every figure and both methods, so a thin anti-aliased line is caught as it is drawn.
// On a dashed or dotted line a user clicks a dash, not a gap: each place is looked for along the
// next `along` samples of the line (a quarter pixel apart) too.
Ink pickedInk(const QImage &image, const std::vector<QPointF> &truth, std::size_t along = 1)
{
    std::vector<int> r, g, b;
    for (int i = 1; i <= 9; ++i) {
        QRgb best = qRgb(255, 255, 255);
        int farthest = -1;
        for (std::size_t k = 0; k < along; ++k) {
            const QPointF at
                = truth[std::min(truth.size() - 1, truth.size() * static_cast<std::size_t>(i) / 10 + k)];
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QPoint p(static_cast<int>(std::lround(at.x())) + dx,
                        static_cast<int>(std::lround(at.y())) + dy);
                    if (!image.rect().contains(p))
                        continue;
                    const QRgb c = image.pixel(p);
                    const int distance = (255 - qRed(c)) + (255 - qGreen(c)) + (255 - qBlue(c));
                    if (distance > farthest) {
                        farthest = distance;
                        best = c;
                    }
                }
        }
        r.push_back(qRed(best));
        g.push_back(qGreen(best));
        b.push_back(qBlue(best));
    }
    for (auto *v : { &r, &g, &b })
        std::nth_element(v->begin(), v->begin() + 4, v->end());
    return { r[4], g[4], b[4] };
}

// ---- Reading them back ---------------------------------------------------------------------

struct Position
{
    double column, row;
};
using Line = std::vector<Position>;

// Today's scan of one colour at 並, its points kept in memory as perimo-cli keeps them.
void scanOnce(const Picture &picture, const ScanTargets &targets, PointCollector &points)
{
    ScanInput input;
    input.plan = makePlan(targets, 1, {}, picture.width(), picture.height());
    input.plan.pointLimit = std::numeric_limits<std::int32_t>::max();
    input.surface = { &picture, picture.height() };
    const bool stop = false;
    input.stopFlag = &stop;
    colourScan(input, points);
}

// Today's export: the scan, every matching sample of a column averaged into one row.
Line perColumnMean(const Picture &picture, const ScanTargets &targets)
{
    PointCollector points;
    scanOnce(picture, targets, points);
    Line out;
    if (points.columns() < 2)
        return out;
    const TwipsPerPixel twips;
    for (const KekkaRow &row : avgPoints(parsePoints(points.bytes()))) {
        const PixelPoint p = pointFilePixel(row.x, row.y, twips, picture.height());
        out.push_back({ p.column, p.row });
    }
    return out;
}

std::vector<Line> tracedLines(const CurveTrace &trace)
{
    std::vector<Line> out;
    for (const Track &track : trace.kept) {
        Line line;
        for (const TracePoint &p : track.points)
            line.push_back({ static_cast<double>(p.column), p.row });
        out.push_back(std::move(line));
    }
    return out;
}

// ---- Scoring -------------------------------------------------------------------------------

double segmentDistance(const QPointF &a, const QPointF &b, const Position &p)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.column - a.x()) * dx + (p.row - a.y()) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x() + t * dx - p.column, a.y() + t * dy - p.row);
}

// The distance from a position to the drawn curve, the nearest point of its centre line.
double distanceTo(const std::vector<QPointF> &truth, const Position &p)
{
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < truth.size(); ++i) {
        // No segment across a stretch outside the frame.
        if (std::fabs(truth[i + 1].x() - truth[i].x()) > 1)
            continue;
        if (std::min(truth[i].x(), truth[i + 1].x()) > p.column + 8
            || std::max(truth[i].x(), truth[i + 1].x()) < p.column - 8)
            continue;
        best = std::min(best, segmentDistance(truth[i], truth[i + 1], p));
    }
    if (best == std::numeric_limits<double>::infinity())
        for (const QPointF &q : truth)
            best = std::min(best, std::hypot(q.x() - p.column, q.y() - p.row));
    return best;
}

struct Score
{
    std::vector<double> errors; // one per output row
    long columns = 0; // of the curves' x ranges
    long covered = 0; // of those with an output row

    void add(const Score &other)
    {
        errors.insert(errors.end(), other.errors.begin(), other.errors.end());
        columns += other.columns;
        covered += other.covered;
    }
    double worst() const { return errors.empty() ? 0 : *std::max_element(errors.begin(), errors.end()); }
    double rms() const
    {
        double sum = 0;
        for (const double e : errors)
            sum += e * e;
        return errors.empty() ? 0 : std::sqrt(sum / static_cast<double>(errors.size()));
    }
    double offShare() const
    {
        const auto off = std::count_if(errors.begin(), errors.end(), [](double e) { return e > 3; });
        return errors.empty() ? 0 : 100.0 * static_cast<double>(off) / static_cast<double>(errors.size());
    }
    double coverage() const { return columns == 0 ? 0 : 100.0 * static_cast<double>(covered) / columns; }
};

Score scoreLines(const std::vector<QPointF> &truth, const std::vector<QPointF> &shown,
    const std::vector<const Line *> &lines, int width)
{
    Score s;
    // The x range is the columns where the curve shows.
    std::vector<bool> shows(static_cast<std::size_t>(width), false);
    for (const QPointF &q : shown) {
        const auto c = static_cast<long>(std::lround(q.x()));
        if (c >= 0 && c < width)
            shows[static_cast<std::size_t>(c)] = true;
    }
    std::vector<bool> has(static_cast<std::size_t>(width), false);
    for (const Line *line : lines)
        for (const Position &p : *line) {
            s.errors.push_back(distanceTo(truth, p));
            const auto c = static_cast<long>(std::lround(p.column));
            if (c >= 0 && c < width)
                has[static_cast<std::size_t>(c)] = true;
        }
    for (std::size_t c = 0; c < shows.size(); ++c) {
        if (!shows[c])
            continue;
        ++s.columns;
        s.covered += has[c] ? 1 : 0;
    }
    return s;
}

double medianDistance(const std::vector<QPointF> &truth, const Line &line)
{
    std::vector<double> d;
    for (std::size_t i = 0; i < line.size(); i += 7)
        d.push_back(distanceTo(truth, line[i]));
    std::nth_element(d.begin(), d.begin() + static_cast<long>(d.size() / 2), d.end());
    return d.empty() ? 0 : d[d.size() / 2];
}

struct FigureScore
{
    Score mean, trace;
};

FigureScore scoreFigure(const Figure &figure)
{
    const QImage image
        = draw(figure, static_cast<int>(800 * figure.scale), static_cast<int>(600 * figure.scale));
    const Picture picture = toPicture(image);
    const QTransform page = pageTransform(figure);
    // The curves by colour: one scan per colour today, every colour in one trace.
    std::vector<Ink> inks;
    for (const Curve &c : figure.curves)
        if (std::none_of(inks.begin(), inks.end(),
                [&](const Ink &i) { return i.r == c.ink.r && i.g == c.ink.g && i.b == c.ink.b; }))
            inks.push_back(c.ink);
    std::vector<ScanTargets> targets;
    for (const Ink &ink : inks) {
        const Curve &first = *std::find_if(figure.curves.begin(), figure.curves.end(),
            [&](const Curve &c) { return c.ink.r == ink.r && c.ink.g == ink.g && c.ink.b == ink.b; });
        targets.push_back(
            targetsOf(pickedInk(image, truthOf(first, page, figure, true), first.dashes.empty() ? 1 : 64)));
    }
    const std::vector<CurveTrace> traces = traceCurves(picture, targets);
    static int figureNumber = 0;
    ++figureNumber;
    if (const char *dump = std::getenv("PERIMO_TRACE_DUMP"); dump && std::atoi(dump) == figureNumber) {
        image.save(QStringLiteral("/tmp/trace_figure.png"));
        for (std::size_t k = 0; k < traces.size(); ++k)
            for (const auto *list : { &traces[k].kept, &traces[k].leftOut })
                for (const Track &t : *list) {
                    std::printf("curve %zu %s %d..%d:", k, list == &traces[k].kept ? "kept" : "out",
                        t.first(), t.last());
                    for (std::size_t i = 0; i < t.points.size(); i += 10)
                        std::printf(" %d:%.1f%s", t.points[i].column, t.points[i].row,
                            t.points[i].flags & 3 ? "*" : "");
                    std::printf("\n");
                }
    }
    FigureScore out;
    for (std::size_t k = 0; k < inks.size(); ++k) {
        std::vector<std::vector<QPointF>> truths, shown;
        for (const Curve &c : figure.curves)
            if (c.ink.r == inks[k].r && c.ink.g == inks[k].g && c.ink.b == inks[k].b) {
                truths.push_back(truthOf(c, page, figure, false));
                shown.push_back(truthOf(c, page, figure, true));
            }
        const Line mean = perColumnMean(picture, targets[k]);
        const std::vector<Line> traced = tracedLines(traces[k]);
        // Each traced track belongs to the curve of its colour it lies nearest; the mean's one
        // line is all today's export gives for every curve of the colour.
        std::vector<std::vector<const Line *>> owned(truths.size());
        for (const Line &line : traced) {
            std::size_t best = 0;
            for (std::size_t t = 1; t < truths.size(); ++t)
                if (medianDistance(truths[t], line) < medianDistance(truths[best], line))
                    best = t;
            owned[best].push_back(&line);
        }
        for (std::size_t t = 0; t < truths.size(); ++t) {
            const Score m = scoreLines(truths[t], shown[t], { &mean }, picture.width());
            const Score tr = scoreLines(truths[t], shown[t], owned[t], picture.width());
            if (std::getenv("PERIMO_TRACE_DETAIL"))
                std::printf(
                    "  %d %s aa=%d curve %zu/%zu: mean max %.1f cover %.1f | trace max %.1f rms %.2f cover "
                    "%.1f, %zu kept %zu left out\n",
                    figureNumber, figure.category.c_str(), figure.antialiased ? 1 : 0, k, t, m.worst(),
                    m.coverage(), tr.worst(), tr.rms(), tr.coverage(), traces[k].kept.size(),
                    traces[k].leftOut.size());
            out.mean.add(m);
            out.trace.add(tr);
        }
    }
    return out;
}

void printScores()
{
    std::vector<std::string> order;
    std::map<std::string, FigureScore> byCategory;
    std::map<std::string, int> count;
    FigureScore all;
    for (const Figure &figure : figures()) {
        if (!byCategory.count(figure.category))
            order.push_back(figure.category);
        const FigureScore s = scoreFigure(figure);
        byCategory[figure.category].mean.add(s.mean);
        byCategory[figure.category].trace.add(s.trace);
        ++count[figure.category];
        all.mean.add(s.mean);
        all.trace.add(s.trace);
    }
    std::printf("Trace scores (errors in pixels from the drawn curve; rows >3 px and coverage in %%)\n");
    std::printf("%-20s %4s | %-29s | %-29s\n", "", "", "per-column mean", "trace");
    std::printf("%-20s %4s | %7s %6s %6s %7s | %7s %6s %6s %7s\n", "category", "figs", "max", "RMS", ">3px",
        "cover", "max", "RMS", ">3px", "cover");
    const auto row = [](const std::string &name, int figs, const FigureScore &s) {
        std::printf("%-20s %4d | %7.1f %6.2f %6.1f %7.1f | %7.1f %6.2f %6.1f %7.1f\n", name.c_str(), figs,
            s.mean.worst(), s.mean.rms(), s.mean.offShare(), s.mean.coverage(), s.trace.worst(),
            s.trace.rms(), s.trace.offShare(), s.trace.coverage());
    };
    int total = 0;
    for (const std::string &category : order) {
        row(category, count[category], byCategory[category]);
        total += count[category];
    }
    row("all", total, all);
    std::fflush(stdout);
}

// ---- Figures rendered by other plotting programs ------------------------------------------------

// Each curve with a line traced in its eyedropper's colour at 60, every curve of a figure in one
// trace, beside the per-column mean of that colour; scored against the plotter's own path, coverage
// over the columns where the line shows.
void printRenderedScores()
{
    const std::vector<rendered::Figure> set = rendered::loadFigures();
    if (set.empty())
        return;
    std::vector<std::string> order;
    std::map<std::string, FigureScore> byCategory;
    std::map<std::string, int> count;
    std::map<std::string, std::vector<std::pair<double, std::string>>> worst;
    FigureScore all;
    for (const rendered::Figure &figure : set) {
        std::vector<const rendered::Curve *> curves;
        std::vector<ScanTargets> targets;
        for (const rendered::Curve &c : figure.curves)
            if (!c.path.empty()) {
                const std::int32_t colour = rendered::eyedropper(figure, c);
                curves.push_back(&c);
                targets.push_back(targetsOf({ getRed(colour), getGreen(colour), getBlue(colour) }));
            }
        if (curves.empty())
            continue;
        if (!byCategory.count(figure.category))
            order.push_back(figure.category);
        ++count[figure.category];
        const Picture &picture = *figure.picture;
        const std::vector<CurveTrace> traces = traceCurves(picture, targets);
        FigureScore fs;
        for (std::size_t k = 0; k < curves.size(); ++k) {
            const rendered::Curve &c = *curves[k];
            const std::vector<bool> shows = rendered::shownColumns(figure, c);
            const auto score = [&](const std::vector<Line> &lines) {
                Score s;
                std::vector<double> columns;
                for (const Line &line : lines)
                    for (const Position &p : line) {
                        s.errors.push_back(rendered::distanceTo(c.path, p.column, p.row));
                        columns.push_back(p.column);
                    }
                const rendered::Coverage cover = rendered::coverage(shows, columns);
                s.columns = cover.columns;
                s.covered = cover.covered;
                return s;
            };
            const Score m = score({ perColumnMean(picture, targets[k]) });
            const Score tr = score(tracedLines(traces[k]));
            // PERIMO_RENDERED_DUMP=folder: each curve's kept tracks as "column,row,track" lines, to lay
            // over the picture.
            if (const char *dump = std::getenv("PERIMO_RENDERED_DUMP"))
                if (FILE *out = std::fopen(
                        (std::string(dump) + "/" + figure.file + "." + std::to_string(k) + ".csv").c_str(),
                        "w")) {
                    int n = 0;
                    for (const Line &line : tracedLines(traces[k])) {
                        for (const Position &p : line)
                            std::fprintf(out, "%.2f,%.2f,%d\n", p.column, p.row, n);
                        ++n;
                    }
                    std::fclose(out);
                }
            if (std::getenv("PERIMO_TRACE_DETAIL"))
                std::printf(
                    "  %s %s: colour %.0f,%.0f,%.0f mean max %.1f cover %.1f | trace max %.1f rms %.2f "
                    ">3px %.1f cover %.1f, %zu kept\n",
                    figure.file.c_str(), c.label.c_str(), targets[k].red, targets[k].green, targets[k].blue,
                    m.worst(), m.coverage(), tr.worst(), tr.rms(), tr.offShare(), tr.coverage(),
                    traces[k].kept.size());
            // PERIMO_TRACE_TRACKS: each curve's kept and left-out tracks (of 16 columns or more), as
            // first-last/drawn columns, to see which the choice took, and whether the user is told.
            if (std::getenv("PERIMO_TRACE_TRACKS")) {
                for (const bool kept : { true, false }) {
                    std::printf("    %s:", kept ? "kept" : "left out");
                    for (const Track &t : kept ? traces[k].kept : traces[k].leftOut) {
                        if (!kept && t.columns() < 16)
                            continue;
                        const auto drawn = std::count_if(t.points.begin(), t.points.end(),
                            [](const TracePoint &p) { return (p.flags & kTraceBridged) == 0; });
                        std::printf(" %d-%d/%ld@%.0f%s", t.first(), t.last(), static_cast<long>(drawn),
                            t.points.front().row, t.dashed ? "d" : "");
                    }
                    std::printf("\n");
                }
                std::printf("    told: %s\n", muchLeftOut(traces[k]) ? "yes" : "no");
            }
            fs.mean.add(m);
            fs.trace.add(tr);
        }
        byCategory[figure.category].mean.add(fs.mean);
        byCategory[figure.category].trace.add(fs.trace);
        all.mean.add(fs.mean);
        all.trace.add(fs.trace);
        char text[96];
        std::snprintf(text, sizeof text, "%s (%.1f%% >3px, %.1f%% cover)", figure.file.c_str(),
            fs.trace.offShare(), fs.trace.coverage());
        worst[figure.category].emplace_back(fs.trace.offShare() + (100 - fs.trace.coverage()), text);
    }
    std::printf("\nRendered by other plotting programs (eyedropper's colour, box 60; the same columns)\n");
    std::printf("%-34s %4s | %7s %6s %6s %7s | %7s %6s %6s %7s | %s\n", "category", "figs", "max", "RMS",
        ">3px", "cover", "max", "RMS", ">3px", "cover", "worst figure, trace");
    const auto row = [](const std::string &name, int figs, const FigureScore &s, const std::string &note) {
        std::printf("%-34s %4d | %7.1f %6.2f %6.1f %7.1f | %7.1f %6.2f %6.1f %7.1f | %s\n", name.c_str(),
            figs, s.mean.worst(), s.mean.rms(), s.mean.offShare(), s.mean.coverage(), s.trace.worst(),
            s.trace.rms(), s.trace.offShare(), s.trace.coverage(), note.c_str());
    };
    int total = 0;
    for (const std::string &category : order) {
        auto &w = worst[category];
        const auto most = std::max_element(w.begin(), w.end());
        row(category, count[category], byCategory[category], most->second);
        total += count[category];
    }
    row("rendered, all", total, all, "");
    std::fflush(stdout);
}

// ---- Speed -----------------------------------------------------------------------------------

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Time: four curves traced on a 12 MP figure, thin lines and thick. Counters: the scan of one curve of the
// same figure in the same run (today's work per colour), and the trace's multiple of it with its spread.
void BM_TraceFourCurves12MP(benchmark::State &state)
{
    // The page drawn five times larger: a pen of w draws a line about 5w pixels thick.
    const auto w = static_cast<double>(state.range(0));
    const std::vector<Curve> four { { kWave, kRed, w }, { kSwell, kBlue, w }, { kFall, kGreen, w },
        { kRipple, kOrange, w } };
    Figure figure { "speed", four };
    figure.legend = Figure::Legend::Open;
    const Picture picture = toPicture(draw(figure, 4000, 3000));
    std::vector<ScanTargets> targets;
    for (const Curve &c : four)
        targets.push_back(targetsOf(c.ink));
    double scanTotal = 0, traceTotal = 0, runsTotal = 0, readTotal = 0, least = 1e9, most = 0;
    std::size_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double s0 = threadSeconds();
        PointCollector points;
        scanOnce(picture, targets.front(), points);
        benchmark::DoNotOptimize(points.points());
        const double scan = threadSeconds() - s0;
        // The trace's row pass alone, and the least a pass over the picture costs (a sum of its words).
        const double r0 = threadSeconds();
        benchmark::DoNotOptimize(findColumnRuns(picture, targets));
        const double r1 = threadSeconds();
        std::uint32_t sum = 0;
        for (int row = 0; row < picture.height(); ++row) {
            const std::uint32_t *words = picture.row(row);
            for (int c = 0; c < picture.width(); ++c)
                sum += words[c];
        }
        benchmark::DoNotOptimize(sum);
        runsTotal += r1 - r0;
        readTotal += threadSeconds() - r1;
        state.ResumeTiming();
        const double t0 = threadSeconds();
        const std::vector<CurveTrace> traces = traceCurves(picture, targets);
        const double trace = threadSeconds() - t0;
        kept = traces.front().kept.size();
        if (std::getenv("PERIMO_TRACE_SPANS"))
            for (const Track &t : traces.front().kept)
                std::printf("kept %d..%d rows %.1f..%.1f\n", t.first(), t.last(), t.points.front().row,
                    t.points.back().row);
        scanTotal += scan;
        traceTotal += trace;
        least = std::min(least, trace / scan);
        most = std::max(most, trace / scan);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["scan_1_ms"] = scanTotal / n * 1e3;
    state.counters["trace_4_ms"] = traceTotal / n * 1e3;
    state.counters["runs_4_ms"] = runsTotal / n * 1e3;
    state.counters["read_ms"] = readTotal / n * 1e3;
    state.counters["runs_x_scan"] = runsTotal / scanTotal;
    state.counters["trace_x_scan"] = traceTotal / scanTotal;
    state.counters["ratio_min"] = least;
    state.counters["ratio_max"] = most;
    state.counters["kept_tracks_curve1"] = static_cast<double>(kept);
}
BENCHMARK(BM_TraceFourCurves12MP)
    ->Arg(1)
    ->Arg(6)
    ->ArgName("pen")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace
} // namespace perimo

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QImageReader::setAllocationLimit(perimo::kPictureMemoryLimitMb);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    perimo::printScores();
    perimo::printRenderedScores();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
