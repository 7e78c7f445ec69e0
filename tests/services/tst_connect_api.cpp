/*
 * Exercises ConnectApi against a FakeBackend that records each request and answers from preset
 * replies. It covers the connect request's path, query, bearer header and JSON body, which success
 * bodies pass through unchanged, and how error replies become ConnectApiException fields. It also
 * covers how timeouts, disposal and token renewal behave. Every case builds the client from the
 * fake's base URL and a BearerAuth pair: a function returning the current token and a coroutine
 * asked to renew it.
 */
#include "await_task.h"
#include "fake_backend.h"
#include "services/connect_api.h"

#include <QTest>
#include <limits>

using namespace std::chrono_literals;

namespace {

const QString connectPath = QStringLiteral("/v1/nodes/n-1/connect");
const QString disconnectPath = QStringLiteral("/v1/nodes/n-1/disconnect");

// A fixed token, never renewed.
BearerAuth token(const QString &value)
{
    // The renewal coroutine reports false, so in tests using this helper a 401 reply is never
    // retried with a new token.
    return {[value] { return std::optional(value); },
            []() -> QCoro::Task<bool> { co_return false; }};
}

} // namespace

class TestConnectApi : public QObject {
    Q_OBJECT

private slots:
    void requestShape_data();
    void requestShape();
    void successBodies_data();
    void successBodies();
    void errorReplies_data();
    void errorReplies();
    void networkFailure();
    void disconnectSwallowsFailures();
    void requestsCarryTheTokenOfTheMoment();
};

void TestConnectApi::requestShape_data()
{
    QTest::addColumn<bool>("splitCn");
    QTest::addColumn<QString>("query");
    // Smart routing adds split_cn=1 to the connect request's query; without it the expected query
    // is empty.
    QTest::newRow("smart routing") << true << QStringLiteral("split_cn=1");
    QTest::newRow("plain") << false << QString();
}

void TestConnectApi::requestShape()
{
    QFETCH(bool, splitCn);
    QFETCH(QString, query);
    FakeBackend backend;
    backend.answer("POST", connectPath, FakeAnswer::text(200, "{}", "application/json"));
    ConnectApi api(backend.baseUrl(), token(QStringLiteral("tok")));
    QCOMPARE(awaitTask(api.fetchConfig(QStringLiteral("dev"), QStringLiteral("n-1"), splitCn)),
             QStringLiteral("{}"));
    const RecordedRequest request = backend.requests().constLast();
    QCOMPARE(request.query.toString(), query);
    QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer tok"));
    QCOMPARE(request.json(), (QJsonObject{{QStringLiteral("device_id"), QStringLiteral("dev")}}));
    // A node id from the catalogue cannot change the path.
    awaitTask(api.disconnect(QStringLiteral("dev"), QStringLiteral("../x")));
    // The slash in "../x" is percent-encoded as %2F, so the id stays one path segment between
    // nodes and disconnect.
    QCOMPARE(backend.requests().constLast().path, QStringLiteral("/v1/nodes/..%2Fx/disconnect"));
}

void TestConnectApi::successBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    // Status 0 marks a body that must come back unchanged; -2 is the status code expected on the
    // exception for a body that is not JSON.
    QTest::addColumn<qint64>("status");
    QTest::newRow("json passes unchanged")
        << QByteArray("{ \"outbounds\": [1, 2] }\n") << qint64(0);
    // Any JSON value passes, not only objects: a bare number, string or null is returned as sent.
    QTest::newRow("bare number") << QByteArray("42") << qint64(0);
    QTest::newRow("bare text") << QByteArray("\"abc\"") << qint64(0);
    QTest::newRow("null") << QByteArray("null") << qint64(0);
    // An empty body and an HTML error page both fail to parse and raise the invalid-config
    // exception.
    QTest::newRow("empty") << QByteArray() << qint64(-2);
    QTest::newRow("html") << QByteArray("<html>bad gateway</html>") << qint64(-2);
}

