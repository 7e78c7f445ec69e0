/*
 * Tests the account layer, starting with how Device and UsagePoint read JSON. It also covers how
 * AccountApi builds usage, rename and session requests. The rest drives the providers' devices, me
 * and usage holders: loading, refetching after a token renewal, reloading after device operations,
 * and reacting to sign-out. Each test builds a ClientFixture whose backend is answered per method
 * and path. It then runs tasks to completion with awaitTask or polls holder state with the QTRY
 * macros.
 */
#include "client_fixture.h"
#include "services/account_api.h"
#include "services/api_client.h"
#include "services/auth_api_exception.h"
#include "state/account_providers.h"
#include "util/decode_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <limits>

class TestAccount : public QObject {
    Q_OBJECT

private slots:
    void deviceParsing_data();
    void deviceParsing();
    void wrongTypeFailsTheCall_data();
    void wrongTypeFailsTheCall();
    void platformMapping_data();
    void platformMapping();
    void usagePoints();
    void usageQuery_data();
    void usageQuery();
    void idsArePercentEncoded();
    void sessionActive_data();
    void sessionActive();
    void signedOutGivesEmptyValuesWithoutRequests();
    void renewalRefetchesOnceEach();
    void deviceOperationsReload();
    void signOutDuringAQuietRefreshWins();
};

void TestAccount::deviceParsing_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("hasLastSeen");
    QTest::addColumn<bool>("online");
    // An empty object decodes to no last-seen time, offline, and an empty uuid, which
    // deviceParsing checks for every row.
    QTest::newRow("defaults") << QByteArray("{}") << false << false;
    QTest::newRow("empty last seen, null online")
        << QByteArray(R"({"last_seen":"","online":null})") << false << false;
    // A last_seen that does not parse as a timestamp is dropped instead of failing the decode,
    // unlike the wrong types in wrongTypeFailsTheCall.
    QTest::newRow("bad last seen") << QByteArray(R"({"last_seen":"yesterday"})") << false << false;
    QTest::newRow("full") << QByteArray(R"({"last_seen":"2024-05-01T10:00:00Z","online":true})")
                          << true << true;
}

void TestAccount::deviceParsing()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, hasLastSeen);
    QFETCH(bool, online);
    const Device device = Device::fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(device.lastSeen.has_value(), hasLastSeen);
    QCOMPARE(device.online, online);
    // No row carries a uuid, so each must decode to an empty string.
    QCOMPARE(device.uuid, QString());
}

void TestAccount::wrongTypeFailsTheCall_data()
{
    QTest::addColumn<QByteArray>("body");
    // Each body has one field or element of the wrong JSON type; the whole devices call must fail
    // rather than skip the bad entry.
    QTest::newRow("number as name") << QByteArray(R"({"devices":[{"name":5}]})");
    QTest::newRow("element not an object") << QByteArray(R"({"devices":[1]})");
    QTest::newRow("text as online") << QByteArray(R"({"devices":[{"online":"yes"}]})");
}

void TestAccount::wrongTypeFailsTheCall()
{
    QFETCH(QByteArray, body);
    ClientFixture fixture(QStringLiteral("t"));
    fixture.backend.answer("GET", QStringLiteral("/v1/me/devices"),
                           FakeAnswer::text(200, body, "application/json"));
    DevicesNotifier *devices = fixture.providers->devicesProvider();
    // The devices holder loads on first access; its error state holds the exception, which is
    // rethrown here to check its type.
    QTRY_VERIFY(devices->state().hasError());
    QVERIFY_THROWS_EXCEPTION(DecodeError, std::rethrow_exception(devices->state().error()));
}

void TestAccount::platformMapping_data()
{
    QTest::addColumn<QString>("wire");
    QTest::addColumn<DevicePlatform>("kind");
    // Platform names are trimmed and matched without regard to case, so " MacOS " maps to macos;
    // an unlisted name such as ipados and an empty string both map to unknown.
    QTest::newRow("padded MacOS") << QStringLiteral(" MacOS ") << DevicePlatform::macos;
    QTest::newRow("ipados") << QStringLiteral("ipados") << DevicePlatform::unknown;
    QTest::newRow("empty") << QString() << DevicePlatform::unknown;
    QTest::newRow("Android") << QStringLiteral("Android") << DevicePlatform::android;
}

