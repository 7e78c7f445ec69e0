/*
 * Tests the protobuf wire reader and writers and V2rayApi. Table cases check encoding, decoding
 * and stats-reply parsing byte for byte. Live cases launch the engine binary with its control API
 * and send real traffic through it. Engine picks fresh loopback ports, feeds a JSON config on
 * standard input and waits for its start line. fetches() sends "ping" through a SOCKS inbound to
 * PongServer, so a "pong:ping" reply proves the route through the VLESS inbound works for that
 * user. The remaining cases aim V2rayApi at refused, silent or unanswering ports, and destroy it
 * mid-call, expecting every call to end with a failed result.
 */
#include "await_task.h"
#include "platform/engine/proto_wire.h"
#include "platform/engine/v2ray_api.h"
#include "silent_listener.h"

#include <QFileInfo>
#include <QNetworkProxy>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUuid>
#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using namespace ProtoWire;

namespace {

// The live cases are skipped when no binary exists at this path.
const QString enginePath = QStringLiteral("/usr/bin/v2ray");
const QString inboundTag = QStringLiteral("vless-in");
// The two users' email identifiers; the engine's per-user counters are named after them.
const QString emailA = QStringLiteral("a@velquin.test");
const QString emailB = QStringLiteral("b@velquin.test");

// Test vectors are written as hex text and turned into bytes here.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The fields a reader yields, one "number:kind=value" each, then "!" when
// it stopped on malformed input.
QString readAll(QByteArrayView message)
{
    // Reads fields until next() yields none; failed() then tells a normal end from a stop on bad
    // input.
    Reader reader(message);
    QStringList fields;
    while (const std::optional<Field> field = reader.next()) {
        switch (field->type) {
        case WireType::Varint:
            fields << QStringLiteral("%1:v=%2").arg(field->number).arg(field->value);
            break;
        case WireType::Fixed64:
            fields << QStringLiteral("%1:i64=%2").arg(field->number).arg(field->value);
            break;
        case WireType::Fixed32:
            fields << QStringLiteral("%1:i32=%2").arg(field->number).arg(field->value);
            break;
        case WireType::LengthDelimited:
            // Bytes fields print as hex, so binary content compares as text.
            fields << QStringLiteral("%1:b=%2")
                          .arg(field->number)
                          .arg(QString::fromLatin1(field->bytes.toByteArray().toHex()));
            break;
        }
    }
    if (reader.failed())
        fields << QStringLiteral("!");
    return fields.join(u' ');
}

// One stat message: the name as string field 1 and the value as varint field 2. The value's bits
// are taken as unsigned, so -1 becomes the largest varint.
QByteArray stat(const QString &name, qint64 value)
{
    QByteArray out;
    appendStringField(out, 1, name);
    appendVarintField(out, 2, quint64(value));
    return out;
}

// A stats reply: each stat message as bytes field 1, in the given order.
QByteArray replyOf(const QList<QByteArray> &stats)
{
    QByteArray out;
    for (const QByteArray &one : stats)
        appendBytesField(out, 1, one);
    return out;
}

// Sorted name=value strings, since QHash iteration order is not fixed.
QStringList rendered(const QHash<QString, qint64> &stats)
{
    QStringList out;
    for (auto it = stats.begin(); it != stats.end(); ++it)
        out << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    out.sort();
    return out;
}

// Loopback ports nobody listens on, all different.
QList<quint16> freePorts(int count)
{
    // All servers stay listening until the function returns, so no two picks share a port. Once
    // they close, the ports are free again but not reserved.
    std::vector<std::unique_ptr<QTcpServer>> holders;
    QList<quint16> ports;
    for (int i = 0; i < count; ++i) {
        auto &server = holders.emplace_back(std::make_unique<QTcpServer>());
        server->listen(QHostAddress::LocalHost, 0);
        ports << server->serverPort();
    }
    return ports;
}

// Answers each "ping" with "pong:ping": the far end of every fetch.
class PongServer : public QTcpServer {
public:
    PongServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Takes every pending connection, since one newConnection signal may cover several.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket,
                        [socket] { socket->write("pong:" + socket->readAll()); });
                // Each socket deletes itself once the client disconnects.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
};

