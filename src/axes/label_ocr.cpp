// Tick labels read through the OCR module, loaded on the first label (see ocr_module.h for why).
// Where it is looked for, and which file is taken: common/program_module.h.
#include "axes/label_ocr.h"

#include "axes/ocr_module.h"
#include "common/errors.h"
#include "common/program_module.h"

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

// Kept loaded to the end: each thread's engine lives in it.
PerimoOcrReadLine readLineEntry()
{
    static const ModuleEntry m = loadModuleEntry(kModuleFile, PERIMO_OCR_INTERFACE_SYMBOL,
        kPerimoOcrInterface, PERIMO_OCR_READ_LINE_SYMBOL, { kCannotLoad, kForeign, kOtherBuild });
    if (!m.entry)
        throw Error(m.reason, m.subject);
    return reinterpret_cast<PerimoOcrReadLine>(m.entry);
}

} // namespace

ReadText readTextLine(const TextLine &line, TextKind kind)
{
    const PerimoOcrReadLine readLine = readLineEntry();
    ReadText read;
    const int status = readLine(line.grey.data(), line.width, line.height, kind == TextKind::Exponent ? 1 : 0,
        &read, [](void *context, const char *text, std::size_t size, float confidence) {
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
