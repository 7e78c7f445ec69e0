/*
 * Tests the root flow, which picks the top-level screen from auth state, the device limit and
 * pending onboarding; checks the server session on a timer; and arms auto-connect when the home
 * shell is drawn. screenForState tests the pure rootScreenFor mapping. The other tests use
 * FlowFixture, a signed-in ConnectionFixture with a fake backend, fake engine and recording log,
 * and check screens, storage, engine starts, toasts, and the lines on the AutoConnect and Session
 * log channels. An inactive session answer raises the forced-logout dialog and signs out only
 * after the dialog is closed. Auto-connect checks settings and the catalogue, then connects to the
 * selected node only if autoConnect is on and the phase is off.
 */
#include "bridge/log.h"
#include "client_fixture.h"
#include "connection_fixture.h"
#include "drain_events.h"
#include "recording_log_sink.h"
#include "services/token_store.h"
#include "state/app_text_holder.h"
#include "state/locale_controller.h"
#include "state/selected_node_controller.h"
#include "state/settings_controller.h"
#include "ui/controls/toast_center.h"
#include "ui/shell/root_flow.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// Registers AuthState so it can be used as a QTest data column.
Q_DECLARE_METATYPE(AuthState)

namespace {

// Endpoint the flow calls to learn whether this device's session is still active. Tests answer it
// through the fake backend.
const QString sessionPath = QStringLiteral("/v1/me/session");

// Builds a 200 JSON answer carrying the active flag. The delay holds back the fake backend's
// reply, which lets checks overlap.
FakeAnswer sessionAnswer(bool active, std::chrono::milliseconds delay = 0ms)
{
    FakeAnswer answer = FakeAnswer::json(200, {{QStringLiteral("active"), active}});
    answer.delay = delay;
    return answer;
}

// The root flow over a signed-in client with the engine and three nodes.
struct FlowFixture {
    ConnectionFixture client;
    ToastCenter toast{3s};
    RootFlow flow{client.providers.get(), &toast};

    // The constructor waits until the nodes provider stops loading, so each test starts with the
    // catalogue settled and the flow on home.
    explicit FlowFixture(const QStringList &regions = {QStringLiteral("JP"), QStringLiteral("US"),
                                                       QStringLiteral("SG")},
                         Timing timing = ConnectionFixture::scaledTiming())
        : client(regions, timing)
    {
        QTRY_VERIFY(!client.providers->nodesProvider()->state().isLoading());
    }

    Providers *providers() { return client.providers.get(); }
    // Writes the preference straight under SettingsController's key rather than going through the
    // settings provider.
    void setAutoConnect(bool on)
    {
        client.test.preferences.setBool(SettingsController::autoConnectKey, on);
    }
};

// Scaled timing with a custom session-check period, used to make ticks come faster than replies.
Timing withValidityCheck(std::chrono::milliseconds period)
{
    Timing timing = ConnectionFixture::scaledTiming();
    timing.validityCheck = period;
    return timing;
}

} // namespace

class TestRootFlow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { logLine(QStringLiteral("Test"), QStringLiteral("root flow tests")); }

    void screenForState_data();
    void screenForState();
    void signInOnboardingAndSignOut();
    void onboardingComesBeforeTheHomeShell();
    void deviceLimitReplacesTheHomeShell();
    void homeLineOnlyOnce();

    void activeSessionChangesNothing();
    void failedCheckChangesNothing_data();
    void failedCheckChangesNothing();
    void inactiveSessionSignsOutAfterTheDialog();
    void overlappingTicksShowOneDialog();

    void autoConnectsToTheSelectedNode();
    void autoConnectOffDoesNotConnect();
    void alreadyConnectedIsNotConnectedAgain();
    void autoConnectWaitsForTheCatalogue();
    void pollingGivesUpButChangesStillCount();
    void autoConnectIsArmedOncePerRun();
};

