// Writing one output of the command line so that it is either whole or not there.
#pragma once

#include <filesystem>
#include <string_view>

namespace perimo {

// The permission bits a new file gets under the process's file mode mask (0666 without the mask).
// Reads the mask once; call it before starting threads.
unsigned newFileMode();

// The bytes written to a temporary beside `target` and renamed over it when whole, so a failure
// never leaves a partial file that looks complete. A link is written through to the file it names;
// an existing file keeps its permission bits and one without its owner's write permission is
// refused, as opening it for writing would be. Throws IoError.
void writeOutputFile(const std::filesystem::path &target, std::string_view bytes, unsigned mode);

} // namespace perimo
