// The assignment of tracks to a column's runs that costs least in all (the Hungarian method).
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

namespace perimo {

// A pairing that may not be made.
inline constexpr double kForbidden = std::numeric_limits<double>::infinity();

// costs[i][j] is the cost of giving column j to row i (kForbidden when not allowed); every row has
// the same number of entries. Each row gets at most one column and each column at most one row; a
// row or column left alone costs `alone`. The result holds each row's column, or -1 when it is left
// alone. The pairs chosen cost least in all, never a blend of two.
std::vector<int> minCostAssignment(const std::vector<std::vector<double>> &costs, double alone);

// The same on `rows` × `columns` costs stored row after row, the result written to `pairing`, so a
// caller that pairs column after column reuses its storage.
void minCostAssignment(
    const double *costs, std::size_t rows, std::size_t columns, double alone, std::vector<int> &pairing);

} // namespace perimo
