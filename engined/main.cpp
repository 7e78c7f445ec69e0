// velquin-engined: the privileged engine service. See docs/architecture.md.

#include "engine_service.h"
#include "nft_firewall.h"
#include "peer_access.h"
#include "platform/app_lifecycle.h"
#include "platform/channels/channel_messenger.h"
#include "platform/engine/v2ray_engine.h"
#include "service_options.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The socket systemd handed over (socket activation), or -1.
qintptr activatedSocket()
{
    if (qEnvironmentVariableIntValue("LISTEN_PID") != int(::getpid()) ||
        qEnvironmentVariableIntValue("LISTEN_FDS") < 1)
        return -1;
    constexpr int firstDescriptor = 3;
    return firstDescriptor;
}

// Whether this process runs in a network namespace made with `ip netns add`
// (one of those named in /run/netns), never the machine's own.
bool inNamedNetworkNamespace()
{
    struct stat ours {};
    if (::stat("/proc/self/ns/net", &ours) != 0)
        return false;
    const QDir named(QStringLiteral("/run/netns"));
    for (const QString &name : named.entryList(QDir::Files | QDir::System)) {
        struct stat space {};
        if (::stat(QFile::encodeName(named.filePath(name)).constData(), &space) == 0 &&
            space.st_ino == ours.st_ino && space.st_dev == ours.st_dev)
            return true;
    }
    return false;
}

int fail(const QString &message)
{
    std::fprintf(stderr, "velquin-engined: %s\n", message.toUtf8().constData());
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Nothing this process makes is for others unless it says so.
    ::umask(0077);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velquin-engined"));
    const auto parsed = parseServiceOptions(QCoreApplication::arguments());
    if (const auto *message = std::get_if<ServiceOptionsMessage>(&parsed)) {
        std::fputs(message->text.toUtf8().constData(), message->exitCode ? stderr : stdout);
        return message->exitCode;
    }
    const ServiceOptions options = std::get<ServiceOptions>(parsed);
    if (::geteuid() != 0)
        return fail(QStringLiteral("must run as root: it sets the firewall"));
    if (options.namespaceOnly && !inNamedNetworkNamespace())
        return fail(QStringLiteral("refusing to run outside a named network namespace"));
    if (options.releaseRules)
        return NftFirewall(FirewallSettings{}, options.stateDir).release() ? 0 : 1;
    const QString program = V2rayEngine::findProgram(options.engine);
    if (program.isEmpty())
        return fail(QStringLiteral("the engine %1 is not installed").arg(options.engine));
    std::optional<gid_t> group;
    if (!options.group.isEmpty()) {
        group = groupId(QFile::encodeName(options.group).constData());
        if (!group)
            return fail(QStringLiteral("there is no group %1").arg(options.group));
    }

    NftFirewall firewall(FirewallSettings{}, options.stateDir);
    firewall.reconcile();
    ChannelMessenger messenger;
    V2rayEngine::Options engineOptions;
    engineOptions.program = program;
    engineOptions.trafficGuard = &firewall;
    // Made after the reconciliation: its kill switch starts off, and the
    // rules an earlier run left hold until a client says otherwise.
    V2rayEngine engine(&messenger, nullptr, engineOptions, V2rayEngine::Timing{});
    EngineService service(&messenger,
                          [group](qintptr descriptor) { return peerAllowed(descriptor, group); });
    const qintptr handed = activatedSocket();
    if (handed >= 0 ? !service.listenOn(handed) : !service.listen(options.socketPath, group))
        return fail(QStringLiteral("cannot serve the control socket"));

    // An orderly stop (systemd, the package's removal) ends the engine and
    // lets every rule go; only a crash leaves them holding.
    AppLifecycle lifecycle;
    QObject::connect(&lifecycle, &AppLifecycle::quitRequested, &app,
                     [] { QCoreApplication::exit(0); });
    return QCoreApplication::exec();
}
