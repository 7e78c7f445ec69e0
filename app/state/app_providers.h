#pragma once

#include "platform/platform.h"

#include <QObject>

class AppTextHolder;
class EffectiveNodeHolder;
class LocaleController;
class SelectedNodeController;
class SettingsController;
class SmartSelectHolder;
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

    // The language of this run (Chinese at every start) and its text table.
    LocaleController *localeProvider();
    AppTextHolder *appTextProvider();

    // The selected node code, the node a connection would use now, and
    // whether smart select is on. The catalogue feeds the effective node its
    // list through EffectiveNodeHolder::setNodes.
    SelectedNodeController *selectedNodeCodeProvider();
    EffectiveNodeHolder *effectiveNodeProvider();
    SmartSelectHolder *isSmartSelectProvider();

    // The user settings; the first read loads them and applies the login
    // item and the kill switch.
    SettingsController *settingsProvider();
    // "v" followed by the package version.
    QString appVersionProvider() const;

private:
    Platform _platform;
    VpnBridge *_vpnBridge = nullptr;
    LocaleController *_locale = nullptr;
    AppTextHolder *_appText = nullptr;
    SelectedNodeController *_selectedNodeCode = nullptr;
    EffectiveNodeHolder *_effectiveNode = nullptr;
    SmartSelectHolder *_isSmartSelect = nullptr;
    SettingsController *_settings = nullptr;
};
