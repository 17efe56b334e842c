// A thread that waits for the stop signals and ends the run cleanly.
#include "cli/stop_signals.h"

#include "common/file_replace.h"

#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace perimo {

void endAsOnSignal(int signal)
{
    abandonTemporaries();
    ::_exit(128 + signal);
}

void endOnStopSignals()
{
    // A reader of the standard output that goes away (`| head`) would end the process at once,
    // whatever the jobs are writing; the write fails instead, and the run ends as on a signal.
    std::signal(SIGPIPE, SIG_IGN);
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
        endAsOnSignal(signal);
    }).detach();
}

} // namespace perimo
