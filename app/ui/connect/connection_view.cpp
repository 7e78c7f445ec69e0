/*
 * Builds the connect page's figures from the app's holders and publishes them to QML through one
 * changed signal. Every holder signal leads to _update, which rebuilds a whole ConnectFigures
 * record with connectFigures and compares it with the one shown. Only the connection controller's
 * signal counts as a tick. While on, a record that differs only in its live figures is held until
 * a tick comes with the window in the foreground.
 */
#include "ui/connect/connection_view.h"

#include "bridge/vpn_stats_event.h"
#include "l10n/app_text.h"
#include "models/node.h"
#include "state/account_providers.h"
#include "state/app_providers.h"
#include "state/app_text_holder.h"
#include "state/connection_provider.h"
#include "state/effective_node_holder.h"
#include "state/nodes_provider.h"
#include "state/smart_select_holder.h"
#include "ui/nodes/country_code.h"
#include "util/display_text.h"

namespace {

const QString separator = QStringLiteral(" · ");

} // namespace

bool ConnectFigures::sameBesidesLiveFigures(const ConnectFigures &other) const
{
    // Copies this record's live figures into a copy of the other, so the equality test that
    // follows weighs only the remaining fields.
    ConnectFigures moved = other;
    moved.elapsed = elapsed;
    moved.down = down;
    moved.up = up;
    moved.pingLabel = pingLabel;
    moved.pingValue = pingValue;
    moved.latencyKnown = latencyKnown;
    return moved == *this;
}

QString ConnectFigures::pillText() const
{
    return pillNode() + separator + pingLabel;
}

QString ConnectFigures::pillNode() const
{
    return smartSelect ? smartSelectLabel + separator + nodeName : nodeName;
}

QString ConnectFigures::cardTitle() const
{
    return smartSelect ? smartSelectLabel : nodeName;
}

QString ConnectFigures::cardSubtitle() const
{
    // With smart select the title is the label, so the subtitle names the node in the current
    // language. Otherwise the title already shows that name and the subtitle gives the English
    // one.
    return (smartSelect ? nodeName : nodeNameEn) + separator + pingLabel;
}

ConnectFigures connectFigures(const ConnectionState &connection, const Node &node, bool smartSelect,
                              const std::optional<VpnStatsEvent> &stats, bool loading,
                              const AppText &text)
{
    ConnectFigures figures;
    figures.phase = connection.phase;
    figures.loading = loading;
    switch (connection.phase) {
    case VpnPhase::off:
        figures.caption = text.capOff();
        break;
    case VpnPhase::connecting:
        figures.caption = text.capConnecting();
        break;
    case VpnPhase::on:
        figures.caption = text.capOn();
        break;
    }
    figures.status = connection.phase == VpnPhase::on ? text.online() : text.offline();
    // Names and the message go through withoutControls before they reach the page; no message
    // becomes an empty string.
    figures.message = withoutControls(connection.messageIn(text.lang()).value_or(QString()));
    figures.elapsed = formatDuration(connection.elapsed);
    figures.smartSelect = smartSelect;
    figures.smartSelectLabel =
        text.pick(QStringLiteral("智能选择"), QStringLiteral("Smart select"));
    figures.region = node.region;
    figures.nodeName = withoutControls(text.pick(node.nameZh, node.nameEn));
    figures.nodeNameEn = withoutControls(node.nameEn);
    // Without stats both speeds get formatSpeed's "—" placeholder.
    figures.down = formatSpeed(stats ? std::optional(stats->downloadSpeed) : std::nullopt);
    figures.up = formatSpeed(stats ? std::optional(stats->uploadSpeed) : std::nullopt);
    figures.pingLabel = node.pingLabel();
    figures.pingValue = node.hasLatency() ? QString::number(node.pingMs) : QStringLiteral("—");
    figures.latencyKnown = node.hasLatency();
    return figures;
}

ConnectionView::ConnectionView(Providers *providers, QObject *parent)
    : QObject(parent)
    , _providers(providers)
    , _foreground(providers->foreground())
{
    // The controller publishes every tick of the elapsed time while on.
    connect(providers->connectionProvider(), &ConnectionController::changed, this,
            [this] { _update(true); });
    // Signals from every other holder update without a tick, so while on their live-only changes
    // wait.
    const auto other = [this] { _update(false); };
    connect(providers->vpnStatsProvider(), &VpnStatsHolder::changed, this, other);
    connect(providers->effectiveNodeProvider(), &EffectiveNodeHolder::changed, this, other);
    // The latency of the node in use, which need not be the effective one.
    connect(providers->nodesProvider(), &NodesNotifier::changed, this, other);
    connect(providers->isSmartSelectProvider(), &SmartSelectHolder::changed, this, other);
    connect(providers->meLoadingProvider(), &MeLoadingHolder::changed, this, other);
    connect(providers->appTextProvider(), &AppTextHolder::changed, this, other);
    connect(providers, &Providers::foregroundChanged, this, &ConnectionView::_setForeground);
    // Fills _shown at once, so the properties have values before any holder changes.
    _update(true);
}

void ConnectionView::_update(bool tick)
{
    const ConnectionState &connection = _providers->connectionProvider()->state();
    const Node node = shownNode(_providers->connectionProvider()->nodeInUse(),
                                _providers->effectiveNodeProvider()->state(),
                                _providers->nodesProvider()->nodes());
    ConnectFigures next = connectFigures(
        connection, node, _providers->isSmartSelectProvider()->state(),
        _providers->vpnStatsProvider()->state(), _providers->meLoadingProvider()->state(),
        _providers->appTextProvider()->state());
    // An identical record emits nothing, so QML bindings are not re-evaluated.
    if (next == _shown)
        return;
    // Moving figures while on wait for the next tick, and while hidden for
    // the window to come back.
    const bool onlyMoving = next.phase == VpnPhase::on && next.sameBesidesLiveFigures(_shown);
    // Example: while on, a new speed sample changes only down. The stats signal passes tick false,
    // so the record is dropped here. The next controller signal rebuilds it with the latest stats.
    if (onlyMoving && (!tick || !_foreground))
        return;
    _shown = std::move(next);
    emit changed();
}

void ConnectionView::_setForeground(bool foreground)
{
    _foreground = foreground;
    // Coming back rebuilds at once as a tick, so figures held while hidden show without waiting.
    if (foreground)
        _update(true);
}

QString ConnectionView::flagSource(const QString &region, int size) const
{
    return CountryCode::flagSource(region, size);
}

void ConnectionView::toggle()
{
    _providers->connectionProvider()->toggle();
}

void ConnectionView::cancel()
{
    _providers->connectionProvider()->cancel();
}
