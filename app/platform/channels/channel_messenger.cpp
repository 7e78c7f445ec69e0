/*
 * Implements the in-process channel bus. A method call creates a PendingCall shared between the
 * awaiting coroutine and every copy of its MethodReply; the handler runs on a later loop turn and
 * answers through the reply, and the answer reaches the coroutine one more turn later through the
 * finished signal. Events are converted once per send and queued to each live subscription. Values
 * pass StandardCodec::canonical at every crossing, and one that cannot cross becomes an
 * invalid_value ChannelError.
 */
#include "platform/channels/channel_messenger.h"

#include "platform/channels/standard_codec.h"

#include <QCoroSignal>
#include <optional>

// The shared state of one method call between caller and host.
class PendingCall : public QObject {
    Q_OBJECT
public:
    // Only the first answer counts, so a second success() or error() on any copy of the reply is
    // dropped.
    void finish(QVariant value, std::optional<ChannelError> error)
    {
        if (_answered)
            return;
        _answered = true;
        // Delivered on the next turn of the loop, never inside the host's handler.
        QMetaObject::invokeMethod(
            this,
            [this, value = std::move(value), error = std::move(error)] {
                // done, value and error are written only here, on the queued turn, so the awaiting
                // coroutine sees the whole answer at once.
                this->value = value;
                this->error = error;
                done = true;
                emit finished();
            },
            Qt::QueuedConnection);
    }

    // Set once the answer has been delivered; invokeMethod checks it so that it does not wait for
    // a finished signal already emitted.
    bool done = false;
    QVariant value;
    std::optional<ChannelError> error;

signals:
    void finished();

private:
    // Set as soon as an answer arrives, ahead of done, so duplicate answers are refused even
    // before delivery.
    bool _answered = false;
};

MethodReply::MethodReply(std::shared_ptr<PendingCall> call)
    : _call(std::move(call))
{
}

void MethodReply::success(const QVariant &value) const
{
    // A reply value that cannot cross turns into an invalid_value error for the caller instead.
    auto copy = StandardCodec::canonical(value);
    if (!copy) {
        _call->finish({}, ChannelError(QStringLiteral("invalid_value"),
                                       QStringLiteral("reply holds a value that cannot cross")));
        return;
    }
    _call->finish(*copy, std::nullopt);
}

void MethodReply::error(const QString &code, const QString &message) const
{
    _call->finish({}, ChannelError(code, message));
}

void ChannelMessenger::setMethodHandler(const QString &channel, MethodHandler handler)
{
    // An empty std::function counts as no handler and removes the channel's entry.
    if (handler)
        _handlers.insert(channel, std::move(handler));
    else
        _handlers.remove(channel);
}

QCoro::Task<QVariant> ChannelMessenger::invokeMethod(QString channel, QString method,
                                                     QVariant arguments)
{
    auto call = std::make_shared<PendingCall>();
    const MethodReply reply(call);
    // Arguments that cannot cross fail the call without the host ever seeing it.
    auto copy = StandardCodec::canonical(arguments);
    if (!copy) {
        reply.error(QStringLiteral("invalid_value"),
                    QStringLiteral("arguments hold a value that cannot cross"));
    } else {
        QMetaObject::invokeMethod(
            this,
            [this, channel, method, arguments = *copy, reply] {
                // The handler is looked up when the queued call runs, not when invokeMethod was
                // called, so a handler set or removed in between is the one that counts.
                const auto handler = _handlers.value(channel);
                if (handler)
                    handler(method, arguments, reply);
                else
                    reply.error(QStringLiteral("unavailable"),
                                QStringLiteral("no host serves %1").arg(channel));
            },
            Qt::QueuedConnection);
    }
    if (!call->done)
        co_await qCoro(call.get(), &PendingCall::finished);
    // The host's error code and message reach the awaiting caller as the same ChannelError.
    if (call->error)
        throw *call->error;
    co_return call->value;
}

void ChannelMessenger::sendEvent(const QString &channel, const QVariant &value)
{
    // Converted once for all listeners; when it cannot cross, each listener gets error() instead
    // of event().
    auto copy = StandardCodec::canonical(value);
    auto &listeners = _listeners[channel];
    // QPointer entries turn null when their subscription is deleted, and pruning them here keeps
    // the list from growing; the indexing above also creates an empty entry for a channel nobody
    // listens to.
    listeners.removeAll(nullptr);
    for (const auto &listener : std::as_const(listeners)) {
        // Queued with the subscription as context, so delivery happens on a later loop turn and is
        // skipped for a subscription deleted before then.
        QMetaObject::invokeMethod(
            listener,
            [listener = listener.data(), copy] {
                if (copy)
                    emit listener->event(*copy);
                else
                    emit listener->error(
                        ChannelError(QStringLiteral("invalid_value"),
                                     QStringLiteral("event holds a value that cannot cross")));
            },
            Qt::QueuedConnection);
    }
}

EventSubscription *ChannelMessenger::listen(const QString &channel, QObject *parent)
{
    // Added to the channel's list only, so it receives events sent after this call and none sent
    // before.
    auto *subscription = new EventSubscription(parent);
    _listeners[channel].append(subscription);
    return subscription;
}

#include "channel_messenger.moc"
