// What leaves the client of a world of network namespaces while the engine
// service runs there, judged by the router's counters (see leak_world.h).

#include "await_task.h"
#include "leak_world.h"
#include "platform/channels/channel_messenger.h"
#include "platform/engine/engine_request.h"
#include "platform/engine/engine_service_client.h"

#include <QSignalSpy>
#include <QTest>
#include <csignal>

using namespace std::chrono_literals;

namespace {

// Channel that gets every command in these tests; status events come back on its "/status"
// channel, which `_openClient` subscribes to.
const QString commands = QStringLiteral("velquin/vpn");
const QString siteUrl = QStringLiteral("http://203.0.113.2/");
const QString siteUrl6 = QStringLiteral("http://[2001:db8:3::2]/");
// Address the site reports for a request that came straight from the client, past every node.
const QString clientAddress = QStringLiteral("192.0.2.2");
// Expected far-end address for the IPv6 checks in `_everythingArrivesFrom`; they compare against
// this whatever `from` was passed.
const QString nodeAddress6 = QStringLiteral("2001:db8:2::2");
// How long `_waitFor` polls for a status. It is longer than the 20 s `_call` gives each command,
// so an engine that gives up late still gets reported.
constexpr int engineLimitMs = 30000;

} // namespace

// Each test gets a fresh world from `init` and drops it in `cleanup`, so no rules, processes or
// counters carry over. Tests drive the service only through the messenger and judge it by router
// counters and the client's rules.
class TestLeaks : public QObject {
    Q_OBJECT
private slots:
    void init();
    // Tears down in reverse order of creation. The listener goes first so the status lambda, which
    // captures `this`, is disconnected before the messenger and the world are gone.
    void cleanup();

    void connectedTrafficLeavesOnlyThroughTheNode();
    void killSwitchHoldsWhileTheNodeIsDown();
    void killSwitchOutlivesTheEngineAndTheService();
    void removingThePackageTakesWhatACrashLeft();
    void withoutKillSwitchADropGoesDirect();
    void disconnectLeavesNoRule();
    void reconnectToAnotherNodeAllowsOnlyIt();
    void holdBetweenTwoStartsLetsOutOnlyTheBackend_data();
    void holdBetweenTwoStartsLetsOutOnlyTheBackend();
    void userStopAfterAHoldLeavesNoRule();
    void withoutKillSwitchAHoldGoesDirect();
    void directRoutesLeaveOnlyWhileOn_data();
    void directRoutesLeaveOnlyWhileOn();

private:
    void _openClient();
    void _call(const QString &method, const QVariant &arguments = {});
    // Sets the kill switch before `start`, because `start` carries only the node's configuration.
    void _connect(LeakWorld::Node node, bool killSwitch, bool siteDirect = false);
    // The app's stop on its way to the next start, letting out its backend.
    void _hold();
    // What the backend saw as the client's address, or why it saw nothing.
    QString _askBackend() const;
    // Passes once `status` has been seen at any time since the last clear, then clears the list.
    // For example, an "on" left over from a first `_connect` cannot satisfy a later wait for "on"
    // after a second start.
    void _waitFor(const QString &status);
    // Every kind of request from the client reaches the site from `from`.
    void _everythingArrivesFrom(const QString &from, bool ipv6From = false);
    // No kind of request from the client gets an answer.
    void _nothingGetsOut();

    // Owns the namespaces and the service processes; every counter and `fromClient` request goes
    // through it.
    std::unique_ptr<LeakWorld> _world;
    std::unique_ptr<ChannelMessenger> _messenger;
    std::unique_ptr<EngineServiceClient> _client;
    // Owns the status subscription; replacing it ends the old subscription.
    std::unique_ptr<QObject> _listener;
    // Statuses seen since the last `_waitFor`, in arrival order.
    QStringList _statuses;
};

