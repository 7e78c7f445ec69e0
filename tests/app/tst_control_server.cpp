/*
 * Runs the control server and the command-line client in one process, over a ConnectionFixture's
 * providers. init gives each test a fresh fixture and temporary runtime folder, and the server
 * listens in the folder's velquin subfolder. The fixture's scriptable engine answers every start
 * with _engineReport, so a row can make a connect succeed or fail. run() goes through the whole
 * client path: folder check, connection, request and reply. Further tests send malformed requests,
 * leave a missing, stale or impostor socket, open the folder to others, or start a second server.
 */
#include "../state/connection_fixture.h"
#include "control/control_channel.h"
#include "control/control_command.h"
#include "control/control_server.h"
#include "state/effective_node_holder.h"
#include "state/locale_controller.h"
#include "state/nodes_provider.h"
#include "state/selected_node_controller.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The command line against a running instance in this process: the server
// over the providers with the fake backend and the scriptable engine, the
// client as the command line runs it.
class TestControlServer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void connectPicksAndConnects_data();
    void connectPicksAndConnects();
    void connectWhileOnMovesToTheNewNode();
    void connectSignedOutIsRefused();
    void statusNamesTheNodeInUse();
    void statusFollowsTheLanguage_data();
    void statusFollowsTheLanguage();
    void disconnectStopsTheEngine_data();
    void disconnectStopsTheEngine();
    void disconnectDropsAWaitingReconnect_data();
    void disconnectDropsAWaitingReconnect();
    void quitAsksForTheExitAndWaitsForIt();
    void hostileRequestsGetAnAnswer_data();
    void hostileRequestsGetAnAnswer();
    void withoutAnInstanceNothingIsSent_data();
    void withoutAnInstanceNothingIsSent();
    void anOpenFolderIsRefusedByBothSides();
    void anInstanceThatAnswersNonsense();
    void aLiveSocketIsNotTakenOver();

private:
    ControlOutcome run(const QStringList &arguments);

    // Recreated in init so no state carries over between tests, and reset last in cleanup.
    std::unique_ptr<ConnectionFixture> _f;
    std::unique_ptr<QTemporaryDir> _runtime;
    QString _folder;
    // Owned here and deleted by hand. Tests that delete it early set it to nullptr so cleanup's
    // delete does nothing.
    ControlServer *_server = nullptr;
    // What the engine reports after a start.
    QString _engineReport;
};

void TestControlServer::init()
{
    _f = std::make_unique<ConnectionFixture>();
    _runtime = std::make_unique<QTemporaryDir>();
    _folder = _runtime->filePath(u"velquin"_s);
    _server = new ControlServer(_f->providers.get());
    QVERIFY(_server->listen(_folder));
    _engineReport = u"on"_s;
    // Each engine start is answered at once with _engineReport, which is on unless a row changes
    // it before running a command.
    connect(&_f->host, &ScriptableEngineHost::called, this, [this](const QString &method) {
        if (method == QLatin1String("start"))
            _f->host.sendStatus(_engineReport);
    });
}

void TestControlServer::cleanup()
{
    // The server goes before the fixture whose providers it was given.
    delete _server;
    _server = nullptr;
    _runtime.reset();
    _f.reset();
}

ControlOutcome TestControlServer::run(const QStringList &arguments)
{
    // The 20 s bound makes a hung client fail the test instead of blocking it.
    return awaitTask(runControlCommand(QStringList{u"velquin"_s} + arguments, _folder), 20s);
}

