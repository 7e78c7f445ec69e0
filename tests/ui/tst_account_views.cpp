/*
 * Qt Test cases for the device list, the device menu, the update prompt, the settings page and
 * sign-out. Each test builds a ClientFixture, or a ConnectionFixture when a VPN phase matters, and
 * scripts the fake backend per method and path with answer, delayed or held answers. It then
 * builds the view from the fixture's providers, triggers one user action and waits with QTRY_* on
 * request counts from backend.hits, on signal spies or on the view's status. Tests that never set
 * the locale expect Chinese text, and those that set AppLang::en do it before the text is read.
 */
#include "client_fixture.h"
#include "connection_fixture.h"
#include "drain_events.h"
#include "recording_url_opener.h"
#include "scriptable_engine_host.h"
#include "state/app_text_holder.h"
#include "state/locale_controller.h"
#include "state/settings_controller.h"
#include "state/theme_mode_holder.h"
#include "ui/account/account_view.h"
#include "ui/account/device_rows.h"
#include "ui/account/devices_view.h"
#include "ui/controls/toast_center.h"
#include "ui/settings/settings_view.h"
#include "ui/settings/update_prompt.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// Access token given to ClientFixture together with a refresh token in the tests that reach the
// device and web-ticket endpoints.
const QString token = QStringLiteral("access-1");

// Builds one entry of the backend's device list; the platform is fixed, so a test varies only
// uuid, name and online.
QJsonObject device(const QString &uuid, const QString &name, bool online)
{
    return {{QStringLiteral("uuid"), uuid},
            {QStringLiteral("name"), name},
            {QStringLiteral("platform"), QStringLiteral("linux")},
            {QStringLiteral("online"), online}};
}

// Wraps the entries under the "devices" key of a 200 answer, the shape DevicesView loads from GET
// /v1/me/devices.
FakeAnswer deviceList(const QJsonArray &devices)
{
    return FakeAnswer::json(200, {{QStringLiteral("devices"), devices}});
}

// Update offer whose version appears in the prompt title; hasUpdate is always set, so only force
// and the address change between rows.
AppUpdateInfo update(bool force, QString url)
{
    AppUpdateInfo info;
    info.version = QStringLiteral("1.4.0");
    info.forceUpdate = force;
    info.hasUpdate = true;
    // Only a null QString skips the entry, which gives the "no address for us" row; an empty but
    // non-null string would still be inserted under "macos".
    if (!url.isNull())
        info.downloadUrls.insert(QStringLiteral("macos"), url);
    return info;
}

} // namespace

// Each private slot is one QTest case; a slot with a matching _data slot runs once per row, and
// QFETCH reads that row's columns by name.
class TestAccountViews : public QObject {
    Q_OBJECT
private slots:
    void menuEntries_data();
    void menuEntries();
    void confirmationNamesTheDevice();
    void renameSendsTrimmedNameOrNothing_data();
    void renameSendsTrimmedNameOrNothing();
    void listStaysWhileAnActionReloads();
    void aFailedActionIsToldWithTheServersReason_data();
    void aFailedActionIsToldWithTheServersReason();
    void aReloadThatFailsAfterAnActionIsNotTheActions();
    void updatePromptActions_data();
    void updatePromptActions();
    void updateCheckOutcomes_data();
    void updateCheckOutcomes();
    void updateCheckEndsWithThePage();
    void updateCheckIsBusyAndTakesOneTapAtATime();
    void signOutAsksFirstWhileAConnectionIsUp_data();
    void signOutAsksFirstWhileAConnectionIsUp();
    void darkSwitchIsOnOnlyWhenChosen();
    void aSettingThatDidNotTakeIsToldInAToast_data();
    void aSettingThatDidNotTakeIsToldInAToast();
    void aWebPageThatCannotOpenIsTold_data();
    void aWebPageThatCannotOpenIsTold();
    void killSwitchSaysWhatItCovers_data();
    void killSwitchSaysWhatItCovers();
};