// One engine with the control API, a VLESS inbound whose traffic leaves
// through "direct", and two SOCKS inbounds on the client side, each sent to
// that VLESS inbound under its own user id: A (known from the start) and B
// (unknown until added).
class Engine {
public:
    // Kills the engine and waits, so no process outlives the Engine object.
    ~Engine()
    {
        _process.kill();
        _process.waitForFinished();
    }

    // Whether the engine came up with all its listeners. The ports were free
    // when picked, but a test running beside this one may take one first:
    // then the engine tries again on others.
    bool start()
    {
        QByteArray output;
        for (int attempt = 0; attempt < 3; ++attempt) {
            _launch();
            output.clear();
            // Waits, up to qWaitFor's default timeout, until the merged output shows a start line
            // or the process has exited. The output accumulates across polls.
            const bool started = QTest::qWaitFor([&] {
                output += _process.readAll();
                return output.contains(" started") || _process.state() == QProcess::NotRunning;
            });
            // A start line alone is not enough: the process must still be running.
            if (started && _process.state() == QProcess::Running)
                return true;
            _process.kill();
            _process.waitForFinished();
            // Only a port clash is worth another attempt on new ports; any other failure ends the
            // loop at once, and there are at most three attempts.
            if (!output.contains("address already in use"))
                break;
        }
        qWarning().noquote() << "the engine did not start:" << output;
        return false;
    }

    // Whether "ping" sent through that SOCKS inbound came back answered.
    bool fetches(quint16 socksPort)
    {
        QTcpSocket socket;
        // The connection from this socket goes through the SOCKS inbound at socksPort.
        socket.setProxy(
            QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), socksPort));
        socket.connectToHost(QHostAddress::LocalHost, _target.serverPort());
        socket.write("ping");
        QByteArray got;
        const bool ended = QTest::qWaitFor([&] {
            got += socket.readAll();
            // 9 bytes is the length of "pong:ping". Stopping there, or at disconnect, ends the
            // wait early.
            return got.size() >= 9 || socket.state() == QAbstractSocket::UnconnectedState;
        });
        // Success needs the exact full reply; a route the engine refuses disconnects with less.
        return ended && got == "pong:ping";
    }

    // Filled by each launch from freshly picked ports.
    quint16 apiPort = 0;
    quint16 socksA = 0;
    quint16 socksB = 0;
    // Fresh random user ids for every Engine. Only idA is listed as a client of the VLESS inbound
    // from the start.
    const QString idA = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString idB = QUuid::createUuid().toString(QUuid::WithoutBraces);

