// The engine service's socket, both ways: bytes as they arrive, cut into
// frames and read as requests (the service's side, down to the host's own
// reading of them) and as the service's messages (the app's side). What
// parses crosses again unchanged.

#include "platform/channels/channel_wire.h"
#include "platform/engine/engine_request.h"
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
        // Compared as bytes: a NaN crosses as itself but never equals itself.
        ChannelWire::FrameReader echo;
        echo.append(*again);
        const auto echoed = echo.next();
        if (!echoed || ChannelWire::frame(*echoed) != again)
            std::abort();
        if (const auto request = EngineWire::parseRequest(*message)) {
            const QVariant written = EngineWire::request(*request);
            const auto reread = EngineWire::parseRequest(written);
            if (!reread ||
                ChannelWire::frame(EngineWire::request(*reread)) != ChannelWire::frame(written))
                std::abort();
            // A holding stop the host takes, written again, is taken the same.
            const auto taken = EngineRequest::parse(request->method, request->arguments);
            if (const auto *stop = std::get_if<EngineRequest::Stop>(&taken); stop && stop->hold) {
                const auto again = EngineRequest::parse(request->method,
                                                        EngineRequest::holdArguments(*stop->hold));
                const auto *same = std::get_if<EngineRequest::Stop>(&again);
                if (!same || same->hold != stop->hold ||
                    stop->hold->addresses.size() > EngineRequest::maxAllowed)
                    std::abort();
            }
        }
        // A reply the app reads, written again, reads back the same.
        const auto rewrite = [](const QVariant &value) -> std::optional<QVariant> {
            const auto parsed = EngineWire::parseServiceMessage(value);
            const auto *reply = parsed ? std::get_if<EngineWire::Reply>(&*parsed) : nullptr;
            if (!reply)
                return std::nullopt;
            return reply->errorCode
                       ? EngineWire::errorReply(reply->id, *reply->errorCode, reply->errorMessage)
                       : EngineWire::reply(reply->id, reply->result);
        };
        if (const auto written = rewrite(*message)) {
            const auto rewritten = rewrite(*written);
            if (!rewritten || ChannelWire::frame(*rewritten) != ChannelWire::frame(*written))
                std::abort();
        }
    }
    return 0;
}
