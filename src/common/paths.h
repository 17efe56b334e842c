// The program's own files, which live in the program folder beside the executable, or in the user's
// data folder in a build made for installing.
#pragma once

#include <filesystem>
#include <string_view>

namespace perimo {

inline std::filesystem::path iniPath(const std::filesystem::path &folder)
{
    return folder / "PM.ini";
}
inline std::filesystem::path pointFilePath(const std::filesystem::path &folder)
{
    return folder / "temp.te_";
}

// The user's data folder of the XDG base directories: $XDG_DATA_HOME/perimo when that is an absolute
// path (a relative one is to be ignored), else ~/.local/share/perimo.
inline std::filesystem::path userDataFolder(std::string_view xdgDataHome, const std::filesystem::path &home)
{
    const std::filesystem::path base(xdgDataHome);
    if (!xdgDataHome.empty() && base.is_absolute())
        return base / "perimo";
    return home / ".local" / "share" / "perimo";
}

} // namespace perimo
