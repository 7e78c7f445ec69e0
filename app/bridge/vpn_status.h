#pragma once

#include <QObject>
#include <QString>

namespace VpnStatusNs {
Q_NAMESPACE

// The engine's own state, as it reports it on the status channel.
enum class VpnStatus { off, connecting, on, error };
Q_ENUM_NS(VpnStatus)

} // namespace VpnStatusNs

using VpnStatus = VpnStatusNs::VpnStatus;

// "VpnStatus.off" and so on.
QString toString(VpnStatus status);

// Maps one status event: "off", "connecting", "on", "error" to their values;
// anything else, absent or not a text, is an error.
VpnStatus vpnStatusFromEvent(const QVariant &event);
