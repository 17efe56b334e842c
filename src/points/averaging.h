// Column averaging: the point table collapsed to one mean height per run of equal x (kekka).
#pragma once

#include "points/point_table.h"

#include <vector>

namespace perimo {

// One row of the averaged table: the run's x and the mean of its y values, in twips until the
// calibration dialog converts them.
struct KekkaRow
{
    double x = 0;
    double y = 0;

    bool operator==(const KekkaRow &) const = default;
};

// The averaged table, row i of the program's tables at index i - 1; k is its size.
using Kekka = std::vector<KekkaRow>;

// Runs of consecutive rows with the same x text become one row each, in the order the runs start:
// x is the run's first x text as a whole number (halves to even), y the mean of the run's y values.
// Throws ConversionError for a cell that is not a number, OverflowError for an x outside 32 bits or
// a y sum outside double range, RangeError for a table with fewer than two columns.
Kekka avgPoints(const PointTable &table);

} // namespace perimo
