#include "await_task.h"
#include "fake_backend.h"
#include "services/api_client.h"
#include "services/auth_api.h"
#include "services/auth_api_exception.h"
#include "services/connect_api.h"
#include "services/http_transport.h"
#include "services/nodes_api.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

// A loopback server that answers every request with the same raw bytes,
// then closes the connection or holds it open.
class RawServer : public QTcpServer {
public:
    RawServer(QByteArray reply, bool closeAfter)
        : _reply(std::move(reply))
        , _closeAfter(closeAfter)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                _request += socket->readAll();
                if (!_request.contains("\r\n\r\n") || _answered)
                    return;
                _answered = socket;
                socket->write(_reply);
                if (_closeAfter)
                    socket->disconnectFromHost();
            });
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    // True once the whole reply has left for the client.
    bool sent() const { return _answered && _answered->bytesToWrite() == 0; }

private:
    QByteArray _reply;
    bool _closeAfter;
    QByteArray _request;
    QPointer<QTcpSocket> _answered;
};

BearerAuth bearer(const QString &token)
{
    return {[token] { return std::optional(token); },
            []() -> QCoro::Task<bool> { co_return false; }};
}

// How a call through one of the clients ended: the status of its exception,
// or the description of a plain failure.
QString outcome(const std::function<QCoro::Task<>()> &call)
{
    try {
        awaitTask(call());
        return QStringLiteral("success");
    } catch (const AuthApiException &error) {
        return QStringLiteral("status %1").arg(error.statusCode());
    } catch (const ConnectApiException &error) {
        return QStringLiteral("status %1").arg(error.statusCode());
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
}

QCoro::Task<> callThrough(QString client, QString baseUrl)
{
    if (client == QLatin1String("api")) {
        ApiClient api(baseUrl, bearer(QStringLiteral("secret")));
        co_await api.getJson(QStringLiteral("/v1/me"));
    } else if (client == QLatin1String("auth")) {
        AuthApi api(baseUrl);
        co_await api.login(QStringLiteral("a@b.c"), QStringLiteral("password"), DeviceMeta{});
    } else if (client == QLatin1String("connect")) {
        ConnectApi api(baseUrl, bearer(QStringLiteral("secret")));
        co_await api.fetchConfig(QStringLiteral("dev"), QStringLiteral("n-1"), false);
    } else {
        NodesApi api(baseUrl, bearer(QStringLiteral("secret")), 5s);
        co_await api.fetchNodes();
    }
}

} // namespace

class TestHttpTransport : public QObject {
    Q_OBJECT

private slots:
    void redirectsAreNotFollowed_data();
    void redirectsAreNotFollowed();
    void oversizedRepliesAreAborted_data();
    void oversizedRepliesAreAborted();
    void catalogueOfTenThousandNodesFits();
    void incompleteRepliesAreNetworkFailures_data();
    void incompleteRepliesAreNetworkFailures();
    void destroyingTheTransportEndsItsRequests();
};

void TestHttpTransport::redirectsAreNotFollowed_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bearer GET, 302")
        << QStringLiteral("api") << QByteArray("GET") << QStringLiteral("/v1/me") << 302
        << QStringLiteral("status 302");
    QTest::newRow("password POST, 307")
        << QStringLiteral("auth") << QByteArray("POST") << QStringLiteral("/v1/auth/login") << 307
        << QStringLiteral("status 307");
    QTest::newRow("connect POST, 308")
        << QStringLiteral("connect") << QByteArray("POST")
        << QStringLiteral("/v1/nodes/n-1/connect") << 308 << QStringLiteral("status 308");
    QTest::newRow("catalogue GET, 301")
        << QStringLiteral("nodes") << QByteArray("GET") << QStringLiteral("/v1/nodes") << 301
        << QStringLiteral("nodes fetch 301");
}

void TestHttpTransport::redirectsAreNotFollowed()
{
    QFETCH(QString, client);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, expected);
    FakeBackend elsewhere;
    elsewhere.answer(method, path, FakeAnswer::json(200, {}));
    FakeBackend backend;
    FakeAnswer redirect = FakeAnswer::text(status, {});
    redirect.headers.append({"Location", (elsewhere.baseUrl() + path).toUtf8()});
    backend.answer(method, path, redirect);
    QCOMPARE(outcome([&] { return callThrough(client, backend.baseUrl()); }), expected);
    QCOMPARE(backend.hits(method, path), 1);
    QVERIFY(elsewhere.requests().isEmpty());
}

