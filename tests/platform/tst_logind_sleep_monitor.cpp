/*
 * Tests LogindSleepMonitor against FakeLogind, served on a private bus under logind's name and
 * path. The monitor takes a sleep delay lock through Inhibit, emits goingToSleep on
 * PrepareForSleep(true), keeps the lock while a Hold from holdSleep lives, and asks for a fresh
 * lock once PrepareForSleep(false) wakes it. init serves a new fake for each test and cleanup
 * withdraws and deletes it. The second test checks that a missing bus, a missing logind or a
 * refused lock is logged exactly once, even across a sleep and wake.
 */
#include "drain_events.h"
#include "platform/linux/logind_sleep_monitor.h"
#include "private_bus.h"
#include "recording_log_sink.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QSignalSpy>
#include <QTest>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

const QString service = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");
const QString interface = QStringLiteral("org.freedesktop.login1.Manager");

// logind's Inhibit as logind serves it: the caller gets one end of a pipe and
// the lock lasts until every copy of that end is closed.
class FakeLogind : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // Closes the read ends of locks this fake still holds.
    ~FakeLogind() override
    {
        for (int end : locks)
            ::close(end);
    }

    // The arguments of every Inhibit call, and our end of each lock.
    QList<QStringList> inhibits;
    // Read ends of the pipes; a lock is released when its read end sees a hangup.
    QList<int> locks;
    // Answers Inhibit with a denial, as a policy may.
    bool refuse = false;

    // The lock was let go: every copy of the caller's end is closed.
    bool released(int lock) const
    {
        // A zero timeout only checks the present state; POLLHUP is reported once every write end
        // is closed.
        pollfd watch{lock, POLLIN, 0};
        return ::poll(&watch, 1, 0) == 1 && (watch.revents & POLLHUP);
    }

public slots:
    // Arguments are what, who, why and mode, stored in that order.
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why,
                                    const QString &mode)
    {
        inhibits.append({what, who, why, mode});
        if (refuse) {
            // After an error reply the returned value is not sent.
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Permission denied"));
            return {};
        }
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        locks.append(ends[0]);
        // QDBusUnixFileDescriptor keeps its own duplicate, so closing ends[1] leaves the
        // handed-out copy as the only write end.
        const QDBusUnixFileDescriptor handed(ends[1]);
        ::close(ends[1]);
        return handed;
    }
};

} // namespace

class TestLogindSleepMonitor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sleepWaitsForTheHolds();
    void withoutALockItSaysSoOnce_data();
    void withoutALockItSaysSoOnce();

private:
    // A connection to the private bus under the given name.
    QDBusConnection bus(const QString &name) { return _bus.connect(name); }
    void prepareForSleep(bool start);

    // The test never meets the machine's own logind.
    PrivateBus _bus;
    // Owned by the test and rebuilt in init, so each test starts with no inhibits or locks.
    FakeLogind *_logind = nullptr;
};

void TestLogindSleepMonitor::initTestCase()
{
    QVERIFY(_bus.start());
}

void TestLogindSleepMonitor::init()
{
    _logind = new FakeLogind;
    QVERIFY(_bus.serve(service, path, _logind));
}

void TestLogindSleepMonitor::cleanup()
{
    _bus.withdraw(service, path);
    delete _logind;
    _logind = nullptr;
}

void TestLogindSleepMonitor::prepareForSleep(bool start)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(path, interface, QStringLiteral("PrepareForSleep"));
    signal << start;
    QVERIFY(bus(service).send(signal));
}

void TestLogindSleepMonitor::sleepWaitsForTheHolds()
{
    LogindSleepMonitor monitor(bus(QStringLiteral("app")));
    QSignalSpy woke(&monitor, &SleepMonitor::wokeUp);
    SleepMonitor::Hold hold;
    // The hold is taken inside the goingToSleep handler and kept until the test resets it.
    connect(&monitor, &SleepMonitor::goingToSleep, this, [&] { hold = monitor.holdSleep(); });

    // The lock is taken at construction, before any sleep.
    QTRY_COMPARE(_logind->locks.size(), 1);
    // Index 0 is what and index 3 is mode.
    QCOMPARE(_logind->inhibits.first().value(0), QStringLiteral("sleep"));
    QCOMPARE(_logind->inhibits.first().value(3), QStringLiteral("delay"));
    const int firstLock = _logind->locks.first();

    prepareForSleep(true);
    QTRY_VERIFY(hold);
    // Lets queued events run, so an early release would already show.
    drainPostedEvents();
    QVERIFY(!_logind->released(firstLock));
    hold.reset();
    QTRY_VERIFY(_logind->released(firstLock));

    // Awake again: the next sleep is held as well.
    prepareForSleep(false);
    QTRY_COMPARE(woke.size(), 1);
    // A second lock is taken after waking.
    QTRY_COMPARE(_logind->locks.size(), 2);
    drainPostedEvents();
    QVERIFY(!_logind->released(_logind->locks.last()));
}

void TestLogindSleepMonitor::withoutALockItSaysSoOnce_data()
{
    QTest::addColumn<bool>("busThere");
    QTest::addColumn<bool>("logindThere");
    QTest::addColumn<QString>("told");
    QTest::addColumn<int>("reported");
    QTest::newRow("no bus") << false << false
                            << QStringLiteral("no system bus: sleep and wake go unnoticed") << 0;
    QTest::newRow("no logind") << true << false
                               << QStringLiteral("no logind: sleep and wake go unnoticed") << 0;
    // Sleep still comes, unheld; each wake asks for the lock again.
    QTest::newRow("lock refused") << true << true
                                  << QStringLiteral(
                                         "no sleep delay lock from logind: Permission denied")
                                  << 1;
}

void TestLogindSleepMonitor::withoutALockItSaysSoOnce()
{
    QFETCH(bool, busThere);
    QFETCH(bool, logindThere);
    QFETCH(QString, told);
    QFETCH(int, reported);
    // Every row refuses the lock; in rows without logind or a bus, Inhibit is never reached.
    _logind->refuse = true;
    if (!logindThere)
        bus(service).unregisterService(service);
    RecordingLogSink log;
    LogindSleepMonitor monitor(
        busThere ? bus(QStringLiteral("app"))
                 : QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                 QStringLiteral("none")));
    QSignalSpy sleeping(&monitor, &SleepMonitor::goingToSleep);
    QSignalSpy woke(&monitor, &SleepMonitor::wokeUp);
    QTRY_COMPARE(log.qtMessages, QStringList{told});

    prepareForSleep(true);
    prepareForSleep(false);
    QTRY_COMPARE(woke.size(), reported);
    // In the refused row, one Inhibit at start and one after the wake; otherwise none.
    QTRY_COMPARE(_logind->inhibits.size(), reported * 2);
    drainPostedEvents();
    QCOMPARE(sleeping.size(), reported);
    // The second refusal adds no message, so each condition is told once.
    QCOMPARE(log.qtMessages, QStringList{told});
}

QTEST_GUILESS_MAIN(TestLogindSleepMonitor)
#include "tst_logind_sleep_monitor.moc"
