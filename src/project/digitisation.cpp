// The road from a picture and its settings to the tables.
#include "project/digitisation.h"

#include "common/errors.h"
#include "common/number_text.h"

#include <cmath>

namespace perimo {

CurveDigitisation::CurveDigitisation(
    const CurveScan &curve, const TwipsPerPixel &twips, std::int32_t width, std::int32_t height)
    : m_plan(makePlan(curve.targets, curve.densityFactor, twips, width, height))
    , m_region(curve.region)
{
    if (curve.pointLimit)
        m_plan.pointLimit = *curve.pointLimit;
}

ScanResult CurveDigitisation::scan(
    ScanSurface surface, const bool *stopFlag, ScanSink &sink, const ScanUpdate &update) const
{
    ScanInput input { m_plan, surface, m_region };
    input.stopFlag = stopFlag;
    return colourScan(input, sink, update);
}

void SinkFan::point(const ScanPoint &p)
{
    for (ScanSink *sink : m_sinks)
        sink->point(p);
}

void SinkFan::points(const ScanPoint *points, std::size_t count)
{
    for (ScanSink *sink : m_sinks)
        sink->points(points, count);
}

void SinkFan::beforeUpdate()
{
    for (ScanSink *sink : m_sinks)
        sink->beforeUpdate();
}

void ColumnAverager::point(const ScanPoint &p)
{
    // The point file's text of a position reads back as numberItemValue, and two texts are equal
    // exactly when those values are: a run of equal x texts is a run of equal values.
    const double x = numberItemValue(p.x);
    const double y = numberItemValue(p.y);
    if (m_columns.empty() || m_columns.back().x != x)
        m_columns.push_back({ x, 0.0, 0 });
    Column &column = m_columns.back();
    column.sum += y;
    ++column.count;
}

void ColumnAverager::points(const ScanPoint *points, std::size_t count)
{
    // A run is of one column: its x is read once while the run keeps it.
    std::size_t i = 0;
    while (i < count) {
        const double sourceX = points[i].x;
        const double x = numberItemValue(sourceX);
        if (m_columns.empty() || m_columns.back().x != x)
            m_columns.push_back({ x, 0.0, 0 });
        // The sum kept aside while the run adds to it; the column is given what it took before a
        // height is written out, which may throw. A whole height adds as itself (negative zero adds
        // nothing to a sum that starts at zero, as zero does).
        Column &column = m_columns.back();
        double sum = column.sum;
        std::size_t taken = 0;
        do {
            const double y = points[i].y;
            if (numberItemIsWhole(y)) {
                sum += y;
            } else {
                column.sum = sum;
                column.count += taken;
                taken = 0;
                sum += numberItemValueWritten(y);
            }
            ++taken;
        } while (++i < count && points[i].x == sourceX);
        column.sum = sum;
        column.count += taken;
    }
}

Kekka ColumnAverager::table() const
{
    Kekka kekka;
    kekka.reserve(m_columns.size());
    for (const Column &column : m_columns) {
        const double x = toInt32(column.x);
        if (!std::isfinite(column.sum))
            throw OverflowError(PERIMO_TRANSLATE_NOOP("perimo::core", "列の高さの合計が大きすぎます"));
        kekka.push_back({ x, column.sum / static_cast<double>(column.count) });
    }
    return kekka;
}

void convertTable(Kekka &rows, const Calibration &calibration, const TwipsPerPixel &twips)
{
    if (const auto *extent = std::get_if<ExtentCalibration>(&calibration)) {
        const std::array<std::string, 4> &r = extent->range;
        keisan3(rows, AxisTexts { r[0], r[1], r[2], r[3] });
        return;
    }
    const auto &reference = std::get<ReferenceCalibration>(calibration);
    mapToAxes(rows, AxisCalibration(reference.points), twips, reference.pictureHeight);
}

std::optional<std::int32_t> pickColour(const Picture &picture, float x, float y, const TwipsPerPixel &twips)
{
    const std::int32_t colour = picture.colourAt(x, y, twips);
    if (colour < 0)
        return std::nullopt;
    return colour;
}

std::optional<std::int32_t> pickPixel(const Picture &picture, int column, int row, const TwipsPerPixel &twips)
{
    if (column < 0 || row < 0 || column >= picture.width() || row >= picture.height())
        return std::nullopt;
    return pickColour(picture, twips.cornerX(column), twips.cornerY(row), twips);
}

} // namespace perimo
