// The scan walk: the grid of samples column by column, each matching sample handed to a sink.
#pragma once

#include "image/picture.h"
#include "scan/colour_scan.h"
#include "scan/scan_region.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

namespace perimo {

// What the walk reads live: the picture and the image height for y. Only a progress update may
// change them.
struct ScanSurface
{
    const Picture *picture = nullptr; // never null during a scan
    std::int32_t imageHeight = 0;
};

// Everything one walk is given.
struct ScanInput
{
    ScanPlan plan;
    ScanSurface surface;
    ScanRegion region; // samples it does not allow count as colours that do not match
    const bool *stopFlag = nullptr; // tested at every sample; may change only in a progress update
    // False for a walk that only asks which samples match: no sample counter, so no progress
    // updates and no counter overflow.
    bool countSamples = true;
};

// One matching sample.
struct ScanPoint
{
    double x = 0; // twips from the left, as the point file gives it
    double y = 0; // twips up from the image's bottom edge, as the point file gives it
    int column = 0; // the picture pixel the sample falls in (may lie outside the picture)
    int row = 0;
    std::int64_t sample = 0; // the sample's index within its column, from the top
};

// Where matching samples go: the point file, a match map, a stream for the command line.
class ScanSink
{
public:
    virtual ~ScanSink() = default;
    virtual void point(const ScanPoint &point) = 0;
    // Several matching samples of one column in the walk's order, in one call (the walk hands them
    // over in runs); each goes to point() unless a sink takes them faster.
    virtual void points(const ScanPoint *points, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            point(points[i]);
    }
    // Called before each progress update, which may let other handlers read what was written.
    virtual void beforeUpdate() { }
};

// The progress update, every plan.updateEvery samples, with the column position and the points so
// far. It may run other handlers and set the stop flag; it returns the surface the walk reads next.
using ScanUpdate = std::function<ScanSurface(float x, std::int32_t points)>;

enum class ScanEnd { Finished, Stopped, Limit };

struct ScanResult
{
    ScanEnd end = ScanEnd::Finished;
    std::int32_t points = 0;
};

// Walks the grid column by column, top to bottom, and hands every matching sample to the sink.
// Ends on the stop flag and above the point limit; throws on a numeric overflow and passes on what
// the sink throws, leaving in the sink what it was given.
ScanResult colourScan(const ScanInput &input, ScanSink &sink, const ScanUpdate &update = {});

} // namespace perimo
