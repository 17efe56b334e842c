// perimo-cli's messages in the language the environment asks for.
#pragma once

#include <QString>
#include <exception>

namespace perimo {

class LanguageSwitch;

// English when the environment asks for English, the program's own Japanese otherwise (Qt's few
// command-line texts included); `language` must outlive the run. A translation missing from the
// program leaves the texts as they are written.
void useEnvironmentLanguage(LanguageSwitch &language);

// The reason a core failure gives, in the language of the messages, after what it is about ("Red_Range:
// ..."); empty for a failure that is not the core's own.
QString coreReason(const std::exception &failure);

} // namespace perimo
