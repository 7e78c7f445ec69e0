#include "platform/engine/engine_request.h"

#include "util/printable.h"

namespace EngineRequest {

Parsed parse(const QString &method, const QVariant &arguments)
{
    if (method == QLatin1String("start")) {
        if (arguments.metaType().id() != QMetaType::QString)
            return Refused{QStringLiteral("bad_arguments"), QStringLiteral("start takes one text")};
        return Start{arguments.toString()};
    }
    if (method == QLatin1String("stop"))
        return Stop{};
    if (method == QLatin1String("setKillSwitch")) {
        if (arguments.metaType().id() != QMetaType::Bool)
            return Refused{QStringLiteral("bad_arguments"),
                           QStringLiteral("setKillSwitch takes one boolean")};
        return SetKillSwitch{arguments.toBool()};
    }
    return Refused{QStringLiteral("not_implemented"),
                   QStringLiteral("unknown method %1").arg(printable(method.left(64)))};
}

} // namespace EngineRequest
