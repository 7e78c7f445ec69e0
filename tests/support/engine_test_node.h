#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QProcess>
#include <QString>
#include <memory>

// A node of the engine's protocol for tests: a real v2ray with a VLESS
// inbound on a free loopback port for one user id, and a freedom outbound
// that leaves from fromAddress (a loopback address of its own, so a web
// server can tell which node a request came through). Dies with the test.
class EngineTestNode {
public:
    EngineTestNode() = default;
    EngineTestNode(const EngineTestNode &) = delete;
    EngineTestNode &operator=(const EngineTestNode &) = delete;
    ~EngineTestNode();

    // False when v2ray is not installed or did not come up.
    bool start(const QString &userId, const QString &fromAddress = QStringLiteral("127.0.0.1"));
    void kill();
    quint16 port() const { return _port; }

    static bool engineInstalled();

    // A client outbound to this node, as the backend would hand it out.
    QString outboundJson(const QString &tag, const QString &userId) const;

private:
    QProcess _process;
    quint16 _port = 0;
};

// A loopback web server for traffic tests: "/generate_204" answers 204,
// "/bytes/N" answers N bytes. lastPeer is the address the last "/bytes"
// request came from (the probes' requests do not count).
class TestWebServer {
public:
    TestWebServer();
    quint16 port() const { return _port; }
    QString lastPeer() const { return _lastPeer; }
    QString url(const QString &path) const;

private:
    QHttpServer _server;
    quint16 _port = 0;
    QString _lastPeer;
};

// A configuration as the backend hands it out: the outbounds (JSON objects
// as text, the connected node first) and the probe address.
QString engineConfig(const QStringList &outbounds, const QString &probeUrl);

// A free loopback TCP port, for a while.
quint16 freeLoopbackPort();
