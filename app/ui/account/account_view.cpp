/*
 * Shows the signed-in e-mail and drives sign-out. Sign-out logs out at once when the connection is
 * off; otherwise it raises a confirmation that answerSignOut settles. changed is forwarded from
 * the account summary notifier.
 */
#include "ui/account/account_view.h"

#include "state/account_providers.h"
#include "state/app_providers.h"
#include "state/auth_provider.h"
#include "state/connection_provider.h"

AccountView::AccountView(Providers *providers, QObject *parent)
    : QObject(parent)
    , _providers(providers)
{
    connect(providers->meProvider(), &MeNotifier::changed, this, &AccountView::changed);
}

QString AccountView::email() const
{
    // A missing summary and a summary with an empty e-mail both show the dash.
    const auto &me = _providers->meProvider()->state().value();
    if (!me || me->email.isEmpty())
        return QStringLiteral("—");
    return me->email;
}

void AccountView::signOut()
{
    // Any phase but off goes through the confirmation first.
    if (_providers->connectionProvider()->state().phase == VpnPhase::off) {
        _providers->authProvider()->logout();
        return;
    }
    _setConfirming(true);
}

void AccountView::answerSignOut(bool confirmed)
{
    // An answer with no question pending, such as a repeated one, is ignored.
    if (!_confirmingSignOut)
        return;
    _setConfirming(false);
    if (confirmed)
        _providers->authProvider()->logout();
}

void AccountView::_setConfirming(bool confirming)
{
    if (confirming == _confirmingSignOut)
        return;
    _confirmingSignOut = confirming;
    emit confirmingSignOutChanged();
}
