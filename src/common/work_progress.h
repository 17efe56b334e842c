// How a long piece of the core's work tells how far it has come, and hears that it should stop.
#pragma once

#include <functional>
#include <utility>

namespace perimo {

// Thrown when the one waiting for the work asked it to stop: no failure, and no result.
struct WorkStopped
{
};

class WorkProgress
{
public:
    // No one waiting: the work goes on to its end untold.
    WorkProgress() = default;
    // `tell` hears the share of the work done (0 to 1) and answers false to stop it.
    explicit WorkProgress(std::function<bool(double done)> tell)
        : m_tell(std::move(tell))
    { }

    // The work has come to `done` of this part; throws WorkStopped when it is to stop. Called often
    // (a picture row, a column), so the one waiting decides how seldom to act on it.
    void at(double done) const
    {
        if (m_tell && !m_tell(m_from + done * (m_to - m_from)))
            throw WorkStopped {};
    }

    // A part of this work: its own 0 to 1 told as `from` to `to` of this one.
    WorkProgress part(double from, double to) const
    {
        WorkProgress inner = *this;
        inner.m_from = m_from + from * (m_to - m_from);
        inner.m_to = m_from + to * (m_to - m_from);
        return inner;
    }

private:
    std::function<bool(double)> m_tell;
    double m_from = 0;
    double m_to = 1;
};

} // namespace perimo
