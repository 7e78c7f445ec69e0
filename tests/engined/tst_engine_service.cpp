/*
 * Qt Test cases for EngineService, all in one process: each test gets a fresh socket in a
 * temporary folder, a ScriptableEngineHost on one ChannelMessenger that records calls and answers
 * as scripted, the service listening with a peer check on testGroup, and an EngineServiceClient on
 * a second messenger. Requests made on the app-side messenger reach the host through the client,
 * the socket and the service, and host events travel back the same way. The cases cover requests,
 * replies and events crossing, refusal of bad arguments before the host sees them, host errors,
 * dropping clients that break the protocol, losing the service, reconnecting and the peer
 * credential check.
 */
#include "await_task.h"
#include "engine_service.h"
#include "peer_access.h"
#include "platform/channels/channel_error.h"
#include "platform/channels/channel_messenger.h"
#include "platform/channels/channel_wire.h"
#include "platform/engine/engine_request.h"
#include "platform/engine/engine_service_client.h"
#include "scriptable_engine_host.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The channel requests are invoked on; the two below carry events.
const QString commands = QStringLiteral("velquin/vpn");
const QString statusChannel = QStringLiteral("velquin/vpn/status");
const QString statsChannel = QStringLiteral("velquin/vpn/stats");
// The group the peer check lets in; onlyRootAndTheGroupGetIn connects as user nobody with and
// without it.
constexpr gid_t testGroup = 47001;

// The bytes a process of user nobody receives from the socket at path before
// it is closed or a second passes, with the extra groups given.
QByteArray readAsNobody(const QString &path, const QStringList &groups)
{
    // setpriv switches to user and group 65534 with the given extra groups, then a Python
    // one-liner connects and returns at most one recv of up to 4096 bytes, or nothing after a
    // one-second timeout or a close.
    QProcess process;
    QStringList arguments{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534")};
    // Without this the child would keep root's extra groups.
    if (groups.isEmpty())
        arguments << QStringLiteral("--clear-groups");
    else
        arguments << QStringLiteral("--groups=") + groups.join(QLatin1Char(','));
    arguments << QStringLiteral("/usr/bin/python3") << QStringLiteral("-c")
              << QStringLiteral("import socket,sys\n"
                                "s=socket.socket(socket.AF_UNIX)\n"
                                "s.settimeout(1)\n"
                                "s.connect(sys.argv[1])\n"
                                "try:\n"
                                "  sys.stdout.buffer.write(s.recv(4096))\n"
                                "except socket.timeout:\n"
                                "  pass\n")
              << path;
    // The service in this process must go on accepting meanwhile.
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(QStringLiteral("setpriv"), arguments);
    // Empty when the child has not finished within ten seconds.
    if (!finished.wait(10000))
        return {};
    return process.readAllStandardOutput();
}

} // namespace

// QTest runs each private slot in turn with init before and cleanup after it; a slot ending in
// _data supplies the rows for the slot of the same name.
class TestEngineService : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void requestsRepliesAndEventsCross();
    void refusedRequestsNeverReachTheHost_data();
    void refusedRequestsNeverReachTheHost();
    void aHoldingStopReachesTheHostAsSent_data();
    void aHoldingStopReachesTheHostAsSent();
    void theHostsErrorsComeBack();
    void aClientThatBreaksTheProtocolIsDropped_data();
    void aClientThatBreaksTheProtocolIsDropped();
    void aLostServiceFailsRequestsAndDropsTheTunnel();
    void theNextRequestReconnects();
    void onlyRootAndTheGroupGetIn_data();
    void onlyRootAndTheGroupGetIn();

private:
    void _startService();

    std::unique_ptr<QTemporaryDir> _dir;
    QString _path;
    std::unique_ptr<ChannelMessenger> _hostSide;
    std::unique_ptr<ScriptableEngineHost> _host;
    std::unique_ptr<EngineService> _service;
    std::unique_ptr<ChannelMessenger> _appSide;
    std::unique_ptr<EngineServiceClient> _client;
};

// Host side first, as the service forwards to it; the client is made after listen so it finds the
// socket, with a five-second limit.
void TestEngineService::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    _path = _dir->filePath(QStringLiteral("engine.sock"));
    _hostSide = std::make_unique<ChannelMessenger>();
    _host = std::make_unique<ScriptableEngineHost>(_hostSide.get());
    _startService();
    _appSide = std::make_unique<ChannelMessenger>();
    _client = std::make_unique<EngineServiceClient>(_appSide.get(), _path, 5s);
    // Events go to the clients let in by the time they are sent.
    QTRY_COMPARE(_service->clientCount(), 1);
}

// Reverse of init: the client before its messenger, the service before the host it uses, the
// folder and its socket last.
void TestEngineService::cleanup()
{
    _client.reset();
    _appSide.reset();
    _service.reset();
    _host.reset();
    _hostSide.reset();
    _dir.reset();
}

