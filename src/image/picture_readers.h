// Readers for the usual kinds of BMP, PNG and JPEG file, straight into a picture's 32-bit rows at
// memory speed. Each gives exactly the pixels Qt's reader gives; every other file is declined and
// left to Qt's reader, which also decides how a damaged file fails.
#pragma once

#include "image/picture.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace perimo {

struct PictureBytes
{
    std::uint64_t size = 0;
    // Up to `count` bytes from `offset` into `destination`; fewer only at the end of the file or on
    // a read error (a short read declines the file).
    std::function<std::size_t(std::uint64_t offset, void *destination, std::size_t count)> readAt;
};

// The picture, or nothing when the fast readers do not take the file. `format` is the probe's code
// (1 BMP, 3 JPEG, 4 PNG; others are declined). A picture whose decoded form and a second copy (8
// bytes a pixel) would exceed `byteLimit` is declined too (0: no limit), so that the caller's own
// size check refuses it as before.
std::optional<Picture> readPictureFast(
    std::int32_t format, const PictureBytes &bytes, std::uint64_t byteLimit);

} // namespace perimo
