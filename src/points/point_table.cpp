// Reading the point file into a PointTable in one pass over its bytes.
#include "points/point_table.h"

#include "common/errors.h"
#include "common/regular_file.h"

#include <algorithm>
#include <limits>

namespace perimo {

namespace {

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// The position after the line end at `p` (CR LF counts as one line end).
const char *skipLineEnd(const char *p, const char *end)
{
    if (*p == '\r' && p + 1 < end && p[1] == '\n')
        return p + 2;
    return p + 1;
}

} // namespace

std::string_view PointTable::cell(std::size_t r, std::size_t c) const
{
    if (r < 1 || r > m_n || c < 1 || c > m_fields)
        throw RangeError(PERIMO_TRANSLATE_NOOP("perimo::core", "点の表にその欄がありません"));
    const Span span = m_cells[(r - 1) * m_fields + (c - 1)];
    return { m_bytes.data() + span.offset, span.length };
}

PointTable parsePoints(std::string bytes)
{
    if (bytes.empty())
        throw RangeError(PERIMO_TRANSLATE_NOOP("perimo::core", "点のファイルに行がありません"));
    // Cells keep 32-bit offsets; a point file of this size is far beyond what any scan writes.
    if (bytes.size() >= std::numeric_limits<std::uint32_t>::max())
        throw RangeError(PERIMO_TRANSLATE_NOOP("perimo::core", "点のファイルが大きすぎます"));

    PointTable table;
    table.m_bytes = std::move(bytes);
    const char *const begin = table.m_bytes.data();
    const char *const end = begin + table.m_bytes.size();
    auto offset = [begin](const char *p) { return static_cast<std::uint32_t>(p - begin); };

    // The first line decides the field count: one more than its commas, none for an empty line.
    const char *firstEnd = std::find_if(begin, end, isLineEnd);
    table.m_fields = firstEnd == begin ? 0 : static_cast<std::size_t>(std::count(begin, firstEnd, ',')) + 1;
    const std::size_t fields = table.m_fields;

    const auto lineEnds = static_cast<std::size_t>(std::count(begin, end, '\n'));
    // Every cell but the last takes at least one byte (its comma or line end), which bounds the
    // reservation for a first line of absurdly many fields.
    table.m_cells.reserve(std::min((lineEnds + 1) * fields, table.m_bytes.size() + 1));

    std::size_t row = 0;
    const char *p = begin;
    while (p < end) {
        ++row;
        if (fields > 0 && isLineEnd(*p))
            throw RangeError(PERIMO_TRANSLATE_NOOP("perimo::core", "点のファイルに空の行があります"));
        // Split at ","; a field runs to the next comma or the line end.
        std::size_t column = 0;
        const char *fieldStart = p;
        while (column < fields) {
            while (p < end && *p != ',' && !isLineEnd(*p))
                ++p;
            table.m_cells.push_back({ offset(fieldStart), static_cast<std::uint32_t>(p - fieldStart) });
            ++column;
            if (column == fields)
                break;
            if (p == end || *p != ',')
                throw RangeError(PERIMO_TRANSLATE_NOOP("perimo::core", "最初の行より欄の少ない行があります"));
            fieldStart = ++p;
        }
        // Fields beyond the first line's count are ignored.
        while (p < end && !isLineEnd(*p))
            ++p;
        if (p < end)
            p = skipLineEnd(p, end);
    }
    table.m_n = row;
    return table;
}

PointTable loadPoints(const std::filesystem::path &path)
{
    // Refused before a byte is read: the table could not hold it anyway.
    return parsePoints(readSettledFile(path, std::numeric_limits<std::uint32_t>::max() - 1));
}

} // namespace perimo