private:
    // The engine on newly picked ports, and nothing read from it yet.
    void _launch()
    {
        // ports[1] becomes the VLESS inbound's port. It is used only inside the config, so it is
        // not kept.
        const QList<quint16> ports = freePorts(4);
        apiPort = ports[0];
        socksA = ports[2];
        socksB = ports[3];
        // Markers: %1 is the API port, %2 the VLESS port, %3 and %4 the SOCKS ports, %5 and %6 the
        // user ids and %7 A's email. Each SOCKS inbound is routed through its own VLESS outbound,
        // and VLESS traffic leaves direct. Only user A is a client of the VLESS inbound, so B's
        // traffic is refused until B is added. The policy turns on per-user and per-outbound
        // traffic counters.
        const QString config = QStringLiteral(R"({
            "log": {"loglevel": "warning"},
            "api": {"tag": "api", "services": ["HandlerService", "StatsService"]},
            "stats": {},
            "policy": {
                "levels": {"0": {"statsUserUplink": true, "statsUserDownlink": true}},
                "system": {"statsOutboundUplink": true, "statsOutboundDownlink": true}},
            "inbounds": [
                {"tag": "api", "listen": "127.0.0.1", "port": %1, "protocol": "dokodemo-door",
                 "settings": {"address": "127.0.0.1"}},
                {"tag": "vless-in", "listen": "127.0.0.1", "port": %2, "protocol": "vless",
                 "settings": {"clients": [{"id": "%5", "email": "%7"}], "decryption": "none"}},
                {"tag": "socks-a", "listen": "127.0.0.1", "port": %3, "protocol": "socks"},
                {"tag": "socks-b", "listen": "127.0.0.1", "port": %4, "protocol": "socks"}],
            "outbounds": [
                {"tag": "direct", "protocol": "freedom"},
                {"tag": "to-a", "protocol": "vless", "settings": {"vnext": [{"address": "127.0.0.1",
                 "port": %2, "users": [{"id": "%5", "encryption": "none"}]}]}},
                {"tag": "to-b", "protocol": "vless", "settings": {"vnext": [{"address": "127.0.0.1",
                 "port": %2, "users": [{"id": "%6", "encryption": "none"}]}]}}],
            "routing": {"rules": [
                {"type": "field", "inboundTag": ["api"], "outboundTag": "api"},
                {"type": "field", "inboundTag": ["socks-a"], "outboundTag": "to-a"},
                {"type": "field", "inboundTag": ["socks-b"], "outboundTag": "to-b"},
                {"type": "field", "inboundTag": ["vless-in"], "outboundTag": "direct"}]}
        })")
                                   .arg(apiPort)
                                   .arg(ports[1])
                                   .arg(socksA)
                                   .arg(socksB)
                                   .arg(idA, idB, emailA);
        // Merged channels, so start() reads the engine's log lines from one stream.
        _process.setProcessChannelMode(QProcess::MergedChannels);
        // The config goes to standard input, and closing the write channel ends that input.
        _process.start(enginePath, {QStringLiteral("-config"), QStringLiteral("stdin:")});
        _process.write(config.toUtf8());
        _process.closeWriteChannel();
    }

    // The destination every fetch reaches through the engine; it lives as long as the Engine.
    PongServer _target;
    QProcess _process;
};

} // namespace

class TestV2rayApi : public QObject {
    Q_OBJECT
private slots:
    void wireReads_data();
    void wireReads();
    void wireRefusesOversizedMessage();
    void wireWrites_data();
    void wireWrites();
    void statsReply_data();
    void statsReply();

    void countsTraffic();
    void addsAndRemovesUsers();
    void noListenerEndsTheCall();
    void silentPeerEndsAtTheLimit_data();
    void silentPeerEndsAtTheLimit();
    void destroyingEndsCallsInFlight();
};

void TestV2rayApi::wireReads_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("fields");
    QTest::newRow("empty") << QByteArray() << QString();
    // The largest 64-bit value takes ten bytes. The eleven-byte and past-64-bits rows below show
    // that a longer varint, or one with more bits, is refused.
    QTest::newRow("varint") << hex("089601") << u"1:v=150"_s;
    QTest::newRow("largest varint")
        << hex("08ffffffffffffffffff01") << u"1:v=18446744073709551615"_s;
    QTest::newRow("string") << hex("120774657374696e67") << u"2:b=74657374696e67"_s;
    QTest::newRow("empty bytes") << hex("1a00") << u"3:b="_s;
    QTest::newRow("fixed32") << hex("2d01020304") << u"5:i32=67305985"_s;
    QTest::newRow("fixed64") << hex("210807060504030201") << u"4:i64=72623859790382856"_s;
    QTest::newRow("two-byte tag") << hex("c03e01") << u"1000:v=1"_s;
    // Field numbers run from 1 to 536870911, the 29-bit range; 0 and anything above it are refused
    // below.
    QTest::newRow("largest field number") << hex("f8ffffff0f00") << u"536870911:v=0"_s;
    QTest::newRow("fields in a row")
        << hex("0801120161150000803f") << u"1:v=1 2:b=61 2:i32=1065353216"_s;
    // Each malformed row ends in "!" because the reader stops and reports failure. Fields read
    // before the fault still appear, as the after-a-field rows show.
    QTest::newRow("varint cut short") << hex("0896") << u"!"_s;
    QTest::newRow("eleven-byte varint") << hex("08ffffffffffffffffffff01") << u"!"_s;
    QTest::newRow("varint past 64 bits") << hex("08ffffffffffffffffff02") << u"!"_s;
    QTest::newRow("length past the end") << hex("0a0561") << u"!"_s;
    QTest::newRow("length past the end after a field") << hex("08010a0561") << u"1:v=1 !"_s;
    // A length larger than what remains is refused rather than read past the end.
    QTest::newRow("huge length") << hex("0affffffffffffffffff01") << u"!"_s;
    QTest::newRow("length without bytes") << hex("0a") << u"!"_s;
    QTest::newRow("fixed32 cut short") << hex("0d0102") << u"!"_s;
    QTest::newRow("fixed64 cut short") << hex("0901020304050607") << u"!"_s;
    QTest::newRow("field number 0") << hex("0001") << u"!"_s;
    QTest::newRow("field number past 29 bits") << hex("8080808010") << u"!"_s;
    // Group wire types and the unused types 6 and 7 are refused, not skipped.
    QTest::newRow("start group") << hex("0b") << u"!"_s;
    QTest::newRow("end group") << hex("0c") << u"!"_s;
    QTest::newRow("wire type 6") << hex("0e00") << u"!"_s;
    QTest::newRow("wire type 7") << hex("0f00") << u"!"_s;
    QTest::newRow("bad wire type after a field") << hex("08010f") << u"1:v=1 !"_s;
}

