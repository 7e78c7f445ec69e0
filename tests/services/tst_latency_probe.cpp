/*
 * Checks probeLatency and probeAll against real loopback sockets, with the measured time taken
 * from a scripted, manual or system clock rather than the wall clock. The cases are targets that
 * are never probed, a refused port, a listener that never completes a probe, and listening
 * QTcpServer instances. Each call gets options that pair a per-attempt limit with a clock pointer,
 * and a result of 0 means nothing was measured. QElapsedTimer bounds check that a silent target
 * costs about two limits and that probeAll runs a window of targets side by side. A lowered
 * open-file limit checks that thousands of targets are still all measured.
 */
#include "manual_clock.h"
#include "scripted_clock.h"
#include "services/latency_probe.h"
#include "silent_listener.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Per-attempt limit for most tests; the wall-clock bounds below are multiples of it, e.g. 2 × 150
// = 300 ms for a silent host.
constexpr auto limit = 150ms;
const QString loopback = QStringLiteral("127.0.0.1");

// Lowers the soft limit on open files for the life of the object.
class LowerOpenFileLimit {
public:
    // Only the soft limit changes and the saved struct keeps the hard one, so soft must not exceed
    // the hard limit or setrlimit refuses it.
    explicit LowerOpenFileLimit(rlim_t soft)
    {
        getrlimit(RLIMIT_NOFILE, &_saved);
        rlimit lowered = _saved;
        lowered.rlim_cur = soft;
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    // Restores the limits read at construction, so the tests that follow get the usual descriptor
    // budget back.
    ~LowerOpenFileLimit() { setrlimit(RLIMIT_NOFILE, &_saved); }
    // Copying is deleted so exactly one object restores the saved limits.
    LowerOpenFileLimit(const LowerOpenFileLimit &) = delete;
    LowerOpenFileLimit &operator=(const LowerOpenFileLimit &) = delete;

private:
    rlimit _saved{};
};

} // namespace

