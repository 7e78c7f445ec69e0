/*
 * Exercises ConnectionController end to end through ConnectionFixture. The fake backend serves the
 * catalogue and each node's configuration, the scriptable engine host records each start and stop
 * and injects status and statistics reports, and the manual clock moves the elapsed time and the
 * watchdog's measure of staleness. Tests toggle, cancel, sign out, change nodes or mark nodes
 * down, then compare phases, messages in both languages, backend hits, the engine's starts and
 * Watchdog log lines. holdOf and stopsOf turn the recorded stop calls into their hold allowance,
 * which tells the user's own stops (no hold) apart from the others.
 */
#include "connection_fixture.h"
#include "l10n/app_text.h"
#include "platform/engine/engine_request.h"
#include "state/effective_node_holder.h"
#include "state/locale_controller.h"
#include "state/selected_node_controller.h"
#include "state/settings_controller.h"

#include <QPoint>
#include <QSignalSpy>

namespace {

// Backend error body in both languages; tests read the zh text back as the shown message.
QJsonObject errorBody(const QString &zh, const QString &en)
{
    return {{QStringLiteral("message_zh"), zh}, {QStringLiteral("message_en"), en}};
}

// Shortcut for comparing against the zh strings of AppText.
const AppText &zh()
{
    return AppText::of(AppLang::zh);
}

} // namespace

namespace {

// What the engine was asked by a stop: nothing (the user's), or the
// allowance of a stop on the way to the next start.
std::optional<HoldAllowance> holdOf(const ScriptableEngineHost::Call &call)
{
    const auto parsed = EngineRequest::parse(call.method, call.arguments);
    const auto *stop = std::get_if<EngineRequest::Stop>(&parsed);
    // qFail only records the failure and returns, so the null check on the return line is still
    // needed.
    if (!stop)
        QTest::qFail("a stop the engine refuses", __FILE__, __LINE__);
    return stop ? stop->hold : std::nullopt;
}

// Every stop the engine was sent, in order, whether or not it was answered.
QList<ScriptableEngineHost::Call> stopsOf(const ScriptableEngineHost &host)
{
    QList<ScriptableEngineHost::Call> stops;
    for (const auto &call : host.calls)
        if (call.method == QLatin1String("stop"))
            stops.append(call);
    return stops;
}

} // namespace

class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void connectsThroughTheEngine();
    void emptyCatalogueIsNotReady_data();
    void emptyCatalogueIsNotReady();
    void unauthorizedFetchRenewsOnceAndRetries();
    void failedRenewalShowsTheFirstMessage();
    void deviceLimitIsHandedOver();
    void freedSlotResumesTheInterruptedConnect_data();
    void freedSlotResumesTheInterruptedConnect();
    void signOutStopsTheEngineAndTellsTheBackend();
    void disconnectAfterTheTokenExpiredRenewsOnce();
    void elapsedFreezesWhileConnectingAndRestartsOnOn();
    void statisticsFeedTheLiveLatencyOnlyWhileOn();
    void silentEngineEndsTheAttempt_data();
    void silentEngineEndsTheAttempt();
    void tunnelThatCannotOpenEndsWithAMessage_data();
    void tunnelThatCannotOpenEndsWithAMessage();
    void ownStopReportIsNotADrop_data();
    void ownStopReportIsNotADrop();
    void unechoedStopLeavesTheNextAttemptItsReports_data();
    void unechoedStopLeavesTheNextAttemptItsReports();
    void stopAnsweredAfterTheLimitChangesNothing();
    void userStopNeverReconnects();
    void cancelEndsTheAttemptAtOnce_data();
    void cancelEndsTheAttemptAtOnce();
    void cancelIsOnlyForAnAttempt_data();
    void cancelIsOnlyForAnAttempt();
    void statusStreamErrorIsNotADrop();

    void staleProbesMakeTheNodeUnhealthy();
    void statisticsGapSuspendsTheJudgement();
    void failoverPicksTheFastestOtherNodeUp_data();
    void failoverPicksTheFastestOtherNodeUp();
    void noOtherNodeUpReconnectsInstead();
    void watchdogSleepsInTheBackground_data();
    void watchdogSleepsInTheBackground();
    void repeatedDropsEndWithANotice_data();
    void repeatedDropsEndWithANotice();
    void dropUnderSmartSelectReconnectsTheSameNode();
    void onlyTheUsersStopsLetTheMachineGo_data();
    void onlyTheUsersStopsLetTheMachineGo();
    void anEndTheUserDidNotAskForKeepsHolding_data();
    void anEndTheUserDidNotAskForKeepsHolding();
};

void TestConnection::connectsThroughTheEngine()
{
    ConnectionFixture f;
    // The mark is taken before connecting, so since() returns only the lines logged by this
    // connect.
    const auto connectLog = f.log.mark(QStringLiteral("Connect"));
    QSignalSpy changes(f.controller(), &ConnectionController::changed);
    QVERIFY(f.connectAndGoOn());

    // With AUTO selected and no latencies set, the first catalogue node, JP, is the one started.
    QCOMPARE(f.starts(), QStringList{configOf(QStringLiteral("JP"))});
    QCOMPARE(connectLog.since(),
             QStringList{QStringLiteral("_connect node=JP uuid=ok selected=AUTO nodes=3")});
    // The last request is the connect itself, carrying the token the fixture signed in with.
    const auto connect = f.backend.requests().last();
    QCOMPARE(connect.path, QStringLiteral("/v1/nodes/n-jp/connect"));
    QCOMPARE(connect.headers.value("authorization"), QByteArray("Bearer access-1"));
    QCOMPARE(f.controller()->state().messageIn(AppLang::zh), std::nullopt);
    // At least the connecting and the on states were published.
    QVERIFY(changes.size() >= 2);
}

