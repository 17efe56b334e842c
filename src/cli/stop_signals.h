// Ending a run on SIGINT, SIGTERM or SIGHUP without leaving half-written temporaries behind.
#pragma once

namespace perimo {

// From now on SIGINT, SIGTERM and SIGHUP remove the temporaries of every output being written
// (abandonTemporaries) and end the process with 128 + the signal's number. Called before any other
// thread starts, as the signals are blocked in every thread and taken by a thread of their own, where
// a lock may be waited for as a signal handler may not.
void endOnStopSignals();

// Removes the temporaries of every output being written and ends the process with 128 + `signal`,
// as a stop signal does: for a standard output whose reader has gone (SIGPIPE, which
// endOnStopSignals turns into a failed write).
[[noreturn]] void endAsOnSignal(int signal);

} // namespace perimo
