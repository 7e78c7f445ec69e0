#pragma once

#include "platform/sleep_monitor.h"

// The workspace's will-sleep and did-wake notifications. macOS waits for the
// observers to return, not for holds: a sleep is never delayed here.
class MacSleepMonitor final : public SleepMonitor {
    Q_OBJECT
public:
    explicit MacSleepMonitor(QObject *parent = nullptr);
    ~MacSleepMonitor() override;

private:
    // The two notification observers, retained.
    void *_willSleep = nullptr;
    void *_didWake = nullptr;
};
