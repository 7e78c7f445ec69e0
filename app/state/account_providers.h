#pragma once

#include "models/device.h"
#include "models/me.h"
#include "models/usage_point.h"
#include "state/async_holder.h"

#include <QList>
#include <optional>

class AccountApi;
class AuthNotifier;

// The account summary; refetched whenever the auth state changes. Signed out
// it holds the summary with an empty e-mail, without a request. A sign-in
// loads without a value: the signed-out one belongs to nobody, while a
// token renewal's reload keeps the summary of this session readable.
class MeNotifier : public AsyncHolder<Me> {
public:
    MeNotifier(AuthNotifier *auth, AccountApi *api, QObject *parent = nullptr);

    // Loading (previous value kept), then data or error.
    QCoro::Task<> refresh();

private:
    void _build();

    AuthNotifier *_auth;
    AccountApi *_api;
    bool _signedIn = false;
};

// The account's devices; refetched whenever the auth state changes and after
// each operation on a device. Signed out it holds an empty list; a sign-in
// loads without a value, as the summary does.
class DevicesNotifier : public AsyncHolder<QList<Device>> {
public:
    DevicesNotifier(AuthNotifier *auth, AccountApi *api, QObject *parent = nullptr);

    // A quiet reload: no loading state, a failure changes nothing, and a
    // sign-out or a newer load meanwhile wins over it.
    QCoro::Task<> refresh();
    // Each throws the failure of the call; the reload after it shows its own
    // failure in the state.
    QCoro::Task<> rename(QString uuid, QString name);
    QCoro::Task<> forceLogout(QString uuid);
    QCoro::Task<> remove(QString uuid);

private:
    void _build();
    QCoro::Task<> _reload();

    AuthNotifier *_auth;
    AccountApi *_api;
    bool _signedIn = false;
};

// The daily usage for one (days, device) key; refetched whenever the auth
// state changes or a reader invalidates it.
class UsageHolder : public AsyncHolder<QList<UsagePoint>> {
public:
    UsageHolder(AuthNotifier *auth, AccountApi *api, int days, std::optional<QString> device,
                QObject *parent = nullptr);

    void invalidate();

private:
    AuthNotifier *_auth;
    AccountApi *_api;
    int _days;
    std::optional<QString> _device;
};

// True while the auth state is still loading, or signed in while the account
// summary loads without a value of this session: a reload (each token
// renewal makes one) keeps what is shown.
class MeLoadingHolder : public QObject {
    Q_OBJECT
public:
    MeLoadingHolder(AuthNotifier *auth, MeNotifier *me, QObject *parent = nullptr);

    bool state() const { return _state; }

signals:
    void changed();

private:
    void _recompute();

    AuthNotifier *_auth;
    MeNotifier *_me;
    bool _state = true;
};
