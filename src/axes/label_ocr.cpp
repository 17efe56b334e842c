// Tick labels read through the OCR module, loaded on the first label (see ocr_module.h for why).
// Where it is looked for, and which file is taken: common/program_module.h.
#include "axes/label_ocr.h"

#include "axes/ocr_module.h"
#include "common/errors.h"
#include "common/program_module.h"

#include <dlfcn.h>
#include <string>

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

struct Module
{
    PerimoOcrReadLine readLine = nullptr;
    const char *reason = nullptr; // why it did not load
    std::string subject;
};

Module load()
{
    Module m;
    const OpenedModule opened = openModule(kModuleFile);
    m.subject = opened.subject;
    if (!opened.handle) {
        m.reason = opened.refusal == ModuleRefusal::Foreign ? kForeign : kCannotLoad;
        return m;
    }
    void *handle = opened.handle;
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
