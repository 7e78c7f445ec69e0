/*
 * Exercises a development server that runs as a separate process, giving each test a new temporary
 * data directory and a freshly started server. Tests send JSON requests to its user routes
 * (/v1/...) and admin routes (/admin/...), then check status codes, JSON fields and the server's
 * console output. Tests that need other start options stop the running server and start a new one
 * on the same directory, which also shows that state survives a restart. WriteLock opens the
 * server's SQLite file from the test process and holds a write transaction, so failed writes can
 * be provoked without changing the server. State between test slots is shared only through _data
 * and _server.
 */
#include "dev_server.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Another program's write lock on the devserver's file: while it is held,
// every write of the devserver fails (reads go on, as the file is in WAL mode).
class WriteLock {
public:
    // Opens a separate, named connection to the file and takes the write lock at once; _held is
    // true only when both the open and the statement succeed, so a test checks held() before
    // relying on the lock.
    explicit WriteLock(const QString &file)
    {
        // The destructor finds the connection again by this fixed name, so only one WriteLock
        // should be alive at a time.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // BEGIN IMMEDIATE takes the write lock when the transaction starts rather than at its
        // first write, so the server's writes are refused from construction on, while its reads
        // still go through.
        _held = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    // Releases the lock by rolling back, then drops the connection, so the server can write again
    // as soon as the object goes out of scope.
    ~WriteLock()
    {
        {
            // The handle lives in an inner scope so that no copy of the connection is still in use
            // when removeDatabase runs; Qt warns about removing a connection that is still
            // referenced.
            QSqlDatabase db = QSqlDatabase::database(name);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    bool held() const { return _held; }

private:
    static inline const QString name = QStringLiteral("write-lock");
    bool _held = false;
};

} // namespace

// QtTest runs init before and cleanup after every test slot, so each slot starts from an empty
// directory and a newly started server.
class TestDevServer : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // cleanup has already released the previous server, so replacing _data here deletes a
        // directory that no server still uses.
        _data = std::make_unique<QTemporaryDir>();
        _server = std::make_unique<DevServer>(_data->path());
        // A failure in init fails the current test before its slot runs.
        QVERIFY(_server->start());
    }
    // Only the server is released here; the directory stays until the next init replaces it.
    void cleanup() { _server.reset(); }

