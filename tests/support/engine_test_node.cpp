/*
 * Runs a local v2ray node for engine tests, plus a small HTTP server to fetch through it.
 * EngineTestNode::start pipes a config to the engine's stdin with a VLESS inbound on a free
 * loopback port that accepts one user id. Its outbound sends traffic directly through a given
 * address. outboundJson describes the matching client outbound, and engineConfig wraps outbounds
 * with a probe URL. TestWebServer records the peer of each /bytes request, so a test can see which
 * address traffic left from.
 */
#include "engine_test_node.h"

#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <csignal>
#include <sys/prctl.h>

quint16 freeLoopbackPort()
{
    // Port 0 lets the system choose; the server closes when it goes out of scope, so the port is
    // free again on return.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

bool EngineTestNode::engineInstalled()
{
    // Looks for v2ray on the PATH; start returns false when it is absent.
    return !QStandardPaths::findExecutable(QStringLiteral("v2ray")).isEmpty();
}

EngineTestNode::~EngineTestNode()
{
    kill();
}

bool EngineTestNode::start(const QString &userId, const QString &fromAddress)
{
    if (!engineInstalled())
        return false;
    _port = freeLoopbackPort();
    const QString config =
        QStringLiteral(R"({"log":{"loglevel":"warning","access":"none"},)"
                       R"("inbounds":[{"listen":"127.0.0.1","port":%1,"protocol":"vless",)"
                       R"("settings":{"clients":[{"id":"%2"}],"decryption":"none"}}],)"
                       R"("outbounds":[{"protocol":"freedom","sendThrough":"%3"}]})")
            .arg(_port)
            .arg(userId, fromAddress);
    // The child gets SIGKILL if the test process dies, so no engine is left running.
    _process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.start(QStringLiteral("v2ray"), {QStringLiteral("-config"), QStringLiteral("stdin:")});
    if (!_process.waitForStarted(5000))
        return false;
    // With "stdin:" the engine reads its config from standard input; closing the write channel
    // ends that input.
    _process.write(config.toUtf8());
    _process.closeWriteChannel();
    // Up once its port takes connections.
    for (int i = 0; i < 100; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, _port);
        // Up to 100 tries of a 100 ms connect plus a 50 ms wait, roughly 15 s, stopping early if
        // the engine exits.
        if (probe.waitForConnected(100))
            return true;
        if (_process.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(50);
    }
    return false;
}

void EngineTestNode::kill()
{
    if (_process.state() == QProcess::NotRunning)
        return;
    _process.kill();
    _process.waitForFinished(3000);
}

QString EngineTestNode::outboundJson(const QString &tag, const QString &userId) const
{
    return QStringLiteral(R"({"tag":"%1","protocol":"vless","settings":{"vnext":[)"
                          R"({"address":"127.0.0.1","port":%2,"users":[{"id":"%3",)"
                          R"("encryption":"none"}]}]}})")
        .arg(tag)
        .arg(_port)
        .arg(userId);
}

TestWebServer::TestWebServer()
{
    _server.route(QStringLiteral("/generate_204"),
                  [] { return QHttpServerResponse(QHttpServerResponder::StatusCode::NoContent); });
    // <arg> is parsed as the byte count, and the response is that many 'v' bytes, e.g. /bytes/1024
    // gives 1024.
    _server.route(QStringLiteral("/bytes/<arg>"), [this](qint64 size,
                                                         const QHttpServerRequest &request) {
        _lastPeer = request.remoteAddress().toString();
        return QHttpServerResponse("application/octet-stream", QByteArray(qsizetype(size), 'v'));
    });
    // listen returns the port chosen, or 0 on failure.
    _port = quint16(_server.listen(QHostAddress::LocalHost, 0));
}

QString TestWebServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(_port).arg(path);
}

QString engineConfig(const QStringList &outbounds, const QString &probeUrl)
{
    return QStringLiteral(R"({"outbounds":[%1],"velquin":{"probeUrl":"%2"}})")
        .arg(outbounds.join(QLatin1Char(',')), probeUrl);
}
