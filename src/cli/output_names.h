// Output file names of the command line: one name for each picture from a pattern with {name} and {n}.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace perimo {

// The name that stands for standard output.
inline constexpr std::string_view kStandardOutput = "-";

// The file name of a path without its folder and its last extension ("plots/fig.2.png" gives "fig.2").
std::string baseName(std::string_view path);

// Whether the pattern names a different file for each picture: it holds {name} or {n}.
bool namesEachPicture(std::string_view pattern);

// Whether the pattern names a different file for each curve: it holds {curve}.
bool namesEachCurve(std::string_view pattern);

// The pattern with every {curve} replaced by the curve's number (from 1); other text stays.
std::string withCurve(std::string_view pattern, std::size_t curve);

// The pattern with every {name} replaced by `name` and every {n} by `number`; other text stays.
std::string outputName(std::string_view pattern, std::string_view name, std::size_t number);

} // namespace perimo
