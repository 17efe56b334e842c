// The job pool.
#include "cli/job_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace perimo {

int boundedJobs(int requested, unsigned cores, std::uint64_t availableBytes, std::uint64_t bytesPerPicture)
{
    // Raised to 1 before the cast, as a negative request turned unsigned would become a huge
    // count.
    std::uint64_t jobs = static_cast<std::uint64_t>(std::max(requested, 1));
    if (cores > 0)
        jobs = std::min<std::uint64_t>(jobs, cores);
    if (availableBytes > 0 && bytesPerPicture > 0)
        jobs = std::min(jobs, availableBytes / bytesPerPicture);
    // The division gives 0 when not even one picture fits, and one job runs all the same. With 8
    // asked for, 4 cores, and 1000 bytes for pictures of 300, the count goes 8, 4, 3.
    return static_cast<int>(std::max<std::uint64_t>(jobs, 1));
}

std::uint64_t availableMemory()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    const std::string key = "MemAvailable:";
    while (std::getline(meminfo, line))
        if (line.rfind(key, 0) == 0)
            return std::stoull(line.substr(key.size())) * 1024; // in kB
    return 0;
}

void runJobs(std::size_t count, int jobs, const std::function<void(std::size_t)> &work,
    const std::function<void(std::size_t)> &deliver)
{
    // A count of 0 gives 0 threads and falls into the plain loop, which then does nothing.
    const std::size_t threads = std::min(count, static_cast<std::size_t>(std::max(jobs, 1)));
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            work(i);
            deliver(i);
        }
        return;
    }
    std::atomic<std::size_t> next { 0 };
    std::mutex mutex;
    std::condition_variable doneChanged;
    std::vector<char> done(count, 0);
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            // The atomic increment hands each index to one worker only.
            for (std::size_t i = next++; i < count; i = next++) {
                work(i);
                {
                    // Set under the mutex, or the mark could fall between the waiter's test and
                    // its sleep and the wake-up be lost.
                    const std::lock_guard<std::mutex> lock(mutex);
                    done[i] = 1;
                }
                doneChanged.notify_one();
            }
        });
    }
    for (std::size_t i = 0; i < count; ++i) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Pictures finish in any order: a wake-up for a later one finds done[i] still 0 and
            // waits on.
            doneChanged.wait(lock, [&] { return done[i] != 0; });
        }
        // Outside the lock, so a slow delivery does not hold up workers marking theirs done.
        deliver(i);
    }
    for (std::thread &thread : pool)
        thread.join();
}

} // namespace perimo
