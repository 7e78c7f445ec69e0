// A request line on the control socket, as the running instance reads it:
// what parses is a request the instance can act on, and it crosses again
// unchanged.

#include "control/control_codec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView line(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto request = parseRequest(line);
    if (!request)
        return 0;
    if (request->node &&
        (request->command != ControlCommand::connect || !isNodeCode(*request->node)))
        std::abort();
    const QByteArray again = encodeRequest(*request);
    if (again.size() > maxRequestLine || parseRequest(again.chopped(1)) != request)
        std::abort();
    return 0;
}
