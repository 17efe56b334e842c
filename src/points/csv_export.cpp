// CSV output.
#include "points/csv_export.h"

#include "common/errors.h"
#include "common/file_replace.h"
#include "common/number_text.h"
#include "common/regular_file.h"

#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace perimo {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChunk = 1 << 16;

using Sink = std::function<void(std::string_view)>;

void put(std::ostream &out, std::string_view text)
{
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out)
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "CSV ファイルに書き込めません"));
}

bool sameFile(const fs::path &a, const fs::path &b)
{
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// Rows are formatted into one buffer and handed over a chunk at a time.
void tableChunks(const Kekka &kekka, const Sink &sink)
{
    std::string text;
    text.reserve(kChunk + 64);
    bool first = true;
    for (const KekkaRow &row : kekka) {
        if (!first)
            text += "\r\n";
        first = false;
        appendNumberItem(text, row.x);
        text += ',';
        appendNumberItem(text, row.y);
        if (text.size() >= kChunk) {
            sink(text);
            text.clear();
        }
    }
    sink(text);
}

void writeInPlace(const fs::path &target, const std::function<void(const Sink &)> &produce)
{
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out)
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "CSV ファイルを開けません"));
    produce([&](std::string_view bytes) { put(out, bytes); });
    out.close();
    if (out.fail())
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "CSV ファイルに書き込めません"));
}

// The bytes `produce` hands over become the CSV file at `path`. An ordinary file is replaced through
// a temporary, so a failure at any point leaves the old file whole; a link is written through to the
// file it names. A device such as /dev/null cannot be replaced and is written as it stands.
void writeCsvFile(const fs::path &path, const std::function<void(const Sink &)> &produce)
{
    refuseBlockingFile(path);
    std::error_code ec;
    fs::path target = path;
    if (fs::is_symlink(path, ec)) {
        target = fs::weakly_canonical(path, ec);
        if (ec)
            throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "リンクをたどれません"), path.string());
    }
    const fs::file_status status = fs::status(target, ec);
    const bool exists = fs::exists(status);
    if (exists && fs::is_directory(status))
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "CSV ファイルの名前がフォルダーです"));
    if (exists && !fs::is_regular_file(status)) {
        writeInPlace(target, produce);
        return;
    }
    mode_t mode = newFileMode();
    struct stat old
    {
    };
    if (exists) {
        // What opening the file for writing would refuse is refused, and its mode stays.
        if (::access(target.c_str(), W_OK) != 0 || ::stat(target.c_str(), &old) != 0)
            throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "CSV ファイルを開けません"));
        mode = static_cast<mode_t>(status.permissions() & fs::perms::mask);
        // A folder that takes no new file may still hold a writable one, written in place as before.
        const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        if (::access(folder.c_str(), W_OK) != 0) {
            writeInPlace(target, produce);
            return;
        }
    }
    FileReplacement replacement(target, mode);
    // A file with other names (hard links), or whose owner or group the new one cannot take, stays
    // that file: it is written in place as before.
    if (exists && (old.st_nlink > 1 || !replacement.takeOwner(old.st_uid, old.st_gid))) {
        writeInPlace(target, produce);
        return;
    }
    produce([&](std::string_view bytes) { replacement.write(bytes); });
    replacement.commit();
}

} // namespace

void writeTable(std::ostream &out, const Kekka &kekka)
{
    tableChunks(kekka, [&](std::string_view bytes) { put(out, bytes); });
}

void writeTableFile(const std::filesystem::path &path, const Kekka &kekka)
{
    writeCsvFile(path, [&](const Sink &sink) { tableChunks(kekka, sink); });
}

void writeBytesFile(const std::filesystem::path &path, std::string_view bytes)
{
    writeCsvFile(path, [&](const Sink &sink) { sink(bytes); });
}

void refusePointFile(const std::filesystem::path &target, const std::filesystem::path &pointFile)
{
    if (sameFile(target, pointFile))
        throw IoError(
            PERIMO_TRANSLATE_NOOP("perimo::core", "CSV ファイルが点のファイルを置き換えてしまいます"));
}

void copyPointFile(const std::filesystem::path &pointFile, const std::filesystem::path &target)
{
    // The points are read whole before the target is opened, so a point file that cannot be read
    // leaves an existing target as it was.
    const std::string bytes = readSettledFile(pointFile); // never what a scan is writing
    if (sameFile(pointFile, target))
        return; // the target already holds these bytes
    writeBytesFile(target, bytes);
}

} // namespace perimo
