/*
 * Turns the process's arguments into one control request, asks the running instance for it, and
 * turns the answer into printed text and an exit code. parseControlCommandLine checks the
 * arguments. runControlCommand parses them, awaits askInstance only for a valid line, and hands
 * the answer to controlOutcome. execControlCommand runs that coroutine inside the Qt event loop
 * and prints out and err once the loop has ended. Texts use startLang until a reply exists, then
 * the reply's language.
 */
#include "control/control_command.h"

#include "control/control_channel.h"
#include "l10n/app_text.h"
#include "ui/connect/connect_format.h"
#include "util/printable.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {

// The texts before any reply: the language every run starts in.
constexpr AppLang startLang = AppLang::zh;

// Both the flag for machine-readable output and, even on its own, enough for isControlCommandLine
// to treat the run as a control command.
const QString jsonOption = QStringLiteral("--json");

// "--status" and so on: the names of the requests as options.
std::optional<ControlCommand> commandOf(const QString &argument)
{
    // Only double-dash options name commands: "--status" becomes "status" through mid(2). A
    // single-dash "-status" yields nothing and is later refused as an unknown option.
    if (!argument.startsWith(QLatin1String("--")))
        return std::nullopt;
    return controlCommandNamed(argument.mid(2));
}

// The request and json keep their defaults, so runControlCommand prints only the problem with the
// usage exit. The problem is the message, a newline and the usage line, so it ends with a newline
// as ControlOutcome requires.
ControlCommandLine withProblem(const QString &problem, const AppText &text)
{
    ControlCommandLine line;
    line.problem = problem + QLatin1Char('\n') +
                   text.pick(QStringLiteral("用法：velquin --status | --connect [节点代码] | "
                                            "--disconnect | --quit [--json]\n"),
                             QStringLiteral("Usage: velquin --status | --connect [NODE_CODE] | "
                                            "--disconnect | --quit [--json]\n"));
    return line;
}

// The name in the current language, else the bare code: name "Tokyo" with code "JP" gives "Tokyo
// (JP)", and an empty name gives "JP". Both come from the backend, so both go through printable.
QString nodeLabel(const ControlNode &node, const AppText &text)
{
    const QString name = printable(text.pick(node.nameZh, node.nameEn));
    const QString code = printable(node.code);
    return name.isEmpty() ? code : name + QStringLiteral(" (") + code + QLatin1Char(')');
}

QString phaseText(VpnPhase phase, const AppText &text)
{
    switch (phase) {
    case VpnPhase::off:
        return text.pick(QStringLiteral("未连接"), QStringLiteral("disconnected"));
    case VpnPhase::connecting:
        return text.pick(QStringLiteral("连接中"), QStringLiteral("connecting"));
    case VpnPhase::on:
        return text.pick(QStringLiteral("已连接"), QStringLiteral("connected"));
    }
    // Reached only for a value outside the enum.
    return {};
}

// One line per field. Signed out, only the status line and any notice are shown. Signed in, it
// adds the node, the elapsed time only while on, and the latency or a dash. The lines are joined
// without a final newline, which line() adds later.
QString statusText(const ControlReply &reply, const AppText &text)
{
    QStringList lines;
    const auto add = [&](const QString &zh, const QString &en, const QString &value) {
        lines.append(text.pick(zh, en) + value);
    };
    add(QStringLiteral("状态："), QStringLiteral("Status: "),
        reply.signedIn ? phaseText(reply.phase, text)
                       : text.pick(QStringLiteral("未登录"), QStringLiteral("signed out")));
    if (reply.signedIn) {
        QString node = reply.node ? nodeLabel(*reply.node, text) : QStringLiteral("—");
        if (reply.smartSelect)
            node += QStringLiteral(" · ") + text.smartSelect();
        add(QStringLiteral("节点："), QStringLiteral("Node: "), node);
        if (reply.phase == VpnPhase::on)
            add(QStringLiteral("时长："), QStringLiteral("Elapsed: "),
                formatDuration(reply.elapsed));
        add(QStringLiteral("延迟："), QStringLiteral("Latency: "),
            reply.latencyMs ? QString::number(*reply.latencyMs) + QStringLiteral("ms")
                            : QStringLiteral("—"));
    }
    if (reply.message)
        add(QStringLiteral("提示："), QStringLiteral("Notice: "), printable(*reply.message));
    return lines.join(QLatin1Char('\n'));
}

