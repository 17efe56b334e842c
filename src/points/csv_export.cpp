// CSV output.
#include "points/csv_export.h"

#include "common/errors.h"
#include "common/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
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

// The number item of a whole value below 10 to the 15th, the common case of x and of many means,
// written without the general formatting; the same text as appendNumberItem.
void appendItem(std::string &out, double value)
{
    constexpr double kWholeLimit = 1e15;
    if (!(std::fabs(value) < kWholeLimit) || value != std::trunc(value)) {
        appendNumberItem(out, value);
        return;
    }
    if (value == 0.0) { // also negative zero
        out += " 0 ";
        return;
    }
    out += value < 0 ? '-' : ' ';
    char digits[20];
    const auto res
        = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(std::fabs(value)));
    out.append(digits, res.ptr);
    out += ' ';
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
        appendItem(text, row.x);
        text += ',';
        appendItem(text, row.y);
        if (text.size() >= kChunk) {
            put(out, text);
            text.clear();
        }
    }
    put(out, text);
}

void writeTableFile(const std::filesystem::path &path, const Kekka &kekka)
{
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
    std::ifstream in(pointFile, std::ios::binary);
    if (!in)
        throw IoError("cannot open the point file");
    if (sameFile(pointFile, target))
        return;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out)
        throw IoError("cannot open the CSV file");
    std::string buffer(kChunk, '\0');
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = in.gcount();
        if (got > 0 && !out.write(buffer.data(), got))
            throw IoError("cannot write the CSV file");
    }
    if (in.bad())
        throw IoError("cannot read the point file");
    out.close();
    if (out.fail())
        throw IoError("cannot write the CSV file");
}

} // namespace perimo
