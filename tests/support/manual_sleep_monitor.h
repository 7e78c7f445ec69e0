#pragma once

#include "platform/sleep_monitor.h"

// Sleep and wake for tests, announced by the test itself; counts the sleeps
// the holders let go on.
class ManualSleepMonitor final : public SleepMonitor {
    Q_OBJECT
public:
    using SleepMonitor::SleepMonitor;

    void sleep() { _announceSleep(); }
    void wake() { _announceWake(); }

    int sleepsAllowed = 0;

private:
    void _allowSleep() override { ++sleepsAllowed; }
};
