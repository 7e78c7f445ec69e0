// A reply line on the control socket, as the command line reads it: what
// parses crosses again unchanged, as one line free of control characters.

#include "control/control_codec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView line(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto reply = parseReply(line);
    if (!reply)
        return 0;
    const QByteArray again = encodeReply(*reply);
    const QString text = QString::fromUtf8(again.chopped(1));
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            std::abort();
    }
    if (parseReply(again.chopped(1)) != reply)
        std::abort();
    return 0;
}
