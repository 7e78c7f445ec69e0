// The note of the desktop's proxy settings as read back at start, where
// anyone may have changed it: only DecodeError may come out, and what parses
// is written and read again unchanged.

#include "platform/linux/proxy_note.h"
#include "util/decode_error.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    ProxyNote note;
    try {
        note = ProxyNote::fromJson(text);
    } catch (const DecodeError &) {
        return 0;
    }
    if (note.applied.isEmpty())
        std::abort();
    for (const ProxyEndpoints &endpoints : note.applied)
        if (!usableEndpoints(endpoints))
            std::abort();
    if (ProxyNote::fromJson(note.toJson()) != note)
        std::abort();
    return 0;
}
