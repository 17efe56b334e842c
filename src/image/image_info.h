// The header probe: an image file's format, pixel size and colour depth from its first bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace perimo {

struct ImageInfo
{
    std::int32_t format = 0; // 0 not recognised, 1 BMP, 2 GIF, 3 JPEG, 4 PNG
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0;

    bool operator==(const ImageInfo &) const = default;
};

// The format code (1 BMP, 2 GIF, 3 JPEG, 4 PNG, 0 none) that a file's first four bytes announce;
// missing bytes count as 0.
std::int32_t formatBySignature(const unsigned char *first, std::size_t count);

// True when the path names an ordinary file of at least 2 bytes.
bool fileUsable(const std::filesystem::path &path);

// The probe; the empty record for an unusable or unrecognised file. Throws OverflowError or
// RangeError for the headers that cannot be represented, IoError when reading fails.
ImageInfo getImageInfo(const std::filesystem::path &path);

ImageInfo bmpInfo(const std::filesystem::path &path);

// Where the pixel rows of an uncompressed bitmap end in its file: the data offset plus every padded
// row. 0 when the header (its first 54 bytes, fewer count as missing) does not tell: run-length or
// embedded compression, an unknown depth or header, or no data offset. A shorter file is cut short.
std::uint64_t bmpDataEnd(const unsigned char *header, std::size_t count);
// Whether a bitmap's header (its first 54 bytes) announces run-length coded rows of 8 or 4 bits a
// pixel, whose codes may skip pixels: a jump, a row's end or the bitmap's end before the last pixel.
bool bmpRunLengthCoded(const unsigned char *header, std::size_t count);
ImageInfo gifInfo(const std::filesystem::path &path);
ImageInfo jpegInfo(const std::filesystem::path &path);
ImageInfo pngInfo(const std::filesystem::path &path);

} // namespace perimo
