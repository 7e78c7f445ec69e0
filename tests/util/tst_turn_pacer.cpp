/*
 * Tests for TurnPacer, which lets at most a set number of admit() awaiters through on each turn of
 * the event loop. Each start coroutine increments a counter once admitted, so the counter is
 * sampled after every processEvents() call and compared with the expected running totals. The
 * first share is counted before any event processing, and a share of 0 still admits one per turn.
 */
#include "util/turn_pacer.h"

#include <QCoreApplication>
#include <QTest>
#include <vector>

namespace {

// The counter rises only after the pacer lets this task through.
QCoro::Task<> start(TurnPacer &pacer, int &admitted)
{
    co_await pacer.admit();
    ++admitted;
}

} // namespace

class TestTurnPacer : public QObject {
    Q_OBJECT

private slots:
    void admitsItsShareInEachTurn_data();
    void admitsItsShareInEachTurn();
};

void TestTurnPacer::admitsItsShareInEachTurn_data()
{
    QTest::addColumn<int>("perTurn");
    QTest::addColumn<int>("starts");
    QTest::addColumn<QList<int>>("admittedByTurn");
    // Eight starts at three a turn reach 3, then 6, then 8.
    QTest::newRow("three a turn") << 3 << 8 << QList<int>{3, 6, 8};
    QTest::newRow("fewer than a share") << 5 << 4 << QList<int>{4};
    // A share of 0 is treated as 1, so two starts need two turns.
    QTest::newRow("at least one") << 0 << 2 << QList<int>{1, 2};
}

void TestTurnPacer::admitsItsShareInEachTurn()
{
    QFETCH(int, perTurn);
    QFETCH(int, starts);
    QFETCH(QList<int>, admittedByTurn);
    TurnPacer pacer(perTurn);
    int admitted = 0;
    std::vector<QCoro::Task<>> tasks;
    for (int i = 0; i < starts; ++i)
        tasks.push_back(start(pacer, admitted));
    QList<int> seen{admitted};
    // The size bound stops the loop if the pacer stalls; the extra samples then make the
    // comparison fail instead of hanging.
    while (seen.size() < admittedByTurn.size() + 2 && admitted < starts) {
        QCoreApplication::processEvents();
        seen.append(admitted);
    }
    QCOMPARE(seen, admittedByTurn);
    // A later burst starts afresh.
    QCoreApplication::processEvents();
    const int before = admitted;
    for (int i = 0; i < starts; ++i)
        tasks.push_back(start(pacer, admitted));
    // The first share of a new burst is let through right away, with no turn in between.
    QCOMPARE(admitted - before, admittedByTurn.first());
    // Draining the event loop lets every task finish before the task vector is destroyed.
    while (admitted < 2 * starts)
        QCoreApplication::processEvents();
}

QTEST_GUILESS_MAIN(TestTurnPacer)
#include "tst_turn_pacer.moc"
