// A legend's samples among the symbols found: the symbol drawn beside each curve's name in the
// plot's legend (matplotlib's, gnuplot's key) is no data point.
#pragma once

#include "image/picture.h"
#include "markers/marker_blobs.h"

#include <vector>

namespace perimo {

// Whether each marker is a legend's sample: a line of dark text begins (or ends) just beside it on
// its rows, within a few text heights of the symbol, and another line of text lies right above or
// below that one with the same left (or right) edge, with something drawn on its rows where this
// symbol is (the other entry's sample), as a legend's entries stack. A dark column that
// runs on far above and below (the frame, an axis) stops the look beside it, so a symbol by an axis
// and its tick labels is not one. Nothing is a sample where the curve's own colour is as dark and
// grey as text, since the text could be the curve.
std::vector<bool> legendSamples(
    const Picture &picture, const ScanTargets &targets, const std::vector<Marker> &markers);

} // namespace perimo
