/*
 * Forwards the four requests as method calls on one channel through the messenger, each coroutine
 * finishing when the awaited call returns. The two event streams are opened lazily: connectNotify,
 * which Qt calls whenever a receiver is connected to a signal, opens the status or stats
 * subscription the first time either signal of its pair gets a receiver. The subscription pointers
 * guard against subscribing twice. Status events pass through vpnStatusFromEvent, and stats maps
 * are decoded, with decoding failures turned into statsError.
 */
#include "bridge/vpn_bridge.h"

#include "platform/channels/channel_messenger.h"
#include "platform/engine/engine_request.h"
#include "util/decode_error.h"

#include <QMetaMethod>

VpnNativeBridge::VpnNativeBridge(ChannelMessenger *messenger, QObject *parent)
    : VpnBridge(parent)
    , _messenger(messenger)
{
}

QCoro::Task<> VpnNativeBridge::start(QString config)
{
    co_await _messenger->invokeMethod(methodChannel, QStringLiteral("start"), config);
}

QCoro::Task<> VpnNativeBridge::stop()
{
    co_await _messenger->invokeMethod(methodChannel, QStringLiteral("stop"));
}

QCoro::Task<> VpnNativeBridge::stopHolding(HoldAllowance allowance)
{
    // Sends the same "stop" method as stop(); only the extra arguments built from allowance by
    // EngineRequest::holdArguments tell them apart.
    co_await _messenger->invokeMethod(methodChannel, QStringLiteral("stop"),
                                      EngineRequest::holdArguments(allowance));
}

QCoro::Task<> VpnNativeBridge::setKillSwitch(bool enabled)
{
    co_await _messenger->invokeMethod(methodChannel, QStringLiteral("setKillSwitch"), enabled);
}

void VpnNativeBridge::connectNotify(const QMetaMethod &signal)
{
    // Runs for every signal connection; only these four signals subscribe, and either signal of a
    // pair opens the shared stream, so a receiver of statusError alone still starts status events
    // flowing.
    if (signal == QMetaMethod::fromSignal(&VpnBridge::statusChanged) ||
        signal == QMetaMethod::fromSignal(&VpnBridge::statusError))
        _subscribeStatus();
    else if (signal == QMetaMethod::fromSignal(&VpnBridge::statsReceived) ||
             signal == QMetaMethod::fromSignal(&VpnBridge::statsError))
        _subscribeStats();
}

void VpnNativeBridge::_subscribeStatus()
{
    // Later receivers find the subscription already set and return here, so each stream is
    // listened to once.
    if (_status)
        return;
    _status = _messenger->listen(statusChannel, this);
    // Every event becomes a status: one that is not a text, or an unknown text, emits
    // statusChanged(VpnStatus::error).
    connect(_status, &EventSubscription::event, this,
            [this](const QVariant &value) { emit statusChanged(vpnStatusFromEvent(value)); });
    // A stream failure says nothing about the tunnel: only absent events and
    // unknown texts count as the engine's "error".
    connect(_status, &EventSubscription::error, this,
            [this](const ChannelError &error) { emit statusError(error.message); });
}

void VpnNativeBridge::_subscribeStats()
{
    if (_stats)
        return;
    _stats = _messenger->listen(statsChannel, this);
    connect(_stats, &EventSubscription::event, this, [this](const QVariant &value) {
        // An event that is not a map is dropped without any statsError.
        if (value.metaType().id() != QMetaType::QVariantMap)
            return;
        // A wrongly typed value makes fromNativeMap throw DecodeError; catching it here turns the
        // failure into statsError, and the subscription keeps delivering later events.
        try {
            emit statsReceived(VpnStatsEvent::fromNativeMap(value.toMap()));
        } catch (const DecodeError &error) {
            emit statsError(QString::fromUtf8(error.what()));
        }
    });
    connect(_stats, &EventSubscription::error, this,
            [this](const ChannelError &error) { emit statsError(error.message); });
}
