/*
 * Checks that XdgTrayPresence reports a tray once a StatusNotifier watcher on a private bus has a
 * registered host. It covers three cases: the host is there at start, the watcher appears later,
 * or the host registers after the first read. serve() exports FakeWatcher on that bus, and the
 * watcher answers the host property from a field each test sets. Its read count lets a test wait
 * until the presence object has asked. cleanup() withdraws the watcher and drops the "app"
 * connection, so each test starts with neither.
 */
#include "drain_events.h"
#include "platform/linux/xdg_tray_presence.h"
#include "private_bus.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

// The StatusNotifier watcher a panel runs, as far as a tray icon's owner
// reads it: whether a host (the panel's tray) has registered, and the signal
// that says one did.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
public:
    // What the host property answers; init() resets it to false before each test.
    bool host = false;
    // Counts property reads, so a test can wait for the presence object's first query before it
    // flips host.
    int reads = 0;

    bool hostRegistered()
    {
        ++reads;
        return host;
    }

signals:
    // Exported as a bus signal by serve(); emitting it tells listeners that a host registered.
    void StatusNotifierHostRegistered();
};

} // namespace

class TestXdgTrayPresence : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void watcherWithAHostAtStart();
    void panelThatComesLater();
    void watcherWaitsForItsHost();

private:
    bool serve();

    // The test never meets the desktop's own panel.
    PrivateBus _bus;
    // One watcher object serves every test, which is why init() resets its fields.
    FakeWatcher _watcher;
};

void TestXdgTrayPresence::initTestCase()
{
    // Every test needs the private bus, so a failure here stops the whole run.
    QVERIFY(_bus.start());
}

void TestXdgTrayPresence::init()
{
    _watcher.host = false;
    _watcher.reads = 0;
}

void TestXdgTrayPresence::cleanup()
{
    _bus.withdraw(watcherService, watcherPath);
    // Each test opens a connection under this name, so no test inherits another's connection.
    QDBusConnection::disconnectFromBus(QStringLiteral("app"));
}

bool TestXdgTrayPresence::serve()
{
    QDBusConnection bus = _bus.connect(watcherService);
    // The object is registered before the name is claimed, so a client that sees the name appear
    // can already read the property.
    return bus.registerObject(watcherPath, &_watcher,
                              QDBusConnection::ExportAllProperties |
                                  QDBusConnection::ExportAllSignals) &&
           bus.registerService(watcherService);
}

void TestXdgTrayPresence::watcherWithAHostAtStart()
{
    _watcher.host = true;
    QVERIFY(serve());
    XdgTrayPresence presence(_bus.connect(QStringLiteral("app")));
    QSignalSpy appeared(&presence, &TrayPresence::appeared);
    // Polled because the answer arrives through the event loop; appeared must fire exactly once
    // even though a host was there from the first read.
    QTRY_VERIFY(presence.present());
    QCOMPARE(appeared.size(), 1);
}

void TestXdgTrayPresence::panelThatComesLater()
{
    XdgTrayPresence presence(_bus.connect(QStringLiteral("app")));
    QSignalSpy appeared(&presence, &TrayPresence::appeared);
    // Lets any pending startup query finish before checking that no tray is reported without a
    // watcher.
    drainPostedEvents();
    QVERIFY(!presence.present());
    _watcher.host = true;
    QVERIFY(serve());
    // The watcher's later arrival must be noticed without the test touching the presence object.
    QTRY_COMPARE(appeared.size(), 1);
    QVERIFY(presence.present());
}

void TestXdgTrayPresence::watcherWaitsForItsHost()
{
    QVERIFY(serve());
    XdgTrayPresence presence(_bus.connect(QStringLiteral("app")));
    QSignalSpy appeared(&presence, &TrayPresence::appeared);
    // The watcher answered that no host is there yet.
    QTRY_COMPARE(_watcher.reads, 1);
    // After one read that answered false, nothing may report a tray; draining makes sure no late
    // answer is still queued.
    drainPostedEvents();
    QVERIFY(!presence.present());
    _watcher.host = true;
    // The presence object has to react to this signal, not to a property read it has already made.
    emit _watcher.StatusNotifierHostRegistered();
    QTRY_COMPARE(appeared.size(), 1);
}

QTEST_MAIN(TestXdgTrayPresence)
#include "tst_xdg_tray_presence.moc"
