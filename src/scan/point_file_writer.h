// The point file temp.te_ as the scan writes it: " x , y " lines joined by CR LF.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace perimo {

class PointFileWriter
{
public:
    // Opens the file for writing and empties it; IoError when it cannot be opened, or when it is a
    // link to what is not a regular file of this user, or has lost its owner's write permission.
    explicit PointFileWriter(const std::filesystem::path &path);
    // Closes the file if still open, keeping every line written so far.
    ~PointFileWriter();
    PointFileWriter(const PointFileWriter &) = delete;
    PointFileWriter &operator=(const PointFileWriter &) = delete;

    // One point: CR LF before every point but the first, then the two number items and the comma.
    void write(double x, double y);
    // Hands every line written so far to the operating system, so that leaving the program at once
    // or another window reading the file sees them all. IoError when that fails (a full disk).
    void flush();
    // Flushes and closes; IoError when the last lines could not be written.
    void close();

    std::int32_t lines() const { return m_lines; }

private:
    std::FILE *m_file = nullptr;
    std::string m_line; // reused, so a point costs no allocation once it has grown
    std::int32_t m_lines = 0;
};

} // namespace perimo
