/*
 * Backs Clock::system() with one function-static clock over std::chrono::steady_clock.
 */
#include "util/clock.h"

namespace {

class SteadyClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

} // namespace

const Clock &Clock::system()
{
    static const SteadyClock clock;
    return clock;
}
