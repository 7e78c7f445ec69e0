/*
 * Checks NodesNotifier. It fetches the node list from /v1/nodes only while signed in, treats any
 * malformed answer as an empty list, holds refreshes back for a guard time after a successful
 * fetch, and renews the access token once on a 401. While no VPN connection is up, it also
 * measures latencies by TCP probes to each node's host and port. NodesFixture builds the notifier
 * over a FakeBackend with shortened Timing and a ManualClock the test advances, so guard windows
 * pass without real waiting. Probe tests use real local QTcpServer listeners. Results are read
 * through state(), an AsyncValue that is loading or data, and through nodes(), where a latency of
 * 0 means none known.
 */
#include "client_fixture.h"
#include "manual_clock.h"
#include "silent_listener.h"
#include "state/effective_node_holder.h"
#include "state/nodes_provider.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

namespace {

using NodesValue = AsyncValue<QList<Node>>;

const QString nodesPath = QStringLiteral("/v1/nodes");
const QString loopback = QStringLiteral("127.0.0.1");

// A 200ms fetch limit lets the 600ms-delay row time out quickly. A 100ms attempt limit keeps
// measurements short.
Timing scaledTiming()
{
    Timing timing;
    timing.nodesFetch = 200ms;
    timing.probeAttempt = 100ms;
    return timing;
}

// The region is the upper-cased id. The empty host and port 0 defaults give a node that cannot be
// probed.
QJsonObject node(const QString &id, const QString &host = {}, qint64 port = 0)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("region"), id.toUpper()},
            {QStringLiteral("host"), host},
            {QStringLiteral("port"), port}};
}

// The delay holds the answer back so a test can control which response lands first.
FakeAnswer listed(const QList<QJsonObject> &nodes, std::chrono::milliseconds delay = 0ms)
{
    QJsonArray array;
    for (const QJsonObject &object : nodes)
        array.append(object);
    FakeAnswer answer = FakeAnswer::json(200, {{QStringLiteral("nodes"), array}});
    answer.delay = delay;
    return answer;
}

QStringList ids(const QList<Node> &nodes)
{
    QStringList out;
    for (const Node &n : nodes)
        out.append(n.id);
    return out;
}

// Returns -1 for an id not in the list, which keeps a missing node apart from an unmeasured one at
// 0.
qint64 pingOf(const NodesNotifier &nodes, const QString &id)
{
    const QList<Node> list = nodes.nodes();
    for (const Node &n : list)
        if (n.id == id)
            return n.pingMs;
    return -1;
}

// A Providers over the fake backend with scaled timing and a clock the test
// moves, signed in with the given tokens (none: signed out).
struct NodesFixture {
    // Members initialise in declaration order. clock and timing must come before client because
    // its constructor takes both, and backend can only bind once client exists.
    ManualClock clock;
    Timing timing = scaledTiming();
    ClientFixture client;
    FakeBackend &backend = client.backend;

    explicit NodesFixture(const QString &access = {}, const QString &refresh = {})
        : client(access, refresh, timing, &clock)
    {
    }

    AuthNotifier *auth() { return client.providers->authProvider(); }
    NodesNotifier *nodes() { return client.providers->nodesProvider(); }
    int fetches() const { return backend.hits("GET", nodesPath); }
    // Answers every fetch with these nodes and waits for the first build.
    [[nodiscard]] bool built(const QList<QJsonObject> &listedNodes)
    {
        backend.answer("GET", nodesPath, listed(listedNodes));
        NodesNotifier *catalogue = nodes();
        // qWaitFor gives false if its default timeout passes first. nodiscard makes callers wrap
        // this in QVERIFY.
        return QTest::qWaitFor([catalogue] { return !catalogue->state().isLoading(); });
    }
    // A catalogue of its own, told by connected whether a VPN connection is up.
    std::unique_ptr<NodesNotifier> standalone(const bool &connected)
    {
        return std::make_unique<NodesNotifier>(
            auth(), backend.baseUrl(), [&connected] { return connected; }, timing, &clock);
    }
    // Past the refresh guard: the next refresh fetches.
    void passGuard() { clock.advance(timing.nodesRefreshGuard); }
};

} // namespace

