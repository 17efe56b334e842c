// PM.ini in the program folder: the only configuration the program keeps between runs.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace perimo {

// The stored value (UTF-8), or the empty text when the file, section or key is missing. Never fails.
std::string iniGet(const std::filesystem::path &folder, std::string_view section, std::string_view key);

// iniGet on a settings file given by its path, read the same way.
std::string iniFileGet(const std::filesystem::path &file, std::string_view section, std::string_view key);

// Stores one value. A write that cannot be carried out goes unreported.
void iniPut(const std::filesystem::path &folder, std::string_view section, std::string_view key,
    std::string_view value);

} // namespace perimo
