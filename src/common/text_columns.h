// Columns of monospaced text that hold full-width characters, such as a --help listing.
#pragma once

#include <string>
#include <string_view>

namespace perimo {

// A --help listing whose descriptions start in one column however wide the names before them are.
// Each line "  NAME  DESCRIPTION" was padded by counting characters; where NAME holds wide characters
// the gap loses the extra columns (keeping one space): a terminal gives a full-width or wide character
// (kana, kanji, full-width forms, Hangul) two columns.
std::string alignHelpColumns(std::string_view help);

} // namespace perimo
