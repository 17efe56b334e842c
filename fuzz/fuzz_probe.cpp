// The header probe on arbitrary file bytes: the empty record, a record, or one of its errors.
#include "common/errors.h"
#include "image/image_info.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Memory-backed when the machine has it: the probe reads a real file on every run.
    static const std::filesystem::path folder = std::filesystem::is_directory("/dev/shm")
        ? std::filesystem::path("/dev/shm")
        : std::filesystem::temp_directory_path();
    static const std::filesystem::path path = folder / ("perimo-fuzz-probe-" + std::to_string(getpid()));
    if (std::FILE *file = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    try {
        const perimo::ImageInfo info = perimo::getImageInfo(path);
        if (info.format < 0 || info.format > 4)
            std::abort();
        if (info.format == 0 && !(info == perimo::ImageInfo {}))
            std::abort();
    } catch (const perimo::OverflowError &) {
    } catch (const perimo::RangeError &) { }
    return 0;
}
