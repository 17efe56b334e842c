// Error trapping for window handlers: no exception ever reaches Qt's event loop.
#pragma once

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
