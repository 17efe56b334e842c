// PM.ini bytes: reading any key never fails, and writing a value changes only its own entry: the
// value reads back, every other key of either section keeps the value it read before, and every other
// line of the file survives in order.
#include "settings/profile_store.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The lines of a text: CR LF, LF and CR alone each end one, as the store reads them.
std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\r' || text[i] == '\n') {
            out.push_back(text.substr(start, i - start));
            i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        out.push_back(text.substr(start));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view content(reinterpret_cast<const char *>(data), size);
    for (const char *key : { "Red", "Red_Range", "Green", "X_MIN" })
        (void)perimo::profileValue(content, "RGB", key);
    (void)perimo::profileValue(content, "XY", "X_MAX");

    // Keys near the written one: names that begin like it or that it begins like, and the same name
    // in another section.
    static const std::pair<const char *, const char *> kOthers[] = { { "RGB", "Red_Range" }, { "RGB", "Re" },
        { "RGB", "Redd" }, { "RGB", "Green" }, { "RGB", "X_MIN" }, { "XY", "Red" }, { "XY", "X_MAX" } };
    std::vector<std::string> othersBefore;
    for (const auto &[section, key] : kOthers)
        othersBefore.push_back(perimo::profileValue(content, section, key));

    const std::string written = perimo::profileWithValue(content, "RGB", "Red", "77");
    if (perimo::profileValue(written, "RGB", "Red") != "77")
        std::abort();
    for (std::size_t i = 0; i < std::size(kOthers); ++i)
        if (perimo::profileValue(written, kOthers[i].first, kOthers[i].second) != othersBefore[i])
            std::abort();
    // The old and the new lines agree but for one stretch: at most one old line (the replaced entry,
    // or a last line that lacked its line end) and at most three new ones (a header and an entry).
    const std::vector<std::string_view> before = lines(content);
    const std::vector<std::string_view> after = lines(written);
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix
        && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    if (before.size() - prefix - suffix > 1 || after.size() - prefix - suffix > 3)
        std::abort();
    return 0;
}