void TestConnection::emptyCatalogueIsNotReady_data()
{
    QTest::addColumn<AppLang>("lang");
    QTest::addColumn<QString>("message");
    QTest::newRow("zh") << AppLang::zh << QStringLiteral("节点尚未就绪,请稍候重试");
    QTest::newRow("en") << AppLang::en << QStringLiteral("Nodes not ready, please retry");
}

void TestConnection::emptyCatalogueIsNotReady()
{
    QFETCH(AppLang, lang);
    QFETCH(QString, message);
    // An empty region list, so the fixture's wait for the node count passes at once.
    ConnectionFixture f(QStringList{});
    f.providers->localeProvider()->set(lang);
    QList<VpnPhase> phases;
    connect(f.controller(), &ConnectionController::changed, f.controller(),
            [&] { phases.append(f.phase()); });
    f.controller()->toggle();
    QTRY_COMPARE(f.controller()->state().messageIn(lang), std::optional(message));
    // The attempt goes to connecting and straight back to off, showing the not-ready message with
    // no engine start.
    QCOMPARE(phases, (QList{VpnPhase::connecting, VpnPhase::off}));
    QVERIFY(f.starts().isEmpty());
}

void TestConnection::unauthorizedFetchRenewsOnceAndRetries()
{
    ConnectionFixture f;
    // enqueue gives one-shot answers used in order: a 401 first, then a configuration unlike
    // configOf's, so the start shows the retried request was the one used.
    f.backend.enqueue(
        "POST", QStringLiteral("/v1/nodes/n-jp/connect"),
        FakeAnswer::json(401, errorBody(QStringLiteral("过期"), QStringLiteral("expired"))));
    f.backend.enqueue("POST", QStringLiteral("/v1/nodes/n-jp/connect"),
                      FakeAnswer::text(200, R"({"second":true})", "application/json"));
    f.backend.answer(
        "POST", QStringLiteral("/v1/auth/refresh"),
        FakeAnswer::json(200, {{QStringLiteral("access_token"), QStringLiteral("access-2")},
                               {QStringLiteral("refresh_token"), QStringLiteral("refresh-2")}}));
    f.controller()->toggle();
    QTRY_COMPARE(f.starts(), QStringList{QStringLiteral(R"({"second":true})")});
    // The renewal happens once and the retried connect carries the new token; no on report is
    // sent, so the phase stays connecting.
    QCOMPARE(f.backend.hits("POST", QStringLiteral("/v1/auth/refresh")), 1);
    QCOMPARE(f.backend.requests().last().headers.value("authorization"),
             QByteArray("Bearer access-2"));
    QCOMPARE(f.phase(), VpnPhase::connecting);
}

void TestConnection::failedRenewalShowsTheFirstMessage()
{
    ConnectionFixture f;
    f.backend.answer(
        "POST", QStringLiteral("/v1/nodes/n-jp/connect"),
        FakeAnswer::json(401, errorBody(QStringLiteral("登录已过期"), QStringLiteral("expired"))));
    // A renewal that fails without a verdict keeps the user signed in.
    f.backend.answer("POST", QStringLiteral("/v1/auth/refresh"),
                     FakeAnswer::text(200, "<html>busy</html>", "text/html"));
    f.controller()->toggle();
    QTRY_COMPARE(f.controller()->state().messageIn(AppLang::zh),
                 std::optional(QStringLiteral("登录已过期")));
    QCOMPARE(f.phase(), VpnPhase::off);
    // Only one connect: a failed renewal is not followed by a retry, and the first 401's message
    // is shown.
    QCOMPARE(f.backend.hits("POST", QStringLiteral("/v1/nodes/n-jp/connect")), 1);
    QVERIFY(f.starts().isEmpty());
}

void TestConnection::deviceLimitIsHandedOver()
{
    ConnectionFixture f;
    QJsonObject body = errorBody(QStringLiteral("设备已满"), QStringLiteral("too many devices"));
    body.insert(QStringLiteral("code"), QStringLiteral("DEVICE_LIMIT_EXCEEDED"));
    body.insert(QStringLiteral("max_devices"), 2);
    // The 403 with DEVICE_LIMIT_EXCEEDED goes to the device-limit holder with its max_devices.
    f.backend.answer("POST", QStringLiteral("/v1/nodes/n-jp/connect"), FakeAnswer::json(403, body));
    f.controller()->toggle();
    QTRY_VERIFY(f.providers->deviceLimitProvider()->state().has_value());
    QCOMPARE(f.providers->deviceLimitProvider()->state()->maxDevices, 2);
    QTRY_COMPARE(f.phase(), VpnPhase::off);
    // The limit is shown through its holder, so the controller has no message of its own.
    QCOMPARE(f.controller()->state().messageIn(AppLang::zh), std::nullopt);
}

void TestConnection::freedSlotResumesTheInterruptedConnect_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("starts");
    // Only freeing a slot resumes the connect; signing out, or a fresh notice replacing the
    // pending one, drops it.
    QTest::newRow("a slot freed") << QStringLiteral("release")
                                  << QStringList{configOf(QStringLiteral("JP"))};
    QTest::newRow("signed out from the screen") << QStringLiteral("sign out") << QStringList{};
    QTest::newRow("a sign-in's notice took its place")
        << QStringLiteral("sign-in notice") << QStringList{};
}

