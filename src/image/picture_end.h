// Whether a picture file holds all of itself: a JPEG's end-of-image marker, a PNG's IEND chunk, a
// GIF's trailer, a run-length bitmap's last code, each found by walking the file's own structure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace perimo {

// The bytes of a file of `size` bytes: `readAt` copies up to `count` bytes from `offset` and returns
// how many it copied (fewer only at the end or on a read error).
struct PictureFileBytes
{
    std::uint64_t size = 0;
    std::function<std::size_t(std::uint64_t offset, unsigned char *destination, std::size_t count)> readAt;
};

// False when the file stops before its format's end: a picture cut short, whose missing part a
// decoder would fill with grey or with repeated rows. `format` is the probe's code (1 BMP, 2 GIF,
// 3 JPEG, 4 PNG). A GIF's first image must also give all its pixels before its end code. A bitmap's rows are
// walked only when run-length coded (8 or 4 bits a pixel); a bitmap of plain rows counts as whole here (its
// loader checks the rows' end by their size).
bool pictureReachesItsEnd(std::int32_t format, const PictureFileBytes &bytes);

// The same walk, telling where the picture ends: just past a GIF's trailer, a JPEG's end-of-image
// marker or a PNG's IEND chunk (a bitmap and any other file: its size); nothing when the file stops
// before that end. What follows belongs to no picture, and a reader need never be given it.
std::optional<std::uint64_t> pictureEnd(std::int32_t format, const PictureFileBytes &bytes);

} // namespace perimo
