/*
 * Keeps only the digest of each random ticket, prunes expired entries on every issue, and lets
 * each ticket be redeemed once.
 */
#include "web_tickets.h"

#include "secret_token.h"

#include <QDateTime>

QString WebTickets::issue(qint64 accountId)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    _tickets.removeIf([now](const auto &entry) { return entry.value().expiresAt <= now; });
    const QString ticket = newSecretToken();
    _tickets.insert(secretDigest(ticket), {accountId, now + lifetimeSeconds});
    return ticket;
}

std::optional<qint64> WebTickets::redeem(const QString &ticket)
{
    // take() removes the entry even when it has expired; an unknown ticket yields a default Entry
    // whose zero expiry fails the check.
    const Entry entry = _tickets.take(secretDigest(ticket));
    if (entry.expiresAt <= QDateTime::currentSecsSinceEpoch())
        return std::nullopt;
    return entry.accountId;
}
