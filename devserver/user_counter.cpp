/*
 * Turns an engine counter name into its user and its direction, or gives nothing when the name
 * does not fit.
 */
#include "user_counter.h"

#include <QStringList>

std::optional<UserCounter> UserCounter::fromName(const QString &name)
{
    const QStringList parts = name.split(QStringLiteral(">>>"));
    // The name must split into exactly four parts, so "user>>>a>>>b>>>traffic>>>uplink" (five
    // parts) or an empty user gives nothing.
    if (parts.size() != 4 || parts.at(0) != QLatin1String("user") || parts.at(1).isEmpty() ||
        parts.at(2) != QLatin1String("traffic"))
        return std::nullopt;
    if (parts.at(3) == QLatin1String("uplink"))
        return UserCounter{parts.at(1), true};
    if (parts.at(3) == QLatin1String("downlink"))
        return UserCounter{parts.at(1), false};
    return std::nullopt;
}
