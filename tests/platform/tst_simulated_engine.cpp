/*
 * Drives the simulated engine through VpnNativeBridge over a ChannelMessenger, with real loopback
 * TCP listeners as the nodes. It checks the status sequence, traffic and probe statistics,
 * shutdown, refusal of malformed requests and the kill-switch flag. init builds the messenger,
 * engine and bridge in that order, giving the messenger to both others. cleanup destroys them in
 * reverse, so neither the engine nor the bridge outlives the messenger. Statuses and statistics
 * are observed through signal spies on the bridge.
 */
#include "await_task.h"
#include "bridge/vpn_bridge.h"
#include "drain_events.h"
#include "platform/channels/channel_messenger.h"
#include "platform/engine/simulated_engine.h"
#include "recording_log_sink.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Two loopback outbounds: jp-1 on tunnelPort, then jp-2 on otherPort. Probe results are checked in
// this same order.
QString configFor(quint16 tunnelPort, quint16 otherPort)
{
    return QStringLiteral(R"({"outbounds":[)"
                          R"({"tag":"jp-1","server":"127.0.0.1","server_port":%1},)"
                          R"({"tag":"jp-2","server":"127.0.0.1","server_port":%2}]})")
        .arg(tunnelPort)
        .arg(otherPort);
}

// The first argument of each recorded signal as a VpnStatus, oldest first.
QList<VpnStatus> statusesOf(const QSignalSpy &spy)
{
    QList<VpnStatus> statuses;
    for (const auto &arguments : spy)
        statuses.append(arguments.at(0).value<VpnStatus>());
    return statuses;
}

} // namespace

class TestSimulatedEngine : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void tunnelLifecycleAgainstARealListener();
    void unreachableTunnelReportsError();
    void destroyedWithAnOpenTunnelStaysSilent();
    void badRequestsAreRefused_data();
    void badRequestsAreRefused();
    void keepsTheKillSwitch();

private:
    std::unique_ptr<ChannelMessenger> _messenger;
    std::unique_ptr<SimulatedEngine> _engine;
    std::unique_ptr<VpnNativeBridge> _bridge;
};

void TestSimulatedEngine::init()
{
    _messenger = std::make_unique<ChannelMessenger>();
    // Limits no test waits out: a refused tunnel or probe must end on the refusal.
    _engine =
        std::make_unique<SimulatedEngine>(_messenger.get(), SimulatedEngine::Timing{100ms, 1h, 1h});
    _bridge = std::make_unique<VpnNativeBridge>(_messenger.get());
}

void TestSimulatedEngine::cleanup()
{
    _bridge.reset();
    _engine.reset();
    _messenger.reset();
}

void TestSimulatedEngine::tunnelLifecycleAgainstARealListener()
{
    QTcpServer node;
    QVERIFY(node.listen(QHostAddress::LocalHost));
    // Listens only to obtain a port, then closes, so jp-2's port refuses connections.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();

    QSignalSpy statuses(_bridge.get(), &VpnBridge::statusChanged);
    QSignalSpy stats(_bridge.get(), &VpnBridge::statsReceived);
    // Statuses are checked with QTRY below, so they may arrive after start's task has finished.
    awaitTask(_bridge->start(configFor(node.serverPort(), closedPort)));

    // Exactly connecting then on, with nothing in between.
    QTRY_COMPARE(statusesOf(statuses), (QList{VpnStatus::connecting, VpnStatus::on}));
    QTRY_VERIFY(node.hasPendingConnections());
    QTcpSocket *tunnel = node.nextPendingConnection();
    QVERIFY(tunnel);
    // Echo what crosses, so both directions count real bytes.
    connect(tunnel, &QTcpSocket::readyRead, tunnel, [tunnel] { tunnel->write(tunnel->readAll()); });

    // Waits up to 3 s for a statistics event that has seen download bytes and holds both probe
    // results with a positive delay for the first; earlier events may lack some of these.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (stats.isEmpty())
                return false;
            const auto event = stats.last().at(0).value<VpnStatsEvent>();
            return event.downloadBytes > 0 && event.urltestResults.size() == 2 &&
                   event.urltestResults[0].delayMs > 0;
        }(),
        3000);
    const auto event = stats.last().at(0).value<VpnStatsEvent>();
    QCOMPARE(event.urltestResults[0].tag, QStringLiteral("jp-1"));
    QVERIFY(event.uploadBytes > 0);
    QVERIFY2(event.urltestResults[1].delayMs <= 0, "a closed port is a failed probe");

    // Closing from the node's side is a dropped tunnel, reported as error rather than off.
    tunnel->close();
    QTRY_COMPARE(statusesOf(statuses).last(), VpnStatus::error);

    // The event count before stop, compared after the wait to show that no statistics follow
    // stopping.
    const qsizetype before = stats.size();
    // Created just before stop, so only the lines logged by stopping are recorded.
    RecordingLogSink log;
    awaitTask(_bridge->stop());
    QTRY_COMPARE(statusesOf(statuses).last(), VpnStatus::off);
    // Stopping logs exactly this one line.
    QCOMPARE(log.qtMessages, QStringList{QStringLiteral("engine: stop requested")});
    // Three statistics periods: a timer still running would have fired.
    QTest::qWait(300);
    QCOMPARE(stats.size(), before);
}