void TestConnectApi::successBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(qint64, status);
    FakeBackend backend;
    backend.answer("POST", connectPath, FakeAnswer::text(200, body, "application/json"));
    ConnectApi api(backend.baseUrl(), token(QStringLiteral("tok")));
    try {
        // The returned text is compared byte for byte, so the spacing and trailing newline of the
        // first row must survive.
        QCOMPARE(awaitTask(api.fetchConfig({}, QStringLiteral("n-1"), false)).toUtf8(), body);
        QCOMPARE(status, 0);
    } catch (const ConnectApiException &error) {
        QCOMPARE(error.statusCode(), status);
        QCOMPARE(error.messageEn(), QStringLiteral("Invalid config JSON received from server"));
    }
}

void TestConnectApi::errorReplies_data()
{
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<QString>>("code");
    QTest::addColumn<std::optional<qint64>>("maxDevices");
    QTest::addColumn<QString>("messageZh");
    QTest::addColumn<QString>("messageEn");
    QTest::newRow("device limit")
        << 403
        << QByteArray(
               R"({"code":"DEVICE_LIMIT_EXCEEDED","max_devices":3,"message_zh":"满了","message_en":"Full"})")
        << std::optional<QString>(QStringLiteral("DEVICE_LIMIT_EXCEEDED"))
        << std::optional<qint64>(3) << QStringLiteral("满了") << QStringLiteral("Full");
    QTest::newRow("plain text 500")
        << 500 << QByteArray("boom") << std::optional<QString>() << std::optional<qint64>()
        << QStringLiteral("节点连接失败 (HTTP 500)") << QStringLiteral("Connect failed (HTTP 500)");
    // A max_devices given as a string is not read as a number: maxDevices stays empty and the
    // reply's message_zh is dropped for the generic HTTP 403 texts, though the code is kept.
    QTest::newRow("max devices as text")
        << 403
        << QByteArray(R"({"code":"DEVICE_LIMIT_EXCEEDED","max_devices":"3","message_zh":"满了"})")
        << std::optional<QString>(QStringLiteral("DEVICE_LIMIT_EXCEEDED"))
        << std::optional<qint64>() << QStringLiteral("节点连接失败 (HTTP 403)")
        << QStringLiteral("Connect failed (HTTP 403)");
    // 1e19 exceeds the largest qint64, about 9.22e18, so the expected maxDevices is clamped to
    // that maximum rather than dropped; with no messages in the body the generic texts apply.
    QTest::newRow("device limit beyond 64 bits")
        << 403 << QByteArray(R"({"code":"DEVICE_LIMIT_EXCEEDED","max_devices":1e19})")
        << std::optional<QString>(QStringLiteral("DEVICE_LIMIT_EXCEEDED"))
        << std::optional<qint64>(std::numeric_limits<qint64>::max())
        << QStringLiteral("节点连接失败 (HTTP 403)") << QStringLiteral("Connect failed (HTTP 403)");
    // With renewal refusing, a 401 is reported like any other status, with the generic texts.
    QTest::newRow("401 is ordinary")
        << 401 << QByteArray("{}") << std::optional<QString>() << std::optional<qint64>()
        << QStringLiteral("节点连接失败 (HTTP 401)") << QStringLiteral("Connect failed (HTTP 401)");
}

void TestConnectApi::errorReplies()
{
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, body);
    QFETCH(std::optional<QString>, code);
    QFETCH(std::optional<qint64>, maxDevices);
    QFETCH(QString, messageZh);
    QFETCH(QString, messageEn);
    FakeBackend backend;
    backend.answer("POST", connectPath, FakeAnswer::text(httpStatus, body, "application/json"));
    ConnectApi api(backend.baseUrl(), token(QStringLiteral("tok")));
    try {
        awaitTask(api.fetchConfig({}, QStringLiteral("n-1"), false));
        QFAIL("no exception");
    } catch (const ConnectApiException &error) {
        QCOMPARE(error.statusCode(), httpStatus);
        QCOMPARE(error.code(), code);
        QCOMPARE(error.maxDevices(), maxDevices);
        QCOMPARE(error.messageZh(), messageZh);
        QCOMPARE(error.messageEn(), messageEn);
        // toString() adds "/code" only when a code exists, e.g.
        // "ConnectApiException(403/DEVICE_LIMIT_EXCEEDED): 满了" for the first row but
        // "ConnectApiException(500): 节点连接失败 (HTTP 500)" for the second.
        const QString codePart = code ? QStringLiteral("/") + *code : QString();
        QCOMPARE(error.toString(), QStringLiteral("ConnectApiException(%1%2): %3")
                                       .arg(httpStatus)
                                       .arg(codePart, messageZh));
    }
}

