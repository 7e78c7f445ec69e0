/*
 * Runs the engine end to end against two local test nodes and a local web server. The tests talk
 * to it only through VpnNativeBridge over a shared ChannelMessenger. They watch it through signal
 * spies on the bridge and through a RecordingSystemProxy whose current endpoints and call list
 * they inspect. The nodes start once per run, while init gives every test function a fresh
 * messenger, engine, bridge and spies; _makeEngine rebuilds them when a test needs another program
 * or connect limit. Tests cover traffic and stats, reconnect and failover, refused requests,
 * engine and node failures, the kill switch, held stops and settings left by a crash.
 */
#include "await_task.h"
#include "bridge/vpn_bridge.h"
#include "drain_events.h"
#include "engine_test_node.h"
#include "platform/channels/channel_error.h"
#include "platform/channels/channel_messenger.h"
#include "platform/engine/v2ray_engine.h"
#include "recording_system_proxy.h"
#include "silent_listener.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <csignal>

using namespace std::chrono_literals;

namespace {

// Each shared node is started with one of these ids, so an outbound gets through only when it
// carries the id of the node it points at.
const QString userA = QStringLiteral("0b7c2d64-1a4e-4a39-9d6a-3c2f7a1e5b01");
const QString userB = QStringLiteral("5e1f0c9a-7b2d-4c3e-8f4a-2d6b9e0a1c02");

// Collects the first argument of every statusChanged emission in emission order, so a test can
// compare the whole history or just its last entry.
QList<VpnStatus> statusesOf(const QSignalSpy &spy)
{
    QList<VpnStatus> statuses;
    for (const auto &arguments : spy)
        statuses.append(arguments.at(0).value<VpnStatus>());
    return statuses;
}

// Signal 0 delivers nothing and only checks that the process exists; a pid of 0 or below counts as
// no process, since kill with such a pid addresses process groups.
bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// Fetches url through a SOCKS5 proxy on loopback; the body's size, or -1.
qint64 fetchThroughSocks(quint16 socksPort, const QString &url)
{
    // The manager is local, so the proxy applies only to this request; waiting on the spy runs the
    // event loop until the reply finishes or 15 s pass.
    QNetworkAccessManager network;
    network.setProxy(
        QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), socksPort));
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(url)));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(15000))
        return -1;
    // Deletion is deferred to the event loop, so reading the reply on the next line is still
    // valid.
    reply->deleteLater();
    return reply->error() == QNetworkReply::NoError ? reply->readAll().size() : -1;
}

} // namespace

// Each private slot is one test; Qt Test calls init before and cleanup after every one, and each
// _data slot supplies rows for the slot of the same name.
class TestV2rayEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void carriesTrafficAndReportsIt();
    void startRightAfterStopConnectsAgain();
    void refusedRequests_data();
    void refusedRequests();
    void configurationTheEngineRefusesEndsInError();
    void missingEngineIsRefused();
    void nodeThatNeverAnswersEndsWithinTheLimit();
    void killedEngine_data();
    void killedEngine();
    void nodeThatStopsAnsweringIsADrop();
    void holdingStop_data();
    void holdingStop();
    void settingsLeftByACrashAreRestoredAtStart();

private:
    // Limits a loaded machine does not reach, but for the tests of the limit.
    void _makeEngine(const QString &program = QStringLiteral("v2ray"),
                     std::chrono::milliseconds connectLimit = 15s);
    void _connect(const QString &config);

    // Distinct loopback addresses for the two nodes let the web server's lastPeer tell which node
    // carried a request.
    EngineTestNode _nodeA;
    EngineTestNode _nodeB;
    std::unique_ptr<TestWebServer> _web;
    std::unique_ptr<ChannelMessenger> _messenger;
    // Declared before _engine, so it outlives every engine that was given its address.
    RecordingSystemProxy _proxy;
    std::unique_ptr<V2rayEngine> _engine;
    std::unique_ptr<VpnNativeBridge> _bridge;
    std::unique_ptr<QSignalSpy> _statuses;
    std::unique_ptr<QSignalSpy> _stats;
};

