/*
 * Holds the four boolean settings, loaded from the preferences at construction, and pushes
 * autostart to the login item and the kill switch to the VPN bridge. Every setter goes through
 * _change, which updates the state, stores the value and puts it back if storing fails; the system
 * effect is applied only after a successful store. A refused effect goes through _notApplied,
 * which shows the opposite value and, for user changes, stores that value too. Failures reach
 * watchers through a queued emission of failed.
 */
#include "state/settings_controller.h"

#include "bridge/log.h"
#include "bridge/vpn_bridge.h"
#include "platform/login_item.h"
#include "platform/preferences.h"

#include <QPointer>

namespace {

using Setting = SettingFailure::Setting;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Gives a member pointer into AppSettings, so _change and _notApplied edit any field through one
// path. killSwitch breaks out of the switch to the final return, which also covers values outside
// the enum.
bool AppSettings::*fieldOf(Setting setting)
{
    switch (setting) {
    case Setting::autostart:
        return &AppSettings::autostart;
    case Setting::autoConnect:
        return &AppSettings::autoConnect;
    case Setting::smartRoute:
        return &AppSettings::smartRoute;
    case Setting::killSwitch:
        break;
    }
    return &AppSettings::killSwitch;
}

// The same mapping to the preference key, with the return after the switch covering every path.
const QString &keyOf(Setting setting)
{
    switch (setting) {
    case Setting::autostart:
        return SettingsController::autostartKey;
    case Setting::autoConnect:
        return SettingsController::autoConnectKey;
    case Setting::smartRoute:
        return SettingsController::smartRouteKey;
    case Setting::killSwitch:
        break;
    }
    return SettingsController::killSwitchKey;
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
        // A stored bool that is absent keeps the AppSettings default.
        loaded.autostart = _preferences->boolValue(autostartKey).value_or(loaded.autostart);
        loaded.autoConnect = _preferences->boolValue(autoConnectKey).value_or(loaded.autoConnect);
        loaded.smartRoute = _preferences->boolValue(smartRouteKey).value_or(loaded.smartRoute);
        loaded.killSwitch = _preferences->boolValue(killSwitchKey).value_or(loaded.killSwitch);
    }
    // This is set even without preferences, so the defaults then count as loaded.
    loaded.loaded = true;
    _setState(loaded);
    logLine(QStringLiteral("Settings"),
            QStringLiteral("loaded autoConnect=%1 autostart=%2")
                .arg(boolText(loaded.autoConnect), boolText(loaded.autostart)));
    // What the system refuses at start shows as not in force; the stored
    // choice stays and is tried again at the next start.
    _applyKillSwitch(loaded.killSwitch, false);
    // The login item is applied synchronously here, unlike the kill switch above, whose task is
    // started but not awaited.
    if (!_applyAutostart(loaded.autostart))
        _notApplied(Setting::autostart, loaded.autostart, false);
}

void SettingsController::setAutostart(bool enabled)
{
    // _change also returns false when there is no preferences store, so the login item is touched
    // only after a successful store.
    if (_change(Setting::autostart, enabled) && !_applyAutostart(enabled))
        _notApplied(Setting::autostart, enabled, true);
}

void SettingsController::setAutoConnect(bool enabled)
{
    if (_change(Setting::autoConnect, enabled))
        logLine(QStringLiteral("Settings"),
                QStringLiteral("setAutoConnect=%1 persisted").arg(boolText(enabled)));
}

void SettingsController::setSmartRoute(bool enabled)
{
    _change(Setting::smartRoute, enabled);
}

void SettingsController::setKillSwitch(bool enabled)
{
    // As with autostart, the bridge is asked only when the value was stored.
    if (_change(Setting::killSwitch, enabled))
        _applyKillSwitch(enabled, true);
}

bool SettingsController::_change(Setting setting, bool value)
{
    // Example: turning killSwitch on with a store that refuses it. The state shows true and
    // changed fires, then it goes back to false with a second changed, and a notStored failure is
    // queued.
    AppSettings next = _state;
    const bool previous = next.*fieldOf(setting);
    next.*fieldOf(setting) = value;
    _setState(next);
    // The new value stays in the state, but false is returned, so the caller applies no effect.
    if (!_preferences)
        return false;
    if (_preferences->setBool(keyOf(setting), value))
        return true;
    next.*fieldOf(setting) = previous;
    _setState(next);
    _report({setting, SettingFailure::Kind::notStored, value});
    return false;
}

void SettingsController::_setState(const AppSettings &state)
{
    if (state == _state)
        return;
    _state = state;
    emit changed();
}

void SettingsController::_notApplied(Setting setting, bool value, bool restore)
{
    AppSettings next = _state;
    // Shows !value: a refused request to turn autostart on leaves it shown as off.
    next.*fieldOf(setting) = !value;
    _setState(next);
    if (restore && _preferences)
        _preferences->setBool(keyOf(setting), !value);
    _report({setting, SettingFailure::Kind::notApplied, value});
}

void SettingsController::_report(const SettingFailure &failure)
{
    // Queued, so failed is emitted on a later turn of the event loop, after the constructor has
    // returned when this is called from _load; the failure is captured by value.
    QMetaObject::invokeMethod(
        this, [this, failure] { emit failed(failure); }, Qt::QueuedConnection);
}

bool SettingsController::_applyAutostart(bool enabled)
{
    return !_loginItem || _loginItem->setEnabled(enabled);
}

QCoro::Task<> SettingsController::_applyKillSwitch(bool enabled, bool restore)
{
    if (!_bridge)
        co_return;
    // Each call takes a new number, so any later call makes an earlier call's outcome stale.
    const quint64 request = ++_killSwitchRequests;
    QPointer<SettingsController> self(this);
    QPointer<VpnBridge> bridge(_bridge);
    bool refused = false;
    try {
        co_await bridge->setKillSwitch(enabled);
    } catch (...) {
        refused = true;
    }
    // Only the newest request may revert the setting: if the switch was turned off while an
    // earlier request to turn it on was pending, that earlier refusal is ignored. self is null
    // when the controller was destroyed while waiting.
    if (refused && self && self->_killSwitchRequests == request)
        self->_notApplied(Setting::killSwitch, enabled, restore);
}
