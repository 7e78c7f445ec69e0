// The connection configuration from the backend, as the engine host reads it
// before anything reaches the engine: whatever it accepts renders to JSON
// whose listeners are all on loopback and, for the system-wide service,
// whose every outbound carries the service's mark.

#include "platform/engine/engine_plan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    QString why;
    const auto plan = EnginePlan::parse(text, &why);
    if (!plan) {
        if (why.isEmpty())
            std::abort();
        return 0;
    }
    if (plan->tunnelTags.isEmpty() || !plan->probeUrl.isValid())
        std::abort();
    // Both as the app renders it and as the service does (transparent
    // inbounds, every connection marked).
    for (const bool transparent : {false, true}) {
        EnginePorts ports{1, 2, 3, {}};
        for (qsizetype i = 0; i < plan->tunnelTags.size(); ++i)
            ports.probes.append(quint16(4 + i));
        if (transparent) {
            ports.transparent = 9;
            ports.transparentIpv6 = true;
            ports.outboundMark = 0x564c0001;
        }
        const QJsonDocument rendered = QJsonDocument::fromJson(plan->render(ports));
        for (const QJsonValue &inbound :
             rendered.object().value(QStringLiteral("inbounds")).toArray()) {
            const QString listen = inbound[QStringLiteral("listen")].toString();
            if (listen != QLatin1String("127.0.0.1") && listen != QLatin1String("::1"))
                std::abort();
        }
        for (const QJsonValue &outbound :
             rendered.object().value(QStringLiteral("outbounds")).toArray())
            if (transparent && outbound[QStringLiteral("streamSettings")][QStringLiteral("sockopt")]
                                       [QStringLiteral("mark")]
                                           .toInteger() != 0x564c0001)
                std::abort();
    }
    return 0;
}
