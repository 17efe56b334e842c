// The file-name part of a path.
#include "image/file_name.h"

namespace perimo {

std::string fName(std::string_view fPath)
{
    // Both separators are ASCII, so they never fall inside a UTF-8 character.
    const auto last = fPath.find_last_of("\\/");
    return std::string(last == std::string_view::npos ? fPath : fPath.substr(last + 1));
}

} // namespace perimo
