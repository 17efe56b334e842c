// JSON lines.
#include "cli/json_line.h"

#include <charconv>
#include <cstdio>

namespace perimo {

namespace {

// The length of the well-formed UTF-8 character at the start of `text`, or 0 when it is not one.
std::size_t utf8Length(std::string_view text)
{
    // Reads the first byte unchecked, so `text` must not be empty.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80)
        return 1;
    // C0 and C1 are left out: they could only begin an overlong form of an ASCII character.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0, a second byte below A0 would be an overlong form of a two-byte character.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        // After ED, A0 and above would encode the surrogates U+D800 to U+DFFF, which UTF-8 does
        // not allow.
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // The same for four bytes: below 90 after F0 is overlong, and above 8F after F4 lies past
        // U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    // A character cut off at the end of the text counts as malformed, and the loop below never
    // reads past the end.
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        // Only the second byte has the narrowed range; later ones take the full 80 to BF.
        const unsigned char first = i == 1 ? low : 0x80;
        const unsigned char last = i == 1 ? high : 0xBF;
        if (byte(i) < first || byte(i) > last)
            return 0;
    }
    return length;
}

// `out` must already hold its opening brace: a length of 1 means no field yet, so no comma.
// `jsonValue` goes in as it stands, so text has to pass through jsonString first.
void appendField(std::string &out, std::string_view name, std::string_view jsonValue)
{
    if (out.size() > 1)
        out += ',';
    out += jsonString(name);
    out += ':';
    out += jsonValue;
}

// The shortest text that reads back as the same double.
std::string jsonNumber(double value)
{
    // The longest shortest form of a double, such as -2.2250738585072014e-308, has 24 characters,
    // so 32 are enough. to_chars writes no terminating null, hence the end taken from result.ptr.
    char text[32];
    const auto result = std::to_chars(std::begin(text), std::end(text), value);
    return std::string(text, result.ptr);
}

std::string axesObject(const AxesSummary &axes)
{
    // In the order of AxesSummary::points, as the index pairs each name with its point.
    static const char *const kNames[] = { "x1", "x2", "y1", "y2" };
    std::string out = "{";
    for (std::size_t i = 0; i < 4; ++i) {
        const auto &[column, row, value] = axes.points[i];
        appendField(
            out, kNames[i], "[" + jsonNumber(column) + "," + jsonNumber(row) + "," + jsonNumber(value) + "]");
    }
    appendField(out, "log", jsonString(axes.log));
    appendField(out, "residual_px", jsonNumber(axes.residualPx));
    out += '}';
    return out;
}

// Spans 3 to 10 and 15 to 20 become [[3,10],[15,20]]; no spans give [].
std::string jsonSpans(const std::vector<std::pair<int, int>> &spans)
{
    std::string out = "[";
    for (const auto &[first, last] : spans) {
        if (out.size() > 1)
            out += ',';
        out += "[" + std::to_string(first) + "," + std::to_string(last) + "]";
    }
    return out + "]";
}

// Ten significant digits hide binary rounding: 0.30000000000000004 is written 0.3, where
// jsonNumber would keep every digit.
std::string numberText(double value)
{
    char number[32];
    std::snprintf(number, sizeof number, "%.10g", value);
    return number;
}

std::string markersObject(const MarkerSummary &m)
{
    // "legend" only where a legend's samples were left out, so other lines read as before.
    return "{\"found\":" + std::to_string(m.found) + ",\"leftOut\":" + std::to_string(m.leftOut)
        + (m.legend > 0 ? ",\"legend\":" + std::to_string(m.legend) : std::string())
        + ",\"symbol\":{\"width\":" + std::to_string(m.symbolWidth)
        + ",\"height\":" + std::to_string(m.symbolHeight) + "}}";
}

std::string jsonCurve(const CurveSummary &c)
{
    // Fields that depend on a flag or an optional are left out altogether when it is unset, so a
    // reader tells "not asked" from a count of 0.
    std::string out = "{";
    appendField(out, "curve", std::to_string(c.number));
    if (!c.name.empty())
        appendField(out, "name", jsonString(c.name));
    appendField(out, "colour",
        "[" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "]");
    if (c.scanned) {
        appendField(out, "points", std::to_string(c.points));
        appendField(out, "columns", std::to_string(c.columns));
        appendField(out, "multiRunColumns", std::to_string(c.multiRunColumns));
    }
    if (c.traced) {
        // Built as an object of its own, starting with its brace so that appendField places the
        // commas; the closing brace is added as it goes into `out`.
        std::string trace = "{";
        appendField(trace, "points", std::to_string(c.tracePoints));
        appendField(trace, "tracks", jsonSpans(c.kept));
        appendField(trace, "leftOut", jsonSpans(c.leftOut));
        appendField(trace, "bridged", std::to_string(c.bridged));
        if (c.noisyColumns > 0)
            appendField(trace, "noisyColumns", std::to_string(c.noisyColumns));
        appendField(out, "trace", trace + "}");
    }
    if (c.tolerance)
        appendField(out, "tolerance", numberText(*c.tolerance));
    if (c.markers)
        appendField(out, "markers", markersObject(*c.markers));
    appendField(out, "message", jsonString(c.message));
    appendField(out, "outputs", jsonObject(c.outputs));
    return out + "}";
}

} // namespace

