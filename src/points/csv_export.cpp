// CSV output.
#include "points/csv_export.h"

#include "common/errors.h"
#include "common/number_text.h"
#include "common/regular_file.h"

#include <fstream>
#include <ostream>
#include <string>

namespace perimo {

namespace {

constexpr std::size_t kChunk = 1 << 16;

void put(std::ostream &out, const std::string &text)
{
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out)
        throw IoError("cannot write the CSV file");
}

bool sameFile(const std::filesystem::path &a, const std::filesystem::path &b)
{
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

} // namespace

void writeTable(std::ostream &out, const Kekka &kekka)
{
    // Rows are formatted into one buffer and handed over a chunk at a time.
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
            put(out, text);
            text.clear();
        }
    }
    put(out, text);
}

void writeTableFile(const std::filesystem::path &path, const Kekka &kekka)
{
    refuseBlockingFile(path);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        throw IoError("cannot open the CSV file");
    writeTable(file, kekka);
    file.close();
    if (file.fail())
        throw IoError("cannot write the CSV file");
}

void refusePointFile(const std::filesystem::path &target, const std::filesystem::path &pointFile)
{
    if (sameFile(target, pointFile))
        throw IoError("the CSV file would replace the point file");
}

void copyPointFile(const std::filesystem::path &pointFile, const std::filesystem::path &target)
{
    // The points are read whole before the target is opened, so a point file that cannot be read
    // leaves an existing target as it was.
    const std::string bytes = readRegularFile(pointFile);
    if (sameFile(pointFile, target))
        return; // the target already holds these bytes
    refuseBlockingFile(target);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out)
        throw IoError("cannot open the CSV file");
    put(out, bytes);
    out.close();
    if (out.fail())
        throw IoError("cannot write the CSV file");
}

} // namespace perimo
