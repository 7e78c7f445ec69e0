#include "models/node.h"

#include "util/lenient_json.h"

#include <QJsonDocument>
#include <QJsonParseError>

Node Node::fromJson(const QJsonObject &object)
{
    using namespace LenientJson;
    Node node;
    node.id = text(object, QLatin1String("id"));
    node.region = text(object, QLatin1String("region"), node.region);
    node.nameZh = text(object, QLatin1String("name_zh"));
    node.nameEn = text(object, QLatin1String("name_en"));
    node.host = text(object, QLatin1String("host"));
    node.port = integer(object, QLatin1String("port"), 0);
    node.status = text(object, QLatin1String("status"), node.status);
    return node;
}

QList<Node> Node::listFromJson(const QJsonArray &array)
{
    QList<Node> nodes;
    nodes.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            throw DecodeError(QStringLiteral("node is not an object"));
        nodes.append(fromJson(element.toObject()));
    }
    return nodes;
}

QList<Node> Node::listFromReply(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodeError(QStringLiteral("nodes reply is not JSON: %1").arg(error.errorString()));
    if (!document.isObject())
        throw DecodeError(QStringLiteral("nodes reply is not an object"));
    const QJsonValue nodes = document.object().value(QLatin1String("nodes"));
    if (nodes.isUndefined() || nodes.isNull())
        return {};
    if (!nodes.isArray())
        throw DecodeError(QStringLiteral("nodes is not an array"));
    return listFromJson(nodes.toArray());
}

QString Node::pingLabel() const
{
    return hasLatency() ? QStringLiteral("%1ms").arg(pingMs) : QStringLiteral("—");
}

Node Node::copyWith(qint64 newPingMs) const
{
    Node copy = *this;
    copy.pingMs = newPingMs;
    return copy;
}
