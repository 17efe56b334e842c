// iniGet and iniPut: values of PM.ini in the program folder, read or written on every call.
#include "settings/pm_ini.h"

#include "common/errors.h"
#include "common/paths.h"
#include "settings/profile_store.h"

namespace perimo {

namespace {
// The reader's buffer holds 1024 characters, the last for the terminating NUL.
constexpr std::size_t kValueBytes = 1023;
} // namespace

std::string iniGet(const std::filesystem::path &folder, std::string_view section, std::string_view key)
{
    return iniFileGet(iniPath(folder), section, key);
}

std::string iniFileGet(const std::filesystem::path &file, std::string_view section, std::string_view key)
{
    return profileGet(file, section, key, kValueBytes);
}

std::vector<std::string> iniGetAll(
    const std::filesystem::path &folder, std::string_view section, const std::vector<std::string_view> &keys)
{
    return iniFileGetAll(iniPath(folder), section, keys);
}

std::vector<std::string> iniFileGetAll(
    const std::filesystem::path &file, std::string_view section, const std::vector<std::string_view> &keys)
{
    const std::string content = profileText(file);
    std::vector<std::string> values;
    values.reserve(keys.size());
    for (std::string_view key : keys)
        values.push_back(profileEntry(content, section, key, kValueBytes));
    return values;
}

void iniPut(const std::filesystem::path &folder, std::string_view section, std::string_view key,
    std::string_view value)
{
    // A write that cannot be carried out goes unreported: the next read shows what the file holds.
    (void)profilePut(iniPath(folder), section, key, value);
}

void iniPutAll(const std::filesystem::path &folder, std::string_view section, const ProfileEntries &entries)
{
    if (!profilePutAll(iniPath(folder), section, entries))
        throw IoError(
            PERIMO_TRANSLATE_NOOP("perimo::core", "設定を保存できません"), iniPath(folder).string());
}

} // namespace perimo
