/*
 * Builds the maps the app and the engine service exchange and checks the ones received. The
 * builders (request, hello, reply, errorReply, event) only assemble QVariantMaps. The two parsers
 * share the helpers below, and each helper refuses by returning false or nothing.
 * parseServiceMessage tells the kind of a message by which key it holds: "hello" first, then
 * "channel", then an id with "error" or "result". errorReply cuts its texts to the limits the
 * reader enforces.
 */
#include "platform/engine/engine_wire.h"

#include <QSet>
#include <QVariantMap>

namespace EngineWire {

namespace {

// Counted in QString units. It bounds method names, channel names, the hello value and error
// codes.
constexpr qsizetype maxName = 64;
constexpr qsizetype maxMessage = 4096;
// Ids stay exact as reals too, for a client that counts in them.
constexpr qint64 maxId = qint64(1) << 53;

const QString idKey = QStringLiteral("id");
const QString methodKey = QStringLiteral("method");
const QString argumentsKey = QStringLiteral("arguments");
const QString helloKey = QStringLiteral("hello");
const QString resultKey = QStringLiteral("result");
const QString errorKey = QStringLiteral("error");
const QString codeKey = QStringLiteral("code");
const QString messageKey = QStringLiteral("message");
const QString channelKey = QStringLiteral("channel");
const QString eventKey = QStringLiteral("event");

bool isMap(const QVariant &value)
{
    // Only the exact QVariantMap type counts, so a QVariantHash or a list is refused.
    return value.metaType().id() == QMetaType::QVariantMap;
}

// Checks only for unknown keys, and an empty map passes. Callers check the required keys
// themselves, and an absent optional key reads back as an invalid QVariant.
bool onlyKeys(const QVariantMap &map, const QSet<QString> &allowed)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (!allowed.contains(it.key()))
            return false;
    return true;
}

std::optional<QString> textOf(const QVariant &value, qsizetype limit)
{
    // The type must be QString exactly, so a number or byte array that would convert is refused.
    // With limit 64, a 64-unit text passes and a 65-unit one does not.
    if (value.metaType().id() != QMetaType::QString || value.toString().size() > limit)
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> idOf(const QVariantMap &map)
{
    const QVariant id = map.value(idKey);
    // The id must be stored as LongLong, so an int or double id is refused even when its value
    // fits. Both 0 and 2^53 are accepted.
    if (id.metaType().id() != QMetaType::LongLong || id.toLongLong() < 0 || id.toLongLong() > maxId)
        return std::nullopt;
    return id.toLongLong();
}

} // namespace

QVariant request(const Request &request)
{
    // The id goes in as qint64, so idOf accepts it back. Nothing is checked here: parseRequest
    // refuses an empty method or one over 64 units.
    return QVariantMap{
        {idKey, request.id}, {methodKey, request.method}, {argumentsKey, request.arguments}};
}

std::optional<Request> parseRequest(const QVariant &message)
{
    if (!isMap(message))
        return std::nullopt;
    const QVariantMap map = message.toMap();
    // "arguments" may be missing, and then the request carries an invalid QVariant.
    if (!onlyKeys(map, {idKey, methodKey, argumentsKey}))
        return std::nullopt;
    const auto id = idOf(map);
    const auto method = textOf(map.value(methodKey), maxName);
    if (!id || !method || method->isEmpty())
        return std::nullopt;
    return Request{*id, *method, map.value(argumentsKey)};
}

QVariant hello()
{
    return QVariantMap{{helloKey, serviceName}};
}

QVariant reply(qint64 id, const QVariant &result)
{
    return QVariantMap{{idKey, id}, {resultKey, result}};
}

QVariant errorReply(qint64 id, const QString &code, const QString &message)
{
    // Cutting the texts to maxName and maxMessage keeps a reply built here inside the limits of
    // parseServiceMessage.
    return QVariantMap{{idKey, id},
                       {errorKey, QVariantMap{{codeKey, code.left(maxName)},
                                              {messageKey, message.left(maxMessage)}}}};
}

QVariant event(const QString &channel, const QVariant &value)
{
    return QVariantMap{{channelKey, channel}, {eventKey, value}};
}

std::optional<ServiceMessage> parseServiceMessage(const QVariant &message)
{
    if (!isMap(message))
        return std::nullopt;
    const QVariantMap map = message.toMap();
    // Because hello is tested first, a map with "hello" and any other key is refused instead of
    // being read as another kind. A non-text value gives nullopt, which never equals serviceName.
    if (map.contains(helloKey)) {
        if (map.size() != 1 || textOf(map.value(helloKey), maxName) != serviceName)
            return std::nullopt;
        return Hello{};
    }
    // "event" is optional; without it the event value is an invalid QVariant.
    if (map.contains(channelKey)) {
        const auto channel = textOf(map.value(channelKey), maxName);
        if (!channel || !onlyKeys(map, {channelKey, eventKey}))
            return std::nullopt;
        return Event{*channel, map.value(eventKey)};
    }
    // A map with none of hello, channel or a valid id ends here.
    const auto id = idOf(map);
    if (!id)
        return std::nullopt;
    if (map.contains(errorKey)) {
        if (!onlyKeys(map, {idKey, errorKey}) || !isMap(map.value(errorKey)))
            return std::nullopt;
        const QVariantMap error = map.value(errorKey).toMap();
        const auto code = textOf(error.value(codeKey), maxName);
        const auto text = textOf(error.value(messageKey), maxMessage);
        // A set errorCode is what marks an error reply, so an empty code is refused; an empty
        // message is allowed.
        if (!onlyKeys(error, {codeKey, messageKey}) || !code || code->isEmpty() || !text)
            return std::nullopt;
        return Reply{*id, {}, *code, *text};
    }
    if (!onlyKeys(map, {idKey, resultKey}))
        return std::nullopt;
    // A reply holding only an id yields an invalid result and no error code.
    return Reply{*id, map.value(resultKey), std::nullopt, {}};
}

} // namespace EngineWire
