/*
 * Tests the connection page's view model in two ways. It checks the pure connectFigures formatting
 * against a data table, then drives live ConnectionView instances through ConnectionFixture, whose
 * fake clock, host stats, probes and backend feed the controller and providers. The live tests
 * first wait until the account and chosen node have loaded (settled), then connect, then push
 * stats or probes and advance the clock so the controller emits its changed ticks. They check four
 * things: figures move only on those ticks, nothing moves while the app is in the background,
 * phase changes and messages show at once, and the texts follow the locale.
 */
#include "../state/connection_fixture.h"
#include "bridge/vpn_stats_event.h"
#include "state/account_providers.h"
#include "state/auth_provider.h"
#include "state/effective_node_holder.h"
#include "state/locale_controller.h"
#include "state/nodes_provider.h"
#include "state/selected_node_controller.h"
#include "ui/connect/connection_view.h"
#include "ui/shell/connection_indicator.h"
#include "ui/view_providers.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

// Lets QTest data columns and QFETCH carry an optional stats event, which the figures table uses
// for rows with and without statistics.
Q_DECLARE_METATYPE(std::optional<VpnStatsEvent>)

namespace {

// The figures treat only a positive pingMs as a known latency, so tokyo(0) gives the "—" ping
// label while tokyo(37) gives "37ms".
Node tokyo(qint64 pingMs)
{
    Node node;
    node.id = u"n-jp"_s;
    node.region = u"JP"_s;
    node.nameZh = u"东京"_s;
    node.nameEn = u"Tokyo"_s;
    node.pingMs = pingMs;
    return node;
}

// The placeholder the catalogue gives while it holds no node.
Node loadingNode()
{
    Node node;
    node.id = QString();
    node.region = u"··"_s;
    node.nameZh = u"加载中"_s;
    node.nameEn = u"Loading"_s;
    return node;
}

// Moves the clock a second at a time until the controller has ticked n times.
// The account and the chosen node load on their own time; once they have,
// every change while on is a moving figure.
bool settled(ConnectionFixture &f)
{
    // Polls without moving the clock until the account fetch has stopped loading and the selected
    // node code is loaded; it returns false if qWaitFor times out first.
    return QTest::qWaitFor([&f] {
        return !f.providers->meLoadingProvider()->state() &&
               f.providers->selectedNodeCodeProvider()->loaded();
    });
}

bool ticked(ConnectionFixture &f, int n)
{
    // The spy counts only changes after this point, so earlier controller signals do not count
    // toward n.
    QSignalSpy ticks(f.controller(), &ConnectionController::changed);
    return QTest::qWaitFor([&] {
        // Every poll advances the fake clock one second before counting, so the clock keeps moving
        // until n changes arrive or the wait times out.
        f.clock.advance(std::chrono::seconds(1));
        return ticks.size() >= n;
    });
}

// Sets only the two speeds; the "on with figures" row passes 1536 and 512, which show as 1.5 KB/s
// and 512 B/s.
VpnStatsEvent speeds(double down, double up)
{
    VpnStatsEvent event;
    event.downloadSpeed = down;
    event.uploadSpeed = up;
    return event;
}

} // namespace

// Each slot builds its own fixture and view, so no state carries from one slot to the next.
class TestConnectionView : public QObject {
    Q_OBJECT
private slots:
    void figures_data();
    void figures();
    void liveFiguresChangeOnlyWithTheTick();
    void nothingMovesWhileHidden();
    void phaseAndMessageShowAtOnce();
    void renewalKeepsThePageShown();
    void showsTheNodeInUse();
    void messageFollowsTheLanguage_data();
    void messageFollowsTheLanguage();
};

