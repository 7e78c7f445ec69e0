#include "client_fixture.h"
#include "recording_url_opener.h"
#include "state/app_text_holder.h"
#include "state/theme_mode_holder.h"
#include "ui/device_rows.h"
#include "ui/devices_view.h"
#include "ui/settings_view.h"
#include "ui/update_prompt.h"

#include <QJsonArray>

using namespace std::chrono_literals;

namespace {

const QString token = QStringLiteral("access-1");

QJsonObject device(const QString &uuid, const QString &name, bool online)
{
    return {{QStringLiteral("uuid"), uuid},
            {QStringLiteral("name"), name},
            {QStringLiteral("platform"), QStringLiteral("linux")},
            {QStringLiteral("online"), online}};
}

FakeAnswer deviceList(const QJsonArray &devices)
{
    return FakeAnswer::json(200, {{QStringLiteral("devices"), devices}});
}

AppUpdateInfo update(bool force, QString url)
{
    AppUpdateInfo info;
    info.version = QStringLiteral("1.4.0");
    info.forceUpdate = force;
    info.hasUpdate = true;
    if (!url.isNull())
        info.downloadUrls.insert(QStringLiteral("macos"), url);
    return info;
}

} // namespace

class TestAccountViews : public QObject {
    Q_OBJECT
private slots:
    void menuEntries_data();
    void menuEntries();
    void confirmationNamesTheDevice();
    void renameSendsTrimmedNameOrNothing_data();
    void renameSendsTrimmedNameOrNothing();
    void listStaysWhileAnActionReloads();
    void updatePromptActions_data();
    void updatePromptActions();
    void updateCheckOutcomes_data();
    void updateCheckOutcomes();
    void updateCheckEndsWithThePage();
    void darkSwitchIsOnOnlyWhenChosen();
};

void TestAccountViews::menuEntries_data()
{
    QTest::addColumn<QString>("localId");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QStringList>("keys");
    const QStringList all{QStringLiteral("rename"), QStringLiteral("forceLogout"),
                          QStringLiteral("clear")};
    QTest::newRow("this device") << QStringLiteral("me") << QStringLiteral("me")
                                 << QStringList{QStringLiteral("rename")};
    QTest::newRow("another device") << QStringLiteral("me") << QStringLiteral("other") << all;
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
    for (const DeviceMenuEntry &entry : DeviceRows::menu(row, AppLang::en))
        shown << entry.key;
    QCOMPARE(shown, keys);
    QCOMPARE(row.thisDevice, keys.size() == 1);
    const auto entries = DeviceRows::menu(row, AppLang::zh);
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
    QCOMPARE(row.detail, QStringLiteral("macOS · Last online Never logged in"));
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
    QTRY_COMPARE(view.status(), DevicesView::Status::Loaded);

    view.rename(QStringLiteral("d1"), typed);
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
    const int loads = fixture.backend.hits("GET", devicesPath);
    fixture.backend.answer("POST", QStringLiteral("/v1/me/devices/d1/logout"),
                           FakeAnswer::json(200, {}));
    view.forceLogout(QStringLiteral("d1"));
    QTRY_COMPARE(fixture.backend.hits("GET", devicesPath), loads + 1);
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

    FakeAnswer slow = deviceList({device(QStringLiteral("d1"), QStringLiteral("A"), true)});
    slow.delay = 300ms;
    fixture.backend.answer("GET", QStringLiteral("/v1/me/devices"), slow);
    fixture.backend.answer("DELETE", QStringLiteral("/v1/me/devices/d2"),
                           FakeAnswer::json(200, {}));
    QSignalSpy statusChanges(&view, &DevicesView::changed);
    view.clear(QStringLiteral("d2"));
    QTRY_COMPARE(view.model()->rowCount(), 1);
    QCOMPARE(statusChanges.count(), 0);
    QCOMPARE(view.status(), DevicesView::Status::Loaded);
}

void TestAccountViews::updatePromptActions_data()
{
    QTest::addColumn<bool>("mandatory");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("closedByLater");
    QTest::addColumn<int>("opened");
    QTest::newRow("optional, https")
        << false << QStringLiteral("https://dl.test/v.pkg") << true << 1;
    QTest::newRow("mandatory, https")
        << true << QStringLiteral("https://dl.test/v.pkg") << false << 1;
    QTest::newRow("plain http is not opened")
        << false << QStringLiteral("http://dl.test/v.pkg") << true << 0;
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
    UpdatePrompt prompt(fixture.providers->appTextProvider(), &opener);
    prompt.show(update(mandatory, address));
    QCOMPARE(prompt.title(), QStringLiteral("发现新版本 v1.4.0"));
    prompt.later();
    QCOMPARE(prompt.isOpen(), !closedByLater);
    prompt.show(update(mandatory, address));
    prompt.download();
    QVERIFY(!prompt.isOpen());
    QCOMPARE(opener.opened.size(), opened);
}

void TestAccountViews::updateCheckOutcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("dialog");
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
    UpdatePrompt prompt(fixture.providers->appTextProvider(), nullptr);
    SettingsView settings(fixture.providers.get(), &prompt);
    QSignalSpy notices(&settings, &SettingsView::notice);
    QSignalSpy prompts(&prompt, &UpdatePrompt::changed);
    settings.open();
    settings.checkForUpdate();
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
    SettingsView settings(fixture.providers.get(), &prompt);
    QSignalSpy notices(&settings, &SettingsView::notice);
    QSignalSpy prompts(&prompt, &UpdatePrompt::changed);

    // Left while the check runs, and shown again before it ends: still left.
    settings.open();
    QCoro::Task<> check = settings._checkForUpdate();
    settings.close();
    settings.open();
    awaitTask(std::move(check));
    QCOMPARE(prompts.count() + notices.count(), 0);

    // A check that the page sees through opens the dialog.
    awaitTask(settings._checkForUpdate());
    QVERIFY(prompt.isOpen());
    QCOMPARE(notices.count(), 0);
}

void TestAccountViews::darkSwitchIsOnOnlyWhenChosen()
{
    ClientFixture fixture;
    UpdatePrompt prompt(fixture.providers->appTextProvider(), nullptr);
    SettingsView settings(fixture.providers.get(), &prompt);
    ThemeModeHolder *mode = fixture.providers->themeModeProvider();
    mode->setSystemDark(true);
    QVERIFY(mode->isDark());
    QVERIFY(!settings.darkChosen());
    mode->set(ThemeMode::dark);
    QVERIFY(settings.darkChosen());
    QVERIFY(settings.autostart());
    QVERIFY(!settings.autoConnect());
    QVERIFY(settings.smartRoute());
    QVERIFY(settings.killSwitch());
    QCOMPARE(settings.version(), QStringLiteral("v1.2.9"));
}

QTEST_GUILESS_MAIN(TestAccountViews)
#include "tst_account_views.moc"
