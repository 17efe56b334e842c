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
// within two pixels of it, running on three symbols' lengths beyond the blob, with the blob shaped
// like the symbol's part on the inside of the line. Its centre is where the whole symbol's would be
// (on the line for a symbol cut in half), flagged split (the caller gives it a cut symbol's σ).
// None when no such line cuts the blob or the shape does not fit. `offset` is the symbol's point
// from its pixels' centroid (a triangle's box centre).
std::optional<Marker> cutSymbolMarker(const Picture &picture, const std::vector<std::uint8_t> &mask,
    const PixelRect &box, const MarkerSymbol &whole, const PixelPoint &offset);

// Whether a straight dark line (as above) lies beside a side of the blob: a symbol the frame may
// cut, no model for the symbol while whole ones are there.
bool cutByFrame(const Picture &picture, const std::vector<std::uint8_t> &mask, const PixelRect &box);

// The whole symbol of a blob the frame cuts on one side, where every symbol is cut: the part in
// view mirrored across the line's middle (plot symbols are their own mirror images across it, bar a
// triangle cut at its top or base), the line's own rows as the row beside it. None at a corner
// (cut on two sides) or where no line cuts it.
std::optional<MarkerSymbol> mirroredSymbol(
    const Picture &picture, const std::vector<std::uint8_t> &mask, const PixelRect &box);

} // namespace perimo
