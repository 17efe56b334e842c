// The language choice and its place in PM.ini.
#include "ui/qt_language.h"

#include "settings/pm_ini.h"

namespace perimo {

namespace {

constexpr const char *kSection = "LANGUAGE";
constexpr const char *kKey = "Language";
constexpr const char *kEnglishValue = "en";
constexpr const char *kJapaneseValue = "ja";

} // namespace

std::optional<Language> storedLanguage(const std::filesystem::path &folder)
{
    const std::string stored = iniGet(folder, kSection, kKey);
    if (stored == kEnglishValue)
        return Language::English;
    if (stored == kJapaneseValue)
        return Language::Japanese;
    return std::nullopt;
}

Language startingLanguage(const std::filesystem::path &folder)
{
    return storedLanguage(folder).value_or(environmentLanguage());
}

void storeLanguage(const std::filesystem::path &folder, Language language)
{
    iniPutAll(folder, kSection, { { kKey, language == Language::English ? kEnglishValue : kJapaneseValue } });
}

} // namespace perimo
