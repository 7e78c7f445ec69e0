/*
 * Runs the built launcher binary as a separate process in a temporary folder. The launcher is
 * copied there from VELQUIN_BIN_DIR. One test puts a shell script named "velquin" beside it, which
 * writes down its arguments. That test checks that the launcher exits with 0 and starts the script
 * with only "--autostart". The other test leaves the app out and checks for a normal exit with
 * code 0.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Launchling is run as a process from a folder of its own, beside a stand-in
// app that records the arguments it was started with.
class TestLaunchling : public QObject {
    Q_OBJECT
private slots:
    void startsTheAppBesideItWithAutostartOnly();
    void exitsWithZeroWhenTheAppIsMissing();

private:
    static QString installLaunchling(const QTemporaryDir &dir);
};

QString TestLaunchling::installLaunchling(const QTemporaryDir &dir)
{
    // The launcher is copied next to where the test puts the app, so it finds the app in its own
    // folder.
    const QString target = dir.filePath(QStringLiteral("velquin-launchling"));
    QFile::copy(qEnvironmentVariable("VELQUIN_BIN_DIR") + QStringLiteral("/velquin-launchling"),
                target);
    return target;
}

void TestLaunchling::startsTheAppBesideItWithAutostartOnly()
{
    QTemporaryDir dir;
    const QString launchling = installLaunchling(dir);
    const QString record = dir.filePath(QStringLiteral("arguments"));
    QFile app(dir.filePath(QStringLiteral("velquin")));
    QVERIFY(app.open(QIODevice::WriteOnly));
    // The script writes the argument count and then each argument, one per line, to a ".tmp" file
    // and renames it. The record therefore appears all at once, never half-written.
    app.write(
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
            .arg(record)
            .toUtf8());
    app.close();
    // The file needs an owner execute bit to be started as a program.
    app.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess process;
    process.start(launchling, {});
    QVERIFY(process.waitForFinished(11000));
    QCOMPARE(process.exitCode(), 0);
    // The app can still be running after the launcher has exited, so the record is polled for
    // rather than checked once.
    QTRY_VERIFY(QFile::exists(record));
    QFile recorded(record);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    // Here "1" is the argument count, so "--autostart" must be the only argument passed.
    QCOMPARE(recorded.readAll(), QByteArray("1\n--autostart\n"));
}

void TestLaunchling::exitsWithZeroWhenTheAppIsMissing()
{
    QTemporaryDir dir;
    QProcess process;
    process.start(installLaunchling(dir), {});
    QVERIFY(process.waitForFinished(11000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestLaunchling)
#include "tst_launchling.moc"
