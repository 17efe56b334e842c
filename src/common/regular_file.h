// Reading ordinary files without ever blocking: FIFOs, devices and folders are refused at open.
#pragma once

#include "common/errors.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace perimo {

class RegularFile
{
public:
    // Opens the path for reading. Throws IoError when it cannot be opened or is not an ordinary
    // file (it may have been swapped for a FIFO since it was looked at).
    explicit RegularFile(const std::filesystem::path &path);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    std::int64_t size() const { return m_size; }

    // Up to `count` bytes from `offset` into `destination`; fewer at the end of the file. Returns
    // how many were read. Throws IoError on failure.
    std::size_t readAt(std::int64_t offset, void *destination, std::size_t count) const;

    // Up to `count` bytes from `offset`; fewer at the end of the file. Throws IoError on failure.
    std::vector<unsigned char> read(std::int64_t offset, std::size_t count) const;

    int descriptor() const { return m_fd; }

    // Gives up the descriptor to a caller that closes it itself.
    int release();

private:
    int m_fd = -1;
    std::int64_t m_size = 0;
};

// The whole content of an ordinary file. Throws IoError when it cannot be read, is not one, or
// holds more than maxBytes bytes; the size is checked before anything is read.
std::string readRegularFile(
    const std::filesystem::path &path, std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

// A file that a writer holds locked while it writes it: the point file during a scan.
struct FileBusy : IoError
{
    using IoError::IoError;
};

// readRegularFile of a file that may be written under a lock (lockForWriting): throws FileBusy while a
// writer, in this process or another, holds it, so that half a file is never read as the whole.
std::string readSettledFile(
    const std::filesystem::path &path, std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

// Whether a writer holds the file's lock now. False when the file is missing or unreadable.
bool writeLocked(const std::filesystem::path &path);

// Takes an advisory lock (flock) on an open file for writing it, held until the descriptor is
// closed; readSettledFile and writeLocked see it from every process. FileBusy when another writer
// or a reader holds the file now. A device or other non-regular file is written without a lock.
void lockForWriting(int fd, const std::filesystem::path &path);

// Throws IoError when the path names a FIFO or a socket, whose opening for writing could hold the
// program until another process came along.
void refuseBlockingFile(const std::filesystem::path &path);

// Writes the content to a temporary file beside the target, with the permission bits `mode`, and
// renames it over the target once it is whole and on disk; on failure the temporary is removed and
// the target is as it was. Returns whether the target now holds the content. Never throws.
bool replaceFile(const std::filesystem::path &target, std::string_view content, unsigned mode);

// A file's identity, size and last change: whether a name still holds the file read before.
struct FileStamp
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp &) const = default;
};

// The stamp of the file the path names now; none when it cannot be looked at.
std::optional<FileStamp> fileStamp(const std::filesystem::path &path);

// The first `count` bytes of a file, the missing ones 0 when the file is shorter.
std::vector<unsigned char> readPrefix(const std::filesystem::path &path, std::size_t count);

} // namespace perimo