void TestConnection::freedSlotResumesTheInterruptedConnect()
{
    QFETCH(QString, end);
    QFETCH(QStringList, starts);
    ConnectionFixture f;
    QJsonObject body = errorBody(QStringLiteral("设备已满"), QStringLiteral("too many devices"));
    body.insert(QStringLiteral("code"), QStringLiteral("DEVICE_LIMIT_EXCEEDED"));
    body.insert(QStringLiteral("max_devices"), 1);
    // A one-shot 403, so a resumed connect gets the fixture's standing configuration for JP.
    f.backend.enqueue("POST", QStringLiteral("/v1/nodes/n-jp/connect"),
                      FakeAnswer::json(403, body));
    DeviceLimitHolder *limit = f.providers->deviceLimitProvider();
    f.controller()->toggle();
    QTRY_VERIFY(limit->state().has_value());
    QTRY_COMPARE(f.phase(), VpnPhase::off);
    // Smart select would pick another node by now; the connect goes where it went.
    f.providers->nodesProvider()->setLivePing(QStringLiteral("n-us"), 5);
    QTRY_COMPARE(f.providers->effectiveNodeProvider()->state().region, QStringLiteral("US"));

    if (end == QLatin1String("sign out")) {
        // The notice is cleared and the user signed out before release, so release finds nothing
        // to resume.
        limit->set(std::nullopt);
        awaitTask(f.providers->authProvider()->logout());
    } else if (end == QLatin1String("sign-in notice")) {
        // A fresh notice replaces the one the interrupted connect left, so release resumes
        // nothing.
        limit->set(DeviceLimit{1});
    }
    limit->release();
    QCOMPARE(limit->state(), std::nullopt);
    if (starts.isEmpty()) {
        // No start is expected, so the host is drained rather than waiting for a condition.
        f.host.drain();
        QCOMPARE(f.phase(), VpnPhase::off);
    } else {
        QTRY_COMPARE(f.phase(), VpnPhase::connecting);
    }
    QTRY_COMPARE(f.starts(), starts);
    // US is never asked for a configuration; the resumed connect stays on JP.
    QCOMPARE(f.backend.hits("POST", QStringLiteral("/v1/nodes/n-us/connect")), 0);
}

void TestConnection::signOutStopsTheEngineAndTellsTheBackend()
{
    ConnectionFixture f;
    QVERIFY(f.connectAndGoOn());
    awaitTask(f.providers->authProvider()->logout());
    // Sign-out sends one stop to the engine and one disconnect to the backend.
    QTRY_COMPARE(f.host.methods().count(QStringLiteral("stop")), 1);
    QTRY_COMPARE(f.backend.hits("POST", QStringLiteral("/v1/nodes/n-jp/disconnect")), 1);
    QTRY_COMPARE(f.phase(), VpnPhase::off);
    // A later off report from the engine does not start a second connection.
    f.host.sendStatus(QStringLiteral("off"));
    f.host.drain();
    QCOMPARE(f.starts().size(), 1);
}

void TestConnection::disconnectAfterTheTokenExpiredRenewsOnce()
{
    ConnectionFixture f;
    QVERIFY(f.connectAndGoOn());
    const QString disconnectPath = QStringLiteral("/v1/nodes/n-jp/disconnect");
    // A one-shot 401 on disconnect; after the renewal, the retried disconnect gets the standing
    // 200.
    f.backend.enqueue("POST", disconnectPath, FakeAnswer::json(401, {}));
    f.backend.answer(
        "POST", QStringLiteral("/v1/auth/refresh"),
        FakeAnswer::json(200, {{QStringLiteral("access_token"), QStringLiteral("access-2")},
                               {QStringLiteral("refresh_token"), QStringLiteral("refresh-2")}}));
    // Toggling while on is the user's disconnect.
    f.controller()->toggle();
    QTRY_COMPARE(f.backend.hits("POST", disconnectPath), 2);
    QCOMPARE(f.backend.hits("POST", QStringLiteral("/v1/auth/refresh")), 1);
    QCOMPARE(f.backend.requests().last().headers.value("authorization"),
             QByteArray("Bearer access-2"));
    QCOMPARE(f.phase(), VpnPhase::off);
}

void TestConnection::elapsedFreezesWhileConnectingAndRestartsOnOn()
{
    ConnectionFixture f;
    QVERIFY(f.connectAndGoOn());
    // 75 s on the manual clock becomes the elapsed time shown while on.
    f.clock.advance(75s);
    QTRY_COMPARE(f.controller()->state().elapsed, std::chrono::milliseconds(75s));

    f.host.sendStatus(QStringLiteral("connecting"));
    QTRY_COMPARE(f.phase(), VpnPhase::connecting);
    f.clock.advance(10s);
    // Five elapsed ticks: a running ticker would have published by now.
    QTest::qWait(50);
    QCOMPARE(f.controller()->state().elapsed, std::chrono::milliseconds(75s));

    f.host.sendStatus(QStringLiteral("on"));
    QTRY_COMPARE(f.phase(), VpnPhase::on);
    // On again after connecting, the elapsed time restarts from zero instead of resuming at 75 s.
    QCOMPARE(f.controller()->state().elapsed, std::chrono::milliseconds(0));
    f.clock.advance(5s);
    QTRY_COMPARE(f.controller()->state().elapsed, std::chrono::milliseconds(5s));
}

void TestConnection::statisticsFeedTheLiveLatencyOnlyWhileOn()
{
    ConnectionFixture f;
    const auto jpPing = [&] { return f.providers->nodesProvider()->nodes().first().pingMs; };
    // Statistics sent before the start and while connecting leave JP's ping at 0.
    f.sendProbes({30});
    f.controller()->toggle();
    QTRY_COMPARE(f.starts().size(), 1);
    f.sendProbes({30});
    f.host.drain();
    QCOMPARE(jpPing(), 0);

    f.host.sendStatus(QStringLiteral("on"));
    QTRY_COMPARE(f.phase(), VpnPhase::on);
    // Zero and negative delays leave the ping unchanged; from 45, 0 and 31 the ping becomes 31.
    f.sendProbes({0, -1});
    f.host.drain();
    QCOMPARE(jpPing(), 0);
    f.sendProbes({45, 0, 31});
    QTRY_COMPARE(jpPing(), 31);
}

void TestConnection::silentEngineEndsTheAttempt_data()
{
    // Rows vary which engine calls go unanswered and whether the attempt fell back from on; every
    // row must end at the attempt limit.
    QTest::addColumn<bool>("answersStart");
    QTest::addColumn<bool>("answersStop");
    QTest::addColumn<bool>("wasOn");
    QTest::newRow("start taken, never a report") << true << true << false;
    QTest::newRow("start never answered") << false << true << false;
    QTest::newRow("neither start nor stop answered") << false << false << false;
    QTest::newRow("connecting after on, then nothing") << true << true << true;
}