void TestRootFlow::screenForState_data()
{
    QTest::addColumn<AuthState>("auth");
    QTest::addColumn<bool>("deviceLimit");
    QTest::addColumn<bool>("onboarding");
    QTest::addColumn<RootScreen>("expected");
    // The second field marks a restore in progress, and it wins over both the device limit and
    // pending onboarding.
    const AuthState restoring{std::nullopt, true};
    const AuthState signedOut{std::nullopt, false};
    // An empty token counts the same as no token.
    const AuthState emptyToken{QString(), false};
    const AuthState signedIn{QStringLiteral("token"), false};
    QTest::newRow("restoring") << restoring << false << false << RootScreen::splash;
    QTest::newRow("restoring, limit and onboarding pending")
        << restoring << true << true << RootScreen::splash;
    QTest::newRow("signed out") << signedOut << false << false << RootScreen::signIn;
    QTest::newRow("empty token") << emptyToken << false << false << RootScreen::signIn;
    // Without a token, a limit and onboarding are both ignored.
    QTest::newRow("signed out with a limit") << signedOut << true << true << RootScreen::signIn;
    QTest::newRow("signed in") << signedIn << false << false << RootScreen::home;
    QTest::newRow("signed in, limit") << signedIn << true << false << RootScreen::deviceLimit;
    // When signed in, the device limit takes precedence over onboarding.
    QTest::newRow("signed in, limit before onboarding")
        << signedIn << true << true << RootScreen::deviceLimit;
    QTest::newRow("signed in, onboarding") << signedIn << false << true << RootScreen::onboarding;
}

void TestRootFlow::screenForState()
{
    QFETCH(AuthState, auth);
    QFETCH(bool, deviceLimit);
    QFETCH(bool, onboarding);
    QFETCH(RootScreen, expected);
    QCOMPARE(rootScreenFor(auth, deviceLimit, onboarding), expected);
}

void TestRootFlow::signInOnboardingAndSignOut()
{
    ClientFixture client;
    ToastCenter toast(3s);
    RootFlow flow(client.providers.get(), &toast);
    AuthNotifier *auth = client.providers->authProvider();
    QCOMPARE(flow.screenName(), QStringLiteral("signIn"));

    // A device that never finished onboarding.
    awaitTask(auth->saveTokens({QStringLiteral("a"), QStringLiteral("r"), std::nullopt}));
    flow.afterAuth();
    QTRY_COMPARE(flow.screen(), RootScreen::onboarding);
    // Onboarding is not recorded by signing in; only afterOnboarding stores the flag.
    QCOMPARE(client.storage.peek(QStringLiteral("velquin_onboarded")), std::nullopt);
    flow.afterOnboarding();
    QTRY_COMPARE(flow.screen(), RootScreen::home);
    QCOMPARE(client.storage.peek(QStringLiteral("velquin_onboarded")), QStringLiteral("1"));

    awaitTask(auth->logout());
    QCOMPARE(flow.screen(), RootScreen::signIn);

    // The next sign-in skips it.
    QList<RootScreen> screens;
    connect(&flow, &RootFlow::screenChanged, this, [&] { screens.append(flow.screen()); });
    const int reads = client.storage.reads;
    awaitTask(auth->saveTokens({QStringLiteral("a2"), QStringLiteral("r2"), std::nullopt}));
    flow.afterAuth();
    // Waits for the flag read, so the screen decision has been made before queued events are
    // drained.
    QTRY_VERIFY(client.storage.reads > reads);
    // Delivers posted screen changes before the list is compared.
    drainPostedEvents();
    QCOMPARE(screens, QList{RootScreen::home});
}

// Drawing home while onboarding is showing arms nothing. The AutoConnect line appears only once
// home is actually reached after onboarding.
void TestRootFlow::onboardingComesBeforeTheHomeShell()
{
    RecordingLogSink log;
    ClientFixture client;
    ToastCenter toast(3s);
    RootFlow flow(client.providers.get(), &toast);
    QList<RootScreen> screens;
    connect(&flow, &RootFlow::screenChanged, this, [&] { screens.append(flow.screen()); });
    // As the sign-in screen does: the tokens are saved, then it reports done.
    AuthNotifier *auth = client.providers->authProvider();
    awaitTask(auth->saveTokens({QStringLiteral("a"), QStringLiteral("r"), std::nullopt}));
    flow.afterAuth();
    QTRY_COMPARE(flow.screen(), RootScreen::onboarding);
    QCOMPARE(screens, QList{RootScreen::onboarding});
    // The home shell was never there, so nothing was armed behind onboarding.
    flow.homeDrawn();
    QVERIFY(!flow.homeStarted());
    QCOMPARE(log.messages(QStringLiteral("AutoConnect")), QStringList());

    flow.afterOnboarding();
    QTRY_COMPARE(flow.screen(), RootScreen::home);
    QCOMPARE(log.messages(QStringLiteral("AutoConnect")),
             QStringList{QStringLiteral("HomeShell shown; scheduling auto-connect check")});
}

