/*
 * Tests how VelquinApp drives the engine, the tray and its window, over a fake platform. init
 * builds a TestPlatform, a ScriptableEngineHost on its messenger that records each method the app
 * calls, and Providers over that platform; cleanup destroys them in reverse order. Teardown sends
 * a single stop and returns within its limit even when the engine is silent, failing or absent.
 * TrayService hides to the tray on close, takes the icon when a tray appears, and shows the window
 * when none arrives. setUp sends the kill-switch setting, loads fonts after the first frame when
 * the window is shown, and a Quit event from the running loop exits with 0 after a stop.
 */
#include "await_task.h"
#include "bridge/vpn_bridge.h"
#include "desktop/system_tray.h"
#include "fake_tray_presence.h"
#include "platform/app_lifecycle.h"
#include "scriptable_engine_host.h"
#include "state/app_providers.h"
#include "test_platform.h"
#include "ui/theme/theme_controller.h"
#include "ui/view_providers.h"
#include "velquin_app.h"

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

class TestVelquinApp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void teardownStopsTheEngine();
    void teardownNeverWaitsLongerThanItsLimit_data();
    void teardownNeverWaitsLongerThanItsLimit();
    void closeButtonOnlyHides();
    void trayIconComesWithTheTray();
    void hiddenStartWithoutATrayShowsTheWindow_data();
    void hiddenStartWithoutATrayShowsTheWindow();
    void setUpAppliesTheSettings_data();
    void setUpAppliesTheSettings();
    void fontsComeAfterTheFirstFrame_data();
    void fontsComeAfterTheFirstFrame();
    void quitEventTakesTheOrderlyExit();

private:
    std::unique_ptr<TestPlatform> _test;
    std::unique_ptr<ScriptableEngineHost> _host;
    std::unique_ptr<Providers> _providers;
};

void TestVelquinApp::init()
{
    _test = std::make_unique<TestPlatform>();
    _host = std::make_unique<ScriptableEngineHost>(&_test->messenger);
    _providers = std::make_unique<Providers>(_test->platform);
}

void TestVelquinApp::cleanup()
{
    // Reverse of construction, so nothing outlives what it was built on.
    _providers.reset();
    _host.reset();
    _test.reset();
}

void TestVelquinApp::teardownStopsTheEngine()
{
    VelquinApp app(_providers.get());
    // With the default engine the teardown is a single stop call.
    awaitTask(app._teardownVpn());
    QCOMPARE(_host->methods(), QStringList{QStringLiteral("stop")});
    // The user's kind of stop: with the kill switch on it lets the machine go.
    QCOMPARE(_host->calls.first().arguments, QVariant());
}

void TestVelquinApp::teardownNeverWaitsLongerThanItsLimit_data()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("never answers") << QStringLiteral("silent");
    QTest::newRow("answers with an error") << QStringLiteral("error");
    QTest::newRow("no engine at all") << QStringLiteral("none");
}

void TestVelquinApp::teardownNeverWaitsLongerThanItsLimit()
{
    QFETCH(QString, engine);
    // "silent" never answers the stop, "error" answers it with a failure, and "none" removes the
    // engine host from the messenger.
    if (engine == QLatin1String("silent"))
        _host->neverAnswer(QStringLiteral("stop"));
    else if (engine == QLatin1String("error"))
        _host->failWith(QStringLiteral("stop"), QStringLiteral("busy"), QStringLiteral("busy"));
    else
        _host.reset();

    // A 200 ms limit for the stop at exit; Providers is built again afterwards so it is made from
    // the changed timing.
    _test->platform.timing.engineStopAtExit = 200ms;
    _providers = std::make_unique<Providers>(_test->platform);
    VelquinApp app(_providers.get());
    QElapsedTimer clock;
    clock.start();
    // The 2 s cap only keeps a broken teardown from hanging the test.
    awaitTask(app._teardownVpn(), 2s);
    // Under a second, far below the cap, so the 200 ms limit is what ended the wait.
    QVERIFY(clock.elapsed() < 1000);
}

void TestVelquinApp::closeButtonOnlyHides()
{
    VelquinApp app(_providers.get());
    QVERIFY(app.window());
    // Without a presence argument the tray service is set up for a desktop with a working tray.
    TrayService tray(app.window());
    tray.init();
    app.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    // Closing hides the window without ending the app.
    app.window()->close();
    QVERIFY(!app.window()->isVisible());
    // The tray's show action brings it back.
    tray._show();
    QVERIFY(app.window()->isVisible());
}