void TestAccountViews::menuEntries_data()
{
    QTest::addColumn<QString>("localId");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QStringList>("keys");
    const QStringList all{QStringLiteral("rename"), QStringLiteral("forceLogout"),
                          QStringLiteral("clear")};
    // The local id equals the row's uuid, so the row is this device and its menu offers rename
    // alone.
    QTest::newRow("this device") << QStringLiteral("me") << QStringLiteral("me")
                                 << QStringList{QStringLiteral("rename")};
    QTest::newRow("another device") << QStringLiteral("me") << QStringLiteral("other") << all;
    // A null local id never matches, so the row counts as another device and gets the full menu.
    QTest::newRow("local id not known yet") << QString() << QStringLiteral("me") << all;
}

void TestAccountViews::menuEntries()
{
    QFETCH(QString, localId);
    QFETCH(QString, uuid);
    QFETCH(QStringList, keys);
    Device device;
    device.uuid = uuid;
    const DeviceRow row =
        DeviceRows::make(device, localId, QDateTime::currentDateTimeUtc(), AppLang::en);
    QStringList shown;
    // Keys are collected in menu order, so the QCOMPARE below also checks their order, not just
    // the set.
    for (const DeviceMenuEntry &entry : DeviceRows::menu(row, AppLang::en))
        shown << entry.key;
    QCOMPARE(shown, keys);
    // A one-entry menu goes with thisDevice, tying the flag to the menu shape in every row.
    QCOMPARE(row.thisDevice, keys.size() == 1);
    const auto entries = DeviceRows::menu(row, AppLang::zh);
    // The Chinese menu is read here, so the destructive flag on the last entry is checked in the
    // other language too: set for another device's last entry, clear for this device's rename.
    QCOMPARE(entries.constLast().destructive, !row.thisDevice);
}

void TestAccountViews::confirmationNamesTheDevice()
{
    Device device;
    device.uuid = QStringLiteral("d1");
    device.platform = QStringLiteral("macos");
    device.online = false;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const DeviceRow row = DeviceRows::make(device, QStringLiteral("me"), now, AppLang::en);
    // The device has no name and no last-online time, so the detail shows the platform's display
    // name and the never-logged-in text.
    QCOMPARE(row.detail, QStringLiteral("macOS · Last online Never logged in"));
    // true asks for the clear confirmation and false for force logout, as the two action texts
    // show; the nameless device is named by its platform in both titles.
    const DeviceConfirmation clear = DeviceRows::confirmation(row, true, AppLang::zh);
    QCOMPARE(clear.title, QStringLiteral("清除登录信息「macOS」"));
    QCOMPARE(clear.action, QStringLiteral("清除登录信息"));
    const DeviceConfirmation logout = DeviceRows::confirmation(row, false, AppLang::en);
    QCOMPARE(logout.title, QStringLiteral("Force logout「macOS」"));
    QVERIFY(logout.body.contains(QStringLiteral("stays in the list")));
}

void TestAccountViews::renameSendsTrimmedNameOrNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::newRow("surrounding blanks") << QStringLiteral("  Studio  ") << QStringLiteral("Studio");
    // A null "sent" means no rename request may reach the backend; blanks alone trim to nothing
    // just as empty input does.
    QTest::newRow("only blanks") << QStringLiteral("   ") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestAccountViews::renameSendsTrimmedNameOrNothing()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    ClientFixture fixture(token, QStringLiteral("refresh-1"));
    fixture.backend.answer("GET", QStringLiteral("/v1/me/devices"),
                           deviceList({device(QStringLiteral("d1"), QStringLiteral("Old"), true)}));
    const QString renamePath = QStringLiteral("/v1/me/devices/d1/rename");
    fixture.backend.answer("POST", renamePath, FakeAnswer::json(200, {}));
    DevicesView view(fixture.providers->devicesProvider(),
                     fixture.providers->localDeviceIdProvider(),
                     fixture.providers->appTextProvider(), 15s, &QDateTime::currentDateTimeUtc);
    // Actions run only after the first load, so the rename has a listed device to act on.
    QTRY_COMPARE(view.status(), DevicesView::Status::Loaded);

    view.rename(QStringLiteral("d1"), typed);
    // A non-null expectation needs exactly one POST, and its body must carry the trimmed name.
    if (!sent.isNull()) {
        QTRY_COMPARE(fixture.backend.hits("POST", renamePath), 1);
        for (const RecordedRequest &request : fixture.backend.requests())
            if (request.path == renamePath)
                QCOMPARE(request.json().value(QStringLiteral("name")).toString(), sent);
        return;
    }
    // A later action whose reload has come back: a rename begun before it
    // would have reached the backend by then.
    const QString devicesPath = QStringLiteral("/v1/me/devices");
    // Counts the initial load, so the expected loads + 1 is the force logout's own reload.
    const int loads = fixture.backend.hits("GET", devicesPath);
    fixture.backend.answer("POST", QStringLiteral("/v1/me/devices/d1/logout"),
                           FakeAnswer::json(200, {}));
    view.forceLogout(QStringLiteral("d1"));
    QTRY_COMPARE(fixture.backend.hits("GET", devicesPath), loads + 1);
    // The rename path was scripted to answer 200, so a zero count here means the view never sent
    // the request.
    QCOMPARE(fixture.backend.hits("POST", renamePath), 0);
}

