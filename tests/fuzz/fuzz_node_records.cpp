// What the devserver reads of its nodes' engine: the certificate file the
// engine's tool made (kept in the data folder, which anyone with the folder
// can change) and the names of the engine's traffic counters. The first byte
// picks which. What parses must be what the engine needs: PEM lines of
// printable ASCII framed by BEGIN and END, a counter of a named user.

#include "node_certificate.h"
#include "user_counter.h"

#include <QJsonArray>
#include <cstdint>
#include <cstdlib>

namespace {

void checkLines(const QJsonArray &lines)
{
    if (lines.size() < 3 || !lines.first().toString().startsWith(QLatin1String("-----BEGIN ")) ||
        !lines.last().toString().startsWith(QLatin1String("-----END ")))
        std::abort();
    for (const QJsonValue &line : lines)
        for (const QChar c : line.toString())
            if (c.unicode() < 0x20 || c.unicode() > 0x7e)
                std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    if (data[0] % 2 == 0) {
        if (const auto certificate = NodeCertificate::fromJson(text)) {
            checkLines(certificate->certificate);
            checkLines(certificate->key);
        }
        return 0;
    }
    const QString name = QString::fromUtf8(text);
    if (const auto counter = UserCounter::fromName(name)) {
        const QString direction =
            counter->uplink ? QStringLiteral("uplink") : QStringLiteral("downlink");
        if (counter->user.isEmpty() || counter->user.contains(QStringLiteral(">>>")) ||
            name != QStringLiteral("user>>>") + counter->user + QStringLiteral(">>>traffic>>>") +
                        direction)
            std::abort();
    }
    return 0;
}
