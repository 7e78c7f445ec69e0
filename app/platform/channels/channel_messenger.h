#pragma once

#include "platform/channels/channel_error.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>

class PendingCall;

// The host's answer to one method call. Answer once, with success() or
// error(); a reply dropped unanswered leaves the caller waiting, as a host
// that never answers would.
class MethodReply {
public:
    explicit MethodReply(std::shared_ptr<PendingCall> call);

    void success(const QVariant &value = {}) const;
    void error(const QString &code, const QString &message) const;

private:
    std::shared_ptr<PendingCall> _call;
};

// Listener side of one event channel: each value the host sends arrives as
// event(), a value that cannot cross as error(). Lives as long as its owner.
class EventSubscription : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void event(const QVariant &value);
    void error(const ChannelError &error);
};

// An in-process message bus between the application and the host that serves
// its channels: a method channel is request and asynchronous reply, an event
// channel a broadcast stream. Values are copied into canonical form and every
// delivery is queued on the event loop, so nothing is ever re-entrant.
class ChannelMessenger : public QObject {
    Q_OBJECT
public:
    using MethodHandler =
        std::function<void(const QString &method, const QVariant &arguments, MethodReply reply)>;

    using QObject::QObject;

    // Host side. A handler set again replaces the previous one; an empty one removes it.
    void setMethodHandler(const QString &channel, MethodHandler handler);
    void sendEvent(const QString &channel, const QVariant &value);

    // Application side. Throws ChannelError when the host answers with an
    // error, when nobody serves the channel, or when a value cannot cross.
    QCoro::Task<QVariant> invokeMethod(QString channel, QString method, QVariant arguments = {});

    // A new subscription that receives every event sent from now on, owned by parent.
    EventSubscription *listen(const QString &channel, QObject *parent);

private:
    QHash<QString, MethodHandler> _handlers;
    QHash<QString, QList<QPointer<EventSubscription>>> _listeners;
};
