// Which language perimo-cli speaks in, from the environment a shell gives it.
#pragma once

#include <functional>

namespace perimo {

// True when the environment asks for English: the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG
// that is set and not empty decides, as the C library's message catalogues read them, and English
// is any value starting with "en". `variable` returns a variable's value, or null when it is unset.
bool environmentAsksForEnglish(const std::function<const char *(const char *)> &variable);

} // namespace perimo
