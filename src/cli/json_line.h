// One JSON object per picture on standard output, for scripts that run the command line.
#pragma once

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
    std::int32_t symbolWidth = 0; // 0 when no blob looked like a symbol
    std::int32_t symbolHeight = 0;
};

struct PictureSummary
{
    std::string file; // as given on the command line
    std::int32_t width = 0; // as the header probe reads it; 0 when unknown
    std::int32_t height = 0;
    std::int64_t points = 0;
    std::int64_t columns = 0; // columns with at least one point
    std::int64_t multiRunColumns = 0; // columns whose points fall apart into separate runs
    std::string outcome; // "digitised", "no-points", "limit" or "failed"
    std::string message; // empty when there is nothing to say
    std::vector<std::pair<std::string, std::string>> outputs; // kind ("raw" ...) and file written
    std::optional<MarkerSummary> markers; // written only when markers were asked for
    std::optional<double> tolerance; // the tolerance found, when it was to be found
    std::int32_t colour = 0; // with it: the target colour it was found for
    std::vector<std::pair<std::string, std::string>> refused; // kind and why it was not written
};

// The summary as one line of JSON without a line end; "refused" is there only when an output was. Text that
// is not UTF-8 has its stray bytes replaced by U+FFFD, so the line always parses.
std::string jsonLine(const PictureSummary &summary);

// Names and texts as a JSON object of strings, in their order.
std::string jsonObject(const std::vector<std::pair<std::string, std::string>> &texts);

// The text as a JSON string, quotes included.
std::string jsonString(std::string_view text);

} // namespace perimo
