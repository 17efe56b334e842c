// The language perimo-cli reads from the environment.
#include "common/message_language.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace perimo {
namespace {

// Feeds environmentAsksForEnglish a lookup over a small map in place of the real environment, so
// the table does not depend on the machine it runs on. The rows pin the order LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG, in which the first variable with a non-empty value decides alone. In a
// LANGUAGE list such as ja:en the first entry counts.
TEST(MessageLanguage, TheFirstLanguageVariableSetDecides)
{
    using Environment = std::map<std::string, std::string>;
    const std::pair<Environment, bool> cases[] = {
        { {}, false }, { { { "LANG", "C.UTF-8" } }, false }, { { { "LANG", "ja_JP.UTF-8" } }, false },
        { { { "LANG", "en_US.UTF-8" } }, true }, { { { "LANG", "en" } }, true },
        { { { "LC_MESSAGES", "en_GB.UTF-8" }, { "LANG", "ja_JP.UTF-8" } }, true },
        { { { "LC_ALL", "ja_JP.UTF-8" }, { "LC_MESSAGES", "en_GB.UTF-8" } }, false },
        { { { "LC_ALL", "en_GB.UTF-8" }, { "LANG", "C" } }, true },
        { { { "LANGUAGE", "en:ja" }, { "LC_ALL", "ja_JP.UTF-8" } }, true },
        { { { "LANGUAGE", "ja:en" }, { "LANG", "en_US.UTF-8" } }, false },
        { { { "LANGUAGE", "" }, { "LANG", "en_US.UTF-8" } }, true }, // empty counts as unset
        { { { "LANG", "e" } }, false }, { { { "LANG", "EN_US" } }, false }, // locale names are lower case
    };
    for (const auto &[environment, english] : cases) {
        std::string shown;
        for (const auto &[name, value] : environment)
            shown += name + "=" + value + " ";
        // An unset name must give null, as getenv does; the pointer stays good because the map
        // outlives the call.
        EXPECT_EQ(environmentAsksForEnglish([&](const char *name) -> const char * {
            const auto found = environment.find(name);
            return found == environment.end() ? nullptr : found->second.c_str();
        }),
            english)
            << shown;
    }
}

} // namespace
} // namespace perimo
