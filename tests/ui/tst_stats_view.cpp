/*
 * Tests for the stats page's view model against a fake backend that answers the device list and
 * usage requests. Each test builds a ClientFixture, registers canned answers, opens a StatsView,
 * and then waits with QTRY_* for its loading or refreshing flag to clear before reading periods,
 * chart series and device choices. The chosen device is read back from the stats-device provider,
 * and the query string of the last backend request is checked. Request counts from backend.hits
 * show when the view fetches again: after reopening, and on refresh, which also repeats the /v1/me
 * request.
 */
#include "client_fixture.h"
#include "state/account_providers.h"
#include "state/stats_device_holder.h"
#include "ui/stats/stats_view.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds one entry of the device list as the backend sends it, with only uuid, name and platform
// keys.
QJsonObject device(const QString &uuid, const QString &name, const QString &platform)
{
    return {{QStringLiteral("uuid"), uuid},
            {QStringLiteral("name"), name},
            {QStringLiteral("platform"), platform}};
}

// Wraps a device array in a 200 answer under the "devices" key.
FakeAnswer devices(const QJsonArray &list)
{
    return FakeAnswer::json(200, {{QStringLiteral("devices"), list}});
}

// n days of 1 GiB down each, 60 minutes each.
FakeAnswer usage(int n)
{
    // Dates are zero-padded to two digits, so day 7 reads "2024-11-07"; points run oldest first.
    QJsonArray points;
    for (int i = 1; i <= n; ++i)
        points.append(QJsonObject{
            {QStringLiteral("date"), QStringLiteral("2024-11-%1").arg(i, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("bytes_down"), 1073741824.0},
            {QStringLiteral("bytes_up"), 0},
            {QStringLiteral("minutes_used"), 60}});
    return FakeAnswer::json(200, {{QStringLiteral("points"), points}});
}

} // namespace

class TestStatsView : public QObject {
    Q_OBJECT

private slots:
    void showsTheChosenDevicesUsage();
    void deviceThatLeavesTheListReadsAllDevices();
    void failedRequestShowsAsFailedAndPullTriesAgain();
};

void TestStatsView::showsTheChosenDevicesUsage()
{
    ClientFixture fixture(QStringLiteral("access"), QStringLiteral("refresh"));
    fixture.backend.answer(
        "GET", QStringLiteral("/v1/me/devices"),
        devices({device(u"a"_s, u"Studio iMac"_s, u"macos"_s), device(u"b"_s, u""_s, u"ios"_s)}));
    // Twenty days of 1 GiB each: the month card reads 20.0 GB, while the week card's duration of 7
    // days at 60 minutes reads 7.0 hours.
    fixture.backend.answer("GET", QStringLiteral("/v1/usage"), usage(20));
    StatsView view(fixture.providers.get());
    view.open();
    // The flag is already set when open() returns, before any answer arrives.
    QVERIFY(view.loading());
    QTRY_VERIFY(!view.loading());
    QVERIFY(!view.failed());
    QCOMPARE(view.periods().at(0).metrics.at(0).value, QStringLiteral("20.0"));
    QCOMPARE(view.periods().at(0).metrics.at(0).unit, QStringLiteral("GB"));
    QCOMPARE(view.periods().at(1).metrics.at(2).value, QStringLiteral("7.0"));
    // The chart keeps only the last 14 of the 20 days, so it starts at day 7 and sums to 14.0 GB.
    QCOMPARE(view.chartValues().size(), 14);
    QCOMPARE(view.chartLabels().first(), QStringLiteral("2024-11-07"));
    QCOMPARE(view.chartSummary(), QStringLiteral("最近两周流量: 14.0 GB"));
    // With all devices chosen, the usage request carries no device parameter, and queryItemValue
    // reads an empty string.
    QCOMPARE(fixture.backend.requests().last().query.queryItemValue(u"device"_s), QString());

    // Device "b" has an empty name, so its platform "ios" stands in as its label; index 0 is
    // always the all-devices entry.
    QTRY_COMPARE(view.deviceChoices(), (QStringList{u"全部设备"_s, u"Studio iMac"_s, u"ios"_s}));
    QCOMPARE(view.deviceLabel(), QStringLiteral("全部设备"));
    fixture.backend.answer("GET", QStringLiteral("/v1/usage"), usage(3));
    // Index 2 is the second device in the list, since choices are offset by the all-devices entry
    // at 0.
    view.chooseDevice(2);
    QCOMPARE(fixture.providers->statsDeviceProvider()->state(), std::optional<QString>(u"b"_s));
    QCOMPARE(view.deviceLabel(), QStringLiteral("ios"));
    // Changing device starts a new fetch at once, so loading is set again synchronously.
    QVERIFY(view.loading());
    QTRY_VERIFY(!view.loading());
    QCOMPARE(fixture.backend.requests().last().query.queryItemValue(u"device"_s),
             QStringLiteral("b"));
    // Three days fit under the 14-day window, so all three are charted.
    QCOMPARE(view.chartValues().size(), 3);

    view.chooseDevice(0);
    // Choosing index 0 clears the provider back to no device rather than storing an id.
    QCOMPARE(fixture.providers->statsDeviceProvider()->state(), std::nullopt);
    QTRY_VERIFY(!view.loading());

    // Leaving the page lets the series go; coming back fetches it again.
    view.close();
    const int fetches = fixture.backend.hits("GET", QStringLiteral("/v1/usage"));
    view.open();
    QTRY_VERIFY(!view.loading());
    // Exactly one more usage request: reopening refetches the series and does not reuse the one
    // from before close().
    QCOMPARE(fixture.backend.hits("GET", QStringLiteral("/v1/usage")), fetches + 1);
}