void TestSimulatedEngine::unreachableTunnelReportsError()
{
    QTcpServer gone;
    QVERIFY(gone.listen(QHostAddress::LocalHost));
    const quint16 port = gone.serverPort();
    gone.close();

    QSignalSpy statuses(_bridge.get(), &VpnBridge::statusChanged);
    // Both outbounds point at the closed port, so the tunnel is refused and the status goes from
    // connecting to error.
    awaitTask(_bridge->start(configFor(port, port)));
    QTRY_COMPARE(statusesOf(statuses), (QList{VpnStatus::connecting, VpnStatus::error}));
}

void TestSimulatedEngine::destroyedWithAnOpenTunnelStaysSilent()
{
    QTcpServer node;
    QVERIFY(node.listen(QHostAddress::LocalHost));
    QSignalSpy statuses(_bridge.get(), &VpnBridge::statusChanged);
    awaitTask(_bridge->start(configFor(node.serverPort(), node.serverPort())));
    QTRY_COMPARE(statusesOf(statuses), (QList{VpnStatus::connecting, VpnStatus::on}));

    // Closing the tunnel on the way out is not a drop to report.
    _engine.reset();
    // Delivers any queued notifications before comparing, so a late status from the teardown would
    // show in the list.
    drainPostedEvents();
    QCOMPARE(statusesOf(statuses), (QList{VpnStatus::connecting, VpnStatus::on}));
}

void TestSimulatedEngine::badRequestsAreRefused_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariant>("arguments");
    // Every row must be refused with ChannelError: text that is not JSON, an empty outbound list,
    // a port above 65535, a start argument that is not text, a kill switch that is not a bool, and
    // an unknown method name.
    QTest::newRow("not JSON") << QStringLiteral("start") << QVariant(QStringLiteral("{"));
    QTest::newRow("no outbounds") << QStringLiteral("start")
                                  << QVariant(QStringLiteral(R"({"outbounds":[]})"));
    QTest::newRow("port out of range")
        << QStringLiteral("start")
        << QVariant(QStringLiteral(
               R"({"outbounds":[{"tag":"a","server":"127.0.0.1","server_port":70000}]})"));
    QTest::newRow("start without text") << QStringLiteral("start") << QVariant(5);
    QTest::newRow("kill switch without bool")
        << QStringLiteral("setKillSwitch") << QVariant(QStringLiteral("yes"));
    QTest::newRow("unknown method") << QStringLiteral("restart") << QVariant();
}

void TestSimulatedEngine::badRequestsAreRefused()
{
    QFETCH(QString, method);
    QFETCH(QVariant, arguments);
    QSignalSpy statuses(_bridge.get(), &VpnBridge::statusChanged);
    // Calls the method channel directly instead of the bridge's typed methods, so arguments of the
    // wrong type can be sent.
    QVERIFY_THROWS_EXCEPTION(ChannelError, awaitTask(_messenger->invokeMethod(
                                               VpnNativeBridge::methodChannel, method, arguments)));
    // After pending events drain, a refused request must not have produced any status change.
    drainPostedEvents();
    QCOMPARE(statuses.size(), 0);
}

void TestSimulatedEngine::keepsTheKillSwitch()
{
    // The kill switch starts off and follows each bridge call, read straight from the engine.
    QVERIFY(!_engine->killSwitch());
    awaitTask(_bridge->setKillSwitch(true));
    QVERIFY(_engine->killSwitch());
    awaitTask(_bridge->setKillSwitch(false));
    QVERIFY(!_engine->killSwitch());
}

QTEST_GUILESS_MAIN(TestSimulatedEngine)
#include "tst_simulated_engine.moc"
