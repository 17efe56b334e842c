// profilePut and profileGet on a real file, with random text, sections, keys and values: the file
// ends up as the in-memory writer makes it, a value read back is the value written as the reader
// rules say, other values stay, several stores equal their sequence, and no temporary is left.
#include "settings/profile_store.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fuzzer/FuzzedDataProvider.h>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

char fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

// A name that stays itself on its own line: no line break, no blanks at its ends; a key also holds
// no "=" and does not start like a comment or a section header.
bool plainSection(std::string_view name)
{
    return name.find_first_of("\r\n") == std::string_view::npos
        && (name.empty() || (!isBlank(name.front()) && !isBlank(name.back())));
}

bool plainKey(std::string_view name)
{
    return plainSection(name) && name.find('=') == std::string_view::npos
        && (name.empty() || (name.front() != ';' && name.front() != '['));
}

// What the reader gives back for a written value: up to a line break or NUL, blanks trimmed, one
// pair of enclosing quotes removed.
std::string readBack(std::string_view value)
{
    value = value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));
    while (!value.empty() && isBlank(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && isBlank(value.back()))
        value.remove_suffix(1);
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void writeFile(const fs::path &path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A folder of its own, memory-backed when the machine has it, so a left temporary shows.
    static const fs::path folder = [] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path f = base / ("perimo-fuzz-profile-" + std::to_string(getpid()));
        fs::create_directories(f);
        return f;
    }();
    const fs::path file = folder / "PM.ini";

    FuzzedDataProvider in(data, size);
    const std::string section = in.ConsumeRandomLengthString(12);
    const std::string key = in.ConsumeRandomLengthString(12);
    const std::string value = in.ConsumeRandomLengthString(40);
    const std::string otherSection = in.ConsumeBool() ? section : in.ConsumeRandomLengthString(12);
    const std::string otherKey = in.ConsumeRandomLengthString(12);
    const std::string otherValue = in.ConsumeRandomLengthString(40);
    const std::string content = in.ConsumeRemainingBytesAsString();

    writeFile(file, content);
    if (perimo::profileGet(file, otherSection, otherKey)
        != perimo::profileEntry(content, otherSection, otherKey, 1023))
        std::abort();
    const std::string otherBefore = perimo::profileGet(file, otherSection, otherKey);

    if (!perimo::profilePut(file, section, key, value))
        std::abort(); // an ordinary small file of this user is always written
    const std::string once = perimo::profileWithValue(content, section, key, value);
    if (readFile(file) != once)
        std::abort();
    if (plainSection(section) && plainKey(key)) {
        if (perimo::profileGet(file, section, key) != readBack(value).substr(0, 1023))
            std::abort();
        if (!(sameName(section, otherSection) && sameName(key, otherKey))
            && perimo::profileGet(file, otherSection, otherKey) != otherBefore)
            std::abort();
    }

    // Two stores in one write equal the two stores one after the other.
    writeFile(file, content);
    if (!perimo::profilePutAll(file, section, { { key, value }, { otherKey, otherValue } }))
        std::abort();
    if (readFile(file) != perimo::profileWithValue(once, section, otherKey, otherValue))
        std::abort();

    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "PM.ini")
            std::abort();
    return 0;
}