void TestConnectApi::networkFailure()
{
    FakeBackend backend;
    FakeAnswer slow = FakeAnswer::json(200, {});
    slow.delay = 15s;
    backend.answer("POST", connectPath, slow);
    // The two 50 ms durations passed here bound the wait, so the answer delayed by 15 seconds ends
    // as a network error with status -1.
    ConnectApi api(backend.baseUrl(), token(QStringLiteral("tok")), {50ms, 50ms});
    try {
        awaitTask(api.fetchConfig({}, QStringLiteral("n-1"), false));
        QFAIL("no exception");
    } catch (const ConnectApiException &error) {
        QCOMPARE(error.statusCode(), -1);
        QVERIFY(error.messageEn().startsWith(QLatin1String("Network error: ")));
    }
    // With the fake stopped nothing listens, and the call must still end in a ConnectApiException.
    backend.stop();
    QVERIFY_THROWS_EXCEPTION(ConnectApiException,
                             awaitTask(api.fetchConfig({}, QStringLiteral("n-1"), false)));
}

void TestConnectApi::disconnectSwallowsFailures()
{
    FakeBackend backend;
    FakeAnswer slow = FakeAnswer::json(500, {});
    slow.delay = 5s;
    backend.answer("POST", disconnectPath, slow);
    ConnectApi api(backend.baseUrl(), token(QStringLiteral("tok")), {50ms, 50ms});
    // The 500 reply arrives only after 5 s, far past the 50 ms durations, yet disconnect returns
    // without throwing.
    awaitTask(api.disconnect({}, QStringLiteral("n-1")));
    // After dispose(), disconnect sends nothing: the hit count stays at the one request made
    // before it.
    api.dispose();
    awaitTask(api.disconnect({}, QStringLiteral("n-1")));
    QCOMPARE(backend.hits("POST", disconnectPath), 1);
}

void TestConnectApi::requestsCarryTheTokenOfTheMoment()
{
    FakeBackend backend;
    backend.answer("POST", connectPath, FakeAnswer::text(200, "{}", "application/json"));
    backend.answer("POST", disconnectPath, FakeAnswer::json(200, {}));
    QString current = QStringLiteral("t1");
    int renewals = 0;
    ConnectApi api(
        backend.baseUrl(),
        {[&current] { return current.isEmpty() ? std::nullopt : std::optional(current); },
         [&]() -> QCoro::Task<bool> {
             ++renewals;
             current = QStringLiteral("t2");
             co_return true;
         }});
    const auto lastToken = [&backend] {
        return backend.requests().constLast().headers.value("authorization");
    };
    awaitTask(api.fetchConfig({}, QStringLiteral("n-1"), false));
    QCOMPARE(lastToken(), QByteArray("Bearer t1"));

    // The session outlived the token: one renewal, one more request.
    backend.enqueue("POST", disconnectPath, FakeAnswer::json(401, {}));
    awaitTask(api.disconnect({}, QStringLiteral("n-1")));
    QCOMPARE(renewals, 1);
    QCOMPARE(backend.hits("POST", disconnectPath), 2);
    QCOMPARE(lastToken(), QByteArray("Bearer t2"));

    // Signed out: the backend still hears that the device left.
    current.clear();
    awaitTask(api.disconnect({}, QStringLiteral("n-1")));
    QCOMPARE(lastToken(), QByteArray("Bearer t2"));
    // With no token available, no renewal is attempted and the count stays at one.
    QCOMPARE(renewals, 1);
}

QTEST_GUILESS_MAIN(TestConnectApi)
#include "tst_connect_api.moc"
