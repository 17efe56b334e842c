// Output naming.
#include "cli/output_names.h"

namespace perimo {

namespace {

constexpr std::string_view kName = "{name}";
constexpr std::string_view kNumber = "{n}";
constexpr std::string_view kCurve = "{curve}";

} // namespace

std::string baseName(std::string_view path)
{
    // Without a slash the whole path is the file name.
    const std::size_t slash = path.find_last_of('/');
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The last dot counts: "a.tar.gz" gives "a.tar", and ".png" stays whole.
    const std::size_t dot = file.find_last_of('.');
    // A leading dot names a hidden file, not an extension.
    if (dot != std::string_view::npos && dot != 0)
        file = file.substr(0, dot);
    return std::string(file);
}

bool namesEachPicture(std::string_view pattern)
{
    // {curve} does not count here, since it is the same for two pictures.
    return pattern.find(kName) != std::string_view::npos || pattern.find(kNumber) != std::string_view::npos;
}

bool namesEachCurve(std::string_view pattern)
{
    return pattern.find(kCurve) != std::string_view::npos;
}

std::string withCurve(std::string_view pattern, std::size_t curve)
{
    std::string out;
    // Each round moves the text before the marker to the result and drops both from the pattern,
    // so the search goes on behind them: "a{curve}b{curve}" with 2 gives "a2b2".
    for (std::size_t at = pattern.find(kCurve); at != std::string_view::npos; at = pattern.find(kCurve)) {
        out += pattern.substr(0, at);
        out += std::to_string(curve);
        pattern.remove_prefix(at + kCurve.size());
    }
    out += pattern;
    return out;
}

std::string outputName(std::string_view pattern, std::string_view name, std::size_t number)
{
    std::string out;
    out.reserve(pattern.size() + name.size());
    // One pass from left to right: inserted text is not read again, so a picture called "{n}"
    // keeps its name. "{name}_{n}" with "fig" and 3 gives "fig_3".
    while (!pattern.empty()) {
        if (pattern.substr(0, kName.size()) == kName) {
            out += name;
            pattern.remove_prefix(kName.size());
        } else if (pattern.substr(0, kNumber.size()) == kNumber) {
            out += std::to_string(number);
            pattern.remove_prefix(kNumber.size());
        } else {
            out += pattern.front();
            pattern.remove_prefix(1);
        }
    }
    return out;
}

} // namespace perimo
