#pragma once

#include "drain_events.h"
#include "platform/channels/channel_messenger.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>

// Stands in for the engine in tests: answers "velquin/vpn" the way each test
// scripts it (a value, an error or nothing at all), records every call, and
// sends any value on the status and statistics channels.
class ScriptableEngineHost : public QObject {
    Q_OBJECT
public:
    struct Call {
        QString method;
        QVariant arguments;

        bool operator==(const Call &) const = default;
    };

    explicit ScriptableEngineHost(ChannelMessenger *messenger, QObject *parent = nullptr);
    ~ScriptableEngineHost() override;

    // How the next calls of method are answered; unscripted methods succeed with null.
    void answerWith(const QString &method, const QVariant &value);
    void failWith(const QString &method, const QString &code, const QString &message);
    void neverAnswer(const QString &method);
    // Answers the calls that were left waiting.
    void answerWaiting(const QVariant &value = {});
    void failWaiting(const QString &code, const QString &message);

    void sendStatus(const QVariant &event);
    void sendStats(const QVariant &event);
    // Returns once everything sent either way, and all it set off, has been
    // delivered (drainPostedEvents).
    void drain() { drainPostedEvents(); }

    QList<Call> calls;
    QStringList methods() const;

signals:
    void called(const QString &method);

private:
    struct Script {
        enum class Kind { value, error, nothing } kind = Kind::value;
        QVariant value;
        QString code;
        QString message;
    };

    ChannelMessenger *_messenger;
    QHash<QString, Script> _scripts;
    QList<MethodReply> _waiting;
};
