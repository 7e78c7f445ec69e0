#pragma once

#include "util/clock.h"

#include <chrono>

// A clock that stands still until the test moves it. With a step set, every
// reading also moves it on by that step, so whatever times itself with this
// clock (a latency probe, say) measures a positive duration.
class ManualClock final : public Clock {
public:
    using Duration = TimePoint::duration;

    TimePoint now() const override
    {
        const TimePoint reading = _now;
        _now += _step;
        return reading;
    }

    void advance(Duration by) { _now += by; }
    void setStep(Duration step) { _step = step; }

private:
    // Far from zero, so that subtracting a limit never underflows.
    mutable TimePoint _now{std::chrono::hours(24)};
    Duration _step{0};
};
