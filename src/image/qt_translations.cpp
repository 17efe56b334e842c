// The translations built into the program and the switch between them.
#include "image/qt_translations.h"

#include "common/errors.h"

#include <QCoreApplication>
#include <QLibraryInfo>

// The translations live in a resource file compiled into a static library, whose initialiser the
// linker drops unless something names it.
static void initTranslations()
{
    Q_INIT_RESOURCE(translations);
}

namespace perimo {

namespace {

// Built from i18n/perimo_en.ts and i18n/qt_ja.ts when the program is built.
const char *const kEnglishFile = ":/i18n/perimo_en.qm";
const char *const kQtJapaneseFile = ":/i18n/qt_ja.qm";

void load(QTranslator &translator, const char *file)
{
    initTranslations();
    if (translator.isEmpty() && !translator.load(QString::fromLatin1(file)))
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "プログラムに翻訳がありません"), file);
}

} // namespace

LanguageSwitch::LanguageSwitch(QtTexts qt)
    : m_qt(qt)
{ }

LanguageSwitch::~LanguageSwitch()
{
    QCoreApplication::removeTranslator(&m_english);
    QCoreApplication::removeTranslator(&m_qtJapanese);
    QCoreApplication::removeTranslator(&m_qtWindowsJapanese);
}

void LanguageSwitch::apply(Language language)
{
    if (m_applied && language == m_current)
        return;
    if (language == Language::English) {
        load(m_english, kEnglishFile);
        QCoreApplication::removeTranslator(&m_qtJapanese);
        QCoreApplication::removeTranslator(&m_qtWindowsJapanese);
        QCoreApplication::installTranslator(&m_english);
    } else {
        load(m_qtJapanese, kQtJapaneseFile);
        // Qt's own file is the desktop's: without it Qt's dialogs stay in English, nothing more.
        if (m_qt == QtTexts::Windows && m_qtWindowsJapanese.isEmpty())
            static_cast<void>(m_qtWindowsJapanese.load(
                QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QCoreApplication::removeTranslator(&m_english);
        QCoreApplication::removeTranslator(&m_qtJapanese);
        // The last installed is asked first: the program's own Japanese of Qt's texts goes before Qt's.
        if (!m_qtWindowsJapanese.isEmpty())
            QCoreApplication::installTranslator(&m_qtWindowsJapanese);
        QCoreApplication::installTranslator(&m_qtJapanese);
    }
    m_current = language;
    m_applied = true;
}

} // namespace perimo
