// Small numbers the tracks and the dash chains share: a pixel's spread, the median, and the
// least-squares solve of a polynomial of two or three terms.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace perimo {

// A uniform spread over one pixel.
inline const double kQuantum = 1.0 / std::sqrt(12.0);

// The middle value (the upper of the two middle ones for an even count).
inline double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Solves the normal equations of a least-squares fit of `terms` (2 or 3) terms in place: `a` holds
// the sums of the basis's products in its first three columns and, after them, one column of sums
// for each of `Sides` quantities fitted at once; `coefficient[s]` gets quantity s's. Gaussian
// elimination, the basis being independent for distinct abscissas.
template <int Sides> void solveNormal(double (&a)[3][3 + Sides], int terms, double (&coefficient)[Sides][3])
{
    for (int i = 0; i < terms; ++i)
        for (int k = i + 1; k < terms; ++k) {
            const double f = a[k][i] / a[i][i];
            for (int j = i; j < 3 + Sides; ++j)
                a[k][j] -= f * a[i][j];
        }
    for (int s = 0; s < Sides; ++s)
        for (int i = terms - 1; i >= 0; --i) {
            double sum = a[i][3 + s];
            for (int j = i + 1; j < terms; ++j)
                sum -= a[i][j] * coefficient[s][j];
            coefficient[s][i] = sum / a[i][i];
        }
}

} // namespace perimo
