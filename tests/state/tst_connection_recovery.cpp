/*
 * Qt Test cases that drive a ConnectionFixture through system sleep and wake, loss and return of
 * the network, and user actions made while the connection waits for the network. Each case checks
 * which tunnel configs the fake host was asked to start, the VPN phase, the Chinese no-network
 * message, and the lines written to the Power, Network and Watchdog logs. The fixture's manual
 * sleep monitor, network reachability, clock, host and backend are the only levers used.
 * QTRY_COMPARE waits for asynchronous work, and a second check after drain() or qWait confirms
 * that no extra start arrives later.
 */
#include "connection_fixture.h"
#include "l10n/app_text.h"
#include "state/effective_node_holder.h"
#include "state/selected_node_controller.h"

namespace {

// Messages are compared in Chinese, so the expected no-network text comes from the same AppText
// table the controller reads.
const AppText &zh()
{
    return AppText::of(AppLang::zh);
}

// The pinned region; configOf(jp) is the start request expected whenever a reconnect keeps this
// node.
const QString jp = QStringLiteral("JP");

} // namespace

// Each slot builds its own ConnectionFixture, so no state carries over between cases.
class TestConnectionRecovery : public QObject {
    Q_OBJECT
private slots:
    void sleepAndWake_data();
    void sleepAndWake();
    void sleepTellsTheBackendBeforeTheSystemSleeps();
    void networkLossWhileOnWaitsForItsReturn();
    void userActionWhileWaiting_data();
    void userActionWhileWaiting();
    void dropWithoutANetworkWaitsInsteadOfReconnecting();
};

// Four rows cross connected with networkOnWaking; power is the exact Power log expected, where
// only a live tunnel announces that JP follows on waking.
void TestConnectionRecovery::sleepAndWake_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("networkOnWaking");
    QTest::addColumn<QStringList>("power");
    const QStringList whileOn{
        QStringLiteral("going to sleep while on → stopping, JP follows on waking"),
        QStringLiteral("woke up")};
    const QStringList whileOff{QStringLiteral("going to sleep"), QStringLiteral("woke up")};
    QTest::newRow("on, network there on waking") << true << true << whileOn;
    QTest::newRow("on, network back later") << true << false << whileOn;
    QTest::newRow("off") << false << true << whileOff;
    QTest::newRow("off, network back later") << false << false << whileOff;
}

void TestConnectionRecovery::sleepAndWake()
{
    QFETCH(bool, connected);
    QFETCH(bool, networkOnWaking);
    QFETCH(QStringList, power);
    ConnectionFixture f;
    ManualSleepMonitor &sleep = f.test.sleep;
    ManualNetworkReachability &network = f.test.network;
    const auto powerLog = f.log.mark(QStringLiteral("Power"));
    f.controller();
    if (connected) {
        QVERIFY(f.connectAndGoOn());
        // Smart select would take another node by now; the reconnect keeps this one.
        f.providers->nodesProvider()->setLivePing(QStringLiteral("n-us"), 5);
        // The effective node moves to US, yet the starts expected below stay on JP.
        QTRY_COMPARE(f.providers->effectiveNodeProvider()->state().region, QStringLiteral("US"));
        // 75 s of elapsed time make the later reset to 0 after the reconnect observable.
        f.clock.advance(75s);
        QTRY_COMPARE(f.controller()->state().elapsed, std::chrono::milliseconds(75s));
    }

    // The system sleeps once the engine has stopped.
    f.host.neverAnswer(QStringLiteral("stop"));
    sleep.sleep();
    f.host.drain();
    // With the tunnel up, sleep is withheld until the stop completes; with nothing running it is
    // allowed at once.
    QCOMPARE(sleep.sleepsAllowed, connected ? 0 : 1);
    f.host.answerWaiting();
    f.host.answerWith(QStringLiteral("stop"), {});
    if (connected)
        f.host.sendStatus(QStringLiteral("off"));
    QTRY_COMPARE(sleep.sleepsAllowed, 1);
    QCOMPARE(f.phase(), VpnPhase::off);
    network.setReachable(false);
    f.host.drain();
    const qsizetype startsAsleep = f.starts().size();
    // Losing the network while asleep starts nothing: the one start when connected is the original
    // connect.
    QCOMPARE(startsAsleep, connected ? 1 : 0);

    network.setReachable(networkOnWaking);
    sleep.wake();
    f.host.drain();
    // With no network on waking, no start is made, and the no-network message appears only when
    // there was a tunnel to resume.
    if (!networkOnWaking) {
        QCOMPARE(f.starts().size(), startsAsleep);
        QCOMPARE(f.phase(), VpnPhase::off);
        QCOMPARE(f.controller()->state().messageIn(AppLang::zh),
                 connected ? std::optional(zh().noNetwork()) : std::nullopt);
        network.setReachable(true);
    }
    // When connected, the original connect plus one reconnect to JP on waking; when off, waking
    // starts nothing.
    const QStringList expected =
        connected ? QStringList{configOf(jp), configOf(jp)} : QStringList{};
    QTRY_COMPARE(f.starts(), expected);
    // Draining and comparing again catches a duplicate start issued after the first match.
    f.host.drain();
    QCOMPARE(f.starts(), expected);
    QCOMPARE(powerLog.since(), power);
    if (!connected) {
        QCOMPARE(f.phase(), VpnPhase::off);
        QCOMPARE(f.controller()->state().messageIn(AppLang::zh), std::nullopt);
        return;
    }
    f.host.sendStatus(QStringLiteral("on"));
    QTRY_COMPARE(f.phase(), VpnPhase::on);
    QCOMPARE(f.controller()->state().elapsed, std::chrono::milliseconds(0));
    QCOMPARE(f.controller()->state().messageIn(AppLang::zh), std::nullopt);
}

