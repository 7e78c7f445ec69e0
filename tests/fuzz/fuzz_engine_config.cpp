// The connection configuration from the backend, as the simulated engine
// reads it to find its outbounds: whatever it yields is usable.

#include "platform/engine/simulated_engine.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString config = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto outbounds = SimulatedEngine::parseConfig(config);
    if (!outbounds)
        return 0;
    if (outbounds->isEmpty())
        std::abort();
    for (const SimulatedEngine::Outbound &outbound : *outbounds)
        if (outbound.server.isEmpty() || outbound.port == 0)
            std::abort();
    return 0;
}
