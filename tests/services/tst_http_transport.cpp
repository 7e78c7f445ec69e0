/*
 * Tests the HTTP layer shared by the API clients. Redirects must come back as the redirect status
 * and never be followed. Replies over HttpTransport::replyLimit must fail as network errors
 * whether or not their length is announced, without the body being held in memory. A catalogue of
 * ten thousand nodes must still fit, truncated replies must fail, and destroying a transport must
 * end its pending requests. RawServer sends fixed raw bytes from the test's event loop,
 * FloodServer streams a huge body from its own thread, and outcome() with callThrough() turns a
 * call through a named client into comparable text.
 */
#include "await_task.h"
#include "fake_backend.h"
#include "services/api_client.h"
#include "services/auth_api.h"
#include "services/auth_api_exception.h"
#include "services/connect_api.h"
#include "services/http_transport.h"
#include "services/nodes_api.h"

#include <QFile>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <arpa/inet.h>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A loopback server that answers every request with the same raw bytes,
// then closes the connection or holds it open.
class RawServer : public QTcpServer {
public:
    // Listens on a kernel-chosen loopback port; request bytes accumulate until the blank line
    // ending the headers appears, and only the first socket to complete one is answered.
    RawServer(QByteArray reply, bool closeAfter)
        : _reply(std::move(reply))
        , _closeAfter(closeAfter)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                _request += socket->readAll();
                // Bytes from every connection go into the one _request buffer, so each server
                // serves a single request per test.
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

// A loopback server on a thread of its own that answers one request with a
// body of total bytes as fast as the socket takes them, whatever the client's
// event loop is doing: as a backend on another machine would.
class FloodServer {
public:
    FloodServer(qint64 total, bool announced)
    {
        _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        // On any failure to bind, listen or read back the port, no thread starts and _port stays
        // 0.
        if (::bind(_listener, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
            ::listen(_listener, 1) != 0 ||
            ::getsockname(_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        // Binding to port 0 lets the kernel choose; getsockname reads the chosen port back into
        // address.
        _port = ntohs(address.sin_port);
        _thread = std::thread([this, total, announced] { _serve(total, announced); });
    }
    // The listener is shut down before the join so that a thread still blocked in accept() can
    // return; when no thread started, joinable() is false and only the close runs.
    ~FloodServer()
    {
        ::shutdown(_listener, SHUT_RDWR);
        if (_thread.joinable())
            _thread.join();
        ::close(_listener);
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }

private:
    void _serve(qint64 total, bool announced)
    {
        // One connection is served, after which the thread ends.
        const int peer = ::accept(_listener, nullptr, nullptr);
        if (peer < 0)
            return;
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t got = ::read(peer, buffer, sizeof buffer);
            if (got <= 0)
                break;
            request.append(buffer, got);
        }
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        // An announced reply carries Content-Length; otherwise Connection: close means the client
        // finds the end only when the socket closes.
        head += announced ? "Content-Length: " + QByteArray::number(total) + "\r\n"
                          : QByteArray("Connection: close\r\n");
        head += "\r\n";
        // The body goes out in 1 MiB chunks of spaces; send may take fewer bytes than asked, so
        // left drops by what was actually sent.
        const QByteArray chunk(1024 * 1024, ' ');
        // MSG_NOSIGNAL turns a write to a socket the client has aborted into an error return
        // instead of a SIGPIPE that would end the test process; the loop then stops.
        bool open = ::send(peer, head.constData(), size_t(head.size()), MSG_NOSIGNAL) > 0;
        for (qint64 left = total; open && left > 0;) {
            const ssize_t sent = ::send(peer, chunk.constData(),
                                        size_t(std::min<qint64>(left, chunk.size())), MSG_NOSIGNAL);
            open = sent > 0;
            left -= open ? sent : 0;
        }
        ::close(peer);
    }

    int _listener = -1;
    quint16 _port = 0;
    std::thread _thread;
};

// A line of this process's status in bytes ("VmRSS", "VmHWM").
qint64 statusBytes(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

BearerAuth bearer(const QString &token)
{
    return {[token] { return std::optional(token); },
            []() -> QCoro::Task<bool> { co_return false; }};
}

// How a call through one of the clients ended: the status of its exception,
// or the description of a plain failure.
QString outcome(const std::function<QCoro::Task<>()> &call)
{
    // The two client exception types are caught ahead of std::exception, so their status is
    // reported whenever one is thrown.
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

// The strings are taken by value because a coroutine keeps its parameters in its frame, where
// references could outlive the caller's temporaries.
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
        // Any other client name selects NodesApi; its 301 failure reaches the std::exception
        // branch and is compared as the text "nodes fetch 301".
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
    void oversizedReplyStaysOutOfMemory_data();
    void oversizedReplyStaysOutOfMemory();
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
    // The redirect points at a second live backend serving the same path, so a followed redirect
    // would show up as a request recorded there.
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
    // The body is one byte over the limit, which the expected message gives as 8388608 bytes, 8
    // MiB.
    const QByteArray body(HttpTransport::replyLimit + 1, ' ');
    FakeBackend backend;
    backend.answer("GET", QStringLiteral("/v1/me"), FakeAnswer::text(200, body));
    RawServer streaming("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                        "Connection: close\r\n\r\n" +
                            body,
                        true);
    // The announced case uses the fake backend's reply; the unknown case uses RawServer, whose
    // Connection: close reply has no Content-Length, so the size shows only while reading.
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

void TestHttpTransport::oversizedReplyStaysOutOfMemory_data()
{
    QTest::addColumn<bool>("announced");
    QTest::newRow("length announced") << true;
    QTest::newRow("length unknown") << false;
}

void TestHttpTransport::oversizedReplyStaysOutOfMemory()
{
    QFETCH(bool, announced);
#ifndef Q_OS_LINUX
    QSKIP("the peak of the process's memory is read from /proc");
#endif
#ifdef __SANITIZE_ADDRESS__
    QSKIP("the address sanitizer holds freed memory back, so the peak says nothing here");
#endif
    // 256 MiB, 32 times the limit, streamed from another thread so data keeps arriving while the
    // test thread sleeps.
    FloodServer server(256 * 1024 * 1024, announced);
    ApiClient api(server.baseUrl(), bearer({}));
    // The peak starts again from what the process holds now.
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    // Where writing to clear_refs is refused, the growth cannot be measured and the test is
    // skipped.
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        QSKIP("the peak of the process's memory cannot be reset here");
    reset.close();
    const qint64 before = statusBytes("VmRSS");
    QVERIFY(before > 0);
    try {
        QCoro::Task<QJsonObject> request = api.getJson(QStringLiteral("/v1/me"));
        // A busy user interface: meanwhile Qt's network thread reads on.
        QThread::msleep(500);
        awaitTask(std::move(request), 60s);
        QFAIL("no exception");
    } catch (const AuthApiException &error) {
        QCOMPARE(error.statusCode(), -1);
        QVERIFY2(error.messageEn().contains(QStringLiteral("larger than")),
                 qPrintable(error.messageEn()));
    }
    // VmHWM is the peak since the reset, so subtracting the resident size read at the reset gives
    // how far memory rose during the request.
    const qint64 grown = statusBytes("VmHWM") - before;
    // Three times the limit: the peak is the whole process's, and on a busy
    // machine Qt's other threads add to it; unbounded reading of the 256 MiB
    // reply peaked at over 100 MiB.
    const qint64 allowed = 3 * HttpTransport::replyLimit;
    // With the 8 MiB limit the bound is 24 MiB; the failure message prints the growth in MiB to
    // one decimal place.
    QVERIFY2(grown < allowed, qPrintable(QStringLiteral("the peak grew by %1 MiB")
                                             .arg(double(grown) / (1024 * 1024), 0, 'f', 1)));
}

void TestHttpTransport::catalogueOfTenThousandNodesFits()
{
    QJsonArray nodes;
    for (int i = 0; i < 10000; ++i) {
        // rightJustified pads each index to five digits, 42 becoming "00042", so every id, name
        // and host is distinct and of equal length.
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
    // All 10000 entries come back, so a catalogue of this size stays under the reply limit and
    // parses whole.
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
    // fetch() is not awaited: the coroutine runs to its first suspension and stores the status in
    // the captured optional when it ends.
    fetch();
    // When the server holds the connection open, the client is disposed once the reply has been
    // fully sent, and that must end the request as a network failure.
    if (!closeAfter) {
        QTRY_VERIFY(server.sent());
        // Lets the client read the headers before it closes.
        QTest::qWait(100);
        api.dispose();
    }
    QTRY_VERIFY(status.has_value());
    // Both ways the request ends with status -1, the network-failure status, not the -2 of a body
    // that fails to parse.
    QCOMPARE(*status, -1);
}

void TestHttpTransport::destroyingTheTransportEndsItsRequests()
{
    FakeBackend backend;
    FakeAnswer slow = FakeAnswer::json(200, {});
    slow.delay = 5s;
    backend.answer("GET", QStringLiteral("/slow"), slow);
    auto transport = std::make_unique<HttpTransport>();
    // The request is sent with no extra headers, no body and a 10-second bound, and is only
    // awaited after the transport is gone.
    QCoro::Task<HttpResponse> request = transport->send(
        "GET", QUrl(backend.baseUrl() + QStringLiteral("/slow")), {}, std::nullopt, 10s);
    // Waiting for the hit makes sure the request has reached the backend before the transport is
    // destroyed.
    QTRY_COMPARE(backend.hits("GET", QStringLiteral("/slow")), 1);
    transport.reset();
    // The pending task must fail with TransportError within 2 s, well before the answer delayed by
    // 5 seconds would arrive.
    QVERIFY_THROWS_EXCEPTION(TransportError, awaitTask(std::move(request), 2s));
}

QTEST_GUILESS_MAIN(TestHttpTransport)
#include "tst_http_transport.moc"