void TestAccountViews::listStaysWhileAnActionReloads()
{
    ClientFixture fixture(token, QStringLiteral("refresh-1"));
    fixture.backend.answer("GET", QStringLiteral("/v1/me/devices"),
                           deviceList({device(QStringLiteral("d1"), QStringLiteral("A"), true),
                                       device(QStringLiteral("d2"), QStringLiteral("B"), false)}));
    DevicesView view(fixture.providers->devicesProvider(),
                     fixture.providers->localDeviceIdProvider(),
                     fixture.providers->appTextProvider(), 15s, &QDateTime::currentDateTimeUtc);
    QTRY_COMPARE(view.status(), DevicesView::Status::Loaded);
    QCOMPARE(view.model()->rowCount(), 2);

    // The reload after the action is held back 300 ms and lists d1 alone, so the test can watch
    // the view while the reload is still running.
    FakeAnswer slow = deviceList({device(QStringLiteral("d1"), QStringLiteral("A"), true)});
    slow.delay = 300ms;
    fixture.backend.answer("GET", QStringLiteral("/v1/me/devices"), slow);
    fixture.backend.answer("DELETE", QStringLiteral("/v1/me/devices/d2"),
                           FakeAnswer::json(200, {}));
    // changed is the status signal; the count must stay at zero while the row count falls from 2
    // to 1.
    QSignalSpy statusChanges(&view, &DevicesView::changed);
    view.clear(QStringLiteral("d2"));
    QTRY_COMPARE(view.model()->rowCount(), 1);
    // Zero status changes means the view never left Loaded for a loading state while the action's
    // reload ran.
    QCOMPARE(statusChanges.count(), 0);
    QCOMPARE(view.status(), DevicesView::Status::Loaded);
}

void TestAccountViews::aFailedActionIsToldWithTheServersReason_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("told");
    // Each row names the action, the language and the full notice: the action's own prefix plus
    // the server's message in that language.
    QTest::newRow("rename") << QStringLiteral("rename") << false
                            << QStringLiteral("重命名失败:名称太长");
    QTest::newRow("force logout") << QStringLiteral("forceLogout") << true
                                  << QStringLiteral("Force logout failed: Device not found");
    QTest::newRow("clear") << QStringLiteral("clear") << false
                           << QStringLiteral("清除登录信息失败:设备不存在");
    // A 500 with an empty body has no message, so the notice ends with the generic text carrying
    // the HTTP status.
    QTest::newRow("no reason given")
        << QStringLiteral("clear") << true
        << QStringLiteral("Clear login info failed: Request failed (HTTP 500)");
}

