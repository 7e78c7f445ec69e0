#include "state/settings_controller.h"

#include "bridge/log.h"
#include "bridge/vpn_bridge.h"
#include "platform/login_item.h"
#include "platform/preferences.h"

#include <QPointer>

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The engine's answer is not awaited and its failure does not matter.
QCoro::Task<> sendKillSwitch(QPointer<VpnBridge> bridge, bool enabled)
{
    try {
        co_await bridge->setKillSwitch(enabled);
    } catch (...) {
    }
}

} // namespace

SettingsController::SettingsController(Preferences *preferences, LoginItem *loginItem,
                                       VpnBridge *bridge, QObject *parent)
    : QObject(parent)
    , _preferences(preferences)
    , _loginItem(loginItem)
    , _bridge(bridge)
{
    _load();
}

void SettingsController::_load()
{
    AppSettings loaded;
    if (_preferences) {
        loaded.autostart = _preferences->boolValue(autostartKey).value_or(loaded.autostart);
        loaded.autoConnect = _preferences->boolValue(autoConnectKey).value_or(loaded.autoConnect);
        loaded.smartRoute = _preferences->boolValue(smartRouteKey).value_or(loaded.smartRoute);
        loaded.killSwitch = _preferences->boolValue(killSwitchKey).value_or(loaded.killSwitch);
    }
    loaded.loaded = true;
    _setState(loaded);
    logLine(QStringLiteral("Settings"),
            QStringLiteral("loaded autoConnect=%1 autostart=%2")
                .arg(boolText(loaded.autoConnect), boolText(loaded.autostart)));
    _applyKillSwitch(loaded.killSwitch);
    _applyAutostart(loaded.autostart);
}

void SettingsController::setAutostart(bool enabled)
{
    if (_change(&AppSettings::autostart, autostartKey, enabled))
        _applyAutostart(enabled);
}

void SettingsController::setAutoConnect(bool enabled)
{
    if (_change(&AppSettings::autoConnect, autoConnectKey, enabled))
        logLine(QStringLiteral("Settings"),
                QStringLiteral("setAutoConnect=%1 persisted").arg(boolText(enabled)));
}

void SettingsController::setSmartRoute(bool enabled)
{
    _change(&AppSettings::smartRoute, smartRouteKey, enabled);
}

void SettingsController::setKillSwitch(bool enabled)
{
    if (_change(&AppSettings::killSwitch, killSwitchKey, enabled))
        _applyKillSwitch(enabled);
}

bool SettingsController::_change(bool AppSettings::*field, const QString &key, bool value)
{
    AppSettings next = _state;
    next.*field = value;
    _setState(next);
    return _persist(key, value);
}

void SettingsController::_setState(const AppSettings &state)
{
    if (state == _state)
        return;
    _state = state;
    emit changed();
}

bool SettingsController::_persist(const QString &key, bool value)
{
    if (!_preferences)
        return false;
    _preferences->setBool(key, value);
    return true;
}

void SettingsController::_applyAutostart(bool enabled)
{
    // A refusal leaves the setting as chosen; the next start tries again.
    if (_loginItem)
        _loginItem->setEnabled(enabled);
}

void SettingsController::_applyKillSwitch(bool enabled)
{
    if (_bridge)
        sendKillSwitch(_bridge, enabled);
}
