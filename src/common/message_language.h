// The program's two languages, and which one the environment a desktop or a shell gives asks for.
#pragma once

#include <functional>

namespace perimo {

enum class Language { Japanese, English };

// True when the environment asks for English: the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG
// that is set and not empty decides, as the C library's message catalogues read them, and English
// is any value starting with "en". `variable` returns a variable's value, or null when it is unset.
bool environmentAsksForEnglish(const std::function<const char *(const char *)> &variable);

// The language of this process's environment: English when it asks for it, Japanese otherwise (a
// Japanese locale, C, POSIX or none).
Language environmentLanguage();

} // namespace perimo
