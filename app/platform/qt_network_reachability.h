#pragma once

#include "platform/network_reachability.h"

#include <QNetworkInformation>

// Qt's network information (NetworkManager or GLib's monitor on Linux, the
// system's reachability on macOS), loaded by the reachability feature. With
// no backend it stays reachable and says so once.
class QtNetworkReachability final : public NetworkReachability {
    Q_OBJECT
public:
    explicit QtNetworkReachability(QObject *parent = nullptr);

    bool reachable() const override { return _reachable; }

private:
    void _set(QNetworkInformation::Reachability reachability);

    bool _reachable = true;
};