class TestNodes : public QObject {
    Q_OBJECT

private slots:
    void followsTheSignedInFlagOnly();
    void buildFailuresLeaveAnEmptyList_data();
    void buildFailuresLeaveAnEmptyList();
    void unauthorizedRenewsOnceAndRetries_data();
    void unauthorizedRenewsOnceAndRetries();
    void refreshGuard();
    void refreshKeepsKnownLatencies();
    void staleBuildNeverShows();
    void measurementFillsLatencies();
    void noProbingWhileConnected();
    void lateMeasurementAppliesToNewerList();
    void livePing_data();
    void livePing();
};

// Signed out, the state is empty data rather than loading, and a refresh sends nothing.
void TestNodes::followsTheSignedInFlagOnly()
{
    NodesFixture fixture;
    fixture.backend.answer("GET", nodesPath, listed({node(QStringLiteral("jp"))}));
    NodesNotifier *nodes = fixture.nodes();
    QCOMPARE(nodes->state(), NodesValue::data({}));
    awaitTask(nodes->refresh());
    QCOMPARE(fixture.fetches(), 0);

    awaitTask(fixture.auth()->saveTokens({QStringLiteral("a"), QStringLiteral("r"), {}}));
    QTRY_COMPARE(ids(nodes->nodes()), QStringList{QStringLiteral("jp")});
    QCOMPARE(fixture.backend.requests().constLast().headers.value("authorization"), "Bearer a");
    QCOMPARE(fixture.client.providers->effectiveNodeProvider()->state().id, QStringLiteral("jp"));

    // A renewed token keeps the user signed in: the list is not fetched anew.
    awaitTask(fixture.auth()->saveTokens({QStringLiteral("a2"), QStringLiteral("r2"), {}}));
    fixture.passGuard();
    awaitTask(nodes->refresh());
    // Two fetches: the one started by signing in, and the refresh past the guard. Saving renewed
    // tokens started none of its own, yet the refresh already carries a2.
    QCOMPARE(fixture.fetches(), 2);
    QCOMPARE(fixture.backend.requests().constLast().headers.value("authorization"), "Bearer a2");

    awaitTask(fixture.auth()->logout());
    QCOMPARE(nodes->state(), NodesValue::data({}));
    // After logout the effective node has an empty id.
    QCOMPARE(fixture.client.providers->effectiveNodeProvider()->state().id, QString());
}

void TestNodes::buildFailuresLeaveAnEmptyList_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QStringList>("expected");
    const QStringList none;
    // Only the first row lists nodes. One bad element rejects the whole answer, so in the
    // id-as-number row the valid jp is lost too.
    QTest::newRow("listed") << 200 << QByteArray(R"({"nodes":[{"id":"jp"},{"id":"us"}]})") << 0
                            << QStringList{QStringLiteral("jp"), QStringLiteral("us")};
    QTest::newRow("nodes null") << 200 << QByteArray(R"({"nodes":null})") << 0 << none;
    QTest::newRow("nodes absent") << 200 << QByteArray("{}") << 0 << none;
    QTest::newRow("id as number") << 200 << QByteArray(R"({"nodes":[{"id":"jp"},{"id":7}]})") << 0
                                  << none;
    QTest::newRow("port as text") << 200 << QByteArray(R"({"nodes":[{"id":"jp","port":"443"}]})")
                                  << 0 << none;
    QTest::newRow("element not object") << 200 << QByteArray(R"({"nodes":[1]})") << 0 << none;
    QTest::newRow("nodes not array") << 200 << QByteArray(R"({"nodes":{}})") << 0 << none;
    QTest::newRow("body not object") << 200 << QByteArray("[]") << 0 << none;
    QTest::newRow("malformed") << 200 << QByteArray(R"({"nodes":)") << 0 << none;
    QTest::newRow("status 500") << 500 << QByteArray(R"({"nodes":[{"id":"jp"}]})") << 0 << none;
    QTest::newRow("401 without renewal") << 401 << QByteArray("{}") << 0 << none;
    // 600ms exceeds the 200ms nodesFetch limit in scaledTiming, so this answer arrives too late to
    // count.
    QTest::newRow("time-out") << 200 << QByteArray(R"({"nodes":[{"id":"jp"}]})") << 600 << none;
}