void TestAccountViews::aFailedActionIsToldWithTheServersReason()
{
    QFETCH(QString, action);
    QFETCH(bool, english);
    QFETCH(QString, told);
    ClientFixture fixture(token, QStringLiteral("refresh-1"));
    const QString devicesPath = QStringLiteral("/v1/me/devices");
    fixture.backend.answer("GET", devicesPath,
                           deviceList({device(QStringLiteral("d1"), QStringLiteral("A"), true),
                                       device(QStringLiteral("d2"), QStringLiteral("B"), false)}));
    // The refusal carries both languages; the view must pick the one matching the locale, and the
    // rename row gets its own message.
    const QJsonObject refusal{
        {QStringLiteral("message_zh"), action == QLatin1String("rename")
                                           ? QStringLiteral("名称太长")
                                           : QStringLiteral("设备不存在")},
        {QStringLiteral("message_en"), action == QLatin1String("rename")
                                           ? QStringLiteral("Name too long")
                                           : QStringLiteral("Device not found")}};
    // Rows whose notice mentions HTTP 500 get a bare 500; every other row gets a 404 with the
    // refusal.
    const FakeAnswer answer = told.contains(QLatin1String("HTTP 500"))
                                  ? FakeAnswer::json(500, {})
                                  : FakeAnswer::json(404, refusal);
    // The same failing answer is put on all three d2 endpoints, so whichever action the row runs
    // meets it.
    fixture.backend.answer("POST", QStringLiteral("/v1/me/devices/d2/rename"), answer);
    fixture.backend.answer("POST", QStringLiteral("/v1/me/devices/d2/logout"), answer);
    fixture.backend.answer("DELETE", QStringLiteral("/v1/me/devices/d2"), answer);
    // The locale is set before the view exists, so the notice is built in English from the start.
    if (english)
        fixture.providers->localeProvider()->set(AppLang::en);
    DevicesView view(fixture.providers->devicesProvider(),
                     fixture.providers->localDeviceIdProvider(),
                     fixture.providers->appTextProvider(), 15s, &QDateTime::currentDateTimeUtc);
    QTRY_COMPARE(view.status(), DevicesView::Status::Loaded);
    QSignalSpy notices(&view, &DevicesView::notice);
    if (action == QLatin1String("rename"))
        view.rename(QStringLiteral("d2"), QStringLiteral("Phone"));
    else if (action == QLatin1String("forceLogout"))
        view.forceLogout(QStringLiteral("d2"));
    else
        view.clear(QStringLiteral("d2"));
    // Exactly one notice; its first signal argument is the text shown to the user.
    QTRY_COMPARE(notices.size(), 1);
    QCOMPARE(notices.constFirst().constFirst().toString(), told);
    // The list stays as it was.
    QCOMPARE(view.status(), DevicesView::Status::Loaded);
    // Both devices remain, so a failed action leaves the loaded rows untouched.
    QCOMPARE(view.model()->rowCount(), 2);
}

// An action the backend took, whose reload then failed, is not told as a
// failed action: the list tells of its own failure.
void TestAccountViews::aReloadThatFailsAfterAnActionIsNotTheActions()
{
    ClientFixture fixture(token, QStringLiteral("refresh-1"));
    const QString devicesPath = QStringLiteral("/v1/me/devices");
    fixture.backend.answer("GET", devicesPath,
                           deviceList({device(QStringLiteral("d1"), QStringLiteral("A"), true)}));
    DevicesView view(fixture.providers->devicesProvider(),
                     fixture.providers->localDeviceIdProvider(),
                     fixture.providers->appTextProvider(), 15s, &QDateTime::currentDateTimeUtc);
    QTRY_COMPARE(view.status(), DevicesView::Status::Loaded);
    QSignalSpy notices(&view, &DevicesView::notice);
    // The rename succeeds but the reload that follows answers 500, which must turn the list to
    // Failed.
    fixture.backend.answer("POST", QStringLiteral("/v1/me/devices/d1/rename"),
                           FakeAnswer::json(200, {}));
    fixture.backend.answer("GET", devicesPath, FakeAnswer::json(500, {}));
    view.rename(QStringLiteral("d1"), QStringLiteral("Studio"));
    QTRY_COMPARE(view.status(), DevicesView::Status::Failed);
    // The next reload succeeds, so a second action taken from Failed brings the list back to
    // Loaded.
    fixture.backend.answer("GET", devicesPath,
                           deviceList({device(QStringLiteral("d1"), QStringLiteral("B"), true)}));
    fixture.backend.answer("POST", QStringLiteral("/v1/me/devices/d1/logout"),
                           FakeAnswer::json(200, {}));
    view.forceLogout(QStringLiteral("d1"));
    QTRY_COMPARE(view.status(), DevicesView::Status::Loaded);
    // Neither action raised a notice, even though one of their reloads failed.
    QVERIFY(notices.isEmpty());
}

