#pragma once

#include <QString>
#include <QVariant>
#include <variant>

// One request on "velquin/vpn", read the same way by every host of the
// channel: "start" takes one text, "stop" takes nothing (whatever comes is
// ignored), "setKillSwitch" takes one boolean. Anything else is refused with
// the code and message the caller answers with; the method's name is made
// printable before it is quoted.
namespace EngineRequest {

struct Start {
    QString config;
};
struct Stop {};
struct SetKillSwitch {
    bool enabled = false;
};
struct Refused {
    QString code;
    QString message;
};

using Parsed = std::variant<Start, Stop, SetKillSwitch, Refused>;

Parsed parse(const QString &method, const QVariant &arguments);

} // namespace EngineRequest
