/*
 * Converts NavView values to and from their bare names through one shared table, and holds the
 * current destination. The holder emits changed only for a new value.
 */
#include "state/nav_view.h"

#include <array>
#include <utility>

namespace {

// Both lookups scan this one table, so an entry added here works in both directions; the declared
// size must match the number of entries.
constexpr std::array<std::pair<NavView, const char *>, 7> names{{
    {NavView::connect, "connect"},
    {NavView::servers, "servers"},
    {NavView::stats, "stats"},
    {NavView::account, "account"},
    {NavView::contact, "contact"},
    {NavView::settings, "settings"},
    {NavView::devices, "devices"},
}};

} // namespace

QString toString(NavView view)
{
    return QStringLiteral("NavView.") + nameOf(view);
}

QString nameOf(NavView view)
{
    for (const auto &[candidate, name] : names) {
        if (candidate == view)
            return QString::fromLatin1(name);
    }
    // A value missing from the table gives an empty name, so toString then yields just "NavView.".
    return {};
}

std::optional<NavView> navViewNamed(const QString &name)
{
    for (const auto &[view, candidate] : names) {
        // Matching is exact and case-sensitive: "Connect" finds nothing and yields nullopt.
        if (name == QLatin1String(candidate))
            return view;
    }
    return std::nullopt;
}

void NavViewHolder::set(NavView view)
{
    if (view == _view)
        return;
    _view = view;
    emit changed();
}
