/*
 * Tests the app's control command line, first alone and then against instances.
 * parseControlCommandLine is checked on accepted and refused argument lists. controlOutcome is
 * checked on how each answer from an instance becomes an exit code and text on stdout or stderr.
 * The command is also run as a separate AppProcess, once against a bare port and once against a
 * real app. Control characters in names, codes, paths and messages must print as visible escapes.
 * Text follows the reply's language, and is Chinese where no reply gives one.
 */
#include "app_process.h"
#include "await_task.h"
#include "control/control_command.h"
#include "l10n/app_text.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Registers ControlAnswer as a metatype so it can sit in a QTest data column.
Q_DECLARE_METATYPE(ControlAnswer)

namespace {

// Wraps a reply as an answer that reached the instance with no failure.
ControlAnswer answered(ControlReply reply)
{
    return {ControlAnswer::Failure::none, std::move(reply)};
}

// A connected reply whose names carry control characters in both languages, so rows can check that
// they print escaped. Its 3723 seconds is 1 h 2 min 3 s, shown as 01:02:03.
ControlReply onInTokyo(AppLang lang)
{
    ControlReply reply;
    reply.lang = lang;
    reply.signedIn = true;
    reply.phase = VpnPhase::on;
    reply.node = ControlNode{u"JP"_s, u"东京\x1b[2J"_s, u"Tokyo\u009b1m"_s};
    reply.smartSelect = true;
    reply.elapsed = std::chrono::seconds(3723);
    reply.latencyMs = 37;
    return reply;
}

} // namespace

// The command line itself: what it accepts, what it prints for each answer,
// and, as a process, that it reaches a running app and nothing else.
class TestControlCommand : public QObject {
    Q_OBJECT
private slots:
    void commandLines_data();
    void commandLines();
    void wrongCommandLines_data();
    void wrongCommandLines();
    void outcomes_data();
    void outcomes();
    void withoutAnInstanceNoWindowAndNoSignal_data();
    void withoutAnInstanceNoWindowAndNoSignal();
    void commandsReachARunningApp();
};

// Each row is an argument list without the program name, the request it must parse to, and whether
// --json was given. --json may come before or after the command, and a node code may follow
// --connect.
void TestControlCommand::commandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<ControlRequest>("request");
    QTest::addColumn<bool>("json");
    QTest::newRow("status") << QStringList{u"--status"_s}
                            << ControlRequest{ControlCommand::status, std::nullopt} << false;
    QTest::newRow("status for machines")
        << QStringList{u"--json"_s, u"--status"_s}
        << ControlRequest{ControlCommand::status, std::nullopt} << true;
    QTest::newRow("connect") << QStringList{u"--connect"_s}
                             << ControlRequest{ControlCommand::connect, std::nullopt} << false;
    QTest::newRow("connect to a node") << QStringList{u"--connect"_s, u"JP"_s, u"--json"_s}
                                       << ControlRequest{ControlCommand::connect, u"JP"_s} << true;
    QTest::newRow("disconnect") << QStringList{u"--disconnect"_s}
                                << ControlRequest{ControlCommand::disconnect, std::nullopt}
                                << false;
    QTest::newRow("quit") << QStringList{u"--quit"_s}
                          << ControlRequest{ControlCommand::quit, std::nullopt} << false;
}

void TestControlCommand::commandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(ControlRequest, request);
    QFETCH(bool, json);
    // The program name is prepended here because both parsing functions take a full argv-style
    // list.
    arguments.prepend(u"velquin"_s);
    QVERIFY(isControlCommandLine(arguments));
    const ControlCommandLine line = parseControlCommandLine(arguments, AppText::of(AppLang::en));
    // An empty problem means the line was accepted.
    QCOMPARE(line.problem, QString());
    QCOMPARE(line.request, request);
    QCOMPARE(line.json, json);
}

// A refused line gives its own problem followed by the usage text. --autostart belongs to the
// launch at log-in and counts as unknown here. A code holding a control character is refused with
// that character escaped, and an empty code is refused as well.
void TestControlCommand::wrongCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");
    QTest::newRow("no command") << QStringList{u"--json"_s} << u"No command given"_s;
    QTest::newRow("two commands") << QStringList{u"--status"_s, u"--quit"_s}
                                  << u"Give one command at a time"_s;
    QTest::newRow("a code without connect")
        << QStringList{u"--disconnect"_s, u"JP"_s} << u"Unexpected argument: JP"_s;
    QTest::newRow("two codes") << QStringList{u"--connect"_s, u"JP"_s, u"US"_s}
                               << u"Unexpected argument: US"_s;
    QTest::newRow("the launch at log-in")
        << QStringList{u"--autostart"_s, u"--status"_s} << u"Unknown option: --autostart"_s;
    QTest::newRow("escape in a code")
        << QStringList{u"--connect"_s, u"J\x1b[2JP"_s} << u"Not a node code: J\\x1B[2JP"_s;
    QTest::newRow("empty code") << QStringList{u"--connect"_s, QString()} << u"Not a node code: "_s;
}

