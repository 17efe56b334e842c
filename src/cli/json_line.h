// One JSON object per picture on standard output, for scripts that run the command line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace perimo {

// What the marker finder made of a picture, when markers were asked for.
struct MarkerSummary
{
    std::int64_t found = 0;
    std::int64_t leftOut = 0; // blobs of the colour that are no symbol
    std::int64_t legend = 0; // symbols left out as a legend's samples
    std::int32_t symbolWidth = 0; // 0 when no blob looked like a symbol
    std::int32_t symbolHeight = 0;
};

// One curve of a picture with several curves, or of a trace.
struct CurveSummary
{
    std::size_t number = 0; // from 1, in the order of --curve
    std::string name; // the name given (UTF-8), empty for none
    int red = 0, green = 0, blue = 0; // the target colour
    bool scanned = false; // the scan's counts below are meant
    std::int64_t points = 0;
    std::int64_t columns = 0;
    std::int64_t multiRunColumns = 0;
    bool traced = false; // the trace's counts below are meant
    std::int64_t tracePoints = 0;
    std::vector<std::pair<int, int>> kept; // first and last column of each track kept
    std::vector<std::pair<int, int>> leftOut; // and of each one left out
    std::int64_t bridged = 0; // traced columns without a run of their own
    std::int64_t noisyColumns = 0; // columns not linked, too full of runs: noise (written when not 0)
    std::optional<double> tolerance; // the tolerance found, when it was to be found
    std::string message;
    std::vector<std::pair<std::string, std::string>> outputs; // this curve's own files
    std::optional<MarkerSummary> markers; // this curve's symbols, when markers were asked for
};

// Axes found by themselves: X1, X2, Y1, Y2 as column, row and value, which axes are logarithmic
// ("none", "x", "y" or "xy"), and the fit's largest residual in pixels.
struct AxesSummary
{
    std::array<std::array<double, 3>, 4> points {};
    std::string log = "none";
    double residualPx = 0;
};

struct PictureSummary
{
    std::string file; // as given on the command line
    std::int32_t width = 0; // as the header probe reads it; 0 when unknown
    std::int32_t height = 0;
    std::int64_t points = 0;
    std::int64_t columns = 0; // columns with at least one point
    std::int64_t multiRunColumns = 0; // columns whose points fall apart into separate runs
    std::string outcome; // "digitised", "no-points", "limit", "incomplete" or "failed"
    std::string message; // empty when there is nothing to say
    bool incomplete = false; // a picture cut short, read as --accept-incomplete asks: "incomplete":true
    std::vector<std::pair<std::string, std::string>> outputs; // kind ("raw" ...) and file written
    std::optional<MarkerSummary> markers; // written only when markers were asked for
    std::optional<double> tolerance; // the tolerance found, when it was to be found
    std::int32_t colour = 0; // with it: the target colour it was found for
    std::vector<std::pair<std::string, std::string>> refused; // kind and why it was not written
    bool axesAsked = false; // the line carries "axes": the found axes, or null when none were found
    std::optional<AxesSummary> axes;
    bool curvesShown = false; // --curve or --trace: the line ends with "curves"
    std::vector<CurveSummary> curves;
};

// The summary as one line of JSON without a line end; "refused" is there only when an output was. Text that
// is not UTF-8 has its stray bytes replaced by U+FFFD, so the line always parses.
std::string jsonLine(const PictureSummary &summary);

// Names and texts as a JSON object of strings, in their order.
std::string jsonObject(const std::vector<std::pair<std::string, std::string>> &texts);

// The text as a JSON string, quotes included.
std::string jsonString(std::string_view text);

} // namespace perimo