void TestConnection::silentEngineEndsTheAttempt()
{
    QFETCH(bool, answersStart);
    QFETCH(bool, answersStop);
    QFETCH(bool, wasOn);
    ConnectionFixture f;
    // The message of an attempt that ends while the kill switch holds the
    // machine is anEndTheUserDidNotAskForKeepsHolding's.
    f.providers->settingsProvider()->setKillSwitch(false);
    if (!answersStart)
        f.host.neverAnswer(QStringLiteral("start"));
    if (!answersStop)
        f.host.neverAnswer(QStringLiteral("stop"));
    if (wasOn) {
        QVERIFY(f.connectAndGoOn());
        f.host.sendStatus(QStringLiteral("connecting"));
    } else {
        f.controller()->toggle();
    }
    QTRY_COMPARE(f.starts().size(), 1);
    // The attempt first reaches connecting, then ends at the 500 ms connect limit with the failure
    // message.
    QTRY_COMPARE(f.phase(), VpnPhase::connecting);
    QTRY_COMPARE(f.phase(), VpnPhase::off);
    QCOMPARE(f.controller()->state().messageIn(AppLang::zh),
             std::optional(QStringLiteral("连接失败,请重试")));
    // The engine is told to stop even in the rows where stops go unanswered.
    QCOMPARE(f.host.methods().last(), QStringLiteral("stop"));

    // The button works again.
    f.controller()->toggle();
    QTRY_COMPARE(f.starts().size(), 2);
}

void TestConnection::tunnelThatCannotOpenEndsWithAMessage_data()
{
    QTest::addColumn<QString>("status");
    QTest::newRow("error") << QStringLiteral("error");
    QTest::newRow("off") << QStringLiteral("off");
}

void TestConnection::tunnelThatCannotOpenEndsWithAMessage()
{
    QFETCH(QString, status);
    ConnectionFixture f;
    f.controller()->toggle();
    QTRY_COMPARE(f.starts().size(), 1);
    f.host.sendStatus(QStringLiteral("connecting"));
    // An error or off right after connecting ends the attempt with the failure message and no
    // automatic retry.
    f.host.sendStatus(status);
    QTRY_COMPARE(f.phase(), VpnPhase::off);
    QCOMPARE(f.controller()->state().messageIn(AppLang::zh),
             std::optional(QStringLiteral("连接失败,请重试")));
    f.host.drain();
    QCOMPARE(f.starts().size(), 1);
}

void TestConnection::ownStopReportIsNotADrop_data()
{
    QTest::addColumn<bool>("beforeReply");
    QTest::newRow("reported before the stop's reply") << true;
    QTest::newRow("reported after it, as the next attempt begins") << false;
}

void TestConnection::ownStopReportIsNotADrop()
{
    QFETCH(bool, beforeReply);
    ConnectionFixture f;
    QVERIFY(f.connectAndGoOn());
    const auto watchdog = f.log.mark(QStringLiteral("Watchdog"));
    f.host.neverAnswer(QStringLiteral("stop"));
    // A node change while on stops the engine and starts again; the stop is left unanswered so its
    // off report can arrive before or after the reply.
    f.controller()->onNodeChanged();
    QTRY_COMPARE(f.host.methods().last(), QStringLiteral("stop"));
    if (beforeReply) {
        f.host.sendStatus(QStringLiteral("off"));
        f.host.drain();
    }
    f.host.answerWaiting();
    if (!beforeReply)
        f.host.sendStatus(QStringLiteral("off"));
    QTRY_COMPARE(f.starts().size(), 2);
    f.host.drain();
    // The off report from its own stop is not taken as a drop: no watchdog line, no message, and
    // the new attempt carries on.
    QCOMPARE(f.phase(), VpnPhase::connecting);
    QCOMPARE(f.controller()->state().messageIn(AppLang::zh), std::nullopt);
    QCOMPARE(watchdog.since(), QStringList());
}

void TestConnection::unechoedStopLeavesTheNextAttemptItsReports_data()
{
    QTest::addColumn<bool>("stopFails");
    QTest::newRow("stop answered, never echoed") << false;
    QTest::newRow("stop failed") << true;
}

void TestConnection::unechoedStopLeavesTheNextAttemptItsReports()
{
    QFETCH(bool, stopFails);
    // A 1 h connect limit, so only an engine report can end the second attempt.
    ConnectionFixture f(ConnectionFixture::regions(), ConnectionFixture::scaledTiming(1h));
    QVERIFY(f.connectAndGoOn());
    // The user's stop either fails, or is answered without any off report following.
    if (stopFails)
        f.host.failWith(QStringLiteral("stop"), QStringLiteral("busy"), QStringLiteral("busy"));
    f.controller()->toggle();
    QTRY_COMPARE(f.phase(), VpnPhase::off);

    f.controller()->toggle();
    QTRY_COMPARE(f.starts().size(), 2);
    // The new attempt's error is taken as its own report, not as an echo of the earlier stop, and
    // ends it with the failure message.
    f.host.sendStatus(QStringLiteral("error"));
    f.host.drain();
    QCOMPARE(f.phase(), VpnPhase::off);
    QCOMPARE(f.controller()->state().messageIn(AppLang::zh),
             std::optional(QStringLiteral("连接失败,请重试")));
}

void TestConnection::userStopNeverReconnects()
{
    ConnectionFixture f;
    QVERIFY(f.connectAndGoOn());
    f.controller()->toggle();
    QTRY_COMPARE(f.phase(), VpnPhase::off);
    // Reports that follow the user's stop neither reconnect nor set a message.
    f.host.sendStatus(QStringLiteral("off"));
    f.host.sendStatus(QStringLiteral("error"));
    f.host.drain();
    QCOMPARE(f.starts().size(), 1);
    QCOMPARE(f.phase(), VpnPhase::off);
    QCOMPARE(f.controller()->state().messageIn(AppLang::zh), std::nullopt);
}

