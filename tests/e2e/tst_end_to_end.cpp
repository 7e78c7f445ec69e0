#include "await_task.h"
#include "bridge/vpn_bridge.h"
#include "dev_server_process.h"
#include "engine_test_node.h"
#include "models/node_selection.h"
#include "platform/engine/v2ray_engine.h"
#include "recording_log_sink.h"
#include "recording_system_proxy.h"
#include "services/auth_api.h"
#include "services/device_identity.h"
#include "state/app_providers.h"
#include "state/auth_provider.h"
#include "state/connection_provider.h"
#include "state/nodes_provider.h"
#include "state/selected_node_controller.h"
#include "test_platform.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Generous: the whole exchange crosses real sockets, a child process and
// password hashing, on a loaded machine.
constexpr int patience = 20000;

const QString email = QStringLiteral("lan@example.com");
const QString password = QStringLiteral("tunnel-lizard");

// The region of the last connect attempt the controller logged.
QString lastConnectRegion(const RecordingLogSink &log)
{
    static const QString lead = QStringLiteral("_connect node=");
    const QString line = log.lastMessage(QStringLiteral("Connect"));
    if (!line.startsWith(lead))
        return {};
    return line.mid(lead.size()).section(QLatin1Char(' '), 0, 0);
}

// Fetches url through the SOCKS5 port the desktop's settings point at; the
// body's size, or -1.
qint64 fetchThrough(const std::optional<ProxyEndpoints> &proxy, const QString &url)
{
    if (!proxy)
        return -1;
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, proxy->host, proxy->socksPort));
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(url)));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(patience))
        return -1;
    reply->deleteLater();
    return reply->error() == QNetworkReply::NoError ? reply->readAll().size() : -1;
}

} // namespace

// One run of the product's holders against the devserver and the real
// engine: sign-up, connect, traffic through the node and its count, a
// dropped tunnel, a failover under smart select, a revoked device and the
// desktop's settings put back. The steps build on each other and run in
// order.
class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void signsUpAndLoadsTheCatalogue();
    void connectsWithALiveLatency();
    void downloadCrossesTheNodeAndIsCounted();
    void stoppedListenerInterruptsTheConnection();
    void markedDownNodeFailsOverUnderSmartSelect();
    void revokedDeviceIsRefusedAndDisconnectPutsSettingsBack();

private:
    ConnectionController *controller() { return _providers->connectionProvider(); }
    VpnPhase phase() { return controller()->state().phase; }
    // The admin surface's view of a node, by region.
    QJsonObject adminNode(const QString &region);
    // Where a node's fetches leave from: its own loopback address.
    QString addressOf(const QString &region);
    qint64 todaysDownload();
    Node catalogueNode(const QString &region);
    bool adminAction(const QString &region, const QString &action)
    {
        return _server->send("POST", QStringLiteral("/admin/nodes/%1/%2").arg(region, action))
                   .status == 200;
    }

    RecordingLogSink _log;
    QTemporaryDir _data;
    std::unique_ptr<DevServerProcess> _server;
    TestPlatform _test;
    RecordingSystemProxy _proxy;
    std::unique_ptr<V2rayEngine> _engine;
    TestWebServer _web;
    std::unique_ptr<Providers> _providers;
    QString _region;
    // Each step needs the ones before it.
    bool _failed = false;
};

void TestEndToEnd::initTestCase()
{
    if (!EngineTestNode::engineInstalled())
        QSKIP("v2ray is not installed");
    QVERIFY(_data.isValid());
    _server =
        std::make_unique<DevServerProcess>(QStringLiteral(VELQUIN_DEVSERVER_PATH), _data.path());
    // Access tokens outlive only a few seconds, so the client renews for real.
    QVERIFY(_server->start({QStringLiteral("--nodes"), QStringLiteral("4"),
                            QStringLiteral("--access-ttl"), QStringLiteral("2")}));

    V2rayEngine::Timing engineTiming;
    engineTiming.statsPeriod = 100ms;
    engineTiming.probePeriod = 300ms;
    engineTiming.connectLimit = 10s;
    // A loaded machine may miss a probe now and then; a stopped node misses all.
    engineTiming.missedRoundsToDrop = 3;
    _engine = std::make_unique<V2rayEngine>(&_test.messenger, &_proxy, V2rayEngine::Options{},
                                            engineTiming);

    Platform &platform = _test.platform;
    platform.apiBaseUrl = QUrl(_server->baseUrl());
    platform.webBaseUrl = QUrl(_server->baseUrl());
    platform.timing.elapsedTick = 50ms;
    platform.timing.watchdogPeriod = 100ms;
    platform.timing.statsFlowing = 1s;
    platform.timing.staleProbes = 3s;
    platform.timing.connectAttempt = 5s;
    platform.timing.nodesRefreshGuard = 50ms;
    platform.timing.probeAttempt = 1s;
    platform.timing.request = 5s;
    platform.timing.nodesFetch = 5s;
    platform.timing.backendDisconnect = 2s;
    _providers = std::make_unique<Providers>(platform);
}

