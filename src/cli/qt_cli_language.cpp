// The windows' translations, read by the command line too.
#include "cli/qt_cli_language.h"

#include "image/qt_translations.h"

#include <exception>

namespace perimo {

void useEnvironmentLanguage(LanguageSwitch &language)
{
    try {
        language.apply(environmentLanguage());
    } catch (const std::exception &) {
        // Nothing to do: the texts stay as they are written.
    }
}

} // namespace perimo