void TestRootFlow::deviceLimitReplacesTheHomeShell()
{
    FlowFixture f;
    QCOMPARE(f.flow.screen(), RootScreen::home);
    // Setting a device limit swaps the screen synchronously, and clearing it brings home back.
    f.providers()->deviceLimitProvider()->set(DeviceLimit{3});
    QCOMPARE(f.flow.screenName(), QStringLiteral("deviceLimit"));
    f.providers()->deviceLimitProvider()->set(std::nullopt);
    QCOMPARE(f.flow.screenName(), QStringLiteral("home"));
}

// Signing out and back in with onboarding already marked shows home again, yet the home line is
// logged only once over the whole run.
void TestRootFlow::homeLineOnlyOnce()
{
    FlowFixture f;
    // Everything from the start of the fixture counts.
    const RecordingLogSink::Mark log{&f.client.log, QStringLiteral("AutoConnect"), 0};
    awaitTask(f.providers()->authProvider()->logout());
    QCOMPARE(f.flow.screen(), RootScreen::signIn);
    awaitTask(f.providers()->tokenStoreProvider()->markOnboarded());
    awaitTask(f.providers()->authProvider()->saveTokens(
        {QStringLiteral("a"), QStringLiteral("r"), std::nullopt}));
    QTRY_COMPARE(f.flow.screen(), RootScreen::home);
    QCOMPARE(log.since(),
             QStringList{QStringLiteral("HomeShell shown; scheduling auto-connect check")});
}

void TestRootFlow::activeSessionChangesNothing()
{
    FlowFixture f;
    f.client.backend.answer("GET", sessionPath, sessionAnswer(true));
    QSignalSpy dialog(&f.flow, &RootFlow::forcedLogoutDialogChanged);
    // An active answer raises no dialog and keeps home. The request must carry a non-empty
    // device_id query item.
    awaitTask(f.flow._checkSession());
    const RecordedRequest asked = f.client.backend.requests().last();
    QCOMPARE(asked.path, sessionPath);
    QVERIFY(!asked.query.queryItemValue(QStringLiteral("device_id")).isEmpty());
    QCOMPARE(dialog.size(), 0);
    QCOMPARE(f.flow.screen(), RootScreen::home);
}

void TestRootFlow::failedCheckChangesNothing_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("server error") << 500;
    QTest::newRow("no session endpoint") << 404;
    // -1 means the backend is stopped rather than answering with a status.
    QTest::newRow("backend down") << -1;
}

// Any failure, including no response at all, leaves the flow untouched and logs nothing on the
// Session channel.
void TestRootFlow::failedCheckChangesNothing()
{
    QFETCH(int, status);
    FlowFixture f;
    if (status < 0)
        f.client.backend.stop();
    else
        f.client.backend.answer("GET", sessionPath, FakeAnswer::json(status, {}));
    const auto session = f.client.log.mark(QStringLiteral("Session"));
    QSignalSpy dialog(&f.flow, &RootFlow::forcedLogoutDialogChanged);
    awaitTask(f.flow._checkSession());
    QCOMPARE(dialog.size(), 0);
    QVERIFY(!f.flow.forcedLogoutInProgress());
    QCOMPARE(f.flow.screen(), RootScreen::home);
    QCOMPARE(session.since(), QStringList());
}

// A revoked session first shows the dialog and logs once. Sign-out, token removal and stopping the
// tunnel wait until the dialog is closed.
void TestRootFlow::inactiveSessionSignsOutAfterTheDialog()
{
    FlowFixture f;
    QVERIFY(f.client.connectAndGoOn());
    f.client.backend.answer("GET", sessionPath, sessionAnswer(false));
    const auto session = f.client.log.mark(QStringLiteral("Session"));

    // Not awaited, so the dialog can be observed as it appears.
    f.flow._checkSession();
    QTRY_VERIFY(f.flow.forcedLogoutDialog());
    QVERIFY(f.flow.forcedLogoutInProgress());
    QCOMPARE(session.since(),
             QStringList{QStringLiteral("server revoked this device → notify + logout")});
    // Still signed in while the dialog is up.
    QTest::qWait(20);
    QCOMPARE(f.flow.screen(), RootScreen::home);

    f.flow.closeForcedLogoutDialog();
    QTRY_COMPARE(f.flow.screen(), RootScreen::signIn);
    QTRY_VERIFY(!f.flow.forcedLogoutInProgress());
    // The access token is gone from storage after sign-out.
    QCOMPARE(f.client.test.storage.peek(QStringLiteral("velquin_access_token")), std::nullopt);
    // The tunnel that was up is stopped.
    QTRY_COMPARE(f.client.phase(), VpnPhase::off);
    // The engine received a stop call, not just a phase change.
    QVERIFY(f.client.host.methods().contains(QStringLiteral("stop")));
}

