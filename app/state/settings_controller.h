#pragma once

#include "state/app_settings.h"

#include <QObject>

class LoginItem;
class Preferences;
class VpnBridge;

// Holds the user settings: reads them from the preferences at creation,
// writes each change back, and applies the two that act on the system (the
// login item and the engine's kill switch) at creation and on every change.
// Failures of those effects are swallowed; nothing here throws.
class SettingsController : public QObject {
    Q_OBJECT
public:
    static inline const QString autostartKey = QStringLiteral("set_autostart");
    static inline const QString autoConnectKey = QStringLiteral("set_auto_connect");
    static inline const QString smartRouteKey = QStringLiteral("set_smart_route");
    static inline const QString killSwitchKey = QStringLiteral("set_kill_switch");

    // Any of the three may be missing: without preferences the defaults hold
    // and changes last for this run only.
    SettingsController(Preferences *preferences, LoginItem *loginItem, VpnBridge *bridge,
                       QObject *parent = nullptr);

    AppSettings state() const { return _state; }

    // Each changes the state at once, then stores the value, then applies
    // its effect; when the value cannot be stored the effect is not applied.
    void setAutostart(bool enabled);
    void setAutoConnect(bool enabled);
    void setSmartRoute(bool enabled);
    void setKillSwitch(bool enabled);

signals:
    void changed();

private:
    void _load();
    // Sets one field, then stores it; false when it could not be stored.
    bool _change(bool AppSettings::*field, const QString &key, bool value);
    void _setState(const AppSettings &state);
    bool _persist(const QString &key, bool value);
    void _applyAutostart(bool enabled);
    void _applyKillSwitch(bool enabled);

    Preferences *_preferences;
    LoginItem *_loginItem;
    VpnBridge *_bridge;
    AppSettings _state;
};