// Rows give the arguments and the engine's report on start, then what must follow: exit code,
// configs started, selected code and printed text. Codes are accepted in any letter case and in
// any position. auto selects AUTO and connects to the effective node JP. An unknown code starts
// nothing and leaves AUTO selected.
void TestControlServer::connectPicksAndConnects_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("report");
    QTest::addColumn<ControlExit>("exit");
    QTest::addColumn<QStringList>("starts");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("printed");
    QTest::newRow("the effective node")
        << QStringList{u"--connect"_s} << u"on"_s << ControlExit::ok
        << QStringList{configOf(u"JP"_s)} << u"AUTO"_s << u"已连接到 JP (JP)\n"_s;
    QTest::newRow("a node picked first")
        << QStringList{u"--connect"_s, u"US"_s} << u"on"_s << ControlExit::ok
        << QStringList{configOf(u"US"_s)} << u"US"_s << u"已连接到 US (US)\n"_s;
    QTest::newRow("a code in small letters")
        << QStringList{u"sg"_s, u"--connect"_s} << u"on"_s << ControlExit::ok
        << QStringList{configOf(u"SG"_s)} << u"SG"_s << u"已连接到 SG (SG)\n"_s;
    QTest::newRow("smart select picked")
        << QStringList{u"--connect"_s, u"auto"_s} << u"on"_s << ControlExit::ok
        << QStringList{configOf(u"JP"_s)} << u"AUTO"_s << u"已连接到 JP (JP)\n"_s;
    QTest::newRow("an unknown code")
        << QStringList{u"--connect"_s, u"XX"_s} << u"on"_s << ControlExit::refused << QStringList{}
        << u"AUTO"_s << u"未知的节点代码：XX\n"_s;
    // An error report refuses the connect after one start and leaves the phase off.
    QTest::newRow("the engine fails")
        << QStringList{u"--connect"_s} << u"error"_s << ControlExit::refused
        << QStringList{configOf(u"JP"_s)} << u"AUTO"_s << u"连接失败,请重试\n"_s;
}

void TestControlServer::connectPicksAndConnects()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, report);
    QFETCH(ControlExit, exit);
    QFETCH(QStringList, starts);
    QFETCH(QString, selected);
    QFETCH(QString, printed);
    _engineReport = report;
    const ControlOutcome outcome = run(arguments);
    QCOMPARE(outcome.exit, exit);
    // Success prints to stdout, a refusal to stderr.
    QCOMPARE(exit == ControlExit::ok ? outcome.out : outcome.err, printed);
    QCOMPARE(_f->starts(), starts);
    QCOMPARE(_f->providers->selectedNodeCodeProvider()->state(), selected);
    // A refused connect must leave the tunnel off.
    QCOMPARE(_f->phase(), exit == ControlExit::ok ? VpnPhase::on : VpnPhase::off);
}

void TestControlServer::connectWhileOnMovesToTheNewNode()
{
    QVERIFY(_f->connectAndGoOn());
    // Smart select chose JP: picking it keeps the connection.
    QCOMPARE(run({u"--connect"_s, u"JP"_s}).exit, ControlExit::ok);
    QCOMPARE(_f->starts(), QStringList{configOf(u"JP"_s)});
    QCOMPARE(_f->providers->selectedNodeCodeProvider()->state(), u"JP"_s);

    // Picking US while connected starts a second config and ends connected.
    const ControlOutcome outcome = run({u"--connect"_s, u"US"_s});
    QCOMPARE(outcome.out, u"已连接到 US (US)\n"_s);
    QCOMPARE(_f->starts(), (QStringList{configOf(u"JP"_s), configOf(u"US"_s)}));
    QCOMPARE(_f->phase(), VpnPhase::on);
}

void TestControlServer::statusNamesTheNodeInUse()
{
    QVERIFY(_f->connectAndGoOn());
    // Latencies measured once connected make another node the best one; the
    // tunnel stays on JP, and so does the status.
    _f->providers->nodesProvider()->setLivePing(u"n-us"_s, 5);
    _f->sendProbes({42});
    // Waits until the effective node has moved to US, so the status below is read after the
    // change.
    QTRY_COMPARE(_f->providers->effectiveNodeProvider()->state().region, u"US"_s);
    const ControlOutcome outcome = run({u"--status"_s});
    QCOMPARE(outcome.exit, ControlExit::ok);
    // The status must name the node carrying the tunnel, not the effective one.
    QVERIFY2(outcome.out.contains(u"JP"_s) && !outcome.out.contains(u"US"_s),
             qPrintable(outcome.out));
}

