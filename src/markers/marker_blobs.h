// Marker symbols as points: the connected blobs of a curve's matching pixels, one point per symbol.
#pragma once

#include "common/work_progress.h"
#include "image/picture.h"
#include "scan/colour_scan.h"
#include "scan/scan_region.h"

#include <optional>
#include <vector>

namespace perimo {

// What a marker's position rests on, as bits.
enum MarkerFlag : unsigned {
    // its blob held several symbols (touching or overlapping): found by the symbol's shape; or the
    // scan area's edge or an exclusion cuts it
    kMarkerSplit = 1,
    kMarkerOnLine = 2, // its blob runs on as a line: the line's pixels were left out of the centre
};

// One symbol found: its centre in picture pixels (pixel centres at whole numbers, rows from the top).
struct Marker
{
    double column = 0;
    double row = 0;
    double sigmaColumn = 0; // standard uncertainties, in picture pixels
    double sigmaRow = 0;
    int width = 0; // the symbol's extent in pixels
    int height = 0;
    unsigned flags = 0;
};

// The symbol every marker is measured against: its extent and its pixels.
struct MarkerSymbol
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height, row by row, 1 where the symbol has a pixel
    int area() const;
};

struct MarkerFind
{
    std::vector<Marker> markers; // left to right, then top to bottom
    std::optional<MarkerSymbol> symbol; // none when no blob looks like a symbol
    int leftOut = 0; // blobs that are no symbol (text, ticks, specks, pieces of a line)
    int legend = 0; // symbols left out as a legend's samples (legend_samples.h)
};

struct MarkerOptions
{
    ScanRegion region;
    // A pixel on the symbol the user clicked; its blob is the symbol. Otherwise the commonest
    // symbol-like blob is.
    std::optional<PixelPoint> symbolAt;
};

// The markers of one curve: its matching pixels (the scan's pixel test, the targets' tolerance
// bands) grouped into 8-connected blobs. A blob of the symbol's size is one marker at its centre,
// the anti-aliased edge pixels weighing in by how much of them the symbol covers; a larger blob
// (touching or overlapping symbols, or symbols on a line) is searched for the symbol's shape, so
// a thin line through symbols does not move them. Blobs smaller than a symbol are left out. The
// rows and the blobs are told to `progress`, which may stop the search (WorkStopped).
MarkerFind findMarkers(const Picture &picture, const ScanTargets &targets, const MarkerOptions &options = {},
    const WorkProgress &progress = {});

// The pixels each marker covers, a pixel wider on every side: where a line through the markers is
// hidden under them.
std::vector<PixelRect> markerBoxes(const MarkerFind &find);

} // namespace perimo
