#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <variant>

// The messages between the app and the engine service, each one channel
// value framed by ChannelWire. The app asks {"id", "method", "arguments"};
// the service greets each allowed client once ({"hello": serviceName}),
// answers each request by its id ({"id", "result"} or {"id", "error":
// {"code", "message"}}) and passes on every event ({"channel", "event"}).
// Both readers are strict: a key they do not know, a value of the wrong type
// or a text over its limit refuses the whole message.
namespace EngineWire {

inline const QString serviceName = QStringLiteral("velquin-engined");

struct Request {
    qint64 id = 0;
    QString method;
    QVariant arguments;
};

struct Hello {};
struct Reply {
    qint64 id = 0;
    QVariant result;
    // Set for an error reply.
    std::optional<QString> errorCode;
    QString errorMessage;
};
struct Event {
    QString channel;
    QVariant value;
};
using ServiceMessage = std::variant<Hello, Reply, Event>;

QVariant request(const Request &request);
std::optional<Request> parseRequest(const QVariant &message);

QVariant hello();
QVariant reply(qint64 id, const QVariant &result);
QVariant errorReply(qint64 id, const QString &code, const QString &message);
QVariant event(const QString &channel, const QVariant &value);
std::optional<ServiceMessage> parseServiceMessage(const QVariant &message);

} // namespace EngineWire
