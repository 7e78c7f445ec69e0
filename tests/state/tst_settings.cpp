#include "recording_log_sink.h"
#include "scriptable_engine_host.h"
#include "state/app_providers.h"
#include "state/settings_controller.h"
#include "test_platform.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Call = ScriptableEngineHost::Call;

Call killSwitchCall(bool enabled)
{
    return {QStringLiteral("setKillSwitch"), enabled};
}

// The test platform with an engine that answers every request.
struct Fixture {
    RecordingLogSink log;
    TestPlatform test;
    ScriptableEngineHost engine{&test.messenger};
    InMemoryPreferences &preferences = test.preferences;
    RecordingLoginItem &loginItem = test.loginItem;

    Platform platform(bool withPreferences = true)
    {
        Platform platform = test.platform;
        platform.preferences = withPreferences ? &preferences : nullptr;
        platform.packageVersion = QStringLiteral("2.0.0");
        return platform;
    }
};

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void firstStartUsesDefaultsAndAppliesThem()
    {
        Fixture fixture;
        ScriptableEngineHost &engine = fixture.engine;
        Providers providers(fixture.platform());
        SettingsController *settings = providers.settingsProvider();
        const AppSettings expected{true, false, true, true, true};
        QCOMPARE(settings->state(), expected);
        QCOMPARE(fixture.loginItem.requests, QList<bool>{true});
        QTRY_COMPARE(engine.calls, QList<Call>{killSwitchCall(true)});
        QCOMPARE(fixture.log.lastMessage(QStringLiteral("Settings")),
                 QStringLiteral("loaded autoConnect=false autostart=true"));
        QVERIFY(fixture.preferences.values.isEmpty());
        QCOMPARE(providers.appVersionProvider(), QStringLiteral("v2.0.0"));
    }

    void storedValuesAreLoadedAndApplied_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<bool>("autostart");
        QTest::addColumn<bool>("autoConnect");
        QTest::addColumn<bool>("smartRoute");
        QTest::addColumn<bool>("killSwitch");
        QTest::newRow("only auto-connect")
            << QVariantMap{{QStringLiteral("set_auto_connect"), true}} << true << true << true
            << true;
        QTest::newRow("all four off") << QVariantMap{{QStringLiteral("set_autostart"), false},
                                                     {QStringLiteral("set_auto_connect"), false},
                                                     {QStringLiteral("set_smart_route"), false},
                                                     {QStringLiteral("set_kill_switch"), false}}
                                      << false << false << false << false;
        QTest::newRow("autostart off, rest default")
            << QVariantMap{{QStringLiteral("set_autostart"), false}} << false << false << true
            << true;
    }
    void storedValuesAreLoadedAndApplied()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(bool, autostart);
        QFETCH(bool, autoConnect);
        QFETCH(bool, smartRoute);
        QFETCH(bool, killSwitch);
        Fixture fixture;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            fixture.preferences.setBool(it.key(), it->toBool());
        ScriptableEngineHost &engine = fixture.engine;
        Providers providers(fixture.platform());
        const AppSettings expected{autostart, autoConnect, smartRoute, killSwitch, true};
        QCOMPARE(providers.settingsProvider()->state(), expected);
        QCOMPARE(fixture.loginItem.requests, QList<bool>{autostart});
        QTRY_COMPARE(engine.calls, QList<Call>{killSwitchCall(killSwitch)});
        QCOMPARE(fixture.log.lastMessage(QStringLiteral("Settings")),
                 QStringLiteral("loaded autoConnect=%1 autostart=%2")
                     .arg(QVariant(autoConnect).toString(), QVariant(autostart).toString()));
    }

    void settersStoreThenApply()
    {
        Fixture fixture;
        ScriptableEngineHost &engine = fixture.engine;
        {
            Providers providers(fixture.platform());
            SettingsController *settings = providers.settingsProvider();
            QTRY_COMPARE(engine.calls.size(), 1);
            QSignalSpy spy(settings, &SettingsController::changed);

            settings->setAutostart(false);
            QCOMPARE(fixture.preferences.boolValue(QStringLiteral("set_autostart")), false);
            QCOMPARE(fixture.loginItem.requests, (QList<bool>{true, false}));

            settings->setKillSwitch(false);
            QCOMPARE(fixture.preferences.boolValue(QStringLiteral("set_kill_switch")), false);
            QTRY_COMPARE(engine.calls, (QList<Call>{killSwitchCall(true), killSwitchCall(false)}));

            settings->setSmartRoute(false);
            QCOMPARE(fixture.preferences.boolValue(QStringLiteral("set_smart_route")), false);

            settings->setAutoConnect(true);
            QCOMPARE(fixture.preferences.boolValue(QStringLiteral("set_auto_connect")), true);
            QCOMPARE(fixture.log.lastMessage(QStringLiteral("Settings")),
                     QStringLiteral("setAutoConnect=true persisted"));

            QCOMPARE(spy.count(), 4);
            const AppSettings expected{false, true, false, false, true};
            QCOMPARE(settings->state(), expected);
            // Neither smart routing nor auto-connect reaches the system.
            QCOMPARE(fixture.loginItem.requests.size(), 2);
            QCOMPARE(engine.calls.size(), 2);
        }
        // After a restart the load switches the login item off again.
        engine.calls.clear();
        fixture.loginItem.requests.clear();
        Providers restarted(fixture.platform());
        QCOMPARE(restarted.settingsProvider()->state().autostart, false);
        QCOMPARE(fixture.loginItem.requests, QList<bool>{false});
        QTRY_COMPARE(engine.calls, QList<Call>{killSwitchCall(false)});
    }

    void systemFailuresAreSwallowed()
    {
        Fixture fixture;
        fixture.loginItem.refuse = true;
        ScriptableEngineHost &engine = fixture.engine;
        engine.failWith(QStringLiteral("setKillSwitch"), QStringLiteral("E"),
                        QStringLiteral("refused"));
        Providers providers(fixture.platform());
        SettingsController *settings = providers.settingsProvider();
        QTRY_COMPARE(engine.calls.size(), 1);
        settings->setAutostart(false);
        settings->setKillSwitch(false);
        QTRY_COMPARE(engine.calls.size(), 2);
        QCOMPARE(settings->state().autostart, false);
        QCOMPARE(settings->state().killSwitch, false);
        QCOMPARE(fixture.loginItem.requests, (QList<bool>{true, false}));
    }

    void withoutPreferencesDefaultsHoldForTheRun()
    {
        Fixture fixture;
        Providers providers(fixture.platform(false));
        SettingsController *settings = providers.settingsProvider();
        const AppSettings defaults{true, false, true, true, true};
        QCOMPARE(settings->state(), defaults);
        QCOMPARE(fixture.loginItem.requests, QList<bool>{true});
        // A change that cannot be stored holds for the run but is not applied.
        settings->setAutostart(false);
        QCOMPARE(settings->state().autostart, false);
        QCOMPARE(fixture.loginItem.requests, QList<bool>{true});
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
