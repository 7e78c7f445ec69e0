/*
 * Creates each view controller from the shared providers the first time it is asked for, and wires
 * the few that depend on one another. Device notices go to the toast centre, leaving the home
 * screen clears pushed sub-screens, and a finished sign-in or onboarding advances the root flow.
 * Getters call one another, so one read may build several objects; settings, for example, builds
 * update and toast first. The text table follows the current language, and the table for each
 * language is built only once.
 */
#include "ui/view_providers.h"

#include "l10n/app_text.h"
#include "state/account_providers.h"
#include "state/app_providers.h"
#include "state/app_text_holder.h"
#include "state/locale_controller.h"
#include "ui/account/account_view.h"
#include "ui/account/devices_view.h"
#include "ui/auth/auth_form.h"
#include "ui/connect/connection_view.h"
#include "ui/contact/contact_view.h"
#include "ui/contact/diagnostics_view.h"
#include "ui/controls/toast_center.h"
#include "ui/device_limit/device_limit_view.h"
#include "ui/nodes/nodes_view.h"
#include "ui/onboarding/onboarding_view.h"
#include "ui/settings/settings_view.h"
#include "ui/settings/update_prompt.h"
#include "ui/shell/connection_indicator.h"
#include "ui/shell/nav_controller.h"
#include "ui/shell/root_flow.h"
#include "ui/shell/window_layout.h"
#include "ui/stats/stats_view.h"
#include "ui/text_table.h"
#include "ui/theme/theme_controller.h"

ViewProviders::ViewProviders(Providers *providers, QObject *parent)
    : QObject(parent)
    , _providers(providers)
{
    // Forwarding the holder's change signal makes the text property's NOTIFY fire on any change of
    // the app text.
    connect(providers->appTextProvider(), &AppTextHolder::changed, this,
            &ViewProviders::textChanged);
}

ViewProviders::~ViewProviders() = default;

void ViewProviders::attachTo(QQmlEngine *engine)
{
    // Attaching needs the theme, so this call builds it if nothing has read it yet.
    theme()->attachTo(engine);
}

TextTable *ViewProviders::text()
{
    // Any language other than zh gets the English table.
    if (_providers->appTextProvider()->state().lang() == AppLang::zh) {
        if (!_zh)
            _zh = new TextTable(AppText::of(AppLang::zh), this);
        return _zh;
    }
    if (!_en)
        _en = new TextTable(AppText::of(AppLang::en), this);
    return _en;
}

void ViewProviders::setLanguageZh(bool zh)
{
    // This only writes the choice to the locale holder. text() picks its table from the app text
    // holder's language, not from this call.
    _providers->localeProvider()->set(zh ? AppLang::zh : AppLang::en);
}

ThemeController *ViewProviders::theme()
{
    // The fade period of a light or dark change is taken from the platform's timing.
    if (!_theme)
        _theme = new ThemeController(_providers->themeModeProvider(),
                                     _providers->platform().timing.themeChange, this);
    return _theme;
}

NodesView *ViewProviders::nodes()
{
    if (!_nodes)
        _nodes = new NodesView(_providers, this);
    return _nodes;
}

StatsView *ViewProviders::stats()
{
    if (!_stats)
        _stats = new StatsView(_providers, this);
    return _stats;
}

ToastCenter *ViewProviders::toast()
{
    if (!_toast)
        _toast = new ToastCenter(_providers->platform().timing.toast, this);
    return _toast;
}

AccountView *ViewProviders::account()
{
    if (!_account)
        _account = new AccountView(_providers, this);
    return _account;
}

DevicesView *ViewProviders::devices()
{
    if (!_devices) {
        _devices = new DevicesView(
            _providers->devicesProvider(), _providers->localDeviceIdProvider(),
            _providers->appTextProvider(), _providers->platform().timing.pageRefresh,
            &QDateTime::currentDateTimeUtc, this);
        // Notices from the devices screen are shown as toasts. The connection is made once,
        // together with the view.
        connect(_devices, &DevicesView::notice, toast(), &ToastCenter::show);
    }
    return _devices;
}

SettingsView *ViewProviders::settings()
{
    // Both update() and toast() are built, if they do not exist yet, before the settings view that
    // receives them.
    if (!_settings)
        _settings = new SettingsView(_providers, update(), toast(), this);
    return _settings;
}

UpdatePrompt *ViewProviders::update()
{
    if (!_update)
        _update =
            new UpdatePrompt(_providers->appTextProvider(), _providers->platform().urlOpener, this);
    return _update;
}

ContactView *ViewProviders::contact()
{
    if (!_contact)
        _contact = new ContactView(_providers->appTextProvider(), _providers->platform().urlOpener,
                                   toast(), this);
    return _contact;
}

DiagnosticsView *ViewProviders::diagnostics()
{
    if (!_diagnostics)
        _diagnostics =
            new DiagnosticsView(_providers, _providers->platform().fileChooser, toast(), {}, this);
    return _diagnostics;
}

RootFlow *ViewProviders::rootFlow()
{
    if (!_rootFlow) {
        // The toast centre is handed in, so building the root flow also builds the toast centre.
        _rootFlow = new RootFlow(_providers, toast(), this);
        // Sub-screens opened over the home shell close with it.
        connect(_rootFlow, &RootFlow::screenChanged, this, [this] {
            // A move to any screen but home drops the pushed sub-screens, and builds nav if it
            // does not exist yet.
            if (_rootFlow->screen() != RootScreen::home)
                nav()->clearPushed();
        });
    }
    return _rootFlow;
}

WindowLayout *ViewProviders::layout()
{
    if (!_layout)
        _layout = new WindowLayout(_providers->formFactorProvider(), this);
    return _layout;
}

NavController *ViewProviders::nav()
{
    if (!_nav)
        _nav = new NavController(_providers->navViewProvider(), _providers->formFactorProvider(),
                                 _providers->appTextProvider(), _providers->platform().timing,
                                 _providers->platform().clock, this);
    return _nav;
}

ConnectionIndicator *ViewProviders::indicator()
{
    if (!_indicator)
        _indicator = new ConnectionIndicator(_providers->connectionProvider(),
                                             _providers->effectiveNodeProvider(),
                                             _providers->appTextProvider(), this);
    return _indicator;
}

AuthForm *ViewProviders::auth()
{
    // done is connected once, when the form is built. rootFlow() is reached only when done fires,
    // and it is built then if nothing has read it before.
    if (!_auth) {
        _auth = new AuthForm(_providers, this);
        // The sign-in screen may already be gone when its sign-in ends.
        connect(_auth, &AuthForm::done, this, [this] { rootFlow()->afterAuth(); });
    }
    return _auth;
}

OnboardingView *ViewProviders::onboarding()
{
    if (!_onboarding) {
        _onboarding = new OnboardingView(_providers->appTextProvider(), this);
        // As with sign-in, finishing onboarding hands control back to the root flow.
        connect(_onboarding, &OnboardingView::finished, this,
                [this] { rootFlow()->afterOnboarding(); });
    }
    return _onboarding;
}

DeviceLimitView *ViewProviders::deviceLimit()
{
    if (!_deviceLimit)
        _deviceLimit = new DeviceLimitView(_providers, this);
    return _deviceLimit;
}

ConnectionView *ViewProviders::connection()
{
    if (!_connection)
        _connection = new ConnectionView(_providers, this);
    return _connection;
}
