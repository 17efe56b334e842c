// A thread that waits for the stop signals and ends the run cleanly.
#include "cli/stop_signals.h"

#include "common/file_replace.h"

#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace perimo {

void endOnStopSignals()
{
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaddset(&stops, signal);
    // Threads made later inherit the mask, so only the waiting thread ever takes these signals.
    if (::pthread_sigmask(SIG_BLOCK, &stops, nullptr) != 0)
        return;
    std::thread([stops] {
        int signal = 0;
        while (::sigwait(&stops, &signal) != 0) { }
        abandonTemporaries();
        ::_exit(128 + signal);
    }).detach();
}

} // namespace perimo
