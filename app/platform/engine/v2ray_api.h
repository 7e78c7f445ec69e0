#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// A client of the engine's own control API (gRPC over cleartext HTTP/2 on a
// loopback port the engine's configuration opens, the "api" inbound). It
// asks for traffic counters and adds or removes a user of an inbound, and
// does nothing else. It owns its network access manager. Each call ends by
// its own time limit, or with nothing when this object goes; a failure (no
// answer, a gRPC error, a reply that does not parse) yields nothing or
// false and never throws. Replies are untrusted: parsed with a size cap.
// It never follows a redirect and never talks to anything but 127.0.0.1.
class V2rayApi : public QObject {
    Q_OBJECT
public:
    V2rayApi(quint16 port, std::chrono::milliseconds limit, QObject *parent = nullptr);
    ~V2rayApi() override;

    // Counter name ("outbound>>>TAG>>>traffic>>>uplink") to bytes, for every
    // counter whose name contains the pattern ("" for all); reset sets the
    // counters to zero once read.
    QCoro::Task<std::optional<QHash<QString, qint64>>> queryStats(const QString &pattern,
                                                                  bool reset = false);
    // A VLESS user with this id, known by its e-mail field, on the inbound.
    QCoro::Task<bool> addVlessUser(const QString &inboundTag, const QString &email,
                                   const QString &uuid);
    QCoro::Task<bool> removeUser(const QString &inboundTag, const QString &email);

    // The counters in a QueryStats reply message (the gRPC frame's payload),
    // or nothing when it is not one. Public for the fuzz target.
    static std::optional<QHash<QString, qint64>> parseStatsReply(const QByteArray &message);

private:
    // The reply's message, or nothing. By value: the caller need not wait.
    QCoro::Task<std::optional<QByteArray>> _call(QString path, QByteArray message);

    quint16 _port;
    std::chrono::milliseconds _limit;
    QNetworkAccessManager *_network;
    // Aborted when this goes, which ends their calls with nothing.
    QList<QPointer<QNetworkReply>> _inFlight;
};
