#pragma once

#include <QObject>
#include <memory>

// Whether the system has a network at all. Only a definite "no network"
// counts as unreachable: a network that reaches no further than the local
// one may still carry the tunnel (a connectivity check can be blocked where a
// VPN is needed most), and a system that cannot tell counts as reachable.
class NetworkReachability : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool reachable() const = 0;

signals:
    // Emitted on every change of reachable(), with the new value.
    void reachableChanged(bool reachable);
};

// The reachability of the system this build runs on, followed from here on.
std::unique_ptr<NetworkReachability> makeNetworkReachability();
