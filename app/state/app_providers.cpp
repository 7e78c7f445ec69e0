#include "state/app_providers.h"

#include "bridge/vpn_bridge.h"
#include "state/app_text_holder.h"
#include "state/effective_node_holder.h"
#include "state/locale_controller.h"
#include "state/selected_node_controller.h"
#include "state/settings_controller.h"
#include "state/smart_select_holder.h"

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

LocaleController *Providers::localeProvider()
{
    if (!_locale)
        _locale = new LocaleController(this);
    return _locale;
}

AppTextHolder *Providers::appTextProvider()
{
    if (!_appText)
        _appText = new AppTextHolder(localeProvider(), this);
    return _appText;
}

SelectedNodeController *Providers::selectedNodeCodeProvider()
{
    if (!_selectedNodeCode)
        _selectedNodeCode = new SelectedNodeController(_platform.preferences, this);
    return _selectedNodeCode;
}

EffectiveNodeHolder *Providers::effectiveNodeProvider()
{
    if (!_effectiveNode)
        _effectiveNode = new EffectiveNodeHolder(selectedNodeCodeProvider(), this);
    return _effectiveNode;
}

SmartSelectHolder *Providers::isSmartSelectProvider()
{
    if (!_isSmartSelect)
        _isSmartSelect = new SmartSelectHolder(selectedNodeCodeProvider(), this);
    return _isSmartSelect;
}

SettingsController *Providers::settingsProvider()
{
    if (!_settings)
        _settings = new SettingsController(_platform.preferences, _platform.loginItem,
                                           vpnBridgeProvider(), this);
    return _settings;
}

QString Providers::appVersionProvider() const
{
    return QStringLiteral("v") + _platform.packageVersion;
}