// Each row gives connectFigures its language, phase, node, smart flag and optional stats. It also
// gives the expected caption, status, pill and card texts, plus the speed row: down value and
// unit, up value and unit, then ping.
void TestConnectionView::figures_data()
{
    QTest::addColumn<AppLang>("lang");
    QTest::addColumn<VpnPhase>("phase");
    QTest::addColumn<Node>("node");
    QTest::addColumn<bool>("smart");
    QTest::addColumn<std::optional<VpnStatsEvent>>("stats");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("pill");
    QTest::addColumn<QString>("cardTitle");
    QTest::addColumn<QString>("cardSubtitle");
    QTest::addColumn<QStringList>("speedRow");

    // With no statistics both speeds show "—" with a KB/s unit.
    const std::optional<VpnStatsEvent> none;
    QTest::newRow("off, smart, zh")
        << AppLang::zh << VpnPhase::off << tokyo(37) << true << none << u"未连接 · 轻点连接"_s
        << u"○ 离线"_s << u"智能选择 · 东京 · 37ms"_s << u"智能选择"_s << u"东京 · 37ms"_s
        << QStringList{u"—"_s, u"KB/s"_s, u"—"_s, u"KB/s"_s, u"37"_s};
    QTest::newRow("connecting, chosen node, en")
        << AppLang::en << VpnPhase::connecting << tokyo(37) << false << none << u"Connecting…"_s
        << u"○ Offline"_s << u"Tokyo · 37ms"_s << u"Tokyo"_s << u"Tokyo · 37ms"_s
        << QStringList{u"—"_s, u"KB/s"_s, u"—"_s, u"KB/s"_s, u"37"_s};
    // Unlike the smart row, a chosen node in zh keeps a Chinese card title but an English
    // subtitle.
    QTest::newRow("chosen node in zh: English subtitle")
        << AppLang::zh << VpnPhase::off << tokyo(37) << false << none << u"未连接 · 轻点连接"_s
        << u"○ 离线"_s << u"东京 · 37ms"_s << u"东京"_s << u"Tokyo · 37ms"_s
        << QStringList{u"—"_s, u"KB/s"_s, u"—"_s, u"KB/s"_s, u"37"_s};
    // 1536 B/s is scaled to 1.5 KB/s, while 512 B/s stays below the KB threshold and keeps the B/s
    // unit.
    QTest::newRow("on with figures")
        << AppLang::en << VpnPhase::on << tokyo(12) << true << std::optional(speeds(1536, 512))
        << u"Connected · Encrypted"_s << u"● Online"_s << u"Smart select · Tokyo · 12ms"_s
        << u"Smart select"_s << u"Tokyo · 12ms"_s
        << QStringList{u"1.5"_s, u"KB/s"_s, u"512"_s, u"B/s"_s, u"12"_s};
    // A latency of 0 counts as unknown, so the pill, subtitle and ping cell all show "—" even
    // while on.
    QTest::newRow("on, no statistics, no latency")
        << AppLang::zh << VpnPhase::on << tokyo(0) << false << none << u"已连接 · 网络已加密"_s
        << u"● 在线"_s << u"东京 · —"_s << u"东京"_s << u"Tokyo · —"_s
        << QStringList{u"—"_s, u"KB/s"_s, u"—"_s, u"KB/s"_s, u"—"_s};
    // The loading placeholder has no latency, so smart select shows its name with "—".
    QTest::newRow("empty catalogue")
        << AppLang::zh << VpnPhase::off << loadingNode() << true << none << u"未连接 · 轻点连接"_s
        << u"○ 离线"_s << u"智能选择 · 加载中 · —"_s << u"智能选择"_s << u"加载中 · —"_s
        << QStringList{u"—"_s, u"KB/s"_s, u"—"_s, u"KB/s"_s, u"—"_s};
}

void TestConnectionView::figures()
{
    QFETCH(AppLang, lang);
    QFETCH(VpnPhase, phase);
    QFETCH(Node, node);
    QFETCH(bool, smart);
    QFETCH(std::optional<VpnStatsEvent>, stats);
    // 3725 seconds is 1 h 2 min 5 s, hence "01:02:05" in every row; no message is set, so the
    // figures carry a null message.
    const ConnectionState state{phase, std::chrono::seconds(3725), std::nullopt};
    const ConnectFigures f = connectFigures(state, node, smart, stats, false, AppText::of(lang));
    QTEST(f.caption, "caption");
    QTEST(f.status, "status");
    QCOMPARE(f.elapsed, u"01:02:05"_s);
    QCOMPARE(f.message, QString());
    QTEST((QStringList{f.down.value, f.down.unit, f.up.value, f.up.unit, f.pingValue}), "speedRow");

    QTEST(f.pillText(), "pill");
    // The pill draws its node part, then the latency, muted when unknown.
    QCOMPARE(f.pillNode() + u" · "_s + f.pingLabel, f.pillText());
    // latencyKnown holds exactly when pingMs is positive, e.g. 37 and 12 but not 0.
    QCOMPARE(f.latencyKnown, node.pingMs > 0);
    QTEST(f.cardTitle(), "cardTitle");
    QTEST(f.cardSubtitle(), "cardSubtitle");
}

