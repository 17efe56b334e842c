// The runs of matching pixels in each picture column, for every curve of a trace in one pass.
#pragma once

#include "common/work_progress.h"
#include "image/picture.h"
#include "scan/colour_scan.h"
#include "scan/scan_region.h"

#include <cstdint>
#include <vector>

namespace perimo {

// One unbroken stretch of matching pixels down a picture column.
struct ColumnRun
{
    int column = 0;
    int top = 0; // first row, from the top
    int bottom = 0; // last row, inclusive
    // The line's centre: the rows weighted by how much of each pixel the line covers, so an
    // anti-aliased edge moves it by a fraction of a pixel. Pixel centres are whole numbers.
    double centre = 0;

    int length() const { return bottom - top + 1; }
};

// A curve's runs, column by column from the left and down each column from the top.
using CurveRuns = std::vector<ColumnRun>;

// Every curve's runs, tested with the scan's own pixel test (the targets' tolerance bands) on every
// picture pixel the region allows; a pixel in the bands of several curves (of one pass of eight)
// belongs to the one whose target it is nearest, so two near colours keep apart. The picture is read
// once, row by row, whatever the number of curves, each row told to `progress`.
std::vector<CurveRuns> findColumnRuns(const Picture &picture, const std::vector<ScanTargets> &curves,
    const ScanRegion &region = {}, const WorkProgress &progress = {});

} // namespace perimo
