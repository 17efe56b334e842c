// Qt's picture reader behind a plain C interface with a version, for every file the fast readers
// decline. The window links it (qt_picture_decode.cpp); perimo-cli loads it as the module
// perimo_picture.so only when a file needs it (pictureModuleDecode), so that its start does not load
// Qt Gui and its ~30 libraries (GL, EGL, X11, fontconfig, harfbuzz...), which the dynamic loader
// would map and relocate at every start. A module left from another build is refused, not called.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// The version of the interface below; the loader refuses a module that answers another.
inline constexpr int kPerimoPictureInterface = 1;
using PerimoPictureInterface = int (*)();
#define PERIMO_PICTURE_INTERFACE_SYMBOL "perimo_picture_interface"

struct PerimoPictureRequest
{
    int fd; // the picture file, open for reading, its offset at the start
    const char *format; // Qt's reader for it: "bmp", "gif", "jpeg" or "png"
    std::int64_t bound; // the reader is given the file's first `bound` bytes only; -1: all of them
    int runLength; // a run-length coded bitmap: the pixels its codes skip are palette index 0
    std::uint32_t background; // 0xRRGGBB, shown by transparent pixels
    int limitMb; // Qt's allocation limit in megabytes (0: none)
};

// The decoded picture: rows of RGB32 words that `owner` keeps until `release(owner)`.
struct PerimoPicture
{
    const std::uint32_t *words;
    int width;
    int height;
    std::ptrdiff_t stride; // in words
    void *owner;
    void (*release)(void *owner);
};

// What perimo_picture_decode answers.
enum PerimoPictureStatus : int {
    kPerimoPictureRead = 0, // `picture` is filled
    kPerimoPictureTooLarge = 1, // beyond the allocation limit
    kPerimoPictureUndecodable = 2, // Qt's reader refused it
    kPerimoPictureUnconvertible = 3, // decoded but not converted to RGB32
    kPerimoPictureNoMemory = 4,
    kPerimoPictureUnopened = 5, // the descriptor cannot be read as a file
};

using PerimoPictureDecode = int (*)(const PerimoPictureRequest *request, PerimoPicture *picture);
#define PERIMO_PICTURE_DECODE_SYMBOL "perimo_picture_decode"
}

namespace perimo {

// The module's decoder, loaded on the first call (its allocation limit set to the first request's).
// Throws IoError naming the module when it is missing, refused or of another build.
PerimoPictureDecode pictureModuleDecode();

} // namespace perimo