// Printed after an ok reply without --json. For connect it names the node the reply reports, which
// is the node in use after the connect.
QString successText(ControlCommand command, const ControlReply &reply, const AppText &text)
{
    switch (command) {
    case ControlCommand::status:
        return statusText(reply, text);
    case ControlCommand::connect:
        return text.pick(QStringLiteral("已连接到 "), QStringLiteral("Connected to ")) +
               (reply.node ? nodeLabel(*reply.node, text) : QStringLiteral("—"));
    case ControlCommand::disconnect:
        return text.pick(QStringLiteral("已断开连接"), QStringLiteral("Disconnected"));
    case ControlCommand::quit:
        return text.brand() + text.pick(QStringLiteral("已退出"), QStringLiteral(" has quit"));
    }
    return {};
}

// Only called for a result other than ok. unknownNode echoes the code the user typed, not anything
// from the reply. failed, like the unreachable ok, takes the instance's message or a generic text.
QString refusalText(const ControlRequest &request, const ControlReply &reply, const AppText &text)
{
    switch (reply.result) {
    case ControlResult::ok:
        break;
    case ControlResult::badRequest:
        return text.pick(QStringLiteral("岚蜥没有理解这个请求"),
                         QStringLiteral("Velquin did not understand the request"));
    case ControlResult::unknownNode:
        return text.pick(QStringLiteral("未知的节点代码："),
                         QStringLiteral("Unknown node code: ")) +
               printable(request.node.value_or(QString()));
    case ControlResult::signedOut:
        return text.pick(QStringLiteral("尚未登录，请先在岚蜥窗口中登录"),
                         QStringLiteral("Not signed in; sign in in the Velquin window first"));
    case ControlResult::failed:
        break;
    }
    return printable(reply.message.value_or(
        text.pick(QStringLiteral("操作失败"), QStringLiteral("The command failed"))));
}

// An empty text stays empty, so nothing is printed for it, and a text that already ends with a
// newline gets no second one.
QString line(const QString &text)
{
    return text.isEmpty() || text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n');
}

// The outcome is stored before the loop is told to exit. It points into execControlCommand's
// frame, which lives until exec returns.
QCoro::Task<> runAndExit(ControlOutcome *outcome)
{
    *outcome = co_await runControlCommand(QCoreApplication::arguments(), controlFolder());
    QCoreApplication::exit(int(outcome->exit));
}

} // namespace

// Skips the program name. A bare node code or an unknown option alone does not count: ["velquin",
// "JP"] gives false.
bool isControlCommandLine(const QStringList &arguments)
{
    for (const QString &argument : arguments.mid(1)) {
        if (argument == jsonOption || commandOf(argument))
            return true;
    }
    return false;
}

// Arguments may come in any order, so "--json jp --connect" is as valid as "--connect jp --json".
ControlCommandLine parseControlCommandLine(const QStringList &arguments, const AppText &text)
{
    ControlCommandLine line;
    std::optional<ControlCommand> command;
    QStringList codes;
    for (const QString &argument : arguments.mid(1)) {
        if (argument == jsonOption) {
            line.json = true;
        } else if (const auto known = commandOf(argument)) {
            // A second command is refused even when it repeats the first.
            if (command)
                return withProblem(text.pick(QStringLiteral("一次只能给一个命令"),
                                             QStringLiteral("Give one command at a time")),
                                   text);
            command = known;
        } else if (argument.startsWith(QLatin1Char('-'))) {
            return withProblem(
                text.pick(QStringLiteral("未知选项："), QStringLiteral("Unknown option: ")) +
                    printable(argument),
                text);
        } else {
            // Anything without a leading dash is taken as a node code and checked only after the
            // loop.
            codes.append(argument);
        }
    }
    if (!command)
        return withProblem(
            text.pick(QStringLiteral("缺少命令"), QStringLiteral("No command given")), text);
    // The last code is the one named: "--connect a b" reports "b". "--status jp" is refused the
    // same way.
    if (codes.size() > 1 || (!codes.isEmpty() && *command != ControlCommand::connect))
        return withProblem(
            text.pick(QStringLiteral("多余的参数："), QStringLiteral("Unexpected argument: ")) +
                printable(codes.last()),
            text);
    line.request.command = *command;
    if (!codes.isEmpty()) {
        // Checked here, so a code that is too long or holds control characters never reaches the
        // instance. Its case is kept; the instance matches it in any case.
        if (!isNodeCode(codes.first()))
            return withProblem(
                text.pick(QStringLiteral("不是节点代码："), QStringLiteral("Not a node code: ")) +
                    printable(codes.first()),
                text);
        line.request.node = codes.first();
    }
    return line;
}

