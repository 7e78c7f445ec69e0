#include "ui/account/account_view.h"

#include "state/account_providers.h"
#include "state/app_providers.h"
#include "state/auth_provider.h"

AccountView::AccountView(Providers *providers, QObject *parent)
    : QObject(parent)
    , _providers(providers)
{
    connect(providers->meProvider(), &MeNotifier::changed, this, &AccountView::changed);
}

QString AccountView::email() const
{
    const auto &me = _providers->meProvider()->state().value();
    if (!me || me->email.isEmpty())
        return QStringLiteral("—");
    return me->email;
}

void AccountView::signOut()
{
    _providers->authProvider()->logout();
}
