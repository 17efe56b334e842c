// The OCR module: Tesseract, one engine per thread (an engine is not safe to share, and starting one
// takes a while), behind the C entry points of ocr_module.h.
#include "axes/ocr_module.h"

#include <dlfcn.h>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <tesseract/baseapi.h>
#include <vector>

namespace {

const char *const kNumberCharacters = "0123456789.,-+eE\u00d7x";
const char *const kExponentCharacters = "0123456789-+";

struct Engine
{
    tesseract::TessBaseAPI api;
    bool digitsOnly = false;
};

// Tesseract's loops run on this thread alone. Its OpenMP teams (four threads each, spinning while they
// wait) multiply with perimo-cli's jobs, one engine each, and with whatever else the machine runs:
// four pictures at --jobs 4 on a busy machine took 169 s instead of 0.6 s. The labels are small, so
// the teams gain nothing. Called in each thread that makes an engine, as OpenMP keeps this setting for
// a thread's own work; a Tesseract built without OpenMP has no such function, and nothing is done.
void runTesseractOnThisThreadOnly()
{
    using SetMaxActiveLevels = void (*)(int);
    if (const auto set
        = reinterpret_cast<SetMaxActiveLevels>(::dlsym(RTLD_DEFAULT, "omp_set_max_active_levels")))
        set(0);
}

// This thread's engine, made on first use with the English data found where the Debian package puts
// it (or TESSDATA_PREFIX); null when Tesseract cannot start.
Engine *engine()
{
    thread_local std::unique_ptr<Engine> e;
    if (!e) {
        runTesseractOnThisThreadOnly();
        auto made = std::make_unique<Engine>();
        // No dictionary: labels are numbers, and the word lists only pull digits towards words.
        const char *variables[] = { "load_system_dawg", "load_freq_dawg" };
        const std::vector<std::string> names(std::begin(variables), std::end(variables));
        const std::vector<std::string> values(names.size(), "0");
        if (made->api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) != 0)
            return nullptr;
        made->api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
        made->api.SetVariable("debug_file", "/dev/null");
        made->api.SetVariable("tessedit_char_whitelist", kNumberCharacters);
        e = std::move(made);
    }
    return e.get();
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int perimo_ocr_interface()
{
    return kPerimoOcrInterface;
}

__attribute__((visibility("default"))) int perimo_ocr_read_line(const unsigned char *grey, int width,
    int height, int digitsOnly, void *context,
    void (*take)(void *context, const char *text, std::size_t size, float confidence))
{
    try {
        Engine *e = engine();
        if (!e)
            return kPerimoOcrNoEngine;
        const bool digits = digitsOnly != 0;
        if (e->digitsOnly != digits) {
            e->api.SetVariable("tessedit_char_whitelist", digits ? kExponentCharacters : kNumberCharacters);
            e->digitsOnly = digits;
        }
        e->api.SetImage(grey, width, height, 1, width);
        e->api.SetSourceResolution(300);
        std::string read;
        const std::unique_ptr<char[]> text(e->api.GetUTF8Text());
        if (text)
            read = text.get();
        while (!read.empty() && (read.back() == '\n' || read.back() == ' '))
            read.pop_back();
        const float confidence = static_cast<float>(e->api.MeanTextConf());
        e->api.Clear();
        take(context, read.data(), read.size(), confidence);
        return kPerimoOcrRead;
    } catch (...) {
        // No exception crosses the C interface.
        return kPerimoOcrFailed;
    }
}

} // extern "C"
