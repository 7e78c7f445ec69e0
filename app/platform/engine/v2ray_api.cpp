#include "platform/engine/v2ray_api.h"

#include "platform/engine/proto_wire.h"
#include "util/deadline.h"

#include <QAbstractNetworkCache>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

using namespace ProtoWire;

namespace {

constexpr QLatin1StringView statsPath("/v2ray.core.app.stats.command.StatsService/QueryStats");
constexpr QLatin1StringView
    alterInboundPath("/v2ray.core.app.proxyman.command.HandlerService/AlterInbound");

// A gRPC frame: a compressed flag, the length big end first, the message.
constexpr qsizetype frameHeaderBytes = 5;
constexpr qint64 maxReplyBytes = frameHeaderBytes + maxMessageBytes;

QByteArray grpcFrame(const QByteArray &message)
{
    QByteArray frame(frameHeaderBytes, '\0');
    const auto length = quint32(message.size());
    for (int i = 0; i < 4; ++i)
        frame[4 - i] = char(length >> (8 * i));
    return frame + message;
}

// The one uncompressed message of a reply body, or nothing. Nothing asks
// the engine to compress, so a compressed frame is as wrong as a torn one.
std::optional<QByteArray> unframe(const QByteArray &body)
{
    if (body.size() < frameHeaderBytes || body.at(0) != 0)
        return std::nullopt;
    quint32 length = 0;
    for (int i = 1; i < frameHeaderBytes; ++i)
        length = (length << 8) | quint8(body.at(i));
    if (qint64(length) != body.size() - frameHeaderBytes)
        return std::nullopt;
    return body.sliced(frameHeaderBytes);
}

// The reply's message when the exchange succeeded at every level: transport,
// HTTP, gRPC (whose status comes as a header or as a trailer, both of which
// Qt lists with the headers).
std::optional<QByteArray> replyMessage(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError ||
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200 ||
        reply->rawHeader("grpc-status") != "0")
        return std::nullopt;
    const QByteArray body = reply->read(maxReplyBytes + 1);
    if (body.size() > maxReplyBytes)
        return std::nullopt;
    return unframe(body);
}

// A cache that keeps nothing. Without any cache, Qt 6.4 tries to start
// caching again when the gRPC trailers arrive after the body, and complains
// on every call; with one, it only ever caches GET and HEAD.
class NoCache : public QAbstractNetworkCache {
public:
    explicit NoCache(QObject *parent)
        : QAbstractNetworkCache(parent)
    {
    }

    QNetworkCacheMetaData metaData(const QUrl &) override { return {}; }
    void updateMetaData(const QNetworkCacheMetaData &) override {}
    QIODevice *data(const QUrl &) override { return nullptr; }
    bool remove(const QUrl &) override { return false; }
    qint64 cacheSize() const override { return 0; }
    QIODevice *prepare(const QNetworkCacheMetaData &) override { return nullptr; }
    void insert(QIODevice *) override {}
    void clear() override {}
};

QByteArray typedMessage(const QString &type, const QByteArray &value)
{
    QByteArray out;
    appendStringField(out, 1, type);
    appendBytesField(out, 2, value);
    return out;
}

QByteArray alterInbound(const QString &inboundTag, const QString &operationType,
                        const QByteArray &operation)
{
    QByteArray request;
    appendStringField(request, 1, inboundTag);
    appendBytesField(request, 2, typedMessage(operationType, operation));
    return request;
}

std::optional<std::pair<QString, qint64>> parseStat(QByteArrayView message)
{
    Reader reader(message);
    QString name;
    qint64 value = 0;
    while (const std::optional<Field> field = reader.next()) {
        if (field->number == 1) {
            if (field->type != WireType::LengthDelimited)
                return std::nullopt;
            name = QString::fromUtf8(field->bytes);
        } else if (field->number == 2) {
            value = qint64(field->value);
            // A byte count below zero is no counter.
            if (field->type != WireType::Varint || value < 0)
                return std::nullopt;
        }
    }
    if (reader.failed())
        return std::nullopt;
    return std::pair{name, value};
}

} // namespace