    // Follows a single account through sign-up, log-in, token rotation and revocation, then checks
    // that the console never shows a secret.
    void signUpLogInAndRotateTokens()
    {
        const QJsonObject registered = _server->signUp(email, password, QStringLiteral("mac-1"));
        QVERIFY(!text(registered, "access_token").isEmpty());
        // Signing up consumes the emailed code, so afterwards the admin lookup returns an empty
        // string.
        QCOMPARE(_server->code(email), QString()); // the code is used up
        QCOMPARE(
            _server->send("GET", QStringLiteral("/v1/me"), {}, text(registered, "access_token"))
                .json.value(QStringLiteral("email")),
            email);

        const Answer wrong =
            _server->login(email, QStringLiteral("wrong pass"), QStringLiteral("mac-1"));
        QCOMPARE(wrong.status, 401);
        // Error answers carry a message in both languages.
        QVERIFY(!text(wrong.json, "message_zh").isEmpty());
        QVERIFY(!text(wrong.json, "message_en").isEmpty());

        // A padded, upper-cased spelling of the address; status 200 with the right password shows
        // that the address is normalised before the account is looked up.
        const Answer login =
            _server->login(QStringLiteral(" MEI@example.com "), password, QStringLiteral("mac-1"));
        QCOMPARE(login.status, 200);
        // mac-1 is the device that signed up, so this log-in adds no device and no device_limit
        // notice is sent.
        QVERIFY(!login.json.contains(QStringLiteral("device_limit")));
        const QString oldRefresh = text(login.json, "refresh_token");

        const Answer renewed = _server->send("POST", QStringLiteral("/v1/auth/refresh"),
                                             {{QStringLiteral("refresh_token"), oldRefresh}});
        QCOMPARE(renewed.status, 200);
        // Renewal rotates the refresh token: the answer carries a new one.
        QVERIFY(text(renewed.json, "refresh_token") != oldRefresh);
        QCOMPARE(
            _server->send("GET", QStringLiteral("/v1/me"), {}, text(renewed.json, "access_token"))
                .status,
            200);

        const Answer replayed = _server->send("POST", QStringLiteral("/v1/auth/refresh"),
                                              {{QStringLiteral("refresh_token"), oldRefresh}});
        // Replaying the rotated-out token is refused, so each refresh token works only once.
        QCOMPARE(replayed.status, 401);
        QVERIFY(!text(replayed.json, "message_zh").isEmpty());
        QVERIFY(!text(replayed.json, "message_en").isEmpty());

        // Revoking the device from the admin surface ends both of its tokens;
        // the access token can only still learn that its session ended.
        QCOMPARE(_server->send("POST", QStringLiteral("/admin/devices/mac-1/revoke")).status, 200);
        QCOMPARE(
            _server->send("GET", QStringLiteral("/v1/me"), {}, text(renewed.json, "access_token"))
                .status,
            401);
        const Answer told = _server->send("GET", QStringLiteral("/v1/me/session?device_id=mac-1"),
                                          {}, text(renewed.json, "access_token"));
        QCOMPARE(told.status, 200);
        QCOMPARE(told.json.value(QStringLiteral("active")), QJsonValue(false));
        // A token that was never issued gets 401 on the session route, so the 200 above depends on
        // the revoked token being recognised.
        QCOMPARE(_server
                     ->send("GET", QStringLiteral("/v1/me/session?device_id=mac-1"), {},
                            QStringLiteral("never-issued"))
                     .status,
                 401);
        // Revocation also kills the refresh token that was issued most recently, not only the old
        // one.
        QCOMPARE(
            _server
                ->send("POST", QStringLiteral("/v1/auth/refresh"),
                       {{QStringLiteral("refresh_token"), text(renewed.json, "refresh_token")}})
                .status,
            401);

        // The console names the account but must never show the password or any token.
        const QByteArray console = _server->console();
        QVERIFY(console.contains(email.toUtf8()));
        QVERIFY(!console.contains(password.toUtf8()));
        QVERIFY(!console.contains(oldRefresh.toUtf8()));
        QVERIFY(!console.contains(text(renewed.json, "access_token").toUtf8()));
    }

