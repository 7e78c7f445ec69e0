#pragma once

#include "state/app_settings.h"

#include <QCoroTask>
#include <QObject>

class LoginItem;
class Preferences;
class VpnBridge;

// A change of a setting that did not take: the setting shows its other
// value again.
struct SettingFailure {
    enum class Setting { autostart, autoConnect, smartRoute, killSwitch };
    enum class Kind {
        // The preferences store could not keep the value.
        notStored,
        // The system (the login item, the engine) refused the value.
        notApplied,
    };

    Setting setting;
    Kind kind;
    // The value that was asked for.
    bool wanted;

    bool operator==(const SettingFailure &) const = default;
};

// Holds the user settings: reads them from the preferences at creation,
// writes each change back, and applies the two that act on the system (the
// login item and the engine's kill switch) at creation and on every change.
// The state shows what is in force: a change the store cannot keep, or a
// value the system refuses, goes back and is reported through failed (on
// the next turn of the event loop, so that a reader connected right after
// creation hears the load's failures too). The engine's answer is never
// waited for; only the newest kill-switch request may put the switch back.
// Nothing here throws.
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
    void failed(const SettingFailure &failure);

private:
    void _load();
    // Sets one field, then stores it; false when it could not be stored, in
    // which case the field is back at its previous value.
    bool _change(SettingFailure::Setting setting, bool value);
    void _setState(const AppSettings &state);
    // The system refused value: the setting shows the other one, also in
    // the store when restore is set.
    void _notApplied(SettingFailure::Setting setting, bool value, bool restore);
    void _report(const SettingFailure &failure);
    bool _applyAutostart(bool enabled);
    QCoro::Task<> _applyKillSwitch(bool enabled, bool restore);

    Preferences *_preferences;
    LoginItem *_loginItem;
    VpnBridge *_bridge;
    AppSettings _state;
    quint64 _killSwitchRequests = 0;
};
