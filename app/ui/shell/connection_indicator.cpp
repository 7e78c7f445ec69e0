/*
 * Derives the top bar's indicator from the connection phase and the region of the shown node. Each
 * source's change is relayed as the single changed signal, so text, on and accessibleName reread
 * together.
 */
#include "ui/shell/connection_indicator.h"

#include "state/app_text_holder.h"
#include "state/connection_provider.h"
#include "state/effective_node_holder.h"
#include "util/printable.h"

// Only VpnPhase::on shows the region; every other phase gives the hollow mark alone.
QString indicatorText(VpnPhase phase, const QString &region)
{
    if (phase == VpnPhase::on)
        return QStringLiteral("● ") + region;
    return QStringLiteral("○");
}

ConnectionIndicator::ConnectionIndicator(ConnectionController *connection,
                                         EffectiveNodeHolder *node, AppTextHolder *text,
                                         QObject *parent)
    : QObject(parent)
    , _connection(connection)
    , _node(node)
    , _text(text)
{
    // The phase, the node and the language each feed the texts, so each of them triggers changed.
    connect(connection, &ConnectionController::changed, this, &ConnectionIndicator::changed);
    connect(node, &EffectiveNodeHolder::changed, this, &ConnectionIndicator::changed);
    connect(text, &AppTextHolder::changed, this, &ConnectionIndicator::changed);
}

QString ConnectionIndicator::_region() const
{
    // The region comes from shownNode over the connection's node in use and the holder's node, and
    // passes through printable before it reaches the bar.
    return printable(shownNode(_connection->nodeInUse(), _node->state(), {}).region);
}

QString ConnectionIndicator::text() const
{
    return indicatorText(_connection->state().phase, _region());
}

bool ConnectionIndicator::on() const
{
    return _connection->state().phase == VpnPhase::on;
}

QString ConnectionIndicator::accessibleName() const
{
    const AppText &text = _text->state();
    // The spoken form matches the mark: connected plus the region, or not connected with no
    // region.
    if (on())
        return text.pick(QStringLiteral("已连接 "), QStringLiteral("Connected to ")) + _region();
    return text.pick(QStringLiteral("未连接"), QStringLiteral("Not connected"));
}
