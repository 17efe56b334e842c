// The language choice and its place in PM.ini.
#include "ui/qt_language.h"

#include "settings/pm_ini.h"
#include "settings/pm_ini_schema.h"

namespace perimo {

// Keeps the language choice as one PM.ini entry, compared exactly with the two words storeLanguage
// writes; any other content counts as no choice, and the program then starts in the environment's
// language.
std::optional<Language> storedLanguage(const std::filesystem::path &folder)
{
    const std::string stored = iniGet(folder, pmIni::kLanguageSection, pmIni::kLanguageKey);
    if (stored == pmIni::kEnglish)
        return Language::English;
    if (stored == pmIni::kJapanese)
        return Language::Japanese;
    return std::nullopt;
}

Language startingLanguage(const std::filesystem::path &folder)
{
    // The environment is asked even when a choice is stored, because value_or receives its
    // argument already evaluated.
    return storedLanguage(folder).value_or(environmentLanguage());
}

void storeLanguage(const std::filesystem::path &folder, Language language)
{
    iniPutAll(folder, pmIni::kLanguageSection,
        { { pmIni::kLanguageKey, language == Language::English ? pmIni::kEnglish : pmIni::kJapanese } });
}

} // namespace perimo