// With a 10 ms period and 60 ms replies several checks are in flight at once, yet only one dialog
// and one Session line result.
void TestRootFlow::overlappingTicksShowOneDialog()
{
    FlowFixture f({QStringLiteral("JP")}, withValidityCheck(10ms));
    // Every answer takes several periods, so checks overlap.
    f.client.backend.answer("GET", sessionPath, sessionAnswer(false, 60ms));
    const auto session = f.client.log.mark(QStringLiteral("Session"));
    QSignalSpy dialog(&f.flow, &RootFlow::forcedLogoutDialogChanged);

    f.flow.homeDrawn();
    QTRY_VERIFY(f.flow.forcedLogoutDialog());
    // At least four requests show that checks really did overlap.
    QTRY_VERIFY(f.client.backend.hits("GET", sessionPath) >= 4);
    QTest::qWait(150);
    QCOMPARE(dialog.size(), 1);
    QCOMPARE(session.since().size(), 1);

    f.flow.closeForcedLogoutDialog();
    QTRY_COMPARE(f.flow.screen(), RootScreen::signIn);
    QTRY_VERIFY(!f.flow.forcedLogoutInProgress());
    // Signed out, the timer keeps running but asks nothing.
    QTest::qWait(100);
    const int asked = f.client.backend.hits("GET", sessionPath);
    QTest::qWait(50);
    QCOMPARE(f.client.backend.hits("GET", sessionPath), asked);
    // Two dialog changes: opening, then closing.
    QCOMPARE(dialog.size(), 2);
}

// The expected log runs armed, check, ready, trigger. The tunnel then starts with US's config, and
// one toast shows the English auto-connecting text.
void TestRootFlow::autoConnectsToTheSelectedNode()
{
    FlowFixture f;
    f.setAutoConnect(true);
    f.providers()->selectedNodeCodeProvider()->select(QStringLiteral("US"));
    f.providers()->localeProvider()->set(AppLang::en);
    QSignalSpy toasts(&f.toast, &ToastCenter::shown);
    const auto log = f.client.log.mark(QStringLiteral("AutoConnect"));

    f.flow.homeDrawn();
    QCOMPARE(log.since(), QStringList({
                              QStringLiteral("armed; waiting for settings loaded + nodes ready"),
                              QStringLiteral("check: settingsLoaded=true selLoaded=true node=US "
                                             "uuid=ok"),
                              QStringLiteral("ready: autoConnect=true phase=VpnPhase.off node=US "
                                             "uuid=ok"),
                              QStringLiteral("triggering connect → US"),
                          }));
    QTRY_COMPARE(f.client.starts(), QStringList{configOf(QStringLiteral("US"))});
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first().first().toString(),
             AppText::of(AppLang::en).autoConnectingTo(QStringLiteral("US")));
}

void TestRootFlow::autoConnectOffDoesNotConnect()
{
    FlowFixture f;
    f.setAutoConnect(false);
    QSignalSpy toasts(&f.toast, &ToastCenter::shown);
    const auto log = f.client.log.mark(QStringLiteral("AutoConnect"));
    f.flow.homeDrawn();
    // Auto-connect off ends the sequence with a NOT connecting line, and no start or toast
    // follows.
    QCOMPARE(log.since().last(),
             QStringLiteral("NOT connecting (autoConnect=false phase=VpnPhase.off)"));
    QTest::qWait(50);
    QCOMPARE(f.client.starts(), QStringList());
    QCOMPARE(f.client.phase(), VpnPhase::off);
    QCOMPARE(toasts.size(), 0);
}

void TestRootFlow::alreadyConnectedIsNotConnectedAgain()
{
    FlowFixture f;
    f.setAutoConnect(true);
    QVERIFY(f.client.connectAndGoOn());
    const auto log = f.client.log.mark(QStringLiteral("AutoConnect"));
    f.flow.homeDrawn();
    // mid(2) drops the armed and check lines. An on phase blocks a second connect, so the single
    // start is connectAndGoOn's.
    QCOMPARE(
        log.since().mid(2),
        QStringList({QStringLiteral("ready: autoConnect=true phase=VpnPhase.on node=JP uuid=ok"),
                     QStringLiteral("NOT connecting (autoConnect=true phase=VpnPhase.on)")}));
    QTest::qWait(50);
    QCOMPARE(f.client.starts().size(), 1);
    QCOMPARE(f.client.phase(), VpnPhase::on);
}