void TestControlServer::connectSignedOutIsRefused()
{
    // After sign-out, a connect has no user to connect for, and no config may be started.
    awaitTask(_f->providers->authProvider()->logout());
    const ControlOutcome outcome = run({u"--connect"_s});
    QCOMPARE(outcome.exit, ControlExit::refused);
    QCOMPARE(outcome.err, u"尚未登录，请先在岚蜥窗口中登录\n"_s);
    QCOMPARE(_f->starts(), QStringList());
}

// Both languages show the same values: US selected, zero elapsed right after connecting, and the
// probe's 42 ms.
void TestControlServer::statusFollowsTheLanguage_data()
{
    QTest::addColumn<AppLang>("lang");
    QTest::addColumn<QString>("printed");
    QTest::newRow("zh") << AppLang::zh
                        << u"状态：已连接\n节点：US (US)\n时长：00:00:00\n延迟：42ms\n"_s;
    QTest::newRow("en")
        << AppLang::en << u"Status: connected\nNode: US (US)\nElapsed: 00:00:00\nLatency: 42ms\n"_s;
}

void TestControlServer::statusFollowsTheLanguage()
{
    QFETCH(AppLang, lang);
    QFETCH(QString, printed);
    _f->providers->selectedNodeCodeProvider()->select(u"US"_s);
    QVERIFY(_f->connectAndGoOn());
    _f->sendProbes({42});
    // Waits until the probe result has reached the node list, so the status shows it.
    QTRY_COMPARE(_f->providers->nodesProvider()->nodes().at(1).pingMs, 42);
    _f->providers->localeProvider()->set(lang);

    QCOMPARE(run({u"--status"_s}).out, printed);
    const ControlOutcome json = run({u"--json"_s, u"--status"_s});
    QCOMPARE(json.exit, ControlExit::ok);
    // chopped(1) drops the newline the command prints after the JSON line.
    const auto reply = parseReply(json.out.toUtf8().chopped(1));
    QVERIFY(reply);
    QCOMPARE(reply->lang, lang);
    QCOMPARE(reply->phase, VpnPhase::on);
    QCOMPARE(reply->node->code, u"US"_s);
    QCOMPARE(reply->latencyMs, std::optional<qint64>(42));
}

void TestControlServer::disconnectStopsTheEngine_data()
{
    QTest::addColumn<VpnPhase>("phase");
    QTest::newRow("while on") << VpnPhase::on;
    QTest::newRow("while off") << VpnPhase::off;
    QTest::newRow("while connecting") << VpnPhase::connecting;
}

void TestControlServer::disconnectStopsTheEngine()
{
    QFETCH(VpnPhase, phase);
    if (phase == VpnPhase::on)
        QVERIFY(_f->connectAndGoOn());
    if (phase == VpnPhase::connecting) {
        // An attempt limit no test waits out: only the disconnect can end it.
        delete _server;
        _f = std::make_unique<ConnectionFixture>(ConnectionFixture::regions(),
                                                 ConnectionFixture::scaledTiming(1h));
        _server = new ControlServer(_f->providers.get());
        QVERIFY(_server->listen(_folder));
        // This fixture's engine keeps reporting connecting, so the phase stays connecting until
        // the disconnect.
        connect(&_f->host, &ScriptableEngineHost::called, this, [this](const QString &method) {
            if (method == QLatin1String("start"))
                _f->host.sendStatus(u"connecting"_s);
        });
        // Waiting for the first start ensures the engine is running when disconnect is sent.
        _f->controller()->toggle();
        QTRY_COMPARE(_f->starts().size(), 1);
    }
    const ControlOutcome outcome = run({u"--disconnect"_s});
    QCOMPARE(outcome.exit, ControlExit::ok);
    QCOMPARE(outcome.out, u"已断开连接\n"_s);
    QCOMPARE(_f->phase(), VpnPhase::off);
    // An attempt given up is no failure.
    QCOMPARE(_f->controller()->state().message, std::nullopt);
    // stop reaches the engine only when something was running, and a disconnect while off must not
    // touch it.
    QCOMPARE(_f->host.methods().contains(u"stop"_s), phase != VpnPhase::off);
}

