// The point file read back as a table of field texts (PointTable) by loadPoints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace perimo {

// Rows 1 to n hold the point file's lines, columns 1 to fields the comma-separated fields of each
// line exactly as written, blanks included. `fields` is the field count of the first line; later
// lines may have more (ignored) but not fewer.
class PointTable
{
public:
    std::size_t n() const { return m_n; }
    std::size_t fields() const { return m_fields; }

    // The text of row r, column c; RangeError outside rows 1..n and columns 1..fields.
    std::string_view cell(std::size_t r, std::size_t c) const;

private:
    friend PointTable parsePoints(std::string bytes);

    struct Span
    {
        std::uint32_t offset;
        std::uint32_t length;
    };
    std::string m_bytes; // the whole file; cells point into it, so no line costs an allocation
    std::vector<Span> m_cells; // row-major, rows 1..n by columns 1..fields
    std::size_t m_n = 0;
    std::size_t m_fields = 0;
};

// The table of the bytes of a point file. Line ends are CR LF, LF or CR alone; a line end after the
// last line starts no further row. Throws RangeError for an empty file (no point) and for a line
// with fewer fields than the first (an empty line has none).
PointTable parsePoints(std::string bytes);

// The table of the point file at `path`; IoError when it cannot be read or is too large for a
// table (checked before reading), else as parsePoints.
PointTable loadPoints(const std::filesystem::path &path);

} // namespace perimo