void TestConnection::cancelEndsTheAttemptAtOnce_data()
{
    QTest::addColumn<QString>("stage");
    QTest::newRow("the configuration still on its way") << QStringLiteral("fetch");
    QTest::newRow("the engine's start unanswered") << QStringLiteral("start");
    QTest::newRow("the engine started, never reporting") << QStringLiteral("report");
    QTest::newRow("the engine fell back from on") << QStringLiteral("fallback");
}

void TestConnection::cancelEndsTheAttemptAtOnce()
{
    QFETCH(QString, stage);
    // An attempt limit no test waits out: only the cancel can end it.
    ConnectionFixture f(ConnectionFixture::regions(), ConnectionFixture::scaledTiming(1h));
    const QString connectPath = QStringLiteral("/v1/nodes/n-jp/connect");
    const QString disconnectPath = QStringLiteral("/v1/nodes/n-jp/disconnect");
    if (stage == QLatin1String("fetch")) {
        // held keeps the configuration answer back until releaseHeld, so the cancel lands while
        // the fetch is still under way.
        FakeAnswer held = FakeAnswer::text(200, configOf(QStringLiteral("JP")).toUtf8());
        held.held = true;
        f.backend.enqueue("POST", connectPath, held);
    }
    if (stage == QLatin1String("start"))
        f.host.neverAnswer(QStringLiteral("start"));
    if (stage == QLatin1String("fallback")) {
        QVERIFY(f.connectAndGoOn());
        f.host.sendStatus(QStringLiteral("connecting"));
    } else {
        f.controller()->toggle();
    }
    if (stage == QLatin1String("fetch"))
        QTRY_COMPARE(f.backend.hits("POST", connectPath), 1);
    else
        QTRY_VERIFY(!f.starts().isEmpty());
    QTRY_COMPARE(f.phase(), VpnPhase::connecting);
    const int startsBefore = f.starts().size();
    const auto watchdog = f.log.mark(QStringLiteral("Watchdog"));

    f.controller()->cancel();
    // cancel switches to off synchronously, checked without waiting, and leaves no message.
    QCOMPARE(f.phase(), VpnPhase::off);
    QCOMPARE(f.controller()->state().message, std::nullopt);
    QTRY_COMPARE(f.host.methods().last(), QStringLiteral("stop"));
    // The backend is told of the disconnect at least once.
    QTRY_VERIFY(f.backend.hits("POST", disconnectPath) >= 1);

    // What was under way when the user gave up ends quietly.
    f.backend.releaseHeld();
    f.host.answerWaiting();
    f.host.sendStatus(QStringLiteral("off"));
    f.host.sendStatus(QStringLiteral("error"));
    // Waits until any late request has settled with a disconnect as the last one.
    QTRY_VERIFY(f.backend.requests().last().path == disconnectPath);
    f.host.drain();
    // None of the late events starts the engine, sets a message or logs a watchdog line.
    QCOMPARE(f.starts().size(), startsBefore);
    QCOMPARE(f.phase(), VpnPhase::off);
    QCOMPARE(f.controller()->state().message, std::nullopt);
    QCOMPARE(watchdog.since(), QStringList());

    // The button connects again.
    f.controller()->toggle();
    QTRY_COMPARE(f.starts().size(), startsBefore + 1);
    QCOMPARE(f.phase(), VpnPhase::connecting);
}

void TestConnection::cancelIsOnlyForAnAttempt_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
}

void TestConnection::cancelIsOnlyForAnAttempt()
{
    QFETCH(bool, on);
    ConnectionFixture f;
    if (on)
        QVERIFY(f.connectAndGoOn());
    const auto requests = f.backend.requests().size();
    // Whether off or on, cancel does nothing: no engine stop and no backend request.
    f.controller()->cancel();
    f.host.drain();
    QCOMPARE(f.phase(), on ? VpnPhase::on : VpnPhase::off);
    QVERIFY(!f.host.methods().contains(QStringLiteral("stop")));
    QCOMPARE(f.backend.requests().size(), requests);
}

void TestConnection::stopAnsweredAfterTheLimitChangesNothing()
{
    ConnectionFixture f;
    // Kill switch off, so the attempt ends with the plain failure message.
    f.providers->settingsProvider()->setKillSwitch(false);
    QVERIFY(f.connectAndGoOn());
    f.host.sendStatus(QStringLiteral("connecting"));
    QTRY_COMPARE(f.phase(), VpnPhase::connecting);
    f.host.neverAnswer(QStringLiteral("stop"));
    // From connecting, a node change sends a stop that is never answered, so the attempt ends at
    // its limit.
    f.controller()->onNodeChanged();
    QTRY_COMPARE(f.phase(), VpnPhase::off);
    const auto failed = std::optional(QStringLiteral("连接失败,请重试"));
    QCOMPARE(f.controller()->state().messageIn(AppLang::zh), failed);

    // The late answer to the stop leaves the phase, the message and the start count as they were.
    f.host.answerWaiting();
    f.host.drain();
    QCOMPARE(f.phase(), VpnPhase::off);
    QCOMPARE(f.controller()->state().messageIn(AppLang::zh), failed);
    QCOMPARE(f.starts().size(), 1);
}

void TestConnection::statusStreamErrorIsNotADrop()
{
    ConnectionFixture f;
    QVERIFY(f.connectAndGoOn());
    const auto watchdog = f.log.mark(QStringLiteral("Watchdog"));
    // A status that is not a string is a stream error, not a drop: the connection stays on, with
    // no stop and no watchdog line.
    f.host.sendStatus(QVariant(QPoint(1, 2)));
    f.host.drain();
    QCOMPARE(watchdog.since(), QStringList());
    QCOMPARE(f.phase(), VpnPhase::on);
    QCOMPARE(f.starts().size(), 1);
    QCOMPARE(f.host.methods().count(QStringLiteral("stop")), 0);
}