// The two ways a live connection drops and then waits to come back: sleep and a lost network.
void TestControlServer::disconnectDropsAWaitingReconnect_data()
{
    QTest::addColumn<bool>("sleep");
    QTest::newRow("asleep") << true;
    QTest::newRow("without a network") << false;
}

void TestControlServer::disconnectDropsAWaitingReconnect()
{
    QFETCH(bool, sleep);
    QVERIFY(_f->connectAndGoOn());
    if (sleep)
        _f->test.sleep.sleep();
    else
        _f->test.network.setReachable(false);
    // The drop turns the phase off but leaves a reconnect pending.
    QTRY_COMPARE(_f->phase(), VpnPhase::off);
    QVERIFY(_f->controller()->reconnectPending());

    const ControlOutcome outcome = run({u"--disconnect"_s});
    QCOMPARE(outcome.exit, ControlExit::ok);
    QCOMPARE(outcome.out, u"已断开连接\n"_s);
    QVERIFY(!_f->controller()->reconnectPending());
    // Nothing is left that says it waits for the network.
    QCOMPARE(_f->controller()->state().message, std::nullopt);

    // Bringing the network back, and waking up, must not start the engine again because the
    // disconnect dropped the pending reconnect. drain lets queued engine traffic arrive first, so
    // the single start is counted after it.
    _f->test.network.setReachable(true);
    if (sleep)
        _f->test.sleep.wake();
    _f->host.drain();
    QCOMPARE(_f->starts().size(), 1);
    QCOMPARE(_f->phase(), VpnPhase::off);
}

void TestControlServer::quitAsksForTheExitAndWaitsForIt()
{
    QVERIFY(_f->connectAndGoOn());
    QSignalSpy quit(_server, &ControlServer::quitRequested);
    // The exit ends the process, and with it the connection.
    connect(_server, &ControlServer::quitRequested, _server, &QObject::deleteLater);
    const ControlOutcome outcome = run({u"--quit"_s});
    // deleteLater disposes of the server, so the pointer is cleared to keep cleanup from deleting
    // it again.
    _server = nullptr;
    // quitRequested fires once, and the client still gets an answer, printed as the app having
    // quit.
    QCOMPARE(quit.size(), 1);
    QCOMPARE(outcome.exit, ControlExit::ok);
    QCOMPARE(outcome.out, u"岚蜥已退出\n"_s);
}

// Each row is raw bytes written to the socket. The last is four times maxRequestLine of braces
// with no newline.
void TestControlServer::hostileRequestsGetAnAnswer_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("not JSON") << QByteArray("connect JP\n");
    QTest::newRow("unknown command") << QByteArray(R"({"command":"reboot"})"
                                                   "\n");
    QTest::newRow("over the cap, never ended") << QByteArray(maxRequestLine * 4, '{');
}

void TestControlServer::hostileRequestsGetAnAnswer()
{
    QFETCH(QByteArray, request);
    QLocalSocket socket;
    socket.connectToServer(controlSocketPath(_folder));
    QVERIFY(socket.waitForConnected(2000));
    socket.write(request);
    // A reply line must arrive within 5 s and fit in maxReplyLine, even when the request was never
    // ended.
    const auto line = awaitTask(readControlLine(&socket, maxReplyLine, 5s));
    QVERIFY(line);
    const auto reply = parseReply(*line);
    QVERIFY(reply);
    // Every such request is answered with badRequest, then the server closes the connection and
    // starts nothing.
    QCOMPARE(reply->result, ControlResult::badRequest);
    QVERIFY(awaitTask(waitForClose(&socket, 5s)));
    QCOMPARE(_f->starts(), QStringList());
}

