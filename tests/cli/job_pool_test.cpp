// The job pool: every job run once, results delivered in order whatever order the jobs end in.
#include "cli/job_pool.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace perimo {
namespace {

TEST(JobPool, DeliversInOrderOnTheCallingThread)
{
    for (const int jobs : { 1, 3, 16 }) {
        constexpr std::size_t kCount = 40;
        std::vector<int> runs(kCount, 0);
        std::vector<std::size_t> delivered;
        const std::thread::id caller = std::this_thread::get_id();
        runJobs(
            kCount, jobs,
            [&](std::size_t i) {
                // Early jobs take longest, so later ones finish first.
                if (i < 4)
                    std::this_thread::yield();
                ++runs[i];
            },
            [&](std::size_t i) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                EXPECT_EQ(runs[i], 1);
                delivered.push_back(i);
            });
        std::vector<std::size_t> expected(kCount);
        for (std::size_t i = 0; i < kCount; ++i)
            expected[i] = i;
        EXPECT_EQ(delivered, expected) << jobs;
        EXPECT_EQ(runs, std::vector<int>(kCount, 1)) << jobs;
    }
}

TEST(JobPool, NothingToDoDeliversNothing)
{
    int calls = 0;
    runJobs(
        0, 4, [&](std::size_t) { ++calls; }, [&](std::size_t) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(JobPool, JobsAreBoundByCoresAndMemory)
{
    constexpr std::uint64_t kGiB = std::uint64_t { 1 } << 30;
    struct Case
    {
        int requested;
        unsigned cores;
        std::uint64_t available;
        std::uint64_t perPicture;
        int jobs;
    };
    const Case cases[] = {
        { 100000, 4, 8 * kGiB, 48 << 20, 4 }, // cores bind
        { 100000, 64, kGiB, 48 << 20, 21 }, // memory binds
        { 3, 64, 64 * kGiB, 48 << 20, 3 }, // as asked
        { 8, 8, 100 << 20, kGiB, 1 }, // one picture is always read, however large
        { 8, 0, 0, 0, 8 }, // nothing known: as asked
    };
    for (const Case &c : cases)
        EXPECT_EQ(boundedJobs(c.requested, c.cores, c.available, c.perPicture), c.jobs)
            << c.requested << " " << c.cores << " " << c.available;
    EXPECT_GT(availableMemory(), 0u);
}

} // namespace
} // namespace perimo
