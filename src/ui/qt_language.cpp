// The language switch and its place in PM.ini.
#include "ui/qt_language.h"

#include "common/errors.h"
#include "settings/pm_ini.h"
#include "settings/pm_ini_schema.h"

#include <QCoreApplication>

// The translation lives in a resource file compiled into a static library, whose initialiser the
// linker drops unless something names it.
static void initTranslations()
{
    Q_INIT_RESOURCE(translations);
}

namespace perimo {

namespace {

// Built from i18n/perimo_en.ts when the program is built.
const char *const kEnglishFile = ":/i18n/perimo_en.qm";

} // namespace

Language storedLanguage(const std::filesystem::path &folder)
{
    return iniGet(folder, pmIni::kLanguageSection, pmIni::kLanguageKey) == pmIni::kEnglish
        ? Language::English
        : Language::Japanese;
}

void storeLanguage(const std::filesystem::path &folder, Language language)
{
    iniPutAll(folder, pmIni::kLanguageSection,
        { { pmIni::kLanguageKey, language == Language::English ? pmIni::kEnglish : pmIni::kJapanese } });
}

LanguageSwitch::LanguageSwitch() = default;

LanguageSwitch::~LanguageSwitch()
{
    if (m_current == Language::English)
        QCoreApplication::removeTranslator(&m_english);
}

void LanguageSwitch::apply(Language language)
{
    if (language == m_current)
        return;
    if (language == Language::English) {
        initTranslations();
        if (m_english.isEmpty() && !m_english.load(QString::fromLatin1(kEnglishFile)))
            throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "プログラムに英語の翻訳がありません"));
        QCoreApplication::installTranslator(&m_english);
    } else {
        QCoreApplication::removeTranslator(&m_english);
    }
    m_current = language;
}

} // namespace perimo
