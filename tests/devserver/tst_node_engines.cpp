/*
 * Runs a devserver whose three nodes are v2ray children, then starts real client engines from the
 * configs the nodes hand out and fetches pages through them. initTestCase sets up two shared
 * endpoints once: a local web server that answers /page/<n> with n bytes of 'v' and records each
 * caller's address, and a bare TCP listener. init gives every test fresh server data, a signed-up
 * account for device "a" and the three-node catalogue, and cleanup discards the server. Tests
 * judge which node carried traffic by the loopback address that reached the web server, where node
 * i's fetches come from 127.0.1.(i+1).
 */
#include "dev_server.h"
#include "engine_client.h"

#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The nodes as real servers of the engine's protocol, each a v2ray child of
// the devserver, driven by real client engines that fetch from a web server
// of the test's own through them.
class TestNodeEngines : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QSKIP in initTestCase skips every test in the class, since both the nodes and the
        // clients need the v2ray binary.
        if (QStandardPaths::findExecutable(QStringLiteral("v2ray")).isEmpty())
            QSKIP("v2ray is not installed (Debian package v2ray)");
        // The <arg> segment is converted to the handler's int size, so /page/1000 returns exactly
        // 1000 'v' bytes and tests can compare the body byte for byte.
        _web.route(QStringLiteral("/page/<arg>"),
                   [this](int size, const QHttpServerRequest &request) {
                       // The last caller's address tells the tests which node the request left
                       // from.
                       _lastPeer = request.remoteAddress();
                       return QByteArray(size, 'v');
                   });
        // Listening without a port picks a free one, and a result of 0 means listening failed.
        _webPort = _web.listen(QHostAddress::LocalHost);
        QVERIFY(_webPort != 0);
        // Nothing here handles the holder's new connections, so a tunnelled connection to it
        // simply stays open and shows up in a node's connection count.
        QVERIFY(_holder.listen(QHostAddress::LocalHost));
    }

    void init()
    {
        // A new directory for each test means no devices, sessions or usage carry over from the
        // previous test.
        _data = std::make_unique<QTemporaryDir>();
        _server = std::make_unique<DevServer>(_data->path(), DevServer::Nodes::engines);
        // Tests index the catalogue from 0 to 2, so exactly three nodes are required.
        QVERIFY(_server->start({QStringLiteral("--nodes"), QStringLiteral("3")}));
        _token = text(_server->signUp(email, password, QStringLiteral("a")), "access_token");
        _nodes = _server->nodes(_token);
        QCOMPARE(_nodes.size(), 3);
    }

    void cleanup() { _server.reset(); }

    void connectCarriesThroughTheChosenNode_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("down");
        QTest::addColumn<bool>("splitCn");
        // The chosen node and the down node always differ. Row one expects outbounds [region 0,
        // region 2, direct]; row two expects [region 2, region 1] with no direct.
        QTest::newRow("first node, smart routing") << 0 << 1 << true;
        QTest::newRow("last node, everything tunnelled") << 2 << 0 << false;
    }

    void connectCarriesThroughTheChosenNode()
    {
        QFETCH(int, chosen);
        QFETCH(int, down);
        QFETCH(bool, splitCn);
        // The node is marked down before the connect so that the returned config must leave out
        // its outbound.
        _server->send("POST", QStringLiteral("/admin/nodes/%1/down").arg(region(down)));
        const Answer connected = _server->send(
            "POST",
            QStringLiteral("/v1/nodes/%1/connect%2")
                .arg(text(node(chosen), "id"), splitCn ? QStringLiteral("?split_cn=1") : QString()),
            {{QStringLiteral("device_id"), QStringLiteral("a")}}, _token);
        QCOMPARE(connected.status, 200);
        const QJsonObject config = connected.json;

        // The chosen node first, then every other node that is up.
        QStringList expected{region(chosen)};
        // Skips the chosen node, already placed first, and the down node. For chosen 2 and down 0,
        // only i = 1 is appended.
        for (int i = 0; i < 3; ++i)
            if (i != chosen && i != down)
                expected.append(region(i));
        if (splitCn)
            expected.append(QStringLiteral("direct"));
        QStringList tags;
        const QJsonArray outbounds = config.value(QStringLiteral("outbounds")).toArray();
        for (const QJsonValue &outbound : outbounds)
            tags.append(text(outbound.toObject(), "tag"));
        QCOMPARE(tags, expected);
        // The first outbound's vnext server must carry the chosen node's catalogue port.
        const QJsonObject server = outbounds.first()
                                       .toObject()
                                       .value(QStringLiteral("settings"))
                                       .toObject()
                                       .value(QStringLiteral("vnext"))
                                       .toArray()
                                       .first()
                                       .toObject();
        QCOMPARE(server.value(QStringLiteral("port")), node(chosen).value(QStringLiteral("port")));
        const QJsonArray cnRules = config.value(QStringLiteral("routing"))
                                       .toObject()
                                       .value(QStringLiteral("rules"))
                                       .toArray();
        QCOMPARE(cnRules.size(), splitCn ? 1 : 0);
        if (splitCn) {
            QCOMPARE(text(cnRules.first().toObject(), "outboundTag"), QStringLiteral("direct"));
            QVERIFY(cnRules.first().toObject().value(QStringLiteral("ip")).toArray().size() >= 12);
        }
        QVERIFY(!config.contains(QStringLiteral("inbounds")));
        const QString probeUrl =
            text(config.value(QStringLiteral("velquin")).toObject(), "probeUrl");
        QCOMPARE(probeUrl, _server->baseUrl() + QStringLiteral("/generate_204"));

        EngineClient client;
        QVERIFY(client.start(config));
        const auto page = fetch(page_(1000), client.proxy());
        QVERIFY(page);
        QCOMPARE(page->status, 200);
        QCOMPARE(page->body, QByteArray(1000, 'v'));
        QCOMPARE(_lastPeer, QHostAddress(QStringLiteral("127.0.1.%1").arg(chosen + 1)));

        // The probe answers through the tunnel and without it, with no body.
        for (const QNetworkProxy &proxy : {client.proxy(), QNetworkProxy(QNetworkProxy::NoProxy)}) {
            const auto probe = fetch(QUrl(probeUrl), proxy);
            QVERIFY(probe);
            QCOMPARE(probe->status, 204);
            QVERIFY(probe->body.isEmpty());
        }
    }

    // However a device's session ends, its credential leaves every node at
    // once; another device's tunnel carries on.
    void endingTheSessionRefusesTheTunnel_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("disconnect") << QStringLiteral("disconnect");
        QTest::newRow("admin revoke") << QStringLiteral("revoke");
        QTest::newRow("signed out by another device") << QStringLiteral("logout");
        QTest::newRow("removed by another device") << QStringLiteral("remove");
        QTest::newRow("connects again") << QStringLiteral("reconnect");
    }

    void endingTheSessionRefusesTheTunnel()
    {
        QFETCH(QString, how);
        // The same account signs in as a second device "b", so one device's actions can be tested
        // against the other's session.
        const QString other =
            text(_server->login(email, password, QStringLiteral("b")).json, "access_token");
        // Device a tunnels through node 0 and device b through node 1.
        const QJsonObject mine = connectTo(0, QStringLiteral("a"), _token);
        const QJsonObject theirs = connectTo(1, QStringLiteral("b"), other);
        EngineClient client, otherClient;
        QVERIFY(client.start(mine));
        QVERIFY(otherClient.start(theirs));
        QVERIFY(fetch(page_(10), client.proxy()));

        const QJsonObject device{{QStringLiteral("device_id"), QStringLiteral("a")}};
        const QString nodeId = text(node(0), "id");
        // In the reconnect row, device a connecting to node 2 must end its node 0 session, so the
        // old client's tunnel is expected to stop as well.
        if (how == QLatin1String("disconnect"))
            QCOMPARE(_server
                         ->send("POST", QStringLiteral("/v1/nodes/%1/disconnect").arg(nodeId),
                                device, _token)
                         .status,
                     200);
        else if (how == QLatin1String("revoke"))
            QCOMPARE(_server->send("POST", QStringLiteral("/admin/devices/a/revoke")).status, 200);
        else if (how == QLatin1String("logout"))
            QCOMPARE(
                _server->send("POST", QStringLiteral("/v1/me/devices/a/logout"), {}, other).status,
                200);
        else if (how == QLatin1String("remove"))
            QCOMPARE(_server->send("DELETE", QStringLiteral("/v1/me/devices/a"), {}, other).status,
                     200);
        else
            QVERIFY(!connectTo(2, QStringLiteral("a"), _token).isEmpty());

        // Revocation reaches the nodes asynchronously, so the failed fetch is polled for up to
        // five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!fetch(page_(10), client.proxy()), 5000);
        // The other session's tunnel still carries; its first fetch may meet
        // a busy machine's delay, so it is judged over a few tries.
        QTRY_VERIFY_WITH_TIMEOUT(fetch(page_(10), otherClient.proxy()), 15000);
    }

    void stoppingANodeEndsOnlyItsTunnels()
    {
        const QJsonObject config = connectTo(0, QStringLiteral("a"), _token);
        EngineClient first, second;
        QVERIFY(first.start(config));
        QVERIFY(second.start(preferring(config, region(1))));
        QTcpSocket viaFirst, viaSecond;
        // Each socket reaches the holder through its own client, leaving one open connection per
        // tunnel. The checks below expect first's to sit on node 0 and second's on node 1.
        for (auto [socket, client] :
             {std::pair{&viaFirst, &first}, std::pair{&viaSecond, &second}}) {
            socket->setProxy(client->proxy());
            socket->connectToHost(QHostAddress::LocalHost, _holder.serverPort());
            QTRY_COMPARE(socket->state(), QAbstractSocket::ConnectedState);
        }
        // The admin counters can lag behind the socket state, so they are polled.
        QTRY_VERIFY(adminNode(0).value(QStringLiteral("connections")).toInt() >= 1);
        QTRY_VERIFY(adminNode(1).value(QStringLiteral("connections")).toInt() >= 1);

        QCOMPARE(
            _server->send("POST", QStringLiteral("/admin/nodes/%1/stop").arg(region(0))).status,
            200);
        // Stopping node 0 must drop the connection it carried while node 1's connection stays up.
        QTRY_COMPARE(viaFirst.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(adminNode(0).value(QStringLiteral("listening")).toBool(), false);
        QCOMPARE(viaSecond.state(), QAbstractSocket::ConnectedState);
        QVERIFY(fetch(page_(10), second.proxy()));
        QVERIFY(!fetch(page_(10), first.proxy()));

        // Started again on its port, the node knows the credentials in force.
        QCOMPARE(
            _server->send("POST", QStringLiteral("/admin/nodes/%1/start").arg(region(0))).status,
            200);
        // The restart keeps the node's catalogue port, so the unchanged config of first can reach
        // it again.
        QCOMPARE(adminNode(0).value(QStringLiteral("port")), node(0).value(QStringLiteral("port")));
        // The engine's first try may still meet the node coming up on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(fetch(page_(10), first.proxy()), 15000);
        // The page was fetched through node 0 after its restart.
        QCOMPARE(_lastPeer, QHostAddress(QStringLiteral("127.0.1.1")));
    }

    void usageCountsTheBytesCarried()
    {
        // Returns the single day point for device a, in UTC, from the usage endpoint.
        const auto today = [&] {
            return _server
                ->send("GET", QStringLiteral("/v1/usage?days=1&tz_offset=0&device=a"), {}, _token)
                .json.value(QStringLiteral("points"))
                .toArray()
                .first()
                .toObject();
        };
        const auto bytes = [](const QJsonObject &point, const char *key) {
            return point.value(QLatin1String(key)).toInteger();
        };
        const QJsonObject before = today();
        EngineClient client;
        QVERIFY(client.start(connectTo(1, QStringLiteral("a"), _token)));
        // 300 KiB, which is 307200 bytes.
        constexpr qint64 size = 300 * 1024;
        QVERIFY(fetch(page_(size), client.proxy()));

        // The node's byte counts reach usage with a delay, so the download delta is polled until
        // it covers the page size.
        QTRY_VERIFY_WITH_TIMEOUT(bytes(today(), "bytes_down") - bytes(before, "bytes_down") >= size,
                                 15000);
        const QJsonObject after = today();
        // The bound allows up to 16 KiB beyond the page body for everything else the tunnel
        // carried.
        QVERIFY(bytes(after, "bytes_down") - bytes(before, "bytes_down") < size + 16 * 1024);
        // The request itself travelled upward, so the upload count must grow.
        QVERIFY(bytes(after, "bytes_up") > bytes(before, "bytes_up"));
    }

private:
    QJsonObject node(int index) const { return _nodes.at(index).toObject(); }
    QString region(int index) const { return text(node(index), "region"); }
    QUrl page_(qint64 size) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/page/%2").arg(_webPort).arg(size));
    }

    QJsonObject connectTo(int index, const QString &deviceId, const QString &token)
    {
        const Answer answer = _server->connectNode(text(node(index), "id"), deviceId, token);
        // Any non-200 answer becomes an empty object, which callers test with isEmpty or which
        // makes a client start fail.
        return answer.status == 200 ? answer.json : QJsonObject();
    }

    QJsonObject adminNode(int index)
    {
        const QJsonArray nodes = _server->send("GET", QStringLiteral("/admin/nodes"))
                                     .json.value(QStringLiteral("nodes"))
                                     .toArray();
        // This indexes the admin list by position, whereas node() indexes the catalogue taken in
        // init.
        return nodes.at(index).toObject();
    }

    QHttpServer _web;
    quint16 _webPort = 0;
    // Written by the web server's handler and read by the tests after each fetch.
    QHostAddress _lastPeer;
    // Listens for the whole run and serves only as a destination that keeps connections open.
    QTcpServer _holder;
    std::unique_ptr<QTemporaryDir> _data;
    std::unique_ptr<DevServer> _server;
    QString _token;
    // The catalogue as it stood after init, so a later stop or down does not change it.
    QJsonArray _nodes;
};

QTEST_GUILESS_MAIN(TestNodeEngines)
#include "tst_node_engines.moc"