void TestStatsView::deviceThatLeavesTheListReadsAllDevices()
{
    ClientFixture fixture(QStringLiteral("access"), QStringLiteral("refresh"));
    fixture.backend.answer("GET", QStringLiteral("/v1/me/devices"),
                           devices({device(u"a"_s, u"Studio iMac"_s, u"macos"_s),
                                    device(u"b"_s, u"Phone"_s, u"ios"_s)}));
    fixture.backend.answer("GET", QStringLiteral("/v1/usage"), usage(5));
    StatsView view(fixture.providers.get());
    view.open();
    QTRY_COMPARE(view.deviceChoices().size(), 3);
    view.chooseDevice(2);
    QCOMPARE(view.deviceLabel(), QStringLiteral("Phone"));
    QTRY_VERIFY(!view.loading());

    fixture.backend.answer("GET", QStringLiteral("/v1/me/devices"),
                           devices({device(u"a"_s, u"Studio iMac"_s, u"macos"_s)}));
    // Refreshing the device list drops "b" while "b" is still the chosen device.
    awaitTask(fixture.providers->devicesProvider()->refresh());
    QCOMPARE(view.deviceLabel(), QStringLiteral("全部设备"));
    // The chosen id no longer matches any entry, so the label falls back to all devices and no
    // entry is selected.
    QCOMPARE(view.deviceIndex(), -1);
    // The figures stay those of the chosen device.
    QCOMPARE(fixture.providers->statsDeviceProvider()->state(), std::optional<QString>(u"b"_s));
    // No refetch happens here: the five points fetched for "b" remain.
    QCOMPARE(view.chartValues().size(), 5);
}

void TestStatsView::failedRequestShowsAsFailedAndPullTriesAgain()
{
    ClientFixture fixture(QStringLiteral("access"), QStringLiteral("refresh"));
    // An empty 200 for /v1/me keeps the summary request answered; only usage fails.
    fixture.backend.answer("GET", QStringLiteral("/v1/me"), FakeAnswer::json(200, {}));
    fixture.backend.answer("GET", QStringLiteral("/v1/usage"), FakeAnswer::json(500, {}));
    StatsView view(fixture.providers.get());
    view.open();
    // failed stays clear until the answer arrives.
    QVERIFY(!view.failed());
    QTRY_VERIFY(!view.loading());
    // Failed, not a month without use.
    QVERIFY(view.failed());
    QVERIFY(view.chartValues().isEmpty());
    // Figures with no points read zero, which is why failed() is the only way to tell an error
    // from a month without use.
    QCOMPARE(view.periods().at(0).metrics.at(0).value, QStringLiteral("0.0"));
    QCOMPARE(view.periods().at(0).metrics.at(2).value, QStringLiteral("0.0"));

    fixture.backend.answer("GET", QStringLiteral("/v1/usage"), usage(2));
    // Waiting for the me provider to settle makes the hit count below stable before refresh adds
    // to it.
    QTRY_VERIFY(!fixture.providers->meProvider()->state().isLoading());
    const int summaries = fixture.backend.hits("GET", QStringLiteral("/v1/me"));
    view.refresh();
    // refresh() sets refreshing and clears failed synchronously, before the new answer comes.
    QVERIFY(view.refreshing());
    QVERIFY(!view.failed());
    QTRY_VERIFY(!view.refreshing());
    QTRY_COMPARE(view.chartValues().size(), 2);
    QVERIFY(!view.failed());
    // A pull reloads the /v1/me summary as well as the usage series.
    QCOMPARE(fixture.backend.hits("GET", QStringLiteral("/v1/me")), summaries + 1);
}

QTEST_GUILESS_MAIN(TestStatsView)
#include "tst_stats_view.moc"
