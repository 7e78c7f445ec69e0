#include "await_task.h"
#include "dev_server_process.h"
#include "models/node_selection.h"
#include "platform/engine/simulated_engine.h"
#include "recording_log_sink.h"
#include "services/auth_api.h"
#include "services/device_identity.h"
#include "state/app_providers.h"
#include "state/auth_provider.h"
#include "state/connection_provider.h"
#include "state/nodes_provider.h"
#include "state/selected_node_controller.h"
#include "test_platform.h"

#include <QJsonArray>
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

} // namespace

// One run of the product's holders against the devserver: sign-up, connect,
// a dropped tunnel, and a failover under smart select. The steps build on
// each other and run in order.
class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void signsUpAndLoadsTheCatalogue();
    void connectsWithALiveLatency();
    void stoppedListenerInterruptsTheConnection();
    void markedDownNodeFailsOverUnderSmartSelect();

private:
    ConnectionController *controller() { return _providers->connectionProvider(); }
    VpnPhase phase() { return controller()->state().phase; }
    // The admin surface's view of a node, by region.
    QJsonObject adminNode(const QString &region);
    int connectionsOf(const QString &region)
    {
        return adminNode(region).value(QStringLiteral("connections")).toInt(-1);
    }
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
    std::unique_ptr<SimulatedEngine> _engine;
    std::unique_ptr<Providers> _providers;
    QString _region;
    // Each step needs the ones before it.
    bool _failed = false;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY(_data.isValid());
    _server =
        std::make_unique<DevServerProcess>(QStringLiteral(VELQUIN_DEVSERVER_PATH), _data.path());
    // Access tokens outlive only a few seconds, so the client renews for real.
    QVERIFY(_server->start({QStringLiteral("--nodes"), QStringLiteral("4"),
                            QStringLiteral("--access-ttl"), QStringLiteral("2")}));

    SimulatedEngine::Timing engineTiming;
    engineTiming.statsPeriod = 100ms;
    engineTiming.probeLimit = 1s;
    engineTiming.connectLimit = 2s;
    _engine = std::make_unique<SimulatedEngine>(&_test.messenger, engineTiming);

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
    QTRY_VERIFY_WITH_TIMEOUT(connectionsOf(_region) >= 1, patience);
    // The engine's own probes of the tunnel's server feed the live latency.
    QTRY_VERIFY_WITH_TIMEOUT(catalogueNode(_region).pingMs >= 1, patience);
    QTRY_VERIFY_WITH_TIMEOUT(controller()->state().elapsed >= 100ms, patience);
    QCOMPARE(phase(), VpnPhase::on);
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
    QCOMPARE(controller()->state().messageIn(AppLang::zh),
             std::optional(QStringLiteral("连接失败,请重试")));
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
    QTRY_VERIFY_WITH_TIMEOUT(connectionsOf(first) >= 1, patience);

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
    // The engine's tunnel moved from the first node's listener to the second's.
    QTRY_VERIFY_WITH_TIMEOUT(connectionsOf(second) >= 1, patience);
    QTRY_COMPARE_WITH_TIMEOUT(connectionsOf(first), 0, patience);
    QVERIFY(catalogueNode(first).isDown());
    QCOMPARE(watchdog.since().size(), 1);

    // The short-lived access tokens are renewed for real: the watchdog's
    // catalogue checks meet their expiry while the connection stays on.
    QTRY_VERIFY_WITH_TIMEOUT(_server->console().contains("POST /v1/auth/refresh 200"), patience);
    QCOMPARE(phase(), VpnPhase::on);
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_end_to_end.moc"
