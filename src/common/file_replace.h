// Writing a file whole without ever destroying the one it replaces, and the checks on the program's
// own files before they are written.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace perimo {

// The bytes go to a temporary beside the target, which is renamed over the target only once it is
// complete and flushed. Until commit() the target is as it was; a replacement dropped without
// commit() removes its temporary.
class FileReplacement
{
public:
    // Makes the temporary (".name.perimo-XXXXXX" in the target's folder), which gets `mode` at commit.
    // IoError when it cannot be made.
    FileReplacement(const std::filesystem::path &target, mode_t mode);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // Gives the new file this owner and group, as the file it replaces has; false when this user
    // may not.
    bool takeOwner(uid_t owner, gid_t group);
    // IoError when the bytes cannot be written (a full disk).
    void write(std::string_view bytes);
    // Flushes the temporary and renames it over the target; IoError (the temporary removed, the
    // target untouched) when that fails.
    void commit();

private:
    std::filesystem::path m_target;
    std::string m_temporary;
    int m_fd = -1;
    mode_t m_mode = 0;
};

// The name a temporary of `target` starts with: a dot, the target's name, a dot and "perimo-"; of a
// name too long for that to fit a folder entry with the random part, only its first 240 bytes.
std::string temporaryPrefix(const std::filesystem::path &target);

// Removes what FileReplacement left of `name` in `folder` when the program was killed: files named
// as its temporaries are (the prefix and six letters or digits), owned by this user and untouched for
// more than a minute. Never throws.
void removeStaleTemporaries(const std::filesystem::path &folder, const std::filesystem::path &name);

// removeStaleTemporaries for each of `targets` (paths, each in its own folder; a target that is a link
// also for the file it names, beside which it is replaced), each folder read once.
void removeStaleTemporaries(const std::vector<std::filesystem::path> &targets);

// Removes the temporary of every FileReplacement of this process not yet committed or dropped, and
// keeps any from being made, renamed or removed from then on: for a program about to end on a
// signal. Never returns control of the files to the replacements.
void abandonTemporaries();

// The mode a file created now gets: 0666 less the umask.
mode_t newFileMode();

// Throws IoError unless the program may write its own file at `path` (PM.ini, the point file): a
// link is written through only to a regular file owned by this user, nothing is created through a
// dangling link, and a file without its owner's write permission is left alone, for root too.
void refuseForeignWrite(const std::filesystem::path &path);

} // namespace perimo