void TestV2rayApi::wireReads()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, fields);
    QCOMPARE(readAll(message), fields);
}

void TestV2rayApi::wireRefusesOversizedMessage()
{
    // Empty fields of two bytes each: well formed at any length.
    QByteArray message;
    // maxMessageBytes / 2 two-byte fields fill the cap exactly.
    for (qsizetype i = 0; i < maxMessageBytes / 2; ++i)
        message.append("\x0a\x00", 2);
    Reader atCap(message);
    int count = 0;
    while (atCap.next())
        ++count;
    QVERIFY(!atCap.failed());
    QCOMPARE(count, maxMessageBytes / 2);

    // Two more bytes put the message over the cap, and the first next() refuses it before yielding
    // any field.
    message.append("\x0a\x00", 2);
    Reader overCap(message);
    QVERIFY(!overCap.next());
    QVERIFY(overCap.failed());
}

void TestV2rayApi::wireWrites_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("expected");
    const auto varint = [](quint64 value) {
        QByteArray out;
        appendVarint(out, value);
        return out;
    };
    QTest::newRow("varint 0") << varint(0) << hex("00");
    QTest::newRow("varint 127") << varint(127) << hex("7f");
    QTest::newRow("varint 128") << varint(128) << hex("8001");
    // 300 is 2 × 128 + 44. The low seven bits go first: 44 with the continuation bit set gives ac,
    // then 2.
    QTest::newRow("varint 300") << varint(300) << hex("ac02");
    QTest::newRow("largest varint") << varint(~quint64(0)) << hex("ffffffffffffffffff01");
    QByteArray out;
    appendVarintField(out, 1, 150);
    QTest::newRow("varint field") << out << hex("089601");
    out.clear();
    appendVarintField(out, 1000, 1);
    // Field 1000 with the varint type makes a tag value of 8000, which takes two varint bytes.
    QTest::newRow("large field number") << out << hex("c03e01");
    out.clear();
    appendStringField(out, 2, QStringLiteral("testing"));
    QTest::newRow("string field") << out << hex("120774657374696e67");
    out.clear();
    appendStringField(out, 1, QStringLiteral("岚蜥"));
    // Strings are written as UTF-8: two three-byte characters give a length of 6.
    QTest::newRow("string in UTF-8") << out << hex("0a06e5b29ae89ca5");
    out.clear();
    appendBytesField(out, 3, QByteArray(200, 'x'));
    // Only the tag and length are compared; a length of 200 takes two varint bytes.
    QTest::newRow("long bytes field") << out.first(3) << hex("1ac801");
    out.clear();
    appendBytesField(out, 4, {});
    QTest::newRow("empty bytes field") << out << hex("2200");
}

void TestV2rayApi::wireWrites()
{
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, expected);
    // Compared as hex, so a mismatch prints readably.
    QCOMPARE(written.toHex(), expected.toHex());
}