void TestAccount::platformMapping()
{
    QFETCH(QString, wire);
    QFETCH(DevicePlatform, kind);
    // Only the third field, the platform text, varies between rows.
    QCOMPARE((Device{{}, {}, wire, {}, {}, false}).platformKind(), kind);
}

void TestAccount::usagePoints()
{
    const UsagePoint point = UsagePoint::fromJson(
        QJsonDocument::fromJson(
            R"({"bytes_up":536870912.9,"bytes_down":536870912,"date":"2024-05-01"})")
            .object());
    // The fraction in 536870912.9 is dropped, leaving 536870912 bytes.
    QCOMPARE(point.bytesUp, 536870912);
    // 536870912 up plus 536870912 down is 1073741824 bytes, which is 2^30, so gbTotal gives
    // exactly 1.0.
    QCOMPARE(point.gbTotal(), 1.0);
    // A point without a minutes field reads as zero.
    QCOMPARE(point.minutesUsed, 0);
    // The sum of two 64-bit counters does not fit in 64 bits.
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    // Each counter is about 2^63, and 2^63 / 2^30 is 2^33 = 8589934592, so two of them give twice
    // that; the sum must not be formed in qint64.
    QCOMPARE((UsagePoint{{}, most, most, 0}.gbTotal()), 2.0 * 8589934592.0);
}

void TestAccount::usageQuery_data()
{
    QTest::addColumn<int>("offsetSeconds");
    QTest::addColumn<std::optional<QString>>("device");
    QTest::addColumn<QString>("tzOffset");
    QTest::addColumn<bool>("hasDevice");
    QTest::newRow("east, all devices")
        << 8 * 3600 << std::optional<QString>() << QStringLiteral("480") << false;
    // Five and a half hours west is -19800 seconds, sent as -330; an empty device string is
    // treated like no device and adds no device item.
    QTest::newRow("west half hour, empty device")
        << -(5 * 3600 + 1800) << std::optional<QString>(QString()) << QStringLiteral("-330")
        << false;
    QTest::newRow("one device") << 0 << std::optional<QString>(QStringLiteral("d-1"))
                                << QStringLiteral("0") << true;
}

void TestAccount::usageQuery()
{
    QFETCH(int, offsetSeconds);
    QFETCH(std::optional<QString>, device);
    QFETCH(QString, tzOffset);
    QFETCH(bool, hasDevice);
    ClientFixture fixture(QStringLiteral("t"));
    fixture.backend.answer(
        "GET", QStringLiteral("/v1/usage"),
        FakeAnswer::json(
            200,
            {{QStringLiteral("points"),
              QJsonArray{QJsonObject{{QStringLiteral("date"), QStringLiteral("2024-05-01")}}}}}));
    // The time zone is passed in, so the query does not depend on the machine's own zone.
    AccountApi api(fixture.providers->apiClientProvider(), QTimeZone(offsetSeconds));
    // The reply's single point must come back as one UsagePoint.
    const QList<UsagePoint> points = awaitTask(api.usage(30, device));
    QCOMPARE(points.size(), 1);
    const QUrlQuery query = fixture.backend.requests().constLast().query;
    QCOMPARE(query.queryItemValue(QStringLiteral("days")), QStringLiteral("30"));
    QCOMPARE(query.queryItemValue(QStringLiteral("tz_offset")), tzOffset);
    QCOMPARE(query.hasQueryItem(QStringLiteral("device")), hasDevice);
}

void TestAccount::idsArePercentEncoded()
{
    ClientFixture fixture(QStringLiteral("t"));
    AccountApi *api = fixture.providers->accountApiProvider();
    // The path is expected with the id percent-encoded, so its slash and question mark cannot
    // change the path or start a query.
    fixture.backend.answer("POST", QStringLiteral("/v1/me/devices/a%2F..%3Fx/rename"),
                           FakeAnswer::json(200, {}));
    awaitTask(api->renameDevice(QStringLiteral("a/..?x"), QStringLiteral("n")));
    QCOMPARE(fixture.backend.requests().constLast().json().value(QLatin1String("name")),
             QJsonValue(QStringLiteral("n")));
    fixture.backend.answer("GET", QStringLiteral("/v1/usage"), FakeAnswer::json(200, {}));
    // A device id holding & and days=1 must stay one query value: days appears once, as 7, and
    // device decodes back to the full text.
    awaitTask(api->usage(7, QStringLiteral("x&days=1")));
    const QUrlQuery query = fixture.backend.requests().constLast().query;
    QCOMPARE(query.allQueryItemValues(QStringLiteral("days")), QStringList{QStringLiteral("7")});
    QCOMPARE(query.queryItemValue(QStringLiteral("device"), QUrl::FullyDecoded),
             QStringLiteral("x&days=1"));
}

