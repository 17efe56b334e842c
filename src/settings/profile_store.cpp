// The INI reader and writer behind PM.ini, compatible with the Windows private-profile functions.
#include "settings/profile_store.h"

#include "common/errors.h"
#include "common/file_replace.h"
#include "common/number_text.h"
#include "common/regular_file.h"

#include <algorithm>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace perimo {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

char foldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    return true;
}

enum class LineKind { Other, Section, Entry };

// One line of the text: offsets into the whole text, so a write can splice without touching the rest.
struct Line
{
    std::size_t begin = 0; // first byte of the line (after a BOM on the first line)
    std::size_t end = 0; // end of its text, before CR LF / LF
    std::size_t next = 0; // first byte of the following line
    LineKind kind = LineKind::Other;
    std::string_view name; // section name or key
    std::size_t valueBegin = 0; // entries: first byte after the "="
};

Line classify(std::string_view content, std::size_t begin, std::size_t end, std::size_t next)
{
    Line line { begin, end, next, LineKind::Other, {}, 0 };
    const std::string_view text = content.substr(begin, end - begin);
    const std::string_view body = trimBlanks(text);
    if (body.empty() || body.front() == ';')
        return line;
    if (body.front() == '[') {
        const std::size_t close = body.rfind(']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = trimBlanks(body.substr(1, close - 1));
            return line;
        }
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return line;
    line.kind = LineKind::Entry;
    line.name = trimBlanks(text.substr(0, equals));
    line.valueBegin = begin + equals + 1;
    return line;
}

std::vector<Line> splitLines(std::string_view content)
{
    std::vector<Line> lines;
    std::size_t pos = content.substr(0, kBom.size()) == kBom ? kBom.size() : 0;
    // CR, LF and CR LF each end a line, as the Windows functions read them.
    while (pos < content.size()) {
        const std::size_t end = std::min(content.find_first_of("\r\n", pos), content.size());
        std::size_t next = end;
        if (next < content.size())
            next += content.compare(next, 2, "\r\n") == 0 ? 2 : 1;
        lines.push_back(classify(content, pos, end, next));
        pos = next;
    }
    return lines;
}

// Where a section and its key stand: the first section of that name, and the first such key in it.
struct Found
{
    std::optional<std::size_t> section; // index of the header line
    std::optional<std::size_t> lastEntry; // index of the section's last entry line
    std::optional<std::size_t> entry; // index of the key's line
};

Found find(const std::vector<Line> &lines, std::string_view section, std::string_view key)
{
    Found found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line &line = lines[i];
        if (line.kind == LineKind::Section) {
            if (found.section)
                break;
            if (sameName(line.name, section))
                found.section = i;
        } else if (line.kind == LineKind::Entry && found.section) {
            found.lastEntry = i;
            if (!found.entry && sameName(line.name, key))
                found.entry = i;
        }
    }
    return found;
}

std::string_view unquote(std::string_view value)
{
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
        return value.substr(1, value.size() - 2);
    return value;
}

// The longest prefix of at most maxBytes bytes that does not end inside a UTF-8 character.
std::string_view cutUtf8(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    std::size_t start = maxBytes; // the byte that would be cut off first
    while (start > 0 && maxBytes - start < 3 && isContinuation(text[start]))
        --start;
    if (start == maxBytes)
        return text.substr(0, maxBytes);
    const auto lead = static_cast<unsigned char>(text[start]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Junk that is no well-formed character is cut where the limit falls.
    return text.substr(0, start + length > maxBytes && length > 1 ? start : maxBytes);
}

// A value is one line: it ends at a line break or NUL, as the C string the Windows store takes would.
std::string_view oneLine(std::string_view value)
{
    const std::size_t stop = value.find_first_of(std::string_view("\r\n\0", 3));
    return stop == std::string_view::npos ? value : value.substr(0, stop);
}

// A last line without a line end gets one before anything follows it.
void appendMissingLineEnd(std::string &text)
{
    if (!text.empty() && text.back() != '\n' && text.back() != '\r')
        text.append(kLineEnd);
}

std::optional<std::string> readWhole(const std::filesystem::path &file)
{
    // Only an ordinary file is read: a FIFO in PM.ini's place must not hold the program, nor a
    // huge file fill its memory.
    try {
        return readRegularFile(file, kProfileFileLimit);
    } catch (const IoError &) {
        return std::nullopt;
    }
}

} // namespace