void TestV2rayApi::statsReply_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("stats");
    QTest::addColumn<bool>("parses");
    const QString up = QStringLiteral("outbound>>>proxy>>>traffic>>>uplink");
    const QString down = QStringLiteral("outbound>>>proxy>>>traffic>>>downlink");
    QTest::newRow("none") << QByteArray() << QStringList() << true;
    QTest::newRow("two counters") << replyOf({stat(up, 1234), stat(down, 5678901234)})
                                  << QStringList{down + u"=5678901234"_s, up + u"=1234"_s} << true;
    // A stat with a name and no value field parses with value 0.
    QTest::newRow("zero omitted") << replyOf({hex("0a0161")}) << QStringList{u"a=0"_s} << true;
    // Unknown fields of every wire type, both inside a stat and at reply level, are skipped.
    QTest::newRow("unknown fields of every kind skipped")
        << (replyOf({stat(up, 7) + hex("1801") + hex("2d00000000") + hex("290000000000000000") +
                     hex("32026262")}) +
            hex("1001") + hex("1d00000000") + hex("190000000000000000") + hex("220163"))
        << QStringList{up + u"=7"_s} << true;
    // A known field with the wrong wire type, a negative count, a torn or truncated message, or a
    // group fails the whole reply instead of yielding partial results.
    QTest::newRow("name as a varint") << replyOf({hex("0801")}) << QStringList() << false;
    QTest::newRow("value as bytes") << replyOf({hex("0a0161120100")}) << QStringList() << false;
    QTest::newRow("stat as a varint") << hex("0801") << QStringList() << false;
    // The counter written from -1 would read back negative, so the reply is refused.
    QTest::newRow("negative value") << replyOf({stat(up, -1)}) << QStringList() << false;
    QTest::newRow("torn stat") << replyOf({hex("0a0561")}) << QStringList() << false;
    QTest::newRow("reply cut short") << replyOf({stat(up, 1)}).chopped(1) << QStringList() << false;
    QTest::newRow("group inside a stat")
        << replyOf({stat(up, 1) + hex("1b")}) << QStringList() << false;
}

void TestV2rayApi::statsReply()
{
    QFETCH(QByteArray, message);
    QFETCH(QStringList, stats);
    QFETCH(bool, parses);
    const auto parsed = V2rayApi::parseStatsReply(message);
    // A refused reply must give nullopt, with no partial map.
    QCOMPARE(parsed.has_value(), parses);
    if (parsed)
        QCOMPARE(rendered(*parsed), stats);
}

void TestV2rayApi::countsTraffic()
{
    if (!QFileInfo::exists(enginePath))
        QSKIP("the v2ray engine is not installed");
    Engine engine;
    QVERIFY(engine.start());
    V2rayApi api(engine.apiPort, 10s);
    const QString userUp = QStringLiteral("user>>>%1>>>traffic>>>uplink").arg(emailA);
    const QString directDown = QStringLiteral("outbound>>>direct>>>traffic>>>downlink");

    // Counters before any traffic, for comparison; a counter absent here reads as 0 through
    // value().
    const auto before = awaitTask(api.queryStats(QString()));
    QVERIFY(before);
    QVERIFY(engine.fetches(engine.socksA));
    const auto grew = [&] {
        const auto after = awaitTask(api.queryStats(QString()));
        return after && after->value(userUp) > before->value(userUp) &&
               after->value(directDown) > before->value(directDown);
    };
    // Counters may lag behind the traffic, so the query repeats until both have grown.
    QTRY_VERIFY(grew());

    // Only the names with the pattern in them.
    const auto users = awaitTask(api.queryStats(QStringLiteral("user>>>")));
    QVERIFY(users && !users->isEmpty());
    for (const QString &name : users->keys())
        QVERIFY2(name.startsWith(QStringLiteral("user>>>")), qPrintable(name));

    // A reset yields the counts and leaves zero behind.
    const auto reset = awaitTask(api.queryStats(userUp, true));
    QVERIFY(reset && reset->value(userUp) > 0);
    const auto afterReset = awaitTask(api.queryStats(userUp));
    QVERIFY(afterReset);
    // -1 as the default tells a missing counter apart from one that reads zero.
    QCOMPARE(afterReset->value(userUp, -1), 0);
}