void TestConnection::staleProbesMakeTheNodeUnhealthy()
{
    ConnectionFixture f;
    // JP is selected by hand; the watchdog then reconnects JP itself.
    f.providers->selectedNodeCodeProvider()->select(QStringLiteral("JP"));
    QVERIFY(f.connectAndGoOn());
    const auto watchdog = f.log.mark(QStringLiteral("Watchdog"));
    f.sendProbes({40});
    // Each wait lets at least one 30 ms watchdog period pass.
    QTest::qWait(30);
    // After a 40 ms result, nine rounds of 5 s with zero results bring the gap to 45 s without a
    // judgement.
    for (int second = 5; second <= 45; second += 5) {
        f.clock.advance(5s);
        f.sendProbes({0});
        QTest::qWait(40);
    }
    QCOMPARE(watchdog.since(), QStringList());
    f.clock.advance(5s);
    // At 50 s since the last positive result, the node is judged unhealthy and reconnected as
    // attempt 1 of 3.
    f.sendProbes({-1});
    QTRY_COMPARE(f.starts().size(), 2);
    QCOMPARE(watchdog.since(),
             (QStringList{QStringLiteral("urltest stale 50s → upstream dead → unhealthy"),
                          QStringLiteral("auto-reconnect current node JP (attempt 1/3)")}));
}

void TestConnection::statisticsGapSuspendsTheJudgement()
{
    ConnectionFixture f;
    f.providers->selectedNodeCodeProvider()->select(QStringLiteral("JP"));
    QVERIFY(f.connectAndGoOn());
    const auto watchdog = f.log.mark(QStringLiteral("Watchdog"));
    f.sendProbes({40});
    QTest::qWait(30);
    f.clock.advance(5s);
    f.sendProbes({0});
    QTest::qWait(30);
    // Twelve seconds without statistics: nothing is judged, and the next
    // event restarts the staleness clock.
    f.clock.advance(12s);
    // 60 ms covers two watchdog periods during the gap.
    QTest::qWait(60);
    f.sendProbes({0});
    QTest::qWait(30);
    for (int i = 0; i < 9; ++i) {
        f.clock.advance(5s);
        f.sendProbes({0});
        QTest::qWait(40);
    }
    QCOMPARE(watchdog.since(), QStringList());
    // Counted from the event after the gap, staleness is 9 × 5 + 3 = 48 s; had the 5 s and 12 s
    // before it counted, it would be 65 s.
    f.clock.advance(3s);
    f.sendProbes({0});
    QTRY_COMPARE(watchdog.since().value(0),
                 QStringLiteral("urltest stale 48s → upstream dead → unhealthy"));
}

void TestConnection::failoverPicksTheFastestOtherNodeUp_data()
{
    QTest::addColumn<QList<qint64>>("pings");
    QTest::addColumn<QString>("expected");
    // Pings of US, SG, DE, FR; FR is down whatever its latency.
    QTest::newRow("fastest measured") << QList<qint64>{0, 80, 40, 5} << QStringLiteral("DE");
    // With no other node measured, the first node up in catalogue order, US, is taken.
    QTest::newRow("none measured: first in order")
        << QList<qint64>{0, 0, 0, 5} << QStringLiteral("US");
    // SG and DE tie at 40, and SG comes first in the catalogue.
    QTest::newRow("a tie keeps catalogue order")
        << QList<qint64>{0, 40, 40, 5} << QStringLiteral("SG");
}

void TestConnection::failoverPicksTheFastestOtherNodeUp()
{
    QFETCH(QList<qint64>, pings);
    QFETCH(QString, expected);
    const QStringList regions{QStringLiteral("JP"), QStringLiteral("US"), QStringLiteral("SG"),
                              QStringLiteral("DE"), QStringLiteral("FR")};
    ConnectionFixture f(regions);
    f.serveCatalogue(regions, {QStringLiteral("FR")});
    auto *nodes = f.providers->nodesProvider();
    // JP at 1 ms is the fastest, so smart select connects JP first.
    nodes->setLivePing(QStringLiteral("n-jp"), 1);
    for (int i = 0; i < pings.size(); ++i)
        nodes->setLivePing(QStringLiteral("n-") + regions[i + 1].toLower(), pings[i]);
    QVERIFY(f.connectAndGoOn());
    QCOMPARE(f.starts(), QStringList{configOf(QStringLiteral("JP"))});

    const auto watchdog = f.log.mark(QStringLiteral("Watchdog"));
    // JP is now served down as well as FR; after 11 s on the clock, the watchdog reports JP down.
    f.serveCatalogue(regions, {QStringLiteral("JP"), QStringLiteral("FR")});
    f.clock.advance(11s);
    QTRY_COMPARE(f.starts().size(), 2);
    QCOMPARE(f.starts().last(), configOf(expected));
    // Failover moves the selection to the chosen node and shows the switched notice.
    QCOMPARE(f.providers->selectedNodeCodeProvider()->state(), expected);
    QCOMPARE(watchdog.since(),
             QStringList{QStringLiteral("server marked node JP down → unhealthy")});
    QTRY_COMPARE(f.controller()->state().messageIn(AppLang::zh),
                 std::optional(zh().nodeUnhealthySwitched()));
}

void TestConnection::noOtherNodeUpReconnectsInstead()
{
    const QStringList regions{QStringLiteral("JP"), QStringLiteral("US")};
    ConnectionFixture f(regions);
    QVERIFY(f.connectAndGoOn());
    const auto watchdog = f.log.mark(QStringLiteral("Watchdog"));
    // Every node is down and there is nowhere to fail over to, so JP is reconnected and the
    // selection stays AUTO.
    f.serveCatalogue(regions, regions);
    f.clock.advance(11s);
    QTRY_COMPARE(f.starts().size(), 2);
    QCOMPARE(f.starts().last(), configOf(QStringLiteral("JP")));
    QCOMPARE(f.providers->selectedNodeCodeProvider()->state(), QStringLiteral("AUTO"));
    QCOMPARE(watchdog.since(),
             (QStringList{QStringLiteral("server marked node JP down → unhealthy"),
                          QStringLiteral("auto-reconnect current node JP (attempt 1/3)")}));
}