// Also used by theNextRequestReconnects to bring a new service up on the same path; the peer check
// runs for each accepted connection.
void TestEngineService::_startService()
{
    _service = std::make_unique<EngineService>(
        _hostSide.get(), [](qintptr descriptor) { return peerAllowed(descriptor, testGroup); });
    QVERIFY(_service->listen(_path, std::nullopt));
}

void TestEngineService::requestsRepliesAndEventsCross()
{
    // The scripted reply is compared below as qint64, so an integer that crossed both sides is
    // expected to come back as qint64.
    _host->answerWith(QStringLiteral("stop"), QVariantMap{{QStringLiteral("n"), 1}});
    // A non-ASCII character checks that text passes both ways unchanged.
    const QString config = QStringLiteral("{\"outbounds\":[\"岚\"]}");
    awaitTask(_appSide->invokeMethod(commands, QStringLiteral("start"), config));
    awaitTask(_appSide->invokeMethod(commands, QStringLiteral("setKillSwitch"), true));
    const QVariant stopped = awaitTask(_appSide->invokeMethod(commands, QStringLiteral("stop")));
    QCOMPARE(stopped, QVariant(QVariantMap{{QStringLiteral("n"), qint64(1)}}));
    // The host gets the calls in order and as sent; stop, sent with no arguments, is recorded with
    // an invalid QVariant.
    QCOMPARE(_host->calls,
             (QList<ScriptableEngineHost::Call>{{QStringLiteral("start"), config},
                                                {QStringLiteral("setKillSwitch"), true},
                                                {QStringLiteral("stop"), QVariant()}}));

    QObject receiver;
    QVariantList statuses;
    QVariantList stats;
    connect(_appSide->listen(statusChannel, &receiver), &EventSubscription::event, &receiver,
            [&statuses](const QVariant &value) { statuses.append(value); });
    connect(_appSide->listen(statsChannel, &receiver), &EventSubscription::event, &receiver,
            [&stats](const QVariant &value) { stats.append(value); });
    const QVariantMap sample{{QStringLiteral("uploadBytes"), qint64(5)},
                             {QStringLiteral("uploadSpeed"), 2.5}};
    _host->sendStatus(QStringLiteral("connecting"));
    _host->sendStats(sample);
    _host->sendStatus(QStringLiteral("on"));
    // Events arrive asynchronously, hence QTRY; by the time "on" has arrived, the stats sent
    // before it are expected to have arrived too.
    QTRY_COMPARE(statuses, (QVariantList{QStringLiteral("connecting"), QStringLiteral("on")}));
    QCOMPARE(stats, QVariantList{sample});
}

// Each row is a method, its arguments and the error code the service must answer with; only the
// unknown method gets not_implemented.
void TestEngineService::refusedRequestsNeverReachTheHost_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariant>("arguments");
    QTest::addColumn<QString>("code");
    QTest::newRow("unknown method")
        << QStringLiteral("restart") << QVariant() << QStringLiteral("not_implemented");
    QTest::newRow("start without a text")
        << QStringLiteral("start") << QVariant(1) << QStringLiteral("bad_arguments");
    QTest::newRow("kill switch as text")
        << QStringLiteral("setKillSwitch") << QVariant(QStringLiteral("true"))
        << QStringLiteral("bad_arguments");
    const QString stop = QStringLiteral("stop");
    const QString bad = QStringLiteral("bad_arguments");
    // A full hold map with port 443 unless given; each row below breaks exactly one part of it.
    const auto hold = [](const QVariantList &allow, const QVariant &port = qint64(443)) {
        return QVariant(QVariantMap{{QStringLiteral("hold"), true},
                                    {QStringLiteral("allow"), allow},
                                    {QStringLiteral("port"), port}});
    };
    QTest::newRow("stop with a text") << stop << QVariant(QStringLiteral("hold")) << bad;
    QTest::newRow("stop's map without hold")
        << stop << QVariant(QVariantMap{{QStringLiteral("allow"), QVariantList{}}}) << bad;
    QTest::newRow("stop's hold false")
        << stop << QVariant(QVariantMap{{QStringLiteral("hold"), false}}) << bad;
    QTest::newRow("stop's hold as text")
        << stop << QVariant(QVariantMap{{QStringLiteral("hold"), QStringLiteral("true")}}) << bad;
    QTest::newRow("stop with an unknown key")
        << stop
        << QVariant(QVariantMap{{QStringLiteral("hold"), true}, {QStringLiteral("dns"), true}})
        << bad;
    QTest::newRow("allow as text")
        << stop
        << QVariant(QVariantMap{{QStringLiteral("hold"), true},
                                {QStringLiteral("allow"), QStringLiteral("203.0.113.7")}})
        << bad;
    QTest::newRow("allow with a name") << stop << hold({QStringLiteral("api.example")}) << bad;
    QTest::newRow("allow with a number") << stop << hold({qint64(7)}) << bad;
    QTest::newRow("allow with 0.0.0.0") << stop << hold({QStringLiteral("0.0.0.0")}) << bad;
    QTest::newRow("allow with ::") << stop << hold({QStringLiteral("::")}) << bad;
    QTest::newRow("allow with multicast") << stop << hold({QStringLiteral("224.0.0.251")}) << bad;
    QTest::newRow("allow with IPv6 multicast") << stop << hold({QStringLiteral("ff02::1")}) << bad;
    QTest::newRow("allow with broadcast")
        << stop << hold({QStringLiteral("255.255.255.255")}) << bad;
    QVariantList many;
    for (int i = 1; i <= 17; ++i)
        many.append(QStringLiteral("203.0.113.%1").arg(i));
    // One more than the sixteen that aHoldingStopReachesTheHostAsSent accepts.
    QTest::newRow("allow with 17 addresses") << stop << hold(many) << bad;
    // Together with the next two rows: the port must be an integer from 1 to 65535.
    QTest::newRow("port 0") << stop << hold({}, qint64(0)) << bad;
    QTest::newRow("port 65536") << stop << hold({}, qint64(65536)) << bad;
    QTest::newRow("port as text") << stop << hold({}, QStringLiteral("443")) << bad;
}

