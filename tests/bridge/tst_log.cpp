/*
 * Tests the diagnostic log: its time stamps, DiagnosticLog writing both to .velquin/velquin.log
 * under HOME and to standard output, and logLine going to a RecordingLogSink while one exists.
 * init gives every test a fresh temporary HOME and cleanup restores the one the process started
 * with. captureStdout redirects file descriptor 1 to a file around a body, and fileLines reads the
 * log back as lines. The tests expect the file to start with a session banner that replaces
 * earlier contents, then one "[hh:mm:ss.zzz] [tag] text" line per write, the same line printed,
 * owner-only modes, control characters escaped, printing only without a usable home, and a single
 * attempt to open the file.
 */
#include "bridge/log.h"
#include "recording_log_sink.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTest, "velquin.test")

namespace {

// The fraction is three digits, optionally followed by three more.
const QRegularExpression
    banner(QStringLiteral(R"(^=== session \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}(\d{3})? ===$)"));
// Captures the tag and the text of a log line.
const QRegularExpression line(QStringLiteral(R"(^\[\d\d:\d\d:\d\d\.\d{3}\] \[(\w+)\] (.*)$)"));

// Runs body with standard output going to a file, and yields what it printed.
template<typename Body>
QByteArray captureStdout(Body body)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stdout"));
    // Flushed first, so output buffered earlier does not land in the capture.
    std::fflush(stdout);
    // The real standard output is kept to be restored after the body.
    const int saved = ::dup(STDOUT_FILENO);
    FILE *sink = std::fopen(path.toLocal8Bit().constData(), "w");
    ::dup2(::fileno(sink), STDOUT_FILENO);
    body();
    // Flushed again so all of the body's output reaches the file before standard output is
    // switched back.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    // Closed only after the real descriptor is back in place.
    std::fclose(sink);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QStringList fileLines(const QString &home)
{
    QFile file(home + QStringLiteral("/.velquin/velquin.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    // A file without a final newline gives a marker line, so any comparison fails visibly.
    if (!text.endsWith(QLatin1Char('\n')))
        return {QStringLiteral("<missing final newline>")};
    // The final newline is dropped first, so the split has no empty last element.
    return text.chopped(1).split(QLatin1Char('\n'));
}

} // namespace

class TestLog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { qputenv("HOME", _savedHome); }

    void timeStampPads_data();
    void timeStampPads();
    void firstLineReplacesPreviousRun();
    void linesKeepCallingOrder();
    void fileAndFolderAreTheUsersAlone_data();
    void fileAndFolderAreTheUsersAlone();
    void outsideTextCannotForgeALine();
    void withoutUsableHomePrintsOnly_data();
    void withoutUsableHomePrintsOnly();
    void openingIsAttemptedOnce();
    void sinkTakesLinesAndQtMessages();

private:
    // Read when the test object is built, before init first changes HOME.
    QByteArray _savedHome = qgetenv("HOME");
    std::unique_ptr<QTemporaryDir> _home;
};

void TestLog::init()
{
    _home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", _home->path().toUtf8());
}

void TestLog::timeStampPads_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("small fields") << QTime(9, 5, 3, 42) << QStringLiteral("09:05:03.042");
    QTest::newRow("midnight") << QTime(0, 0, 0, 0) << QStringLiteral("00:00:00.000");
    QTest::newRow("last millisecond") << QTime(23, 59, 59, 999) << QStringLiteral("23:59:59.999");
}

