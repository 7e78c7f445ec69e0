/*
 * Runs v2ray as a client engine and fetches URLs through its SOCKS inbound. start picks a free
 * loopback port, rewrites the configuration to listen there, feeds it to v2ray on standard input
 * and polls the port until it accepts connections; proxy then points Qt networking at that port.
 * fetch makes one blocking GET, and preferring reorders outbounds so a chosen one comes first.
 */
#include "engine_client.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

EngineClient::~EngineClient()
{
    // kill does nothing if the process is not running, and the wait for it to end is capped at 3
    // s.
    _process.kill();
    _process.waitForFinished(3000);
}

bool EngineClient::start(QJsonObject config)
{
    {
        // Listening without a port lets the system pick a free one; the probe closes at the end of
        // the block so v2ray can bind that port.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return false;
        _socksPort = probe.serverPort();
    }
    // log and inbounds overwrite whatever entries the configuration already had.
    config.remove(QStringLiteral("velquin"));
    config.insert(QStringLiteral("log"),
                  QJsonObject{{QStringLiteral("loglevel"), QStringLiteral("warning")},
                              {QStringLiteral("access"), QStringLiteral("none")}});
    config.insert(QStringLiteral("inbounds"),
                  QJsonArray{QJsonObject{{QStringLiteral("listen"), QStringLiteral("127.0.0.1")},
                                         {QStringLiteral("port"), _socksPort},
                                         {QStringLiteral("protocol"), QStringLiteral("socks")}}});
    _process.setProgram(QStringLiteral("v2ray"));
    // With stdin: v2ray reads the configuration from standard input, which is why the write
    // channel is closed once it is written.
    _process.setArguments({QStringLiteral("-config"), QStringLiteral("stdin:")});
    // Engine output goes straight to the test's console, so nothing needs reading from the
    // process.
    _process.setProcessChannelMode(QProcess::ForwardedChannels);
    _process.start();
    if (!_process.waitForStarted(5000))
        return false;
    _process.write(QJsonDocument(config).toJson(QJsonDocument::Compact));
    _process.closeWriteChannel();
    const QDeadlineTimer deadline(10000);
    // Each attempt uses a new socket, and a connection shows the inbound is up; the loop ends
    // early if v2ray exits and gives up after 10 s.
    while (!deadline.hasExpired() && _process.state() == QProcess::Running) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, _socksPort);
        if (socket.waitForConnected(1000))
            return true;
        QTest::qWait(50);
    }
    return false;
}

QNetworkProxy EngineClient::proxy() const
{
    return QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), _socksPort);
}

std::optional<Fetched> fetch(const QUrl &url, const QNetworkProxy &proxy)
{
    QNetworkAccessManager network;
    network.setProxy(proxy);
    // The reply is a child of the manager and is deleted with it on return.
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // A timeout or any reply error gives std::nullopt rather than a partial Fetched.
    if (!finished.wait(10000) || reply->error() != QNetworkReply::NoError)
        return std::nullopt;
    return Fetched{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                   reply->readAll()};
}

QJsonObject preferring(QJsonObject config, const QString &tag)
{
    QJsonArray outbounds = config.value(QStringLiteral("outbounds")).toArray();
    for (qsizetype i = 0; i < outbounds.size(); ++i) {
        // Only the first outbound with the tag moves; if none has it the order stays, and a
        // configuration without outbounds gains an empty array.
        if (outbounds.at(i).toObject().value(QStringLiteral("tag")).toString() != tag)
            continue;
        const QJsonValue chosen = outbounds.takeAt(i);
        outbounds.prepend(chosen);
        break;
    }
    config.insert(QStringLiteral("outbounds"), outbounds);
    return config;
}