// Skipping here skips every test in the class.
void TestV2rayEngine::initTestCase()
{
    if (!EngineTestNode::engineInstalled())
        QSKIP("v2ray is not installed");
    QVERIFY(_nodeA.start(userA, QStringLiteral("127.0.1.1")));
    QVERIFY(_nodeB.start(userB, QStringLiteral("127.0.1.2")));
}

void TestV2rayEngine::init()
{
    _web = std::make_unique<TestWebServer>();
    // Assigning a fresh object clears the endpoints and call list a previous test left.
    _proxy = RecordingSystemProxy();
    _makeEngine();
}

// Short stats and probe periods keep the reporting and drop tests within seconds.
void TestV2rayEngine::_makeEngine(const QString &program, std::chrono::milliseconds connectLimit)
{
    // The old bridge and engine go before the messenger they were built on is replaced.
    _bridge.reset();
    _engine.reset();
    _messenger = std::make_unique<ChannelMessenger>();
    V2rayEngine::Timing timing;
    timing.statsPeriod = 200ms;
    timing.probePeriod = 300ms;
    timing.connectLimit = connectLimit;
    _engine = std::make_unique<V2rayEngine>(_messenger.get(), &_proxy,
                                            V2rayEngine::Options{program, 0, 0}, timing);
    _bridge = std::make_unique<VpnNativeBridge>(_messenger.get());
    // The spies are recreated with the bridge, so a rebuilt engine starts with empty histories.
    _statuses = std::make_unique<QSignalSpy>(_bridge.get(), &VpnBridge::statusChanged);
    _stats = std::make_unique<QSignalSpy>(_bridge.get(), &VpnBridge::statsReceived);
}

// Spies go first, then the bridge and engine, then the messenger they use; the nodes and _proxy
// remain for the next test.
void TestV2rayEngine::cleanup()
{
    _stats.reset();
    _statuses.reset();
    _bridge.reset();
    _engine.reset();
    _messenger.reset();
    _web.reset();
}

void TestV2rayEngine::_connect(const QString &config)
{
    // awaitTask returns once start is accepted; the connection completes later, so the last status
    // is polled for up to 20 s until it is on.
    awaitTask(_bridge->start(config));
    QTRY_COMPARE_WITH_TIMEOUT(statusesOf(*_statuses).last(), VpnStatus::on, 20000);
}

void TestV2rayEngine::carriesTrafficAndReportsIt()
{
    // HK and JP carry the ids their nodes know, but TW carries an id other than userB on node B,
    // so its probe must fail while the other two report a delay.
    const QString config =
        engineConfig({_nodeA.outboundJson(QStringLiteral("HK"), userA),
                      _nodeB.outboundJson(QStringLiteral("JP"), userB),
                      _nodeB.outboundJson(QStringLiteral("TW"),
                                          QStringLiteral("00000000-0000-4000-8000-000000000000"))},
                     _web->url(QStringLiteral("/generate_204")));
    _connect(config);
    // Exactly connecting then on: no error or repeated status along the way.
    QCOMPARE(statusesOf(*_statuses), (QList{VpnStatus::connecting, VpnStatus::on}));
    const qint64 pid = _engine->enginePid();
    QVERIFY(processAlive(pid));
    QVERIFY(_proxy.current.has_value());
    QCOMPARE(_proxy.current->host, QStringLiteral("127.0.0.1"));
    QCOMPARE(_proxy.current->socksPort, _engine->socksPort());
    QCOMPARE(_proxy.current->httpPort, _engine->httpPort());

    // A download through the local port crosses the first node.
    constexpr qint64 size = 3 * 1024 * 1024;
    QCOMPARE(
        fetchThroughSocks(_engine->socksPort(), _web->url(QStringLiteral("/bytes/%1").arg(size))),
        size);
    QCOMPARE(_web->lastPeer(), QStringLiteral("127.0.1.1"));

    // Polls the latest stats event until it counts the whole download and has a probe result for
    // each of the three outbounds; earlier events can come before the download.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (_stats->isEmpty())
                return false;
            const auto event = _stats->last().at(0).value<VpnStatsEvent>();
            return event.downloadBytes >= size && event.urltestResults.size() == 3;
        }(),
        15000);
    const auto event = _stats->last().at(0).value<VpnStatsEvent>();
    QVERIFY(event.uploadBytes > 0);
    // Speed is checked over every sample rather than only the last, so one sample taken while the
    // download ran is enough.
    bool sawSpeed = false;
    for (const auto &sample : std::as_const(*_stats))
        sawSpeed |= sample.at(0).value<VpnStatsEvent>().downloadSpeed >= 1024.0;
    QVERIFY(sawSpeed);
    // The first result is HK, the first outbound in the configuration.
    QCOMPARE(event.urltestResults.at(0).tag, QStringLiteral("HK"));
    QVERIFY(event.urltestResults.at(0).delayMs > 0);
    QVERIFY(event.urltestResults.at(1).delayMs > 0);
    QVERIFY2(event.urltestResults.at(2).delayMs <= 0, "a user the node does not know is refused");

    awaitTask(_bridge->stop());
    QTRY_COMPARE(statusesOf(*_statuses).last(), VpnStatus::off);
    QVERIFY(!_proxy.current.has_value());
    // The recorded pid must no longer exist once stop has completed.
    QVERIFY2(!processAlive(pid), "no engine is left running");
}