void TestAccountViews::updatePromptActions_data()
{
    QTest::addColumn<bool>("mandatory");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("closedByLater");
    QTest::addColumn<int>("opened");
    // Columns: whether the offer is mandatory, the download address, whether later() closes the
    // prompt and how many URLs get opened; only https addresses are opened.
    QTest::newRow("optional, https")
        << false << QStringLiteral("https://dl.test/v.pkg") << true << 1;
    QTest::newRow("mandatory, https")
        << true << QStringLiteral("https://dl.test/v.pkg") << false << 1;
    QTest::newRow("plain http is not opened")
        << false << QStringLiteral("http://dl.test/v.pkg") << true << 0;
    // A mandatory offer with a non-http scheme: later() leaves it open and download opens nothing.
    QTest::newRow("another scheme") << true << QStringLiteral("file:///etc/passwd") << false << 0;
    QTest::newRow("no address for us") << false << QString() << true << 0;
}

void TestAccountViews::updatePromptActions()
{
    QFETCH(bool, mandatory);
    QFETCH(QString, address);
    QFETCH(bool, closedByLater);
    QFETCH(int, opened);
    ClientFixture fixture;
    RecordingUrlOpener opener;
    // The RecordingUrlOpener keeps every URL it is asked to open, so the test can count them.
    UpdatePrompt prompt(fixture.providers->appTextProvider(), &opener);
    prompt.show(update(mandatory, address));
    // The title carries the version set by update(), in Chinese because the locale is never
    // changed.
    QCOMPARE(prompt.title(), QStringLiteral("发现新版本 v1.4.0"));
    // An optional offer closes on later(), while a mandatory one stays open.
    prompt.later();
    QCOMPARE(prompt.isOpen(), !closedByLater);
    // Shown again, so download() always acts on an open prompt, whatever later() did.
    prompt.show(update(mandatory, address));
    prompt.download();
    // download() closes the prompt in every row, including those where nothing is opened.
    QVERIFY(!prompt.isOpen());
    QCOMPARE(opener.opened.size(), opened);
}

void TestAccountViews::updateCheckOutcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("dialog");
    // The app reports v1.2.9 (see darkSwitchIsOnOnlyWhenChosen): 2.0.0 is newer and opens the
    // dialog, while 1.2.9 equals it and gives the up-to-date notice.
    QTest::newRow("newer") << 200 << QStringLiteral("2.0.0") << QString() << true;
    QTest::newRow("same") << 200 << QStringLiteral("1.2.9") << QStringLiteral("已是最新版本")
                          << false;
    QTest::newRow("server error") << 500 << QString() << QStringLiteral("检查更新失败,请稍后重试")
                                  << false;
}

void TestAccountViews::updateCheckOutcomes()
{
    QFETCH(int, status);
    QFETCH(QString, version);
    QFETCH(QString, notice);
    QFETCH(bool, dialog);
    ClientFixture fixture;
    fixture.backend.answer("GET", QStringLiteral("/version"),
                           FakeAnswer::json(status, {{QStringLiteral("version"), version}}));
    // No opener is given, since these tests never download.
    UpdatePrompt prompt(fixture.providers->appTextProvider(), nullptr);
    ToastCenter toast(3s);
    SettingsView settings(fixture.providers.get(), &prompt, &toast);
    QSignalSpy notices(&settings, &SettingsView::notice);
    QSignalSpy prompts(&prompt, &UpdatePrompt::changed);
    // The page is opened first; updateCheckEndsWithThePage shows that a check whose page has been
    // left reports nothing.
    settings.open();
    settings.checkForUpdate();
    // A sum of one means exactly one outcome surfaced: a notice or a change of the prompt, never
    // both.
    QTRY_COMPARE(notices.count() + prompts.count(), 1);
    QCOMPARE(prompt.isOpen(), dialog);
    if (!dialog)
        QCOMPARE(notices.constFirst().constFirst().toString(), notice);
}

