// Tesseract, one engine per thread: an engine is not safe to share, and starting one takes a while.
#include "axes/label_ocr.h"

#include "common/errors.h"

#include <memory>
#include <tesseract/baseapi.h>

namespace perimo {

namespace {

const char *const kNumberCharacters = "0123456789.,-+eE\u00d7x";
const char *const kExponentCharacters = "0123456789-+";

struct Engine
{
    tesseract::TessBaseAPI api;
    bool started = false;
    TextKind kind = TextKind::Number;
};

Engine &engine()
{
    thread_local std::unique_ptr<Engine> e;
    if (!e) {
        auto made = std::make_unique<Engine>();
        // No dictionary: labels are numbers, and the word lists only pull digits towards words.
        const char *variables[] = { "load_system_dawg", "load_freq_dawg" };
        const std::vector<std::string> names(std::begin(variables), std::end(variables));
        const std::vector<std::string> values(names.size(), "0");
        if (made->api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) != 0)
            throw Error(PERIMO_TRANSLATE_NOOP(
                "perimo::core", "文字を読めません (Tesseract の英語データ tesseract-ocr-eng がありません)"));
        made->api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
        made->api.SetVariable("debug_file", "/dev/null");
        made->api.SetVariable("tessedit_char_whitelist", kNumberCharacters);
        e = std::move(made);
    }
    return *e;
}

} // namespace

ReadText readTextLine(const TextLine &line, TextKind kind)
{
    Engine &e = engine();
    if (e.kind != kind) {
        e.api.SetVariable(
            "tessedit_char_whitelist", kind == TextKind::Number ? kNumberCharacters : kExponentCharacters);
        e.kind = kind;
    }
    e.api.SetImage(line.grey.data(), line.width, line.height, 1, line.width);
    e.api.SetSourceResolution(300);
    ReadText read;
    const std::unique_ptr<char[]> text(e.api.GetUTF8Text());
    if (text)
        read.text = text.get();
    while (!read.text.empty() && (read.text.back() == '\n' || read.text.back() == ' '))
        read.text.pop_back();
    read.confidence = static_cast<float>(e.api.MeanTextConf());
    e.api.Clear();
    return read;
}

} // namespace perimo
