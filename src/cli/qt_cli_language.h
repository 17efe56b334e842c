// perimo-cli's messages in the language the environment asks for.
#pragma once

namespace perimo {

class LanguageSwitch;

// English when the environment asks for English, the program's own Japanese otherwise (Qt's few
// command-line texts included); `language` must outlive the run. A translation missing from the
// program leaves the texts as they are written.
void useEnvironmentLanguage(LanguageSwitch &language);

} // namespace perimo