void TestLeaks::init()
{
    // An empty string means everything the world needs is present.
    const QString missing = LeakWorld::unavailable();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    _world = std::make_unique<LeakWorld>();
    QVERIFY(_world->build());
    QVERIFY(_world->startService());
    // Opened last, because the client needs the socket of the service started above.
    _openClient();
}

void TestLeaks::cleanup()
{
    _listener.reset();
    _client.reset();
    _messenger.reset();
    _world.reset();
    _statuses.clear();
}

void TestLeaks::_openClient()
{
    _listener = std::make_unique<QObject>();
    // The old client holds a raw pointer to the old messenger, so it is dropped before that
    // messenger is replaced.
    _client.reset();
    _messenger = std::make_unique<ChannelMessenger>();
    _client = std::make_unique<EngineServiceClient>(_messenger.get(), _world->socketPath());
    connect(_messenger->listen(QStringLiteral("velquin/vpn/status"), _listener.get()),
            &EventSubscription::event, _listener.get(),
            [this](const QVariant &status) { _statuses.append(status.toString()); });
}

void TestLeaks::_call(const QString &method, const QVariant &arguments)
{
    // Blocks, running events, for up to 20 s until the invoked method's task finishes.
    awaitTask(_messenger->invokeMethod(commands, method, arguments), 20s);
}

void TestLeaks::_waitFor(const QString &status)
{
    QTRY_VERIFY_WITH_TIMEOUT(_statuses.contains(status), engineLimitMs);
    _statuses.clear();
}

void TestLeaks::_connect(LeakWorld::Node node, bool killSwitch, bool siteDirect)
{
    _call(QStringLiteral("setKillSwitch"), killSwitch);
    _call(QStringLiteral("start"), LeakWorld::configFor(node, siteDirect));
    _waitFor(QStringLiteral("on"));
}

void TestLeaks::_hold()
{
    // The hold arguments name the backend's address and port, the one destination `_askBackend`
    // expects to reach while held.
    _call(QStringLiteral("stop"),
          EngineRequest::holdArguments(
              {{QHostAddress(LeakWorld::backendAddress())}, LeakWorld::backendPort()}));
    _waitFor(QStringLiteral("off"));
}

QString TestLeaks::_askBackend() const
{
    const LeakWorld::Result result =
        _world->fromClient({QStringLiteral("fetch"), QStringLiteral("http://%1:%2/")
                                                         .arg(LeakWorld::backendAddress())
                                                         .arg(LeakWorld::backendPort())});
    // A code of 0 means the backend answered with the address it saw. Otherwise the prefix makes a
    // comparison with `clientAddress` fail and show why.
    return result.code == 0 ? result.out : QStringLiteral("nothing: ") + result.out;
}

void TestLeaks::_everythingArrivesFrom(const QString &from, bool ipv6From)
{
    // Each kind of request prints the address the far end saw it come from.
    QCOMPARE(_world->fromClient({QStringLiteral("fetch"), siteUrl}).out, from);
    QCOMPARE(_world
                 ->fromClient(
                     {QStringLiteral("udp"), QStringLiteral("203.0.113.2"), QStringLiteral("7")})
                 .out,
             from);
    // The name is looked up with the site's DNS server, which answers with
    // the address the question came from.
    QCOMPARE(
        _world->fromClient({QStringLiteral("resolve"), QStringLiteral("whoami.site.example")}).out,
        from);
    // IPv6 is checked only when asked, because only the first test expects the node to carry it.
    if (ipv6From) {
        QCOMPARE(_world->fromClient({QStringLiteral("fetch"), siteUrl6}).out, nodeAddress6);
        QCOMPARE(_world
                     ->fromClient({QStringLiteral("udp"), QStringLiteral("2001:db8:3::2"),
                                   QStringLiteral("7")})
                     .out,
                 nodeAddress6);
    }
}

