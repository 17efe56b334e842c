// The Hungarian method on the square problem that adds a way to leave each row and column alone.
#include "trace/min_cost_assignment.h"

#include <algorithm>

namespace perimo {

namespace {

// Where no row and no column has two allowed partners, each allowed pair is a problem of its own: it
// is made when it costs less than leaving both alone. (Most of a trace's columns are so: each curve's
// one track meets its one run.) False where that does not hold, or where a pair costs exactly as much
// as leaving both alone, which the full method settles.
bool pairsApart(
    const double *costs, std::size_t rows, std::size_t columns, double alone, std::vector<int> &pairing)
{
    const auto allowed = [&](std::size_t i, std::size_t j) { return costs[i * columns + j] != kForbidden; };
    for (std::size_t j = 0; j < columns; ++j) {
        bool taken = false;
        for (std::size_t i = 0; i < rows; ++i)
            if (allowed(i, j)) {
                if (taken)
                    return false;
                taken = true;
            }
    }
    pairing.assign(rows, -1);
    for (std::size_t i = 0; i < rows; ++i) {
        bool taken = false;
        for (std::size_t j = 0; j < columns; ++j) {
            if (!allowed(i, j))
                continue;
            const double c = costs[i * columns + j];
            if (taken || !(c < 2 * alone || c > 2 * alone))
                return false;
            taken = true;
            if (c < 2 * alone)
                pairing[i] = static_cast<int>(j);
        }
    }
    return true;
}

} // namespace

std::vector<int> minCostAssignment(const std::vector<std::vector<double>> &costs, double alone)
{
    const std::size_t rows = costs.size();
    const std::size_t columns = rows == 0 ? 0 : costs.front().size();
    std::vector<double> flat;
    flat.reserve(rows * columns);
    for (const auto &row : costs)
        flat.insert(flat.end(), row.begin(), row.end());
    std::vector<int> pairing;
    minCostAssignment(flat.data(), rows, columns, alone, pairing);
    return pairing;
}

void minCostAssignment(
    const double *costs, std::size_t rows, std::size_t columns, double alone, std::vector<int> &pairing)
{
    if (rows == 0) {
        pairing.clear();
        return;
    }
    if (pairsApart(costs, rows, columns, alone, pairing))
        return;
    // Rows 0..rows-1 are the real rows, then one stand-in per real column (its "alone"); columns
    // 0..columns-1 the real ones, then one stand-in per real row. Stand-in meets stand-in at no cost.
    const std::size_t n = rows + columns;
    // Larger than any allowed choice, so a forbidden pair is taken only when nothing else is left,
    // which the stand-ins never allow.
    double largest = 2 * alone;
    for (std::size_t k = 0; k < rows * columns; ++k)
        if (costs[k] != kForbidden)
            largest = std::max(largest, costs[k]);
    const double forbidden = 4 * (largest + 1) * static_cast<double>(n);
    const auto cost = [&](std::size_t i, std::size_t j) {
        if (i < rows && j < columns)
            return costs[i * columns + j] == kForbidden ? forbidden : costs[i * columns + j];
        if (i < rows)
            return j - columns == i ? alone : forbidden;
        if (j < columns)
            return i - rows == j ? alone : forbidden;
        return 0.0;
    };
    // Potentials u (rows) and v (columns), 1-based with 0 the free slot, as the method is usually
    // written.
    std::vector<double> u(n + 1, 0), v(n + 1, 0), least(n + 1);
    std::vector<std::size_t> rowOf(n + 1, 0), way(n + 1, 0);
    std::vector<char> used(n + 1);
    for (std::size_t i = 1; i <= n; ++i) {
        rowOf[0] = i;
        std::size_t j0 = 0;
        std::fill(least.begin(), least.end(), std::numeric_limits<double>::infinity());
        std::fill(used.begin(), used.end(), char { 0 });
        do {
            used[j0] = 1;
            const std::size_t i0 = rowOf[j0];
            double delta = std::numeric_limits<double>::infinity();
            std::size_t j1 = 0;
            for (std::size_t j = 1; j <= n; ++j) {
                if (used[j])
                    continue;
                const double reduced = cost(i0 - 1, j - 1) - u[i0] - v[j];
                if (reduced < least[j]) {
                    least[j] = reduced;
                    way[j] = j0;
                }
                if (least[j] < delta) {
                    delta = least[j];
                    j1 = j;
                }
            }
            for (std::size_t j = 0; j <= n; ++j) {
                if (used[j]) {
                    u[rowOf[j]] += delta;
                    v[j] -= delta;
                } else {
                    least[j] -= delta;
                }
            }
            j0 = j1;
        } while (rowOf[j0] != 0);
        do {
            const std::size_t j1 = way[j0];
            rowOf[j0] = rowOf[j1];
            j0 = j1;
        } while (j0 != 0);
    }
    pairing.assign(rows, -1);
    for (std::size_t j = 1; j <= columns; ++j) {
        const std::size_t i = rowOf[j];
        if (i >= 1 && i <= rows && costs[(i - 1) * columns + (j - 1)] != kForbidden)
            pairing[i - 1] = static_cast<int>(j - 1);
    }
}

} // namespace perimo
