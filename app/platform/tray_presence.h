#pragma once

#include <QObject>
#include <memory>

// Whether the desktop has a tray that takes the app's icon, and the moment
// one appears (a panel that starts after the app, as at log-in). The icon is
// made only once a tray is there: on Linux Qt chooses the tray protocol once
// per process, when the first icon is made or the first asks whether a tray
// exists, so asking before the panel runs would rule the panel out for the
// whole run.
class TrayPresence : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A tray has been seen; once true it stays true.
    virtual bool present() const = 0;

signals:
    // Emitted once, when present() becomes true.
    void appeared();
};

// The tray of the desktop this build runs on, looked for now and watched
// from here on.
std::unique_ptr<TrayPresence> makeTrayPresence();
