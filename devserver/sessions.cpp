/*
 * Issues and checks bearer tokens against the tokens table. Each row holds a token's SHA-256
 * digest, its kind, the account and device it speaks for, and its expiry second. issue() writes
 * one access row and one refresh row, and rotate() deletes a refresh row and then calls issue().
 * Signing out deletes a device's refresh rows and relabels its access rows "ended"; authenticate()
 * no longer accepts those rows, but signedOut() does. Every lookup and count ignores rows whose
 * expiry is not after the current second.
 */
#include "sessions.h"

#include "database.h"
#include "secret_token.h"

#include <QDateTime>

namespace {

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// The kind of an access token whose device was signed out.
const QString endedKind = QStringLiteral("ended");

} // namespace

TokenPair Sessions::issue(const Session &session)
{
    // Expired rows of every account are purged whenever a pair is issued, so dead tokens do not
    // pile up.
    _db.run(QStringLiteral("DELETE FROM tokens WHERE expires_at <= ?"), {now()});
    const TokenPair pair{newSecretToken(), newSecretToken()};
    const QString insert = QStringLiteral("INSERT INTO tokens (digest, kind, account_id, "
                                          "device_uuid, expires_at) VALUES (?, ?, ?, ?, ?)");
    _db.run(insert, {secretDigest(pair.accessToken), QStringLiteral("access"), session.accountId,
                     session.deviceUuid, now() + _accessTtl});
    _db.run(insert, {secretDigest(pair.refreshToken), QStringLiteral("refresh"), session.accountId,
                     session.deviceUuid, now() + refreshLifetimeSeconds});
    return pair;
}

std::optional<std::pair<Session, TokenPair>> Sessions::rotate(const QString &refreshToken)
{
    const std::optional<Session> session = _lookup(refreshToken, QStringLiteral("refresh"));
    if (!session)
        return std::nullopt;
    // The spent row is deleted only after the lookup succeeded, so a second rotate with the same
    // token finds nothing.
    _db.run(QStringLiteral("DELETE FROM tokens WHERE digest = ?"), {secretDigest(refreshToken)});
    return std::pair{*session, issue(*session)};
}

std::optional<Session> Sessions::authenticate(const QString &accessToken)
{
    return _lookup(accessToken, QStringLiteral("access"));
}

std::optional<Session> Sessions::signedOut(const QString &accessToken)
{
    return _lookup(accessToken, endedKind);
}

bool Sessions::active(const Session &session)
{
    // Only refresh rows are counted, so a signed-out device reads as inactive while its ended
    // access tokens are still unexpired.
    return _db.scalar(QStringLiteral("SELECT COUNT(*) FROM tokens WHERE kind = 'refresh' AND "
                                     "account_id = ? AND device_uuid = ? AND expires_at > ?"),
                      {session.accountId, session.deviceUuid, now()})
               .toInt() > 0;
}

void Sessions::revoke(const Session &session)
{
    _signOut(QStringLiteral("account_id = ? AND device_uuid = ?"),
             {session.accountId, session.deviceUuid});
}

int Sessions::revokeEverywhere(const QString &deviceUuid)
{
    // The count is taken before signing out, because afterwards the refresh rows are gone. Ended
    // rows are excluded, so an account that holds only ended rows for this device is not counted.
    const int accounts =
        _db.scalar(QStringLiteral("SELECT COUNT(DISTINCT account_id) FROM tokens WHERE "
                                  "device_uuid = ? AND kind <> ? AND expires_at > ?"),
                   {deviceUuid, endedKind, now()})
            .toInt();
    _signOut(QStringLiteral("device_uuid = ?"), {deviceUuid});
    return accounts;
}

void Sessions::_signOut(const QString &where, const QVariantList &arguments)
{
    // The where text follows "AND", so its placeholders come after any fixed ones; the UPDATE puts
    // endedKind first to fill its leading "kind = ?".
    _db.run(QStringLiteral("DELETE FROM tokens WHERE kind = 'refresh' AND ") + where, arguments);
    _db.run(QStringLiteral("UPDATE tokens SET kind = ? WHERE kind = 'access' AND ") + where,
            QVariantList{endedKind} + arguments);
}

std::optional<Session> Sessions::_lookup(const QString &token, const QString &kind)
{
    // An empty token is refused before any digest or query.
    if (token.isEmpty())
        return std::nullopt;
    QSqlQuery query =
        _db.run(QStringLiteral("SELECT account_id, device_uuid FROM tokens WHERE digest = ? AND "
                               "kind = ? AND expires_at > ?"),
                {secretDigest(token), kind, now()});
    if (!query.next())
        return std::nullopt;
    return Session{query.value(0).toLongLong(), query.value(1).toString()};
}
