/*
 * Tests ApiClient, the HTTP layer under the account and auth calls. It checks the bearer header
 * and JSON content type, and one renewal plus one retry on a 401. It also covers concurrent 401s
 * sharing one renewal, error bodies turned into AuthApiException messages, how success bodies
 * decode, and a timeout reported as a network failure. Requests go to a FakeBackend, whose
 * recorded requests and per-path hit counts the tests inspect.
 */
#include "client_fixture.h"
#include "services/api_client.h"
#include "services/auth_api_exception.h"
#include "util/decode_error.h"

#include <QJsonArray>

using namespace std::chrono_literals;

class TestApiClient : public QObject {
    Q_OBJECT

private slots:
    void bearerHeaderOnlyWithToken_data();
    void bearerHeaderOnlyWithToken();
    void renewsOnceAndRepeatsOnce_data();
    void renewsOnceAndRepeatsOnce();
    void concurrentUnauthorizedShareOneRenewal();
    void errorBodiesGiveMessages_data();
    void errorBodiesGiveMessages();
    void successBodies();
    void slowServerIsNetworkFailure();
};

void TestApiClient::bearerHeaderOnlyWithToken_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QByteArray>("authorization");
    QTest::newRow("signed in") << QStringLiteral("abc") << QByteArray("Bearer abc");
    // An empty token means signed out, and then no authorization header is sent at all.
    QTest::newRow("signed out") << QString() << QByteArray();
}

void TestApiClient::bearerHeaderOnlyWithToken()
{
    QFETCH(QString, token);
    QFETCH(QByteArray, authorization);
    ClientFixture fixture(token);
    fixture.backend.answer("GET", QStringLiteral("/v1/me"), FakeAnswer::json(200, {}));
    awaitTask(fixture.providers->apiClientProvider()->getJson(QStringLiteral("/v1/me")));
    const RecordedRequest request = fixture.backend.requests().constLast();
    QCOMPARE(request.headers.value("authorization"), authorization);
    // The JSON content type is set even on a GET without a body.
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
}

void TestApiClient::renewsOnceAndRepeatsOnce_data()
{
    QTest::addColumn<int>("secondStatus");
    QTest::addColumn<int>("expected");
    QTest::newRow("retry succeeds") << 200 << 200;
    // A retry that still gets 401 ends the call with that status; no second renewal follows.
    QTest::newRow("retry 401 is final") << 401 << 401;
}

void TestApiClient::renewsOnceAndRepeatsOnce()
{
    QFETCH(int, secondStatus);
    QFETCH(int, expected);
    ClientFixture fixture(QStringLiteral("old"), QStringLiteral("r1"));
    // Queued answers are used in order: the 401 first, then the row's status.
    fixture.backend.enqueue("GET", QStringLiteral("/v1/me"), FakeAnswer::json(401, {}));
    fixture.backend.enqueue("GET", QStringLiteral("/v1/me"),
                            FakeAnswer::json(secondStatus, {{QStringLiteral("email"), 1}}));
    fixture.backend.answer(
        "POST", QStringLiteral("/v1/auth/refresh"),
        FakeAnswer::json(200, ClientFixture::tokens(QStringLiteral("new"), QStringLiteral("r2"))));
    // Starts at 200, so a call that returns normally matches the row where the retry succeeds.
    int status = 200;
    try {
        const QJsonObject body =
            awaitTask(fixture.providers->apiClientProvider()->getJson(QStringLiteral("/v1/me")));
        QCOMPARE(body.value(QLatin1String("email")).toInt(), 1);
    } catch (const AuthApiException &error) {
        status = int(error.statusCode());
    }
    QCOMPARE(status, expected);
    // Both rows need exactly one renewal and two GETs.
    QCOMPARE(fixture.backend.hits("POST", QStringLiteral("/v1/auth/refresh")), 1);
    QCOMPARE(fixture.backend.hits("GET", QStringLiteral("/v1/me")), 2);
    QCOMPARE(fixture.backend.requests().constLast().headers.value("authorization"),
             QByteArray("Bearer new"));
    // Request 1 is the renewal, sent between the two GETs with the refresh token the fixture
    // started with.
    QCOMPARE(fixture.backend.requests().at(1).json().value(QLatin1String("refresh_token")),
             QJsonValue(QStringLiteral("r1")));
}

void TestApiClient::concurrentUnauthorizedShareOneRenewal()
{
    ClientFixture fixture(QStringLiteral("old"), QStringLiteral("r1"));
    // One 401 for each of the three concurrent calls, before the standing 200.
    for (int i = 0; i < 3; ++i)
        fixture.backend.enqueue("GET", QStringLiteral("/v1/me"), FakeAnswer::json(401, {}));
    fixture.backend.answer("GET", QStringLiteral("/v1/me"), FakeAnswer::json(200, {}));
    FakeAnswer renewal =
        FakeAnswer::json(200, ClientFixture::tokens(QStringLiteral("new"), QStringLiteral("r2")));
    // The delay keeps the renewal pending while all three 401s arrive, so the later calls must
    // join it.
    renewal.delay = 100ms;
    fixture.backend.answer("POST", QStringLiteral("/v1/auth/refresh"), renewal);

    ApiClient *client = fixture.providers->apiClientProvider();
    int done = 0;
    const auto call = [&]() -> QCoro::Task<> {
        co_await client->getJson(QStringLiteral("/v1/me"));
        ++done;
    };
    // The tasks start without being awaited; QTRY_COMPARE runs the event loop until all three
    // finish.
    call();
    call();
    call();
    QTRY_COMPARE(done, 3);
    QCOMPARE(fixture.backend.hits("POST", QStringLiteral("/v1/auth/refresh")), 1);
    // Six GETs: three rejected with the old token and three retried with the new one, which the
    // header count below confirms.
    QCOMPARE(fixture.backend.hits("GET", QStringLiteral("/v1/me")), 6);
    int renewed = 0;
    for (const RecordedRequest &request : fixture.backend.requests())
        renewed += request.headers.value("authorization") == "Bearer new" ? 1 : 0;
    QCOMPARE(renewed, 3);
}

