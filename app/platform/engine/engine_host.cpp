#include "platform/engine/engine_host.h"

#include "platform/engine/engine_log.h"
#include "platform/engine/engine_service_client.h"
#include "platform/engine/simulated_engine.h"

#include <QFileInfo>

#ifdef Q_OS_LINUX
#include "platform/engine/v2ray_engine.h"
#endif

namespace {

// Where the local proxy listens when these ports are free, so a user who
// points an application at it by hand finds it there again next time.
constexpr quint16 preferredSocksPort = 47660;
constexpr quint16 preferredHttpPort = 47661;

// Where the engine service of the machine listens, when it is installed.
QString serviceSocket()
{
    const QString path = qEnvironmentVariable("VELQUIN_ENGINE_SOCKET");
    return path.isEmpty() ? QStringLiteral("/run/velquin/engine.sock") : path;
}

// Long enough for a service the system starts on the first connection.
constexpr std::chrono::milliseconds serviceGreetingLimit{2000};

} // namespace

EngineHost makeEngineHost(ChannelMessenger *messenger, SystemProxy *systemProxy)
{
    if (qEnvironmentVariable("VELQUIN_ENGINE") == QLatin1String("simulated")) {
        qCInfo(lcEngine) << "engine: the simulated engine answers, as asked; no traffic is carried";
        return {std::make_unique<SimulatedEngine>(messenger), TrafficScope::none};
    }
#ifdef Q_OS_LINUX
    const QString socket = serviceSocket();
    if (QFileInfo::exists(socket)) {
        if (EngineServiceClient::answers(socket, serviceGreetingLimit)) {
            qCInfo(lcEngine).noquote() << "engine: the engine service at" << socket
                                       << "answers; it carries the whole machine";
            return {std::make_unique<EngineServiceClient>(messenger, socket),
                    TrafficScope::wholeMachine};
        }
        qCInfo(lcEngine).noquote() << "engine: the engine service at" << socket
                                   << "does not let this user in; running the engine here";
    }
    const QString program = V2rayEngine::findProgram();
    if (!program.isEmpty()) {
        qCInfo(lcEngine).noquote() << "engine:" << program;
        return {std::make_unique<V2rayEngine>(
                    messenger, systemProxy,
                    V2rayEngine::Options{program, preferredSocksPort, preferredHttpPort},
                    V2rayEngine::Timing{}),
                TrafficScope::proxyAware};
    }
    qCInfo(lcEngine) << "engine: v2ray is not installed; the simulated engine answers and no "
                        "traffic is carried";
#else
    Q_UNUSED(systemProxy);
#endif
    return {std::make_unique<SimulatedEngine>(messenger), TrafficScope::none};
}
