// The point file temp.te_ as the scan writes it: " x , y " lines joined by CR LF.
#pragma once

#include "scan/scan_walk.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace perimo {

// Appends one point as the point file holds it: CR LF unless it is the first, then " x , y ".
void appendPointLine(std::string &out, bool first, double x, double y);

// Keeps its lines in its own buffer and hands the system only whole lines: when the buffer is
// full, when told to flush, at a progress update once followEvery has passed since the last
// hand-over, and on close. A program killed at any moment leaves a file of whole lines.
class PointFileWriter : public ScanSink
{
public:
    // How long the file may lag behind the scan; a progress update hands lines over no sooner.
    static constexpr std::chrono::milliseconds kFollowEvery { 5 };
    // The buffer is handed over once it holds this much.
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    // Opens the file for writing, holds its lock (lockForWriting) until it is closed, and only then
    // empties it; FileBusy when a scan of another window holds it, IoError when it cannot be opened,
    // or when it is a link to what is not a regular file of this user, or has lost its owner's write
    // permission.
    // Told of each piece of the file as it is handed to the system.
    using HandedOver = std::function<void(std::string_view piece)>;

    explicit PointFileWriter(const std::filesystem::path &path,
        std::chrono::milliseconds followEvery = kFollowEvery, HandedOver handedOver = {});
    // Hands over and closes the file if still open, keeping every line written so far.
    ~PointFileWriter() override;
    PointFileWriter(const PointFileWriter &) = delete;
    PointFileWriter &operator=(const PointFileWriter &) = delete;

    // One point: CR LF before every point but the first, then the two number items and the comma.
    // IoError when a hand-over fails (a full disk).
    void write(double x, double y);
    // Hands every line written so far to the operating system, so that leaving the program at once
    // or another window reading the file sees them all. IoError when that fails (a full disk).
    void flush();
    // Flushes and closes; IoError when the last lines could not be written.
    void close();

    std::int32_t lines() const { return m_lines; }

    // The same line; the sample's index lets a height seen before in another column reuse its text.
    void point(const ScanPoint &p) override { line(p.x, p.y, p.sample); }
    void points(const ScanPoint *points, std::size_t count) override;
    // Other handlers may read the file while the progress update runs: it follows within
    // followEvery, without a system call at every update.
    void beforeUpdate() override;

private:
    // A number item's text, kept with the value it was made from.
    struct ItemText
    {
        double value = std::numeric_limits<double>::quiet_NaN(); // NaN: no text yet
        char bytes[23] {}; // the longest item, " 1.23456789012345E+308 ", has 23
        std::uint8_t size = 0;
    };
    // Samples of a column at most, by index, whose height text is kept: a 48 MP picture's 高 has
    // under 30 000.
    static constexpr std::int64_t kKeptHeights = 1 << 16;
    // Room past the hand-over size for the last line written before it, copied in fixed blocks.
    static constexpr std::size_t kSlack = 128;

    void line(double x, double y, std::int64_t sample);
    // A line into the buffer, the file open.
    void append(double x, double y, std::int64_t sample);
    void keepX(double x);
    const ItemText &heightText(double y, std::int64_t sample);
    void handOver();

    std::FILE *m_file = nullptr; // unbuffered: the buffer below is the only one
    std::unique_ptr<char[]> m_buffer; // whole lines not yet handed over: m_used bytes
    std::size_t m_used = 0;
    // A column's points share their x: its text, CR LF and comma included, is made once.
    double m_x = std::numeric_limits<double>::quiet_NaN();
    char m_xText[32] {};
    std::size_t m_xSize = 0;
    // Every column samples the same heights: their texts by sample index, and one for any other.
    std::vector<ItemText> m_heights;
    ItemText m_otherHeight;
    std::string m_scratch;
    std::uint64_t m_offset = 0; // bytes handed over so far: the file's size
    std::int32_t m_lines = 0;
    std::chrono::milliseconds m_followEvery;
    HandedOver m_handedOverTo;
    std::chrono::steady_clock::time_point m_handedOver;
    unsigned m_updates = 0;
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
