/*
 * Tests SettingsController as built by Providers over a TestPlatform. The test doubles are a
 * scriptable engine host that answers requests over the test messenger, a recording login item,
 * in-memory preferences and a log sink. Each test builds a fresh Fixture and may seed the store or
 * make the store, login item or engine refuse. It then constructs Providers and checks the loaded
 * state, the login-item requests, the setKillSwitch calls the engine received, what was stored and
 * what was logged. Together the tests pin down store-then-apply order, the defaults when nothing
 * is stored, and how a refused change is rolled back and reported through failed exactly once.
 */
#include "recording_log_sink.h"
#include "scriptable_engine_host.h"
#include "state/app_providers.h"
#include "state/settings_controller.h"
#include "test_platform.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Call = ScriptableEngineHost::Call;

// The Call the engine host is expected to record for one kill-switch request: the method name with
// the requested value as its argument.
Call killSwitchCall(bool enabled)
{
    return {QStringLiteral("setKillSwitch"), enabled};
}

// The test platform with an engine that answers every request.
struct Fixture {
    RecordingLogSink log;
    TestPlatform test;
    // Bound to the test platform's messenger, so requests the controller sends through the
    // platform reach this host, which records each of them in calls.
    ScriptableEngineHost engine{&test.messenger};
    InMemoryPreferences &preferences = test.preferences;
    RecordingLoginItem &loginItem = test.loginItem;