// Pairs are written in the order given, and a name that occurs twice is written twice.
std::string jsonObject(const std::vector<std::pair<std::string, std::string>> &texts)
{
    std::string out = "{";
    for (const auto &[name, text] : texts) {
        if (out.size() > 1)
            out += ',';
        out += jsonString(name) + ":" + jsonString(text);
    }
    out += '}';
    return out;
}

std::string jsonString(std::string_view text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text.front());
        // Taken for the whole character, so that a multi-byte one is copied in one piece below and
        // never split.
        const std::size_t length = utf8Length(text);
        if (length == 0) {
            out += "\\ufffd";
            text.remove_prefix(1);
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    out += '"';
    return out;
}

std::string jsonLine(const PictureSummary &s)
{
    std::string out = "{";
    appendField(out, "file", jsonString(s.file));
    appendField(out, "size",
        "{\"width\":" + std::to_string(s.width) + ",\"height\":" + std::to_string(s.height) + "}");
    appendField(out, "points", std::to_string(s.points));
    appendField(out, "columns", std::to_string(s.columns));
    appendField(out, "multiRunColumns", std::to_string(s.multiRunColumns));
    appendField(out, "outcome", jsonString(s.outcome));
    if (s.incomplete)
        appendField(out, "incomplete", "true");
    appendField(out, "message", jsonString(s.message));
    appendField(out, "outputs", jsonObject(s.outputs));
    if (!s.refused.empty())
        appendField(out, "refused", jsonObject(s.refused));
    if (const std::optional<MarkerSummary> &m = s.markers)
        appendField(out, "markers", markersObject(*m));
    // Three cases: no "axes" field when not asked for, null when asked for and not found,
    // otherwise the object.
    if (s.axesAsked)
        appendField(out, "axes", s.axes ? axesObject(*s.axes) : std::string("null"));
    if (s.curvesShown) {
        std::string curves = "[";
        for (const CurveSummary &c : s.curves) {
            if (curves.size() > 1)
                curves += ',';
            curves += jsonCurve(c);
        }
        appendField(out, "curves", curves + "]");
    }
    if (const std::optional<double> &t = s.tolerance) {
        // `colour` is packed with its first component in the lowest byte: 0x204080 is written
        // [128,64,32].
        appendField(out, "tolerance",
            "{\"value\":" + numberText(*t) + ",\"colour\":[" + std::to_string(s.colour & 0xFF) + ","
                + std::to_string((s.colour >> 8) & 0xFF) + "," + std::to_string((s.colour >> 16) & 0xFF)
                + "]}");
    }
    out += '}';
    return out;
}

} // namespace perimo