void TestV2rayEngine::startRightAfterStopConnectsAgain()
{
    const QString config = engineConfig({_nodeA.outboundJson(QStringLiteral("HK"), userA)},
                                        _web->url(QStringLiteral("/generate_204")));
    _connect(config);
    awaitTask(_bridge->stop());
    _connect(config);
    // The full history shows the stop produced a single off and the restart a fresh connecting and
    // on.
    QCOMPARE(statusesOf(*_statuses), (QList{VpnStatus::connecting, VpnStatus::on, VpnStatus::off,
                                            VpnStatus::connecting, VpnStatus::on}));
    QCOMPARE(fetchThroughSocks(_engine->socksPort(), _web->url(QStringLiteral("/bytes/10"))), 10);
    // Failover: the next node's configuration replaces the running one.
    _connect(engineConfig({_nodeB.outboundJson(QStringLiteral("JP"), userB)},
                          _web->url(QStringLiteral("/generate_204"))));
    QCOMPARE(fetchThroughSocks(_engine->socksPort(), _web->url(QStringLiteral("/bytes/10"))), 10);
    // lastPeer proves the request now leaves through node B.
    QCOMPARE(_web->lastPeer(), QStringLiteral("127.0.1.2"));
}

void TestV2rayEngine::refusedRequests_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariant>("arguments");
    // Each row is a raw channel call the host must reject before anything starts: bad JSON, no
    // outbound, no probe address, wrong argument types, or a method name it does not handle.
    QTest::newRow("not JSON") << QStringLiteral("start") << QVariant(QStringLiteral("{"));
    QTest::newRow("no node") << QStringLiteral("start")
                             << QVariant(engineConfig({}, QStringLiteral("http://127.0.0.1:1/")));
    QTest::newRow("no probe address")
        << QStringLiteral("start")
        << QVariant(QStringLiteral(R"({"outbounds":[{"tag":"HK","protocol":"vless"}]})"));
    QTest::newRow("start without text") << QStringLiteral("start") << QVariant(5);
    QTest::newRow("kill switch without bool")
        << QStringLiteral("setKillSwitch") << QVariant(QStringLiteral("yes"));
    QTest::newRow("unknown method") << QStringLiteral("restart") << QVariant();
}

void TestV2rayEngine::refusedRequests()
{
    QFETCH(QString, method);
    QFETCH(QVariant, arguments);
    // The call bypasses the bridge, so malformed arguments reach the method channel as they are;
    // the refusal surfaces as a ChannelError thrown from awaitTask.
    QVERIFY_THROWS_EXCEPTION(ChannelError, awaitTask(_messenger->invokeMethod(
                                               VpnNativeBridge::methodChannel, method, arguments)));
    // Any status queued by the call is delivered before the count is checked.
    drainPostedEvents();
    QCOMPARE(_statuses->size(), 0);
    QVERIFY(!_proxy.current.has_value());
}

