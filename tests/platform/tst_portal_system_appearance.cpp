/*
 * Runs the desktop-appearance reader against a fake settings portal served on a private bus. It
 * checks the dark and high-contrast values the reader has right after construction, and the change
 * signals it emits when SettingChanged arrives. A fresh FakePortal is built in init, moved to the
 * shared portal thread and served, then withdrawn and deleted in cleanup. Each case therefore
 * starts with no scheme, contrast or GNOME switch unless it assigns them before building the
 * reader. Readers use a connection named "app", while change signals are sent from a connection
 * under the portal's service name.
 */
#include "platform/linux/portal_system_appearance.h"
#include "private_bus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {

// The bus name, object path and interface the reader is expected to call; group and key name the
// color-scheme setting inside the appearance group.
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString group = QStringLiteral("org.freedesktop.appearance");
const QString key = QStringLiteral("color-scheme");

// The portal's settings interface as xdg-desktop-portal serves it: Read
// answers a variant inside a variant, an unknown setting is an error.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // The color-scheme value; none means the portal does not know the key.
    std::optional<uint> scheme;
    // The contrast value (1 = higher), and GNOME's high-contrast switch as
    // the portal passes it on; none means the portal does not know it.
    std::optional<uint> contrast;
    std::optional<bool> gnomeHighContrast;

public slots:
    // Answers only the three group and key pairs whose optional is set. Anything else, including a
    // known key whose value is unset, gets the NotFound error instead of a value.
    QDBusVariant Read(const QString &readGroup, const QString &readKey)
    {
        QVariant value;
        if (readGroup == group && readKey == key && scheme)
            value = *scheme;
        else if (readGroup == group && readKey == QLatin1String("contrast") && contrast)
            value = *contrast;
        else if (readGroup == QLatin1String("org.gnome.desktop.a11y.interface") &&
                 readKey == QLatin1String("high-contrast") && gnomeHighContrast)
            value = *gnomeHighContrast;
        // An invalid QVariant means no branch matched.
        if (!value.isValid()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            // The return value is ignored once sendErrorReply has answered the call.
            return {};
        }
        // Wrapped twice, so the reply is a variant whose content is itself a variant, as the
        // portal's Read answers; a reader that unwraps only once finds a QDBusVariant rather than
        // the number.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
    }
};

} // namespace

// The cases share one private bus and one portal thread for the whole run; only the FakePortal
// object is renewed for each case.
class TestPortalSystemAppearance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void readsTheSchemeAtStart_data();
    void readsTheSchemeAtStart();
    void followsTheSchemeLive();
    void readsTheContrastAtStart_data();
    void readsTheContrastAtStart();
    void followsTheContrastLive();

private:
    // A bus connection of our own under the given name.
    QDBusConnection connect(const QString &name) { return _bus.connect(name); }
    void change(const QString &changedGroup, const QString &changedKey, const QVariant &value);

    // The test never meets the desktop's own portal.
    PrivateBus _bus;
    // Started once in initTestCase and stopped in cleanupTestCase; every case's FakePortal is
    // moved onto it.
    QThread _portalThread;
    // Owned by the test between init and cleanup; it is deleted with deleteLater because it lives
    // on the portal thread, not the test's.
    FakePortal *_portal = nullptr;
};

void TestPortalSystemAppearance::initTestCase()
{
    // The private bus must run before init can serve any portal on it.
    QVERIFY(_bus.start());
    _portalThread.start();
}

void TestPortalSystemAppearance::cleanupTestCase()
{
    // quit only asks the thread's event loop to end; wait blocks until it has, so the QThread
    // member is not destroyed while still running.
    _portalThread.quit();
    _portalThread.wait();
}

void TestPortalSystemAppearance::init()
{
    // The portal answers from its own thread while the reader blocks in Read.
    _portal = new FakePortal;
    // Moved before it is served, so incoming calls are delivered on the portal thread.
    _portal->moveToThread(&_portalThread);
    QVERIFY(_bus.serve(service, path, _portal));
}

void TestPortalSystemAppearance::cleanup()
{
    // The service is withdrawn first, then the object is deleted on its own thread.
    _bus.withdraw(service, path);
    _portal->deleteLater();
    _portal = nullptr;
}

void TestPortalSystemAppearance::change(const QString &changedGroup, const QString &changedKey,
                                        const QVariant &value)
{
    // A SettingChanged signal carrying group, key and value, the three arguments the portal's own
    // signal carries.
    QDBusMessage signal =
        QDBusMessage::createSignal(path, interface, QStringLiteral("SettingChanged"));
    // The value is wrapped in QDBusVariant so it is sent as a D-Bus variant rather than as its
    // bare type.
    signal << changedGroup << changedKey << QVariant::fromValue(QDBusVariant(value));
    // Sent from a connection under the portal's service name, as the portal's own signals would
    // be.
    QVERIFY(connect(service).send(signal));
}