void TestConnection::repeatedDropsEndWithANotice_data()
{
    QTest::addColumn<bool>("killSwitch");
    QTest::newRow("kill switch off") << false;
    QTest::newRow("kill switch on") << true;
}

void TestConnection::repeatedDropsEndWithANotice()
{
    QFETCH(bool, killSwitch);
    ConnectionFixture f;
    f.providers->settingsProvider()->setKillSwitch(killSwitch);
    f.providers->selectedNodeCodeProvider()->select(QStringLiteral("JP"));
    QVERIFY(f.connectAndGoOn());
    const auto watchdog = f.log.mark(QStringLiteral("Watchdog"));
    // Three error drops, each reconnected as attempts 1 to 3 and brought back on.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        f.host.sendStatus(QStringLiteral("error"));
        QTRY_COMPARE(f.starts().size(), attempt + 1);
        f.host.sendStatus(QStringLiteral("on"));
        QTRY_COMPARE(f.phase(), VpnPhase::on);
    }
    // A fourth drop, after three attempts, makes the controller give up.
    f.host.sendStatus(QStringLiteral("off"));
    // Giving up is no stop of the user's: with the kill switch on the machine
    // stays held, and the notice says so.
    QTRY_COMPARE(stopsOf(f.host).size(), 4);
    // Four stops, one per drop; the last, which gives up, still carries a hold allowance.
    QVERIFY(holdOf(stopsOf(f.host).last()).has_value());
    QTRY_COMPARE(f.phase(), VpnPhase::off);
    const std::optional<QString> notice = f.controller()->state().messageIn(AppLang::zh);
    // The notice mentions the kill switch only when it is on.
    if (killSwitch)
        QVERIFY(notice && notice->contains(QStringLiteral("Kill Switch 正在阻断网络")));
    else
        QCOMPARE(notice, std::optional(zh().nodeUnhealthyError()));
    QCOMPARE(f.starts().size(), 4);
    const QString drop = QStringLiteral("unexpected kernel %1 after connected → node interrupted");
    const QString attempt = QStringLiteral("auto-reconnect current node JP (attempt %1/3)");
    QCOMPARE(watchdog.since(), (QStringList{drop.arg(QStringLiteral("error")), attempt.arg(1),
                                            drop.arg(QStringLiteral("error")), attempt.arg(2),
                                            drop.arg(QStringLiteral("error")), attempt.arg(3),
                                            drop.arg(QStringLiteral("off"))}));
}

void TestConnection::dropUnderSmartSelectReconnectsTheSameNode()
{
    ConnectionFixture f;
    QVERIFY(f.connectAndGoOn());
    f.sendProbes({40});
    QTRY_COMPARE(f.providers->nodesProvider()->nodes().first().pingMs, 40);
    // Another node now measures faster, so smart select would pick it.
    f.providers->nodesProvider()->setLivePing(QStringLiteral("n-us"), 5);
    QTRY_COMPARE(f.providers->effectiveNodeProvider()->state().region, QStringLiteral("US"));

    const auto watchdog = f.log.mark(QStringLiteral("Watchdog"));
    f.host.sendStatus(QStringLiteral("error"));
    QTRY_COMPARE(f.starts().size(), 2);
    // The drop reconnects the node in use, JP, not the faster US, and leaves AUTO selected.
    QCOMPARE(f.starts().last(), configOf(QStringLiteral("JP")));
    // Entry 0 is the drop itself and entry 1 the reconnect.
    QCOMPARE(watchdog.since().value(1),
             QStringLiteral("auto-reconnect current node JP (attempt 1/3)"));
    QCOMPARE(f.providers->selectedNodeCodeProvider()->state(), QStringLiteral("AUTO"));
}

void TestConnection::watchdogSleepsInTheBackground_data()
{
    QTest::addColumn<bool>("hiddenBeforeOn");
    QTest::newRow("hidden while on") << false;
    // A start in the tray connects automatically while hidden.
    QTest::newRow("on while hidden") << true;
}

void TestConnection::watchdogSleepsInTheBackground()
{
    QFETCH(bool, hiddenBeforeOn);
    const QStringList regions{QStringLiteral("JP"), QStringLiteral("US")};
    ConnectionFixture f(regions);
    if (hiddenBeforeOn)
        f.providers->setForeground(false);
    QVERIFY(f.connectAndGoOn());
    const auto watchdog = f.log.mark(QStringLiteral("Watchdog"));
    f.providers->setForeground(false);
    f.serveCatalogue(regions, regions);
    f.clock.advance(11s);
    // Five watchdog periods: a running watchdog would have judged by now.
    QTest::qWait(150);
    QCOMPARE(watchdog.since(), QStringList());

    f.providers->setForeground(true);
    // Back in the foreground, the watchdog judges the down node.
    QTRY_COMPARE(watchdog.since().value(0),
                 QStringLiteral("server marked node JP down → unhealthy"));
}

// Each way a connection or an attempt can end in onlyTheUsersStopsLetTheMachineGo; the data's
// holds column says whether its stop keeps the machine held.
enum class Trigger {
    disconnect,
    cancel,
    signOut,
    drop,
    markedDown,
    failover,
    nodePicked,
    sleep,
    networkLost
};
// Registered so Trigger can be a QTest data column.
Q_DECLARE_METATYPE(Trigger)

