// The header probe on arbitrary file bytes: its record or error must equal what a straightforward
// reader of each format's fields makes of the same bytes in memory.
#include "common/errors.h"
#include "image/image_info.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Record also covers bytes that match no format: the outcome is then Record with a default-made
// info.
enum class Outcome { Record, Overflow, Range };

struct Expected
{
    Outcome outcome = Outcome::Record;
    perimo::ImageInfo info;
};

struct Bytes
{
    const std::uint8_t *data;
    std::size_t size;
    // Past the end a byte reads as 0, so the field readers built on this need no length checks and
    // a header cut short gives zero fields.
    std::uint32_t at(std::size_t i) const { return i < size ? data[i] : 0u; }
    std::uint32_t le16(std::size_t i) const { return at(i) + 256u * at(i + 1); }
    // The arithmetic is unsigned and cannot wrap: the largest result is 65535 + 65536 * 65535,
    // exactly 0xFFFFFFFF.
    std::uint32_t le32(std::size_t i) const { return le16(i) + 65536u * le16(i + 2); }
    std::uint32_t be16(std::size_t i) const { return 256u * at(i) + at(i + 1); }
    std::uint32_t be32(std::size_t i) const { return 65536u * be16(i) + be16(i + 2); }
};

constexpr std::uint32_t kMax = 0x7FFFFFFF;

Expected overflow()
{
    return { Outcome::Overflow, {} };
}

Expected bmp(const Bytes &b)
{
    if (b.le32(14) == 12) // OS/2 core header
        return { Outcome::Record,
            { 1, static_cast<std::int32_t>(b.le16(18)), static_cast<std::int32_t>(b.le16(20)),
                static_cast<std::int32_t>(b.le16(24)) } };
    const std::uint32_t width = b.le32(18);
    // The 32 bits are taken as signed before widening, so 0xFFFFFFF6 becomes -10 and is recorded
    // as height 10. The one value whose magnitude does not fit 32 signed bits, -2147483648, is an
    // overflow, as is a width with its top bit set.
    const auto height = static_cast<std::int64_t>(static_cast<std::int32_t>(b.le32(22)));
    if (width > kMax || height == -2147483648LL)
        return overflow();
    return { Outcome::Record,
        { 1, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height < 0 ? -height : height),
            static_cast<std::int32_t>(b.le16(28)) } };
}

Expected png(const Bytes &b)
{
    const std::uint32_t width = b.be32(16);
    const std::uint32_t height = b.be32(20);
    if (width > kMax || height > kMax)
        return overflow();
    const auto bits = static_cast<std::int32_t>(b.at(24));
    const std::uint32_t type = b.at(25);
    // Type 2 has three samples per pixel, so 8 bits give depth 24; types 0 and 3 keep the bits as
    // stored, and other types give 0.
    const std::int32_t depth = type == 0 || type == 3 ? bits : type == 2 ? 3 * bits : 0;
    return { Outcome::Record,
        { 4, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), depth } };
}

Expected jpeg(const Bytes &b)
{
    const auto n = static_cast<std::int64_t>(b.size);
    // The signed 64-bit position matters for tiny files: with 2 bytes n - 4 is -2 and the loop is
    // skipped, where an unsigned size would wrap. Each pass moves at least 2 bytes on, so a zero
    // length cannot stall it.
    for (std::int64_t p = 2; p < n - 4;) {
        const auto at = static_cast<std::size_t>(p);
        if (b.at(at) != 0xFF)
            return {};
        const std::uint32_t marker = b.at(at + 1);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC3 || marker == 0xC9
            || marker == 0xCA || marker == 0xCB) {
            // The width's last byte is at p + 8. With p = 2, a 10-byte file gives Range and an
            // 11-byte file is read.
            if (p + 8 > n - 1)
                return { Outcome::Range, {} };
            return { Outcome::Record,
                { 3, static_cast<std::int32_t>(b.be16(at + 7)), static_cast<std::int32_t>(b.be16(at + 5)),
                    24 } };
        }
        // The segment length counts its own two bytes but not the marker's, hence the extra 2:
        // length 16 moves p by 18.
        p += 2 + b.be16(at + 2);
    }
    return {};
}

Expected plainProbe(const Bytes &b)
{
    if (b.size < 2)
        return {};
    if (b.at(0) == 'B' && b.at(1) == 'M')
        return bmp(b);
    if (b.at(0) == 'G' && b.at(1) == 'I' && b.at(2) == 'F')
        return { Outcome::Record,
            { 2, static_cast<std::int32_t>(b.le16(6)), static_cast<std::int32_t>(b.le16(8)),
                static_cast<std::int32_t>((b.at(10) & 7u) + 1) } };
    if (b.at(0) == 0xFF && b.at(1) == 0xD8)
        return jpeg(b);
    if (b.at(0) == 0x89 && b.at(1) == 'P' && b.at(2) == 'N' && b.at(3) == 'G')
        return png(b);
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Memory-backed when the machine has it: the probe reads a real file on every run.
    static const std::filesystem::path folder = std::filesystem::is_directory("/dev/shm")
        ? std::filesystem::path("/dev/shm")
        : std::filesystem::temp_directory_path();
    // The process id keeps fuzzers running side by side from overwriting each other's file; within
    // a process each run rewrites the same one.
    static const std::filesystem::path path = folder / ("perimo-fuzz-probe-" + std::to_string(getpid()));
    if (std::FILE *file = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const Expected expected = plainProbe({ data, size });
    Expected got;
    try {
        got.info = perimo::getImageInfo(path);
    } catch (const perimo::OverflowError &) {
        got.outcome = Outcome::Overflow;
    } catch (const perimo::RangeError &) {
        got.outcome = Outcome::Range;
    }
    // When the probe throws, got.info keeps its default, which equals the empty info of the
    // expected errors, so one comparison serves records and errors alike.
    if (got.outcome != expected.outcome || !(got.info == expected.info))
        std::abort();
    return 0;
}
