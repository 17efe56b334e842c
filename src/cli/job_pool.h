// The command line's job pool: independent pictures digitised on several threads, delivered in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace perimo {

// Runs work(0) ... work(count - 1) on up to `jobs` threads (the calling thread alone when jobs is 1)
// and calls deliver(i) on the calling thread for each i in increasing order, as soon as work(i) and
// every earlier one have returned. work runs concurrently with other work calls; deliver never runs
// concurrently with itself. Neither may throw.
// The jobs a run uses: no more than asked for, than the machine has cores, nor than the memory
// available holds pictures of `bytesPerPicture` at once; at least one. A count of 0 (cores or
// memory unknown) sets no bound.
int boundedJobs(int requested, unsigned cores, std::uint64_t availableBytes, std::uint64_t bytesPerPicture);

// The memory the system could give this process now without swapping, from /proc/meminfo; 0 when
// unknown.
std::uint64_t availableMemory();

void runJobs(std::size_t count, int jobs, const std::function<void(std::size_t)> &work,
    const std::function<void(std::size_t)> &deliver);

} // namespace perimo
