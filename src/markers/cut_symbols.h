// Symbols cut by the plot's frame: plotting programs clip a symbol at the axes' limits and draw
// the frame over it, so data at an axis limit shows as part of a symbol against a dark line.
#pragma once

#include "image/picture.h"
#include "markers/marker_blobs.h"
#include "scan/scan_region.h"

#include <optional>
#include <vector>

namespace perimo {

// The marker of a blob (its box `box` in `mask`, the curve's matching pixels) that is the symbol
// `whole` cut short by a straight dark line: a long run of dark pixels along the blob's cut side,
// within two pixels of it, reaching a symbol's width beyond the blob, with the blob shaped like the
// symbol's part on the inside of the line. Its centre is where the whole symbol's would be (on the
// line for a symbol cut in half), flagged split (the caller gives it a cut symbol's σ). None when no such
// line cuts the blob or the shape does not fit. `offset` is the symbol's point from its pixels' centroid (a
// triangle's box centre).
std::optional<Marker> cutSymbolMarker(const Picture &picture, const std::vector<std::uint8_t> &mask,
    const PixelRect &box, const MarkerSymbol &whole, const PixelPoint &offset);

} // namespace perimo
