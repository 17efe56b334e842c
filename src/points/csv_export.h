// CSV output: the averaged table as number-item rows, and the raw copy of the point file.
#pragma once

#include "points/averaging.h"

#include <filesystem>
#include <iosfwd>
#include <string_view>

namespace perimo {

// Each row as the number items of x and y joined by ","; rows joined by CR LF, none after the last.
// Throws IoError when the stream fails; what reached it stays.
void writeTable(std::ostream &out, const Kekka &kekka);

// writeTable to the file at `path`, created or replaced. The rows go to a temporary beside it that
// replaces it only when complete, so a failure leaves an existing file as it was; an existing file
// keeps its mode, a new one gets a new file's. Throws IoError when the file cannot be written.
void writeTableFile(const std::filesystem::path &path, const Kekka &kekka);

// The bytes as the file at `path`, created or replaced as writeTableFile does. Throws IoError.
void writeBytesFile(const std::filesystem::path &path, std::string_view bytes);

// Throws IoError when `target` is the point file itself (or a link to it): an export must never
// replace the recorded points.
void refusePointFile(const std::filesystem::path &target, const std::filesystem::path &pointFile);

// The point file copied byte for byte to `target`, replacing a file there as writeTableFile does.
// Copying it onto itself changes nothing. Throws IoError when the point file cannot be read or the
// target written.
void copyPointFile(const std::filesystem::path &pointFile, const std::filesystem::path &target);

} // namespace perimo
