// The translations built into the program, in the picture library that both front doors link.
#pragma once

#include "common/message_language.h"

#include <QTranslator>

namespace perimo {

// Installs one language for the whole process while it lives: for English the program's English
// translation; for Japanese, in which the program's texts are written, Japanese for the few texts Qt
// writes itself on a command line ("Usage:", "Options:", its help options and parse errors), and for
// the windows also Qt's own Japanese (its file dialogs, qtbase_ja.qm from Debian's
// qt6-translations-l10n) where it is installed. Every open window gets Qt's LanguageChange at once.
class LanguageSwitch
{
public:
    enum class QtTexts { CommandLine, Windows };
    explicit LanguageSwitch(QtTexts qt = QtTexts::CommandLine);
    ~LanguageSwitch();
    LanguageSwitch(const LanguageSwitch &) = delete;
    LanguageSwitch &operator=(const LanguageSwitch &) = delete;

    // IoError when the program was built without the translation asked for.
    void apply(Language language);
    Language current() const { return m_current; }

private:
    QTranslator m_english;
    QTranslator m_qtJapanese;
    QTranslator m_qtWindowsJapanese; // empty when the desktop has no such file
    QtTexts m_qt;
    Language m_current = Language::Japanese;
    bool m_applied = false;
};

} // namespace perimo
