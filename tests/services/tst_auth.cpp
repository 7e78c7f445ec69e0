/*
 * Tests the sign-in side: AuthNotifier renewing, saving and forgetting tokens, and AuthApi
 * decoding token replies and device limits. It also checks what logout keeps and how start-up
 * reads the secure storage depending on the stored session_stored preference. Tokens live in an
 * in-memory storage that tests can peek at, fail on read or write, or hold. HeldStorage keeps a
 * read pending until the test emits readReleased, which is why TestAuth declares that signal.
 * Coroutines run to completion through awaitTask before notifier state and storage are compared.
 */
#include "client_fixture.h"
#include "drain_events.h"
#include "services/auth_api.h"
#include "services/auth_api_exception.h"
#include "services/device_identity.h"
#include "services/token_store.h"
#include "util/decode_error.h"

#include <QCoroSignal>

using namespace std::chrono_literals;

class TestAuth : public QObject {
    Q_OBJECT

private slots:
    void renewalOutcomes_data();
    void renewalOutcomes();
    void tokenRepliesMustBeObjects_data();
    void tokenRepliesMustBeObjects();
    void deviceLimitParsing_data();
    void deviceLimitParsing();
    void logoutKeepsEmailOnboardingAndDeviceId();
    void unreadableStorageStartsSignedOut();
    void startFollowsTheStoredNote_data();
    void startFollowsTheStoredNote();
    void savingAndForgettingKeepTheNote();
    void aSignInDuringTheConfirmationStands();
    void endpointsAcceptTheirSuccessStatuses();

signals:
    void readReleased();
};

namespace {

// Storage whose reads wait until the test releases them.
struct HeldStorage : InMemorySecureStorage {
    // The test whose readReleased signal releases pending reads; it must be set before any read
    // starts.
    TestAuth *gate = nullptr;
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // What was stored when asked, answered when released.
        const std::optional<QString> value = co_await InMemorySecureStorage::read(key);
        // The value was taken before this wait, so a write made while the read waits does not
        // change what it returns.
        co_await qCoro(gate, &TestAuth::readReleased);
        co_return value;
    }
};

} // namespace

void TestAuth::renewalOutcomes_data()
{
    QTest::addColumn<QString>("refreshToken");
    QTest::addColumn<int>("refreshStatus");
    QTest::addColumn<bool>("renewed");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<int>("refreshRequests");
    // A 401 or 500 from the renewal is a verdict that signs the user out; an unreachable server or
    // a missing refresh token leaves the session as it was.
    QTest::newRow("renewed") << QStringLiteral("r1") << 200 << true << true << 1;
    QTest::newRow("rejected 401") << QStringLiteral("r1") << 401 << false << false << 1;
    QTest::newRow("rejected 500") << QStringLiteral("r1") << 500 << false << false << 1;
    QTest::newRow("unreachable") << QStringLiteral("r1") << -1 << false << true << 0;
    QTest::newRow("no refresh token") << QString() << 200 << false << true << 0;
}

void TestAuth::renewalOutcomes()
{
    QFETCH(QString, refreshToken);
    QFETCH(int, refreshStatus);
    QFETCH(bool, renewed);
    QFETCH(bool, loggedIn);
    QFETCH(int, refreshRequests);
    ClientFixture fixture(QStringLiteral("old"), refreshToken);
    if (refreshStatus == -1) {
        // With the backend stopped, the request gets no HTTP answer and no hit is recorded.
        fixture.backend.stop();
    } else {
        fixture.backend.answer(
            "POST", QStringLiteral("/v1/auth/refresh"),
            FakeAnswer::json(refreshStatus, ClientFixture::tokens(QStringLiteral("new"), {})));
    }
    AuthNotifier *auth = fixture.providers->authProvider();
    QCOMPARE(awaitTask(auth->refresh()), renewed);
    QCOMPARE(auth->state().isLoggedIn(), loggedIn);
    QCOMPARE(fixture.backend.hits("POST", QStringLiteral("/v1/auth/refresh")), refreshRequests);
    const auto stored = fixture.storage.peek(QStringLiteral("velquin_access_token"));
    // The access token stays stored exactly when the user stays signed in.
    QCOMPARE(stored.has_value(), loggedIn);
    if (renewed) {
        QCOMPARE(auth->state().accessToken, QStringLiteral("new"));
        // No refresh token came back: the next renewal makes no request.
        QCOMPARE(awaitTask(auth->refresh()), false);
        QCOMPARE(fixture.backend.hits("POST", QStringLiteral("/v1/auth/refresh")), 1);
    }
}

