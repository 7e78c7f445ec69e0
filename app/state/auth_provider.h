#pragma once

#include "models/node.h"
#include "services/auth_api.h"
#include "services/auth_tokens.h"
#include "services/bearer_client.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class TokenStore;

// Whether the user is signed in: exactly when a non-empty access token is held.
struct AuthState {
    std::optional<QString> accessToken;
    // True only until the stored token has been read at start.
    bool loading = true;

    bool isLoggedIn() const { return accessToken && !accessToken->isEmpty(); }
    bool operator==(const AuthState &) const = default;
};

// A token renewal in flight, shared by every caller that asks during it.
class TokenRenewal : public QObject {
    Q_OBJECT
public:
    bool finished = false;
    bool renewed = false;
    std::exception_ptr error;

signals:
    void done();
};

// The app-wide sign-in state. Owns its AuthApi; the tokens on disk belong to
// the TokenStore. changed is emitted for every new state, even an equal one,
// so a renewal reaches every watcher. Never logs a token.
class AuthNotifier : public QObject {
    Q_OBJECT
public:
    // requestLimit bounds each exchange with the backend.
    AuthNotifier(TokenStore *store, QString apiBaseUrl, std::chrono::milliseconds requestLimit,
                 QObject *parent = nullptr);

    const AuthState &state() const { return _state; }

    // A start that trusted the store's note that no session is stored (and
    // so showed the sign-in at once) reads the keychain here, once, in case
    // it was filled from elsewhere. Call when the first screen is out.
    void confirmSignedOut();

    QCoro::Task<> saveTokens(AuthTokens tokens);
    // Single-flight: callers during one renewal share it and its result.
    // True when the tokens were renewed. A storage failure is rethrown.
    QCoro::Task<bool> refresh();
    // Forgets both tokens; the last e-mail, the onboarding flag and the device
    // id stay.
    QCoro::Task<> logout();
    // How the backend clients ask on behalf of this user: the access token of
    // the moment, renewed through refresh() after a 401.
    BearerAuth bearerAuth();

signals:
    void changed();

private:
    QCoro::Task<> _loadFromStore();
    QCoro::Task<bool> _doRefresh();
    QCoro::Task<> _runRenewal(std::shared_ptr<TokenRenewal> renewal);
    void _setState(AuthState state);

    TokenStore *_store;
    AuthApi _api;
    AuthState _state;
    bool _unconfirmed = false;
    std::shared_ptr<TokenRenewal> _refreshing;
};

// The pending device-limit notice, or nothing; and when a connect attempt
// met the limit, that attempt's node, to connect there once the account is
// back within its limit. Any other end of the notice (a sign-out, a notice
// of a sign-in) forgets the node.
class DeviceLimitHolder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<DeviceLimit> &state() const { return _state; }
    void set(std::optional<DeviceLimit> limit);
    // A connect attempt to node met the limit.
    void setFromConnect(DeviceLimit limit, Node node);
    // A slot is free again: the notice ends, then an interrupted connect is
    // handed on through resumeConnect.
    void release();

signals:
    void changed();
    void resumeConnect(const Node &node);

private:
    std::optional<DeviceLimit> _state;
    std::optional<Node> _interrupted;
};