// Sleep must wait for the backend disconnect of n-jp, sent once, not just for the tunnel to stop.
void TestConnectionRecovery::sleepTellsTheBackendBeforeTheSystemSleeps()
{
    ConnectionFixture f;
    QVERIFY(f.connectAndGoOn());
    const QString left = QStringLiteral("/v1/nodes/n-jp/disconnect");
    FakeAnswer held = FakeAnswer::json(200, {});
    // A held answer stays pending until releaseHeld(), keeping the disconnect in flight.
    held.held = true;
    f.backend.answer("POST", left, held);

    f.test.sleep.sleep();
    QTRY_COMPARE(f.backend.hits("POST", left), 1);
    QTRY_COMPARE(f.phase(), VpnPhase::off);
    f.host.drain();
    // The device is not left online on the backend while the machine sleeps.
    QCOMPARE(f.test.sleep.sleepsAllowed, 0);
    f.backend.releaseHeld();
    QTRY_COMPARE(f.test.sleep.sleepsAllowed, 1);
    // Still one hit: releasing the answer causes no retry.
    QCOMPARE(f.backend.hits("POST", left), 1);
}

void TestConnectionRecovery::networkLossWhileOnWaitsForItsReturn()
{
    ConnectionFixture f;
    f.providers->selectedNodeCodeProvider()->select(jp);
    QVERIFY(f.connectAndGoOn());
    const auto watchdog = f.log.mark(QStringLiteral("Watchdog"));
    const auto networkLog = f.log.mark(QStringLiteral("Network"));
    // One of the watchdog's reconnects is spent before the network goes.
    f.host.sendStatus(QStringLiteral("error"));
    // The error costs one watchdog reconnect, taking starts from 1 to 2.
    QTRY_COMPARE(f.starts().size(), 2);
    f.host.sendStatus(QStringLiteral("on"));
    QTRY_COMPARE(f.phase(), VpnPhase::on);

    f.test.network.setReachable(false);
    // Unreachable network while on stops the tunnel and shows the message rather than
    // reconnecting.
    QTRY_COMPARE(f.controller()->state().messageIn(AppLang::zh), std::optional(zh().noNetwork()));
    QCOMPARE(f.phase(), VpnPhase::off);
    QCOMPARE(f.host.methods().last(), QStringLiteral("stop"));
    // The tunnel's own reports and the watchdog's periods change nothing meanwhile.
    f.host.sendStatus(QStringLiteral("off"));
    f.host.sendStatus(QStringLiteral("error"));
    // 60 s of fake clock plus 150 ms of real event processing give any timer a chance; starts must
    // stay at 2.
    f.clock.advance(60s);
    QTest::qWait(150);
    QCOMPARE(f.starts().size(), 2);
    QCOMPARE(f.controller()->state().messageIn(AppLang::zh), std::optional(zh().noNetwork()));

    f.test.network.setReachable(true);
    // Reachability returning restarts on JP, the third start.
    QTRY_COMPARE(f.starts().size(), 3);
    QCOMPARE(f.starts().last(), configOf(jp));
    f.host.sendStatus(QStringLiteral("on"));
    QTRY_COMPARE(f.phase(), VpnPhase::on);
    QCOMPARE(f.controller()->state().elapsed, std::chrono::milliseconds(0));
    QCOMPARE(f.starts().size(), 3);

    // The count of reconnects starts afresh with the network back.
    f.host.sendStatus(QStringLiteral("error"));
    QTRY_COMPARE(f.starts().size(), 4);
    const QString drop =
        QStringLiteral("unexpected kernel error after connected → node interrupted");
    const QString first = QStringLiteral("auto-reconnect current node JP (attempt 1/3)");
    // Both drops log attempt 1/3, proving the counter reset after the network came back.
    QCOMPARE(watchdog.since(), (QStringList{drop, first, drop, first}));
    QCOMPARE(
        networkLog.since(),
        (QStringList{QStringLiteral("unreachable while on → stopping, JP follows when it returns"),
                     QStringLiteral("reachable")}));
}