void TestHttpTransport::oversizedRepliesAreAborted_data()
{
    QTest::addColumn<bool>("announced");
    QTest::newRow("length announced") << true;
    QTest::newRow("length unknown") << false;
}

void TestHttpTransport::oversizedRepliesAreAborted()
{
    QFETCH(bool, announced);
    const QByteArray body(HttpTransport::replyLimit + 1, ' ');
    FakeBackend backend;
    backend.answer("GET", QStringLiteral("/v1/me"), FakeAnswer::text(200, body));
    RawServer streaming("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                        "Connection: close\r\n\r\n" +
                            body,
                        true);
    ApiClient api(announced ? backend.baseUrl() : streaming.baseUrl(), bearer({}));
    try {
        awaitTask(api.getJson(QStringLiteral("/v1/me")));
        QFAIL("no exception");
    } catch (const AuthApiException &error) {
        QCOMPARE(error.statusCode(), -1);
        QCOMPARE(error.messageEn(), QStringLiteral("Network error: the reply is larger than "
                                                   "8388608 bytes"));
    }
}

void TestHttpTransport::catalogueOfTenThousandNodesFits()
{
    QJsonArray nodes;
    for (int i = 0; i < 10000; ++i) {
        const QString number = QString::number(i).rightJustified(5, QLatin1Char('0'));
        nodes.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("6f1c2a9e-3b7d-4e51-9a0c-8d2f4b%1a").arg(number)},
            {QStringLiteral("region"), QStringLiteral("JP")},
            {QStringLiteral("name_zh"), QStringLiteral("东京 ") + number},
            {QStringLiteral("name_en"), QStringLiteral("Tokyo ") + number},
            {QStringLiteral("host"), QStringLiteral("node-%1.tokyo.velquin.example").arg(number)},
            {QStringLiteral("port"), 443},
            {QStringLiteral("status"), QStringLiteral("up")}});
    }
    FakeBackend backend;
    backend.answer("GET", QStringLiteral("/v1/nodes"),
                   FakeAnswer::json(200, {{QStringLiteral("nodes"), nodes}}));
    NodesApi api(backend.baseUrl(), bearer(QStringLiteral("t")), 10s);
    QCOMPARE(awaitTask(api.fetchNodes()).size(), 10000);
}

void TestHttpTransport::incompleteRepliesAreNetworkFailures_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("closeAfter");
    const QByteArray headers = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                               "Content-Length: 1000\r\n\r\n";
    QTest::newRow("body cut short") << headers + R"({"outbounds":[)" << true;
    QTest::newRow("client closed after the headers") << headers + R"({"outbounds":[)" << false;
}

void TestHttpTransport::incompleteRepliesAreNetworkFailures()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, closeAfter);
    RawServer server(reply, closeAfter);
    ConnectApi api(server.baseUrl(), bearer(QStringLiteral("t")));
    std::optional<qint64> status;
    const auto fetch = [&]() -> QCoro::Task<> {
        try {
            co_await api.fetchConfig(QStringLiteral("dev"), QStringLiteral("n-1"), false);
            status = 200;
        } catch (const ConnectApiException &error) {
            status = error.statusCode();
        }
    };
    fetch();
    if (!closeAfter) {
        QTRY_VERIFY(server.sent());
        // Lets the client read the headers before it closes.
        QTest::qWait(100);
        api.dispose();
    }
    QTRY_VERIFY(status.has_value());
    QCOMPARE(*status, -1);
}

void TestHttpTransport::destroyingTheTransportEndsItsRequests()
{
    FakeBackend backend;
    FakeAnswer slow = FakeAnswer::json(200, {});
    slow.delay = 5s;
    backend.answer("GET", QStringLiteral("/slow"), slow);
    auto transport = std::make_unique<HttpTransport>();
    QCoro::Task<HttpResponse> request = transport->send(
        "GET", QUrl(backend.baseUrl() + QStringLiteral("/slow")), {}, std::nullopt, 10s);
    QTRY_COMPARE(backend.hits("GET", QStringLiteral("/slow")), 1);
    transport.reset();
    QVERIFY_THROWS_EXCEPTION(TransportError, awaitTask(std::move(request), 2s));
}

QTEST_GUILESS_MAIN(TestHttpTransport)
#include "tst_http_transport.moc"
