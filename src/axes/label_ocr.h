// Reading a tick label's text with Tesseract, one line of digits at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace perimo {

// A grey picture of one line of text, dark on light, 8 bits a pixel, rows top to bottom.
struct TextLine
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> grey;
};

struct ReadText
{
    std::string text;
    float confidence = 0; // 0 to 100, as Tesseract rates its words
};

enum class TextKind {
    Number, // digits, signs, points, commas, "e" and times signs
    Exponent, // digits and signs only
};

// Reads the line with this thread's Tesseract (made on first use with the English data found where
// the Debian package puts it, or TESSDATA_PREFIX). Throws Error when Tesseract cannot start.
ReadText readTextLine(const TextLine &line, TextKind kind);

} // namespace perimo