void TestNodes::buildFailuresLeaveAnEmptyList()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, delayMs);
    QFETCH(QStringList, expected);
    NodesFixture fixture(QStringLiteral("a"));
    FakeAnswer answer = FakeAnswer::text(status, body, "application/json");
    answer.delay = std::chrono::milliseconds(delayMs);
    fixture.backend.answer("GET", nodesPath, answer);
    NodesNotifier *nodes = fixture.nodes();
    // Signed in at construction, so the build starts at once. Every failure still ends in data
    // with no retry, which fetches() == 1 confirms.
    QCOMPARE(nodes->state().kind(), NodesValue::Kind::loading);
    QTRY_VERIFY(!nodes->state().isLoading());
    QCOMPARE(nodes->state().kind(), NodesValue::Kind::data);
    QCOMPARE(ids(nodes->nodes()), expected);
    QCOMPARE(fixture.fetches(), 1);
}

// nodeRequests counts GETs to /v1/nodes. A build makes one, or two when a renewal allows a retry.
// The refresh rows add one for the initial build. A failed refresh keeps the old list, while a
// failed build leaves an empty one.
void TestNodes::unauthorizedRenewsOnceAndRetries_data()
{
    QTest::addColumn<bool>("viaRefresh");
    QTest::addColumn<QString>("refreshToken");
    QTest::addColumn<int>("retryStatus");
    QTest::addColumn<int>("nodeRequests");
    QTest::addColumn<QStringList>("expected");
    const QString token = QStringLiteral("r");
    const QStringList renewedList{QStringLiteral("new")};
    const QStringList old{QStringLiteral("old")};
    QTest::newRow("build: renewed, retry answered") << false << token << 200 << 2 << renewedList;
    QTest::newRow("build: renewed, retry refused") << false << token << 401 << 2 << QStringList();
    QTest::newRow("build: renewal fails") << false << QString() << 0 << 1 << QStringList();
    QTest::newRow("refresh: renewed, retry answered") << true << token << 200 << 3 << renewedList;
    QTest::newRow("refresh: renewed, retry refused") << true << token << 401 << 3 << old;
    QTest::newRow("refresh: renewal fails") << true << QString() << 0 << 2 << old;
}

void TestNodes::unauthorizedRenewsOnceAndRetries()
{
    QFETCH(bool, viaRefresh);
    QFETCH(QString, refreshToken);
    QFETCH(int, retryStatus);
    QFETCH(int, nodeRequests);
    QFETCH(QStringList, expected);
    NodesFixture fixture(QStringLiteral("a"), refreshToken);
    fixture.backend.answer(
        "POST", QStringLiteral("/v1/auth/refresh"),
        FakeAnswer::json(200, {{QStringLiteral("access_token"), QStringLiteral("a2")},
                               {QStringLiteral("refresh_token"), QStringLiteral("r2")}}));
    NodesNotifier *nodes = nullptr;
    if (viaRefresh) {
        // The initial build must show old before the guard is passed, so the enqueued 401 and
        // retry go to the refresh.
        fixture.backend.enqueue("GET", nodesPath, listed({node(QStringLiteral("old"))}));
        nodes = fixture.nodes();
        QTRY_COMPARE(ids(nodes->nodes()), QStringList{QStringLiteral("old")});
        fixture.passGuard();
    }
    fixture.backend.enqueue("GET", nodesPath, FakeAnswer::text(401, "{}", "application/json"));
    fixture.backend.enqueue("GET", nodesPath,
                            retryStatus == 200 ? listed({node(QStringLiteral("new"))})
                                               : FakeAnswer::text(401, "{}", "application/json"));
    if (viaRefresh) {
        awaitTask(nodes->refresh());
    } else {
        nodes = fixture.nodes();
        QTRY_VERIFY(!nodes->state().isLoading());
    }
    QCOMPARE(ids(nodes->nodes()), expected);
    QCOMPARE(fixture.fetches(), nodeRequests);
    QCOMPARE(fixture.backend.hits("POST", QStringLiteral("/v1/auth/refresh")),
             refreshToken.isEmpty() ? 0 : 1);
    // Rows with retryStatus 0 make no retry, so there is no later request whose token could be
    // checked.
    if (retryStatus != 0)
        QCOMPARE(fixture.backend.requests().constLast().headers.value("authorization"),
                 "Bearer a2");
}

