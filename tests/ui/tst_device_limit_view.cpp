/*
 * Drives DeviceLimitView against a fake backend that answers the device list GET and per-device
 * DELETE requests. LimitFixture stores "self" as this device's id, queues a list answer, sets a
 * DeviceLimit notice and opens the view. The tests check that the notice clears only once an open
 * view holds a fresh list within the limit. They also check that one removal runs at a time, that
 * the least recently seen other device is removed first, that a failed removal can be retried, and
 * that sign-out clears the notice. Results are read from the tiles, the limit holder's state and
 * the backend's hit counts.
 */
#include "client_fixture.h"
#include "drain_events.h"
#include "state/locale_controller.h"
#include "ui/device_limit/device_limit_view.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Used for the list GET and, with "/<uuid>" appended, for each DELETE.
const QString devicesPath = u"/v1/me/devices"_s;

// A device as the backend lists it; seenDaysAgo < 0: never seen.
QJsonObject device(const QString &uuid, int seenDaysAgo = -1)
{
    // Every device gets the name "Device <uuid>" and the platform "ios".
    QJsonObject d{{u"uuid"_s, uuid}, {u"name"_s, u"Device "_s + uuid}, {u"platform"_s, u"ios"_s}};
    if (seenDaysAgo >= 0)
        d.insert(u"last_seen"_s,
                 QDateTime::currentDateTimeUtc().addDays(-seenDaysAgo).toString(Qt::ISODate));
    return d;
}

FakeAnswer listOf(const QJsonArray &devices)
{
    // A 200 answer with the body {"devices": [...]}.
    return FakeAnswer::json(200, {{u"devices"_s, devices}});
}

// Signed in as the device "self", with a device-limit notice and the view open.
struct LimitFixture {
    ClientFixture client{u"a1"_s, u"r1"_s};
    std::unique_ptr<DeviceLimitView> view;

    LimitFixture(qint64 maxDevices, const QJsonArray &devices)
    {
        // Stored before the view opens, so the view can tell which tile is this device.
        awaitTask(client.storage.write(u"velquin_device_id"_s, u"self"_s));
        client.backend.answer("GET", devicesPath, listOf(devices));
        // The notice is set before the view is built, so the view opens with it pending.
        limit()->set(DeviceLimit{maxDevices});
        view = std::make_unique<DeviceLimitView>(client.providers.get());
        view->open();
    }

    DeviceLimitHolder *limit() { return client.providers->deviceLimitProvider(); }
    QStringList uuids() const
    {
        QStringList list;
        // Tile uuids in the order the view lists them.
        for (const DeviceTile &tile : view->devices()->tiles())
            list.append(tile.uuid);
        return list;
    }
    int deletes(const QString &uuid) const
    {
        return client.backend.hits("DELETE", devicesPath + u'/' + uuid);
    }
};

} // namespace

class TestDeviceLimitView : public QObject {
    Q_OBJECT
private slots:
    void removalBringsTheAccountWithinItsLimit();
    void leastRecentlyUsedGoesFirst();
    void noticeWithoutDevicesClearsAtOnce();
    void failedRemovalBringsTheControlsBack();
    void tilesMarkThisDevice();
    void signOutClearsTheNotice();
    void closedViewLeavesTheNotice();
    void eachSignInWaitsForItsOwnList();
    void noticeFromAConnectWaitsForAFreshList();
};