void TestPortalSystemAppearance::readsTheSchemeAtStart_data()
{
    QTest::addColumn<bool>("portal");
    QTest::addColumn<std::optional<uint>>("scheme");
    QTest::addColumn<bool>("dark");

    // Scheme 1 is the only value expected to give dark. Both 0 and 2 give light, and a missing
    // setting or an absent portal also fall back to light.
    QTest::newRow("prefers dark") << true << std::optional<uint>(1) << true;
    QTest::newRow("no preference") << true << std::optional<uint>(0) << false;
    QTest::newRow("prefers light") << true << std::optional<uint>(2) << false;
    QTest::newRow("portal without the setting") << true << std::optional<uint>() << false;
    // This row sets a dark scheme, so a false result shows the reader never reached the portal.
    QTest::newRow("no portal") << false << std::optional<uint>(1) << false;
}

void TestPortalSystemAppearance::readsTheSchemeAtStart()
{
    QFETCH(bool, portal);
    QFETCH(std::optional<uint>, scheme);
    QFETCH(bool, dark);
    _portal->scheme = scheme;
    // Releasing the name leaves nobody to answer Read, while the portal object itself stays
    // served.
    if (!portal)
        connect(service).unregisterService(service);

    // dark() is compared right after construction with no waiting, so the start-up read must be
    // complete inside the constructor.
    PortalSystemAppearance appearance(connect(QStringLiteral("app")));
    QCOMPARE(appearance.dark(), dark);
}

void TestPortalSystemAppearance::followsTheSchemeLive()
{
    _portal->scheme = 0;
    PortalSystemAppearance appearance(connect(QStringLiteral("app")));
    QSignalSpy changed(&appearance, &SystemAppearance::darkChanged);
    QVERIFY(!appearance.dark());

    // Other settings, and an unchanged scheme, say nothing.
    change(QStringLiteral("org.gnome.desktop.interface"), key, 1u);
    change(group, QStringLiteral("accent-color"), 1u);
    // 2 is light like the starting 0, so dark stays false and nothing is emitted; only the
    // following 1 flips it.
    change(group, key, 2u);
    change(group, key, 1u);
    // Stops waiting at the first emission. Checking that it carries true shows the three changes
    // before it emitted nothing.
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    QVERIFY(appearance.dark());

    // Back to 0: the second emission carries false.
    change(group, key, 0u);
    QTRY_COMPARE(changed.size(), 2);
    QCOMPARE(changed.at(1).at(0).toBool(), false);
    QVERIFY(!appearance.dark());
}

void TestPortalSystemAppearance::readsTheContrastAtStart_data()
{
    QTest::addColumn<std::optional<uint>>("contrast");
    QTest::addColumn<std::optional<bool>>("gnome");
    QTest::addColumn<bool>("high");

    // A set portal contrast value always decides. With 0 it gives normal contrast even though the
    // GNOME switch is on; the GNOME switch counts only when the portal lacks contrast.
    QTest::newRow("portal asks for more")
        << std::optional<uint>(1) << std::optional<bool>() << true;
    QTest::newRow("portal asks for nothing")
        << std::optional<uint>(0) << std::optional<bool>(true) << false;
    QTest::newRow("GNOME's switch on, portal without contrast")
        << std::optional<uint>() << std::optional<bool>(true) << true;
    QTest::newRow("GNOME's switch off")
        << std::optional<uint>() << std::optional<bool>(false) << false;
    // With neither known, the reader falls back to normal contrast.
    QTest::newRow("neither known") << std::optional<uint>() << std::optional<bool>() << false;
}

void TestPortalSystemAppearance::readsTheContrastAtStart()
{
    QFETCH(std::optional<uint>, contrast);
    QFETCH(std::optional<bool>, gnome);
    QFETCH(bool, high);
    // A dark scheme is set, so the last check shows the contrast lookups, answered or refused with
    // NotFound, leave the scheme reading intact.
    _portal->scheme = 1;
    _portal->contrast = contrast;
    _portal->gnomeHighContrast = gnome;

    PortalSystemAppearance appearance(connect(QStringLiteral("app")));
    QCOMPARE(appearance.highContrast(), high);
    QVERIFY(appearance.dark());
}

void TestPortalSystemAppearance::followsTheContrastLive()
{
    // Both start at 0, so the first contrast change below repeats the current value.
    _portal->scheme = 0;
    _portal->contrast = 0;
    PortalSystemAppearance appearance(connect(QStringLiteral("app")));
    QSignalSpy changed(&appearance, &SystemAppearance::highContrastChanged);
    QSignalSpy darkChanged(&appearance, &SystemAppearance::darkChanged);

    // The repeated 0 emits nothing; 1 then turns high contrast on with one emission.
    change(group, QStringLiteral("contrast"), 0u);
    change(group, QStringLiteral("contrast"), 1u);
    QTRY_COMPARE(changed.size(), 1);
    QVERIFY(appearance.highContrast());

    // After a portal contrast change, a GNOME switch signal still updates the value: false turns
    // high contrast back off.
    change(QStringLiteral("org.gnome.desktop.a11y.interface"), QStringLiteral("high-contrast"),
           false);
    QTRY_COMPARE(changed.size(), 2);
    QVERIFY(!appearance.highContrast());
    // Contrast changes must not emit darkChanged.
    QCOMPARE(darkChanged.size(), 0);
}

// A GUI-less main: the reader needs only a core application's event loop and D-Bus.
QTEST_GUILESS_MAIN(TestPortalSystemAppearance)
#include "tst_portal_system_appearance.moc"
