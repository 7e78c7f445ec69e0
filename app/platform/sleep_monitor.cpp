#include "platform/sleep_monitor.h"

#include <QPointer>

SleepMonitor::Hold SleepMonitor::holdSleep()
{
    ++_holds;
    // Points at the monitor, so that a hold tests true; never owns it.
    return Hold(static_cast<void *>(this), [monitor = QPointer(this)](void *) {
        if (monitor)
            monitor->_dropHold();
    });
}

void SleepMonitor::_announceSleep()
{
    _sleepComing = true;
    // Held across the signal, so that a handler that takes and drops a hold
    // at once does not let the sleep go before the others took theirs.
    const Hold announcing = holdSleep();
    emit goingToSleep();
}

void SleepMonitor::_announceWake()
{
    _sleepComing = false;
    emit wokeUp();
}

void SleepMonitor::_dropHold()
{
    if (--_holds > 0 || !_sleepComing)
        return;
    _sleepComing = false;
    _allowSleep();
}
