// Figures rendered by other plotting programs (matplotlib, gnuplot) from known functions, with the
// truth their own data-to-pixel transforms give: bench/figures/render.py draws them into
// bench/figures/rendered/. The trace and marker benchmarks score them as categories of their own,
// so that a plotter's habits (its anti-aliasing, joins, caps, markers, fonts, legends and grids) are
// not the painter's that draws every other figure of the benchmarks.
#pragma once

#include "image/picture.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace perimo::rendered {

struct Curve
{
    std::string label;
    int r = 0, g = 0, b = 0; // the colour drawn
    double line = 0; // the pen's width (0: symbols only)
    std::string style; // "-", "--", ":", "-." or "" (no line)
    std::string marker; // "o", "s", "^", "x", "+", "D" or ""
    double markerPx = 0; // the symbol's drawn size in pixels
    bool errorbars = false;
    std::vector<QPointF> path; // the drawn line's vertices, picture pixels (pixel centres on whole numbers)
    std::vector<QPointF> markers; // the symbols' centres
};

struct Figure
{
    std::string file, category, renderer;
    int quality = 0; // of a JPEG copy; 0 for the PNG
    QRectF plot; // the axes' frame
    std::vector<QRectF> hidden; // legend boxes painted over the curves
    std::vector<Curve> curves;
    std::shared_ptr<const Picture> picture; // read by the program's own loader, as a user opens it
    QImage image;
};

// The set, from the folder PERIMO_RENDERED_FIGURES names, or else the source tree's (the benchmarks
// never run as tests). Empty, with a line on stderr saying why, when the folder or its truth.json
// cannot be read.
std::vector<Figure> loadFigures();

// The eyedropper's colour: the commonest inked colour on the drawn path (a symbol's middle where the
// curve has symbols, else the line's centre), away from the boxes painted over it. Inked is away
// from the paper (the frame's commonest colour, white or a style's grey), not only from white.
std::int32_t eyedropper(const Figure &figure, const Curve &curve);

// The distance from a point to a polyline (to its nearest vertex when it has one).
double distanceTo(const std::vector<QPointF> &polyline, double x, double y);

// The columns where the curve's line shows: its path walked a quarter pixel at a time, inside the
// frame and outside the hidden boxes; symbols only: every column a symbol covers.
std::vector<bool> shownColumns(const Figure &figure, const Curve &curve);

// Of the columns where the curve shows (`shows`, from shownColumns), how many there are and how
// many hold a point of a method's output (its column rounded).
struct Coverage
{
    long columns = 0, covered = 0;
};
Coverage coverage(const std::vector<bool> &shows, const std::vector<double> &pointColumns);

// The curve a method's output is measured against: the drawn path, or the symbols' centres joined.
const std::vector<QPointF> &reference(const Curve &curve);

} // namespace perimo::rendered