void TestConnection::onlyTheUsersStopsLetTheMachineGo_data()
{
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<bool>("holds");
    QTest::newRow("the user's disconnect") << Trigger::disconnect << false;
    QTest::newRow("cancel") << Trigger::cancel << false;
    QTest::newRow("sign-out") << Trigger::signOut << false;
    QTest::newRow("a drop the watchdog reconnects") << Trigger::drop << true;
    QTest::newRow("a node marked down, reconnected") << Trigger::markedDown << true;
    QTest::newRow("failover") << Trigger::failover << true;
    QTest::newRow("another node picked") << Trigger::nodePicked << true;
    QTest::newRow("sleep") << Trigger::sleep << true;
    QTest::newRow("the network lost") << Trigger::networkLost << true;
}

void TestConnection::onlyTheUsersStopsLetTheMachineGo()
{
    QFETCH(Trigger, trigger);
    QFETCH(bool, holds);
    const QStringList regions{QStringLiteral("JP"), QStringLiteral("US")};
    ConnectionFixture f(regions);
    // cancel only applies to an attempt, so that row stops at the first start instead of going on.
    if (trigger == Trigger::cancel) {
        f.controller()->toggle();
        QTRY_COMPARE(f.starts().size(), 1);
    } else {
        QVERIFY(f.connectAndGoOn());
    }
    QCOMPARE(stopsOf(f.host).size(), 0);
    switch (trigger) {
    case Trigger::disconnect:
        f.controller()->toggle();
        break;
    case Trigger::cancel:
        f.controller()->cancel();
        break;
    case Trigger::signOut:
        awaitTask(f.providers->authProvider()->logout());
        break;
    case Trigger::drop:
        f.host.sendStatus(QStringLiteral("error"));
        break;
    case Trigger::markedDown:
        f.serveCatalogue(regions, regions);
        f.clock.advance(11s);
        break;
    case Trigger::failover:
        f.serveCatalogue(regions, {QStringLiteral("JP")});
        f.clock.advance(11s);
        break;
    case Trigger::nodePicked:
        f.providers->selectedNodeCodeProvider()->select(QStringLiteral("US"));
        f.controller()->onNodeChanged();
        break;
    case Trigger::sleep:
        f.test.sleep.sleep();
        break;
    case Trigger::networkLost:
        f.test.network.setReachable(false);
        break;
    }
    // Each trigger sends exactly one stop.
    QTRY_COMPARE(stopsOf(f.host).size(), 1);
    const std::optional<HoldAllowance> hold = holdOf(stopsOf(f.host).first());
    // Only the disconnect, cancel and sign-out stops come without a hold.
    QCOMPARE(hold.has_value(), holds);
    if (hold) {
        // The fake backend is on loopback, which is always open: no address.
        QCOMPARE(hold->addresses, QList<QHostAddress>{});
        // The allowance carries the fake backend's port.
        QCOMPARE(hold->port, quint16(QUrl(f.backend.baseUrl()).port()));
    }
    // Drop, marked down, failover and node picked reconnect; sleep and network lost are checked
    // only for their single stop.
    const bool reconnects = trigger == Trigger::drop || trigger == Trigger::markedDown ||
                            trigger == Trigger::failover || trigger == Trigger::nodePicked;
    if (reconnects)
        QTRY_COMPARE(f.starts().size(), 2);
    f.host.drain();
    // Nothing let the machine go between the two starts.
    QCOMPARE(stopsOf(f.host).size(), 1);
}

void TestConnection::anEndTheUserDidNotAskForKeepsHolding_data()
{
    QTest::addColumn<bool>("killSwitch");
    QTest::addColumn<QString>("end");
    // Ends nobody asked for: a reconnect whose configuration fetch gets a 500, or an attempt whose
    // start goes unanswered until the limit.
    QTest::newRow("a reconnect's fetch fails, kill switch on") << true << QStringLiteral("fetch");
    QTest::newRow("a reconnect's fetch fails, kill switch off") << false << QStringLiteral("fetch");
    QTest::newRow("the attempt runs out of time, kill switch on")
        << true << QStringLiteral("timeout");
}

void TestConnection::anEndTheUserDidNotAskForKeepsHolding()
{
    QFETCH(bool, killSwitch);
    QFETCH(QString, end);
    ConnectionFixture f;
    f.providers->settingsProvider()->setKillSwitch(killSwitch);
    // Waits for the setting to take effect before the connection starts.
    QTRY_COMPARE(f.providers->settingsProvider()->state().killSwitch, killSwitch);
    f.providers->selectedNodeCodeProvider()->select(QStringLiteral("JP"));
    if (end == QLatin1String("timeout")) {
        f.host.neverAnswer(QStringLiteral("start"));
        f.controller()->toggle();
        QTRY_COMPARE(f.phase(), VpnPhase::connecting);
    } else {
        QVERIFY(f.connectAndGoOn());
        // Connect now answers 500, so the reconnect after the drop fails.
        f.backend.answer("POST", QStringLiteral("/v1/nodes/n-jp/connect"),
                         FakeAnswer::json(500, {}));
        f.host.sendStatus(QStringLiteral("error"));
    }
    QTRY_VERIFY(!stopsOf(f.host).isEmpty());
    QTRY_COMPARE(f.phase(), VpnPhase::off);
    f.host.drain();
    // Nothing but the user lets the machine go; the engine holds only with
    // the kill switch on.
    for (const auto &stop : stopsOf(f.host))
        QVERIFY(holdOf(stop).has_value());
    const std::optional<QString> message = f.controller()->state().messageIn(AppLang::en);
    QVERIFY(message);
    // The English message names the kill switch only when it is on.
    QCOMPARE(message->contains(QStringLiteral("Kill Switch is blocking the network")), killSwitch);

    // The user's disconnect (the command line's, with the phase off) lets it go.
    const qsizetype held = stopsOf(f.host).size();
    f.controller()->stayOff();
    QTRY_COMPARE(stopsOf(f.host).size(), held + 1);
    // stayOff's stop carries no hold.
    QCOMPARE(holdOf(stopsOf(f.host).last()), std::nullopt);
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