ControlOutcome controlOutcome(const ControlCommandLine &command, const ControlAnswer &answer,
                              const QString &folder)
{
    // With no reply yet (no instance, unsafe folder, no answer at all), the language every run
    // starts in.
    const AppText &text = AppText::of(answer.reply ? answer.reply->lang : startLang);
    switch (answer.failure) {
    case ControlAnswer::Failure::none:
        break;
    case ControlAnswer::Failure::noInstance:
        return {ControlExit::noInstance,
                {},
                line(text.pick(QStringLiteral("岚蜥没有在运行"),
                               QStringLiteral("Velquin is not running")))};
    case ControlAnswer::Failure::unsafeFolder:
        return {ControlExit::unsafeFolder,
                {},
                line(text.pick(QStringLiteral("控制文件夹 %1 并非只属于你（须归你所有且权限为 "
                                              "0700），已拒绝使用"),
                               QStringLiteral("The control folder %1 is not yours alone (it must "
                                              "be owned by you with mode 0700); refused"))
                         .arg(printable(folder)))};
    case ControlAnswer::Failure::noAnswer:
        // A noAnswer that still carries a reply is reported as a quit that did not finish in time.
        return {ControlExit::noAnswer,
                {},
                line(answer.reply ? text.pick(QStringLiteral("岚蜥没有在时限内退出"),
                                              QStringLiteral("Velquin did not quit in time"))
                                  : text.pick(QStringLiteral("岚蜥没有正常应答"),
                                              QStringLiteral("Velquin did not answer properly")))};
    }
    // Past the switch the failure is none, which requires a reply to be present.
    const ControlReply &reply = *answer.reply;
    ControlOutcome outcome;
    // With --json the reply line goes to stdout for every result, refusals included. A refusal
    // still writes its text to stderr and ends with the refused exit code.
    if (command.json)
        outcome.out = QString::fromUtf8(encodeReply(reply));
    if (reply.result != ControlResult::ok) {
        outcome.exit = ControlExit::refused;
        outcome.err = line(refusalText(command.request, reply, text));
    } else if (!command.json) {
        outcome.out = line(successText(command.request.command, reply, text));
    }
    return outcome;
}

QCoro::Task<ControlOutcome> runControlCommand(QStringList arguments, QString folder,
                                              ControlLimits limits)
{
    // No reply exists yet, so problems are worded in the starting language.
    const ControlCommandLine command = parseControlCommandLine(arguments, AppText::of(startLang));
    if (!command.problem.isEmpty())
        co_return ControlOutcome{ControlExit::usage, {}, command.problem};
    const ControlAnswer answer = co_await askInstance(folder, command.request, limits);
    co_return controlOutcome(command, answer, folder);
}

int execControlCommand()
{
    ControlOutcome outcome;
    // Started inside the loop, so that its end can stop the loop.
    QTimer::singleShot(0, QCoreApplication::instance(), [&outcome] { runAndExit(&outcome); });
    QCoreApplication::exec();
    // Printed only after the loop has ended: stdout first, then stderr, both as UTF-8.
    std::fputs(outcome.out.toUtf8().constData(), stdout);
    std::fputs(outcome.err.toUtf8().constData(), stderr);
    return int(outcome.exit);
}
