/*
 * Drives AsyncHolder<int> through a subclass that exposes its protected _load, _reloadQuietly and
 * _setState, with each fetch held on a Gate until the test emits opened. A QCoro task runs until
 * its first co_await, so each load is already waiting on its gate when the call returns, which
 * lets the tests finish loads out of order. The tests check that only the newest load or set
 * decides the state, and that a failing quiet reload leaves the shown value in place.
 */
#include "await_task.h"
#include "state/async_holder.h"

#include <QCoroSignal>
#include <QTest>
#include <stdexcept>

namespace {

// A fetch the test lets finish when it chooses.
class Gate : public QObject {
    Q_OBJECT
public:
    // Emitting opened resumes every fetch currently awaiting this gate.
    void open() { emit opened(); }

signals:
    void opened();
};

// Yields value (or throws when value is negative) once the gate opens.
QCoro::Task<int> fetchThrough(Gate *gate, int value)
{
    co_await qCoro(gate, &Gate::opened);
    if (value < 0)
        throw std::runtime_error("fetch failed");
    co_return value;
}

class ScriptedHolder : public AsyncHolder<int> {
public:
    QCoro::Task<> load(Gate *gate, int value)
    {
        return _load([gate, value] { return fetchThrough(gate, value); });
    }
    QCoro::Task<> reloadQuietly(Gate *gate, int value)
    {
        return _reloadQuietly([gate, value] { return fetchThrough(gate, value); });
    }
    void set(int value) { _setState(AsyncValue<int>::data(value)); }
};

} // namespace

class TestAsyncHolder : public QObject {
    Q_OBJECT
private slots:
    void newestLoadWins_data();
    void newestLoadWins();
    void quietReloadKeepsWhatIsShownOnFailure();
};

void TestAsyncHolder::newestLoadWins_data()
{
    // The older work finishes last in every row.
    QTest::addColumn<QString>("newer");
    QTest::addColumn<int>("olderResult");
    QTest::addColumn<int>("expected");
    QTest::newRow("older data after a newer load") << QStringLiteral("load") << 1 << 2;
    QTest::newRow("older failure after a newer load") << QStringLiteral("load") << -1 << 2;
    // A plain set counts as newer work too, so the older load's 1 must not replace the 7.
    QTest::newRow("older data after a state set meanwhile") << QStringLiteral("set") << 1 << 7;
    QTest::newRow("quiet reload after a state set meanwhile")
        << QStringLiteral("set quietly") << 1 << 7;
}

void TestAsyncHolder::newestLoadWins()
{
    QFETCH(QString, newer);
    QFETCH(int, olderResult);
    QFETCH(int, expected);
    ScriptedHolder holder;
    Gate older;
    Gate newest;
    // first starts before the newer work and finishes after it in every row.
    QCoro::Task<> first = newer == QLatin1String("set quietly")
                              ? holder.reloadQuietly(&older, olderResult)
                              : holder.load(&older, olderResult);
    if (newer == QLatin1String("load")) {
        QCoro::Task<> second = holder.load(&newest, 2);
        newest.open();
        awaitTask(std::move(second));
    } else {
        holder.set(7);
    }
    // The state is checked both before and after the older work finishes, so a late result may
    // neither overwrite it nor reset it.
    QCOMPARE(holder.state(), AsyncValue<int>::data(expected));
    older.open();
    awaitTask(std::move(first));
    QCOMPARE(holder.state(), AsyncValue<int>::data(expected));
}

void TestAsyncHolder::quietReloadKeepsWhatIsShownOnFailure()
{
    ScriptedHolder holder;
    holder.set(3);
    Gate gate;
    QCoro::Task<> reload = holder.reloadQuietly(&gate, -1);
    // While it waits, a quiet reload leaves the shown 3 in place instead of switching to a loading
    // state.
    QCOMPARE(holder.state(), AsyncValue<int>::data(3));
    gate.open();
    awaitTask(std::move(reload));
    QCOMPARE(holder.state(), AsyncValue<int>::data(3));

    // The same gate is reused; the first reload has already finished, so only this one resumes.
    QCoro::Task<> next = holder.reloadQuietly(&gate, 4);
    gate.open();
    awaitTask(std::move(next));
    QCOMPARE(holder.state(), AsyncValue<int>::data(4));
}

QTEST_GUILESS_MAIN(TestAsyncHolder)
#include "tst_async_holder.moc"
