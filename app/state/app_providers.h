#pragma once

#include "platform/platform.h"

#include <QObject>

class VpnBridge;

// Owns every app-wide state holder and creates each on first read. One per
// run in production; each test builds its own over fakes.
class Providers : public QObject {
    Q_OBJECT
public:
    explicit Providers(Platform platform, QObject *parent = nullptr);

    const Platform &platform() const { return _platform; }

    // The one bridge to the native VPN engine, kept for the life of the Providers.
    VpnBridge *vpnBridgeProvider();

private:
    Platform _platform;
    VpnBridge *_vpnBridge = nullptr;
};