void TestLeaks::_nothingGetsOut()
{
    // Six requests: fetch and UDP over both IP versions, a name lookup, and a fetch to another
    // host on port 8443. None may succeed.
    const QList<QStringList> requests{
        {QStringLiteral("fetch"), siteUrl},
        {QStringLiteral("fetch"), siteUrl6},
        {QStringLiteral("udp"), QStringLiteral("203.0.113.2"), QStringLiteral("7")},
        {QStringLiteral("udp"), QStringLiteral("2001:db8:3::2"), QStringLiteral("7")},
        {QStringLiteral("resolve"), QStringLiteral("whoami.site.example")},
        {QStringLiteral("fetch"), QStringLiteral("http://198.51.100.2:8443/")},
    };
    for (const QStringList &request : requests) {
        const LeakWorld::Result result = _world->fromClient(request);
        // A zero code means an answer came back; the failure message names the request and what it
        // printed.
        QVERIFY2(result.code != 0, qPrintable(request.join(QLatin1Char(' ')) +
                                              QStringLiteral(" got out: ") + result.out));
    }
}

void TestLeaks::connectedTrafficLeavesOnlyThroughTheNode()
{
    // The kill switch is off, so the tunnel alone has to keep traffic off the direct path.
    _connect(LeakWorld::Node::a, false);
    // Sampled after connecting, so the later rise counts only the requests below.
    const qint64 tunnelBefore = _world->counter(QStringLiteral("client_node_a"));
    _everythingArrivesFrom(LeakWorld::nodeAddress(LeakWorld::Node::a), true);
    // The counters start at zero with the fresh world, so zero here means nothing reached the site
    // directly at any point.
    QCOMPARE(_world->counter(QStringLiteral("client_site")), 0);
    QCOMPARE(_world->counter(QStringLiteral("client_other")), 0);
    QVERIFY(_world->counter(QStringLiteral("client_node_a")) > tunnelBefore);
    QVERIFY(_world->counter(QStringLiteral("node_site")) > 0);
}

void TestLeaks::killSwitchHoldsWhileTheNodeIsDown()
{
    _connect(LeakWorld::Node::a, true);
    _world->killNode(LeakWorld::Node::a);
    // Baseline taken after the node is killed. It must not grow, which proves nothing went around
    // the dead node either.
    const qint64 siteBefore = _world->counter(QStringLiteral("node_site"));
    // While the engine still counts the tunnel as on...
    _nothingGetsOut();
    // ...and once it has given up.
    _waitFor(QStringLiteral("error"));
    _nothingGetsOut();
    QCOMPARE(_world->counter(QStringLiteral("client_site")), 0);
    QCOMPARE(_world->counter(QStringLiteral("client_other")), 0);
    QCOMPARE(_world->counter(QStringLiteral("node_site")), siteBefore);
    // Reconnecting when the node is back carries traffic again.
    QVERIFY(_world->startNode(LeakWorld::Node::a));
    _connect(LeakWorld::Node::a, true);
    _everythingArrivesFrom(LeakWorld::nodeAddress(LeakWorld::Node::a));
    QCOMPARE(_world->counter(QStringLiteral("client_site")), 0);
}

void TestLeaks::killSwitchOutlivesTheEngineAndTheService()
{
    // Snapshot of the rules before connecting; the final stop must restore exactly this.
    const QString before = _world->clientRules();
    _connect(LeakWorld::Node::a, true);
    const qint64 engine = _world->enginePid();
    QVERIFY(engine > 0);
    ::kill(pid_t(engine), SIGKILL);
    _waitFor(QStringLiteral("error"));
    _nothingGetsOut();

    // The spy is attached before the kill so the `lost` signal cannot be missed.
    QSignalSpy lost(_client.get(), &EngineServiceClient::lost);
    _world->killService();
    QVERIFY(lost.wait(5000));
    _nothingGetsOut();

    // A new run of the service keeps holding until told otherwise.
    QVERIFY(_world->startService());
    _nothingGetsOut();
    QCOMPARE(_world->counter(QStringLiteral("client_site")), 0);
    QCOMPARE(_world->counter(QStringLiteral("client_other")), 0);

    // Only an explicit stop lifts the hold. Afterwards direct traffic shows the client's own
    // address again.
    _call(QStringLiteral("stop"));
    QCOMPARE(_world->clientRules(), before);
    QCOMPARE(_world->fromClient({QStringLiteral("fetch"), siteUrl}).out, clientAddress);
}