// With an empty catalogue the check logs uuid=EMPTY and keeps polling. Once a refresh serves SG
// together with its connect answer, the flow connects to SG.
void TestRootFlow::autoConnectWaitsForTheCatalogue()
{
    FlowFixture f(QStringList{});
    f.setAutoConnect(true);
    const auto log = f.client.log.mark(QStringLiteral("AutoConnect"));
    f.flow.homeDrawn();
    QCOMPARE(log.since(), QStringList({
                              QStringLiteral("armed; waiting for settings loaded + nodes ready"),
                              QStringLiteral("check: settingsLoaded=true selLoaded=true node=·· "
                                             "uuid=EMPTY"),
                          }));

    // The catalogue comes back with a node on its next fetch.
    f.client.serveCatalogue({QStringLiteral("SG")});
    // The connect endpoint for SG returns SG's config, which becomes the recorded start.
    f.client.backend.answer(
        "POST", QStringLiteral("/v1/nodes/n-sg/connect"),
        FakeAnswer::text(200, configOf(QStringLiteral("SG")).toUtf8(), "application/json"));
    f.client.clock.advance(1h);
    f.providers()->nodesProvider()->refresh();
    QTRY_COMPARE(f.client.starts(), QStringList{configOf(QStringLiteral("SG"))});

    const QStringList lines = log.since();
    QVERIFY(lines.size() >= 5);
    // Every line between the armed line and the final three is an empty-catalogue check.
    for (const QString &line : lines.mid(1, lines.size() - 4))
        QCOMPARE(line,
                 QStringLiteral("check: settingsLoaded=true selLoaded=true node=·· uuid=EMPTY"));
    QCOMPARE(
        lines.mid(lines.size() - 3),
        QStringList({QStringLiteral("check: settingsLoaded=true selLoaded=true node=SG uuid=ok"),
                     QStringLiteral("ready: autoConnect=true phase=VpnPhase.off node=SG uuid=ok"),
                     QStringLiteral("triggering connect → SG")}));
}

// With a 2 ms poll, polling stops after 30 firings. A settings change or a new catalogue still
// triggers a check afterwards.
void TestRootFlow::pollingGivesUpButChangesStillCount()
{
    Timing timing = ConnectionFixture::scaledTiming();
    timing.autoConnectPoll = 2ms;
    FlowFixture f(QStringList{}, timing);
    f.setAutoConnect(false);
    const auto log = f.client.log.mark(QStringLiteral("AutoConnect"));
    f.flow.homeDrawn();
    // One check at once and one on each of 30 firings.
    QTRY_COMPARE(log.since().size(), 1 + 1 + 30);
    QTest::qWait(50);
    QCOMPARE(log.since().size(), 1 + 1 + 30);

    f.providers()->settingsProvider()->setSmartRoute(false);
    // One extra check, caused by the settings change after polling has stopped.
    QTRY_COMPARE(log.since().size(), 1 + 1 + 30 + 1);

    f.client.serveCatalogue({QStringLiteral("SG")});
    f.client.clock.advance(1h);
    f.providers()->nodesProvider()->refresh();
    // The new catalogue lets the check reach its decision, which with autoConnect off is not to
    // connect.
    QTRY_COMPARE(log.since().last(),
                 QStringLiteral("NOT connecting (autoConnect=false phase=VpnPhase.off)"));
}

// Auto-connect is armed at most once per RootFlow. After signing out and back in, a second
// homeDrawn and turning autoConnect on log nothing and start nothing.
void TestRootFlow::autoConnectIsArmedOncePerRun()
{
    FlowFixture f;
    f.setAutoConnect(false);
    const auto log = f.client.log.mark(QStringLiteral("AutoConnect"));
    f.flow.homeDrawn();
    QVERIFY(f.flow.homeStarted());
    const int lines = int(log.since().size());

    awaitTask(f.providers()->authProvider()->logout());
    awaitTask(f.providers()->authProvider()->saveTokens(
        {QStringLiteral("a"), QStringLiteral("r"), std::nullopt}));
    f.flow.homeDrawn();
    f.providers()->settingsProvider()->setAutoConnect(true);
    QTest::qWait(50);
    QCOMPARE(log.since().size(), lines);
    QCOMPARE(f.client.starts(), QStringList());
}

// Full application main, unlike the GUI-less mains of the view tests.
QTEST_MAIN(TestRootFlow)
#include "tst_root_flow.moc"
