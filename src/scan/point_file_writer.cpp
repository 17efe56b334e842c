// Point file writing: whole lines handed to the system from the writer's own buffer.
#include "scan/point_file_writer.h"

#include "common/errors.h"
#include "common/file_replace.h"
#include "common/number_text.h"
#include "common/regular_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace perimo {

namespace {

// Whole values below 10 to the 15th, which appendNumberItem writes as their digits: every x and most
// heights.
bool plainWhole(double value)
{
    return std::fabs(value) < 1e15 && value == std::trunc(value) && value != 0.0;
}

// appendNumberItem's text of such a value: sign position, digits, trailing blank.
char *wholeItem(char *at, double value)
{
    *at++ = value < 0 ? '-' : ' ';
    at = std::to_chars(at, at + 20, static_cast<long long>(std::fabs(value))).ptr;
    *at++ = ' ';
    return at;
}

} // namespace

void appendPointLine(std::string &out, bool first, double x, double y)
{
    // The usual line in one append: a scan writes hundreds of thousands of them.
    if (plainWhole(x) && plainWhole(y)) {
        char line[2 + 2 * 22 + 1];
        char *at = line;
        if (!first) {
            *at++ = '\r';
            *at++ = '\n';
        }
        at = wholeItem(at, x);
        *at++ = ',';
        at = wholeItem(at, y);
        out.append(line, static_cast<std::size_t>(at - line));
        return;
    }
    if (!first)
        out += "\r\n";
    appendNumberItem(out, x);
    out += ',';
    appendNumberItem(out, y);
}

PointFileWriter::PointFileWriter(
    const std::filesystem::path &path, std::chrono::milliseconds followEvery, HandedOver handedOver)
    : m_followEvery(followEvery)
    , m_handedOverTo(std::move(handedOver))
    , m_handedOver(std::chrono::steady_clock::now())
{
    refuseBlockingFile(path);
    refuseForeignWrite(path);
    // The file is emptied only once this scan holds it: a scan in another window keeps its file.
    int fd = -1;
    do
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "点のファイルを書き込み用に開けません"));
    try {
        lockForWriting(fd, path);
    } catch (const FileBusy &) {
        ::close(fd);
        throw;
    }
    struct stat st
    {
    };
    // A device (a test's /dev/full) is written as it stands, as opening it emptied would.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if ((regular && ::ftruncate(fd, 0) != 0) || !(m_file = ::fdopen(fd, "wb"))) {
        ::close(fd);
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "点のファイルを書き込み用に開けません"));
    }
    // Without stdio's own buffer, which would hand over at its size, in the middle of a line.
    std::setvbuf(m_file, nullptr, _IONBF, 0);
    m_buffer = std::make_unique<char[]>(kBufferBytes + kSlack);
}

PointFileWriter::~PointFileWriter()
{
    if (!m_file)
        return;
    if (m_used > 0)
        std::fwrite(m_buffer.get(), 1, m_used, m_file);
    std::fclose(m_file);
}

void PointFileWriter::write(double x, double y)
{
    line(x, y, -1);
}

const PointFileWriter::ItemText &PointFileWriter::heightText(double y, std::int64_t sample)
{
    ItemText *text = &m_otherHeight;
    if (sample >= 0 && sample < kKeptHeights) {
        if (static_cast<std::size_t>(sample) >= m_heights.size())
            m_heights.resize(static_cast<std::size_t>(sample) + 1);
        text = &m_heights[static_cast<std::size_t>(sample)];
    }
    if (text->value == y) // the same value has the same text (0 and -0 both " 0 ")
        return *text;
    m_scratch.clear();
    appendNumberItem(m_scratch, y); // throws before anything is kept for a value not finite
    std::memcpy(text->bytes, m_scratch.data(), m_scratch.size());
    text->size = static_cast<std::uint8_t>(m_scratch.size());
    text->value = y;
    return *text;
}