void TestConnectionView::liveFiguresChangeOnlyWithTheTick()
{
    ConnectionFixture f;
    // Around the view's own reaction to each controller change: set before, cleared after.
    bool inTick = false;
    // Connected before the view exists, so for the same signal this slot runs ahead of the view's
    // own slot, and the one connected after the view runs behind it.
    connect(f.controller(), &ConnectionController::changed, this, [&] { inTick = true; });
    ConnectionView view(f.providers.get());
    connect(f.controller(), &ConnectionController::changed, this, [&] { inTick = false; });
    QVERIFY(settled(f));
    int changesOutsideTicks = 0;
    // Any view change while on that fires outside that window did not come from a controller tick.
    connect(&view, &ConnectionView::changed, this, [&] {
        if (view.phase() == ConnectionView::Phase::On && !inTick)
            ++changesOutsideTicks;
    });
    QVERIFY(f.connectAndGoOn());
    QCOMPARE(view.phase(), ConnectionView::Phase::On);

    // Two stats events and two probe rounds arrive between ticks; only the last of each should
    // reach the view.
    f.host.sendStats(QVariantMap{{u"downloadSpeed"_s, 2048.0}, {u"uploadSpeed"_s, 100.0}});
    f.sendProbes({41});
    f.sendProbes({42});
    f.host.sendStats(QVariantMap{{u"downloadSpeed"_s, 3 * 1048576.0}, {u"uploadSpeed"_s, 10.0}});
    // Waits until the last stats event has reached the provider before ticking, so the tick sees 3
    // × 1048576 B/s, shown as 3.0 MB/s.
    QTRY_COMPARE(f.providers->vpnStatsProvider()->state()->uploadSpeed, 10.0);
    QCOMPARE(f.providers->effectiveNodeProvider()->state().pingMs, qint64(42));
    // Two ticks let the view pick up the latest stats and latency.
    QVERIFY(ticked(f, 2));
    QCOMPARE(view.downValue(), u"3.0"_s);
    QCOMPARE(view.pingValue(), u"42"_s);
    QCOMPARE(view.downUnit(), u"MB/s"_s);
    QCOMPARE(view.upValue(), u"10"_s);
    QCOMPARE(view.pillText(), u"智能选择 · JP · 42ms"_s);
    // Every figure change above came through a tick.
    QCOMPARE(changesOutsideTicks, 0);
}

void TestConnectionView::nothingMovesWhileHidden()
{
    ConnectionFixture f;
    ConnectionView view(f.providers.get());
    QVERIFY(settled(f));
    QVERIFY(f.connectAndGoOn());
    // In the background the view ignores ticks even though stats keep reaching the provider.
    f.providers->setForeground(false);
    QSignalSpy changes(&view, &ConnectionView::changed);
    f.host.sendStats(QVariantMap{{u"downloadSpeed"_s, 2048.0}});
    QTRY_VERIFY(f.providers->vpnStatsProvider()->state());
    // Three ticks pass with no view change, so the down speed keeps its "—" from before the stats
    // arrived.
    QVERIFY(ticked(f, 3));
    QCOMPARE(changes.size(), 0);
    QCOMPARE(view.downValue(), u"—"_s);

    // Coming back to the foreground emits exactly one change carrying the latest stats and the
    // controller's current elapsed time.
    f.providers->setForeground(true);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(view.downValue(), u"2.0"_s);
    QCOMPARE(view.elapsed(), formatDuration(f.controller()->state().elapsed));
}

void TestConnectionView::phaseAndMessageShowAtOnce()
{
    // An empty region list leaves the catalogue without a node.
    ConnectionFixture f(QStringList{});
    ConnectionView view(f.providers.get());
    f.providers->setForeground(false);
    QList<ConnectionView::Phase> phases;
    QStringList captions;
    connect(&view, &ConnectionView::changed, this, [&] {
        phases.append(view.phase());
        captions.append(view.caption());
    });
    view.toggle();
    // The empty catalogue ends the attempt with a message, also while hidden.
    QCOMPARE(phases, (QList{ConnectionView::Phase::Connecting, ConnectionView::Phase::Off}));
    // The caption is recorded at each change, so the connecting caption is seen before the attempt
    // fails.
    QCOMPARE(captions, (QStringList{u"连接中…"_s, u"未连接 · 轻点连接"_s}));
    QCOMPARE(view.message(), u"节点尚未就绪,请稍候重试"_s);
    // A language switch while off updates the caption and pill at once, without a tick.
    f.providers->localeProvider()->set(AppLang::en);
    QCOMPARE(view.caption(), u"Tap to connect"_s);
    QCOMPARE(view.pillText(), u"Smart select · Loading · —"_s);
}