void TestVelquinApp::trayIconComesWithTheTray()
{
    VelquinApp app(_providers.get());
    FakeTrayPresence presence;
    // A 30 ms wait period for a tray to appear.
    TrayService tray(app.window(), &presence, 30ms);
    tray.init();
    // No tray yet, so no icon.
    QVERIFY(!tray.hasIcon());
    // The panel starts after the app, before the wait is out.
    presence.appear();
    QVERIFY(tray.hasIcon());
    // A few of the wait's periods: the window stays in the tray.
    QTest::qWait(120);
    QVERIFY(!app.window()->isVisible());

    // A tray there from the start takes the icon at once.
    FakeTrayPresence there;
    there.appear();
    TrayService second(app.window(), &there, 30ms);
    second.init();
    QVERIFY(second.hasIcon());
}

void TestVelquinApp::hiddenStartWithoutATrayShowsTheWindow_data()
{
    QTest::addColumn<bool>("presence");
    QTest::newRow("a desktop that may get a tray") << true;
    QTest::newRow("one known to have none") << false;
}

void TestVelquinApp::hiddenStartWithoutATrayShowsTheWindow()
{
    QFETCH(bool, presence);
    VelquinApp app(_providers.get());
    FakeTrayPresence none;
    // true passes a tray that never appears during the wait; false passes nullptr, a desktop known
    // to have none.
    TrayService tray(app.window(), presence ? &none : nullptr, 30ms);
    tray.init();
    QVERIFY(!app.window()->isVisible());
    // Once the wait runs out the window shows, so a hidden start is never left without a way back.
    QTRY_VERIFY(app.window()->isVisible());
    QVERIFY(!tray.hasIcon());
    // A tray that comes later still gets the icon.
    none.appear();
    // Only the service given a presence can learn of a tray that comes later.
    QCOMPARE(tray.hasIcon(), presence);
}

namespace {

// A window shown at start, or one started hidden at log-in.
void addWindowShownRows()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("window shown: after its first frame") << true;
    QTest::newRow("hidden at log-in: at once") << false;
}

// The start as main() makes it: the window shown or not, then the set-up.
void startUp(VelquinApp &app, TrayService &tray, AppLifecycle &lifecycle, bool shown)
{
    // Shown before setUp, as main() does for a normal start.
    if (shown)
        app.window()->show();
    app.setUp(&tray, &lifecycle);
}

} // namespace

void TestVelquinApp::setUpAppliesTheSettings_data()
{
    addWindowShownRows();
}

void TestVelquinApp::setUpAppliesTheSettings()
{
    QFETCH(bool, shown);
    VelquinApp app(_providers.get());
    TrayService tray(app.window());
    AppLifecycle lifecycle;
    startUp(app, tray, lifecycle, shown);
    // Shown: setUp sends nothing at once, since the setting waits for the first frame.
    if (shown)
        QCOMPARE(_host->methods(), QStringList());
    // Either way, the kill switch is eventually sent, and it is the only call.
    QTRY_COMPARE(_host->methods(), QStringList{QStringLiteral("setKillSwitch")});
    // The kill switch is on by default.
    QCOMPARE(_host->calls.first().arguments, QVariant(true));
}

void TestVelquinApp::fontsComeAfterTheFirstFrame_data()
{
    addWindowShownRows();
}

// The first frame draws no text; views with text wait for the fonts.
void TestVelquinApp::fontsComeAfterTheFirstFrame()
{
    QFETCH(bool, shown);
    VelquinApp app(_providers.get());
    TrayService tray(app.window());
    AppLifecycle lifecycle;
    const ThemeController *theme = app.views()->theme();
    startUp(app, tray, lifecycle, shown);
    // Hidden: fonts load inside setUp; shown: they wait for the first frame.
    QCOMPARE(theme->fontsLoaded(), !shown);
    if (shown) {
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_VERIFY(theme->fontsLoaded());
    }
}

void TestVelquinApp::quitEventTakesTheOrderlyExit()
{
    VelquinApp app(_providers.get());
    TrayService tray(app.window());
    tray.init();
    AppLifecycle lifecycle;
    app.setUp(&tray, &lifecycle);
    // Delivered from inside the running loop, as macOS delivers Cmd-Q, the
    // Dock's quit and log-out (a loop drops quit events posted before it runs).
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    });
    // A fallback exit with 1 after 5 s, so a missed quit fails the compare below instead of
    // hanging.
    QTimer::singleShot(5s, QCoreApplication::instance(), [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
    // The orderly exit ends with the engine's stop.
    QCOMPARE(_host->methods().last(), QStringLiteral("stop"));
}

QTEST_MAIN(TestVelquinApp)
#include "tst_velquin_app.moc"
