// The language of the windows: Japanese as the texts are written, or the built-in English.
#pragma once

#include <QTranslator>
#include <filesystem>

namespace perimo {

enum class Language { Japanese, English };

// The language stored in PM.ini's [LANGUAGE] section; Japanese when none (or another) is stored.
Language storedLanguage(const std::filesystem::path &folder);

// Stores the choice in its own section of PM.ini, in one write. IoError when it cannot be written.
void storeLanguage(const std::filesystem::path &folder, Language language);

// Applies a language to the whole program at once: every open window gets Qt's LanguageChange and
// sets its captions again; texts shown later are translated when they are shown.
class LanguageSwitch
{
public:
    LanguageSwitch();
    ~LanguageSwitch();
    LanguageSwitch(const LanguageSwitch &) = delete;
    LanguageSwitch &operator=(const LanguageSwitch &) = delete;

    void apply(Language language);
    Language current() const { return m_current; }

private:
    QTranslator m_english;
    Language m_current = Language::Japanese;
};

} // namespace perimo
