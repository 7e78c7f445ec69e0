#pragma once

#include "bridge/vpn_stats_event.h"
#include "bridge/vpn_status.h"
#include "platform/engine/traffic_guard.h"

#include <QCoroTask>
#include <QObject>

class ChannelMessenger;
class EventSubscription;

// The application's one door to the native VPN engine. Requests are
// coroutines that end when the engine has answered (and throw ChannelError
// when it answers with an error); what the engine reports arrives as signals.
class VpnBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<> start(QString config) = 0;
    // The user's disconnect, the app's exit.
    virtual QCoro::Task<> stop() = 0;
    // A stop on the way to the next start (a reconnect, failover, sleep):
    // with the kill switch on, the machine stays held, letting out only the
    // nodes and what allowance names.
    virtual QCoro::Task<> stopHolding(HoldAllowance allowance) = 0;
    virtual QCoro::Task<> setKillSwitch(bool enabled) = 0;

signals:
    // The status stream: every status event, mapped.
    void statusChanged(VpnStatus status);
    // A status event that could not cross; reported, never a status.
    void statusError(const QString &message);
    // The statistics stream: every statistics map, decoded.
    void statsReceived(const VpnStatsEvent &event);
    // A statistics event with values of the wrong types; the stream goes on.
    void statsError(const QString &message);
};

// VpnBridge over the channels "velquin/vpn", "velquin/vpn/status" and
// "velquin/vpn/stats". Each stream subscribes to its channel when its signal
// gets its first receiver and stays subscribed for the bridge's life.
class VpnNativeBridge : public VpnBridge {
    Q_OBJECT
public:
    static inline const QString methodChannel = QStringLiteral("velquin/vpn");
    static inline const QString statusChannel = QStringLiteral("velquin/vpn/status");
    static inline const QString statsChannel = QStringLiteral("velquin/vpn/stats");

    explicit VpnNativeBridge(ChannelMessenger *messenger, QObject *parent = nullptr);

    QCoro::Task<> start(QString config) override;
    QCoro::Task<> stop() override;
    QCoro::Task<> stopHolding(HoldAllowance allowance) override;
    QCoro::Task<> setKillSwitch(bool enabled) override;

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    void _subscribeStatus();
    void _subscribeStats();

    ChannelMessenger *_messenger;
    EventSubscription *_status = nullptr;
    EventSubscription *_stats = nullptr;
};
