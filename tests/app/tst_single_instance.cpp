#include "app_process.h"
#include "system_tray.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondLaunchSignalsTheFirstAndExits();
    void secondProcessLeavesTheFirstRunning();
    void quitRequestStopsTheEngineAndExitsWithZero_data();
    void quitRequestStopsTheEngineAndExitsWithZero();
    void autostartLogsAndStaysHidden();

private:
    QTemporaryDir _home;
};

void TestSingleInstance::secondLaunchSignalsTheFirstAndExits()
{
    const quint16 port = freePort();
    QObject owner;
    int signals_ = 0;
    QVERIFY(ensureSingleInstance(
        &owner, [&] { ++signals_; }, port));
    QVERIFY(!ensureSingleInstance(
        &owner, [] {}, port));
    QTRY_COMPARE(signals_, 1);

    AppProcess second(port, _home.path());
    second.setArguments({QStringLiteral("--autostart")});
    second.start();
    QVERIFY(second.waitForFinished(5000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QTRY_COMPARE(signals_, 2);
    QVERIFY2(second.readAllStandardOutput().isEmpty(), "the second process sets nothing up");
}

void TestSingleInstance::secondProcessLeavesTheFirstRunning()
{
    const quint16 port = freePort();
    AppProcess first(port, _home.path());
    first.start();
    QTRY_VERIFY_WITH_TIMEOUT(portTaken(port), 5000);

    AppProcess second(port, _home.path());
    second.start();
    QVERIFY(second.waitForFinished(5000));
    QCOMPARE(second.exitCode(), 0);
    // The first answers a later signal too, so it handled the second's and runs on.
    QTcpSocket later;
    later.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(later.waitForConnected(5000));
    QVERIFY(later.waitForDisconnected(5000));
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
    QTRY_VERIFY_WITH_TIMEOUT(portTaken(port), 5000);

    ::kill(pid_t(app.processId()), signalNumber);
    QVERIFY(app.waitForFinished(4000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    QVERIFY(app.readAllStandardOutput().contains("[Engine] engine: stop requested"));
    QVERIFY(!portTaken(port));
}

void TestSingleInstance::autostartLogsAndStaysHidden()
{
    const quint16 port = freePort();
    QTemporaryDir home;
    AppProcess app(port, home.path());
    app.setArguments({QStringLiteral("--autostart")});
    app.start();
    QTRY_VERIFY_WITH_TIMEOUT(portTaken(port), 5000);
    QFile log(home.filePath(QStringLiteral(".velquin/velquin.log")));
    // Other lines (the engine's) may come first.
    QTRY_VERIFY(log.exists());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QTRY_VERIFY([&log] {
        log.seek(0);
        return log.readAll().contains("[AutoStart] launched by --autostart; hiding to tray\n");
    }());
    app.terminate();
    QVERIFY(app.waitForFinished(4000));
    QCOMPARE(app.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
