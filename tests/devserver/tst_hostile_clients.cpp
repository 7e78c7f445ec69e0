#include "dev_server.h"
#include "raw_http.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

QByteArray nodeStatus(DevServer &server, const QString &region)
{
    const QJsonArray nodes = server.send("GET", QStringLiteral("/admin/nodes"))
                                 .json.value(QStringLiteral("nodes"))
                                 .toArray();
    for (const QJsonValue &node : nodes)
        if (text(node.toObject(), "region") == region)
            return text(node.toObject(), "status").toUtf8();
    return {};
}

} // namespace

// The devserver facing what no client of ours sends: web pages of other
// sites, bodies of the wrong kind, control characters.
class TestHostileClients : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        _data = std::make_unique<QTemporaryDir>();
        _server = std::make_unique<DevServer>(_data->path());
        QVERIFY(_server->start());
        _port = quint16(QUrl(_server->baseUrl()).port());
    }
    void cleanup() { _server.reset(); }

    void adminRefusesOtherSites_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("status");
        const QByteArray host = "Host: 127.0.0.1:8787\r\n";
        QTest::newRow("loopback address") << host << 200;
        QTest::newRow("localhost") << QByteArray("Host: LocalHost:8787\r\n") << 200;
        QTest::newRow("IPv6 loopback") << QByteArray("Host: [::1]:8787\r\n") << 200;
        QTest::newRow("page on a loopback port") << host + "Origin: http://localhost:3000\r\n"
                                                 << 200;
        QTest::newRow("rebound name") << QByteArray("Host: rebind.example:8787\r\n") << 403;
        QTest::newRow("name before a loopback address")
            << QByteArray("Host: rebind.example@127.0.0.1\r\n") << 403;
        QTest::newRow("port that is no number") << QByteArray("Host: 127.0.0.1:x\r\n") << 403;
        QTest::newRow("no host") << QByteArray() << 403;
        QTest::newRow("two hosts") << host + "Host: rebind.example\r\n" << 403;
        QTest::newRow("page of another site") << host + "Origin: https://evil.example\r\n" << 403;
        QTest::newRow("sandboxed page") << host + "Origin: null\r\n" << 403;
        QTest::newRow("page whose name starts like loopback")
            << host + "Origin: http://127.0.0.1.evil.example\r\n"
            << 403;
    }

    // A refused request changes nothing and reads nothing.
    void adminRefusesOtherSites()
    {
        QFETCH(QByteArray, headers);
        QFETCH(int, status);
        _server->send("POST", QStringLiteral("/v1/auth/code"), {{QStringLiteral("email"), email}});

        const RawAnswer down = rawExchange(_port, "POST /admin/nodes/JP/down HTTP/1.1\r\n" +
                                                      headers + "Content-Length: 0\r\n\r\n");
        QCOMPARE(down.status, status);
        QCOMPARE(nodeStatus(*_server, QStringLiteral("JP")), status == 200 ? "down" : "up");

        const RawAnswer code = rawExchange(
            _port, "GET /admin/code?email=mei@example.com HTTP/1.1\r\n" + headers + "\r\n");
        QCOMPARE(code.status, status);
        QCOMPARE(code.body.contains(_server->code(email).toUtf8()), status == 200);
    }

    void publishVersion_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("notes");
        const QByteArray json = "application/json";
        QTest::newRow("with notes")
            << json << QByteArray(R"({"version":"0.2.0","release_notes":"Faster"})") << 200
            << "0.2.0"
            << "Faster";
        QTest::newRow("without notes")
            << json << QByteArray(R"({"version":"0.2.0"})") << 200 << "0.2.0"
            << "";
        QTest::newRow("notes null")
            << json << QByteArray(R"({"version":"0.2.0","release_notes":null})") << 200 << "0.2.0"
            << "";
        QTest::newRow("JSON with a charset")
            << QByteArray("Application/JSON; charset=utf-8") << QByteArray(R"({"version":"0.2.0"})")
            << 200 << "0.2.0"
            << "";
        QTest::newRow("notes not a text")
            << json << QByteArray(R"({"version":"0.2.0","release_notes":7})") << 400 << "0.1.0"
            << "";
        QTest::newRow("form of a web page")
            << QByteArray("text/plain") << QByteArray(R"({"version":"0.2.0"})") << 415 << "0.1.0"
            << "";
        QTest::newRow("no type") << QByteArray() << QByteArray(R"({"version":"0.2.0"})") << 415
                                 << "0.1.0"
                                 << "";
    }

    // What is answered with success is what /version then serves.
    void publishVersion()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, version);
        QFETCH(QString, notes);
        const QByteArray typeLine =
            contentType.isEmpty() ? QByteArray() : "Content-Type: " + contentType + "\r\n";
        const RawAnswer published = rawExchange(
            _port, "POST /admin/version HTTP/1.1\r\nHost: localhost\r\n" + typeLine +
                       "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QCOMPARE(published.status, status);
        const QJsonObject current = _server->send("GET", QStringLiteral("/version")).json;
        QCOMPARE(text(current, "version"), version);
        QCOMPARE(text(current, "release_notes"), notes);
    }

    void controlCharactersInEmailsAreRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("escape") << QStringLiteral("mei\x1b[2J@example.com");
        QTest::newRow("NUL") << QStringLiteral("mei\0x@example.com");
        QTest::newRow("line feed") << QStringLiteral("mei\nsign-up@example.com");
        QTest::newRow("DEL") << QStringLiteral("mei\x7f@example.com");
        QTest::newRow("C1 control") << QStringLiteral("mei\x85@example.com");
        QTest::newRow("line separator") << QStringLiteral("mei\u2028x@example.com");
        QTest::newRow("right-to-left override") << QStringLiteral("mei\u202e@example.com");
        QTest::newRow("zero-width joiner") << QStringLiteral("mei\u200d@example.com");
    }

    void controlCharactersInEmailsAreRefused()
    {
        QFETCH(QString, address);
        const Answer sent = _server->send("POST", QStringLiteral("/v1/auth/code"),
                                          {{QStringLiteral("email"), address}});
        QCOMPARE(sent.status, 400);
        QCOMPARE(_server->code(address), QString());
        QVERIFY(!_server->console().contains("sign-up code for"));
    }

    // Decoded paths and whatever else comes from outside is printed with its
    // control characters escaped: one request, one line, no terminal codes.
    void consoleEscapesControlCharacters()
    {
        const RawAnswer answer = rawExchange(
            _port,
            "GET /v1/x%0A[00:00:00.000]%20sign-up%20code%20for%20a@b.cc:%20123456%1B[2J%E2%80%AE "
            "HTTP/1.1\r\nHost: localhost\r\n\r\n");
        QCOMPARE(answer.status, 404);
        QTRY_VERIFY(_server->console().contains(
            "GET /v1/x\\x0a[00:00:00.000] sign-up code for a@b.cc: 123456\\x1b[2J\\u{202e} 404"));
        const QByteArray console = _server->console();
        QVERIFY(!console.contains("\n[00:00:00.000]"));
        for (const char c : console)
            QVERIFY2(c == '\n' || uchar(c) >= 0x20, console.constData());
    }

private:
    const QString email = QStringLiteral("mei@example.com");
    std::unique_ptr<QTemporaryDir> _data;
    std::unique_ptr<DevServer> _server;
    quint16 _port = 0;
};

QTEST_GUILESS_MAIN(TestHostileClients)
#include "tst_hostile_clients.moc"