void TestControlServer::withoutAnInstanceNothingIsSent_data()
{
    QTest::addColumn<QString>("left");
    QTest::newRow("no folder") << u"nothing"_s;
    QTest::newRow("folder without socket") << u"folder"_s;
    QTest::newRow("socket of an instance that died") << u"stale socket"_s;
}

void TestControlServer::withoutAnInstanceNothingIsSent()
{
    QFETCH(QString, left);
    // With the server gone nobody listens, and each row leaves a different trace of an instance.
    delete _server;
    _server = nullptr;
    const QString socketPath = controlSocketPath(_folder);
    if (left == QLatin1String("nothing")) {
        QVERIFY(QDir(_folder).removeRecursively());
    } else if (left == QLatin1String("stale socket")) {
        // Bound and never closed cleanly: the file stays, nobody listens.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(socketPath);
        // address was zero-initialised, so the copied path stays terminated.
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFile::exists(socketPath));
    }
    // Every trace reads as no instance, with nothing on stdout.
    const ControlOutcome outcome = run({u"--status"_s});
    QCOMPARE(outcome.exit, ControlExit::noInstance);
    QCOMPARE(outcome.err, u"岚蜥没有在运行\n"_s);
    QCOMPARE(outcome.out, QString());

    // The next instance makes what is missing and clears what was left.
    _server = new ControlServer(_f->providers.get());
    QVERIFY(_server->listen(_folder));
    QCOMPARE(run({u"--status"_s}).exit, ControlExit::ok);
}

// A folder open to others must be refused by both the client and a new server, which also creates
// no socket there.
void TestControlServer::anOpenFolderIsRefusedByBothSides()
{
    // 0755 lets others enter the folder, while both sides ask for 0700.
    QCOMPARE(::chmod(QFile::encodeName(_folder).constData(), 0755), 0);
    const ControlOutcome outcome = run({u"--disconnect"_s});
    QCOMPARE(outcome.exit, ControlExit::unsafeFolder);
    QVERIFY2(outcome.err.contains(_folder + u" 并非只属于你"_s), qPrintable(outcome.err));

    // The old server goes first, so the new one fails on the folder's mode alone.
    delete _server;
    _server = new ControlServer(_f->providers.get());
    QVERIFY(!_server->listen(_folder));
    QVERIFY(!QFile::exists(controlSocketPath(_folder)));
}

// A plain QLocalServer replies with a phase the reply parser does not know, then hangs up. The
// client must report noAnswer instead of printing it.
void TestControlServer::anInstanceThatAnswersNonsense()
{
    delete _server;
    _server = nullptr;
    QLocalServer impostor;
    // With the server deleted, the impostor can listen on the same socket path.
    QVERIFY(impostor.listen(controlSocketPath(_folder)));
    connect(&impostor, &QLocalServer::newConnection, &impostor, [&impostor] {
        QLocalSocket *peer = impostor.nextPendingConnection();
        peer->write("{\"result\":\"ok\",\"phase\":\"sideways\"}\n");
        peer->disconnectFromServer();
    });
    const ControlOutcome outcome = run({u"--status"_s});
    QCOMPARE(outcome.exit, ControlExit::noAnswer);
    QCOMPARE(outcome.err, u"岚蜥没有正常应答\n"_s);
}

// A second server over the same folder must fail to listen while the first is live, and the first
// keeps answering.
void TestControlServer::aLiveSocketIsNotTakenOver()
{
    ControlServer second(_f->providers.get());
    QVERIFY(!second.listen(_folder));
    QCOMPARE(run({u"--status"_s}).exit, ControlExit::ok);
}

QTEST_GUILESS_MAIN(TestControlServer)
#include "tst_control_server.moc"
