/*
 * Holders of account data that follow the sign-in state: each connects to AuthNotifier::changed
 * and builds at once in its constructor. While signed out they hold an empty value without calling
 * the API. While signed in they load through AsyncHolder's _load with an API call. MeLoadingHolder
 * derives one loading flag from the auth and Me states.
 */
#include "state/account_providers.h"

#include "services/account_api.h"
#include "state/auth_provider.h"

#include <utility>

namespace {

// Already-finished tasks, so the signed-out branches return the same task types as the API calls.
template<typename T>
QCoro::Task<T> ready(T value)
{
    co_return value;
}

QCoro::Task<> ready()
{
    co_return;
}

} // namespace

MeNotifier::MeNotifier(AuthNotifier *auth, AccountApi *api, QObject *parent)
    : AsyncHolder(parent)
    , _auth(auth)
    , _api(api)
{
    connect(auth, &AuthNotifier::changed, this, &MeNotifier::_build);
    _build();
}

void MeNotifier::_build()
{
    if (!_auth->state().isLoggedIn()) {
        _signedIn = false;
        _setState(AsyncValue<Me>::data(Me{}));
        return;
    }
    // True only on the first build after a signed-out one; later auth changes while signed in pass
    // false as _load's third argument.
    const bool signingIn = !std::exchange(_signedIn, true);
    _load([api = _api] { return api->me(); }, false, signingIn);
}

QCoro::Task<> MeNotifier::refresh()
{
    if (!_auth->state().isLoggedIn())
        return _load([] { return ready(Me{}); });
    return _load([api = _api] { return api->me(); });
}

DevicesNotifier::DevicesNotifier(AuthNotifier *auth, AccountApi *api, QObject *parent)
    : AsyncHolder(parent)
    , _auth(auth)
    , _api(api)
{
    connect(auth, &AuthNotifier::changed, this, &DevicesNotifier::_build);
    _build();
}

void DevicesNotifier::_build()
{
    if (!_auth->state().isLoggedIn()) {
        _signedIn = false;
        _setState(AsyncValue<QList<Device>>::data({}));
        return;
    }
    const bool signingIn = !std::exchange(_signedIn, true);
    _load([api = _api] { return api->devices(); }, false, signingIn);
}

QCoro::Task<> DevicesNotifier::_reload()
{
    if (!_auth->state().isLoggedIn())
        return _load([] { return ready(QList<Device>{}); });
    return _load([api = _api] { return api->devices(); });
}

// While signed out this returns a finished task and leaves the state untouched; otherwise it goes
// through _reloadQuietly rather than _load.
QCoro::Task<> DevicesNotifier::refresh()
{
    if (!_auth->state().isLoggedIn())
        return ready();
    return _reloadQuietly([api = _api] { return api->devices(); });
}

QCoro::Task<> DevicesNotifier::rename(QString uuid, QString name)
{
    // The notifier may be destroyed while the API call runs, so the reload happens only if it
    // survived. If the call throws, no reload follows.
    QPointer<DevicesNotifier> self(this);
    co_await _api->renameDevice(uuid, name);
    if (self)
        co_await self->_reload();
}

QCoro::Task<> DevicesNotifier::forceLogout(QString uuid)
{
    QPointer<DevicesNotifier> self(this);
    co_await _api->forceLogout(uuid);
    if (self)
        co_await self->_reload();
}

QCoro::Task<> DevicesNotifier::remove(QString uuid)
{
    QPointer<DevicesNotifier> self(this);
    co_await _api->removeDevice(uuid);
    if (self)
        co_await self->_reload();
}

UsageHolder::UsageHolder(AuthNotifier *auth, AccountApi *api, int days,
                         std::optional<QString> device, QObject *parent)
    : AsyncHolder(parent)
    , _auth(auth)
    , _api(api)
    , _days(days)
    , _device(std::move(device))
{
    connect(auth, &AuthNotifier::changed, this, &UsageHolder::invalidate);
    invalidate();
}

void UsageHolder::invalidate()
{
    if (!_auth->state().isLoggedIn()) {
        _setState(AsyncValue<QList<UsagePoint>>::data({}));
        return;
    }
    // The lambda captures copies of days and device, so every load asks for the range fixed at
    // construction.
    _load([api = _api, days = _days, device = _device] { return api->usage(days, device); });
}

MeLoadingHolder::MeLoadingHolder(AuthNotifier *auth, MeNotifier *me, QObject *parent)
    : QObject(parent)
    , _auth(auth)
    , _me(me)
{
    connect(auth, &AuthNotifier::changed, this, &MeLoadingHolder::_recompute);
    connect(me, &MeNotifier::changed, this, &MeLoadingHolder::_recompute);
    _recompute();
}

void MeLoadingHolder::_recompute()
{
    const AuthState &auth = _auth->state();
    const auto &me = _me->state();
    // Loading means auth itself is loading, or the user is signed in with Me loading and no value
    // yet. A reload that already has a value does not count, and changed fires only when the flag
    // flips.
    const bool loading = auth.loading || (auth.isLoggedIn() && me.isLoading() && !me.value());
    if (loading == _state)
        return;
    _state = loading;
    emit changed();
}
