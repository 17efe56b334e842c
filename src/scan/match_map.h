// Which picture pixels the scan catches, for the match overlay, with counts beside it.
#pragma once

#include "image/picture.h"
#include "scan/colour_scan.h"
#include "scan/scan_region.h"

#include <cstdint>
#include <vector>

namespace perimo {

struct MatchCounts
{
    std::int64_t pixels = 0; // picture pixels on which a sample falls and matches
    std::int64_t columns = 0; // pixel columns with at least one such pixel
    // Pixel columns whose matching samples form more than one run: read down the samples the scan
    // takes in the column, a sample that does not match lies between two that do. A sign that two
    // features are averaged together.
    std::int64_t multiRunColumns = 0;
};

// One byte per picture pixel, row-major from the top-left (so the preview can wrap it in a QImage
// without copying): 1 where a scan sample falls on the pixel and matches, else 0.
struct MatchMap
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> hits;
    MatchCounts counts;
};

// The scan's own walk over the picture with no point limit, sample counter or stop: what every
// sample inside the picture decides. Samples outside the picture set nothing. Throws as makePlan.
MatchMap buildMatchMap(const ScanPlan &plan, const Picture &picture, const ScanRegion &region);

} // namespace perimo