void TestLog::timeStampPads()
{
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    QCOMPARE(formatLogTime(time), expected);
    QVERIFY(
        QRegularExpression(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d{3}$)")).match(_ts()).hasMatch());
}

void TestLog::firstLineReplacesPreviousRun()
{
    QDir(_home->path()).mkpath(QStringLiteral(".velquin"));
    QFile old(_home->path() + QStringLiteral("/.velquin/velquin.log"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Contents from an earlier run, which the new session must replace.
    old.write("=== session of an earlier run ===\n[10:00:00.000] [Connect] old line\n");
    old.close();

    DiagnosticLog log;
    const QByteArray printed = captureStdout(
        [&] { log.write(QStringLiteral("AutoStart"), QStringLiteral("启动 → tray")); });

    const QStringList lines = fileLines(_home->path());
    // Only the banner and the new line: the old contents are gone.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(banner.match(lines[0]).hasMatch(), qPrintable(lines[0]));
    const auto match = line.match(lines[1]);
    QVERIFY2(match.hasMatch(), qPrintable(lines[1]));
    QCOMPARE(match.captured(1), QStringLiteral("AutoStart"));
    QCOMPARE(match.captured(2), QStringLiteral("启动 → tray"));
    // Standard output gets the line but not the banner.
    QCOMPARE(QString::fromUtf8(printed), lines[1] + QLatin1Char('\n'));
}

void TestLog::linesKeepCallingOrder()
{
    DiagnosticLog log;
    captureStdout([&] {
        log.write(QStringLiteral("Connect"), QStringLiteral("first"));
        log.write(QStringLiteral("Watchdog"), QStringLiteral("second"));
    });
    const QStringList lines = fileLines(_home->path());
    // The banner, then both lines in calling order.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(line.match(lines[1]).captured(2), QStringLiteral("first"));
    QCOMPARE(line.match(lines[2]).captured(1), QStringLiteral("Watchdog"));
    QCOMPARE(line.match(lines[2]).captured(2), QStringLiteral("second"));
}

void TestLog::fileAndFolderAreTheUsersAlone_data()
{
    QTest::addColumn<bool>("earlierRun");
    QTest::newRow("first run") << false;
    QTest::newRow("after a run that left them open") << true;
}

void TestLog::fileAndFolderAreTheUsersAlone()
{
    QFETCH(bool, earlierRun);
    const QString folder = _home->filePath(QStringLiteral(".velquin"));
    const QString path = folder + QStringLiteral("/velquin.log");
    if (earlierRun) {
        QVERIFY(QDir().mkpath(folder));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Modes wider than owner-only, left by an earlier run.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    }
    DiagnosticLog log;
    captureStdout([&] { log.write(QStringLiteral("Connect"), QStringLiteral("node=JP")); });
    QCOMPARE(fileLines(_home->path()).size(), 2);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // The folder is made owner-only even when it already existed.
    QCOMPARE(info.st_mode & 07777, mode_t(0700));
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The same holds for the file: owner read and write only.
    QCOMPARE(info.st_mode & 07777, mode_t(0600));
}

void TestLog::outsideTextCannotForgeALine()
{
    DiagnosticLog log;
    const QByteArray printed = captureStdout([&] {
        log.write(QStringLiteral("Connect"),
                  QStringLiteral("node=JP\n[10:00:00.000] [Session] forged\x1b[2J"));
    });
    const QStringList lines = fileLines(_home->path());
    QCOMPARE(lines.size(), 2);
    // Both control characters come out as upper-case \x escapes on the one line.
    QCOMPARE(line.match(lines[1]).captured(2),
             QStringLiteral("node=JP\\x0A[10:00:00.000] [Session] forged\\x1B[2J"));
    // Standard output gets the same single escaped line.
    QCOMPARE(printed.count('\n'), 1);
}

void TestLog::withoutUsableHomePrintsOnly_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("unset") << QStringLiteral("unset");
    QTest::newRow("empty") << QStringLiteral("empty");
    QTest::newRow("a file, not a folder") << QStringLiteral("file");
}

void TestLog::withoutUsableHomePrintsOnly()
{
    QFETCH(QString, setup);
    const QString blocker = _home->filePath(QStringLiteral("not-a-dir"));
    // Three kinds of unusable home: unset, empty, and a path that is a plain file.
    if (setup == QLatin1String("unset")) {
        qunsetenv("HOME");
    } else if (setup == QLatin1String("empty")) {
        qputenv("HOME", "");
    } else {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        qputenv("HOME", blocker.toUtf8());
    }

    DiagnosticLog log;
    const QByteArray printed = captureStdout(
        [&] { log.write(QStringLiteral("Session"), QStringLiteral("still printed")); });

    // The line is still printed in full form.
    QVERIFY(line.match(QString::fromUtf8(printed).trimmed()).hasMatch());
    QVERIFY(!QFile::exists(_home->filePath(QStringLiteral(".velquin/velquin.log"))));
    // Nothing is created under the temporary home or beneath the file.
    QVERIFY(!QFile::exists(blocker + QStringLiteral("/.velquin")));
}

void TestLog::openingIsAttemptedOnce()
{
    // Built while HOME is usable, yet the file is opened at the first write, not here.
    DiagnosticLog log;
    qunsetenv("HOME");
    captureStdout([&] { log.write(QStringLiteral("Connect"), QStringLiteral("no home yet")); });
    qputenv("HOME", _home->path().toUtf8());
    captureStdout([&] { log.write(QStringLiteral("Connect"), QStringLiteral("home now set")); });
    // The first write found no home; the second, with HOME back, does not try again.
    QVERIFY(!QFile::exists(_home->filePath(QStringLiteral(".velquin/velquin.log"))));
}

void TestLog::sinkTakesLinesAndQtMessages()
{
    QStringList printedByQt;
    {
        // Scoped, so the process's own logging returns when the sink is destroyed.
        RecordingLogSink sink;
        const QByteArray printed = captureStdout([] {
            logLine(QStringLiteral("Connect"), QStringLiteral("through the sink"));
            qCInfo(lcTest) << "a category message";
        });
        // The line is not printed; the category message is, as Qt prints it.
        QVERIFY(!printed.contains("through the sink"));
        QCOMPARE(sink.messages(QStringLiteral("Connect")),
                 QStringList{QStringLiteral("through the sink")});
        // Qt category messages reach the sink too, as their bare text.
        QCOMPARE(sink.qtMessages, QStringList{QStringLiteral("a category message")});
    }
    // Nothing reached the file while the sink was there.
    QVERIFY(!QFile::exists(_home->filePath(QStringLiteral(".velquin/velquin.log"))));

    // Without a sink of its own the process logs to its diagnostic log again.
    const QByteArray printed = captureStdout(
        [] { logLine(QStringLiteral("Connect"), QStringLiteral("to the diagnostic log")); });
    // Printed again in full line form.
    QVERIFY(line.match(QString::fromUtf8(printed).trimmed()).hasMatch());
}

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
