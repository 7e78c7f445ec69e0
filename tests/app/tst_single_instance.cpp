/*
 * Tests the single-instance guard, both in this process through ensureSingleInstance and with
 * whole app processes started by AppProcess on a chosen port and home. The first instance listens
 * on a loopback port and greets each connection with "velquin-instance" and its effective uid; its
 * callback runs when a peer then sends "show\n", and not for a bare connection or a web request. A
 * second launch signals the first and exits with 0. A port held by anything else, whether silent,
 * closing at once, speaking another protocol, bound without listening, with a full accept queue,
 * or held by another user's instance, makes the app exit with 1, printing a message and logging a
 * reason. Further tests check that SIGTERM and SIGINT stop the engine and exit with 0, and that
 * --autostart logs and stays hidden.
 */
#include "app_process.h"
#include "desktop/single_instance.h"
#include "silent_listener.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A whole app starting or ending: generous, since a sanitizer build on a busy
// machine takes seconds for what takes milliseconds otherwise.
constexpr int processLimit = 30000;

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondLaunchSignalsTheFirstAndExits();
    void onlyASecondInstanceBringsTheWindow_data();
    void onlyASecondInstanceBringsTheWindow();
    void portTakenByAnotherProgram_data();
    void portTakenByAnotherProgram();
    void secondProcessLeavesTheFirstRunning();
    void quitRequestStopsTheEngineAndExitsWithZero_data();
    void quitRequestStopsTheEngineAndExitsWithZero();
    void autostartLogsAndStaysHidden();

private:
    // Home folder shared by the tests that never read the log; each AppProcess is given it as its
    // home.
    QTemporaryDir _home;
};

void TestSingleInstance::secondLaunchSignalsTheFirstAndExits()
{
    const quint16 port = freePort();
    QObject owner;
    int signals_ = 0;
    // This test process itself becomes the first instance, with the callback counting the signals
    // it gets.
    QCOMPARE(ensureSingleInstance(
                 &owner, [&] { ++signals_; }, port)
                 .outcome,
             SingleInstance::Outcome::first);

    AppProcess second(port, _home.path());
    second.setArguments({QStringLiteral("--autostart")});
    second.start();
    // The first answers on this event loop.
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // The second's signal reached the callback exactly once.
    QTRY_COMPARE(signals_, 1);
    QVERIFY2(second.readAllStandardOutput().isEmpty(), "the second process sets nothing up");
}

void TestSingleInstance::onlyASecondInstanceBringsTheWindow_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("signals_");
    QTest::newRow("bare connection") << QByteArray() << 0;
    QTest::newRow("a web request") << QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << 0;
    QTest::newRow("a second instance") << QByteArray("show\n") << 1;
}

void TestSingleInstance::onlyASecondInstanceBringsTheWindow()
{
    QFETCH(QByteArray, sent);
    QFETCH(int, signals_);
    const quint16 port = freePort();
    QObject owner;
    int seen = 0;
    Timing limits;
    // A short answer limit, so the first drops a peer that sends nothing well within QTRY's
    // default wait.
    limits.instanceAnswer = 500ms;
    QCOMPARE(ensureSingleInstance(
                 &owner, [&] { ++seen; }, port, limits)
                 .outcome,
             SingleInstance::Outcome::first);

    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, port);
    QTRY_VERIFY(peer.canReadLine());
    // The greeting carries the effective uid, which lets a launch tell its own user's instance
    // from another user's.
    QCOMPARE(peer.readLine(), "velquin-instance " + QByteArray::number(::geteuid()) + '\n');
    peer.write(sent);
    // Whatever it was sent, the first closes the connection.
    QTRY_COMPARE(peer.state(), QAbstractSocket::UnconnectedState);
    // Only the row that sent "show\n" reaches the callback.
    QCOMPARE(seen, signals_);
}

void TestSingleInstance::portTakenByAnotherProgram_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("logged");
    // %1 is filled with the port before the stderr check.
    const QString program = QStringLiteral("本机端口 %1 已被其他程序占用");
    const QString programLog = QStringLiteral("is taken by another program; exiting");
    QTest::newRow("says nothing") << QStringLiteral("silent") << program << programLog;
    QTest::newRow("closes at once") << QStringLiteral("closes") << program << programLog;
    QTest::newRow("speaks something else") << QStringLiteral("ssh") << program << programLog;
    QTest::newRow("bound, not listening") << QStringLiteral("bound") << program << programLog;
    QTest::newRow("never accepts") << QStringLiteral("queue full") << program << programLog;
    // Another user's instance is reported apart: both the message and the log name the uid from
    // its greeting.
    QTest::newRow("another user's instance")
        << QStringLiteral("other user")
        << QStringLiteral("另一位用户（uid 65534）的岚蜥正在运行，占用了本机端口 %1")
        << QStringLiteral("is held by the instance of user 65534; exiting");
}

