#pragma once

#include "platform/traffic_scope.h"

#include <QObject>
#include <memory>

class ChannelMessenger;
class SystemProxy;

// The host that answers the engine channels for this run: the real engine
// when it is installed, the simulated one when VELQUIN_ENGINE=simulated asks
// for it or the engine is missing (said in the log, since no traffic is then
// carried). How traffic reaches the engine is the host's business; nothing
// above the channels knows which one answers.
struct EngineHost {
    std::unique_ptr<QObject> host;
    TrafficScope scope = TrafficScope::none;
};

EngineHost makeEngineHost(ChannelMessenger *messenger, SystemProxy *systemProxy);
