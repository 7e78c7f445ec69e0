#include "state/app_providers.h"

#include "bridge/vpn_bridge.h"

Providers::Providers(Platform platform, QObject *parent)
    : QObject(parent)
    , _platform(platform)
{
}

VpnBridge *Providers::vpnBridgeProvider()
{
    if (!_vpnBridge)
        _vpnBridge = new VpnNativeBridge(_platform.messenger, this);
    return _vpnBridge;
}