void PointFileWriter::keepX(double x)
{
    m_scratch.assign("\r\n");
    appendNumberItem(m_scratch, x);
    m_scratch += ',';
    std::memcpy(m_xText, m_scratch.data(), m_scratch.size());
    m_xSize = m_scratch.size();
    m_x = x;
}

inline void PointFileWriter::append(double x, double y, std::int64_t sample)
{
    if (!(x == m_x))
        keepX(x);
    // The kept text of the sample's height as it stands, or heightText's (which makes it).
    const auto index = static_cast<std::uint64_t>(sample);
    const ItemText &height
        = index < m_heights.size() && m_heights[index].value == y ? m_heights[index] : heightText(y, sample);
    // Whole blocks copied, the line's own length kept: the buffer has room past kBufferBytes.
    char *at = m_buffer.get() + m_used;
    if (m_lines == 0) [[unlikely]] {
        std::memcpy(at, m_xText + 2, m_xSize - 2);
        at += m_xSize - 2;
    } else {
        std::memcpy(at, m_xText, sizeof m_xText);
        at += m_xSize;
    }
    std::memcpy(at, height.bytes, sizeof height.bytes);
    at += height.size;
    m_used = static_cast<std::size_t>(at - m_buffer.get());
    ++m_lines;
    if (m_used >= kBufferBytes)
        handOver();
}

void PointFileWriter::line(double x, double y, std::int64_t sample)
{
    if (!m_file)
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "点のファイルはもう閉じています"));
    append(x, y, sample);
}

void PointFileWriter::points(const ScanPoint *points, std::size_t count)
{
    if (!m_file)
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "点のファイルはもう閉じています"));
    for (std::size_t i = 0; i < count; ++i)
        append(points[i].x, points[i].y, points[i].sample);
}

void PointFileWriter::handOver()
{
    m_handedOver = std::chrono::steady_clock::now();
    // Linux may end a write at a page boundary when the process is killed during it, so each write
    // stays inside one page of the file where a line end allows it; a line across a boundary goes
    // alone.
    constexpr std::size_t kPage = 4096;
    const std::string_view pending(m_buffer.get(), m_used);
    std::size_t from = 0;
    while (from < pending.size()) {
        const std::size_t room = kPage - static_cast<std::size_t>(m_offset % kPage);
        std::size_t to = pending.size();
        if (to - from > room) {
            to = pending.rfind("\r\n", from + room);
            if (to == std::string_view::npos || to <= from) {
                to = pending.find("\r\n", from + 1);
                if (to == std::string_view::npos)
                    to = pending.size();
            }
        }
        const std::size_t wanted = to - from;
        const std::size_t written = std::fwrite(pending.data() + from, 1, wanted, m_file);
        if (m_handedOverTo && written > 0)
            m_handedOverTo(pending.substr(from, written));
        from += written;
        m_offset += written;
        if (written != wanted) {
            std::memmove(m_buffer.get(), m_buffer.get() + from, m_used - from);
            m_used -= from;
            throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "点のファイルに書き込めません"));
        }
    }
    m_used = 0;
}

void PointFileWriter::flush()
{
    if (m_file)
        handOver();
}

void PointFileWriter::beforeUpdate()
{
    // Updates come every few microseconds: the clock is read at every eighth only.
    if (m_file && m_used > 0 && (m_followEvery.count() == 0 || ++m_updates % 8 == 0)
        && std::chrono::steady_clock::now() - m_handedOver >= m_followEvery)
        handOver();
}

void PointFileWriter::close()
{
    if (!m_file)
        return;
    std::FILE *file = m_file;
    bool handed = true;
    try {
        handOver();
    } catch (const IoError &) {
        handed = false;
    }
    m_file = nullptr;
    const bool closed = std::fclose(file) == 0;
    if (!handed || !closed)
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "点のファイルに書き込めません"));
}

void PointStreamWriter::point(const ScanPoint &p)
{
    m_line.clear();
    appendPointLine(m_line, m_lines == 0, p.x, p.y);
    if (!m_out.write(m_line.data(), static_cast<std::streamsize>(m_line.size())))
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "点を書き込めません"));
    ++m_lines;
}

} // namespace perimo
