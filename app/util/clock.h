#pragma once

#include <chrono>

// Monotonic "now" for everything that measures or compares moments. The
// system clock serves production; tests hand in a clock they move themselves.
class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;

    // The steady clock of the machine, alive for the whole process.
    static const Clock &system();
};
