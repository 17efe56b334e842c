// The point file temp.te_ as the scan writes it: " x , y " lines joined by CR LF.
#pragma once

#include "scan/scan_walk.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

namespace perimo {

// Appends one point as the point file holds it: CR LF unless it is the first, then " x , y ".
void appendPointLine(std::string &out, bool first, double x, double y);

class PointFileWriter : public ScanSink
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

    void point(const ScanPoint &p) override { write(p.x, p.y); }
    // Other handlers may read the file while the progress update runs.
    void beforeUpdate() override { flush(); }

private:
    std::FILE *m_file = nullptr;
    std::string m_line; // reused, so a point costs no allocation once it has grown
    std::int32_t m_lines = 0;
};

// The same lines written to a stream, for a front door that prints the points.
class PointStreamWriter : public ScanSink
{
public:
    explicit PointStreamWriter(std::ostream &out)
        : m_out(out)
    { }

    // IoError when the stream fails.
    void point(const ScanPoint &p) override;
    std::int32_t lines() const { return m_lines; }

private:
    std::ostream &m_out;
    std::string m_line;
    std::int32_t m_lines = 0;
};

} // namespace perimo
