// A QueryStats reply from the engine's control API: what parses holds no
// negative counter, and written out again it reads back the same.

#include "platform/engine/proto_wire.h"
#include "platform/engine/v2ray_api.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray message(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto stats = V2rayApi::parseStatsReply(message);
    if (!stats)
        return 0;
    QByteArray again;
    for (auto it = stats->begin(); it != stats->end(); ++it) {
        if (it.value() < 0)
            std::abort();
        QByteArray stat;
        ProtoWire::appendStringField(stat, 1, it.key());
        ProtoWire::appendVarintField(stat, 2, quint64(it.value()));
        ProtoWire::appendBytesField(again, 1, stat);
    }
    if (V2rayApi::parseStatsReply(again) != stats)
        std::abort();
    return 0;
}