void TestEndToEnd::cleanupTestCase()
{
    _providers.reset();
    _engine.reset();
    _server.reset();
}

void TestEndToEnd::init()
{
    if (_failed)
        QSKIP("an earlier step failed");
}

void TestEndToEnd::cleanup()
{
    _failed = _failed || QTest::currentTestFailed();
}

QJsonObject TestEndToEnd::adminNode(const QString &region)
{
    const QJsonArray nodes = _server->send("GET", QStringLiteral("/admin/nodes"))
                                 .json.value(QStringLiteral("nodes"))
                                 .toArray();
    for (const QJsonValue &node : nodes) {
        if (node.toObject().value(QStringLiteral("region")).toString() == region)
            return node.toObject();
    }
    return {};
}

QString TestEndToEnd::addressOf(const QString &region)
{
    const QJsonArray nodes = _server->send("GET", QStringLiteral("/admin/nodes"))
                                 .json.value(QStringLiteral("nodes"))
                                 .toArray();
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes.at(i).toObject().value(QStringLiteral("region")).toString() == region)
            return QStringLiteral("127.0.1.%1").arg(i + 1);
    }
    return {};
}

qint64 TestEndToEnd::todaysDownload()
{
    const QString token = _providers->authProvider()->state().accessToken.value_or(QString());
    return _server->send("GET", QStringLiteral("/v1/usage?days=1&tz_offset=0"), {}, token)
        .json.value(QStringLiteral("points"))
        .toArray()
        .first()
        .toObject()
        .value(QStringLiteral("bytes_down"))
        .toInteger();
}

Node TestEndToEnd::catalogueNode(const QString &region)
{
    const QList<Node> nodes = _providers->nodesProvider()->nodes();
    for (const Node &node : nodes) {
        if (node.region == region)
            return node;
    }
    return {};
}

void TestEndToEnd::signsUpAndLoadsTheCatalogue()
{
    AuthNotifier *auth = _providers->authProvider();
    QTRY_VERIFY(!auth->state().loading);
    QVERIFY(!auth->state().isLoggedIn());
    NodesNotifier *nodes = _providers->nodesProvider();
    QCOMPARE(nodes->nodes().size(), 0);

    AuthApi api(_server->baseUrl(), 10s);
    awaitTask(api.sendCode(email));
    const QString code = _server->code(email);
    QCOMPARE(code.size(), 6);
    const DeviceMeta device = awaitTask(_providers->deviceIdentityProvider()->meta());
    QVERIFY(!device.id.isEmpty());
    const AuthTokens registered =
        awaitTask(api.registerAccount(email, code, password, device), 15s);
    QVERIFY(!registered.accessToken.isEmpty());
    const AuthTokens tokens = awaitTask(api.login(email, password, device), 15s);
    QVERIFY(!tokens.refreshToken.isEmpty());
    QCOMPARE(tokens.deviceLimit, std::nullopt);

    awaitTask(auth->saveTokens(tokens));
    QVERIFY(auth->state().isLoggedIn());
    QTRY_COMPARE_WITH_TIMEOUT(nodes->nodes().size(), 4, patience);
    for (const Node &node : nodes->nodes()) {
        QVERIFY(!node.id.isEmpty());
        QCOMPARE(node.status, QStringLiteral("up"));
        QCOMPARE(node.host, QStringLiteral("127.0.0.1"));
        QVERIFY(node.port > 0);
    }
}

void TestEndToEnd::connectsWithALiveLatency()
{
    QCOMPARE(_providers->selectedNodeCodeProvider()->state(), smartSelectCode);
    controller()->toggle();
    QTRY_COMPARE_WITH_TIMEOUT(phase(), VpnPhase::on, patience);
    _region = lastConnectRegion(_log);
    QVERIFY(!_region.isEmpty());
    // The desktop's settings point at the engine's local ports.
    QVERIFY(_proxy.current.has_value());
    QCOMPARE(_proxy.current->socksPort, _engine->socksPort());
    // The engine's own probes of the tunnel's server feed the live latency.
    QTRY_VERIFY_WITH_TIMEOUT(catalogueNode(_region).pingMs >= 1, patience);
    QTRY_VERIFY_WITH_TIMEOUT(controller()->state().elapsed >= 100ms, patience);
    QCOMPARE(phase(), VpnPhase::on);
}

void TestEndToEnd::downloadCrossesTheNodeAndIsCounted()
{
    QSignalSpy stats(_providers->vpnBridgeProvider(), &VpnBridge::statsReceived);
    const qint64 before = todaysDownload();
    constexpr qint64 size = 4 * 1024 * 1024;
    QCOMPARE(fetchThrough(_proxy.current, _web.url(QStringLiteral("/bytes/%1").arg(size))), size);
    // It reached the web server from the node, not from here.
    QCOMPARE(_web.lastPeer(), addressOf(_region));
    // The app's statistics and the node's own counters both saw it.
    QTRY_VERIFY_WITH_TIMEOUT(!stats.isEmpty() &&
                                 stats.last().at(0).value<VpnStatsEvent>().downloadBytes >= size,
                             patience);
    QTRY_VERIFY_WITH_TIMEOUT(todaysDownload() - before >= size, patience);
}