void TestAuth::tokenRepliesMustBeObjects_data()
{
    QTest::addColumn<QByteArray>("body");
    // None of these bodies is a JSON object.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("list") << QByteArray("[]");
    QTest::newRow("number") << QByteArray("42");
    QTest::newRow("null") << QByteArray("null");
}

void TestAuth::tokenRepliesMustBeObjects()
{
    QFETCH(QByteArray, body);
    ClientFixture fixture(QStringLiteral("old"), QStringLiteral("r1"));
    for (const QString &path :
         {QStringLiteral("/v1/auth/login"), QStringLiteral("/v1/auth/register"),
          QStringLiteral("/v1/auth/refresh")})
        fixture.backend.answer("POST", path, FakeAnswer::text(200, body, "application/json"));
    // This AuthApi talks to the backend directly, outside the providers.
    AuthApi api(fixture.backend.baseUrl());
    QVERIFY_THROWS_EXCEPTION(
        DecodeError, awaitTask(api.login(QStringLiteral("a@b.c"), QStringLiteral("pw"), {})));
    QVERIFY_THROWS_EXCEPTION(DecodeError, awaitTask(api.registerAccount(QStringLiteral("a@b.c"),
                                                                        QStringLiteral("123456"),
                                                                        QStringLiteral("pw"), {})));
    // A renewal answered so fails without a verdict: session and tokens stay.
    AuthNotifier *auth = fixture.providers->authProvider();
    QCOMPARE(awaitTask(auth->refresh()), false);
    QCOMPARE(auth->state().accessToken, QStringLiteral("old"));
    QCOMPARE(fixture.storage.peek(QStringLiteral("velquin_access_token")), QStringLiteral("old"));
    QCOMPARE(fixture.storage.peek(QStringLiteral("velquin_refresh_token")), QStringLiteral("r1"));
    // The malformed renewal reply was still requested once.
    QCOMPARE(fixture.backend.hits("POST", QStringLiteral("/v1/auth/refresh")), 1);
}

void TestAuth::deviceLimitParsing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<DeviceLimit>>("limit");
    QTest::addColumn<QString>("access");
    // A device_limit that is absent, null or not an object gives no limit.
    QTest::newRow("absent") << QByteArray(R"({"access_token":"a"})") << std::optional<DeviceLimit>()
                            << QStringLiteral("a");
    QTest::newRow("null") << QByteArray(R"({"access_token":"a","device_limit":null})")
                          << std::optional<DeviceLimit>() << QStringLiteral("a");
    QTest::newRow("list") << QByteArray(R"({"access_token":"a","device_limit":[]})")
                          << std::optional<DeviceLimit>() << QStringLiteral("a");
    // max_devices of 3.0 reads as 3, and the missing access_token reads as empty.
    QTest::newRow("fraction") << QByteArray(R"({"device_limit":{"max_devices":3.0,"devices":[1]}})")
                              << std::optional<DeviceLimit>(DeviceLimit{3}) << QString();
    // An object without max_devices gives a limit of 0.
    QTest::newRow("no max") << QByteArray(R"({"access_token":"a","device_limit":{}})")
                            << std::optional<DeviceLimit>(DeviceLimit{0}) << QStringLiteral("a");
}

void TestAuth::deviceLimitParsing()
{
    QFETCH(QByteArray, body);
    QFETCH(std::optional<DeviceLimit>, limit);
    QFETCH(QString, access);
    ClientFixture fixture;
    fixture.backend.answer("POST", QStringLiteral("/v1/auth/login"),
                           FakeAnswer::text(200, body, "application/json"));
    AuthApi api(fixture.backend.baseUrl());
    // These device fields must reach the login body unchanged.
    const DeviceMeta device{QStringLiteral("id"), QStringLiteral("Mac"), QStringLiteral("macos"),
                            QStringLiteral("v1.0.0")};
    const AuthTokens tokens =
        awaitTask(api.login(QStringLiteral("a@b.c"), QStringLiteral("pw"), device));
    QCOMPARE(tokens.deviceLimit, limit);
    QCOMPARE(tokens.accessToken, access);
    const QJsonObject sent = fixture.backend.requests().constLast().json();
    QCOMPARE(sent.value(QLatin1String("device")).toObject(), device.toJson());
    // Login sends no bearer header.
    QVERIFY(!fixture.backend.requests().constLast().headers.contains("authorization"));
    // An empty access token is stored and counts as signed out.
    AuthNotifier *auth = fixture.providers->authProvider();
    awaitTask(auth->saveTokens(tokens));
    QCOMPARE(auth->state().isLoggedIn(), !access.isEmpty());
}

