// The colour scan: the grid of twip positions, the tolerance bands and the loop that writes the points.
#pragma once

#include "common/colour.h"
#include "common/twips.h"
#include "image/picture.h"
#include "scan/point_file_writer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace perimo {

// More points than this end the scan, so the point file holds at most one more line.
constexpr std::int32_t kPointLimit = 50000;

// The target colour and its tolerances as read from PM.ini, each rounded down to a whole number.
struct ScanTargets
{
    double red = 0;
    double redRange = 0;
    double green = 0;
    double greenRange = 0;
    double blue = 0;
    double blueRange = 0;
};

// The keys of section RGB of PM.ini, in the order the scan reads them.
inline constexpr std::string_view kTargetKeys[6]
    = { "Red", "Red_Range", "Green", "Green_Range", "Blue", "Blue_Range" };

// The targets from the texts `text` gives for each key of kTargetKeys, asked in that order.
// ConversionError or OverflowError, naming the key, when a text is empty or not a number.
ScanTargets parseTargets(const std::function<std::string(std::string_view key)> &text);

// parseTargets on section RGB of PM.ini in the folder.
ScanTargets readTargets(const std::filesystem::path &folder);

// The components a band lets through: value - low, taken unsigned, is at most span.
struct ComponentBand
{
    std::int32_t low = 1;
    std::uint32_t span = 0;
};

// The three strict bands target - range < component < target + range.
struct ColourBands
{
    ComponentBand red, green, blue;
    bool possible = false; // false when some band is empty: no colour matches

    static ColourBands from(const ScanTargets &targets);

    bool matches(std::int32_t colour) const
    {
        const auto inside = [](int component, const ComponentBand &band) {
            return static_cast<std::uint32_t>(component - band.low) <= band.span;
        };
        return possible && inside(getRed(colour), red) && inside(getGreen(colour), green)
            && inside(getBlue(colour), blue);
    }
};

// 0.5 for 低, 1 for 並, 2 for 高; the last option set decides. Error when none is set.
double densityFactor(bool option1, bool option2, bool option3);

// Everything the scan fixes when it starts.
struct ScanPlan
{
    ColourBands bands;
    TwipsPerPixel twips;
    float columnStep = 0; // whole twips
    float rowStep = 0;
    double columnEnd = 0; // inclusive
    double rowEnd = 0;
    float barMaximum = 0; // the progress bar's maximum: the column end in single precision
    int updateEvery = 0; // samples per progress update; above 32767 the sample counter overflows
    std::int32_t pointLimit = kPointLimit; // more points than this end the scan
};

// The steps are twips per pixel divided by the factor and rounded down; the ends are twips per
// pixel times the image size. Error when a step is below one twip, which would never advance.
ScanPlan makePlan(const ScanTargets &targets, double factor, const TwipsPerPixel &twips, std::int32_t width,
    std::int32_t height);

// The number of samples from one progress update to the next: the first count above
// twips per pixel x 100 in single precision (1501 at 15 twips per pixel).
int updateInterval(float twipsX);

// What the scan reads live: the picture surface and the image height for y. Both may change
// while the progress callback lets other handlers run; the scan reads them again after it.
struct ScanSurface
{
    const Picture *picture = nullptr; // never null during a scan
    std::int32_t imageHeight = 0;
};

// Called at each progress update with the column position and the points written so far, after
// every point has been flushed to the file. It may run other handlers, change the surface and set
// the stop flag; nothing else can.
struct ScanProgress
{
    void (*update)(void *context, float x, std::int32_t points) = nullptr;
    void *context = nullptr;
};

enum class ScanEnd { Finished, Stopped, Limit };

struct ScanResult
{
    ScanEnd end = ScanEnd::Finished;
    std::int32_t points = 0;
};

// Walks the grid column by column and writes every matching sample to the writer. Ends on the
// stop flag (tested at every sample) and above the plan's point limit; throws on a numeric overflow and
// on write failures, leaving in the writer what was written.
ScanResult colourScan(const ScanPlan &plan, ScanSurface &surface, PointFileWriter &writer,
    const bool &stopFlag, ScanProgress progress);

// The progress window's position text: the column position, "/", and the column end (1500/4500).
std::string progressText(float x, double columnEnd);

} // namespace perimo