V2rayApi::V2rayApi(quint16 port, std::chrono::milliseconds limit, QObject *parent)
    : QObject(parent)
    , _port(port)
    , _limit(limit)
    , _network(new QNetworkAccessManager(this))
{
    _network->setCache(new NoCache(_network));
}

V2rayApi::~V2rayApi()
{
    // Each abort ends its call with nothing before the replies go with the
    // network access manager.
    const QList<QPointer<QNetworkReply>> inFlight = std::exchange(_inFlight, {});
    for (const QPointer<QNetworkReply> &reply : inFlight) {
        if (reply)
            reply->abort();
    }
}

QCoro::Task<std::optional<QHash<QString, qint64>>> V2rayApi::queryStats(const QString &pattern,
                                                                        bool reset)
{
    QByteArray request;
    appendStringField(request, 1, pattern);
    if (reset)
        appendVarintField(request, 2, 1);
    const std::optional<QByteArray> reply = co_await _call(statsPath, request);
    if (!reply)
        co_return std::nullopt;
    co_return parseStatsReply(*reply);
}

QCoro::Task<bool> V2rayApi::addVlessUser(const QString &inboundTag, const QString &email,
                                         const QString &uuid)
{
    QByteArray account;
    appendStringField(account, 1, uuid);
    appendStringField(account, 3, QStringLiteral("none"));
    QByteArray user;
    appendStringField(user, 2, email);
    appendBytesField(user, 3,
                     typedMessage(QStringLiteral("v2ray.core.proxy.vless.Account"), account));
    QByteArray operation;
    appendBytesField(operation, 1, user);
    const QByteArray request = alterInbound(
        inboundTag, QStringLiteral("v2ray.core.app.proxyman.command.AddUserOperation"), operation);
    co_return (co_await _call(alterInboundPath, request)).has_value();
}

QCoro::Task<bool> V2rayApi::removeUser(const QString &inboundTag, const QString &email)
{
    QByteArray operation;
    appendStringField(operation, 1, email);
    const QByteArray request = alterInbound(
        inboundTag, QStringLiteral("v2ray.core.app.proxyman.command.RemoveUserOperation"),
        operation);
    co_return (co_await _call(alterInboundPath, request)).has_value();
}

std::optional<QHash<QString, qint64>> V2rayApi::parseStatsReply(const QByteArray &message)
{
    Reader reader(message);
    QHash<QString, qint64> stats;
    while (const std::optional<Field> field = reader.next()) {
        if (field->number != 1)
            continue;
        if (field->type != WireType::LengthDelimited)
            return std::nullopt;
        const auto stat = parseStat(field->bytes);
        if (!stat)
            return std::nullopt;
        stats.insert(stat->first, stat->second);
    }
    if (reader.failed())
        return std::nullopt;
    return stats;
}

QCoro::Task<std::optional<QByteArray>> V2rayApi::_call(QString path, QByteArray message)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(_port).arg(path)));
    // The engine speaks HTTP/2 without TLS and without an upgrade.
    request.setAttribute(QNetworkRequest::Http2DirectAttribute, true);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/grpc"));
    request.setRawHeader("te", "trailers");
    QNetworkReply *reply = _network->post(request, grpcFrame(message));
    const QPointer<QNetworkReply> watched(reply);
    _inFlight.append(watched);

    // These live in this frame, so the wake-up queued by finish still finds
    // them after this object and the reply are gone.
    DeadlineRace ended;
    std::optional<QByteArray> outcome;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > maxReplyBytes || total > maxReplyBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, &ended, [&, reply] {
        deadline.stop();
        outcome = replyMessage(reply);
        reply->deleteLater();
        ended.finish();
    });
    deadline.start(_limit);

    QPointer<V2rayApi> self(this);
    co_await qCoro(&ended, &DeadlineRace::done);
    if (self)
        self->_inFlight.removeAll(watched);
    co_return outcome;
}