void TestAccountViews::updateCheckEndsWithThePage()
{
    ClientFixture fixture;
    fixture.backend.answer(
        "GET", QStringLiteral("/version"),
        FakeAnswer::json(200, {{QStringLiteral("version"), QStringLiteral("2.0.0")}}));
    UpdatePrompt prompt(fixture.providers->appTextProvider(), nullptr);
    ToastCenter toast(3s);
    SettingsView settings(fixture.providers.get(), &prompt, &toast);
    QSignalSpy notices(&settings, &SettingsView::notice);
    QSignalSpy prompts(&prompt, &UpdatePrompt::changed);

    // Left while the check runs, and shown again before it ends: still left.
    settings.open();
    // Calling _checkForUpdate starts the check and returns its task, so the page can be closed
    // while the request is in flight.
    QCoro::Task<> check = settings._checkForUpdate();
    settings.close();
    settings.open();
    awaitTask(std::move(check));
    // Opening the page again does not bring back the check begun before it was left: it ends with
    // no prompt and no notice.
    QCOMPARE(prompts.count() + notices.count(), 0);

    // A check that the page sees through opens the dialog.
    awaitTask(settings._checkForUpdate());
    QVERIFY(prompt.isOpen());
    QCOMPARE(notices.count(), 0);
}

void TestAccountViews::updateCheckIsBusyAndTakesOneTapAtATime()
{
    ClientFixture fixture;
    FakeAnswer held = FakeAnswer::json(200, {{QStringLiteral("version"), QStringLiteral("0.0.1")}});
    // A held answer is not sent until releaseHeld, so the check stays in flight as long as the
    // test needs.
    held.held = true;
    fixture.backend.answer("GET", QStringLiteral("/version"), held);
    UpdatePrompt prompt(fixture.providers->appTextProvider(), nullptr);
    ToastCenter toast(3s);
    SettingsView settings(fixture.providers.get(), &prompt, &toast);
    QSignalSpy notices(&settings, &SettingsView::notice);
    settings.open();
    QVERIFY(!settings.checkingUpdate());
    settings.checkForUpdate();
    // Busy is set as soon as the tap is made, before the request has reached the backend.
    QVERIFY(settings.checkingUpdate());
    QTRY_COMPARE(fixture.backend.hits("GET", QStringLiteral("/version")), 1);
    // Taps made while busy are dropped, not queued: after the posted events are drained, the
    // backend still counts one request.
    settings.checkForUpdate();
    settings.checkForUpdate();
    drainPostedEvents();
    QCOMPARE(fixture.backend.hits("GET", QStringLiteral("/version")), 1);

    fixture.backend.releaseHeld();
    QTRY_VERIFY(!settings.checkingUpdate());
    // 0.0.1 is older than the app's 1.2.9 and gives the same up-to-date notice as an equal
    // version.
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("已是最新版本"));
    // Free again: the next tap checks again.
    fixture.backend.answer(
        "GET", QStringLiteral("/version"),
        FakeAnswer::json(200, {{QStringLiteral("version"), QStringLiteral("0.0.1")}}));
    // The answer was replaced by one that is not held, so this check finishes without releaseHeld.
    settings.checkForUpdate();
    QTRY_COMPARE(notices.count(), 2);
}

void TestAccountViews::signOutAsksFirstWhileAConnectionIsUp_data()
{
    QTest::addColumn<VpnPhase>("phase");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("signedOut");
    // With the VPN off, sign-out needs no answer and happens at once; in the on and connecting
    // phases it waits for the user's answer.
    QTest::newRow("off: at once") << VpnPhase::off << false << true;
    QTest::newRow("on, confirmed") << VpnPhase::on << true << true;
    QTest::newRow("on, cancelled") << VpnPhase::on << false << false;
    QTest::newRow("connecting, confirmed") << VpnPhase::connecting << true << true;
    QTest::newRow("connecting, cancelled") << VpnPhase::connecting << false << false;
}

