#pragma once

#include "util/decode_error.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

// One VPN server node as the backend publishes it, with the latency this
// client measured itself. Immutable: a change is a new record.
struct Node {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString region MEMBER region CONSTANT)
    Q_PROPERTY(QString nameZh MEMBER nameZh CONSTANT)
    Q_PROPERTY(QString nameEn MEMBER nameEn CONSTANT)
    Q_PROPERTY(qint64 pingMs MEMBER pingMs CONSTANT)
    Q_PROPERTY(QString host MEMBER host CONSTANT)
    Q_PROPERTY(qint64 port MEMBER port CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(bool isDown READ isDown CONSTANT)
    Q_PROPERTY(QString pingLabel READ pingLabel CONSTANT)

public:
    // Empty id: the node cannot be connected.
    QString id;
    // Two-letter country code; also the node's selection code and its name in log lines.
    QString region = QStringLiteral("??");
    QString nameZh;
    QString nameEn;
    // Last known latency; below 1 means unknown. Never sent by the backend.
    qint64 pingMs = 0;
    // Where the latency probe connects to.
    QString host;
    qint64 port = 0;
    // "up" means in service; any other text means out of service.
    QString status = QStringLiteral("up");

    // One node object as JSON text. Missing or null keys take the defaults
    // above; a value of the wrong JSON type throws DecodeError. pingMs is 0.
    static Node fromJson(const QByteArray &objectText);
    // The body of the catalogue reply: an object whose "nodes" entry is an
    // array of node objects, absent or null (no nodes). Anything else, or any
    // node that fails, throws DecodeError.
    static QList<Node> listFromReply(const QByteArray &body);

    bool isDown() const { return status != QLatin1String("up"); }
    bool hasLatency() const { return pingMs >= 1; }
    // "—" when no latency is known, else e.g. "37ms".
    QString pingLabel() const;
    Node copyWith(qint64 newPingMs) const;

    bool operator==(const Node &) const = default;
};

Q_DECLARE_METATYPE(Node)