void TestDeviceLimitView::removalBringsTheAccountWithinItsLimit()
{
    // Limit 2 with three devices, so the notice must stay until one is removed.
    LimitFixture f(2, {device(u"self"_s, 0), device(u"a"_s, 1), device(u"b"_s, 2)});
    QTRY_COMPARE(f.uuids(), (QStringList{u"self"_s, u"a"_s, u"b"_s}));
    QVERIFY(f.limit()->state());

    // A delayed answer keeps the removal in flight while the calls below are made.
    f.client.backend.answer("DELETE", devicesPath + u"/a"_s, FakeAnswer{204, {}, {}, 100ms});
    // The list answer queued for the reload after the removal; two devices fit the limit of 2.
    f.client.backend.enqueue("GET", devicesPath, listOf({device(u"self"_s, 0), device(u"b"_s, 2)}));
    f.view->remove(u"a"_s);
    QVERIFY(f.view->removing());
    const QList<DeviceTile> &tiles = f.view->devices()->tiles();
    // Index 1 is "a" in list order; only that tile shows as being removed.
    QCOMPARE(tiles.at(1).isRemoving, true);
    QCOMPARE(tiles.at(2).isRemoving, false);
    // Everything else waits for this removal.
    f.view->remove(u"b"_s);
    f.view->removeOldest();
    f.view->signOut();
    // The reload shows 2 devices against a limit of 2, so the notice clears.
    QTRY_COMPARE(f.limit()->state(), std::nullopt);
    QCOMPARE(f.deletes(u"a"_s), 1);
    // The removal of "b" and removeOldest were ignored while "a" was in flight.
    QCOMPARE(f.deletes(u"b"_s), 0);
    // The sign-out was ignored too.
    QVERIFY(f.client.providers->authProvider()->state().isLoggedIn());
    QVERIFY(!f.view->removing());
}

void TestDeviceLimitView::leastRecentlyUsedGoesFirst()
{
    // "never" has no last_seen and is picked before "a", seen one day ago; "self" is this device
    // and is never picked.
    LimitFixture f(1, {device(u"a"_s, 1), device(u"self"_s, 9), device(u"never"_s)});
    QTRY_VERIFY(f.view->hasOthers());
    f.client.backend.answer("DELETE", devicesPath + u"/never"_s, FakeAnswer::text(204, {}));
    f.view->removeOldest();
    QTRY_COMPARE(f.deletes(u"never"_s), 1);
    QCOMPARE(f.deletes(u"a"_s), 0);
}

void TestDeviceLimitView::noticeWithoutDevicesClearsAtOnce()
{
    // Zero devices fit a limit of zero, so the notice clears once the empty list arrives.
    LimitFixture f(0, {});
    QTRY_COMPARE(f.limit()->state(), std::nullopt);
}

void TestDeviceLimitView::failedRemovalBringsTheControlsBack()
{
    LimitFixture f(1, {device(u"self"_s, 0), device(u"a"_s, 1)});
    QTRY_COMPARE(f.uuids().size(), 2);
    f.client.backend.answer("DELETE", devicesPath + u"/a"_s, FakeAnswer::json(500, {}));
    f.view->remove(u"a"_s);
    QVERIFY(f.view->removing());
    QTRY_VERIFY(!f.view->removing());
    QCOMPARE(f.uuids().size(), 2);
    // After the failure the notice stays at its old limit and both tiles remain.
    QCOMPARE(f.limit()->state(), std::optional(DeviceLimit{1}));
    // The user can try again.
    f.view->remove(u"a"_s);
    // Counts both attempts, the failed one and the retry.
    QTRY_COMPARE(f.deletes(u"a"_s), 2);
}

void TestDeviceLimitView::tilesMarkThisDevice()
{
    LimitFixture f(1, {device(u"self"_s, 0)});
    QCOMPARE(f.view->message(), u"你的套餐最多 1 台设备，请移除一台以继续。"_s);
    f.client.providers->localeProvider()->set(AppLang::en);
    // The message is rebuilt when the app language changes.
    QCOMPARE(f.view->message(), u"Your plan allows up to 1 devices. Remove one to continue."_s);

    QTRY_COMPARE(f.uuids(), QStringList{u"self"_s});
    const DeviceTile tile = f.view->devices()->tiles().constFirst();
    QVERIFY(tile.isLocal);
    QCOMPARE(tile.name, u"Device self"_s);
    // Seen zero days ago reads as "just now".
    QCOMPARE(tile.status, u"Last online just now"_s);
    // The "ios" platform is shown with the smartphone icon.
    QCOMPARE(tile.icon, u"smartphone"_s);
    // Only this device: nothing to remove, and no removal of it either.
    QVERIFY(!f.view->hasOthers());
    f.view->remove(u"self"_s);
    f.view->removeOldest();
    QVERIFY(!f.view->removing());
}

