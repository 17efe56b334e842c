// Reading ordinary files without ever blocking: FIFOs, devices and folders are refused at open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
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

// Throws IoError when the path names a FIFO or a socket, whose opening for writing could hold the
// program until another process came along.
void refuseBlockingFile(const std::filesystem::path &path);

// Writes the content to a temporary file beside the target, with the permission bits `mode`, and
// renames it over the target once it is whole and on disk; on failure the temporary is removed and
// the target is as it was. Returns whether the target now holds the content. Never throws.
bool replaceFile(const std::filesystem::path &target, std::string_view content, unsigned mode);

// The first `count` bytes of a file, the missing ones 0 when the file is shorter.
std::vector<unsigned char> readPrefix(const std::filesystem::path &path, std::size_t count);

} // namespace perimo
