// PM.ini in the program folder: the only configuration the program keeps between runs.
#pragma once

#include "settings/profile_store.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace perimo {

// The stored value (UTF-8), or the empty text when the file, section or key is missing. Never fails.
std::string iniGet(const std::filesystem::path &folder, std::string_view section, std::string_view key);

// iniGet on a settings file given by its path, read the same way.
std::string iniFileGet(const std::filesystem::path &file, std::string_view section, std::string_view key);

// The values of several keys of one section, each as iniGet gives it, from one reading of the file:
// a handler reads PM.ini once, however many values it shows.
std::vector<std::string> iniGetAll(
    const std::filesystem::path &folder, std::string_view section, const std::vector<std::string_view> &keys);

// iniGetAll on a settings file given by its path.
std::vector<std::string> iniFileGetAll(
    const std::filesystem::path &file, std::string_view section, const std::vector<std::string_view> &keys);

// Stores one value. A write that cannot be carried out goes unreported.
void iniPut(const std::filesystem::path &folder, std::string_view section, std::string_view key,
    std::string_view value);

// The stores of one confirm button, in the order they are made, in one write: all of them or none
// reach the file. IoError when the file cannot be written (read-only, a folder, a link to a file
// that is not the user's, larger than the store reads); the file then stays as it was.
void iniPutAll(const std::filesystem::path &folder, std::string_view section, const ProfileEntries &entries);

} // namespace perimo
