// Reading ordinary files without ever blocking: FIFOs, devices and folders are refused at open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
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

    // Up to `count` bytes from `offset`; fewer at the end of the file. Throws IoError on failure.
    std::vector<unsigned char> read(std::int64_t offset, std::size_t count) const;

    // Gives up the descriptor to a caller that closes it itself.
    int release();

private:
    int m_fd = -1;
    std::int64_t m_size = 0;
};

// The first `count` bytes of a file, the missing ones 0 when the file is shorter.
std::vector<unsigned char> readPrefix(const std::filesystem::path &path, std::size_t count);

} // namespace perimo
