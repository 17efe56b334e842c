// The program's own files, which live in the program folder beside the executable.
#pragma once

#include <filesystem>

namespace perimo {

inline std::filesystem::path iniPath(const std::filesystem::path &folder)
{
    return folder / "PM.ini";
}
inline std::filesystem::path pointFilePath(const std::filesystem::path &folder)
{
    return folder / "temp.te_";
}

} // namespace perimo