void TestControlCommand::wrongCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    arguments.prepend(u"velquin"_s);
    QCOMPARE(parseControlCommandLine(arguments, AppText::of(AppLang::en)).problem,
             problem + u"\nUsage: velquin --status | --connect [NODE_CODE] | --disconnect | "
                       u"--quit [--json]\n"_s);
    // Nothing is asked of an instance.
    const ControlOutcome outcome = awaitTask(runControlCommand(arguments, u"/nonexistent"_s));
    QCOMPARE(outcome.exit, ControlExit::usage);
    QCOMPARE(outcome.out, QString());
}

// Rows pair a request, the --json flag and the instance's answer with the exit code and the exact
// stdout and stderr that controlOutcome must produce.
void TestControlCommand::outcomes_data()
{
    QTest::addColumn<ControlRequest>("request");
    QTest::addColumn<bool>("json");
    QTest::addColumn<ControlAnswer>("answer");
    QTest::addColumn<ControlExit>("exit");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const ControlRequest status{ControlCommand::status, std::nullopt};
    // The English node name is used with its control character printed as \x9B. Smart select is
    // named after the code, and latency 37 prints as 37ms.
    QTest::newRow("status, names escaped")
        << status << false << answered(onInTokyo(AppLang::en)) << ControlExit::ok
        << u"Status: connected\nNode: Tokyo\\x9B1m (JP) · Smart select\nElapsed: 01:02:03\n"
           u"Latency: 37ms\n"_s
        << QString();
    // With lang zh the Chinese name and labels are used, and that name's control character prints
    // as \x1B.
    QTest::newRow("status in Chinese")
        << status << false << answered(onInTokyo(AppLang::zh)) << ControlExit::ok
        << u"状态：已连接\n节点：东京\\x1B[2J (JP) · 智能选择\n时长：01:02:03\n延迟：37ms\n"_s
        << QString();
    // A reply left at its defaults reads as signed out. Its message is printed on a Notice line,
    // with the control character escaped.
    ControlReply signedOut;
    signedOut.lang = AppLang::en;
    signedOut.message = u"Network unstable\x07"_s;
    QTest::newRow("status signed out, with a notice")
        << status << false << answered(signedOut) << ControlExit::ok
        << u"Status: signed out\nNotice: Network unstable\\x07\n"_s << QString();
    // With --json, stdout carries the reply exactly as encodeReply writes it instead of the text
    // form.
    QTest::newRow("status for machines")
        << status << true << answered(onInTokyo(AppLang::en)) << ControlExit::ok
        << QString::fromUtf8(encodeReply(onInTokyo(AppLang::en))) << QString();

    ControlReply unknown = onInTokyo(AppLang::en);
    unknown.result = ControlResult::unknownNode;
    const ControlRequest toXX{ControlCommand::connect, u"X\u2028X"_s};
    QTest::newRow("unknown code, escaped")
        << toXX << false << answered(unknown) << ControlExit::refused << QString()
        << u"Unknown node code: X\\u2028X\n"_s;
    // In JSON mode a refusal still writes its error to stderr, besides the reply on stdout.
    QTest::newRow("unknown code for machines")
        << toXX << true << answered(unknown) << ControlExit::refused
        << QString::fromUtf8(encodeReply(unknown)) << u"Unknown node code: X\\u2028X\n"_s;
    // The instance's own message is printed as given, except that its newline becomes \x0A so the
    // error stays on one line.
    ControlReply failed;
    failed.result = ControlResult::failed;
    failed.message = u"连接失败\n请重试"_s;
    QTest::newRow("failure message from the instance")
        << ControlRequest{ControlCommand::connect, std::nullopt} << false << answered(failed)
        << ControlExit::refused << QString() << u"连接失败\\x0A请重试\n"_s;
    QTest::newRow("connected") << ControlRequest{ControlCommand::connect, std::nullopt} << false
                               << answered(onInTokyo(AppLang::en)) << ControlExit::ok
                               << u"Connected to Tokyo\\x9B1m (JP)\n"_s << QString();

    // These failures come with no reply to take a language from, so the text is Chinese. The
    // folder path passed to controlOutcome contains a newline, and it is escaped inside the
    // message.
    const ControlRequest quit{ControlCommand::quit, std::nullopt};
    QTest::newRow("no instance") << quit << true
                                 << ControlAnswer{ControlAnswer::Failure::noInstance, std::nullopt}
                                 << ControlExit::noInstance << QString() << u"岚蜥没有在运行\n"_s;
    QTest::newRow("open folder")
        << quit << false << ControlAnswer{ControlAnswer::Failure::unsafeFolder, std::nullopt}
        << ControlExit::unsafeFolder << QString()
        << u"控制文件夹 /run/u\\x0A 并非只属于你（须归你所有且权限为 0700），已拒绝使用\n"_s;
    QTest::newRow("no answer") << quit << false
                               << ControlAnswer{ControlAnswer::Failure::noAnswer, std::nullopt}
                               << ControlExit::noAnswer << QString() << u"岚蜥没有正常应答\n"_s;
    // noAnswer that still carries a reply reads as a quit not completed in time, worded in the
    // reply's language, here English.
    QTest::newRow("quit but still running")
        << quit << false << ControlAnswer{ControlAnswer::Failure::noAnswer, onInTokyo(AppLang::en)}
        << ControlExit::noAnswer << QString() << u"Velquin did not quit in time\n"_s;
}

