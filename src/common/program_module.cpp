// The one lookup of the programs' modules (see program_module.h for the rules).
#include "common/program_module.h"

#include <cstdint>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace perimo {

namespace {

// Whether the file holds every part of itself the loader maps: one cut short (a copy or an upgrade
// broken off, a full disk) maps pages past its end, and the first touch of them kills the program.
bool wholeLibrary(int fd, off_t size)
{
    ElfW(Ehdr) header {};
    if (::pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)
        || std::string_view(reinterpret_cast<const char *>(header.e_ident), SELFMAG) != ELFMAG
        || header.e_phentsize != sizeof(ElfW(Phdr)))
        return false;
    const auto end = [&](std::uint64_t offset, std::uint64_t length) {
        return offset <= static_cast<std::uint64_t>(size)
            && length <= static_cast<std::uint64_t>(size) - offset;
    };
    if (!end(header.e_phoff, std::uint64_t { header.e_phnum } * sizeof(ElfW(Phdr))))
        return false;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment {};
        const auto at = static_cast<off_t>(header.e_phoff + i * sizeof segment);
        if (::pread(fd, &segment, sizeof segment, at) != static_cast<ssize_t>(sizeof segment))
            return false;
        if (segment.p_type == PT_LOAD && !end(segment.p_offset, segment.p_filesz))
            return false;
    }
    return true;
}

} // namespace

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
    // Not blocking: a pipe of that name would otherwise wait for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        m.refusal = ModuleRefusal::CannotLoad;
        return m;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        m.refusal = ModuleRefusal::CannotLoad;
        return m;
    }
    if ((st.st_uid != 0 && st.st_uid != ::geteuid()) || (st.st_mode & (S_IWGRP | S_IWOTH))) {
        ::close(fd);
        m.refusal = ModuleRefusal::Foreign;
        return m;
    }
    if (!wholeLibrary(fd, st.st_size)) {
        ::close(fd);
        m.refusal = ModuleRefusal::CannotLoad;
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