void TestV2rayEngine::configurationTheEngineRefusesEndsInError()
{
    // Passes the host's checks; the engine itself does not know the protocol.
    awaitTask(_bridge->start(engineConfig({QStringLiteral(R"({"tag":"HK","protocol":"bogus"})")},
                                          _web->url(QStringLiteral("/generate_204")))));
    QTRY_COMPARE_WITH_TIMEOUT(statusesOf(*_statuses),
                              (QList{VpnStatus::connecting, VpnStatus::error}), 15000);
    // apply was never called, so the desktop settings were never pointed at the failed engine.
    QVERIFY(!_proxy.calls.contains(QStringLiteral("apply")));
}

void TestV2rayEngine::missingEngineIsRefused()
{
    // Here start itself throws, and no status is ever sent.
    _makeEngine(QStringLiteral("/nonexistent/v2ray"));
    QVERIFY_THROWS_EXCEPTION(
        ChannelError,
        awaitTask(_bridge->start(engineConfig({_nodeA.outboundJson(QStringLiteral("HK"), userA)},
                                              _web->url(QStringLiteral("/generate_204"))))));
    drainPostedEvents();
    QCOMPARE(_statuses->size(), 0);
}

void TestV2rayEngine::nodeThatNeverAnswersEndsWithinTheLimit()
{
    // A 2 s limit inside a 15 s polling window shows that the limit ends the attempt, not the
    // wait.
    _makeEngine(QStringLiteral("v2ray"), 2s);
    // Takes the connection and never speaks: TLS and the protocol both wait.
    QTcpServer mute;
    QVERIFY(mute.listen(QHostAddress::LocalHost));
    // A TLS outbound aimed at the mute server's port, so the handshake never completes.
    const QString outbound =
        QStringLiteral(R"({"tag":"HK","protocol":"vless","settings":{"vnext":[)"
                       R"({"address":"127.0.0.1","port":%1,"users":[{"id":"%2",)"
                       R"("encryption":"none"}]}]},"streamSettings":{"security":"tls"}})")
            .arg(mute.serverPort())
            .arg(userA);
    awaitTask(_bridge->start(engineConfig({outbound}, _web->url(QStringLiteral("/generate_204")))));
    QTRY_COMPARE_WITH_TIMEOUT(statusesOf(*_statuses),
                              (QList{VpnStatus::connecting, VpnStatus::error}), 15000);
    QVERIFY(!_proxy.calls.contains(QStringLiteral("apply")));
}

void TestV2rayEngine::killedEngine_data()
{
    QTest::addColumn<bool>("killSwitch");
    QTest::addColumn<bool>("settingsStayPointed");
    QTest::newRow("kill switch on: proxied applications fail") << true << true;
    QTest::newRow("kill switch off: settings go back at once") << false << false;
}

// SIGKILL gives the engine no chance to clean up; the host must notice the exit and report error,
// and it takes the settings back only when the kill switch is off.
void TestV2rayEngine::killedEngine()
{
    QFETCH(bool, killSwitch);
    QFETCH(bool, settingsStayPointed);
    awaitTask(_bridge->setKillSwitch(killSwitch));
    _connect(engineConfig({_nodeA.outboundJson(QStringLiteral("HK"), userA)},
                          _web->url(QStringLiteral("/generate_204"))));
    QVERIFY(_proxy.current.has_value());
    const qint64 pid = _engine->enginePid();
    QVERIFY(processAlive(pid));
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);

    QTRY_COMPARE_WITH_TIMEOUT(statusesOf(*_statuses).last(), VpnStatus::error, 15000);
    // With the kill switch on, the settings still point at the dead engine, so proxied
    // applications fail rather than go direct.
    QCOMPARE(_proxy.current.has_value(), settingsStayPointed);
    QVERIFY(!processAlive(pid));

    // The watchdog's reconnect brings it back; then a disconnect puts everything back.
    _connect(engineConfig({_nodeA.outboundJson(QStringLiteral("HK"), userA)},
                          _web->url(QStringLiteral("/generate_204"))));
    // After recovery, a user stop clears the settings in both rows.
    awaitTask(_bridge->stop());
    QVERIFY(!_proxy.current.has_value());
}

