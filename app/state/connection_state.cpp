/*
 * Turns a VpnPhase into text, picks a state's message in one language, and chooses the node the
 * window shows.
 */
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

std::optional<QString> ConnectionState::messageIn(AppLang lang) const
{
    if (!message)
        return std::nullopt;
    return message->in(lang);
}

Node shownNode(const std::optional<Node> &inUse, const Node &effective,
               const QList<Node> &catalogue)
{
    if (!inUse)
        return effective;
    for (const Node &node : catalogue) {
        // Matched by id, so the catalogue's current figures win; an id it lacks keeps the held
        // copy.
        if (node.id == inUse->id)
            return node;
    }
    return *inUse;
}