void TestAccountViews::signOutAsksFirstWhileAConnectionIsUp()
{
    QFETCH(VpnPhase, phase);
    QFETCH(bool, answer);
    QFETCH(bool, signedOut);
    // A ConnectionFixture is used here instead of a ClientFixture, so the VPN can be driven to
    // each phase before the view is built.
    ConnectionFixture f(ConnectionFixture::regions(), ConnectionFixture::scaledTiming(1h));
    if (phase == VpnPhase::on)
        QVERIFY(f.connectAndGoOn());
    if (phase == VpnPhase::connecting) {
        f.controller()->toggle();
        QTRY_COMPARE(f.starts().size(), 1);
    }
    AccountView account(f.providers.get());
    QSignalSpy asked(&account, &AccountView::confirmingSignOutChanged);
    account.signOut();
    if (phase != VpnPhase::off) {
        // While the question is open, nothing moves: after the posted events are drained the user
        // is still signed in and the phase is unchanged.
        QVERIFY(account.confirmingSignOut());
        drainPostedEvents();
        QVERIFY(f.providers->authProvider()->state().isLoggedIn());
        QCOMPARE(f.phase(), phase);
        account.answerSignOut(answer);
        QVERIFY(!account.confirmingSignOut());
    } else {
        // With the VPN off, the confirmation flag never changes.
        QCOMPARE(asked.size(), 0);
    }
    // Signing out also takes the connection down to off; a cancelled sign-out leaves both the
    // login and the phase as they were.
    QTRY_COMPARE(f.providers->authProvider()->state().isLoggedIn(), !signedOut);
    QTRY_COMPARE(f.phase(), signedOut ? VpnPhase::off : phase);
}

void TestAccountViews::darkSwitchIsOnOnlyWhenChosen()
{
    ClientFixture fixture;
    UpdatePrompt prompt(fixture.providers->appTextProvider(), nullptr);
    ToastCenter toast(3s);
    SettingsView settings(fixture.providers.get(), &prompt, &toast);
    ThemeModeHolder *mode = fixture.providers->themeModeProvider();
    // The system turns dark, so the theme looks dark, yet the switch stays off: it reflects only
    // an explicit choice.
    mode->setSystemDark(true);
    QVERIFY(mode->isDark());
    QVERIFY(!settings.darkChosen());
    mode->set(ThemeMode::dark);
    QVERIFY(settings.darkChosen());
    // The other switches and the version string as the view reads them from a fresh fixture.
    QVERIFY(settings.autostart());
    QVERIFY(!settings.autoConnect());
    QVERIFY(settings.smartRoute());
    QVERIFY(settings.killSwitch());
    QCOMPARE(settings.version(), QStringLiteral("v1.2.9"));
}

void TestAccountViews::aSettingThatDidNotTakeIsToldInAToast_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("engineRefuses");
    QTest::addColumn<QString>("told");
    // engineRefuses picks where the change fails: the engine refuses the call, giving the turn-off
    // text, or the preferences store refuses the write, giving the save text.
    QTest::newRow("engine, Chinese") << false << true << QStringLiteral("未能关闭「Kill Switch」");
    QTest::newRow("engine, English")
        << true << true << QStringLiteral("Could not turn off Kill Switch");
    QTest::newRow("store, Chinese")
        << false << false << QStringLiteral("未能保存「Kill Switch」的更改");
    QTest::newRow("store, English")
        << true << false << QStringLiteral("Could not save Kill Switch");
}

void TestAccountViews::aSettingThatDidNotTakeIsToldInAToast()
{
    QFETCH(bool, english);
    QFETCH(bool, engineRefuses);
    QFETCH(QString, told);
    ClientFixture fixture;
    // The scriptable engine answers the calls the client sends through the fixture's messenger and
    // records them.
    ScriptableEngineHost engine(&fixture.test.messenger);
    UpdatePrompt prompt(fixture.providers->appTextProvider(), nullptr);
    ToastCenter toast(3s);
    QSignalSpy shown(&toast, &ToastCenter::shown);
    SettingsView settings(fixture.providers.get(), &prompt, &toast);
    // The view sends one engine call when it is built; it is drained before the failure is
    // scripted, so only the switch change meets that failure.
    QTRY_COMPARE(engine.calls.size(), 1);
    engine.drain();
    if (english)
        fixture.providers->localeProvider()->set(AppLang::en);
    if (engineRefuses)
        engine.failWith(QStringLiteral("setKillSwitch"), QStringLiteral("E"),
                        QStringLiteral("refused"));
    else
        fixture.test.preferences.refuseWrites = true;
    QSignalSpy changes(&settings, &SettingsView::changed);
    // Turning the kill switch off is the change that fails in every row.
    settings.setKillSwitch(false);
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(shown.constFirst().constFirst().toString(), told);
    // After the failure the switch reads on again, the value it had before.
    QVERIFY(settings.killSwitch());
    // Off at once, then back on: the switch moved and came back.
    QCOMPARE(changes.size(), 2);
}