// The guard counts from the last successful fetch. After passGuard a fetch at 2, then +5s is held
// back and +10s fetches, so with this clock the guard is above 5s and at most 10s.
void TestNodes::refreshGuard()
{
    NodesFixture fixture(QStringLiteral("a"));
    QVERIFY(fixture.built({node(QStringLiteral("jp"))}));
    NodesNotifier *nodes = fixture.nodes();
    // The build's fetch counts: a refresh right after it sends nothing.
    awaitTask(nodes->refresh());
    QCOMPARE(fixture.fetches(), 1);
    fixture.passGuard();
    awaitTask(nodes->refresh());
    QCOMPARE(fixture.fetches(), 2);
    fixture.clock.advance(5s);
    awaitTask(nodes->refresh());
    QCOMPARE(fixture.fetches(), 2);
    fixture.clock.advance(5s);
    awaitTask(nodes->refresh());
    QCOMPARE(fixture.fetches(), 3);

    // Only a successful fetch holds the next one back.
    fixture.backend.answer("GET", nodesPath, FakeAnswer::text(500, {}));
    fixture.passGuard();
    awaitTask(nodes->refresh());
    awaitTask(nodes->refresh());
    // Both failed refreshes fetch, giving 3 + 2 = 5, since a failure starts no guard window.
    QCOMPARE(fixture.fetches(), 5);
}

// jp gets a live figure of 41 so the test can follow it through a failed and then a successful
// refresh.
void TestNodes::refreshKeepsKnownLatencies()
{
    NodesFixture fixture(QStringLiteral("a"));
    QVERIFY(fixture.built({node(QStringLiteral("jp")), node(QStringLiteral("us"))}));
    NodesNotifier *nodes = fixture.nodes();
    nodes->setLivePing(QStringLiteral("jp"), 41);
    const NodesValue shown = nodes->state();

    fixture.backend.answer("GET", nodesPath, FakeAnswer::text(500, {}));
    fixture.passGuard();
    QSignalSpy changed(nodes, &NodesNotifier::changed);
    awaitTask(nodes->refresh());
    QCOMPARE(fixture.fetches(), 2);
    // A failed refresh emits nothing and leaves the shown value equal to the saved copy.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(nodes->state(), shown);

    fixture.backend.answer("GET", nodesPath,
                           listed({node(QStringLiteral("us")), node(QStringLiteral("kr")),
                                   node(QStringLiteral("jp"))}));
    awaitTask(nodes->refresh());
    // The new list takes the server's order. jp keeps 41 because latencies carry over by id, and
    // the newly listed kr starts at 0.
    QCOMPARE(ids(nodes->nodes()),
             (QStringList{QStringLiteral("us"), QStringLiteral("kr"), QStringLiteral("jp")}));
    QCOMPARE(pingOf(*nodes, QStringLiteral("jp")), 41);
    QCOMPARE(pingOf(*nodes, QStringLiteral("kr")), 0);
    QCOMPARE(pingOf(*nodes, QStringLiteral("us")), 0);
}

