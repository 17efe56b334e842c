// The least-cost pairing of tracks with runs, against trying every pairing.
#include "trace/min_cost_assignment.h"

#include <gtest/gtest.h>
#include <random>

namespace perimo {
namespace {

// The cost of a pairing as the method counts it: the pairs, plus `alone` for each row and column
// without a partner.
double totalCost(const std::vector<std::vector<double>> &costs, const std::vector<int> &pairing, double alone)
{
    const std::size_t columns = costs.empty() ? 0 : costs.front().size();
    std::vector<bool> used(columns, false);
    double total = 0;
    for (std::size_t i = 0; i < costs.size(); ++i) {
        if (pairing[i] < 0) {
            total += alone;
            continue;
        }
        used[static_cast<std::size_t>(pairing[i])] = true;
        total += costs[i][static_cast<std::size_t>(pairing[i])];
    }
    for (const bool u : used)
        total += u ? 0 : alone;
    return total;
}

// Every pairing, each row taking an unused column or none.
double cheapest(const std::vector<std::vector<double>> &costs, std::size_t row, std::vector<int> &pairing,
    std::vector<bool> &used, double alone)
{
    if (row == costs.size())
        return totalCost(costs, pairing, alone);
    pairing[row] = -1;
    double best = cheapest(costs, row + 1, pairing, used, alone);
    for (std::size_t j = 0; j < used.size(); ++j) {
        if (used[j] || costs[row][j] == kForbidden)
            continue;
        used[j] = true;
        pairing[row] = static_cast<int>(j);
        best = std::min(best, cheapest(costs, row + 1, pairing, used, alone));
        used[j] = false;
    }
    pairing[row] = -1;
    return best;
}

TEST(MinCostAssignment, TheCheapestPairingWhereTakingTheNearestFirstIsNot)
{
    // Row 0 is nearest column 0, but giving it column 1 lets row 1 have column 0.
    const std::vector<std::vector<double>> costs { { 1, 2 }, { 1.5, kForbidden } };
    EXPECT_EQ(minCostAssignment(costs, 50), (std::vector<int> { 1, 0 }));
    // A pair dearer than leaving both alone is not made.
    EXPECT_EQ(minCostAssignment({ { 120 } }, 50), (std::vector<int> { -1 }));
    EXPECT_EQ(minCostAssignment({ { kForbidden, kForbidden } }, 50), (std::vector<int> { -1 }));
    EXPECT_TRUE(minCostAssignment({}, 50).empty());
    // More rows than columns: the one whose pair costs most is left.
    EXPECT_EQ(minCostAssignment({ { 3 }, { 1 }, { 2 } }, 50), (std::vector<int> { -1, 0, -1 }));
}

TEST(MinCostAssignment, MatchesTryingEveryPairingOnRandomProblems)
{
    std::mt19937 random(22);
    std::uniform_int_distribution<int> size(1, 5);
    std::uniform_real_distribution<double> cost(0, 120);
    // Dense problems, and sparse ones where most rows and columns have one partner or none (the
    // trace's usual column), some of whose pairs cost exactly as much as leaving both alone.
    for (int trial = 0; trial < 800; ++trial) {
        const bool sparse = trial % 2 == 1;
        const auto rows = static_cast<std::size_t>(size(random));
        const auto columns = static_cast<std::size_t>(size(random));
        std::vector<std::vector<double>> costs(rows, std::vector<double>(columns));
        for (auto &row : costs)
            for (double &c : row)
                if (!sparse)
                    c = cost(random) > 90 ? kForbidden : cost(random);
                else
                    c = cost(random) > 24 ? kForbidden : cost(random) > 100 ? 100 : cost(random);
        const std::vector<int> pairing = minCostAssignment(costs, 50);
        ASSERT_EQ(pairing.size(), rows);
        std::vector<bool> used(columns, false);
        for (const int j : pairing) {
            if (j < 0)
                continue;
            ASSERT_FALSE(used[static_cast<std::size_t>(j)]) << "trial " << trial;
            used[static_cast<std::size_t>(j)] = true;
        }
        std::vector<int> scratch(rows, -1);
        std::vector<bool> scratchUsed(columns, false);
        EXPECT_NEAR(totalCost(costs, pairing, 50), cheapest(costs, 0, scratch, scratchUsed, 50), 1e-9)
            << "trial " << trial;
    }
}

} // namespace
} // namespace perimo