// Accepted stop arguments and the addresses and port the host must end up with: the app's own
// form, hold alone with no list and port 443, and the most addresses allowed.
void TestEngineService::aHoldingStopReachesTheHostAsSent_data()
{
    QTest::addColumn<QVariant>("arguments");
    QTest::addColumn<QList<QHostAddress>>("addresses");
    QTest::addColumn<quint16>("port");
    const QList<QHostAddress> both{QHostAddress(QStringLiteral("203.0.113.7")),
                                   QHostAddress(QStringLiteral("2001:db8::7"))};
    HoldAllowance allowance{both, 8443};
    QTest::newRow("as the app writes it")
        << EngineRequest::holdArguments(allowance) << both << quint16(8443);
    QTest::newRow("hold alone") << QVariant(QVariantMap{{QStringLiteral("hold"), true}})
                                << QList<QHostAddress>{} << quint16(443);
    QVariantList sixteen;
    QList<QHostAddress> expected;
    for (int i = 1; i <= 16; ++i) {
        sixteen.append(QStringLiteral("198.51.100.%1").arg(i));
        expected.append(QHostAddress(QStringLiteral("198.51.100.%1").arg(i)));
    }
    QTest::newRow("sixteen addresses")
        << QVariant(QVariantMap{{QStringLiteral("hold"), true}, {QStringLiteral("allow"), sixteen}})
        << expected << quint16(443);
}

// The host's recorded call is parsed with the same EngineRequest::parse, so what the service
// forwards must still read as a Stop with this hold.
void TestEngineService::aHoldingStopReachesTheHostAsSent()
{
    QFETCH(QVariant, arguments);
    QFETCH(QList<QHostAddress>, addresses);
    QFETCH(quint16, port);
    awaitTask(_appSide->invokeMethod(commands, QStringLiteral("stop"), arguments));
    QCOMPARE(_host->calls.size(), 1);
    const auto parsed =
        EngineRequest::parse(_host->calls.first().method, _host->calls.first().arguments);
    const auto *stop = std::get_if<EngineRequest::Stop>(&parsed);
    QVERIFY(stop);
    QVERIFY(stop->hold);
    QCOMPARE(stop->hold->addresses, addresses);
    QCOMPARE(stop->hold->port, port);
}

// The refusal comes back as a ChannelError with the row's code, and the empty call list shows the
// service refused before forwarding.
void TestEngineService::refusedRequestsNeverReachTheHost()
{
    QFETCH(QString, method);
    QFETCH(QVariant, arguments);
    QFETCH(QString, code);
    try {
        awaitTask(_appSide->invokeMethod(commands, method, arguments));
        QFAIL("the request was not refused");
    } catch (const ChannelError &error) {
        QCOMPARE(error.code, code);
    }
    QVERIFY(_host->calls.isEmpty());
}

// The host's error code and message must reach the app unchanged.
void TestEngineService::theHostsErrorsComeBack()
{
    _host->failWith(QStringLiteral("start"), QStringLiteral("bad_config"),
                    QStringLiteral("names no node"));
    try {
        awaitTask(_appSide->invokeMethod(commands, QStringLiteral("start"), QStringLiteral("{}")));
        QFAIL("the error did not come back");
    } catch (const ChannelError &error) {
        QCOMPARE(error.code, QStringLiteral("bad_config"));
        QCOMPARE(error.message, QStringLiteral("names no node"));
    }
}