void TestSingleInstance::portTakenByAnotherProgram()
{
    QFETCH(QString, holder);
    QFETCH(QString, printed);
    QFETCH(QString, logged);
    QTcpServer server;
    std::vector<std::unique_ptr<QTcpSocket>> held;
    int bound = -1;
    std::unique_ptr<SilentListener> silent;
    quint16 port = 0;
    if (holder == QLatin1String("bound")) {
        // A socket bound to the port that never listens: connecting is refused.
        bound = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The zeroed address leaves the port at 0, so the kernel picks one; getsockname reads it
        // back.
        QCOMPARE(::bind(bound, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        socklen_t size = sizeof(address);
        QCOMPARE(::getsockname(bound, reinterpret_cast<sockaddr *>(&address), &size), 0);
        port = ntohs(address.sin_port);
    } else if (holder == QLatin1String("queue full")) {
        // port 0 means the accept queue could not be filled.
        silent = std::make_unique<SilentListener>();
        port = silent->port;
        if (port == 0)
            QSKIP("the accept queue could not be filled");
    } else {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        port = server.serverPort();
        // Each holder behaves as its row says: "silent" writes nothing, "closes" aborts, "ssh"
        // sends an SSH banner, "other user" sends the greeting with a foreign uid.
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket *peer = server.nextPendingConnection()) {
                if (holder == QLatin1String("closes"))
                    peer->abort();
                else if (holder == QLatin1String("ssh"))
                    peer->write("SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n");
                else if (holder == QLatin1String("other user"))
                    peer->write("velquin-instance 65534\n");
                // held owns each socket and keeps its connection open; declared after server, it
                // is destroyed first, so every socket is deleted only once.
                held.emplace_back(peer);
            }
        });
    }

    // A fresh home, so the log read below is this run's alone.
    QTemporaryDir home;
    AppProcess app(port, home.path());
    app.start();
    QTRY_COMPARE_WITH_TIMEOUT(app.state(), QProcess::NotRunning, 15000);
    // Closed only after the app has exited, so the port stays bound for the whole run.
    if (bound >= 0)
        ::close(bound);
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    // Exit code 1 in every row, whoever holds the port.
    QCOMPARE(app.exitCode(), 1);
    const QString error = QString::fromUtf8(app.readAllStandardError());
    QVERIFY2(error.contains(printed.arg(port)), qPrintable(error));
    QFile log(home.filePath(QStringLiteral(".velquin/velquin.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    // The log line names the loopback address and port, then the row's reason.
    QVERIFY2(lines.contains(QStringLiteral("[Instance] 127.0.0.1:%1 ").arg(port) + logged),
             qPrintable(lines));
}

void TestSingleInstance::secondProcessLeavesTheFirstRunning()
{
    const quint16 port = freePort();
    AppProcess first(port, _home.path());
    first.start();
    // Waits until the first is listening before launching the second.
    QTRY_VERIFY_WITH_TIMEOUT(portTaken(port), processLimit);

    AppProcess second(port, _home.path());
    second.start();
    // The second exits with 0 once it has signalled the first.
    QVERIFY(second.waitForFinished(processLimit));
    QCOMPARE(second.exitCode(), 0);
    // The first answers a later signal too, so it handled the second's and runs on.
    QTcpSocket later;
    later.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(later.waitForConnected(processLimit));
    QVERIFY(later.waitForReadyRead(processLimit));
    // A fresh connection still gets the greeting, so the first survived the second.
    QVERIFY(later.readLine().startsWith("velquin-instance "));
    later.write("show\n");
    // After "show\n" the first closes the connection.
    QVERIFY(later.waitForDisconnected(processLimit));
    QCOMPARE(first.state(), QProcess::Running);
}

void TestSingleInstance::quitRequestStopsTheEngineAndExitsWithZero_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestSingleInstance::quitRequestStopsTheEngineAndExitsWithZero()
{
    QFETCH(int, signalNumber);
    const quint16 port = freePort();
    AppProcess app(port, _home.path());
    app.start();
    QTRY_VERIFY_WITH_TIMEOUT(portTaken(port), processLimit);

    ::kill(pid_t(app.processId()), signalNumber);
    QVERIFY(app.waitForFinished(processLimit));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    // The engine's stop appears on standard output before the exit.
    QVERIFY(app.readAllStandardOutput().contains("[Engine] engine: stop requested"));
    // The port is free again once the process is gone.
    QVERIFY(!portTaken(port));
}

void TestSingleInstance::autostartLogsAndStaysHidden()
{
    const quint16 port = freePort();
    QTemporaryDir home;
    AppProcess app(port, home.path());
    app.setArguments({QStringLiteral("--autostart")});
    app.start();
    QTRY_VERIFY_WITH_TIMEOUT(portTaken(port), processLimit);
    QFile log(home.filePath(QStringLiteral(".velquin/velquin.log")));
    // Other lines (the engine's) may come first.
    QTRY_VERIFY(log.exists());
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The whole file is read again on each try, since the line may be written later; seek(0)
    // undoes the previous readAll.
    QTRY_VERIFY([&log] {
        log.seek(0);
        return log.readAll().contains("[AutoStart] launched by --autostart; hiding to tray\n");
    }());
    // terminate() sends SIGTERM, which the app answers with a clean exit.
    app.terminate();
    QVERIFY(app.waitForFinished(processLimit));
    QCOMPARE(app.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
