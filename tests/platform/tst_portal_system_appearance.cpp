#include "platform/linux/portal_system_appearance.h"
#include "private_bus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {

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

public slots:
    QDBusVariant Read(const QString &readGroup, const QString &readKey)
    {
        if (readGroup != group || readKey != key || !scheme) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*scheme)));
    }
};

} // namespace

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

private:
    // A bus connection of our own under the given name.
    QDBusConnection connect(const QString &name) { return _bus.connect(name); }
    void change(const QString &changedGroup, const QString &changedKey, const QVariant &value);

    // The test never meets the desktop's own portal.
    PrivateBus _bus;
    QThread _portalThread;
    FakePortal *_portal = nullptr;
};

void TestPortalSystemAppearance::initTestCase()
{
    QVERIFY(_bus.start());
    _portalThread.start();
}

void TestPortalSystemAppearance::cleanupTestCase()
{
    _portalThread.quit();
    _portalThread.wait();
}

void TestPortalSystemAppearance::init()
{
    // The portal answers from its own thread while the reader blocks in Read.
    _portal = new FakePortal;
    _portal->moveToThread(&_portalThread);
    QVERIFY(_bus.serve(service, path, _portal));
}

void TestPortalSystemAppearance::cleanup()
{
    _bus.withdraw(service, path);
    _portal->deleteLater();
    _portal = nullptr;
}

void TestPortalSystemAppearance::change(const QString &changedGroup, const QString &changedKey,
                                        const QVariant &value)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(path, interface, QStringLiteral("SettingChanged"));
    signal << changedGroup << changedKey << QVariant::fromValue(QDBusVariant(value));
    QVERIFY(connect(service).send(signal));
}

void TestPortalSystemAppearance::readsTheSchemeAtStart_data()
{
    QTest::addColumn<bool>("portal");
    QTest::addColumn<std::optional<uint>>("scheme");
    QTest::addColumn<bool>("dark");

    QTest::newRow("prefers dark") << true << std::optional<uint>(1) << true;
    QTest::newRow("no preference") << true << std::optional<uint>(0) << false;
    QTest::newRow("prefers light") << true << std::optional<uint>(2) << false;
    QTest::newRow("portal without the setting") << true << std::optional<uint>() << false;
    QTest::newRow("no portal") << false << std::optional<uint>(1) << false;
}

void TestPortalSystemAppearance::readsTheSchemeAtStart()
{
    QFETCH(bool, portal);
    QFETCH(std::optional<uint>, scheme);
    QFETCH(bool, dark);
    _portal->scheme = scheme;
    if (!portal)
        connect(service).unregisterService(service);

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
    change(group, key, 2u);
    change(group, key, 1u);
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    QVERIFY(appearance.dark());

    change(group, key, 0u);
    QTRY_COMPARE(changed.size(), 2);
    QCOMPARE(changed.at(1).at(0).toBool(), false);
    QVERIFY(!appearance.dark());
}

QTEST_GUILESS_MAIN(TestPortalSystemAppearance)
#include "tst_portal_system_appearance.moc"