// The old answer is delayed 50ms and the new one 150ms, so old lands after logout. Recording every
// change shows it is discarded rather than briefly displayed.
void TestNodes::staleBuildNeverShows()
{
    NodesFixture fixture(QStringLiteral("a"));
    // The first build's answer comes back after the user signed out and in again.
    fixture.backend.enqueue("GET", nodesPath, listed({node(QStringLiteral("old"))}, 50ms));
    fixture.backend.enqueue("GET", nodesPath, listed({node(QStringLiteral("new"))}, 150ms));
    NodesNotifier *nodes = fixture.nodes();
    QList<QStringList> shown;
    connect(nodes, &NodesNotifier::changed, this, [&] { shown.append(ids(nodes->nodes())); });
    QTRY_COMPARE(fixture.fetches(), 1);
    awaitTask(fixture.auth()->logout());
    QCOMPARE(nodes->state(), NodesValue::data({}));
    awaitTask(fixture.auth()->saveTokens({QStringLiteral("b"), QStringLiteral("r"), {}}));
    QTRY_COMPARE(ids(nodes->nodes()), QStringList{QStringLiteral("new")});
    // Only two changes are seen: the empty list from logout, then new.
    QCOMPARE(shown, (QList<QStringList>{{}, {QStringLiteral("new")}}));
}

void TestNodes::measurementFillsLatencies()
{
    NodesFixture fixture(QStringLiteral("a"));
    fixture.clock.setStep(1ms);
    // Both listeners come first, so the refused port cannot be taken by one.
    QTcpServer up;
    QVERIFY(up.listen(QHostAddress::LocalHost, 0));
    QTcpServer added;
    QVERIFY(added.listen(QHostAddress::LocalHost, 0));
    // Only up can answer. A refused port, an empty host and port 0 each leave the latency at 0.
    const QList<QJsonObject> first{node(QStringLiteral("up"), loopback, up.serverPort()),
                                   node(QStringLiteral("refused"), loopback, refusedPort()),
                                   node(QStringLiteral("nohost"), QString(), 443),
                                   node(QStringLiteral("port0"), loopback, 0)};
    fixture.backend.answer("GET", nodesPath, listed(first));
    NodesNotifier *nodes = fixture.nodes();
    QTRY_VERIFY(pingOf(*nodes, QStringLiteral("up")) > 0);
    for (const QString &id :
         {QStringLiteral("refused"), QStringLiteral("nohost"), QStringLiteral("port0")})
        QCOMPARE(pingOf(*nodes, id), 0);

    // Known latencies survive a measurement that cannot reach their nodes.
    for (const QString &id :
         {QStringLiteral("refused"), QStringLiteral("nohost"), QStringLiteral("port0")})
        nodes->setLivePing(id, 41);
    // The refreshed list adds a reachable node, so waiting for its figure waits for the whole
    // second measurement.
    fixture.backend.answer("GET", nodesPath,
                           listed(QList<QJsonObject>(first)
                                  << node(QStringLiteral("added"), loopback, added.serverPort())));
    fixture.passGuard();
    awaitTask(nodes->refresh());
    QTRY_VERIFY(pingOf(*nodes, QStringLiteral("added")) > 0);
    QVERIFY(pingOf(*nodes, QStringLiteral("up")) > 0);
    for (const QString &id :
         {QStringLiteral("refused"), QStringLiteral("nohost"), QStringLiteral("port0")})
        QCOMPARE(pingOf(*nodes, id), 41);
}

void TestNodes::noProbingWhileConnected()
{
    NodesFixture fixture(QStringLiteral("a"));
    fixture.clock.setStep(1ms);
    QTcpServer up;
    QVERIFY(up.listen(QHostAddress::LocalHost, 0));
    QSignalSpy probed(&up, &QTcpServer::newConnection);
    fixture.backend.answer("GET", nodesPath,
                           listed({node(QStringLiteral("up"), loopback, up.serverPort())}));
    bool connected = true;
    // connected is true when this notifier builds, so no probe may reach the listener.
    const auto nodes = fixture.standalone(connected);
    QTRY_VERIFY(!nodes->state().isLoading());
    // A whole measurement would be over by now.
    QTest::qWait(int(2 * fixture.timing.probeAttempt.count()));
    QCOMPARE(probed.count(), 0);
    QCOMPARE(pingOf(*nodes, QStringLiteral("up")), 0);

    connected = false;
    fixture.passGuard();
    awaitTask(nodes->refresh());
    QTRY_VERIFY(pingOf(*nodes, QStringLiteral("up")) > 0);
    QVERIFY(probed.count() > 0);
}

