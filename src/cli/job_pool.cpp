// The job pool.
#include "cli/job_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace perimo {

void runJobs(std::size_t count, int jobs, const std::function<void(std::size_t)> &work,
    const std::function<void(std::size_t)> &deliver)
{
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
            for (std::size_t i = next++; i < count; i = next++) {
                work(i);
                {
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
            doneChanged.wait(lock, [&] { return done[i] != 0; });
        }
        deliver(i);
    }
    for (std::thread &thread : pool)
        thread.join();
}

} // namespace perimo