class TestLatencyProbe : public QObject {
    Q_OBJECT

private slots:
    void noTargetMeansNoProbe_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<qint64>("port");
        QTest::newRow("empty host") << QString() << qint64(443);
        QTest::newRow("port 0") << loopback << qint64(0);
        QTest::newRow("negative port") << loopback << qint64(-1);
        // 65536 + 443 becomes 443 if cut to 16 bits, so this row checks the port is rejected
        // rather than truncated into a valid one.
        QTest::newRow("port beyond range") << loopback << qint64(65536 + 443);
    }
    void noTargetMeansNoProbe()
    {
        QFETCH(QString, host);
        QFETCH(qint64, port);
        // Done before any event is processed: no socket was opened.
        auto probe = probeLatency(host, port, {limit, &Clock::system()});
        QVERIFY(probe.isReady());
        QCOMPARE(QCoro::waitFor(std::move(probe)), 0);
    }

    void refusedPortFailsQuickly()
    {
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(QCoro::waitFor(probeLatency(loopback, refusedPort(), {limit, &Clock::system()})),
                 0);
        // A refusal must come back before even one attempt's limit runs out, not by timing out.
        QVERIFY2(timer.elapsed() < limit.count(), qPrintable(QString::number(timer.elapsed())));
    }

    void silentHostEndsAfterTwoTimeouts()
    {
        SilentListener listener;
        QVERIFY(listener.port != 0);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(QCoro::waitFor(probeLatency(loopback, listener.port, {limit, &Clock::system()})),
                 0);
        const qint64 elapsed = timer.elapsed();
        // Accepts 290 to 800 ms: two full 150 ms attempts less 10 ms of timer slack, with room for
        // a loaded machine; a single attempt would fall short.
        QVERIFY2(elapsed >= 2 * limit.count() - 10 && elapsed < 2 * limit.count() + 500,
                 qPrintable(QString::number(elapsed)));
    }

    void smallerSuccessfulAttemptWins_data()
    {
        QTest::addColumn<QList<int>>("readings");
        QTest::addColumn<qint64>("expected");
        // The readings fit two attempts, each bracketed by a pair of clock reads: 48 − 0 and 141 −
        // 100 give 48 and 41, and the smaller is reported.
        QTest::newRow("48 then 41") << QList<int>{0, 48, 100, 141} << qint64(41);
        QTest::newRow("41 then 48") << QList<int>{0, 41, 100, 148} << qint64(41);
        // A 0 ms attempt (0 − 0) is not a success, so 137 − 100 = 37 is reported; when both
        // attempts read 0 (5 − 5 and 9 − 9), the result is 0.
        QTest::newRow("0 ms is no success") << QList<int>{0, 0, 100, 137} << qint64(37);
        QTest::newRow("both 0 ms") << QList<int>{5, 5, 9, 9} << qint64(0);
    }
    void smallerSuccessfulAttemptWins()
    {
        QFETCH(QList<int>, readings);
        QFETCH(qint64, expected);
        QTcpServer server;
        // Port 0 lets the system pick a free port, which is read back through serverPort().
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const ScriptedClock clock(readings);
        QCOMPARE(QCoro::waitFor(probeLatency(loopback, server.serverPort(), {limit, &clock})),
                 expected);
    }

    void hostNameIsResolved()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        ManualClock clock;
        clock.setStep(5ms);
        // The value depends on the manual clock's step, so only a positive result, showing the
        // name resolved and a connect was timed, is required.
        QVERIFY(QCoro::waitFor(probeLatency(QStringLiteral("localhost"), server.serverPort(),
                                            {limit, &clock})) > 0);
    }

    void probesOfOneWindowRunTogether()
    {
        SilentListener silent;
        QVERIFY(silent.port != 0);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        ManualClock clock;
        clock.setStep(5ms);
        // There are six entries but five labels: the two dup entries share a key, and the port 0
        // one is never probed, so the measured server's positive time must end up under dup.
        const QList<ProbeTarget> targets{
            {loopback, silent.port, QStringLiteral("silent-1")},
            {loopback, silent.port, QStringLiteral("silent-2")},
            {loopback, refusedPort(), QStringLiteral("refused")},
            {QString(), 443, QStringLiteral("no-host")},
            {loopback, 0, QStringLiteral("dup")},
            {loopback, server.serverPort(), QStringLiteral("dup")},
        };
        QElapsedTimer timer;
        timer.start();
        // Results come back keyed by label, which is why the duplicated label collapses to one
        // entry.
        const auto results = QCoro::waitFor(probeAll(targets, {limit, &clock}));
        // Two silent targets one after the other would take four limits.
        QVERIFY2(timer.elapsed() < 4 * limit.count() - 50,
                 qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(results.size(), 5);
        QCOMPARE(results.value(QStringLiteral("silent-1"), -1), 0);
        QCOMPARE(results.value(QStringLiteral("silent-2"), -1), 0);
        QCOMPARE(results.value(QStringLiteral("refused"), -1), 0);
        QCOMPARE(results.value(QStringLiteral("no-host"), -1), 0);
        QVERIFY(results.value(QStringLiteral("dup")) > 0);
    }

    void everyTargetIsMeasuredWithinTheOpenFileLimit()
    {
        // There are 256 descriptors for 3000 targets, so all of them can be measured only if
        // probeAll keeps far fewer sockets open at a time.
        const LowerOpenFileLimit lowered(256);
        // Several listeners, so no accept queue overflows and drops a connect.
        std::vector<std::unique_ptr<QTcpServer>> servers;
        for (int i = 0; i < 8; ++i) {
            auto server = std::make_unique<QTcpServer>();
            QVERIFY(server->listen(QHostAddress::LocalHost, 0));
            QTcpServer *raw = server.get();
            // Each accepted socket is deleted at once, so the servers themselves do not use up the
            // lowered descriptor budget.
            connect(raw, &QTcpServer::newConnection, raw, [raw] {
                while (QTcpSocket *socket = raw->nextPendingConnection())
                    delete socket;
            });
            servers.push_back(std::move(server));
        }
        ManualClock clock;
        clock.setStep(5ms);
        QList<ProbeTarget> targets;
        // Targets are spread round-robin over the eight servers with unique labels 0 to 2999, so
        // the result map must hold one entry per target.
        for (int i = 0; i < 3000; ++i)
            targets.append(
                {loopback, servers[size_t(i) % servers.size()]->serverPort(), QString::number(i)});
        const auto results = QCoro::waitFor(probeAll(targets, {1s, &clock}));
        QCOMPARE(results.size(), targets.size());
        // Any entry of 0 or below is a target that went unmeasured.
        const qsizetype unmeasured =
            std::count_if(results.cbegin(), results.cend(), [](qint64 ms) { return ms <= 0; });
        QCOMPARE(unmeasured, 0);
    }
};

QTEST_GUILESS_MAIN(TestLatencyProbe)
#include "tst_latency_probe.moc"
