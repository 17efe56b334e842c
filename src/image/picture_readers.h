// Readers for the usual kinds of BMP, PNG and JPEG file, straight into a picture's 32-bit rows at
// memory speed. Each gives exactly the pixels Qt's reader gives; every other file is declined and
// left to Qt's reader, which also decides how a damaged file fails, and how a file cut short is
// filled (the loader marks such a picture incomplete).
#pragma once

#include "image/picture.h"
#include "image/picture_end.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace perimo {

// The picture, or nothing when the fast readers do not take the file. `format` is the probe's code
// (1 BMP, 3 JPEG, 4 PNG; others are declined). A picture whose decoded form and a second copy (8
// bytes a pixel) would exceed `byteLimit` is declined too (0: no limit), so that the caller's own
// size check refuses it as before.
std::optional<Picture> readPictureFast(
    std::int32_t format, const PictureFileBytes &bytes, std::uint64_t byteLimit);

// True when a JPEG's coded data stops before its picture does, at a marker or at the file's end: a
// file cut short and closed again with an end-of-image marker, whose rest a decoder fills with grey.
// False for a whole file and for one libjpeg refuses. byteLimit bounds the memory libjpeg may take
// for the reading (0: none): a picture that needs more is not read and counts as whole, as Qt's reader
// then refuses it by the same limit.
bool jpegEndsEarly(const PictureFileBytes &bytes, std::uint64_t byteLimit = 0);

// How a JPEG's coded data ends: whole; cut short (the file ends first, or the data stops at an
// end-of-image marker, as in a file cut and closed again); or damaged (the data stops at another
// marker, as flipped bytes inside a full-length file make one). jpegEndsEarly is "not whole".
enum class JpegEnd { Whole, CutShort, Damaged };
JpegEnd jpegEnd(const PictureFileBytes &bytes, std::uint64_t byteLimit = 0);

} // namespace perimo
