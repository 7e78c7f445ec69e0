#pragma once

#include <QString>
#include <QVariantList>
#include <optional>

class Database;

// Who a bearer token speaks for.
struct Session {
    qint64 accountId = 0;
    QString deviceUuid;

    bool operator==(const Session &) const = default;
};

struct TokenPair {
    QString accessToken;
    QString refreshToken;

    bool operator==(const TokenPair &) const = default;
};

// Access and refresh tokens of each signed-in device. Access tokens live
// for the configured time; a refresh token is good for one renewal only and
// is replaced by a new pair. Signing a device out ends its refresh tokens and
// leaves its access tokens good for one thing only until they expire: asking
// whether the session is active, which is how the device learns that it was
// signed out. Only digests are stored.
class Sessions {
public:
    static constexpr qint64 refreshLifetimeSeconds = 30 * 24 * 3600;

    Sessions(Database &db, int accessTtlSeconds)
        : _db(db)
        , _accessTtl(accessTtlSeconds)
    {
    }

    TokenPair issue(const Session &session);
    // Trades a live refresh token for a new pair; the old one is spent.
    std::optional<std::pair<Session, TokenPair>> rotate(const QString &refreshToken);
    std::optional<Session> authenticate(const QString &accessToken);
    // Who an unexpired access token of a signed-out device spoke for.
    std::optional<Session> signedOut(const QString &accessToken);
    // True while the device holds a refresh token that has not expired.
    bool active(const Session &session);
    // Signs the device out of the account.
    void revoke(const Session &session);
    // Signs the device out of every account; yields how many accounts had it
    // signed in.
    int revokeEverywhere(const QString &deviceUuid);

private:
    std::optional<Session> _lookup(const QString &token, const QString &kind);
    void _signOut(const QString &where, const QVariantList &arguments);

    Database &_db;
    int _accessTtl;
};