void TestV2rayEngine::holdingStop_data()
{
    QTest::addColumn<bool>("killSwitch");
    QTest::addColumn<QString>("thenWhat");
    QTest::addColumn<bool>("settingsStayPointed");
    // Each row sets the kill switch, stops while holding, then ends the hold in one of three ways.
    QTest::newRow("kill switch on, then the next start") << true << "start" << true;
    QTest::newRow("kill switch on, then the user's stop") << true << "stop" << true;
    QTest::newRow("kill switch on, then turned off") << true << "switch off" << true;
    QTest::newRow("kill switch off: a plain stop") << false << "stop" << false;
}

void TestV2rayEngine::holdingStop()
{
    QFETCH(bool, killSwitch);
    QFETCH(QString, thenWhat);
    QFETCH(bool, settingsStayPointed);
    const QString config = engineConfig({_nodeA.outboundJson(QStringLiteral("HK"), userA)},
                                        _web->url(QStringLiteral("/generate_204")));
    awaitTask(_bridge->setKillSwitch(killSwitch));
    _connect(config);
    const qint64 pid = _engine->enginePid();
    awaitTask(_bridge->stopHolding({{QHostAddress(QStringLiteral("203.0.113.7"))}, 443}));
    QTRY_COMPARE(statusesOf(*_statuses).last(), VpnStatus::off);
    QVERIFY2(!processAlive(pid), "the engine ends: nothing it routes direct leaves");
    // Held: applications that follow the desktop's settings fail rather than go direct.
    QCOMPARE(_proxy.current.has_value(), settingsStayPointed);
    // A start during the hold must leave the settings naming the new engine's SOCKS port.
    if (thenWhat == QLatin1String("start")) {
        _connect(config);
        QCOMPARE(fetchThroughSocks(_engine->socksPort(), _web->url(QStringLiteral("/bytes/10"))),
                 10);
        QCOMPARE(_proxy.current->socksPort, _engine->socksPort());
        return;
    }
    // Turning the kill switch off and stopping both end the hold and leave no settings.
    if (thenWhat == QLatin1String("switch off"))
        awaitTask(_bridge->setKillSwitch(false));
    else
        awaitTask(_bridge->stop());
    QVERIFY(!_proxy.current.has_value());
}

void TestV2rayEngine::nodeThatStopsAnsweringIsADrop()
{
    // The engine holds no connection to an idle node: only the probes can
    // tell that it went away.
    EngineTestNode node;
    // A node of this test's own, so killing it leaves the shared nodes for later tests.
    QVERIFY(node.start(userA));
    _connect(engineConfig({node.outboundJson(QStringLiteral("HK"), userA),
                           _nodeB.outboundJson(QStringLiteral("JP"), userB)},
                          _web->url(QStringLiteral("/generate_204"))));
    // 700 ms covers two 300 ms probe periods while the node still answers, so the later drop
    // cannot come from a first probe.
    QTest::qWait(700);
    QCOMPARE(statusesOf(*_statuses).last(), VpnStatus::on);
    node.kill();
    QTRY_COMPARE_WITH_TIMEOUT(statusesOf(*_statuses).last(), VpnStatus::error, 15000);
    QVERIFY(!_proxy.current.has_value());
    // A pid of 0 shows no engine process is left after the drop.
    QCOMPARE(_engine->enginePid(), 0);
}

// An engine built while endpoints are already set calls restore from its constructor and nothing
// else; default Options and Timing suffice because nothing is started.
void TestV2rayEngine::settingsLeftByACrashAreRestoredAtStart()
{
    RecordingSystemProxy leftOver;
    leftOver.current = ProxyEndpoints{QStringLiteral("127.0.0.1"), 1080, 1081};
    ChannelMessenger messenger;
    V2rayEngine engine(&messenger, &leftOver, {}, {});
    QCOMPARE(leftOver.calls, QStringList{QStringLiteral("restore")});
    QVERIFY(!leftOver.current.has_value());
}

QTEST_GUILESS_MAIN(TestV2rayEngine)
#include "tst_v2ray_engine.moc"