void TestAccount::sessionActive_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("active");
    QTest::newRow("true") << QByteArray(R"({"active":true})") << true;
    // Only a JSON true counts as active; a missing field or the string "true" reads as false
    // without failing.
    QTest::newRow("missing") << QByteArray("{}") << false;
    QTest::newRow("text") << QByteArray(R"({"active":"true"})") << false;
}

void TestAccount::sessionActive()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, active);
    ClientFixture fixture(QStringLiteral("t"));
    fixture.backend.answer("GET", QStringLiteral("/v1/me/session"),
                           FakeAnswer::text(200, body, "application/json"));
    QCOMPARE(
        awaitTask(fixture.providers->accountApiProvider()->sessionActive(QStringLiteral("a b"))),
        active);
    // The space in the id must survive encoding in the device_id item.
    QCOMPARE(fixture.backend.requests().constLast().query.queryItemValue(
                 QStringLiteral("device_id"), QUrl::FullyDecoded),
             QStringLiteral("a b"));
}

void TestAccount::signedOutGivesEmptyValuesWithoutRequests()
{
    // Built without a token, the fixture starts signed out.
    ClientFixture fixture;
    // While signed out, each holder gives an empty value at once instead of loading.
    QCOMPARE(fixture.providers->meProvider()->state().value(), Me{});
    QCOMPARE(fixture.providers->devicesProvider()->state().value(), QList<Device>{});
    const auto usage = fixture.providers->usageProvider(30, {});
    QCOMPARE(usage->state().value(), QList<UsagePoint>{});
    // One holder per key: no device and an empty device are the same key.
    QCOMPARE(fixture.providers->usageProvider(30, QString()), usage);
    // A different day count is a different key and gets its own holder.
    QVERIFY(fixture.providers->usageProvider(7, {}) != usage);
    QVERIFY(!fixture.providers->meLoadingProvider()->state());
    // Gives any stray request time to reach the backend before asserting that none arrived.
    QTest::qWait(20);
    QVERIFY(fixture.backend.requests().isEmpty());
}

void TestAccount::renewalRefetchesOnceEach()
{
    ClientFixture fixture(QStringLiteral("old"), QStringLiteral("r1"));
    fixture.backend.answer(
        "GET", QStringLiteral("/v1/me"),
        FakeAnswer::json(200, {{QStringLiteral("email"), QStringLiteral("a@b.c")}}));
    fixture.backend.answer("GET", QStringLiteral("/v1/me/devices"),
                           FakeAnswer::json(200, {{QStringLiteral("devices"), QJsonArray{}}}));
    fixture.backend.answer(
        "POST", QStringLiteral("/v1/auth/refresh"),
        FakeAnswer::json(200, ClientFixture::tokens(QStringLiteral("new"), QStringLiteral("r2"))));
    MeNotifier *me = fixture.providers->meProvider();
    DevicesNotifier *devices = fixture.providers->devicesProvider();
    MeLoadingHolder *meLoading = fixture.providers->meLoadingProvider();
    // The me-loading flag is already true when the holder is first obtained, before any reply.
    QVERIFY(meLoading->state());
    QTRY_COMPARE(me->state().value(), Me{QStringLiteral("a@b.c")});
    QTRY_VERIFY(!devices->state().isLoading());
    QVERIFY(!meLoading->state());
    // After the renewal, me and devices must each fetch again, once, with the new token.
    QVERIFY(awaitTask(fixture.providers->authProvider()->refresh()));
    // While refetching, the previous value stays visible alongside the loading flag.
    QVERIFY(me->state().isLoading());
    QCOMPARE(me->state().value(), Me{QStringLiteral("a@b.c")});
    QTRY_VERIFY(!me->state().isLoading() && !devices->state().isLoading());
    // Waits so that any duplicate refetch would show up in the hit counts.
    QTest::qWait(20);
    // One fetch at start and one after renewal, for each endpoint.
    QCOMPARE(fixture.backend.hits("GET", QStringLiteral("/v1/me")), 2);
    QCOMPARE(fixture.backend.hits("GET", QStringLiteral("/v1/me/devices")), 2);
    QCOMPARE(fixture.backend.requests().constLast().headers.value("authorization"),
             QByteArray("Bearer new"));
}

