// Error trapping for window handlers: no exception ever reaches Qt's event loop.
#pragma once

#include "common/work_progress.h"
#include "ui/qt_prompts.h"

#include <utility>

namespace perimo {

// Runs body; on any exception shows `message` and returns false.
template <typename Body> bool trap(Prompts &prompts, const QString &message, Body &&body)
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        prompts.message(message);
        return false;
    }
}

enum class TrapEnd { Done, Stopped, Failed };

// Runs body, which the user may stop (WorkStopped): a stop ends it without a word, for the caller
// to tell; any other exception shows `message`.
template <typename Body> TrapEnd trapStoppable(Prompts &prompts, const QString &message, Body &&body)
{
    try {
        std::forward<Body>(body)();
        return TrapEnd::Done;
    } catch (const WorkStopped &) {
        return TrapEnd::Stopped;
    } catch (...) {
        prompts.message(message);
        return TrapEnd::Failed;
    }
}

// Runs body; on any exception ends without a word and returns false.
template <typename Body> bool trapSilently(Body &&body)
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace perimo
