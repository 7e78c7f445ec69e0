// The real engine as the app runs it, against the same engine run by hand
// and against no engine at all, in one run on loopback:
//  - throughput of a download (curl through SOCKS5, or direct);
//  - time from start to "on", median of many, against the simulated engine;
//  - CPU and memory of this process plus its engine while connected and
//    idle, against the simulated engine.
// Usage: velquin-bench-engine [--mib N] [--rounds N] [--starts N] [--idle SECONDS]

#include "await_task.h"
#include "bridge/vpn_bridge.h"
#include "engine_test_node.h"
#include "platform/channels/channel_messenger.h"
#include "platform/engine/engine_plan.h"
#include "platform/engine/simulated_engine.h"
#include "platform/engine/v2ray_engine.h"
#include "recording_system_proxy.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString user = QStringLiteral("0b7c2d64-1a4e-4a39-9d6a-3c2f7a1e5b01");

// CPU seconds (user + system) and resident MiB of a process, from /proc.
struct Usage {
    double cpuSeconds = 0;
    double residentMiB = 0;
};

Usage usageOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // Fields after the command name, which may hold blanks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double tick = double(::sysconf(_SC_CLK_TCK));
    const double page = double(::sysconf(_SC_PAGESIZE));
    Usage usage;
    usage.cpuSeconds = (fields.value(11).toDouble() + fields.value(12).toDouble()) / tick;
    usage.residentMiB = fields.value(21).toDouble() * page / (1024.0 * 1024.0);
    return usage;
}

// Seconds curl takes to fetch url (through a SOCKS5 port when given); -1 on failure.
double timedFetch(const QString &url, quint16 socksPort)
{
    QStringList arguments{QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                          QStringLiteral("-w"), QStringLiteral("%{time_total} %{size_download}")};
    if (socksPort)
        arguments << QStringLiteral("--socks5-hostname")
                  << QStringLiteral("127.0.0.1:%1").arg(socksPort);
    arguments << url;
    QProcess curl;
    curl.start(QStringLiteral("curl"), arguments);
    if (!curl.waitForFinished(300000) || curl.exitCode() != 0)
        return -1;
    return QString::fromLatin1(curl.readAllStandardOutput())
        .section(QLatin1Char(' '), 0, 0)
        .toDouble();
}

