#include "common/text_columns.h"

namespace perimo {

namespace {

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0xA4CF)
        || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
        || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// The bytes of the UTF-8 sequence a lead byte opens; a stray continuation byte stands alone.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Characters (not bytes) and terminal columns of UTF-8 text; a stray byte counts as one of each.
struct Extent
{
    std::size_t characters = 0;
    std::size_t columns = 0;
};

Extent extentOf(std::string_view utf8)
{
    Extent extent;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = sequenceLength(lead);
        char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        std::size_t j = 1;
        for (; j < length && i + j < utf8.size(); ++j)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + j]) & 0x3F);
        i += j;
        ++extent.characters;
        extent.columns += isWide(c) ? 2 : 1;
    }
    return extent;
}

std::string alignLine(std::string_view line)
{
    // A name line: two spaces, the names, a gap of two or more spaces, the description.
    if (line.size() < 3 || line.substr(0, 2) != "  " || line[2] == ' ')
        return std::string(line);
    const std::size_t gap = line.find("  ", 2);
    if (gap == std::string_view::npos)
        return std::string(line);
    const std::size_t text = line.find_first_not_of(' ', gap);
    if (text == std::string_view::npos)
        return std::string(line);
    const Extent name = extentOf(line.substr(0, gap));
    const std::size_t extra = name.columns - name.characters;
    const std::size_t spaces = text - gap;
    const std::size_t removed = extra < spaces ? extra : spaces - 1;
    std::string aligned(line.substr(0, gap));
    aligned.append(spaces - removed, ' ');
    aligned.append(line.substr(text));
    return aligned;
}

} // namespace

std::string alignHelpColumns(std::string_view help)
{
    std::string aligned;
    aligned.reserve(help.size());
    std::size_t start = 0;
    while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        const std::size_t stop = end == std::string_view::npos ? help.size() : end;
        aligned += alignLine(help.substr(start, stop - start));
        if (end == std::string_view::npos)
            break;
        aligned += '\n';
        start = end + 1;
    }
    return aligned;
}

} // namespace perimo
