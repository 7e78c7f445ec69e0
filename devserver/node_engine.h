#pragma once

#include "node_certificate.h"
#include "node_server.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <optional>

class NodeCredentials;
class QProcess;
class V2rayApi;

// A node served by the engine: one v2ray child process per run, taking its
// configuration on standard input, speaking VLESS over TLS on the node's
// port, and dying with this process. It keeps the users of its inbound equal
// to the credentials in force: a run starts with those of the moment, and
// later changes go through the engine's control API, one at a time, retried
// while the engine cannot take them. Each API call ends by its own time
// limit; a run ended by stop() or by the engine dying drops what was in
// flight. What the engine prints goes to the console, one line at a time.
// It never restarts an engine that ended by itself: the console says so and
// the admin surface starts it.
class NodeEngine : public NodeServer {
    Q_OBJECT
public:
    NodeEngine(QString region, QString program, QString sendThrough, NodeCertificate certificate,
               NodeCredentials &credentials, QObject *parent = nullptr);
    ~NodeEngine() override;

    bool start(quint16 wantedPort) override;
    void stop() override;
    bool waitUntilServing(QDeadlineTimer deadline) override;

    bool running() const override;
    quint16 port() const override { return _port; }
    int connectionCount() const override;
    QString kind() const override { return QStringLiteral("engine"); }

    // True once this run of the engine accepts the credential.
    bool accepts(const QString &name) const;
    // Bytes each user moved since the last take, by counter name
    // ("user>>>NAME>>>traffic>>>uplink"); nothing when the engine does not
    // answer.
    QCoro::Task<std::optional<QHash<QString, qint64>>> takeUserCounters();

signals:
    // The users of the inbound changed, or a change failed.
    void usersSettled();

private:
    QCoro::Task<> _followCredentials();
    void _printOutput();
    void _ended();
    void _endRun();

    QString _region;
    QString _program;
    QString _sendThrough;
    NodeCertificate _certificate;
    NodeCredentials &_credentials;
    QProcess *_process = nullptr;
    V2rayApi *_api = nullptr;
    quint16 _port = 0;
    quint16 _apiPort = 0;
    // Users of this run's inbound: name to id.
    QHash<QString, QString> _users;
    quint64 _run = 0;
    bool _following = false;
    QTimer _retry;
};
