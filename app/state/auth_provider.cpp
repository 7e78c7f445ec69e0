/*
 * The constructor either trusts the store's signed-out note or starts an asynchronous read of the
 * stored token; saveTokens, a failed renewal and logout each end by publishing a new AuthState.
 * Renewals are single-flight through a shared TokenRenewal that later callers wait on.
 */
#include "state/auth_provider.h"

#include "platform/secure_storage.h"
#include "services/auth_api_exception.h"
#include "services/token_store.h"

#include <QCoroSignal>
#include <QPointer>
#include <utility>

AuthNotifier::AuthNotifier(TokenStore *store, QString apiBaseUrl,
                           std::chrono::milliseconds requestLimit, QObject *parent)
    : QObject(parent)
    , _store(store)
    , _api(std::move(apiBaseUrl), requestLimit, this)
{
    // Known to hold no session: the sign-in shows at once, with no wait for
    // the keychain.
    if (_store->knownSignedOut()) {
        // Loading is already false here, so the sign-in can show; _unconfirmed lets
        // confirmSignedOut do the deferred read.
        _state = AuthState{std::nullopt, false};
        _unconfirmed = true;
        return;
    }
    // Started without being awaited; the state keeps loading true until the read completes.
    _loadFromStore();
}

void AuthNotifier::confirmSignedOut()
{
    // The exchange makes this one-shot: a second call, or a call after a normal start, does
    // nothing.
    if (!std::exchange(_unconfirmed, false))
        return;
    _loadFromStore();
}

void AuthNotifier::_setState(AuthState state)
{
    _state = std::move(state);
    emit changed();
}

QCoro::Task<> AuthNotifier::_loadFromStore()
{
    QPointer<AuthNotifier> self(this);
    // A sign-in or sign-out that came first has the last word.
    const AuthState before = _state;
    AuthState loaded{std::nullopt, false};
    try {
        loaded.accessToken = co_await _store->loadAccessToken();
    } catch (const SecureStorageError &) {
        // Unreadable storage: start signed out and leave the stored tokens be.
    }
    // If the state is still {nullopt, false} and the keychain is empty, loaded equals before and
    // nothing is emitted.
    if (self && self->_state == before && loaded != before)
        self->_setState(loaded);
}

QCoro::Task<> AuthNotifier::saveTokens(AuthTokens tokens)
{
    QPointer<AuthNotifier> self(this);
    // The store is written first; if the write throws, the state is left unchanged.
    co_await _store->saveTokens(tokens.accessToken, tokens.refreshToken);
    if (self)
        self->_setState({tokens.accessToken, false});
}

QCoro::Task<bool> AuthNotifier::refresh()
{
    std::shared_ptr<TokenRenewal> renewal = _refreshing;
    if (!renewal) {
        renewal = std::make_shared<TokenRenewal>();
        _refreshing = renewal;
        _runRenewal(renewal);
    }
    // A renewal that completed before this point has already emitted done, so waiting on the
    // signal would hang.
    if (!renewal->finished)
        co_await qCoro(renewal.get(), &TokenRenewal::done);
    if (renewal->error)
        std::rethrow_exception(renewal->error);
    co_return renewal->renewed;
}

QCoro::Task<> AuthNotifier::_runRenewal(std::shared_ptr<TokenRenewal> renewal)
{
    QPointer<AuthNotifier> self(this);
    try {
        renewal->renewed = co_await _doRefresh();
    } catch (...) {
        renewal->error = std::current_exception();
    }
    // Cleared before waking the callers, so one that asks again starts anew.
    if (self && self->_refreshing == renewal)
        self->_refreshing.reset();
    renewal->finished = true;
    emit renewal->done();
}

QCoro::Task<bool> AuthNotifier::_doRefresh()
{
    QPointer<AuthNotifier> self(this);
    // Outside the try, so a storage failure reaches every caller through renewal->error.
    const std::optional<QString> refreshToken = co_await _store->loadRefreshToken();
    if (!self || !refreshToken || refreshToken->isEmpty())
        co_return false;
    try {
        const AuthTokens tokens = co_await _api.refresh(*refreshToken);
        if (!self)
            co_return false;
        co_await self->saveTokens(tokens);
        co_return true;
    } catch (const AuthApiException &error) {
        // A status of zero or below returns false and keeps the session; a positive status falls
        // through to logout.
        if (error.statusCode() <= 0)
            co_return false;
    } catch (const std::exception &) {
        co_return false;
    }
    // The backend rejected the renewal.
    if (self)
        co_await self->logout();
    co_return false;
}

QCoro::Task<> AuthNotifier::logout()
{
    QPointer<AuthNotifier> self(this);
    try {
        co_await _store->clear();
    } catch (const SecureStorageError &) {
        // Signing out must not fail; the tokens are forgotten in memory anyway.
    }
    if (self)
        self->_setState({std::nullopt, false});
}

BearerAuth AuthNotifier::bearerAuth()
{
    // Both lambdas capture this and read the state at each call.
    return {[this] { return _state.accessToken; }, [this] { return refresh(); }};
}

void DeviceLimitHolder::set(std::optional<DeviceLimit> limit)
{
    _state = std::move(limit);
    _interrupted.reset();
    emit changed();
}

void DeviceLimitHolder::setFromConnect(DeviceLimit limit, Node node)
{
    _state = limit;
    _interrupted = std::move(node);
    emit changed();
}

void DeviceLimitHolder::release()
{
    // Cleared before the emits, so a resumeConnect handler that calls back in finds no pending
    // node.
    const std::optional<Node> interrupted = std::exchange(_interrupted, std::nullopt);
    _state.reset();
    emit changed();
    if (interrupted)
        emit resumeConnect(*interrupted);
}
