// The entry points of the OCR module, the one part of the programs that links Tesseract. Tesseract
// brings some 70 shared libraries with it, which the dynamic loader would relocate at every start of
// perimo-cli and ペリモ: the module is loaded only when a tick label is first read (label_ocr.cpp).
// A plain C interface with a version, so that a module left from another build is refused, not called.
#pragma once

#include <cstddef>

extern "C" {

// The version of the interface below; the loader refuses a module that answers another.
inline constexpr int kPerimoOcrInterface = 1;
using PerimoOcrInterface = int (*)();
#define PERIMO_OCR_INTERFACE_SYMBOL "perimo_ocr_interface"

// What perimo_ocr_read_line answers.
enum PerimoOcrStatus : int {
    kPerimoOcrRead = 0, // `take` was called once with the text
    kPerimoOcrNoEngine = 1, // Tesseract or its English data cannot start
    kPerimoOcrFailed = 2, // anything else went wrong (out of memory)
};

// Reads one line of text (grey, 8 bits a pixel, `width` bytes a row, dark on light) with this
// thread's engine; `digitsOnly` limits the characters to digits and signs (an exponent). The text
// (UTF-8, without the trailing line break) goes to `take`, with Tesseract's mean confidence (0-100).
using PerimoOcrReadLine = int (*)(const unsigned char *grey, int width, int height, int digitsOnly,
    void *context, void (*take)(void *context, const char *text, std::size_t size, float confidence));
#define PERIMO_OCR_READ_LINE_SYMBOL "perimo_ocr_read_line"
}