void TestApiClient::errorBodiesGiveMessages_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("messageZh");
    QTest::addColumn<QString>("messageEn");
    // The fallback texts carry the status when the body gives no usable message.
    const QString defaultZh = QStringLiteral("操作失败 (HTTP 422)");
    const QString defaultEn = QStringLiteral("Request failed (HTTP 422)");
    QTest::newRow("both texts") << QByteArray("application/json")
                                << QByteArray(R"({"message_zh":"错了","message_en":"Wrong"})")
                                << QStringLiteral("错了") << QStringLiteral("Wrong");
    // A field of the wrong type falls back on its own, leaving the other language's text in place.
    QTest::newRow("english is a number")
        << QByteArray("application/json") << QByteArray(R"({"message_zh":"错了","message_en":5})")
        << QStringLiteral("错了") << defaultEn;
    // When message_zh has the wrong type, message_en is not used either, so both fall back.
    QTest::newRow("chinese of wrong type stops")
        << QByteArray("application/json") << QByteArray(R"({"message_zh":[],"message_en":"Wrong"})")
        << defaultZh << defaultEn;
    // Bodies that are not JSON give both fallbacks.
    QTest::newRow("plain text") << QByteArray("text/plain") << QByteArray("oops") << defaultZh
                                << defaultEn;
    QTest::newRow("html") << QByteArray("text/html") << QByteArray("<html><body>502</body></html>")
                          << defaultZh << defaultEn;
}

void TestApiClient::errorBodiesGiveMessages()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, messageZh);
    QFETCH(QString, messageEn);
    ClientFixture fixture(QStringLiteral("t"));
    fixture.backend.answer("POST", QStringLiteral("/v1/x"),
                           FakeAnswer::text(422, body, contentType));
    try {
        awaitTask(fixture.providers->apiClientProvider()->postJson(QStringLiteral("/v1/x")));
        QFAIL("no exception");
    } catch (const AuthApiException &error) {
        QCOMPARE(error.statusCode(), 422);
        QCOMPARE(error.messageZh(), messageZh);
        QCOMPARE(error.messageEn(), messageEn);
        // toString combines the status with the Chinese message.
        QCOMPARE(error.toString(), QStringLiteral("AuthApiException(422): ") + messageZh);
    }
}

void TestApiClient::successBodies()
{
    ClientFixture fixture(QStringLiteral("t"));
    ApiClient *client = fixture.providers->apiClientProvider();
    fixture.backend.answer("GET", QStringLiteral("/empty"), FakeAnswer::text(204, {}));
    // A 204 without a body gives an empty object.
    QCOMPARE(awaitTask(client->getJson(QStringLiteral("/empty"))), QJsonObject());
    fixture.backend.answer("GET", QStringLiteral("/list"),
                           FakeAnswer::text(200, "[1,2]", "application/json"));
    // A JSON array where an object is expected is a decode error, not an empty object.
    QVERIFY_THROWS_EXCEPTION(DecodeError, awaitTask(client->getJson(QStringLiteral("/list"))));
    fixture.backend.answer("DELETE", QStringLiteral("/gone"), FakeAnswer::text(200, "not json"));
    // del does not decode the body, so a non-JSON reply to a DELETE still succeeds.
    awaitTask(client->del(QStringLiteral("/gone")));
    QCOMPARE(fixture.backend.requests().constLast().method, QByteArray("DELETE"));
}

void TestApiClient::slowServerIsNetworkFailure()
{
    FakeBackend backend;
    FakeAnswer slow = FakeAnswer::json(200, {});
    slow.delay = 15s;
    // The limit is scaled down from 15 s to 50 ms.
    backend.answer("GET", QStringLiteral("/slow"), slow);
    // With no token and a renewal that always fails, only the 50 ms timeout can end this call.
    ApiClient client(backend.baseUrl(),
                     {[] { return std::nullopt; }, []() -> QCoro::Task<bool> { co_return false; }},
                     50ms);
    try {
        awaitTask(client.getJson(QStringLiteral("/slow")));
        QFAIL("no exception");
    } catch (const AuthApiException &error) {
        // Status -1 marks a failure that produced no HTTP reply.
        QCOMPARE(error.statusCode(), -1);
        QCOMPARE(error.messageZh(), QStringLiteral("网络请求失败，请检查连接后重试"));
        QVERIFY(error.messageEn().startsWith(QLatin1String("Network error: ")));
    }
}

QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
