// Axes found by themselves: the frame or axis lines, their tick marks and the tick labels read by
// OCR, fitted into the four reference points a calibration needs.
#pragma once

#include "axes/robust_fit.h"
#include "common/errors.h"
#include "common/work_progress.h"
#include "convert/reference_calibration.h"
#include "image/picture.h"

#include <string>
#include <vector>

namespace perimo {

struct PixelBox
{
    int left = 0;
    int top = 0;
    int right = 0; // inclusive
    int bottom = 0; // inclusive
};

// A tick label as read: where it stands, its text, its value, and where along the axis it counts.
struct FoundLabel
{
    PixelBox box;
    std::string text; // the base text, then "^" and the raised text when there is one
    std::optional<double> value; // nothing when the text is no number
    double pixel = 0; // the column (x axis) or row (y axis) of its tick, or of its middle
    bool onTick = false;
    bool inlier = false; // agrees with the axis's fit
    float confidence = 0; // Tesseract's, 0 to 100
};

struct FoundAxis
{
    double line = 0; // the row of the x axis, the column of the y axis (the line's middle)
    double start = 0; // the line's first and last column (x) or row (y)
    double end = 0;
    std::vector<double> ticks; // their middles along the axis
    std::vector<FoundLabel> labels;
    AxisFit fit;
};

struct FoundAxes
{
    ReferencePoints points; // X1, X2 the outermost labels agreeing on the x axis; Y1, Y2 on the y axis
    FoundAxis x;
    FoundAxis y;
    double residualPx = 0; // the largest distance of an agreeing label's tick from its axis's fit
};

enum class AxisProblem {
    NoXAxis, // no long horizontal line
    NoYAxis, // no long vertical line
    FewXLabels, // fewer than two x labels agree
    FewYLabels,
    NoOcr, // the OCR module, Tesseract or its English data is missing
};

struct AxisFindingError : Error
{
    // `reason` is a text marked for translation, as Error's; `subject` what it is about (the OCR
    // module that did not load), if anything.
    AxisFindingError(AxisProblem p, std::size_t labelsRead, const char *reason, std::string subject = {})
        : Error(reason, std::move(subject))
        , problem(p)
        , labels(labelsRead)
    { }
    AxisProblem problem;
    std::size_t labels; // the labels read as numbers on the axis concerned
};

// Finds the axes of a graph drawn upright (axis lines along the picture's rows and columns): the
// lowest long horizontal line and the leftmost long vertical line that meet it, the ticks along
// them, and the labels below the x axis and left of the y axis. Throws AxisFindingError saying what
// is missing when an axis has fewer than two labels that agree with one linear or logarithmic fit.
// Tells `progress` how far it has come, most of it label by label (WorkStopped when told to stop).
FoundAxes findAxes(const Picture &picture, const WorkProgress &progress = {});

} // namespace perimo