// A web server of its own process, so its sending costs this one nothing.
class FileServer {
public:
    bool start(const QString &folder)
    {
        _port = freeLoopbackPort();
        _process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        _process.setWorkingDirectory(folder);
        _process.start(QStringLiteral("python3"),
                       {QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(_port),
                        QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
        for (int i = 0; i < 100; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, _port);
            if (probe.waitForConnected(100))
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(_port).arg(path);
    }
    ~FileServer()
    {
        _process.kill();
        _process.waitForFinished();
    }

private:
    QProcess _process;
    quint16 _port = 0;
};

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// One engine host over its own channels, as the app holds it.
struct Host {
    ChannelMessenger messenger;
    RecordingSystemProxy proxy;
    std::unique_ptr<QObject> engine;
    std::unique_ptr<VpnNativeBridge> bridge;

    // Milliseconds from start to "on", or -1.
    double connect(const QString &config)
    {
        QSignalSpy statuses(bridge.get(), &VpnBridge::statusChanged);
        QElapsedTimer clock;
        clock.start();
        awaitTask(bridge->start(config));
        while (clock.elapsed() < 15000) {
            for (const auto &arguments : std::as_const(statuses)) {
                const auto status = arguments.at(0).value<VpnStatus>();
                if (status == VpnStatus::on)
                    return clock.nsecsElapsed() / 1e6;
                if (status == VpnStatus::error)
                    return -1;
            }
            statuses.wait(50);
        }
        return -1;
    }
    void disconnect() { awaitTask(bridge->stop()); }
};

std::unique_ptr<Host> realHost()
{
    auto host = std::make_unique<Host>();
    host->engine = std::make_unique<V2rayEngine>(
        &host->messenger, &host->proxy, V2rayEngine::Options{QStringLiteral("v2ray"), 0, 0},
        V2rayEngine::Timing{});
    host->bridge = std::make_unique<VpnNativeBridge>(&host->messenger);
    return host;
}

std::unique_ptr<Host> simulatedHost()
{
    auto host = std::make_unique<Host>();
    host->engine = std::make_unique<SimulatedEngine>(&host->messenger);
    host->bridge = std::make_unique<VpnNativeBridge>(&host->messenger);
    return host;
}

// CPU and memory of this process and the engine (when pid) over seconds idle.
Usage idleCost(qint64 enginePid, int seconds)
{
    const Usage selfBefore = usageOf(QCoreApplication::applicationPid());
    const Usage engineBefore = enginePid ? usageOf(enginePid) : Usage{};
    QTest::qWait(seconds * 1000);
    const Usage selfAfter = usageOf(QCoreApplication::applicationPid());
    const Usage engineAfter = enginePid ? usageOf(enginePid) : Usage{};
    return {selfAfter.cpuSeconds - selfBefore.cpuSeconds + engineAfter.cpuSeconds -
                engineBefore.cpuSeconds,
            selfAfter.residentMiB + engineAfter.residentMiB};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.addOption({QStringLiteral("mib"), QStringLiteral("download size"), QStringLiteral("N"),
                       QStringLiteral("100")});
    options.addOption({QStringLiteral("rounds"), QStringLiteral("downloads each way"),
                       QStringLiteral("N"), QStringLiteral("9")});
    options.addOption({QStringLiteral("starts"), QStringLiteral("starts to time"),
                       QStringLiteral("N"), QStringLiteral("20")});
    options.addOption({QStringLiteral("idle"), QStringLiteral("seconds idle"),
                       QStringLiteral("SECONDS"), QStringLiteral("60")});
    options.process(app);
    const int mib = options.value(QStringLiteral("mib")).toInt();
    const int rounds = options.value(QStringLiteral("rounds")).toInt();
    const int starts = options.value(QStringLiteral("starts")).toInt();
    const int idleSeconds = options.value(QStringLiteral("idle")).toInt();

    if (!EngineTestNode::engineInstalled()) {
        std::fprintf(stderr, "v2ray is not installed\n");
        return 1;
    }
    EngineTestNode node;
    QTemporaryDir files;
    QFile blob(files.filePath(QStringLiteral("blob")));
    FileServer web;
    if (!node.start(user) || !blob.open(QIODevice::WriteOnly) || !web.start(files.path())) {
        std::fprintf(stderr, "could not set up the node or the web server\n");
        return 1;
    }
    const QByteArray mebibyte(1024 * 1024, 'v');
    for (int i = 0; i < mib; ++i)
        blob.write(mebibyte);
    blob.close();
    // The directory listing at "/" answers 200: enough for a probe.
    const QString config =
        engineConfig({node.outboundJson(QStringLiteral("HK"), user)}, web.url(QString()));
    const QString blobUrl = web.url(QStringLiteral("blob"));

    // Throughput, three ways, interleaved over three rounds.
    auto host = realHost();
    if (host->connect(config) < 0) {
        std::fprintf(stderr, "the engine did not come on\n");
        return 1;
    }
    auto *engine = static_cast<V2rayEngine *>(host->engine.get());
    // The same configuration the host renders, run by hand beside it.
    QString why;
    const auto plan = EnginePlan::parse(config.toUtf8(), &why);
    EnginePorts byHandPorts{
        freeLoopbackPort(), freeLoopbackPort(), freeLoopbackPort(), {freeLoopbackPort()}};
    QProcess byHand;
    byHand.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    byHand.start(QStringLiteral("v2ray"), {QStringLiteral("-config"), QStringLiteral("stdin:")});
    byHand.waitForStarted();
    byHand.write(plan->render(byHandPorts));
    byHand.closeWriteChannel();
    QTest::qWait(500);

    // Each round starts with a different way, so none always gets the cold start.
    QList<double> viaApp, viaHand, direct;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 3; ++turn) {
            switch ((round + turn) % 3) {
            case 0:
                viaApp.append(timedFetch(blobUrl, engine->socksPort()));
                break;
            case 1:
                viaHand.append(timedFetch(blobUrl, byHandPorts.socks));
                break;
            default:
                direct.append(timedFetch(blobUrl, 0));
            }
        }
    }
    byHand.kill();
    byHand.waitForFinished();
    const auto rate = [mib](double seconds) { return seconds > 0 ? mib / seconds : 0.0; };
    std::printf("download of %d MiB, median of %d (MiB/s):\n", mib, rounds);
    std::printf("  through the app's engine   %8.1f\n", rate(median(viaApp)));
    std::printf("  the same engine by hand    %8.1f\n", rate(median(viaHand)));
    std::printf("  direct                     %8.1f\n", rate(median(direct)));
    std::printf("  app / by hand              %8.3f   (target >= 0.95)\n",
                rate(median(viaApp)) / rate(median(viaHand)));

    // Idle while connected, the real engine then the simulated one.
    const Usage realIdle = idleCost(engine->enginePid(), idleSeconds);
    host->disconnect();

    // Start to "on", alternating the two engines.
    auto simulated = simulatedHost();
    QTcpServer simulatedNode;
    simulatedNode.listen(QHostAddress::LocalHost, 0);
    const QString simulatedConfig =
        QStringLiteral(R"({"outbounds":[{"tag":"HK","server":"127.0.0.1","server_port":%1}]})")
            .arg(simulatedNode.serverPort());
    QList<double> realOn, simulatedOn;
    for (int i = 0; i < starts; ++i) {
        realOn.append(host->connect(config));
        host->disconnect();
        simulatedOn.append(simulated->connect(simulatedConfig));
        simulated->disconnect();
    }
    std::printf("start to \"on\", median of %d (ms):\n", starts);
    std::printf("  real engine                %8.1f\n", median(realOn));
    std::printf("  simulated engine           %8.1f\n", median(simulatedOn));

    simulated->connect(simulatedConfig);
    const Usage simulatedIdle = idleCost(0, idleSeconds);
    simulated->disconnect();
    std::printf("connected and idle for %d s (this process plus its engine):\n", idleSeconds);
    std::printf("  real engine        CPU %6.2f s (%.2f%%), resident %6.1f MiB\n",
                realIdle.cpuSeconds, 100.0 * realIdle.cpuSeconds / idleSeconds,
                realIdle.residentMiB);
    std::printf("  simulated engine   CPU %6.2f s (%.2f%%), resident %6.1f MiB\n",
                simulatedIdle.cpuSeconds, 100.0 * simulatedIdle.cpuSeconds / idleSeconds,
                simulatedIdle.residentMiB);
    return 0;
}
