#pragma once

#include "platform/sleep_monitor.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

// logind's PrepareForSleep on the system bus. While awake it keeps a delay
// lock on sleep, so that a sleep waits for the holds taken when it is
// announced (at most logind's InhibitDelayMaxSec); the lock is taken again on
// waking. Without a bus or without logind it reports nothing and says so once.
class LogindSleepMonitor final : public SleepMonitor {
    Q_OBJECT
public:
    explicit LogindSleepMonitor(QDBusConnection bus, QObject *parent = nullptr);

private slots:
    void _onPrepareForSleep(bool start);

private:
    void _takeDelayLock();
    void _allowSleep() override;
    void _tellUnavailable(const QString &message);

    QDBusConnection _bus;
    QDBusUnixFileDescriptor _delayLock;
    bool _lockRequested = false;
    bool _toldUnavailable = false;
};