void TestDeviceLimitView::signOutClearsTheNotice()
{
    LimitFixture f(1, {device(u"self"_s, 0), device(u"a"_s, 1)});
    QTRY_COMPARE(f.uuids().size(), 2);
    f.view->signOut();
    // The notice clears at once, while the sign-out itself completes later.
    QCOMPARE(f.limit()->state(), std::nullopt);
    QTRY_VERIFY(!f.client.providers->authProvider()->state().isLoggedIn());
}

void TestDeviceLimitView::closedViewLeavesTheNotice()
{
    LimitFixture f(5, {});
    f.view->close();
    // The empty list is within the limit, but the screen is not shown.
    QTRY_VERIFY(!f.view->loading());
    // Flushes queued events so a late clearing of the notice would show up before the check.
    QCoreApplication::processEvents();
    QCOMPARE(f.limit()->state(), std::optional(DeviceLimit{5}));
    f.view->open();
    QTRY_COMPARE(f.limit()->state(), std::nullopt);
}

void TestDeviceLimitView::eachSignInWaitsForItsOwnList()
{
    // Starts signed out; the loop below signs in through saveTokens.
    ClientFixture client;
    awaitTask(client.storage.write(u"velquin_device_id"_s, u"self"_s));
    FakeAnswer two = listOf({device(u"self"_s, 0), device(u"a"_s, 1)});
    // The delay keeps the view loading when the check after sign-in runs.
    two.delay = 100ms;
    client.backend.answer("GET", devicesPath, two);
    AuthNotifier *auth = client.providers->authProvider();
    DeviceLimitHolder *limit = client.providers->deviceLimitProvider();
    // The screen opens as the sign-in lands, before the device list hears of it.
    std::unique_ptr<DeviceLimitView> view;
    // Opens the view on the auth change itself, before the device list has reacted to the new
    // sign-in.
    connect(auth, &AuthNotifier::changed, this, [&] {
        if (view && auth->state().isLoggedIn())
            view->open();
    });
    view = std::make_unique<DeviceLimitView>(client.providers.get());

    // The second sign-in finds the empty list the sign-out left.
    for (int round = 1; round <= 2; ++round) {
        limit->set(DeviceLimit{1});
        // A different access token each round, so each sign-in is a new one.
        awaitTask(auth->saveTokens({u"a"_s + QString::number(round), u"r"_s, std::nullopt}));
        QVERIFY(view->loading());
        QTRY_COMPARE(view->devices()->tiles().size(), 2);
        drainPostedEvents();
        // Two devices exceed the limit of 1, so the notice stays.
        QCOMPARE(limit->state(), std::optional(DeviceLimit{1}));
        view->close();
        // Sign-out leaves an empty list behind; in round 2 the view must not take that stale list
        // as within the limit.
        awaitTask(auth->logout());
    }
}

void TestDeviceLimitView::noticeFromAConnectWaitsForAFreshList()
{
    // The list loaded at sign-in was within the limit; another device came since.
    LimitFixture f(1, {device(u"self"_s, 0)});
    // Closed, the view lets the one-device list load without clearing the notice.
    f.view->close();
    QTRY_COMPARE(f.uuids(), QStringList{u"self"_s});
    QCOMPARE(f.limit()->state(), std::optional(DeviceLimit{1}));
    FakeAnswer two = listOf({device(u"self"_s, 0), device(u"a"_s, 1)});
    two.delay = 100ms;
    // The next list answer has a second device and arrives 100 ms late.
    f.client.backend.answer("GET", devicesPath, two);
    f.view->open();
    // Right after reopening, the old one-device list must not clear the notice.
    drainPostedEvents();
    QCOMPARE(f.limit()->state(), std::optional(DeviceLimit{1}));
    QTRY_COMPARE(f.uuids(), (QStringList{u"self"_s, u"a"_s}));
    drainPostedEvents();
    // The fresh list holds two devices, over the limit of 1, so the notice stays.
    QCOMPARE(f.limit()->state(), std::optional(DeviceLimit{1}));
}

QTEST_GUILESS_MAIN(TestDeviceLimitView)
#include "tst_device_limit_view.moc"
