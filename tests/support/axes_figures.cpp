// Drawing graphs with known axes.
#include "support/axes_figures.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <random>

namespace perimo::test {

// Paints a test graph whose geometry is settled before any ink goes down, so the exact map between
// pixels and values comes back with the image. drawFigure first sets origin, spacing and values of
// both axes, then paints grid, curve, axis lines, ticks, labels and titles from those numbers,
// later layers covering earlier ones. labelText writes a tick's text from the same numbers, and
// linearValues picks a range that suits the label form. cornerErrorPx judges a calibration by
// sending the frame's corners through it to values and back through pixelOf, and measuring how far
// they moved.
double AxisTruth::pixelOf(double value) const
{
    // k is the tick number, fractional between ticks. On a log axis firstValue holds a power of
    // ten, not a value: with firstValue -2, the value 1 gives k = 0 - (-2) = 2.
    const double k = log ? std::log10(value) - firstValue : (value - firstValue) / step;
    return origin + k * spacing;
}

double AxisTruth::valueAt(double pixel) const
{
    // Spacing keeps its sign here, so on the y axis a row above the origin gives a positive k.
    const double k = (pixel - origin) / spacing;
    return log ? std::pow(10.0, firstValue + k) : firstValue + k * step;
}

namespace {

struct Label
{
    QString base;
    QString raised;
};

QString number(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

// The label of tick k.
Label labelText(const AxisStyle &axis, const AxisTruth &truth, int k)
{
    if (axis.log) {
        const int power = static_cast<int>(std::lround(truth.firstValue)) + k;
        const QString p = QString::number(power).replace(QLatin1Char('-'), QChar(0x2212));
        switch (axis.form) {
        case LabelForm::Power:
            return { QStringLiteral("10"), p };
        case LabelForm::ENotation:
            // Built from the plain number, so the minus stays an ASCII hyphen (1e-2), unlike the
            // raised digits of Power.
            return { QStringLiteral("1e%1").arg(power) };
        default:
            // As many decimals as the power needs: -2 gives 0.01 with two, 1 gives 10 with none.
            return { number(std::pow(10.0, power), std::max(0, -power)) };
        }
    }
    const double v = truth.firstValue + k * truth.step;
    switch (axis.form) {
    case LabelForm::Decimal:
        return { number(v, 1) };
    case LabelForm::Negative:
        return {
            QString::number(static_cast<long long>(std::llround(v))).replace(QLatin1Char('-'), QChar(0x2212))
        };
    case LabelForm::Thousands:
        return { QLocale(QLocale::English).toString(static_cast<long long>(std::llround(v))) };
    case LabelForm::ENotation:
        // Zero is written bare, without an exponent; 4000 becomes 4e3.
        return { v == 0 ? QStringLiteral("0") : QStringLiteral("%1e3").arg(v / 1000) };
    case LabelForm::TimesPower:
        return v == 0 ? Label { QStringLiteral("0") }
                      : Label { QStringLiteral("%1×10").arg(v / 1000), QStringLiteral("3") };
    default:
        return { QString::number(static_cast<long long>(std::llround(v))) };
    }
}

// First value and step of a linear axis in each form.
void linearValues(LabelForm form, AxisTruth &t, int ticks)
{
    switch (form) {
    case LabelForm::Decimal:
        t.firstValue = 0, t.step = 0.5;
        break;
    case LabelForm::Negative:
    case LabelForm::Hyphen:
        // The integer division puts zero on a tick for odd and even counts alike: 5 ticks run from
        // -40 to 40, 6 from -60 to 40.
        t.firstValue = -20.0 * (ticks / 2), t.step = 20;
        break;
    case LabelForm::Thousands:
        t.firstValue = 0, t.step = 2500;
        break;
    case LabelForm::ENotation:
    case LabelForm::TimesPower:
        t.firstValue = 0, t.step = 2000;
        break;
    default:
        t.firstValue = 0, t.step = 20;
        break;
    }
}

} // namespace

Figure drawFigure(const FigureStyle &s)
{
    // Margin, curve colour and curve phase are drawn from this one generator in that order; a new
    // draw placed between them would change the figures that existing seeds give.
    std::mt19937 random(s.seed);
    Figure f;
    QImage image(s.width, s.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(s.font);
    const double fontPx = std::max(11.0, s.width / 55.0);
    font.setPixelSize(static_cast<int>(fontPx));
    QFont small = font;
    small.setPixelSize(static_cast<int>(fontPx * 0.7));
    const QFontMetricsF fm(font);
    const QFontMetricsF fmSmall(small);
    const int lw = s.lineWidth;
    const int tickLength = std::max(3, s.width / 170);

    // The plot area: room for labels and titles on the left and below.
    const int left = static_cast<int>(fontPx * (s.titles ? 7 : 5.5));
    const int bottom = s.height - static_cast<int>(fontPx * (s.titles ? 4.5 : 3));
    const int right = s.width - static_cast<int>(fontPx * 2.5);
    const int top = static_cast<int>(fontPx * 1.5);
    // Distance from a line's first pixel to its middle: 0 for a width of one, 1 for three. With it
    // in the origins, a labelled tick's middle plus or minus half falls on whole pixels.
    const double half = (lw - 1) / 2.0;
    const int xMargin = std::uniform_int_distribution<int>(0, 1)(random) * static_cast<int>(fontPx);

    f.x.log = s.x.log;
    f.y.log = s.y.log;
    f.x.line = bottom + half;
    f.y.line = left + half;
    f.x.origin = left + xMargin + half;
    // Rounded down so that ticks lie a whole number of pixels apart. At 800 by 600 with titles,
    // six ticks and no margin, left is 101 and right 764, so 663 / 5 = 132.6 becomes 132. Both
    // axes need at least two ticks, since the divisor is ticks - 1.
    f.x.spacing = std::floor((right - left - 2 * xMargin) / static_cast<double>(s.x.ticks - 1));
    f.y.origin = bottom - xMargin + half;
    f.y.spacing = -std::floor((bottom - top - 2 * xMargin) / static_cast<double>(s.y.ticks - 1));
    if (s.x.log)
        f.x.firstValue = s.x.form == LabelForm::Whole ? 0 : -2;
    else
        linearValues(s.x.form, f.x, s.x.ticks);
    if (s.y.log)
        f.y.firstValue = s.y.form == LabelForm::Whole ? 0 : -2;
    else
        linearValues(s.y.form, f.y, s.y.ticks);
    // The labels shown: the values over the multiplier, or less the offset, written once above.
    AxisTruth yShown = f.y;
    QString yAbove;
    if (!s.y.log && s.yTimesPower != 0) {
        const double times = std::pow(10.0, s.yTimesPower);
        // Only the truth is scaled; yShown was copied before and keeps the numbers to print. With
        // yTimesPower 3, the tick labelled 20 stands for 20000. If both powers are set, the
        // multiplier wins and the offset is ignored.
        f.y.firstValue *= times;
        f.y.step *= times;
        yAbove = QStringLiteral("1e%1").arg(s.yTimesPower).replace(QLatin1Char('-'), QChar(0x2212));
    } else if (!s.y.log && s.yPlusPower != 0) {
        f.y.firstValue += std::pow(10.0, s.yPlusPower);
        yAbove = QStringLiteral("+1e%1").arg(s.yPlusPower);
    }
    // The frame ends one margin past the last tick rather than at right, because the spacing was
    // rounded down: 101 + 5 * 132 = 761, not 764.
    const double xEnd = f.x.origin + (s.x.ticks - 1) * f.x.spacing + xMargin;
    const double yEnd = f.y.origin + (s.y.ticks - 1) * f.y.spacing - xMargin;
    f.corners = { { { f.y.line, f.x.line }, { xEnd, f.x.line }, { f.y.line, yEnd }, { xEnd, yEnd } } };

    // Both ends are inclusive pixels, hence the + 1 on the rectangle's far edges; equal c0 and c1
    // paint one column.
    const auto fill = [&](double c0, double r0, double c1, double r1, QColor colour) {
        p.fillRect(
            QRectF(QPointF(std::round(c0), std::round(r0)), QPointF(std::round(c1) + 1, std::round(r1) + 1)),
            colour);
    };
    const int lineLeft = left;
    const int lineRight = static_cast<int>(std::round(xEnd + half));
    const int lineTop = static_cast<int>(std::round(yEnd - half));
    if (s.grid) {
        const QColor grey(215, 215, 215);
        for (int k = 0; k < s.x.ticks; ++k)
            fill(f.x.pixelOf(f.x.log ? std::pow(10.0, f.x.firstValue + k) : f.x.firstValue + k * f.x.step)
                    - half,
                lineTop, f.x.origin + k * f.x.spacing + half, bottom, grey);
        for (int k = 0; k < s.y.ticks; ++k)
            fill(lineLeft, f.y.origin + k * f.y.spacing - half, lineRight,
                f.y.origin + k * f.y.spacing + half, grey);
    }

    // A curve in colour across the plot.
    const QColor colours[]
        = { QColor(31, 119, 180), QColor(214, 39, 40), QColor(44, 160, 44), QColor(255, 127, 14) };
    const QColor colour = colours[random() % 4];
    f.curveColour = { colour.red(), colour.green(), colour.blue() };
    QPen curvePen(colour, std::max(2.0, s.width / 400.0));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(curvePen);
    QPainterPath curve;
    const double phase = std::uniform_real_distribution<double>(0, 6)(random);
    for (int c = lineLeft + 2; c < lineRight - 2; c += 2) {
        const double u = (c - lineLeft) / static_cast<double>(lineRight - lineLeft);
        // The sine term stays within 0.05 and 0.95, so the curve keeps between 18.5% (0.15 + 0.7 *
        // 0.05) and 81.5% of the plot's height and never runs along the frame.
        const double r = bottom - (0.15 + 0.7 * (0.5 + 0.45 * std::sin(phase + 5 * u))) * (bottom - lineTop);
        if (c == lineLeft + 2)
            curve.moveTo(c, r);
        else
            curve.lineTo(c, r);
    }
    p.drawPath(curve);
    p.setRenderHint(QPainter::Antialiasing, false);

    // The axis lines (and the frame), then the ticks.
    const QColor black(0, 0, 0);
    fill(lineLeft, bottom, lineRight, bottom + lw - 1, black);
    fill(left, lineTop, left + lw - 1, bottom + lw - 1, black);
    if (s.boxed) {
        fill(lineLeft, lineTop, lineRight, lineTop + lw - 1, black);
        // Grows inwards from lineRight, which keeps the line's middle at xEnd, the column given in
        // corners.
        fill(lineRight - lw + 1, lineTop, lineRight, bottom + lw - 1, black);
    }
    // Covers exactly length pixels beside the axis line without overlapping it: inside ticks stop
    // at bottom - 1, outside ones start at bottom + lw.
    const auto xTick = [&](double c, int length) {
        if (s.ticksInside)
            fill(c - half, bottom - length, c + half, bottom - 1, black);
        else
            fill(c - half, bottom + lw, c + half, bottom + lw - 1 + length, black);
    };
    const auto yTick = [&](double r, int length) {
        if (s.ticksInside)
            fill(left + lw, r - half, left + lw - 1 + length, r + half, black);
        else
            fill(left - length, r - half, left - 1, r + half, black);
    };
    for (int k = 0; k < s.x.ticks; ++k) {
        xTick(f.x.origin + k * f.x.spacing, tickLength);
        // Minor ticks go only between two labelled ones, so none follow the last. A linear gap
        // gets three at its quarters; a log gap gets eight, at 2 to 9 times the power, so the
        // first lies log10(2) = 0.301 of the way along.
        if (s.minorTicks && k + 1 < s.x.ticks)
            for (int m = 1; m < (s.x.log ? 9 : 4); ++m)
                xTick(std::round(f.x.origin + k * f.x.spacing
                          + (s.x.log ? std::log10(m + 1.0) : m / 4.0) * f.x.spacing),
                    tickLength / 2);
    }
    for (int k = 0; k < s.y.ticks; ++k) {
        yTick(f.y.origin + k * f.y.spacing, tickLength);
        if (s.minorTicks && k + 1 < s.y.ticks)
            for (int m = 1; m < (s.y.log ? 9 : 4); ++m)
                yTick(std::round(f.y.origin + k * f.y.spacing
                          + (s.y.log ? std::log10(m + 1.0) : m / 4.0) * f.y.spacing),
                    tickLength / 2);
    }

    // The labels: centred below the x ticks, right-aligned left of the y ticks, digits centred on them.
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(black);
    const double pad = fontPx * 0.35;
    const double outside = s.ticksInside ? 0 : tickLength;
    const auto width
        = [&](const Label &l) { return fm.horizontalAdvance(l.base) + fmSmall.horizontalAdvance(l.raised); };
    const auto draw = [&](const Label &l, double x, double baseline) {
        p.setFont(font);
        p.drawText(QPointF(x, baseline), l.base);
        if (!l.raised.isEmpty()) {
            p.setFont(small);
            p.drawText(QPointF(x + fm.horizontalAdvance(l.base), baseline - fm.capHeight() * 0.6), l.raised);
        }
    };
    double labelsLeft = left;
    for (int k = 0; k < s.x.ticks; ++k) {
        const Label l = labelText(s.x, f.x, k);
        // Raised digits reach above the base text, so such a label is lowered to keep them clear
        // of the tick.
        const double raise = l.raised.isEmpty() ? 0 : fm.capHeight() * 0.35;
        draw(l, f.x.origin + k * f.x.spacing - width(l) / 2,
            bottom + lw + outside + pad + fm.capHeight() + raise);
    }
    for (int k = 0; k < s.y.ticks; ++k) {
        // Uses yShown, not f.y, or the labels would already include the multiplier or offset
        // written above the axis.
        const Label l = labelText(s.y, yShown, k);
        const double x = left - outside - pad - width(l);
        // Remembers the widest label's left edge, which the y title is placed against.
        labelsLeft = std::min(labelsLeft, x);
        draw(l, x, f.y.origin + k * f.y.spacing + fm.capHeight() / 2);
    }
    if (!yAbove.isEmpty()) {
        p.setFont(font);
        p.drawText(QPointF(left, top - pad), yAbove);
    }
    if (s.titles) {
        p.setFont(font);
        p.drawText(QPointF((left + right) / 2.0 - fm.horizontalAdvance(QStringLiteral("Time (s)")) / 2,
                       s.height - fontPx * 0.8),
            QStringLiteral("Time (s)"));
        p.save();
        // Moves the origin to the title's middle before turning, so that half the text width
        // centres it along the axis; restore then undoes both steps.
        p.translate(labelsLeft - fontPx * 0.8, (top + bottom) / 2.0);
        p.rotate(-90);
        p.drawText(QPointF(-fm.horizontalAdvance(QStringLiteral("Signal (mV)")) / 2, 0),
            QStringLiteral("Signal (mV)"));
        p.restore();
    }
    // Painting must be finished before the image is encoded and replaced below.
    p.end();

    if (s.jpeg) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 80);
        // The round trip leaves real compression artefacts in the pixels, while the truth stays as
        // drawn. Converting back keeps the result RGB32 whatever format the decoder chose.
        image = QImage::fromData(bytes, "JPEG").convertToFormat(QImage::Format_RGB32);
    }
    f.image = image;
    return f;
}

double cornerErrorPx(const Figure &figure, const ReferencePoints &points)
{
    // Checked before the calibration is built, so points that fix no map never reach it.
    if (refusalOf(points))
        return INFINITY;
    const AxisCalibration calibration(points);
    double worst = 0;
    for (const auto &[column, row] : figure.corners) {
        const AxisValues v = calibration.atPixel({ column, row });
        const double dc = figure.x.pixelOf(v.x) - column;
        const double dr = figure.y.pixelOf(v.y) - row;
        // A calibration can give a value of zero or less on a log axis, whose logarithm is not
        // finite. The test turns that into infinity; a NaN passed straight to std::max would be
        // dropped and the corner would count as perfect.
        worst = std::max(worst, std::isfinite(dc) && std::isfinite(dr) ? std::hypot(dc, dr) : INFINITY);
    }
    return worst;
}

} // namespace perimo::test
