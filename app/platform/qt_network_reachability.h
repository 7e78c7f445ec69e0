#pragma once

#include "platform/network_reachability.h"

#include <QNetworkInformation>

// Qt's network information (NetworkManager or GLib's monitor on Linux, the
// system's reachability on macOS), loaded by the reachability feature. With
// no backend it stays reachable and says so once.
//
// The backend is loaded when first asked or listened to, not at start: it
// costs milliseconds and a few MiB that the first frame has no use for.
class QtNetworkReachability final : public NetworkReachability {
    Q_OBJECT
public:
    explicit QtNetworkReachability(QObject *parent = nullptr);

    bool reachable() const override;

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    void _load();
    void _set(QNetworkInformation::Reachability reachability);

    bool _loaded = false;
    bool _reachable = true;
};
