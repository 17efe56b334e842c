// PM.ini bytes: reading any key never fails, and writing a value changes only its own entry: the
// value reads back, and every other line of the file survives in order.
#include "settings/profile_store.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            std::string_view line = text.substr(start, i - start);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            out.push_back(line);
            start = i + 1;
        }
    }
    if (start < text.size()) {
        std::string_view line = text.substr(start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        out.push_back(line);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view content(reinterpret_cast<const char *>(data), size);
    for (const char *key : { "Red", "Red_Range", "Green", "X_MIN" })
        (void)perimo::profileValue(content, "RGB", key);
    (void)perimo::profileValue(content, "XY", "X_MAX");

    const std::string written = perimo::profileWithValue(content, "RGB", "Red", "77");
    if (perimo::profileValue(written, "RGB", "Red") != "77")
        std::abort();
    // All old lines but the replaced entry appear in the new text, in order.
    const std::vector<std::string_view> before = lines(content);
    const std::vector<std::string_view> after = lines(written);
    std::size_t j = 0;
    std::size_t missing = 0;
    for (std::string_view line : before) {
        const auto found = std::find(after.begin() + static_cast<std::ptrdiff_t>(j), after.end(), line);
        if (found == after.end()) {
            ++missing;
            continue;
        }
        j = static_cast<std::size_t>(found - after.begin()) + 1;
    }
    if (missing > 1)
        std::abort();
    return 0;
}
