// The system-wide path against the system-proxy path and a direct download,
// in one run, in the leak tests' world of network namespaces (root only):
//  - a download of N MiB from the site by curl in the client namespace:
//    direct (no rules), through the SOCKS port of the app's own engine host
//    (run again inside the client namespace) as an application that follows
//    the proxy settings goes, and through the engine service with the whole
//    namespace captured (and, for comparison, through that engine's SOCKS
//    port while the capture is in force); each way --rounds times, each round
//    starting with a different way;
//  - time from start to "on", median of --starts, through the service and
//    with the engine host in the process itself (run again inside the client
//    namespace, against the same node).
// Usage: velquin-bench-system-wide [--mib N] [--rounds N] [--starts N]

#include "await_task.h"
#include "leak_world.h"
#include "platform/channels/channel_messenger.h"
#include "platform/engine/engine_service_client.h"
#include "platform/engine/v2ray_engine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

using namespace std::chrono_literals;

namespace {

const QString commands = QStringLiteral("velquin/vpn");

double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Milliseconds from each start to "on" against the host on messenger.
QList<double> startsToOn(ChannelMessenger &messenger, const QString &config, int starts)
{
    QStringList statuses;
    QObject receiver;
    QObject::connect(messenger.listen(QStringLiteral("velquin/vpn/status"), &receiver),
                     &EventSubscription::event, &receiver,
                     [&statuses](const QVariant &status) { statuses.append(status.toString()); });
    awaitTask(messenger.invokeMethod(commands, QStringLiteral("setKillSwitch"), true));
    QList<double> times;
    for (int i = 0; i < starts; ++i) {
        statuses.clear();
        QElapsedTimer clock;
        clock.start();
        awaitTask(messenger.invokeMethod(commands, QStringLiteral("start"), config));
        if (!QTest::qWaitFor([&statuses] { return statuses.contains(QStringLiteral("on")); },
                             30000))
            break;
        times.append(double(clock.nsecsElapsed()) / 1e6);
        awaitTask(messenger.invokeMethod(commands, QStringLiteral("stop")));
    }
    return times;
}

// Inside the client namespace: the app's own engine host, started by hand.
int inProcessStarts(int starts)
{
    ChannelMessenger messenger;
    V2rayEngine::Options options;
    options.program = V2rayEngine::findProgram();
    V2rayEngine engine(&messenger, nullptr, options, V2rayEngine::Timing{});
    const QList<double> times =
        startsToOn(messenger, LeakWorld::configFor(LeakWorld::Node::a), starts);
    std::printf("%.1f\n", median(times));
    return times.size() == starts ? 0 : 1;
}

// MiB per second curl reached for url, or -1.
double download(const LeakWorld &world, const QString &url, quint16 socksPort = 0);

// Inside the client namespace: one download through the SOCKS port of the
// app's own engine host, as the system-proxy mode carries an application.
int inProcessDownload(const QString &url)
{
    ChannelMessenger messenger;
    V2rayEngine::Options options;
    options.program = V2rayEngine::findProgram();
    V2rayEngine engine(&messenger, nullptr, options, V2rayEngine::Timing{});
    QStringList statuses;
    QObject receiver;
    QObject::connect(messenger.listen(QStringLiteral("velquin/vpn/status"), &receiver),
                     &EventSubscription::event, &receiver,
                     [&statuses](const QVariant &status) { statuses.append(status.toString()); });
    awaitTask(messenger.invokeMethod(commands, QStringLiteral("start"),
                                     LeakWorld::configFor(LeakWorld::Node::a)));
    if (!QTest::qWaitFor([&statuses] { return statuses.contains(QStringLiteral("on")); }, 30000))
        return 1;
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-sf"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                QStringLiteral("-w"), QStringLiteral("%{speed_download}"),
                QStringLiteral("--socks5"), QStringLiteral("127.0.0.1:%1").arg(engine.socksPort()),
                url});
    if (!curl.waitForFinished(300000) || curl.exitCode() != 0)
        return 1;
    std::printf("%s\n", curl.readAllStandardOutput().constData());
    return 0;
}

double download(const LeakWorld &world, const QString &url, quint16 socksPort)
{
    QStringList curl{QStringLiteral("curl"), QStringLiteral("-sf"),
                     QStringLiteral("-o"),   QStringLiteral("/dev/null"),
                     QStringLiteral("-w"),   QStringLiteral("%{speed_download}")};
    if (socksPort)
        curl << QStringLiteral("--socks5") << QStringLiteral("127.0.0.1:%1").arg(socksPort);
    const LeakWorld::Result result = world.run(QStringLiteral("client"), curl << url, 300000);
    return result.code == 0 ? result.out.toDouble() / (1024.0 * 1024.0) : -1;
}

