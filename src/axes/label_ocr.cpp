// Tick labels read through the OCR module, loaded on the first label (see ocr_module.h for why).
//
// Where the module is: an installed program (in the bin folder it was configured for) takes it from
// the library folder it was configured for, by that absolute path; any other copy (the build tree,
// the tests' copies) takes it from its own folder. No search path, no current folder, no folder above
// the program's: and the file itself must belong to root or to this user and be writable by no one
// else, and is loaded from the very file checked, so no other user can plant a module.
#include "axes/label_ocr.h"

#include "axes/ocr_module.h"
#include "common/errors.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace perimo {

namespace {

// The module's file name, as src/axes/CMakeLists.txt builds it, is in the texts themselves.
const char *const kModuleFile = "perimo_ocr.so";
const char *const kCannotLoad
    = PERIMO_TRANSLATE_NOOP("perimo::core", "文字を読み取るモジュール perimo_ocr.so を読み込めません");
const char *const kForeign = PERIMO_TRANSLATE_NOOP(
    "perimo::core", "文字を読み取るモジュール perimo_ocr.so は他のユーザーも書き換えられるので使いません");
const char *const kOtherBuild = PERIMO_TRANSLATE_NOOP(
    "perimo::core", "文字を読み取るモジュール perimo_ocr.so はこのペリモのものではありません");
const char *const kNoEngine = PERIMO_TRANSLATE_NOOP(
    "perimo::core", "文字を読めません (Tesseract の英語データ tesseract-ocr-eng がありません)");
const char *const kReadFailed = PERIMO_TRANSLATE_NOOP("perimo::core", "文字を読み取れませんでした");

std::filesystem::path modulePath()
{
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::path(PERIMO_OCR_MODULE_INSTALLED);
    const std::filesystem::path folder = program.parent_path();
    const std::filesystem::path installedFolder
        = std::filesystem::weakly_canonical(std::filesystem::path(PERIMO_OCR_PROGRAM_INSTALLED), ec);
    if (!ec && folder == installedFolder)
        return std::filesystem::path(PERIMO_OCR_MODULE_INSTALLED);
    return folder / kModuleFile;
}

struct Module
{
    PerimoOcrReadLine readLine = nullptr;
    const char *reason = nullptr; // why it did not load
    std::string subject;
};

Module load()
{
    Module m;
    const std::string path = modulePath().string();
    m.subject = path;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m.reason = kCannotLoad;
        return m;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_uid != 0 && st.st_uid != ::geteuid())
        || (st.st_mode & (S_IWGRP | S_IWOTH))) {
        ::close(fd);
        m.reason = kForeign;
        return m;
    }
    // The file opened and checked above, not whatever the path names by now.
    const std::string opened = "/proc/self/fd/" + std::to_string(fd);
    void *handle = ::dlopen(opened.c_str(), RTLD_NOW | RTLD_LOCAL);
    ::close(fd);
    if (!handle) {
        // A library the module needs (Tesseract's) is missing: name it too.
        const char *detail = ::dlerror();
        if (detail && !std::string_view(detail).starts_with(opened))
            m.subject += std::string(" (") + detail + ")";
        m.reason = kCannotLoad;
        return m;
    }
    const auto interface = reinterpret_cast<PerimoOcrInterface>(::dlsym(handle, PERIMO_OCR_INTERFACE_SYMBOL));
    const auto readLine = reinterpret_cast<PerimoOcrReadLine>(::dlsym(handle, PERIMO_OCR_READ_LINE_SYMBOL));
    if (!interface || !readLine || interface() != kPerimoOcrInterface) {
        ::dlclose(handle);
        m.reason = kOtherBuild;
        return m;
    }
    // Kept loaded to the end: each thread's engine lives in it.
    m.readLine = readLine;
    return m;
}

const Module &module()
{
    static const Module m = load();
    return m;
}

} // namespace

ReadText readTextLine(const TextLine &line, TextKind kind)
{
    const Module &m = module();
    if (!m.readLine)
        throw Error(m.reason, m.subject);
    ReadText read;
    const int status
        = m.readLine(line.grey.data(), line.width, line.height, kind == TextKind::Exponent ? 1 : 0, &read,
            [](void *context, const char *text, std::size_t size, float confidence) {
                auto *to = static_cast<ReadText *>(context);
                to->text.assign(text, size);
                to->confidence = confidence;
            });
    if (status == kPerimoOcrNoEngine)
        throw Error(kNoEngine);
    if (status != kPerimoOcrRead)
        throw Error(kReadFailed);
    return read;
}

} // namespace perimo
