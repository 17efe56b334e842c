// The command line's job pool: independent pictures digitised on several threads, delivered in order.
#pragma once

#include <cstddef>
#include <functional>

namespace perimo {

// Runs work(0) ... work(count - 1) on up to `jobs` threads (the calling thread alone when jobs is 1)
// and calls deliver(i) on the calling thread for each i in increasing order, as soon as work(i) and
// every earlier one have returned. work runs concurrently with other work calls; deliver never runs
// concurrently with itself. Neither may throw.
void runJobs(std::size_t count, int jobs, const std::function<void(std::size_t)> &work,
    const std::function<void(std::size_t)> &deliver);

} // namespace perimo
