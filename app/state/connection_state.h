#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

namespace VpnPhaseNs {
Q_NAMESPACE

// The phase the user sees.
enum class VpnPhase { off, connecting, on };
Q_ENUM_NS(VpnPhase)

} // namespace VpnPhaseNs

using VpnPhase = VpnPhaseNs::VpnPhase;

// "VpnPhase.off" and so on.
QString toString(VpnPhase phase);

// What the connection controller publishes: the phase, the time connected in
// the current connected period, and a failure or notice to show.
struct ConnectionState {
    VpnPhase phase = VpnPhase::off;
    std::chrono::milliseconds elapsed{0};
    std::optional<QString> message;

    // A copy with another phase: elapsed kept, message dropped.
    ConnectionState withPhase(VpnPhase next) const { return {next, elapsed, std::nullopt}; }
    bool operator==(const ConnectionState &) const = default;
};