void TestAuth::logoutKeepsEmailOnboardingAndDeviceId()
{
    ClientFixture fixture(QStringLiteral("a"), QStringLiteral("r"));
    TokenStore *store = fixture.providers->tokenStoreProvider();
    // The email is saved trimmed: loadLastEmail returns it without the spaces.
    awaitTask(store->saveLastEmail(QStringLiteral("  me@x.y ")));
    awaitTask(store->markOnboarded());
    const QString id = awaitTask(fixture.providers->deviceIdentityProvider()->deviceId());
    AuthNotifier *auth = fixture.providers->authProvider();
    QSignalSpy changed(auth, &AuthNotifier::changed);
    awaitTask(auth->logout());
    // Logout notifies once.
    QCOMPARE(changed.count(), 1);
    // After logout there is no token and nothing is loading.
    QCOMPARE(auth->state(), (AuthState{std::nullopt, false}));
    QCOMPARE(fixture.storage.peek(QStringLiteral("velquin_access_token")), std::nullopt);
    QCOMPARE(fixture.storage.peek(QStringLiteral("velquin_refresh_token")), std::nullopt);
    QCOMPARE(awaitTask(store->loadLastEmail()), QStringLiteral("me@x.y"));
    QVERIFY(awaitTask(store->isOnboarded()));
    // The device id made before logout survives it.
    QCOMPARE(fixture.storage.peek(QStringLiteral("velquin_device_id")), id);
}

void TestAuth::unreadableStorageStartsSignedOut()
{
    InMemorySecureStorage storage;
    awaitTask(storage.write(QStringLiteral("velquin_access_token"), QStringLiteral("a")));
    // Reads fail from here on while the token is still stored.
    storage.failReads = true;
    Platform platform;
    platform.secureStorage = &storage;
    Providers providers(platform);
    AuthNotifier *auth = providers.authProvider();
    // Start-up finishes loading even though its read failed.
    QTRY_VERIFY(!auth->state().loading);
    QVERIFY(!auth->state().isLoggedIn());
    // A failed read leaves the stored token where it was.
    QCOMPARE(storage.peek(QStringLiteral("velquin_access_token")), QStringLiteral("a"));
}

void TestAuth::startFollowsTheStoredNote_data()
{
    QTest::addColumn<std::optional<bool>>("note");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("readsAtStart");
    QTest::addColumn<bool>("signedIn");
    // Start-up skips the storage read only when the note says signed out.
    QTest::newRow("no note, no session") << std::optional<bool>() << QString() << true << false;
    QTest::newRow("no note, a session")
        << std::optional<bool>() << QStringLiteral("a") << true << true;
    QTest::newRow("noted stored") << std::optional<bool>(true) << QStringLiteral("a") << true
                                  << true;
    QTest::newRow("noted signed out") << std::optional<bool>(false) << QString() << false << false;
    // Filled from elsewhere: the confirmation after the first screen finds it.
    QTest::newRow("noted signed out, a session")
        << std::optional<bool>(false) << QStringLiteral("a") << false << true;
}

