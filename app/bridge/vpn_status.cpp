/*
 * Converts VpnStatus to text for display and status-channel events to VpnStatus, where anything
 * unrecognised becomes error.
 */
#include "bridge/vpn_status.h"

#include <QVariant>

QString toString(VpnStatus status)
{
    switch (status) {
    case VpnStatus::off:
        return QStringLiteral("VpnStatus.off");
    case VpnStatus::connecting:
        return QStringLiteral("VpnStatus.connecting");
    case VpnStatus::on:
        return QStringLiteral("VpnStatus.on");
    // Breaks to the shared return after the switch, which also catches any value outside the four
    // enumerators.
    case VpnStatus::error:
        break;
    }
    return QStringLiteral("VpnStatus.error");
}

VpnStatus vpnStatusFromEvent(const QVariant &event)
{
    // A non-text event, an invalid QVariant included, is an error before any comparison.
    if (event.metaType().id() != QMetaType::QString)
        return VpnStatus::error;
    const QString text = event.toString();
    if (text == QLatin1String("off"))
        return VpnStatus::off;
    if (text == QLatin1String("connecting"))
        return VpnStatus::connecting;
    if (text == QLatin1String("on"))
        return VpnStatus::on;
    // The text "error" lands here, as does any unknown text such as "ON", since the comparisons
    // are case-sensitive.
    return VpnStatus::error;
}
