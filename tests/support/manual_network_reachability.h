#pragma once

#include "platform/network_reachability.h"

// A network for tests, there or gone as the test says; there at first.
class ManualNetworkReachability final : public NetworkReachability {
    Q_OBJECT
public:
    using NetworkReachability::NetworkReachability;

    bool reachable() const override { return _reachable; }

    void setReachable(bool reachable)
    {
        if (reachable == _reachable)
            return;
        _reachable = reachable;
        emit reachableChanged(reachable);
    }

private:
    bool _reachable = true;
};
