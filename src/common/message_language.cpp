/*
 * Picks one of two message languages from four environment variables, which it reads through a
 * caller-supplied function, so the choice itself also works on values that are not the process's
 * own.
 */
#include "common/message_language.h"

#include <cstdlib>
#include <string_view>

namespace perimo {

bool environmentAsksForEnglish(const std::function<const char *(const char *)> &variable)
{
    for (const char *name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char *value = variable(name);
        // The first non-empty value ends the search, so LANGUAGE=ja beats LANG=en_US.UTF-8.
        if (value && *value)
            return std::string_view(value).substr(0, 2) == "en";
    }
    return false;
}

Language environmentLanguage()
{
    return environmentAsksForEnglish([](const char *name) { return std::getenv(name); }) ? Language::English
                                                                                         : Language::Japanese;
}

} // namespace perimo
