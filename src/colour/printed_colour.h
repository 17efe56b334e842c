// The colour of a curve as printed: the eyedropper's pick steadied against anti-aliasing and JPEG
// noise, and a tolerance found from the picture's own colours.
#pragma once

#include "common/errors.h"
#include "image/picture.h"
#include "scan/colour_scan.h"
#include "scan/scan_region.h"

#include <cstdint>
#include <vector>

namespace perimo {

// The colour drawn where the user clicked: of the pixels around the click that lie on the way from the
// paper to the clicked colour, the most inked half, component by component their median. A click on
// a thin anti-aliased or JPEG line gets the line's colour, not the washed-out pixel under the pointer;
// one on a JPEG's pale fringe of another hue, off the line, gets the most inked pixel's nearby.
std::int32_t pickedColour(const Picture &picture, int column, int row);

// Why no tolerance can keep a colour apart.
enum class SeparationProblem {
    LikeBackground, // the colour is the paper's
    LikeOtherCurve, // another curve has the same colour
    LikePictureColour, // a colour of the picture (axes, text, a grid) or its edge on the paper is too near
};

struct SeparationError : Error
{
    // The target's components are the subject, so the message names the colour.
    SeparationError(SeparationProblem p, std::int32_t target, std::int32_t c);
    SeparationProblem problem;
    std::int32_t colour; // the colour it cannot be told from
};

struct FoundTolerance
{
    double tolerance = 0; // ΔE for MatchRule::Lab, else the same band for each component
    std::int32_t background = 0; // the picture's commonest colour
    std::int32_t nearest = 0; // the colour (or the edge of one on the paper) that limits the tolerance
};

// The largest tolerance that keeps the target apart from the picture's other colours: the paper, the
// other curves' colours, every colour standing out in the picture (text, axes, a grid) and the
// anti-aliased edges of each on the paper. A pixel then matches only when it is nearer the target
// than any of those colours, in the rule's distance (ΔE 1976, or the largest component difference
// for the box). An edge, a line of mixes rather than a colour spread about its middle, is kept off by
// its own pixels instead: the box stops short of where the picture holds them in number and never
// reaches the edge, so a clean figure's letters and frame, drawn in few such pixels, leave a thin
// line more room. The curve's own anti-aliased edges, on the way to the paper, do not limit it.
// SeparationError when the target is the background's colour, another curve's, or lies on one of
// the picture's colours or their edges (a grey on black's edge to white paper).
FoundTolerance findTolerance(const Picture &picture, std::int32_t target, MatchRule rule,
    const std::vector<std::int32_t> &otherCurves = {}, const ScanRegion &region = {});

// The targets for the colour with the found tolerance under the rule.
ScanTargets targetsWith(std::int32_t colour, MatchRule rule, double tolerance);

} // namespace perimo