void TestEndToEnd::stoppedListenerInterruptsTheConnection()
{
    QCOMPARE(phase(), VpnPhase::on);
    const auto watchdog = _log.mark(QStringLiteral("Watchdog"));
    QVERIFY(adminAction(_region, QStringLiteral("stop")));

    const QStringList expected{
        QStringLiteral("unexpected kernel error after connected → node interrupted"),
        QStringLiteral("auto-reconnect current node %1 (attempt 1/3)").arg(_region)};
    QTRY_COMPARE_WITH_TIMEOUT(watchdog.since().mid(0, 2), expected, patience);
    // The listener stays closed, so the reconnect cannot open its tunnel.
    QTRY_COMPARE_WITH_TIMEOUT(phase(), VpnPhase::off, patience);
    // The kill switch is on, as it is by default: the machine stays held.
    QCOMPARE(controller()->state().messageIn(AppLang::zh),
             std::optional(QStringLiteral(
                 "连接失败,请重试。Kill Switch 正在阻断网络:请重新连接,或在设置中关闭它")));
    QCOMPARE(watchdog.since(), expected);
}

void TestEndToEnd::markedDownNodeFailsOverUnderSmartSelect()
{
    QVERIFY(adminAction(_region, QStringLiteral("start")));
    QCOMPARE(_providers->selectedNodeCodeProvider()->state(), smartSelectCode);
    controller()->toggle();
    QTRY_COMPARE_WITH_TIMEOUT(phase(), VpnPhase::on, patience);
    const QString first = lastConnectRegion(_log);
    QVERIFY(!first.isEmpty());
    QCOMPARE(fetchThrough(_proxy.current, _web.url(QStringLiteral("/bytes/10"))), 10);
    QCOMPARE(_web.lastPeer(), addressOf(first));

    const auto watchdog = _log.mark(QStringLiteral("Watchdog"));
    QVERIFY(adminAction(first, QStringLiteral("down")));
    QTRY_COMPARE_WITH_TIMEOUT(watchdog.since().value(0),
                              QStringLiteral("server marked node %1 down → unhealthy").arg(first),
                              patience);
    QTRY_VERIFY_WITH_TIMEOUT(_providers->selectedNodeCodeProvider()->state() != smartSelectCode,
                             patience);
    const QString second = _providers->selectedNodeCodeProvider()->state();
    QVERIFY(second != first);
    // The phase stays on until the old tunnel is stopped: wait for the new
    // attempt before waiting for on.
    QTRY_COMPARE_WITH_TIMEOUT(lastConnectRegion(_log), second, patience);
    QTRY_COMPARE_WITH_TIMEOUT(phase(), VpnPhase::on, patience);
    // Traffic now crosses the second node.
    QCOMPARE(fetchThrough(_proxy.current, _web.url(QStringLiteral("/bytes/10"))), 10);
    QCOMPARE(_web.lastPeer(), addressOf(second));
    QVERIFY(catalogueNode(first).isDown());
    QCOMPARE(watchdog.since().size(), 1);

    // The short-lived access tokens are renewed for real: the watchdog's
    // catalogue checks meet their expiry while the connection stays on.
    QTRY_VERIFY_WITH_TIMEOUT(_server->console().contains("POST /v1/auth/refresh 200"), patience);
    QCOMPARE(phase(), VpnPhase::on);
}

void TestEndToEnd::revokedDeviceIsRefusedAndDisconnectPutsSettingsBack()
{
    QCOMPARE(phase(), VpnPhase::on);
    QCOMPARE(fetchThrough(_proxy.current, _web.url(QStringLiteral("/bytes/10"))), 10);
    const QString device = awaitTask(_providers->deviceIdentityProvider()->meta()).id;
    QCOMPARE(_server->send("POST", QStringLiteral("/admin/devices/%1/revoke").arg(device)).status,
             200);
    // The nodes drop the device's credential: nothing gets through any more.
    QTRY_COMPARE_WITH_TIMEOUT(fetchThrough(_proxy.current, _web.url(QStringLiteral("/bytes/10"))),
                              -1, patience);

    // Signed out by the failed renewal, or disconnected by the user: either
    // way the engine stops and the settings go back.
    if (phase() == VpnPhase::on)
        controller()->toggle();
    QTRY_COMPARE_WITH_TIMEOUT(phase(), VpnPhase::off, patience);
    QVERIFY(!_proxy.current.has_value());
    QCOMPARE(_engine->enginePid(), 0);
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_end_to_end.moc"
