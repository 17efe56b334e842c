// Point file writing through stdio, flushed before the scan lets other handlers run.
#include "scan/point_file_writer.h"

#include "common/errors.h"
#include "common/number_text.h"

#include <charconv>
#include <cmath>

namespace perimo {

namespace {

// A number item, with whole values (every x, and y on whole twips per pixel) written without the
// general formatting: the same text, for a fraction of the cost.
void appendItem(std::string &out, double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        const auto whole = static_cast<long long>(value);
        out += whole < 0 ? '-' : ' ';
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, whole < 0 ? -whole : whole).ptr;
        out.append(digits, end);
        out += ' ';
        return;
    }
    appendNumberItem(out, value);
}

} // namespace

PointFileWriter::PointFileWriter(const std::filesystem::path &path)
{
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file)
        throw IoError("cannot open the point file for writing");
    m_line.reserve(64);
}

PointFileWriter::~PointFileWriter()
{
    if (m_file)
        std::fclose(m_file);
}

void PointFileWriter::write(double x, double y)
{
    if (!m_file)
        throw IoError("the point file is closed");
    m_line.clear();
    if (m_lines != 0)
        m_line += "\r\n";
    appendItem(m_line, x);
    m_line += ',';
    appendItem(m_line, y);
    if (std::fwrite(m_line.data(), 1, m_line.size(), m_file) != m_line.size())
        throw IoError("cannot write the point file");
    ++m_lines;
}

void PointFileWriter::flush()
{
    if (m_file && std::fflush(m_file) != 0)
        throw IoError("cannot write the point file");
}

void PointFileWriter::close()
{
    if (!m_file)
        return;
    std::FILE *file = m_file;
    m_file = nullptr;
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!flushed || !closed)
        throw IoError("cannot write the point file");
}

} // namespace perimo
