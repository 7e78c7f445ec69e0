#include "platform/engine/engine_host.h"

#include "platform/engine/engine_log.h"
#include "platform/engine/simulated_engine.h"

#ifdef Q_OS_LINUX
#include "platform/engine/v2ray_engine.h"
#endif

namespace {

// Where the local proxy listens when these ports are free, so a user who
// points an application at it by hand finds it there again next time.
constexpr quint16 preferredSocksPort = 47660;
constexpr quint16 preferredHttpPort = 47661;

} // namespace

EngineHost makeEngineHost(ChannelMessenger *messenger, SystemProxy *systemProxy)
{
    if (qEnvironmentVariable("VELQUIN_ENGINE") == QLatin1String("simulated")) {
        qCInfo(lcEngine) << "engine: the simulated engine answers, as asked; no traffic is carried";
        return {std::make_unique<SimulatedEngine>(messenger), TrafficScope::none};
    }
#ifdef Q_OS_LINUX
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