void TestV2rayApi::addsAndRemovesUsers()
{
    if (!QFileInfo::exists(enginePath))
        QSKIP("the v2ray engine is not installed");
    Engine engine;
    QVERIFY(engine.start());
    V2rayApi api(engine.apiPort, 10s);
    // Before B is added, A's route works and B's is refused by the VLESS inbound.
    QVERIFY(engine.fetches(engine.socksA));
    QVERIFY(!engine.fetches(engine.socksB));

    // Adds B with the id the to-b outbound already uses, which opens B's route.
    QVERIFY(awaitTask(api.addVlessUser(inboundTag, emailB, engine.idB)));
    QVERIFY(engine.fetches(engine.socksB));
    const QString userDown = QStringLiteral("user>>>%1>>>traffic>>>downlink").arg(emailB);
    // B's downlink counter may take time to appear, so it is polled; a failed query counts as an
    // empty map.
    QTRY_VERIFY(
        awaitTask(api.queryStats(userDown)).value_or(QHash<QString, qint64>()).value(userDown) > 0);
    // The engine refuses what makes no sense, and the call says so.
    QVERIFY(!awaitTask(api.addVlessUser(inboundTag, emailB, engine.idB)));
    QVERIFY(!awaitTask(api.addVlessUser(QStringLiteral("no-such-inbound"), emailB, engine.idB)));

    QVERIFY(awaitTask(api.removeUser(inboundTag, emailB)));
    // Removing B closes B's route again and leaves A's working.
    QVERIFY(!engine.fetches(engine.socksB));
    QVERIFY(engine.fetches(engine.socksA));
    // A second removal of the same user is refused and reported as false.
    QVERIFY(!awaitTask(api.removeUser(inboundTag, emailB)));
}

void TestV2rayApi::noListenerEndsTheCall()
{
    // A limit no test would wait out: the refusal must end the call.
    V2rayApi api(refusedPort(), 1h);
    // Both a query and a removal fail when the connection is refused.
    QVERIFY(!awaitTask(api.queryStats(QString())));
    QVERIFY(!awaitTask(api.removeUser(inboundTag, emailA)));
}

void TestV2rayApi::silentPeerEndsAtTheLimit_data()
{
    QTest::addColumn<bool>("accepts");
    QTest::newRow("accepts, never answers") << true;
    QTest::newRow("never accepts") << false;
}

void TestV2rayApi::silentPeerEndsAtTheLimit()
{
    QFETCH(bool, accepts);
    QTcpServer server;
    SilentListener listener;
    quint16 port = listener.port;
    // In the accepts row, a plain QTcpServer takes the connection but never reads or writes;
    // otherwise the silent listener's port is used.
    if (accepts) {
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        port = server.serverPort();
    }
    QVERIFY(port != 0);
    V2rayApi api(port, 200ms);
    // Each call must give up by the 200 ms limit.
    QVERIFY(!awaitTask(api.queryStats(QString())));
    QVERIFY(!awaitTask(api.addVlessUser(inboundTag, emailB, QUuid::createUuid().toString())));
    if (accepts)
        QVERIFY(server.hasPendingConnections());
}

void TestV2rayApi::destroyingEndsCallsInFlight()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // With a one-hour limit, only destroying the client can end these calls.
    auto api = std::make_unique<V2rayApi>(server.serverPort(), 1h);
    auto stats = api->queryStats(QString());
    auto removal = api->removeUser(inboundTag, emailA);
    // Waits until at least one call has connected, so the destruction meets calls in flight.
    QTRY_VERIFY(server.hasPendingConnections());
    // The tasks are held apart from the client and must still finish, with failure, after it is
    // gone.
    api.reset();
    QVERIFY(!awaitTask(std::move(stats)));
    QVERIFY(!awaitTask(std::move(removal)));
}

QTEST_GUILESS_MAIN(TestV2rayApi)
#include "tst_v2ray_api.moc"
