#pragma once

#include "l10n/text_pair.h"
#include "models/node.h"

#include <QList>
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
    // In both languages, so that it is shown in the language of the moment.
    std::optional<TextPair> message;

    std::optional<QString> messageIn(AppLang lang) const;
    // A copy with another phase: elapsed kept, message dropped.
    ConnectionState withPhase(VpnPhase next) const { return {next, elapsed, std::nullopt}; }
    bool operator==(const ConnectionState &) const = default;
};

// The node the window shows: the node in use while there is one (connecting
// or on), with the figures the catalogue has for it now, since its latency
// moves; otherwise the node a connect would use. Smart select may meanwhile
// prefer another node, but the tunnel stays where it is.
Node shownNode(const std::optional<Node> &inUse, const Node &effective,
               const QList<Node> &catalogue);
