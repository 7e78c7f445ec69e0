// The engine service's socket, both ways: bytes as they arrive, cut into
// frames and read as requests (the service's side) and as the service's
// messages (the app's side). What parses crosses again unchanged.

#include "platform/channels/channel_wire.h"
#include "platform/engine/engine_wire.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ChannelWire::FrameReader reader;
    reader.append(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    while (const auto message = reader.next()) {
        const auto again = ChannelWire::frame(*message);
        if (!again)
            std::abort();
        ChannelWire::FrameReader echo;
        echo.append(*again);
        if (echo.next() != *message)
            std::abort();
        if (const auto request = EngineWire::parseRequest(*message)) {
            const auto reread = EngineWire::parseRequest(EngineWire::request(*request));
            if (!reread || reread->id != request->id || reread->method != request->method ||
                reread->arguments != request->arguments)
                std::abort();
        }
        if (const auto parsed = EngineWire::parseServiceMessage(*message)) {
            if (const auto *reply = std::get_if<EngineWire::Reply>(&*parsed)) {
                const QVariant written =
                    reply->errorCode
                        ? EngineWire::errorReply(reply->id, *reply->errorCode, reply->errorMessage)
                        : EngineWire::reply(reply->id, reply->result);
                if (written != *message)
                    std::abort();
            }
        }
    }
    return 0;
}
