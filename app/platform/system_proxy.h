#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

// Where the engine listens on this machine while connected.
struct ProxyEndpoints {
    QString host;
    quint16 socksPort = 0;
    quint16 httpPort = 0;

    bool operator==(const ProxyEndpoints &) const = default;
};

// The desktop's proxy settings, pointed at the engine while connected and put
// back afterwards. What they held before is kept in a note on disk until it is
// put back, so that a crash never leaves them pointing at a dead port: the next
// start's restore() finds the note. Every call is synchronous and ends before
// it returns; it never touches the settings of another user.
class SystemProxy {
public:
    virtual ~SystemProxy() = default;

    // Points the settings at endpoints. The first time, the settings as they are
    // go into the note before anything changes; with a note already there (a
    // reconnect) it only re-points them. False when it could not; then nothing
    // is left changed.
    virtual bool apply(const ProxyEndpoints &endpoints) = 0;
    // Puts back what the note holds and removes it; true and nothing done when
    // there is no note. When the settings no longer point where we set them,
    // the user chose anew meanwhile: the note is dropped and their choice kept.
    virtual bool restore() = 0;
    // Whether a note is there, that is, the settings are ours.
    virtual bool applied() const = 0;
    // For the log, such as "GNOME".
    virtual QString name() const = 0;
};

// The proxy settings of the desktop this build runs on (Linux only for now).
std::unique_ptr<SystemProxy> makeSystemProxy();
