// The trace's units and its CSV lines.
#include "trace/trace_table.h"

#include "common/errors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace perimo {

namespace {

// Turns the kept points of traced curves into axis values with uncertainties, and those into CSV
// text. A PixelMapping, which rangeUnits can build from the pixel extent of all curves together,
// is applied by traceRows to one curve at a time. traceLines formats the resulting rows, and
// traceTable joins the curves behind the header. Nothing is stored between calls, so the same
// traces and mapping give the same text.
std::string number(double value, int digits)
{
    char buffer[64];
    // to_chars ignores the locale, so the decimal sign cannot become a comma and split a field.
    // With 3 digits, 1234.5 comes out as 1.23e+03; with 10 digits the longest form, like
    // -1.234567891e-100, has 17 characters and fits the buffer.
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return std::string(buffer, result.ptr);
}

} // namespace

PixelMapping rangeUnits(const std::vector<CurveTrace> &traces, const std::array<double, 4> &range)
{
    // The bounds start inside out, so the first point sets all four, and traces without points
    // leave right below left for the check to catch.
    double left = std::numeric_limits<double>::infinity();
    double right = -left;
    double top = left;
    double bottom = -left;
    for (const CurveTrace &trace : traces)
        for (const Track &track : trace.kept)
            for (const TracePoint &p : track.points) {
                left = std::min(left, static_cast<double>(p.column));
                right = std::max(right, static_cast<double>(p.column));
                // Rows count downwards in the picture, so the smallest row is the highest point.
                top = std::min(top, p.row);
                bottom = std::max(bottom, p.row);
            }
    if (!(right > left) || !(bottom > top))
        throw RangeError(PERIMO_TRANSLATE_NOOP(
            "perimo::core", "トレースした曲線が一つの列か一つの行にしかなく、範囲で目盛れません"));
    return extentUnits(left, right, top, bottom, range);
}

std::vector<TraceRow> traceRows(const CurveTrace &trace, const PixelMapping &mapping)
{
    std::vector<TraceRow> rows;
    for (const Track &track : trace.kept)
        for (const TracePoint &p : track.points) {
            const PixelPoint at { static_cast<double>(p.column), p.row };
            const AxisValues value = mapping(at);
            const AxisSigmas sigmas = axisSigmas(mapping, at, p.sigmaColumn, p.sigmaRow);
            rows.push_back({ value.x, value.y, sigmas.x, sigmas.y, p.flags });
        }
    return rows;
}

std::string flagsText(unsigned flags)
{
    std::string out;
    const auto add = [&](unsigned bit, const char *name) {
        if ((flags & bit) == 0)
            return;
        // The separator goes before every name but the first: two set bits give
        // "bridged|several-runs", none gives an empty field.
        if (!out.empty())
            out += '|';
        out += name;
    };
    add(kTraceBridged, "bridged");
    add(kTraceJunction, "junction");
    add(kTraceSeveralRuns, "several-runs");
    return out;
}

std::string traceLines(const std::string &curve, const std::vector<TraceRow> &rows)
{
    std::string out;
    for (const TraceRow &row : rows) {
        out += curve;
        out += ',';
        out += number(row.x, 10);
        out += ',';
        out += number(row.y, 10);
        out += ',';
        out += number(row.sigmaX, 3);
        out += ',';
        out += number(row.sigmaY, 3);
        out += ',';
        out += flagsText(row.flags);
        out += '\n';
    }
    return out;
}

std::string traceTable(const std::vector<CurveTrace> &traces, const PixelMapping &mapping)
{
    std::string out = kTraceHeader;
    // k counts curves without a kept track too, so a number stays with its curve: if the second of
    // three has none, the table holds curves 1 and 3.
    for (std::size_t k = 0; k < traces.size(); ++k)
        if (!traces[k].kept.empty())
            out += traceLines(std::to_string(k + 1), traceRows(traces[k], mapping));
    return out;
}

} // namespace perimo