void TestAccountViews::aWebPageThatCannotOpenIsTold_data()
{
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("told");
    // A null "told" means the page opened and no toast may follow.
    QTest::newRow("opened") << false << false << QString();
    QTest::newRow("refused, Chinese") << true << false << QStringLiteral("无法打开用户中心网页");
    QTest::newRow("refused, English")
        << true << true << QStringLiteral("Could not open the User Center page");
}

void TestAccountViews::aWebPageThatCannotOpenIsTold()
{
    QFETCH(bool, refuse);
    QFETCH(bool, english);
    QFETCH(QString, told);
    ClientFixture fixture(token, QStringLiteral("refresh-1"));
    // The user-center page needs a web ticket first, so that endpoint answers with one before the
    // opener is reached.
    fixture.backend.answer(
        "POST", QStringLiteral("/v1/auth/web-ticket"),
        FakeAnswer::json(200, {{QStringLiteral("ticket"), QStringLiteral("T")}}));
    fixture.test.urlOpener.refuse = refuse;
    // An engine that takes the kill switch: no other toast than the page's.
    ScriptableEngineHost engine(&fixture.test.messenger);
    if (english)
        fixture.providers->localeProvider()->set(AppLang::en);
    UpdatePrompt prompt(fixture.providers->appTextProvider(), nullptr);
    ToastCenter toast(3s);
    QSignalSpy shown(&toast, &ToastCenter::shown);
    SettingsView settings(fixture.providers.get(), &prompt, &toast);
    settings.openWebUserCenter();
    // The opener records the URL even when it refuses, so every row waits for exactly one call.
    QTRY_COMPARE(fixture.test.urlOpener.opened.size(), 1);
    // Told at once after the opener's answer, or never.
    drainPostedEvents();
    // Zero toasts when the page opened; otherwise exactly one, carrying the row's text.
    QCOMPARE(shown.size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty())
        QCOMPARE(shown.constFirst().constFirst().toString(), told);
}

void TestAccountViews::killSwitchSaysWhatItCovers_data()
{
    QTest::addColumn<TrafficScope>("scope");
    QTest::addColumn<QString>("zh");
    QTest::addColumn<QString>("en");
    // Each traffic scope has its own Chinese and English description of what the kill switch
    // covers.
    QTest::newRow("system proxy") << TrafficScope::proxyAware
                                  << QStringLiteral(
                                         "当前为系统代理模式:只保护遵循系统代理设置的应用")
                                  << QStringLiteral("System proxy mode: covers only apps that "
                                                    "follow the system proxy settings");
    QTest::newRow("whole machine")
        << TrafficScope::wholeMachine << QStringLiteral("当前为全局模式:保护本机全部流量")
        << QStringLiteral("System-wide mode: covers all traffic of "
                          "this computer");
    QTest::newRow("no engine") << TrafficScope::none
                               << QStringLiteral("未安装连接引擎:流量不经过节点")
                               << QStringLiteral("No connection engine installed: traffic does "
                                                 "not cross a node");
}

void TestAccountViews::killSwitchSaysWhatItCovers()
{
    QFETCH(TrafficScope, scope);
    QFETCH(QString, zh);
    QFETCH(QString, en);
    // A bare TestPlatform instead of a fixture, so the traffic scope is set before Providers reads
    // the platform.
    TestPlatform test;
    test.platform.trafficScope = scope;
    Providers providers(test.platform);
    UpdatePrompt prompt(providers.appTextProvider(), nullptr);
    ToastCenter toast(3s);
    SettingsView settings(&providers, &prompt, &toast);
    // No locale has been set, so the description first comes in Chinese.
    QCOMPARE(settings.killSwitchScope(), zh);
    QSignalSpy changed(&settings, &SettingsView::changed);
    providers.localeProvider()->set(AppLang::en);
    // The locale change makes the view emit changed, so a bound label re-reads the text, which is
    // now English.
    QVERIFY(!changed.isEmpty());
    QCOMPARE(settings.killSwitchScope(), en);
}

// Runs the cases without a GUI application; the moc include below is needed because the test class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestAccountViews)
#include "tst_account_views.moc"
