#pragma once

#include "platform/traffic_scope.h"

#include <QObject>
#include <memory>

class ChannelMessenger;
class SystemProxy;

// The host that answers the engine channels for this run: the simulated
// engine when VELQUIN_ENGINE=simulated asks for it; else the machine's engine
// service when its socket (VELQUIN_ENGINE_SOCKET, by default
// /run/velquin/engine.sock) lets this user in; else the real engine run by
// the app itself when it is installed; else the simulated one (said in the
// log, since no traffic is then carried). Asking the service blocks for at
// most two seconds, and only when its socket is there. How traffic reaches the engine is the host's
// business; nothing above the channels knows which one answers.
struct EngineHost {
    std::unique_ptr<QObject> host;
    TrafficScope scope = TrafficScope::none;
};

EngineHost makeEngineHost(ChannelMessenger *messenger, SystemProxy *systemProxy);