void TestNodes::lateMeasurementAppliesToNewerList()
{
    NodesFixture fixture(QStringLiteral("a"));
    fixture.clock.setStep(1ms);
    SilentListener silent;
    QVERIFY(silent.port != 0);
    QTcpServer up;
    QVERIFY(up.listen(QHostAddress::LocalHost, 0));
    const QJsonObject upNode = node(QStringLiteral("up"), loopback, up.serverPort());
    // The silent node holds the first measurement open for two attempt limits.
    fixture.backend.answer("GET", nodesPath,
                           listed({upNode, node(QStringLiteral("silent"), loopback, silent.port)}));
    // Measurement of the first list is allowed, and the silent node keeps it running.
    bool connected = false;
    const auto nodes = fixture.standalone(connected);
    QTRY_VERIFY(!nodes->state().isLoading());

    // The newer list is not measured (connected meanwhile) and arrives first.
    connected = true;
    fixture.backend.answer("GET", nodesPath, listed({node(QStringLiteral("added")), upNode}));
    fixture.passGuard();
    awaitTask(nodes->refresh());
    const QStringList newer{QStringLiteral("added"), QStringLiteral("up")};
    QCOMPARE(ids(nodes->nodes()), newer);
    // The newer list has just arrived and was not measured, so up shows 0 until the first
    // measurement ends.
    QCOMPARE(pingOf(*nodes, QStringLiteral("up")), 0);

    // The late figure is applied to up in the newer list by id and does not replace the list, so
    // the ids stay as newer.
    QTRY_VERIFY(pingOf(*nodes, QStringLiteral("up")) > 0);
    QCOMPARE(ids(nodes->nodes()), newer);
}

// Starting from jp at 41, only a positive figure that differs, for a listed id, changes the list
// and emits. The same figure, an unknown id, zero and a negative value change nothing.
void TestNodes::livePing_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<bool>("notified");
    QTest::addColumn<qint64>("jpPing");
    const QString jp = QStringLiteral("jp");
    QTest::newRow("new figure") << jp << qint64(50) << true << qint64(50);
    QTest::newRow("same figure") << jp << qint64(41) << false << qint64(41);
    QTest::newRow("unknown id") << QStringLiteral("zz") << qint64(50) << false << qint64(41);
    QTest::newRow("zero") << jp << qint64(0) << false << qint64(41);
    QTest::newRow("negative") << jp << qint64(-3) << false << qint64(41);
}

void TestNodes::livePing()
{
    QFETCH(QString, id);
    QFETCH(qint64, ms);
    QFETCH(bool, notified);
    QFETCH(qint64, jpPing);
    NodesFixture fixture(QStringLiteral("a"));
    QVERIFY(fixture.built({node(QStringLiteral("jp")), node(QStringLiteral("us"))}));
    NodesNotifier *nodes = fixture.nodes();
    nodes->setLivePing(QStringLiteral("jp"), 41);
    QSignalSpy changed(nodes, &NodesNotifier::changed);
    nodes->setLivePing(id, ms);
    QCOMPARE(changed.count(), notified ? 1 : 0);
    QCOMPARE(pingOf(*nodes, QStringLiteral("jp")), jpPing);
    // us is never touched, so it must stay at 0 in every row.
    QCOMPARE(pingOf(*nodes, QStringLiteral("us")), 0);
}

QTEST_GUILESS_MAIN(TestNodes)
#include "tst_nodes.moc"
