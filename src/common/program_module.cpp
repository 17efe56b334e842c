// The one lookup of the programs' modules (see program_module.h for the rules).
#include "common/program_module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace perimo {

std::filesystem::path modulePath(const char *fileName)
{
    const std::filesystem::path installed = std::filesystem::path(PERIMO_MODULE_FOLDER_INSTALLED) / fileName;
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return installed;
    const std::filesystem::path folder = program.parent_path();
    const std::filesystem::path installedFolder
        = std::filesystem::weakly_canonical(std::filesystem::path(PERIMO_PROGRAM_INSTALLED), ec);
    if (!ec && folder == installedFolder)
        return installed;
    return folder / fileName;
}

OpenedModule openModule(const char *fileName)
{
    OpenedModule m;
    const std::string path = modulePath(fileName).string();
    m.subject = path;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m.refusal = ModuleRefusal::CannotLoad;
        return m;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_uid != 0 && st.st_uid != ::geteuid())
        || (st.st_mode & (S_IWGRP | S_IWOTH))) {
        ::close(fd);
        m.refusal = ModuleRefusal::Foreign;
        return m;
    }
    // The file opened and checked above, not whatever the path names by now.
    const std::string opened = "/proc/self/fd/" + std::to_string(fd);
    m.handle = ::dlopen(opened.c_str(), RTLD_NOW | RTLD_LOCAL);
    ::close(fd);
    if (!m.handle) {
        // A library the module needs is missing: name it too.
        const char *detail = ::dlerror();
        if (detail && !std::string_view(detail).starts_with(opened))
            m.subject += std::string(" (") + detail + ")";
        m.refusal = ModuleRefusal::CannotLoad;
    }
    return m;
}

ModuleEntry loadModuleEntry(const char *fileName, const char *interfaceSymbol, int version,
    const char *entrySymbol, const ModuleTexts &texts)
{
    ModuleEntry m;
    const OpenedModule opened = openModule(fileName);
    m.subject = opened.subject;
    if (!opened.handle) {
        m.reason = opened.refusal == ModuleRefusal::Foreign ? texts.foreign : texts.cannotLoad;
        return m;
    }
    using Interface = int (*)();
    const auto interface = reinterpret_cast<Interface>(::dlsym(opened.handle, interfaceSymbol));
    void *const entry = ::dlsym(opened.handle, entrySymbol);
    if (!interface || !entry || interface() != version) {
        ::dlclose(opened.handle);
        m.reason = texts.otherBuild;
        return m;
    }
    m.entry = entry;
    return m;
}

} // namespace perimo