// The SOCKS port of the service's engine now, from its log.
quint16 serviceSocksPort(const LeakWorld &world)
{
    static const QRegularExpression on(QStringLiteral("engine: on,.* socks (\\d+)"));
    QRegularExpressionMatchIterator matches = on.globalMatch(world.serviceLog());
    quint16 port = 0;
    while (matches.hasNext())
        port = quint16(matches.next().captured(1).toUInt());
    return port;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption mib(QStringLiteral("mib"), QStringLiteral("MiB per download"),
                                 QStringLiteral("n"), QStringLiteral("200"));
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Downloads each way"),
                                    QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption starts(QStringLiteral("starts"), QStringLiteral("Starts each way"),
                                    QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption inProcess(QStringLiteral("in-process-starts"),
                                       QStringLiteral("(inside the world) starts in this process"),
                                       QStringLiteral("n"));
    const QCommandLineOption inProcessUrl(
        QStringLiteral("in-process-download"),
        QStringLiteral("(inside the world) one download through this process's engine"),
        QStringLiteral("url"));
    parser.addOptions({mib, rounds, starts, inProcess, inProcessUrl});
    parser.process(app);
    if (parser.isSet(inProcess))
        return inProcessStarts(parser.value(inProcess).toInt());
    if (parser.isSet(inProcessUrl))
        return inProcessDownload(parser.value(inProcessUrl));
    const QString missing = LeakWorld::unavailable();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "velquin-bench-system-wide: %s\n", qPrintable(missing));
        return 1;
    }
    LeakWorld world;
    if (!world.build() || !world.startService()) {
        std::fprintf(stderr, "velquin-bench-system-wide: the world could not be built\n");
        return 1;
    }
    const QString url =
        QStringLiteral("http://203.0.113.2/bytes/%1").arg(parser.value(mib).toLongLong() << 20);

    ChannelMessenger messenger;
    EngineServiceClient client(&messenger, world.socketPath());
    QStringList statuses;
    QObject::connect(messenger.listen(QStringLiteral("velquin/vpn/status"), &client),
                     &EventSubscription::event, &client,
                     [&statuses](const QVariant &status) { statuses.append(status.toString()); });
    const auto connectService = [&] {
        statuses.clear();
        awaitTask(messenger.invokeMethod(commands, QStringLiteral("start"),
                                         LeakWorld::configFor(LeakWorld::Node::a)));
        return QTest::qWaitFor([&statuses] { return statuses.contains(QStringLiteral("on")); },
                               30000);
    };

    QList<double> direct, throughProxy, systemWide, serviceSocks;
    const int roundCount = parser.value(rounds).toInt();
    for (int round = 0; round < roundCount; ++round) {
        for (int way = 0; way < 3; ++way) {
            switch ((round + way) % 3) {
            case 0:
                direct.append(download(world, url));
                break;
            case 1: {
                const LeakWorld::Result run =
                    world.run(QStringLiteral("client"),
                              {QCoreApplication::applicationFilePath(),
                               QStringLiteral("--in-process-download"), url},
                              300000);
                throughProxy.append(run.code == 0
                                        ? run.out.split(QLatin1Char('\n')).last().toDouble() /
                                              (1024.0 * 1024.0)
                                        : -1);
                break;
            }
            case 2:
                if (!connectService())
                    return 1;
                systemWide.append(download(world, url));
                // The same engine through its own SOCKS port, the capture in
                // force: what the engine costs apart from the way in.
                serviceSocks.append(download(world, url, serviceSocksPort(world)));
                awaitTask(messenger.invokeMethod(commands, QStringLiteral("stop")));
                break;
            }
        }
    }

    const QList<double> serviceStarts = startsToOn(
        messenger, LeakWorld::configFor(LeakWorld::Node::a), parser.value(starts).toInt());
    const LeakWorld::Result inProcessRun =
        world.run(QStringLiteral("client"),
                  {QCoreApplication::applicationFilePath(), QStringLiteral("--in-process-starts"),
                   parser.value(starts)},
                  300000);

    std::printf("| figure | value |\n|---|---|\n");
    std::printf("| direct | %.1f MiB/s |\n", median(direct));
    std::printf("| through the SOCKS port of the app's own engine host (system-proxy path) | %.1f "
                "MiB/s |\n",
                median(throughProxy));
    std::printf("| through the engine service, whole namespace captured | %.1f MiB/s |\n",
                median(systemWide));
    std::printf("| the service's engine through its SOCKS port, capture in force | %.1f MiB/s |\n",
                median(serviceSocks));
    std::printf("| system-wide / system-proxy | %.3f |\n",
                median(systemWide) / median(throughProxy));
    std::printf("| start to \"on\", engine service (kill switch on) | %.1f ms |\n",
                median(serviceStarts));
    std::printf("| start to \"on\", engine host in the process | %s ms |\n",
                qPrintable(inProcessRun.out.split(QLatin1Char('\n')).last()));
    return 0;
}