void TestAuth::startFollowsTheStoredNote()
{
    QFETCH(std::optional<bool>, note);
    QFETCH(QString, stored);
    QFETCH(bool, readsAtStart);
    QFETCH(bool, signedIn);
    TestPlatform test;
    // The row's access token; an empty one means no stored session.
    test.signIn(stored, {});
    if (note)
        test.preferences.values.insert(QStringLiteral("session_stored"), *note);
    Providers providers(test.platform);
    AuthNotifier *auth = providers.authProvider();
    QCOMPARE(test.storage.reads, readsAtStart ? 1 : 0);
    // Without the read, start-up settles at once as signed out and not loading.
    if (!readsAtStart)
        QCOMPARE(auth->state(), (AuthState{std::nullopt, false}));
    // Once, whether or not the start read the storage.
    auth->confirmSignedOut();
    auth->confirmSignedOut();
    QTRY_VERIFY(!auth->state().loading);
    QTRY_COMPARE(auth->state().isLoggedIn(), signedIn);
    // One read in total: either the start-up read or the confirmation's, never both.
    QCOMPARE(test.storage.reads, 1);
    // The note follows what the storage said.
    QCOMPARE(test.preferences.values.value(QStringLiteral("session_stored")), QVariant(signedIn));
}

void TestAuth::savingAndForgettingKeepTheNote()
{
    ClientFixture fixture;
    const auto note = [&] {
        return fixture.test.preferences.values.value(QStringLiteral("session_stored"));
    };
    // A signed-out fixture starts with the note at false.
    QCOMPARE(note(), QVariant(false));
    AuthNotifier *auth = fixture.providers->authProvider();
    awaitTask(auth->saveTokens(AuthTokens{QStringLiteral("a"), QStringLiteral("r"), std::nullopt}));
    QCOMPARE(note(), QVariant(true));
    awaitTask(auth->logout());
    QCOMPARE(note(), QVariant(false));
    // A removal that failed leaves the note at "stored": only a known sign-out
    // skips the keychain at the next start.
    awaitTask(auth->saveTokens(AuthTokens{QStringLiteral("a"), QStringLiteral("r"), std::nullopt}));
    // Writes fail from here, so this logout cannot remove the tokens.
    fixture.storage.failWrites = true;
    awaitTask(auth->logout());
    QCOMPARE(note(), QVariant(true));
}

void TestAuth::aSignInDuringTheConfirmationStands()
{
    HeldStorage storage;
    // Set before the providers start, so the confirmation's read waits on this test's signal.
    storage.gate = this;
    awaitTask(storage.InMemorySecureStorage::write(QStringLiteral("velquin_access_token"),
                                                   QStringLiteral("old")));
    TestPlatform test;
    test.platform.secureStorage = &storage;
    // Noted signed out, start-up skips the read, so only confirmSignedOut reads, through the held
    // storage.
    test.preferences.values.insert(QStringLiteral("session_stored"), false);
    Providers providers(test.platform);
    AuthNotifier *auth = providers.authProvider();
    // Starts the read, which now waits for readReleased.
    auth->confirmSignedOut();
    awaitTask(
        auth->saveTokens(AuthTokens{QStringLiteral("new"), QStringLiteral("r"), std::nullopt}));
    // The keychain answers with what it held before the sign-in: too late.
    emit readReleased();
    // Lets the released read finish and deliver "old".
    drainPostedEvents();
    QCOMPARE(storage.reads, 1);
    // The sign-in made while the read waited wins over the stale value.
    QCOMPARE(auth->state().accessToken, QStringLiteral("new"));
}

void TestAuth::endpointsAcceptTheirSuccessStatuses()
{
    FakeBackend backend;
    // Each endpoint has its own success status: 204 for the code request, 201 for registration.
    backend.answer("POST", QStringLiteral("/v1/auth/code"), FakeAnswer::text(204, {}));
    backend.answer(
        "POST", QStringLiteral("/v1/auth/register"),
        FakeAnswer::json(201, ClientFixture::tokens(QStringLiteral("a"), QStringLiteral("r"))));
    AuthApi api(backend.baseUrl());
    awaitTask(api.sendCode(QStringLiteral("a@b.c")));
    const AuthTokens tokens = awaitTask(api.registerAccount(
        QStringLiteral("a@b.c"), QStringLiteral("123456"), QStringLiteral("pw"), DeviceMeta{}));
    QCOMPARE(tokens.refreshToken, QStringLiteral("r"));
    // The code endpoint does not accept 201, so the same call now throws.
    backend.answer("POST", QStringLiteral("/v1/auth/code"), FakeAnswer::text(201, {}));
    QVERIFY_THROWS_EXCEPTION(AuthApiException, awaitTask(api.sendCode(QStringLiteral("a@b.c"))));
}

QTEST_GUILESS_MAIN(TestAuth)
#include "tst_auth.moc"
