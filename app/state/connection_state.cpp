#include "state/connection_state.h"

QString toString(VpnPhase phase)
{
    switch (phase) {
    case VpnPhase::off:
        break;
    case VpnPhase::connecting:
        return QStringLiteral("VpnPhase.connecting");
    case VpnPhase::on:
        return QStringLiteral("VpnPhase.on");
    }
    return QStringLiteral("VpnPhase.off");
}