void TestAccount::deviceOperationsReload()
{
    ClientFixture fixture(QStringLiteral("t"));
    // The queued answer serves the first devices fetch with one device; later fetches get the
    // standing answer, whose empty object decodes as no devices.
    fixture.backend.enqueue(
        "GET", QStringLiteral("/v1/me/devices"),
        FakeAnswer::json(
            200, {{QStringLiteral("devices"),
                   QJsonArray{QJsonObject{{QStringLiteral("uuid"), QStringLiteral("d1")}}}}}));
    fixture.backend.answer("GET", QStringLiteral("/v1/me/devices"), FakeAnswer::json(200, {}));
    fixture.backend.answer("DELETE", QStringLiteral("/v1/me/devices/d1"),
                           FakeAnswer::text(204, {}));
    fixture.backend.answer("POST", QStringLiteral("/v1/me/devices/d2/logout"),
                           FakeAnswer::json(404, {}));
    DevicesNotifier *devices = fixture.providers->devicesProvider();
    QTRY_COMPARE(devices->state().value().value_or(QList<Device>{}).size(), 1);
    // remove deletes the device and reloads the list, which now comes back empty.
    awaitTask(devices->remove(QStringLiteral("d1")));
    QCOMPARE(devices->state().value(), QList<Device>{});
    // A 404 on force-logout surfaces as AuthApiException.
    QVERIFY_THROWS_EXCEPTION(AuthApiException,
                             awaitTask(devices->forceLogout(QStringLiteral("d2"))));
    // The logout POST is sent without a body.
    QVERIFY(fixture.backend.requests().constLast().body.isEmpty());
    // Two fetches: the start and the reload after remove; the failed force-logout did not reload.
    QCOMPARE(fixture.backend.hits("GET", QStringLiteral("/v1/me/devices")), 2);
    // A quiet reload that fails keeps what is shown.
    fixture.backend.answer("GET", QStringLiteral("/v1/me/devices"), FakeAnswer::json(500, {}));
    awaitTask(devices->refresh());
    // The state stays plain data with the empty list, carrying no error.
    QCOMPARE(devices->state(), AsyncValue<QList<Device>>::data({}));
}

void TestAccount::signOutDuringAQuietRefreshWins()
{
    ClientFixture fixture(QStringLiteral("t"));
    const QString path = QStringLiteral("/v1/me/devices");
    const QJsonObject oneDevice{
        {QStringLiteral("devices"),
         QJsonArray{QJsonObject{{QStringLiteral("uuid"), QStringLiteral("d1")}}}}};
    fixture.backend.answer("GET", path, FakeAnswer::json(200, oneDevice));
    DevicesNotifier *devices = fixture.providers->devicesProvider();
    QTRY_VERIFY(!devices->state().isLoading());

    // A held answer waits for releaseHeld, so the refresh is still in flight when the sign-out
    // runs.
    FakeAnswer held = FakeAnswer::json(200, oneDevice);
    held.held = true;
    fixture.backend.answer("GET", path, held);
    QCoro::Task<> refresh = devices->refresh();
    // A second hit means the held refresh request has reached the backend.
    QTRY_COMPARE(fixture.backend.hits("GET", path), 2);
    awaitTask(fixture.providers->authProvider()->logout());
    // Sign-out clears the list at once, without waiting for the pending refresh.
    QCOMPARE(devices->state(), AsyncValue<QList<Device>>::data({}));
    fixture.backend.releaseHeld();
    awaitTask(std::move(refresh));
    // The late reply with one device must not bring data back after sign-out.
    QCOMPARE(devices->state(), AsyncValue<QList<Device>>::data({}));
}

QTEST_GUILESS_MAIN(TestAccount)
#include "tst_account.moc"