void TestLeaks::removingThePackageTakesWhatACrashLeft()
{
    const QString before = _world->clientRules();
    _connect(LeakWorld::Node::a, true);
    _world->killService();
    _nothingGetsOut();
    // What the package's removal runs once the service is gone.
    const LeakWorld::Result released =
        _world->run(QStringLiteral("client"),
                    {qEnvironmentVariable("VELQUIN_BIN_DIR") + QStringLiteral("/velquin-engined"),
                     QStringLiteral("--release-rules"), QStringLiteral("--namespace-only"),
                     QStringLiteral("--state-dir"), _world->stateDir()});
    QCOMPARE(released.code, 0);
    QCOMPARE(_world->clientRules(), before);
    _everythingArrivesFrom(clientAddress);
}

void TestLeaks::withoutKillSwitchADropGoesDirect()
{
    _connect(LeakWorld::Node::a, false);
    ::kill(pid_t(_world->enginePid()), SIGKILL);
    _waitFor(QStringLiteral("error"));
    const qint64 directBefore = _world->counter(QStringLiteral("client_site"));
    _everythingArrivesFrom(clientAddress);
    QVERIFY(_world->counter(QStringLiteral("client_site")) > directBefore);
}

void TestLeaks::disconnectLeavesNoRule()
{
    const QString before = _world->clientRules();
    _connect(LeakWorld::Node::a, true);
    // Connecting with the kill switch must add rules; otherwise the equality after the stop would
    // prove nothing.
    QVERIFY(_world->clientRules() != before);
    _call(QStringLiteral("stop"));
    _waitFor(QStringLiteral("off"));
    QCOMPARE(_world->clientRules(), before);
    _everythingArrivesFrom(clientAddress);
}

void TestLeaks::reconnectToAnotherNodeAllowsOnlyIt()
{
    _connect(LeakWorld::Node::a, true);
    // Straight to the other node, as a failover hands over.
    _call(QStringLiteral("start"), LeakWorld::configFor(LeakWorld::Node::b));
    _waitFor(QStringLiteral("on"));
    const qint64 oldNodeBefore = _world->counter(QStringLiteral("client_node_a"));
    _everythingArrivesFrom(LeakWorld::nodeAddress(LeakWorld::Node::b));
    // The old node sees no new traffic after the handover.
    QCOMPARE(_world->counter(QStringLiteral("client_node_a")), oldNodeBefore);
    QCOMPARE(_world->counter(QStringLiteral("client_site")), 0);
    // Lists the `nodes4` set of the `inet velquin` table inside the client namespace. It must name
    // node b and not node a.
    const LeakWorld::Result allowed =
        _world->run(QStringLiteral("client"),
                    {QStringLiteral("nft"), QStringLiteral("list"), QStringLiteral("set"),
                     QStringLiteral("inet"), QStringLiteral("velquin"), QStringLiteral("nodes4")});
    QVERIFY2(allowed.out.contains(LeakWorld::nodeAddress(LeakWorld::Node::b)),
             qPrintable(allowed.out));
    QVERIFY2(!allowed.out.contains(LeakWorld::nodeAddress(LeakWorld::Node::a)),
             qPrintable(allowed.out));
}

void TestLeaks::holdBetweenTwoStartsLetsOutOnlyTheBackend_data()
{
    QTest::addColumn<int>("pauseMs");
    // No pause: the next start follows the hold at once.
    QTest::newRow("the watchdog's reconnect") << 0;
    // The app holds before the machine sleeps and starts again on waking.
    QTest::newRow("across sleep") << 3000;
}

