// The file-name part of a path, as the main window's file-name box shows it.
#pragma once

#include <string>
#include <string_view>

namespace perimo {

// Everything after the last "\" or "/"; the whole text when it has neither.
std::string fName(std::string_view fPath);

} // namespace perimo
