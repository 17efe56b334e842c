// PM.ini access (placeholder until the profile store lands).
#include "settings/pm_ini.h"

namespace perimo {

std::string iniGet(const std::filesystem::path &, std::string_view, std::string_view) { return {}; }

void iniPut(const std::filesystem::path &, std::string_view, std::string_view, std::string_view) { }

} // namespace perimo