std::string profileValue(std::string_view content, std::string_view section, std::string_view key)
{
    const std::vector<Line> lines = splitLines(content);
    const Found found = find(lines, section, key);
    if (!found.entry)
        return {};
    const Line &line = lines[*found.entry];
    return std::string(unquote(trimBlanks(content.substr(line.valueBegin, line.end - line.valueBegin))));
}

std::string profileWithValue(
    std::string_view content, std::string_view section, std::string_view key, std::string_view value)
{
    value = oneLine(value);
    const std::vector<Line> lines = splitLines(content);
    const Found found = find(lines, section, key);
    std::string out;
    out.reserve(content.size() + section.size() + key.size() + value.size() + 8);
    if (found.entry) {
        const Line &line = lines[*found.entry];
        out.append(content.substr(0, line.valueBegin)).append(value).append(content.substr(line.end));
        return out;
    }
    const std::string entry = std::string(key) + "=" + std::string(value) + std::string(kLineEnd);
    if (found.section) {
        const Line &after = lines[found.lastEntry.value_or(*found.section)];
        out.append(content.substr(0, after.next));
        appendMissingLineEnd(out);
        out.append(entry).append(content.substr(after.next));
        return out;
    }
    out.append(content);
    if (content != kBom)
        appendMissingLineEnd(out);
    out.append("[").append(section).append("]").append(kLineEnd).append(entry);
    return out;
}

std::string profileText(const std::filesystem::path &file)
{
    try {
        return readWhole(file).value_or(std::string());
    } catch (...) {
        return {};
    }
}

std::string profileEntry(
    std::string_view content, std::string_view section, std::string_view key, std::size_t maxBytes)
{
    const std::string value = profileValue(content, section, key);
    return std::string(cutUtf8(std::string_view(value).substr(0, value.find('\0')), maxBytes));
}

std::string profileGet(
    const std::filesystem::path &file, std::string_view section, std::string_view key, std::size_t maxBytes)
{
    try {
        return profileEntry(profileText(file), section, key, maxBytes);
    } catch (...) {
        return {};
    }
}

bool profilePutAll(const std::filesystem::path &file, std::string_view section, const ProfileEntries &entries)
{
    namespace fs = std::filesystem;
    try {
        // A link is written through only to a regular file of this user, and nothing is created
        // through a dangling one.
        refuseForeignWrite(file);
        std::error_code ec;
        fs::path target = file;
        if (fs::is_symlink(target, ec)) {
            target = fs::canonical(file, ec);
            if (ec)
                return false;
        }
        const fs::file_status status = fs::status(target, ec);
        std::string content;
        mode_t mode = 0;
        if (fs::exists(status)) {
            // Renaming over a read-only file would succeed, so its owner's choice is checked here.
            // The owner's bit holds even for root; access() covers a file of another user.
            if (!fs::is_regular_file(status)
                || (status.permissions() & fs::perms::owner_write) == fs::perms::none
                || ::access(target.c_str(), W_OK) != 0)
                return false;
            std::optional<std::string> old = readWhole(target);
            if (!old) // what cannot be read (or is too large to) cannot be kept
                return false;
            content = std::move(*old);
            mode = static_cast<mode_t>(status.permissions() & fs::perms::mask);
        } else if (status.type() != fs::file_type::not_found) {
            return false; // the folder cannot be looked into
        } else {
            mode = newFileMode();
        }
        // The stores go into the text in the order they are made, and to the file in one write.
        std::string updated = content;
        for (const auto &[key, value] : entries)
            updated = profileWithValue(updated, section, key, value);
        if (fs::exists(status) && updated == content)
            return true;
        return replaceFile(target, updated, mode);
    } catch (...) {
        return false;
    }
}

bool profilePut(
    const std::filesystem::path &file, std::string_view section, std::string_view key, std::string_view value)
{
    return profilePutAll(file, section, { { key, value } });
}

} // namespace perimo
