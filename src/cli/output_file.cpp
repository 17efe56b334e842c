// Output files through a temporary and a rename.
#include "cli/output_file.h"

#include "common/errors.h"
#include "common/regular_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace perimo {

unsigned newFileMode()
{
    // The mask can be read only by setting one, so it is 0 for a moment between the two calls.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A mask of 022 gives 0644.
    return 0666u & ~static_cast<unsigned>(mask);
}

void writeOutputFile(const std::filesystem::path &target, std::string_view bytes, unsigned mode)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path file = target;
    // A rename over a link would replace the link itself, so the file behind it becomes the
    // target.
    if (fs::is_symlink(file, ec)) {
        file = fs::weakly_canonical(target, ec);
        if (ec)
            throw IoError("cannot follow the link");
    }
    const fs::file_status status = fs::status(file, ec);
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status))
            throw IoError("not an ordinary file");
        // A rename needs no write permission on the old file, so it would not fail by itself here.
        if ((status.permissions() & fs::perms::owner_write) == fs::perms::none
            || ::access(file.c_str(), W_OK) != 0)
            throw IoError("the file is read-only");
        mode = static_cast<unsigned>(status.permissions() & fs::perms::mask);
    } else if (status.type() != fs::file_type::not_found) {
        // Any other status leaves open whether a file is there.
        throw IoError("cannot look into the folder");
    }
    if (!replaceFile(file, bytes, mode))
        throw IoError("cannot write the file");
}

} // namespace perimo