    // A wrong six-digit code is refused and does not use up the real code.
    void wrongCodeIsRefused()
    {
        _server->send("POST", QStringLiteral("/v1/auth/code"), {{QStringLiteral("email"), email}});
        const QString code = _server->code(email);
        QCOMPARE(code.size(), 6);
        // Picks a guess that is certain to differ: 000000, or 111111 when the real code happens to
        // be 000000.
        const QString other =
            code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
        const Answer refused =
            _server->send("POST", QStringLiteral("/v1/auth/register"),
                          {{QStringLiteral("email"), email},
                           {QStringLiteral("code"), other},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("device"), device(QStringLiteral("a"))}});
        QCOMPARE(refused.status, 400);
        QCOMPARE(text(refused.json, "code"), QStringLiteral("INVALID_CODE"));
        QCOMPARE(_server->code(email), code); // still there for the right guess
    }

    // The account allows 3 devices. A fourth log-in still succeeds but carries a notice, and the
    // over-limit device may not connect until a slot is freed.
    void deviceLimitAtLoginAndConnect()
    {
        const QString first =
            text(_server->signUp(email, password, QStringLiteral("d1")), "access_token");
        QVERIFY(!_server->login(email, password, QStringLiteral("d2"))
                     .json.contains(QStringLiteral("device_limit")));
        QVERIFY(!_server->login(email, password, QStringLiteral("d3"))
                     .json.contains(QStringLiteral("device_limit")));
        // d1 from sign-up plus d2 and d3 fill the 3 slots; d4 is the fourth device.
        const Answer fourth = _server->login(email, password, QStringLiteral("d4"));
        QCOMPARE(fourth.status, 200);
        const QJsonObject notice = fourth.json.value(QStringLiteral("device_limit")).toObject();
        QCOMPARE(notice.value(QStringLiteral("max_devices")).toInt(), 3);
        // The notice lists all 4 devices, including the new one, so the user can pick one to
        // remove.
        QCOMPARE(notice.value(QStringLiteral("devices")).toArray().size(), 4);

        const QString token = text(fourth.json, "access_token");
        // Any node will do here; the first one in the catalogue is used.
        const QString node = text(_server->nodes(token).first().toObject(), "id");
        const Answer refused = _server->connectNode(node, QStringLiteral("d4"), token);
        QCOMPARE(refused.status, 403);
        QCOMPARE(text(refused.json, "code"), QStringLiteral("DEVICE_LIMIT_EXCEEDED"));
        QCOMPARE(refused.json.value(QStringLiteral("max_devices")).toInt(), 3);
        QVERIFY(!text(refused.json, "message_en").isEmpty());

        // Freeing a slot from another device lets the new one connect, and
        // the removed device is signed out.
        QCOMPARE(_server->send("DELETE", QStringLiteral("/v1/me/devices/d1"), {}, token).status,
                 200);
        // Removing d1 leaves d2, d3 and d4, which fits the limit of 3.
        QCOMPARE(_server->connectNode(node, QStringLiteral("d4"), token).status, 200);
        // first is d1's access token, and it stops working once d1 is removed.
        QCOMPARE(_server->send("GET", QStringLiteral("/v1/me"), {}, first).status, 401);
        const QJsonArray listed = _server->send("GET", QStringLiteral("/v1/me/devices"), {}, token)
                                      .json.value(QStringLiteral("devices"))
                                      .toArray();
        QCOMPARE(listed.size(), 3);
        // The last entry is expected to be d4, reported online because it has just connected.
        QCOMPARE(listed.last().toObject().value(QStringLiteral("online")).toBool(), true);
    }

    // A device described by its id alone is stored, so it counts against
    // the limit like any other.
    void deviceWithOnlyAnIdIsKept()
    {
        _server->signUp(email, password, QStringLiteral("d1"));
        const Answer bare =
            _server->send("POST", QStringLiteral("/v1/auth/login"),
                          {{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("device"),
                            QJsonObject{{QStringLiteral("id"), QStringLiteral("bare")}}}});
        QCOMPARE(bare.status, 200);
        const QJsonArray listed =
            _server
                ->send("GET", QStringLiteral("/v1/me/devices"), {}, text(bare.json, "access_token"))
                .json.value(QStringLiteral("devices"))
                .toArray();
        // d1 from sign-up plus the bare device.
        QCOMPARE(listed.size(), 2);
        // Both may be created within one second, so the order is not fixed.
        const auto it = std::find_if(listed.cbegin(), listed.cend(), [](const QJsonValue &device) {
            // The id sent under "id" comes back under "uuid".
            return text(device.toObject(), "uuid") == QStringLiteral("bare");
        });
        QVERIFY(it != listed.cend());
        // No name was given, so an empty name is listed.
        QCOMPARE(text(it->toObject(), "name"), QString());
    }

    // A connect answer describes a loopback outbound whose port is that node's own listener. The
    // listener echoes bytes back, and admin stop, start and down change what it accepts.
    void connectNamesALiveListener()
    {
        const QString token =
            text(_server->signUp(email, password, QStringLiteral("m")), "access_token");
        const QJsonArray nodes = _server->nodes(token);
        // The catalogue holds 12 nodes; index 2 is an arbitrary choice.
        QCOMPARE(nodes.size(), 12);
        const QJsonObject node = nodes.at(2).toObject();

        const Answer connected = _server->send(
            "POST",
            QStringLiteral("/v1/nodes/") + text(node, "id") + QStringLiteral("/connect?split_cn=1"),
            {{QStringLiteral("device_id"), QStringLiteral("m")}}, token);
        QCOMPARE(connected.status, 200);
        const QJsonObject outbound =
            connected.json.value(QStringLiteral("outbounds")).toArray().first().toObject();
        // The outbound is tagged with the node's region.
        QCOMPARE(text(outbound, "tag"), text(node, "region"));
        QCOMPARE(text(outbound, "server"), QStringLiteral("127.0.0.1"));
        const int port = outbound.value(QStringLiteral("server_port")).toInt();
        // The server port in the connect answer matches the catalogue's port, so the tunnel below
        // reaches that node's listener.
        QCOMPARE(port, node.value(QStringLiteral("port")).toInt());

        QTcpSocket tunnel;
        tunnel.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        QVERIFY(tunnel.waitForConnected(3000));
        tunnel.write("ping");
        // QTRY_COMPARE runs the event loop while polling, which is what lets the echoed bytes
        // arrive.
        QTRY_COMPARE(tunnel.bytesAvailable(), qint64(4));
        QCOMPARE(tunnel.readAll(), QByteArray("ping"));

        // Stopping the listener drops the tunnel and refuses new ones.
        QCOMPARE(_server
                     ->send("POST", QStringLiteral("/admin/nodes/") + text(node, "region") +
                                        QStringLiteral("/stop"))
                     .status,
                 200);
        // Stopping is addressed by region, while starting below is addressed by id; the admin
        // routes accept either form.
        QTRY_COMPARE(tunnel.state(), QAbstractSocket::UnconnectedState);
        QTcpSocket refused;
        refused.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        // While the listener is stopped, the connect attempt must fail within 3000 ms.
        QVERIFY(!refused.waitForConnected(3000));
        QCOMPARE(_server
                     ->send("POST", QStringLiteral("/admin/nodes/") + text(node, "id") +
                                        QStringLiteral("/start"))
                     .status,
                 200);
        QTcpSocket again;
        again.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        QVERIFY(again.waitForConnected(3000));

        // A node marked down shows so in the catalogue and takes no connects.
        _server->send("POST",
                      QStringLiteral("/admin/nodes/") + text(node, "id") + QStringLiteral("/down"));
        QCOMPARE(text(_server->nodes(token).at(2).toObject(), "status"), QStringLiteral("down"));
        // The signed-in device m is refused with 503 because the node is down; an unknown device
        // id gets 403 instead.
        QCOMPARE(_server->connectNode(text(node, "id"), QStringLiteral("m"), token).status, 503);
        QCOMPARE(_server->connectNode(text(node, "id"), QStringLiteral("other"), token).status,
                 403);
    }

    // Without the engine, or when asked, nodes are echo listeners, and the
    // server says why.
    void echoNodesSayWhy_data()
    {
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QByteArray>("reason");
        // By default the server starts with echo nodes and gives the flag as the reason.
        QTest::newRow("asked for") << true << QByteArray("--echo-nodes given");
        QTest::newRow("v2ray not installed") << false << QByteArray("v2ray is not installed");
    }

    // Either reason must appear in the console, and every one of the 12 nodes must then be an echo
    // listener.
    void echoNodesSayWhy()
    {
        QFETCH(bool, asked);
        QFETCH(QByteArray, reason);
        if (!asked) {
            _server->stop();
            // For this row the server is restarted in engine mode. Its PATH points at a directory
            // that is never created, so no v2ray binary can be found and it falls back to echo
            // nodes.
            _server = std::make_unique<DevServer>(_data->path(), DevServer::Nodes::engines);
            auto environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("PATH"), _data->filePath(QStringLiteral("no-bin")));
            _server->setEnvironment(environment);
            QVERIFY(_server->start());
        }
        // Checked right after start, because the reason is printed at startup.
        QVERIFY(_server->console().contains(reason));
        const QJsonArray nodes = _server->send("GET", QStringLiteral("/admin/nodes"))
                                     .json.value(QStringLiteral("nodes"))
                                     .toArray();
        QCOMPARE(nodes.size(), 12);
        for (const QJsonValue &node : nodes)
            QCOMPARE(text(node.toObject(), "kind"), QStringLiteral("echo"));
    }

    // One device signs another out. The other's tokens stop working, but it stays in the device
    // list.
    void signingAnotherDeviceOutEndsItsSession()
    {
        const QString first =
            text(_server->signUp(email, password, QStringLiteral("s1")), "access_token");
        const QString second =
            text(_server->login(email, password, QStringLiteral("s2")).json, "access_token");
        // Asks with the first device's token about any device's session, so s1 can watch s2.
        const auto active = [&](const QString &deviceId) {
            return _server
                ->send("GET", QStringLiteral("/v1/me/session?device_id=") + deviceId, {}, first)
                .json.value(QStringLiteral("active"));
        };
        QCOMPARE(active(QStringLiteral("s2")), QJsonValue(true));
        QCOMPARE(
            _server->send("POST", QStringLiteral("/v1/me/devices/s2/logout"), {}, first).status,
            200);
        QCOMPARE(active(QStringLiteral("s2")), QJsonValue(false));
        QCOMPARE(active(QStringLiteral("s1")), QJsonValue(true));
        // second belongs to s2 and is dead after the sign-out, yet it can still learn on the
        // session route that its session ended.
        QCOMPARE(_server->send("GET", QStringLiteral("/v1/me"), {}, second).status, 401);
        QCOMPARE(_server->send("GET", QStringLiteral("/v1/me/session?device_id=s2"), {}, second)
                     .json.value(QStringLiteral("active")),
                 QJsonValue(false));
        // Signed out, the device keeps its place in the list.
        QCOMPARE(_server->send("GET", QStringLiteral("/v1/me/devices"), {}, first)
                     .json.value(QStringLiteral("devices"))
                     .toArray()
                     .size(),
                 2);
    }

    // Needs root and a netfilter queue; elsewhere the server says why it
    // serves plain loopback, and this is skipped.
    void nodesAnswerAfterTheirRegionsDelay()
    {
        _server->stop();
        _server = std::make_unique<DevServer>(_data->path());
        // Latency shaping needs privileges. The console line ending in "netfilter queue" marks it
        // as active; without it the test is skipped.
        QVERIFY(_server->start({}, DevServer::Latency::shaped));
        if (!_server->console().contains("netfilter queue\n"))
            QSKIP("this machine cannot shape latency");
        const QJsonArray nodes = _server->send("GET", QStringLiteral("/admin/nodes"))
                                     .json.value(QStringLiteral("nodes"))
                                     .toArray();
        // Measures the TCP connect time to the first node of the region in milliseconds. It
        // returns -1 when no node has that region or the connect fails within 3000 ms, and -1 also
        // fails both bounds below.
        const auto connectMs = [&](const QString &region) {
            for (const QJsonValue &node : nodes) {
                if (text(node.toObject(), "region") != region)
                    continue;
                QTcpSocket socket;
                QElapsedTimer timer;
                timer.start();
                socket.connectToHost(
                    QStringLiteral("127.0.0.1"),
                    quint16(node.toObject().value(QStringLiteral("port")).toInt()));
                return socket.waitForConnected(3000) ? timer.elapsed() : qint64(-1);
            }
            return qint64(-1);
        };
        const qint64 near = connectMs(QStringLiteral("HK"));
        const qint64 far = connectMs(QStringLiteral("US"));
        // HK must take at least 15 ms and US at least 140 ms, and US must take longer than HK.
        QVERIFY2(near >= 15, qPrintable(QString::number(near)));
        QVERIFY2(far >= 140, qPrintable(QString::number(far)));
        QVERIFY(far > near);
    }

    // tz_offset is in minutes east of UTC: 480 is UTC+8, -330 is UTC-5:30, 840 is UTC+14, and -720
    // is UTC-12.
    void usageHonoursDaysZoneAndDevice_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("tzOffset");
        QTest::newRow("a week in UTC+8") << 7 << 480;
        QTest::newRow("a month in UTC-5:30") << 30 << -330;
        QTest::newRow("one day at the date line") << 1 << 840;
        QTest::newRow("a month west of UTC") << 30 << -720;
    }

    void usageHonoursDaysZoneAndDevice()
    {
        QFETCH(int, days);
        QFETCH(int, tzOffset);
        const QString token =
            text(_server->signUp(email, password, QStringLiteral("u1")), "access_token");
        // A second device, so per-device usage can be compared with the account total.
        _server->login(email, password, QStringLiteral("u2"));
        // Fetches the usage points for the account, or for one device when an id is given.
        const auto points = [&](const QString &deviceId) {
            QString path = QStringLiteral("/v1/usage?days=%1&tz_offset=%2").arg(days).arg(tzOffset);
            if (!deviceId.isEmpty())
                path += QStringLiteral("&device=") + deviceId;
            return _server->send("GET", path, {}, token)
                .json.value(QStringLiteral("points"))
                .toArray();
        };
        const QJsonArray all = points({});
        const QJsonArray first = points(QStringLiteral("u1"));
        const QJsonArray second = points(QStringLiteral("u2"));
        // Exactly one point per requested day.
        QCOMPARE(all.size(), days);
        QCOMPARE(first.size(), days);
        // "Today" is taken in the client's zone: UTC now plus the offset in minutes. With 840
        // (UTC+14), 11:00 UTC is already 01:00 the next day.
        const QDate today = QDateTime::currentDateTimeUtc().addSecs(qint64(tzOffset) * 60).date();
        QCOMPARE(text(all.last().toObject(), "date"), today.toString(Qt::ISODate));
        // The first point is days-1 days before today; with days 7 that is today minus 6.
        QCOMPARE(text(all.first().toObject(), "date"),
                 today.addDays(1 - days).toString(Qt::ISODate));
        qint64 sumAll = 0, sumDevices = 0;
        for (int i = 0; i < days; ++i) {
            const auto bytes = [](const QJsonValue &point) {
                return point.toObject().value(QStringLiteral("bytes_down")).toInteger();
            };
            sumAll += bytes(all.at(i));
            sumDevices += bytes(first.at(i)) + bytes(second.at(i));
        }
        // Per day, the account total must equal u1 plus u2, so no traffic is counted outside a
        // device.
        QCOMPARE(sumAll, sumDevices);
        // An unknown device id gets 404 rather than empty points.
        QCOMPARE(
            _server
                ->send("GET", QStringLiteral("/v1/usage?days=7&tz_offset=0&device=nope"), {}, token)
                .status,
            404);
    }

    // A new account already has 30 days of history. At least 10 of them show traffic, and every
    // day with traffic has minutes used and less upload than download.
    void usageHistoryIsPlausible()
    {
        const QString token =
            text(_server->signUp(email, password, QStringLiteral("h")), "access_token");
        const QJsonArray month =
            _server->send("GET", QStringLiteral("/v1/usage?days=30&tz_offset=0"), {}, token)
                .json.value(QStringLiteral("points"))
                .toArray();
        int activeDays = 0;
        for (const QJsonValue &point : month) {
            const QJsonObject day = point.toObject();
            const qint64 down = day.value(QStringLiteral("bytes_down")).toInteger();
            if (down > 0) {
                ++activeDays;
                QVERIFY(day.value(QStringLiteral("minutes_used")).toInteger() > 0);
                QVERIFY(day.value(QStringLiteral("bytes_up")).toInteger() < down);
            }
        }
        QVERIFY(activeDays >= 10);
    }

    // Tokens, node status, device names and the published release must all still hold after the
    // server restarts on the same directory.
    void stateSurvivesARestart()
    {
        const QJsonObject tokens = _server->signUp(email, password, QStringLiteral("p1"));
        const QString token = text(tokens, "access_token");
        // Index 4 is used, so the check after the restart also shows that the catalogue order is
        // unchanged.
        const QJsonObject node = _server->nodes(token).at(4).toObject();
        _server->send("POST", QStringLiteral("/admin/nodes/") + text(node, "region") +
                                  QStringLiteral("/down"));
        QCOMPARE(_server
                     ->send("POST", QStringLiteral("/v1/me/devices/p1/rename"),
                            {{QStringLiteral("name"), QStringLiteral("Studio")}}, token)
                     .status,
                 200);
        const QJsonObject release{
            {QStringLiteral("version"), QStringLiteral("9.1.0")},
            {QStringLiteral("force_update"), true},
            {QStringLiteral("release_notes"), QStringLiteral("Faster connects")},
            {QStringLiteral("download_urls"),
             QJsonObject{{QStringLiteral("macos"), QStringLiteral("https://example.com/v.dmg")}}}};
        QCOMPARE(_server->send("POST", QStringLiteral("/admin/version"), release).status, 200);

        // The old server is stopped before the new one opens the same directory.
        _server->stop();
        _server = std::make_unique<DevServer>(_data->path());
        QVERIFY(_server->start());

        // The access token issued before the restart is still accepted.
        QCOMPARE(_server->send("GET", QStringLiteral("/v1/me"), {}, token).status, 200);
        const Answer renewed =
            _server->send("POST", QStringLiteral("/v1/auth/refresh"),
                          {{QStringLiteral("refresh_token"), text(tokens, "refresh_token")}});
        QCOMPARE(renewed.status, 200);
        // Logging in again from the known device p1 succeeds.
        QCOMPARE(_server->login(email, password, QStringLiteral("p1")).status, 200);
        const QJsonObject after = _server->nodes(token).at(4).toObject();
        QCOMPARE(text(after, "id"), text(node, "id"));
        QCOMPARE(text(after, "status"), QStringLiteral("down"));
        const QJsonObject listed = _server->send("GET", QStringLiteral("/v1/me/devices"), {}, token)
                                       .json.value(QStringLiteral("devices"))
                                       .toArray()
                                       .first()
                                       .toObject();
        QCOMPARE(text(listed, "name"), QStringLiteral("Studio"));
        const QJsonObject version = _server->send("GET", QStringLiteral("/version")).json;
        QCOMPARE(text(version, "version"), QStringLiteral("9.1.0"));
        QCOMPARE(version.value(QStringLiteral("force_update")).toBool(), true);
        QCOMPARE(text(version.value(QStringLiteral("download_urls")).toObject(), "macos"),
                 QStringLiteral("https://example.com/v.dmg"));
    }

    void failedWritesKeepNothing_data()
    {
        // Each row names one request that writes to storage: log-in of a second device, token
        // renewal, sign-up, and marking a node down.
        QTest::addColumn<QString>("request");
        QTest::newRow("log-in of another device") << QStringLiteral("login");
        QTest::newRow("token renewal") << QStringLiteral("refresh");
        QTest::newRow("sign-up") << QStringLiteral("register");
        QTest::newRow("node marked down") << QStringLiteral("down");
    }

    // While another process holds the write lock, the request is refused with 503 and the console
    // explains why. After the lock is released, nothing of the refused request is found, and the
    // same request then succeeds.
    void failedWritesKeepNothing()
    {
        QFETCH(QString, request);
        const QJsonObject tokens = _server->signUp(email, password, QStringLiteral("mac-1"));
        const QString access = text(tokens, "access_token");
        const QString newcomer = QStringLiteral("lin@example.com");
        // The newcomer's code is requested before the lock is taken, so the register row has a
        // valid code to send.
        _server->send("POST", QStringLiteral("/v1/auth/code"),
                      {{QStringLiteral("email"), newcomer}});
        const QString code = _server->code(newcomer);
        // Sends this row's request; the last branch, for the down row, marks JP down.
        const auto send = [&]() -> Answer {
            if (request == QLatin1String("login"))
                return _server->login(email, password, QStringLiteral("mac-2"));
            if (request == QLatin1String("refresh"))
                return _server->send(
                    "POST", QStringLiteral("/v1/auth/refresh"),
                    {{QStringLiteral("refresh_token"), text(tokens, "refresh_token")}});
            if (request == QLatin1String("register"))
                return _server->send("POST", QStringLiteral("/v1/auth/register"),
                                     {{QStringLiteral("email"), newcomer},
                                      {QStringLiteral("code"), code},
                                      {QStringLiteral("password"), password},
                                      {QStringLiteral("device"), device(QStringLiteral("lin-1"))}});
            return _server->send("POST", QStringLiteral("/admin/nodes/JP/down"));
        };
        // Reads JP's status from the catalogue, or returns an empty string when there is no JP
        // node.
        const auto jpStatus = [&] {
            for (const QJsonValue &node : _server->nodes(access)) {
                if (text(node.toObject(), "region") == QLatin1String("JP"))
                    return text(node.toObject(), "status");
            }
            return QString();
        };

        // Drains the console, so the check below sees only output from the locked period.
        _server->takeConsole();
        {
            WriteLock lock(_data->filePath(QStringLiteral("devserver.sqlite")));
            QVERIFY(lock.held());
            const Answer refused = send();
            QCOMPARE(refused.status, 503);
            QCOMPARE(text(refused.json, "code"), QStringLiteral("STORAGE_UNAVAILABLE"));
            QVERIFY(!text(refused.json, "message_zh").isEmpty());
            QVERIFY(!text(refused.json, "message_en").isEmpty());
        }
        const QByteArray console = _server->takeConsole();
        // The server must log the failed request, the database error and that nothing was kept.
        QVERIFY2(console.contains("storage failed during POST /") &&
                     console.contains("database is locked") &&
                     console.contains("nothing of it was kept"),
                 console.constData());

        // Nothing of the refused request was kept: the same request works now.
        if (request == QLatin1String("login")) {
            const QJsonArray devices =
                _server->send("GET", QStringLiteral("/v1/me/devices"), {}, access)
                    .json.value(QStringLiteral("devices"))
                    .toArray();
            QCOMPARE(devices.size(), 1);
        } else if (request == QLatin1String("register")) {
            // The refused sign-up created no account, and the code was not used up.
            QCOMPARE(_server->login(newcomer, password, QStringLiteral("lin-1")).status, 401);
            QCOMPARE(_server->code(newcomer), code);
        } else if (request == QLatin1String("down")) {
            QCOMPARE(jpStatus(), QStringLiteral("up"));
        }
        const Answer again = send();
        // Sign-up answers 201 and the others 200. For refresh, the same refresh token working
        // again shows that the refused renewal did not rotate it.
        QCOMPARE(again.status, request == QLatin1String("register") ? 201 : 200);
        if (request == QLatin1String("refresh") || request == QLatin1String("register"))
            QCOMPARE(
                _server->send("GET", QStringLiteral("/v1/me"), {}, text(again.json, "access_token"))
                    .status,
                200);
        if (request == QLatin1String("down"))
            QCOMPARE(jpStatus(), QStringLiteral("down"));
    }

    // With --access-ttl 1 the access token expires within the 5000 ms the poll allows, while the
    // refresh token still gets a working access token.
    void accessTokensExpire()
    {
        _server->stop();
        _server = std::make_unique<DevServer>(_data->path());
        QVERIFY(_server->start({QStringLiteral("--access-ttl"), QStringLiteral("1")}));
        const QJsonObject tokens = _server->signUp(email, password, QStringLiteral("t"));
        QTRY_COMPARE_WITH_TIMEOUT(
            _server->send("GET", QStringLiteral("/v1/me"), {}, text(tokens, "access_token")).status,
            401, 5000);
        const Answer renewed =
            _server->send("POST", QStringLiteral("/v1/auth/refresh"),
                          {{QStringLiteral("refresh_token"), text(tokens, "refresh_token")}});
        QCOMPARE(
            _server->send("GET", QStringLiteral("/v1/me"), {}, text(renewed.json, "access_token"))
                .status,
            200);
    }

private:
    // Owns the temporary data directory; it is replaced in init after the previous server has been
    // released.
    std::unique_ptr<QTemporaryDir> _data;
    // The server under test; tests may replace it with one started with other options.
    std::unique_ptr<DevServer> _server;
};

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TestDevServer)
#include "tst_devserver.moc"
