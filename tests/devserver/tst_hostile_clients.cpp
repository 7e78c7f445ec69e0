/*
 * Faces the development server with requests no ordinary client makes. Most are written as raw
 * bytes through the raw HTTP helpers: forged Host and Origin headers, wrong content types, control
 * characters, oversized or endless bodies, stalled connections, too few file descriptors and a
 * burst of logins. Each test gets a new server and directory from init, and _port is read from its
 * base URL for the raw connections. cpuTicks reads the server process's CPU time from /proc, and
 * nodeStatus reads a node's status through an ordinary admin request, so the effects of a raw
 * request can be checked independently.
 */
#include "dev_server.h"
#include "raw_http.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <unistd.h>

namespace {

// User and system CPU time of a process so far, in clock ticks.
qint64 cpuTicks(qint64 pid)
{
    // Returns -1 when the stat file cannot be opened, for example once the process is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // Splits after the ')' that closes the process name. Field n of stat then sits at index n-2,
    // so utime (field 14) is index 12 and stime (field 15) is index 13; a missing field reads as
    // 0.
    const QList<QByteArray> fields = stat.readAll().split(')').value(1).split(' ');
    return fields.value(12).toLongLong() + fields.value(13).toLongLong();
}

// Returns the status of the first node in the given region, or an empty array when there is none.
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
        // Raw connections need the server's actual port, which is read from its base URL.
        _port = quint16(QUrl(_server->baseUrl()).port());
    }
    void cleanup() { _server.reset(); }

    void adminRefusesOtherSites_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("status");
        // The port 8787 is written as it stands whatever _port is; in these rows, whether the
        // request is accepted depends on the host name and the shape of the port, not on whether
        // the port matches.
        const QByteArray host = "Host: 127.0.0.1:8787\r\n";
        QTest::newRow("loopback address") << host << 200;
        QTest::newRow("localhost") << QByteArray("Host: LocalHost:8787\r\n") << 200;
        QTest::newRow("IPv6 loopback") << QByteArray("Host: [::1]:8787\r\n") << 200;
        // A page served from a loopback origin on another port is still accepted.
        QTest::newRow("page on a loopback port") << host + "Origin: http://localhost:3000\r\n"
                                                 << 200;
        QTest::newRow("rebound name") << QByteArray("Host: rebind.example:8787\r\n") << 403;
        // Host names that are not loopback are refused, however the loopback address is placed
        // around them, as are a missing, a duplicated or a malformed Host and any Origin that is
        // not loopback.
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
        // A code is requested first, so /admin/code has something to reveal in the accepted rows.
        _server->send("POST", QStringLiteral("/v1/auth/code"), {{QStringLiteral("email"), email}});

        const RawAnswer down = rawExchange(_port, "POST /admin/nodes/JP/down HTTP/1.1\r\n" +
                                                      headers + "Content-Length: 0\r\n\r\n");
        QCOMPARE(down.status, status);
        // Marking JP down only takes effect when the request is accepted.
        QCOMPARE(nodeStatus(*_server, QStringLiteral("JP")), status == 200 ? "down" : "up");

        const RawAnswer code = rawExchange(
            _port, "GET /admin/code?email=mei@example.com HTTP/1.1\r\n" + headers + "\r\n");
        QCOMPARE(code.status, status);
        // The code appears in the body only when the request is accepted, so refused reads leak
        // nothing.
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
        // The media type is matched without regard to case, and a charset parameter is allowed.
        QTest::newRow("JSON with a charset")
            << QByteArray("Application/JSON; charset=utf-8") << QByteArray(R"({"version":"0.2.0"})")
            << 200 << "0.2.0"
            << "";
        // A rejected publish keeps the version that was served before, which these rows expect to
        // be 0.1.0.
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
        // The empty row sends no Content-Type line at all.
        const QByteArray typeLine =
            contentType.isEmpty() ? QByteArray() : "Content-Type: " + contentType + "\r\n";
        // rawRequest adds Host: localhost and a Content-Length for the body.
        const RawAnswer published =
            rawExchange(_port, rawRequest("POST", "/admin/version", body, typeLine));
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
        // Refused characters go beyond ASCII controls: a C1 control, the Unicode line separator,
        // and format characters such as the right-to-left override and the zero-width joiner.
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
        // No code is stored for the refused address, and no code line is printed.
        QCOMPARE(_server->code(address), QString());
        QVERIFY(!_server->console().contains("sign-up code for"));
    }

    // Decoded paths and whatever else comes from outside is printed with its
    // control characters escaped: one request, one line, no terminal codes.
    void consoleEscapesControlCharacters()
    {
        // The path decodes to a line feed, a line that imitates a console timestamp, an ESC
        // clear-screen sequence, and U+202E encoded in UTF-8 as E2 80 AE.
        const RawAnswer answer = rawExchange(
            _port,
            "GET /v1/x%0A[00:00:00.000]%20sign-up%20code%20for%20a@b.cc:%20123456%1B[2J%E2%80%AE "
            "HTTP/1.1\r\nHost: localhost\r\n\r\n");
        QCOMPARE(answer.status, 404);
        QTRY_VERIFY(_server->console().contains(
            "GET /v1/x\\x0a[00:00:00.000] sign-up code for a@b.cc: 123456\\x1b[2J\\u{202e} 404"));
        const QByteArray console = _server->console();
        QVERIFY(!console.contains("\n[00:00:00.000]"));
        // Every byte except the line feed must be at least 0x20; UTF-8 bytes of 0x80 and above
        // still pass this check.
        for (const char c : console)
            QVERIFY2(c == '\n' || uchar(c) >= 0x20, console.constData());
    }

    void requestSizeIsCapped_data()
    {
        QTest::addColumn<qint64>("declared");
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<int>("status");
        // The cap is 1 MiB, 1048576 bytes. Just under it, 1047552 bytes of "{}" and spaces form
        // valid JSON without fields, so login answers 400; 1048577 bytes get 413.
        const qint64 cap = 1024 * 1024;
        QTest::newRow("just under the cap") << cap - 1024 << cap - 1024 << 400;
        QTest::newRow("just over the cap") << cap + 1 << cap + 1 << 413;
        // Announces 2048 MiB (2 GiB) but sends only 2 MiB, so the 413 must come from the declared
        // length, before the body is read.
        QTest::newRow("2 GiB announced, 2 MiB sent") << 2048 * cap << 2 * cap << 413;
        QTest::newRow("chunks that never end") << qint64(-1) << 2 * cap << 413;
    }

    // A request over the cap is answered 413 before the rest is read, and
    // the server goes on serving. A declared length of -1: chunked.
    void requestSizeIsCapped()
    {
        QFETCH(qint64, declared);
        QFETCH(qint64, sent);
        QFETCH(int, status);
        QByteArray request = "POST /v1/auth/login HTTP/1.1\r\nHost: localhost\r\n"
                             "Content-Type: application/json\r\n";
        if (declared >= 0) {
            // The body is "{}" followed by sent-2 spaces, so its length equals sent.
            request += "Content-Length: " + QByteArray::number(declared) + "\r\n\r\n{}" +
                       QByteArray(sent - 2, ' ');
        } else {
            request += "Transfer-Encoding: chunked\r\n\r\n";
            // 64 KiB chunks, with the size written in hex as 10000. Chunks are added until the
            // request reaches sent, and the terminating zero-size chunk is never sent.
            const QByteArray blanks(64 * 1024, ' ');
            while (request.size() < sent)
                request += QByteArray::number(blanks.size(), 16) + "\r\n" + blanks + "\r\n";
        }
        RawConnection connection(_port);
        connection.send(request);
        const RawAnswer answer = connection.answer();
        QCOMPARE(answer.status, status);
        if (status == 413) {
            QCOMPARE(text(answer.json(), "code"), QStringLiteral("PAYLOAD_TOO_LARGE"));
            // After a 413 the server closes the connection instead of reading the rest.
            QVERIFY(connection.waitForClose(10000));
        }
        // The server still answers ordinary requests afterwards.
        QCOMPARE(_server->send("GET", QStringLiteral("/version")).status, 200);
    }

    // Connections that keep the server waiting are dropped after a few
    // seconds; one that keeps asking stays.
    void idleAndHalfSentConnectionsAreDropped()
    {
        // idle sends nothing, halfSent announces 100 body bytes but sends one, dripping adds a
        // header each second to a request that never ends, and busy sends a complete request each
        // second.
        QTcpSocket idle, halfSent, dripping, busy;
        for (QTcpSocket *socket : {&idle, &halfSent, &dripping, &busy}) {
            socket->connectToHost(QHostAddress::LocalHost, _port);
            QVERIFY(socket->waitForConnected(5000));
        }
        halfSent.write("POST /v1/auth/login HTTP/1.1\r\nHost: localhost\r\n"
                       "Content-Length: 100\r\n\r\n{");
        dripping.write("GET /version HTTP/1.1\r\n");
        int answers = 0;
        QByteArray received;
        connect(&busy, &QTcpSocket::readyRead, this, [&] {
            received += busy.readAll();
            // Counts each complete answer taken off the front of the buffer, since one read can
            // hold several answers.
            while (takeAnswer(received))
                ++answers;
        });
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] {
            dripping.write("X-Drip: 1\r\n");
            busy.write(rawRequest("GET", "/version"));
        });
        tick.start(1000);
        const auto open = [](const QTcpSocket &socket) {
            return socket.state() == QAbstractSocket::ConnectedState;
        };
        // All three stalling connections must be closed by the server within 15 s.
        QTRY_VERIFY_WITH_TIMEOUT(!open(idle) && !open(halfSent) && !open(dripping), 15000);
        QVERIFY(open(busy));
        // busy was answered at least 3 times while the others were dropped.
        QVERIFY(answers >= 3);
    }

    // With descriptors nearly gone the server stops accepting without
    // spinning, clients wait in its queue, and it serves again once
    // descriptors are free.
    void runningOutOfDescriptorsNeitherSpinsNorStops()
    {
        _server->stop();
        _server = std::make_unique<DevServer>(_data->path());
        // With only 100 open files allowed, 200 clients cannot all be accepted; each sends a
        // partial request line, so none of them finishes.
        _server->limitOpenFiles(100);
        QVERIFY(_server->start());
        _port = quint16(QUrl(_server->baseUrl()).port());
        std::vector<std::unique_ptr<QTcpSocket>> crowd;
        for (int i = 0; i < 200; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, _port);
            QVERIFY(socket->waitForConnected(5000));
            socket->write("GET /version HTTP/1.1\r\n");
            crowd.push_back(std::move(socket));
        }
        QTRY_VERIFY(_server->console().contains("running out of file descriptors"));
        // CPU used over one second must stay below a quarter of the clock-tick rate, for example
        // fewer than 25 ticks at 100 ticks per second, so the server is not spinning on accept.
        const qint64 before = cpuTicks(_server->processId());
        QTest::qWait(1000);
        const qint64 used = cpuTicks(_server->processId()) - before;
        QVERIFY2(used < sysconf(_SC_CLK_TCK) / 4, qPrintable(QString::number(used)));
        // Closing the clients frees the descriptors, and an ordinary request must then succeed.
        crowd.clear();
        QCOMPARE(_server->send("GET", QStringLiteral("/version")).status, 200);
    }

    // Hashing runs on worker threads: a burst of logins leaves the event
    // loop free for everyone else.
    void loginBurstLeavesOthersServed()
    {
        _server->signUp(email, QStringLiteral("correct horse"), QStringLiteral("b0"));
        const QByteArray login = rawRequest(
            "POST", "/v1/auth/login",
            QJsonDocument(QJsonObject{{QStringLiteral("email"), email},
                                      {QStringLiteral("password"), QStringLiteral("correct horse")},
                                      {QStringLiteral("device"), device(QStringLiteral("b1"))}})
                .toJson(QJsonDocument::Compact),
            "Content-Type: application/json\r\n");
        // 16 logins on sockets 0 to 15, then one /version request on socket 16, which is written
        // last.
        constexpr int burst = 16;
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        std::vector<QByteArray> received(burst + 1);
        std::vector<std::optional<RawAnswer>> answers(burst + 1);
        int loginsAnswered = 0;
        std::optional<int> loginsBeforeVersion;
        for (int i = 0; i <= burst; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            QTcpSocket *raw = socket.get();
            // Keeps only the first complete answer per socket. When the /version answer arrives,
            // it records how many logins had been answered by then.
            connect(raw, &QTcpSocket::readyRead, this, [&, raw, i] {
                received[i] += raw->readAll();
                if (answers[i] || !(answers[i] = takeAnswer(received[i])))
                    return;
                if (i < burst)
                    ++loginsAnswered;
                else
                    loginsBeforeVersion = loginsAnswered;
            });
            socket->connectToHost(QHostAddress::LocalHost, _port);
            QVERIFY(socket->waitForConnected(5000));
            socket->write(i < burst ? login : rawRequest("GET", "/version"));
            sockets.push_back(std::move(socket));
        }
        QTRY_VERIFY_WITH_TIMEOUT(loginsAnswered == burst, 60000);
        QVERIFY(loginsBeforeVersion);
        // /version must be answered before half the logins, fewer than 8, although it was sent
        // after all 16.
        QVERIFY2(*loginsBeforeVersion < burst / 2,
                 qPrintable(QString::number(*loginsBeforeVersion)));
        // Every login must succeed; all of them use the device b1.
        for (int i = 0; i < burst; ++i)
            QCOMPARE(answers[i]->status, 200);
    }

private:
    // The address every test signs up or asks a code for.
    const QString email = QStringLiteral("mei@example.com");
    std::unique_ptr<QTemporaryDir> _data;
    std::unique_ptr<DevServer> _server;
    quint16 _port = 0;
};

QTEST_GUILESS_MAIN(TestHostileClients)
#include "tst_hostile_clients.moc"
