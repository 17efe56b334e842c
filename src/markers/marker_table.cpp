// The markers' units and their CSV lines.
#include "markers/marker_table.h"

#include "common/errors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace perimo {

namespace {

// General format with `digits` significant digits drops trailing zeros and turns to an exponent
// when the value needs one: 12.5 at 10 digits gives 12.5, 1234.5 at 3 digits gives 1.23e+03. The
// 64 characters hold any double at the 3 or 10 digits asked for here.
std::string number(double value, int digits)
{
    char buffer[64];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return std::string(buffer, result.ptr);
}

} // namespace

PixelMapping markerRangeUnits(const std::vector<MarkerFind> &finds, const std::array<double, 4> &range)
{
    // The bounds start inside out, so the first marker sets all four, and with no markers at all
    // they stay that way and fail the check below.
    double left = std::numeric_limits<double>::infinity();
    double right = -left;
    double top = left;
    double bottom = -left;
    for (const MarkerFind &find : finds)
        for (const Marker &m : find.markers) {
            left = std::min(left, m.column);
            right = std::max(right, m.column);
            top = std::min(top, m.row);
            bottom = std::max(bottom, m.row);
        }
    if (!(right > left) || !(bottom > top))
        throw RangeError(
            PERIMO_TRANSLATE_NOOP("perimo::core", "印が一つの列か一つの行に並んでいて、範囲で目盛れません"));
    return extentUnits(left, right, top, bottom, range);
}

std::vector<MarkerRow> markerRows(const MarkerFind &find, const PixelMapping &mapping)
{
    std::vector<MarkerRow> rows;
    for (const Marker &m : find.markers) {
        const PixelPoint at { m.column, m.row };
        const AxisValues value = mapping(at);
        // The sigmas are taken at the marker's own position, since the mapping's scale may differ
        // from place to place.
        const AxisSigmas sigmas = axisSigmas(mapping, at, m.sigmaColumn, m.sigmaRow);
        rows.push_back({ value.x, value.y, sigmas.x, sigmas.y, std::max(m.width, m.height), m.flags });
    }
    return rows;
}

// Both bits give split|on-line; neither gives an empty text, and other bits are passed over.
std::string markerFlagsText(unsigned flags)
{
    std::string out;
    const auto add = [&](unsigned bit, const char *name) {
        if ((flags & bit) == 0)
            return;
        if (!out.empty())
            out += '|';
        out += name;
    };
    add(kMarkerSplit, "split");
    add(kMarkerOnLine, "on-line");
    return out;
}

// The seven fields must keep the order of kMarkerHeader. A row without flags ends in a comma, as
// in 2,1.5,20,0.05,0.1,9, and `curve` is written as given, without quoting.
std::string markerLines(const std::string &curve, const std::vector<MarkerRow> &rows)
{
    std::string out;
    for (const MarkerRow &row : rows) {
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
        out += std::to_string(row.size);
        out += ',';
        out += markerFlagsText(row.flags);
        out += '\n';
    }
    return out;
}

} // namespace perimo