void TestControlCommand::outcomes()
{
    QFETCH(ControlRequest, request);
    QFETCH(bool, json);
    QFETCH(ControlAnswer, answer);
    QFETCH(ControlExit, exit);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // Only request and json come from the row. The folder /run/u followed by a newline is what the
    // unsafeFolder row prints escaped.
    const ControlOutcome outcome = controlOutcome({request, json, {}}, answer, u"/run/u\n"_s);
    QCOMPARE(outcome.exit, exit);
    QCOMPARE(outcome.out, out);
    QCOMPARE(outcome.err, err);
}

// The expected exits are plain numbers because only the process exit code is seen: 1 when no
// instance answers, 2 on a usage error. Both messages are Chinese.
void TestControlCommand::withoutAnInstanceNoWindowAndNoSignal_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("err");
    QTest::newRow("status") << QStringList{u"--status"_s} << 1 << u"岚蜥没有在运行\n"_s;
    QTest::newRow("connect for machines")
        << QStringList{u"--connect"_s, u"JP"_s, u"--json"_s} << 1 << u"岚蜥没有在运行\n"_s;
    QTest::newRow("usage") << QStringList{u"--quit"_s, u"now"_s} << 2
                           << u"多余的参数：now\n用法：velquin --status | --connect [节点代码] | "
                              u"--disconnect | --quit [--json]\n"_s;
}

void TestControlCommand::withoutAnInstanceNoWindowAndNoSignal()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exit);
    QFETCH(QString, err);
    // Something holds the instance port, as a running app would.
    QTcpServer instance;
    // The localhost listener takes the place of the single-instance port. The spy and
    // waitForNewConnection later show that the command never connected to it.
    QVERIFY(instance.listen(QHostAddress::LocalHost));
    QSignalSpy signalled(&instance, &QTcpServer::newConnection);
    QTemporaryDir home;
    // The fresh home lets the last check see whether anything was written under .velquin.
    AppProcess command(instance.serverPort(), home.path());
    // A window or a tray would need a display; this one does not exist.
    auto environment = command.processEnvironment();
    // Qt has no platform plugin of that name, so any attempt to create a GUI application would
    // keep the process from ending normally with the expected code.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"none-at-all"_s);
    command.setProcessEnvironment(environment);
    command.setArguments(arguments);
    command.start();
    QVERIFY(command.waitForFinished(5000));
    QCOMPARE(command.exitStatus(), QProcess::NormalExit);
    QCOMPARE(command.exitCode(), exit);
    QCOMPARE(QString::fromUtf8(command.readAllStandardError()), err);
    QCOMPARE(command.readAllStandardOutput(), QByteArray());
    // This runs after the process has ended, so any connection it made would already be pending.
    QVERIFY(!instance.waitForNewConnection(100));
    QCOMPARE(signalled.size(), 0);
    QVERIFY2(!QDir(home.filePath(u".velquin"_s)).exists(), "the command writes no log of its own");
}

// Starts the real app on a free port with its own home, and waits up to 10 s for its control
// socket under run/velquin. Each command then runs as a second process against that app.
void TestControlCommand::commandsReachARunningApp()
{
    QTemporaryDir home;
    const quint16 port = freePort();
    AppProcess app(port, home.path());
    app.start();
    const QString socket = home.filePath(u"run/velquin/control"_s);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);

    // Each command must exit with the given code, printing the text on stdout when it succeeds and
    // on stderr otherwise.
    const auto command = [&](const QStringList &arguments, int exit, const QString &printed) {
        AppProcess process(port, home.path());
        process.setArguments(arguments);
        process.start();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), exit);
        QCOMPARE(QString::fromUtf8(exit == 0 ? process.readAllStandardOutput()
                                             : process.readAllStandardError()),
                 printed);
    };
    // Nobody is signed in: there is no backend in this test.
    command({u"--status"_s}, 0, u"状态：未登录\n"_s);
    // Exit 3 is the refusal: a connect needs someone signed in.
    command({u"--connect"_s}, 3, u"尚未登录，请先在岚蜥窗口中登录\n"_s);
    // Disconnecting while nothing is connected still succeeds.
    command({u"--disconnect"_s}, 0, u"已断开连接\n"_s);
    // The app must still be running before quit is sent.
    QCOMPARE(app.state(), QProcess::Running);
    command({u"--quit"_s}, 0, u"岚蜥已退出\n"_s);
    // The reply to quit comes once the app has ended the orderly way.
    QVERIFY(app.waitForFinished(5000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    // The log line shows the engine was stopped on the way out.
    QVERIFY(app.readAllStandardOutput().contains("[Engine] engine: stop requested"));
    // Once the app has ended, status finds no instance and exits 1.
    command({u"--status"_s}, 1, u"岚蜥没有在运行\n"_s);
}

QTEST_GUILESS_MAIN(TestControlCommand)
#include "tst_control_command.moc"