// action picks the user's move while waiting; onReturn lists the starts expected once the network
// returns, empty where the user already connected, disconnected or signed out.
void TestConnectionRecovery::userActionWhileWaiting_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("onReturn");
    QTest::newRow("none") << QStringLiteral("none") << QStringList{configOf(jp)};
    QTest::newRow("picks another node")
        << QStringLiteral("pick") << QStringList{configOf(QStringLiteral("US"))};
    QTest::newRow("picks another node while the stop runs")
        << QStringLiteral("pickWhileStopping") << QStringList{configOf(QStringLiteral("US"))};
    QTest::newRow("taps connect") << QStringLiteral("connect") << QStringList{};
    QTest::newRow("disconnects while the stop runs")
        << QStringLiteral("disconnect") << QStringList{};
    QTest::newRow("signs out") << QStringLiteral("signOut") << QStringList{};
}

void TestConnectionRecovery::userActionWhileWaiting()
{
    QFETCH(QString, action);
    QFETCH(QStringList, onReturn);
    ConnectionFixture f;
    f.providers->selectedNodeCodeProvider()->select(jp);
    QVERIFY(f.connectAndGoOn());
    // An unanswered stop keeps the phase on, so these two actions happen mid-stop.
    if (action == QLatin1String("disconnect") || action == QLatin1String("pickWhileStopping"))
        f.host.neverAnswer(QStringLiteral("stop"));
    f.test.network.setReachable(false);
    QTRY_COMPARE(f.host.methods().last(), QStringLiteral("stop"));

    if (action == QLatin1String("pick")) {
        QTRY_COMPARE(f.phase(), VpnPhase::off);
        f.providers->selectedNodeCodeProvider()->select(QStringLiteral("US"));
        awaitTask(f.controller()->onNodeChanged());
    } else if (action == QLatin1String("pickWhileStopping")) {
        QCOMPARE(f.phase(), VpnPhase::on);
        f.providers->selectedNodeCodeProvider()->select(QStringLiteral("US"));
        // The node change is begun before the stop is answered and only awaited once the phase
        // reaches off.
        QCoro::Task<> change = f.controller()->onNodeChanged();
        f.host.answerWaiting();
        QTRY_COMPARE(f.phase(), VpnPhase::off);
        awaitTask(std::move(change));
    } else if (action == QLatin1String("connect")) {
        QTRY_COMPARE(f.phase(), VpnPhase::off);
        // Connecting while waiting starts at once, so the network's return adds no start.
        f.controller()->toggle();
        QTRY_COMPARE(f.starts().size(), 2);
    } else if (action == QLatin1String("disconnect")) {
        QCOMPARE(f.phase(), VpnPhase::on);
        f.controller()->toggle();
        // Toggling during the pending stop sends a second stop; both are then answered together.
        QTRY_COMPARE(f.host.methods().count(QStringLiteral("stop")), 2);
        f.host.answerWaiting();
        QTRY_COMPARE(f.phase(), VpnPhase::off);
    } else if (action == QLatin1String("signOut")) {
        awaitTask(f.providers->authProvider()->logout());
    }
    f.host.drain();
    // Only starts made after the network returns are compared.
    const qsizetype before = f.starts().size();

    f.test.network.setReachable(true);
    QTRY_COMPARE(f.starts().mid(before), onReturn);
    f.host.drain();
    QCOMPARE(f.starts().mid(before), onReturn);
}

void TestConnectionRecovery::dropWithoutANetworkWaitsInsteadOfReconnecting()
{
    const QStringList regions{jp, QStringLiteral("US")};
    // Two regions so that a failover target would exist.
    ConnectionFixture f(regions);
    // The network is unreachable before connecting, yet the tunnel still comes up.
    f.test.network.setReachable(false);
    // The user connects all the same, and the tunnel opens.
    QVERIFY(f.connectAndGoOn());
    const auto watchdog = f.log.mark(QStringLiteral("Watchdog"));

    // Judged without a network, every node looks dead: no failover.
    f.serveCatalogue(regions, {jp});
    // 11 s of fake clock plus real waiting; phase stays on and the selection remains AUTO, so no
    // failover happened.
    f.clock.advance(11s);
    QTest::qWait(150);
    QCOMPARE(f.phase(), VpnPhase::on);
    QCOMPARE(f.providers->selectedNodeCodeProvider()->state(), QStringLiteral("AUTO"));

    f.host.sendStatus(QStringLiteral("error"));
    QTRY_COMPARE(f.controller()->state().messageIn(AppLang::zh), std::optional(zh().noNetwork()));
    f.host.drain();
    // The drop without a network shows the message and logs no reconnect attempt; starts stay at
    // 1.
    QCOMPARE(f.starts().size(), 1);
    QCOMPARE(watchdog.since(), QStringList{QStringLiteral(
                                   "unexpected kernel error after connected → node interrupted")});

    f.test.network.setReachable(true);
    // The pending reconnect happens only once the network returns, and it goes back to JP.
    QTRY_COMPARE(f.starts().size(), 2);
    QCOMPARE(f.starts().last(), configOf(jp));
}

// Runs the tests without a GUI application; the moc include is needed because Q_OBJECT sits in
// this .cpp file.
QTEST_GUILESS_MAIN(TestConnectionRecovery)
#include "tst_connection_recovery.moc"