    // A copy of the test platform with the package version set to "2.0.0"; passing false leaves
    // preferences null, which the last test uses to run with no store at all.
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
        // The data-driven test below names the first four fields: autostart on, auto-connect off,
        // smart routing on, kill switch on.
        const AppSettings expected{true, false, true, true, true};
        QCOMPARE(settings->state(), expected);
        // With nothing stored the defaults are still applied: one login-item request for true and
        // one setKillSwitch(true) call, the latter awaited with QTRY because it reaches the engine
        // asynchronously.
        QCOMPARE(fixture.loginItem.requests, QList<bool>{true});
        QTRY_COMPARE(engine.calls, QList<Call>{killSwitchCall(true)});
        QCOMPARE(fixture.log.lastMessage(QStringLiteral("Settings")),
                 QStringLiteral("loaded autoConnect=false autostart=true"));
        // Loading defaults writes nothing back, so the store stays empty.
        QVERIFY(fixture.preferences.values.isEmpty());
        // The version provider prefixes the package version with "v": "2.0.0" becomes "v2.0.0".
        QCOMPARE(providers.appVersionProvider(), QStringLiteral("v2.0.0"));
    }

    void storedValuesAreLoadedAndApplied_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<bool>("autostart");
        QTest::addColumn<bool>("autoConnect");
        QTest::addColumn<bool>("smartRoute");
        QTest::addColumn<bool>("killSwitch");
        // Keys missing from the map fall back to defaults, so storing only auto-connect=true
        // yields all four on.
        QTest::newRow("only auto-connect")
            << QVariantMap{{QStringLiteral("set_auto_connect"), true}} << true << true << true
            << true;
        QTest::newRow("all four off") << QVariantMap{{QStringLiteral("set_autostart"), false},
                                                     {QStringLiteral("set_auto_connect"), false},
                                                     {QStringLiteral("set_smart_route"), false},
                                                     {QStringLiteral("set_kill_switch"), false}}
                                      << false << false << false << false;
        // Only autostart is stored; auto-connect stays at its default off, smart routing and the
        // kill switch at their default on.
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
        // Seeds the store before Providers is built, so the values are read during construction.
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
            // Waits for the load's own kill-switch call so the later counts start from a known
            // one.
            QTRY_COMPARE(engine.calls.size(), 1);
            QSignalSpy spy(settings, &SettingsController::changed);

            // Each setter has written the store by the time it returns; for autostart the new
            // value has also gone to the login item by then.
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

            // One changed signal per setter, four in all.
            QCOMPARE(spy.count(), 4);
            const AppSettings expected{false, true, false, false, true};
            QCOMPARE(settings->state(), expected);
            // Neither smart routing nor auto-connect reaches the system.
            QCOMPARE(fixture.loginItem.requests.size(), 2);
            QCOMPARE(engine.calls.size(), 2);
        }
        // After a restart the load switches the login item off again.
        engine.calls.clear();
        // Clears both records so that only the restarted Providers' requests are counted; the
        // first Providers was destroyed at the closing brace above.
        fixture.loginItem.requests.clear();
        Providers restarted(fixture.platform());
        QCOMPARE(restarted.settingsProvider()->state().autostart, false);
        QCOMPARE(fixture.loginItem.requests, QList<bool>{false});
        QTRY_COMPARE(engine.calls, QList<Call>{killSwitchCall(false)});
    }

    // A change that did not take goes back, in the state and in the store,
    // and is reported; a change the store refused is not applied.
    void aChangeThatDidNotTakeGoesBack_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<bool>("storeRefuses");
        QTest::addColumn<bool>("loginItemRefuses");
        QTest::addColumn<bool>("engineRefuses");
        QTest::addColumn<int>("kind");
        using S = SettingFailure::Setting;
        // Kinds and settings travel through the test data as ints and are cast back in the test.
        const int notStored = int(SettingFailure::Kind::notStored);
        const int notApplied = int(SettingFailure::Kind::notApplied);
        // Refusals by the login item or the engine come after the store accepted and show as
        // notApplied; a store refusal shows as notStored whatever the setting.
        QTest::newRow("login item refuses")
            << int(S::autostart) << false << true << false << notApplied;
        QTest::newRow("engine refuses the kill switch")
            << int(S::killSwitch) << false << false << true << notApplied;
        QTest::newRow("store refuses launch at log-in")
            << int(S::autostart) << true << false << false << notStored;
        QTest::newRow("store refuses auto-connect")
            << int(S::autoConnect) << true << false << false << notStored;
        QTest::newRow("store refuses smart routing")
            << int(S::smartRoute) << true << false << false << notStored;
        QTest::newRow("store refuses the kill switch")
            << int(S::killSwitch) << true << false << false << notStored;
    }
    void aChangeThatDidNotTakeGoesBack()
    {
        QFETCH(int, setting);
        QFETCH(bool, storeRefuses);
        QFETCH(bool, loginItemRefuses);
        QFETCH(bool, engineRefuses);
        QFETCH(int, kind);
        using S = SettingFailure::Setting;
        Fixture fixture;
        ScriptableEngineHost &engine = fixture.engine;
        const QHash<int, QString> keys{{int(S::autostart), QStringLiteral("set_autostart")},
                                       {int(S::autoConnect), QStringLiteral("set_auto_connect")},
                                       {int(S::smartRoute), QStringLiteral("set_smart_route")},
                                       {int(S::killSwitch), QStringLiteral("set_kill_switch")}};
        const QString key = keys.value(setting);
        // Auto-connect starts off, the others on: each change turns it over.
        const bool before = S(setting) != S::autoConnect;
        // Seeds the store with the starting value so the controller loads it and the change below
        // is a real flip.
        fixture.preferences.setBool(key, before);
        Providers providers(fixture.platform());
        SettingsController *settings = providers.settingsProvider();
        QTRY_COMPARE(engine.calls.size(), 1);
        // Lets the load's kill-switch call finish before any refusal is armed.
        engine.drain();
        // The state a failed change must return to.
        const AppSettings loaded = settings->state();
        QSignalSpy failures(settings, &SettingsController::failed);

        // Refusals are armed only after loading, so only the change under test meets them.
        fixture.preferences.refuseWrites = storeRefuses;
        fixture.loginItem.refuse = loginItemRefuses;
        if (engineRefuses)
            engine.failWith(QStringLiteral("setKillSwitch"), QStringLiteral("E"),
                            QStringLiteral("refused"));
        switch (S(setting)) {
        case S::autostart:
            settings->setAutostart(!before);
            break;
        case S::autoConnect:
            settings->setAutoConnect(!before);
            break;
        case S::smartRoute:
            settings->setSmartRoute(!before);
            break;
        case S::killSwitch:
            settings->setKillSwitch(!before);
            break;
        }
        QTRY_COMPARE(failures.size(), 1);
        // The failure carries the setting, the kind and the value that was attempted, !before, not
        // the value restored.
        QCOMPARE(failures.at(0).at(0).value<SettingFailure>(),
                 (SettingFailure{S(setting), SettingFailure::Kind(kind), !before}));
        QCOMPARE(settings->state(), loaded);
        fixture.preferences.refuseWrites = false;
        // Whether the store refused the write or the system refused the value, the store ends
        // holding before.
        QCOMPARE(fixture.preferences.boolValue(key), before);
        // A value the store refused never reaches the system.
        QCOMPARE(fixture.loginItem.requests.size(),
                 S(setting) == S::autostart && !storeRefuses ? 2 : 1);
        QCOMPARE(engine.calls.size(), S(setting) == S::killSwitch && !storeRefuses ? 2 : 1);
        // A second drain lets any late answers arrive, then the count shows the failure was
        // reported only once.
        engine.drain();
        QCOMPARE(failures.size(), 1);
    }

    // At start what the system refuses shows as off; the stored choice stays
    // and is tried again at the next start.
    void refusalsAtStartShowWhatIsInForce()
    {
        Fixture fixture;
        fixture.loginItem.refuse = true;
        ScriptableEngineHost &engine = fixture.engine;
        engine.failWith(QStringLiteral("setKillSwitch"), QStringLiteral("E"),
                        QStringLiteral("refused"));
        Providers providers(fixture.platform());
        SettingsController *settings = providers.settingsProvider();
        QSignalSpy failures(settings, &SettingsController::failed);
        // The spy is connected only after Providers is built and still sees both failures, so they
        // are emitted after construction returns; QTRY waits for them.
        QTRY_COMPARE(failures.size(), 2);
        using S = SettingFailure::Setting;
        const auto notApplied = SettingFailure::Kind::notApplied;
        // Autostart's failure comes first, then the kill switch's, each carrying the default value
        // true that was refused.
        QCOMPARE(failures.at(0).at(0).value<SettingFailure>(),
                 (SettingFailure{S::autostart, notApplied, true}));
        QCOMPARE(failures.at(1).at(0).value<SettingFailure>(),
                 (SettingFailure{S::killSwitch, notApplied, true}));
        // Both refused settings show as off; the others keep their defaults.
        const AppSettings inForce{false, false, true, false, true};
        QCOMPARE(settings->state(), inForce);
        // Nothing is written back, so the off shown here never replaces what the store holds.
        QVERIFY(fixture.preferences.values.isEmpty());
    }

    // Only the newest kill-switch request puts the switch back: an older
    // refusal that answers late changes nothing.
    void onlyTheNewestKillSwitchRequestGoesBack()
    {
        Fixture fixture;
        ScriptableEngineHost &engine = fixture.engine;
        Providers providers(fixture.platform());
        SettingsController *settings = providers.settingsProvider();
        QTRY_COMPARE(engine.calls.size(), 1);
        engine.drain();
        QSignalSpy failures(settings, &SettingsController::failed);
        // neverAnswer leaves the next setKillSwitch request pending; answerWith with an empty
        // answer then makes the later ones succeed.
        engine.neverAnswer(QStringLiteral("setKillSwitch"));
        settings->setKillSwitch(false);
        QTRY_COMPARE(engine.calls.size(), 2);
        engine.answerWith(QStringLiteral("setKillSwitch"), {});
        settings->setKillSwitch(true);
        QTRY_COMPARE(engine.calls.size(), 3);
        engine.drain();
        // Fails the still-pending request for false after the newer request for true succeeded;
        // the controller must ignore this refusal.
        engine.failWaiting(QStringLiteral("E"), QStringLiteral("refused"));
        engine.drain();
        QVERIFY(failures.isEmpty());
        QCOMPARE(settings->state().killSwitch, true);
        QCOMPARE(fixture.preferences.boolValue(QStringLiteral("set_kill_switch")), true);
    }

    void withoutPreferencesDefaultsHoldForTheRun()
    {
        Fixture fixture;
        // platform(false) gives the controller no store.
        Providers providers(fixture.platform(false));
        SettingsController *settings = providers.settingsProvider();
        const AppSettings defaults{true, false, true, true, true};
        QCOMPARE(settings->state(), defaults);
        QCOMPARE(fixture.loginItem.requests, QList<bool>{true});
        // A change that cannot be stored holds for the run but is not applied.
        settings->setAutostart(false);
        QCOMPARE(settings->state().autostart, false);
        // The login item saw only the load's request, not the false.
        QCOMPARE(fixture.loginItem.requests, QList<bool>{true});
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