// Each row is bytes written raw to the socket; the service must close that connection without
// calling the host.
void TestEngineService::aClientThatBreaksTheProtocolIsDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not a request")
        << *ChannelWire::frame(QVariantMap{{QStringLiteral("hello"), QStringLiteral("x")}});
    QTest::newRow("broken frame") << QByteArrayLiteral("\x00\x00\x00\x02\xff\xff");
    QTest::newRow("oversized frame") << QByteArrayLiteral("\x7f\xff\xff\xff");
}

// A second raw connection next to the client's, hence a count of 2; dropping it leaves the
// client's connection in place.
void TestEngineService::aClientThatBreaksTheProtocolIsDropped()
{
    QFETCH(QByteArray, bytes);
    QLocalSocket socket;
    socket.connectToServer(_path);
    QVERIFY(socket.waitForConnected(2000));
    QTRY_COMPARE(_service->clientCount(), 2);
    socket.write(bytes);
    QSignalSpy gone(&socket, &QLocalSocket::disconnected);
    QVERIFY(gone.wait(5000));
    QCOMPARE(_service->clientCount(), 1);
    QVERIFY(_host->calls.isEmpty());
}

// A stop the host never answers is in flight when the service is destroyed: the request must fail
// with service_gone, and "error" must follow "on" on the status channel without the host sending
// it.
void TestEngineService::aLostServiceFailsRequestsAndDropsTheTunnel()
{
    QObject receiver;
    QVariantList statuses;
    connect(_appSide->listen(statusChannel, &receiver), &EventSubscription::event, &receiver,
            [&statuses](const QVariant &value) { statuses.append(value); });
    _host->sendStatus(QStringLiteral("on"));
    QTRY_COMPARE(statuses, QVariantList{QStringLiteral("on")});
    // Keeps the request pending, so the loss hits a request already in flight.
    _host->neverAnswer(QStringLiteral("stop"));
    auto stop = _appSide->invokeMethod(commands, QStringLiteral("stop"));
    // Waiting until the host has the call ensures the request left before the service goes.
    QTRY_COMPARE(_host->calls.size(), 1);
    _service.reset();
    try {
        awaitTask(std::move(stop));
        QFAIL("the request outlived the service");
    } catch (const ChannelError &error) {
        QCOMPARE(error.code, QStringLiteral("service_gone"));
    }
    QTRY_COMPARE(statuses, (QVariantList{QStringLiteral("on"), QStringLiteral("error")}));
}

// A first request connects; after the service is lost and a new one listens on the same path, the
// next request must get through by itself. The host is kept, so its call list spans both services.
void TestEngineService::theNextRequestReconnects()
{
    awaitTask(_appSide->invokeMethod(commands, QStringLiteral("setKillSwitch"), false));
    QSignalSpy lost(_client.get(), &EngineServiceClient::lost);
    _service.reset();
    QVERIFY(lost.wait(5000));
    _startService();
    awaitTask(_appSide->invokeMethod(commands, QStringLiteral("setKillSwitch"), true));
    QCOMPARE(_host->calls.last(),
             (ScriptableEngineHost::Call{QStringLiteral("setKillSwitch"), true}));
}

// Extra groups are numeric ids for setpriv; 47002 stands for an unrelated group, and the last row
// adds testGroup beside it.
void TestEngineService::onlyRootAndTheGroupGetIn_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<bool>("greeted");
    QTest::newRow("no group") << QStringList{} << false;
    QTest::newRow("another group") << QStringList{QStringLiteral("47002")} << false;
    QTest::newRow("the service's group")
        << QStringList{QStringLiteral("47002"), QString::number(testGroup)} << true;
}

// Needs root to switch users. A complete first frame in what nobody received means the service
// greeted it; a refused peer gets none, and either way its connection is gone afterwards, leaving
// only the client's.
void TestEngineService::onlyRootAndTheGroupGetIn()
{
    QFETCH(QStringList, groups);
    QFETCH(bool, greeted);
    if (::geteuid() != 0)
        QSKIP("needs root to connect as another user");
    // Open to all on the file system, so only the peer check decides.
    QVERIFY(::chmod(QFile::encodeName(_dir->path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(_path).constData(), 0666) == 0);
    const QByteArray received = readAsNobody(_path, groups);
    ChannelWire::FrameReader reader;
    reader.append(received);
    const auto first = reader.next();
    QCOMPARE(first.has_value(), greeted);
    QTRY_COMPARE(_service->clientCount(), 1);
}

// Runs with a QCoreApplication; the moc include is needed as the Q_OBJECT class is declared in
// this file.
QTEST_GUILESS_MAIN(TestEngineService)
#include "tst_engine_service.moc"
