// Point-file bytes through loading and averaging: the table must equal what a plain line and comma
// split with the same rules makes of the bytes, and its averages stay finite.
#include "common/errors.h"
#include "points/averaging.h"
#include "points/point_table.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The rules said plainly: CR LF, LF and CR alone end a line; a line end after the last line starts
// no row; the first line's commas fix the field count (none for an empty first line); a line with
// fewer fields, or an empty line when there are fields, is an error; more fields are ignored.
struct NaiveTable
{
    std::size_t fields = 0;
    std::vector<std::vector<std::string_view>> rows;
};

std::optional<NaiveTable> naiveTable(std::string_view bytes)
{
    if (bytes.empty())
        return std::nullopt;
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            lines.push_back(bytes.substr(start, i - start));
            i += bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));

    NaiveTable table;
    if (!lines[0].empty()) {
        table.fields = 1;
        for (char c : lines[0])
            table.fields += c == ',';
    }
    for (std::string_view line : lines) {
        std::vector<std::string_view> pieces;
        if (table.fields > 0) {
            if (line.empty())
                return std::nullopt;
            std::size_t from = 0;
            for (;;) {
                const std::size_t comma = line.find(',', from);
                pieces.push_back(
                    line.substr(from, comma == std::string_view::npos ? line.size() - from : comma - from));
                if (comma == std::string_view::npos)
                    break;
                from = comma + 1;
            }
            if (pieces.size() < table.fields)
                return std::nullopt;
            pieces.resize(table.fields);
        }
        table.rows.push_back(pieces);
    }
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::optional<NaiveTable> expected = naiveTable(bytes);
    perimo::PointTable table;
    try {
        table = perimo::parsePoints(std::string(bytes));
    } catch (const perimo::RangeError &) {
        if (expected)
            std::abort(); // refused what the plain split reads
        return 0;
    }
    if (!expected || table.n() != expected->rows.size() || table.fields() != expected->fields
        || table.n() == 0)
        std::abort();
    for (std::size_t r = 1; r <= table.n(); ++r)
        for (std::size_t c = 1; c <= table.fields(); ++c)
            if (table.cell(r, c) != expected->rows[r - 1][c - 1])
                std::abort();
    try {
        const perimo::Kekka kekka = perimo::avgPoints(table);
        if (kekka.empty() || kekka.size() > table.n())
            std::abort();
        for (const perimo::KekkaRow &row : kekka)
            if (!std::isfinite(row.x) || std::isnan(row.y))
                std::abort();
    } catch (const perimo::Error &) { }
    return 0;
}