void TestConnectionView::renewalKeepsThePageShown()
{
    ConnectionFixture f;
    // The account answer is delayed 100 ms so that any reload has a loading window the view could
    // show.
    FakeAnswer me = FakeAnswer::json(200, {{u"email"_s, u"a@example.com"_s}});
    me.delay = 100ms;
    f.backend.answer("GET", u"/v1/me"_s, me);
    ConnectionView view(f.providers.get());
    QVERIFY(settled(f));
    QVERIFY(f.connectAndGoOn());
    bool spinner = false;
    // Latches true if the view reports loading at any change from here on.
    connect(&view, &ConnectionView::changed, this, [&] { spinner = spinner || view.loading(); });

    // Each renewal reloads the account summary; the page stays as it was.
    AuthNotifier *auth = f.providers->authProvider();
    const int fetches = f.backend.hits("GET", u"/v1/me"_s);
    // Saving new tokens while signed in counts as a renewal, which triggers another account fetch.
    awaitTask(auth->saveTokens({u"access-2"_s, u"refresh-2"_s, std::nullopt}));
    // Waits for that extra fetch to finish before checking that no spinner ever showed.
    QTRY_VERIFY(f.backend.hits("GET", u"/v1/me"_s) > fetches &&
                !f.providers->meProvider()->state().isLoading());
    QVERIFY(!spinner);

    // A new sign-in waits for its own account behind the spinner.
    awaitTask(auth->logout());
    awaitTask(auth->saveTokens({u"access-3"_s, u"refresh-3"_s, std::nullopt}));
    QVERIFY(view.loading());
    QTRY_VERIFY(!view.loading());
}

void TestConnectionView::showsTheNodeInUse()
{
    ConnectionFixture f;
    ConnectionView view(f.providers.get());
    // The shell indicator shares the providers, so it must show the same node as the page.
    ViewProviders views(f.providers.get());
    ConnectionIndicator *indicator = views.indicator();
    QVERIFY(settled(f));
    QVERIFY(f.connectAndGoOn());
    QCOMPARE(view.region(), u"JP"_s);

    // Latencies measured once connected make another node the best one.
    f.providers->nodesProvider()->setLivePing(u"n-us"_s, 5);
    f.sendProbes({42});
    // While connected, the view and indicator keep the JP node the tunnel uses rather than the new
    // best node.
    QTRY_COMPARE(f.providers->effectiveNodeProvider()->state().region, u"US"_s);
    QVERIFY(ticked(f, 1));
    QCOMPARE(view.region(), u"JP"_s);
    QCOMPARE(view.pillText(), u"智能选择 · JP · 42ms"_s);
    QCOMPARE(view.cardSubtitle(), u"JP · 42ms"_s);
    QCOMPARE(indicator->text(), u"● JP"_s);

    // Off, the page shows the node a connect would use.
    view.toggle();
    // Once off, the region follows the effective node again.
    QTRY_COMPARE(view.phase(), ConnectionView::Phase::Off);
    QCOMPARE(view.region(), u"US"_s);
}

// Rows give the fixture's regions and the zh and en message expected when connecting fails. With
// the fixture's regions the POST reaches the backend, which answers with a bilingual 503. With
// none the attempt ends on the app's own message.
void TestConnectionView::messageFollowsTheLanguage_data()
{
    QTest::addColumn<QStringList>("regions");
    QTest::addColumn<QString>("zh");
    QTest::addColumn<QString>("en");
    QTest::newRow("the server's") << ConnectionFixture::regions() << u"节点繁忙,请稍后再试"_s
                                  << u"Node busy, try again later"_s;
    QTest::newRow("the app's own")
        << QStringList{} << u"节点尚未就绪,请稍候重试"_s << u"Nodes not ready, please retry"_s;
}

void TestConnectionView::messageFollowsTheLanguage()
{
    QFETCH(QStringList, regions);
    QFETCH(QString, zh);
    QFETCH(QString, en);
    ConnectionFixture f(regions);
    // The 503 body carries both languages, so the view can switch between them later without a new
    // request.
    f.backend.answer("POST", u"/v1/nodes/n-jp/connect"_s,
                     FakeAnswer::json(503, {{u"message_zh"_s, zh}, {u"message_en"_s, en}}));
    ConnectionView view(f.providers.get());
    QVERIFY(settled(f));
    view.toggle();
    QTRY_COMPARE(view.message(), zh);
    // Switching locale swaps the message both ways without another connect attempt.
    f.providers->localeProvider()->set(AppLang::en);
    QCOMPARE(view.message(), en);
    f.providers->localeProvider()->set(AppLang::zh);
    QCOMPARE(view.message(), zh);
}

// Runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestConnectionView)
#include "tst_connection_view.moc"
