// The language of the windows: the choice stored in PM.ini, or the desktop's.
#pragma once

#include "image/qt_translations.h"

#include <filesystem>
#include <optional>

namespace perimo {

// The language stored in PM.ini's [LANGUAGE] section; none when nothing (or another value) is stored.
std::optional<Language> storedLanguage(const std::filesystem::path &folder);

// The language the program starts in: the stored choice, else the desktop's (English for an English
// locale; Japanese for a Japanese one and for C, POSIX or none).
Language startingLanguage(const std::filesystem::path &folder);

// Stores the choice in its own section of PM.ini, in one write. IoError when it cannot be written.
void storeLanguage(const std::filesystem::path &folder, Language language);

} // namespace perimo
