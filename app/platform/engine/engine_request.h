#pragma once

#include "platform/engine/traffic_guard.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <variant>

// One request on "velquin/vpn", read the same way by every host of the
// channel: "start" takes one text, "setKillSwitch" takes one boolean, "stop"
// takes nothing (the user's disconnect, the app's exit) or one map, a stop
// the app makes on its way to the next start:
//   {"hold": true, "allow": ["203.0.113.7", "2001:db8::7"], "port": 443}
// "allow" (at most maxAllowed IP addresses, none unspecified, multicast or
// broadcast) and "port" (1..65535, 443 when absent) may be left out; any
// other key, type or value refuses the request. Anything else is refused
// with the code and message the caller answers with; the method's name is
// made printable before it is quoted.
namespace EngineRequest {

constexpr qsizetype maxAllowed = 16;

struct Start {
    QString config;
};
struct Stop {
    // Set for a stop the user did not ask for: with the kill switch on the
    // machine stays held, letting out only what it allows.
    std::optional<HoldAllowance> hold;
};
struct SetKillSwitch {
    bool enabled = false;
};
struct Refused {
    QString code;
    QString message;
};

using Parsed = std::variant<Start, Stop, SetKillSwitch, Refused>;

Parsed parse(const QString &method, const QVariant &arguments);

// The argument of a holding stop, as parse() reads it back.
QVariant holdArguments(const HoldAllowance &allowance);

} // namespace EngineRequest
