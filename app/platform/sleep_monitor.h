#pragma once

#include <QObject>
#include <memory>

// The system going to sleep and waking. Whoever must finish something before
// the system sleeps (stopping the tunnel, say) takes a hold when told that it
// goes to sleep and drops it when done; the system sleeps once the last hold
// is gone, or when it stops waiting by its own limit. A system that reports
// nothing never sleeps as far as the application knows.
class SleepMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Delays the coming sleep while any copy of it lives.
    using Hold = std::shared_ptr<void>;
    Hold holdSleep();

signals:
    void goingToSleep();
    void wokeUp();

protected:
    // Emits goingToSleep; the system may sleep once the holds taken by then
    // are gone.
    void _announceSleep();
    void _announceWake();
    // The last hold of a coming sleep is gone. A monitor that can delay the
    // system's sleep lets it go on now.
    virtual void _allowSleep() {}

private:
    void _dropHold();

    int _holds = 0;
    bool _sleepComing = false;
};

// The sleep and wake of the system this build runs on.
std::unique_ptr<SleepMonitor> makeSleepMonitor();
