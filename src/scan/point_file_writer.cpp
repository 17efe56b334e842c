// Point file writing through stdio, flushed before the scan lets other handlers run.
#include "scan/point_file_writer.h"

#include "common/errors.h"
#include "common/file_replace.h"
#include "common/number_text.h"
#include "common/regular_file.h"

namespace perimo {

void appendPointLine(std::string &out, bool first, double x, double y)
{
    if (!first)
        out += "\r\n";
    appendNumberItem(out, x);
    out += ',';
    appendNumberItem(out, y);
}

PointFileWriter::PointFileWriter(const std::filesystem::path &path)
{
    refuseBlockingFile(path);
    refuseForeignWrite(path);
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
    appendPointLine(m_line, m_lines == 0, x, y);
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

void PointStreamWriter::point(const ScanPoint &p)
{
    m_line.clear();
    appendPointLine(m_line, m_lines == 0, p.x, p.y);
    if (!m_out.write(m_line.data(), static_cast<std::streamsize>(m_line.size())))
        throw IoError("cannot write the points");
    ++m_lines;
}

} // namespace perimo