void TestLeaks::holdBetweenTwoStartsLetsOutOnlyTheBackend()
{
    QFETCH(int, pauseMs);
    _connect(LeakWorld::Node::a, true);
    // Taken before the hold, because the engine process ends with it.
    const qint64 engine = _world->enginePid();
    _hold();
    // Signal 0 only probes for the process; a nonzero result means it is gone.
    QVERIFY2(::kill(pid_t(engine), 0) != 0, "the engine ends with the hold");
    _nothingGetsOut();
    // The app fetches its next configuration straight from the backend.
    QCOMPARE(_askBackend(), clientAddress);
    // The backend fetch above must really cross the router, not be answered somewhere else.
    QVERIFY(_world->counter(QStringLiteral("client_backend")) > 0);
    // `qWait` keeps the event loop running, so the service keeps working through the pause.
    QTest::qWait(pauseMs);
    _nothingGetsOut();
    QCOMPARE(_world->counter(QStringLiteral("client_site")), 0);
    QCOMPARE(_world->counter(QStringLiteral("client_other")), 0);

    _call(QStringLiteral("start"), LeakWorld::configFor(LeakWorld::Node::a));
    _waitFor(QStringLiteral("on"));
    _everythingArrivesFrom(LeakWorld::nodeAddress(LeakWorld::Node::a));
    QCOMPARE(_world->counter(QStringLiteral("client_site")), 0);
    QCOMPARE(_world->counter(QStringLiteral("client_other")), 0);
}

void TestLeaks::userStopAfterAHoldLeavesNoRule()
{
    const QString before = _world->clientRules();
    _connect(LeakWorld::Node::a, true);
    _hold();
    _nothingGetsOut();
    _call(QStringLiteral("stop"));
    _waitFor(QStringLiteral("off"));
    QCOMPARE(_world->clientRules(), before);
    _everythingArrivesFrom(clientAddress);
}

void TestLeaks::withoutKillSwitchAHoldGoesDirect()
{
    const QString before = _world->clientRules();
    _connect(LeakWorld::Node::a, false);
    _hold();
    QCOMPARE(_world->clientRules(), before);
    const qint64 directBefore = _world->counter(QStringLiteral("client_site"));
    _everythingArrivesFrom(clientAddress);
    QVERIFY(_world->counter(QStringLiteral("client_site")) > directBefore);
}

void TestLeaks::directRoutesLeaveOnlyWhileOn_data()
{
    QTest::addColumn<bool>("engineKilled");
    // Both ways the tunnel can end while smart routing is active.
    QTest::newRow("after a holding stop") << false;
    QTest::newRow("after the engine's death") << true;
}

void TestLeaks::directRoutesLeaveOnlyWhileOn()
{
    QFETCH(bool, engineKilled);
    // Smart routing sends the site's range past the node.
    _connect(LeakWorld::Node::a, true, true);
    // While the tunnel is on, the site sees the client's own address, because of the direct route.
    QCOMPARE(_world->fromClient({QStringLiteral("fetch"), siteUrl}).out, clientAddress);
    const qint64 directWhileOn = _world->counter(QStringLiteral("client_site"));
    QVERIFY(directWhileOn > 0);
    if (engineKilled) {
        ::kill(pid_t(_world->enginePid()), SIGKILL);
        _waitFor(QStringLiteral("error"));
    } else {
        _hold();
    }
    _nothingGetsOut();
    // The direct route must close once the tunnel is down. The counter staying at its value from
    // while the tunnel was on shows nothing more went out that way.
    QCOMPARE(_world->counter(QStringLiteral("client_site")), directWhileOn);
    QCOMPARE(_world->counter(QStringLiteral("client_other")), 0);
}

// Runs the tests with a `QCoreApplication`, since none of them needs a GUI.
QTEST_GUILESS_MAIN(TestLeaks)
#include "tst_leaks.moc"
