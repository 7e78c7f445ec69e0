/*
 * Passes the four switches straight to the settings controller, reads the theme mode and version
 * from the providers, and runs the update check. The page calls open and close: _shown counts the
 * pages shown and _closes counts every close. After its await, a check compares both to decide
 * whether anyone is still there to see its result.
 */
#include "ui/settings_view.h"

#include "services/api_client.h"
#include "services/web_launch.h"
#include "state/app_providers.h"
#include "state/app_text_holder.h"
#include "state/settings_controller.h"
#include "state/theme_mode_holder.h"
#include "ui/update_prompt.h"

#include <QPointer>
#include <algorithm>

SettingsView::SettingsView(Providers *providers, UpdatePrompt *prompt, QObject *parent)
    : QObject(parent)
    , _providers(providers)
    , _prompt(prompt)
{
    // Settings and theme mode feed the one changed signal, so every switch property and darkChosen
    // reread together.
    connect(providers->settingsProvider(), &SettingsController::changed, this,
            &SettingsView::changed);
    connect(providers->themeModeProvider(), &ThemeModeHolder::changed, this,
            &SettingsView::changed);
}

bool SettingsView::autostart() const
{
    return _providers->settingsProvider()->state().autostart;
}

bool SettingsView::autoConnect() const
{
    return _providers->settingsProvider()->state().autoConnect;
}

bool SettingsView::smartRoute() const
{
    return _providers->settingsProvider()->state().smartRoute;
}

bool SettingsView::killSwitch() const
{
    return _providers->settingsProvider()->state().killSwitch;
}

void SettingsView::setAutostart(bool on)
{
    _providers->settingsProvider()->setAutostart(on);
}

void SettingsView::setAutoConnect(bool on)
{
    _providers->settingsProvider()->setAutoConnect(on);
}

void SettingsView::setSmartRoute(bool on)
{
    _providers->settingsProvider()->setSmartRoute(on);
}

void SettingsView::setKillSwitch(bool on)
{
    _providers->settingsProvider()->setKillSwitch(on);
}

bool SettingsView::darkChosen() const
{
    // Only an explicit dark mode counts; every other theme mode reads false.
    return _providers->themeModeProvider()->state() == ThemeMode::dark;
}

QString SettingsView::version() const
{
    return _providers->appVersionProvider();
}

void SettingsView::open()
{
    ++_shown;
}

void SettingsView::close()
{
    // Clamped at zero so an unmatched close cannot push the count negative. Without the clamp,
    // close then open would leave it at 0 and drop the results of a check.
    _shown = std::max(_shown - 1, 0);
    // Any close silences a check already running, even while another page stays open. For example,
    // a check begins with _closes at 3; a close makes it 4, and the result is dropped even after
    // reopening.
    ++_closes;
}

void SettingsView::openWebUserCenter()
{
    const Platform &platform = _providers->platform();
    // Without a URL opener the tap does nothing.
    if (!platform.urlOpener)
        return;
    ::openWebUserCenter(_providers->apiClientProvider(), platform.webBaseUrl.toString(),
                        platform.urlOpener);
}

void SettingsView::checkForUpdate()
{
    _checkForUpdate();
}

QCoro::Task<> SettingsView::_checkForUpdate()
{
    // The view may be destroyed during the await; the guarded pointer tells, and the members read
    // after it go through that pointer.
    QPointer<SettingsView> self(this);
    const quint64 closes = _closes;
    const std::optional<AppUpdateInfo> info = co_await _providers->updateCheckerProvider()->check();
    // The result is shown only when the view still exists, no close happened since the check
    // began, and at least one page is shown.
    if (!self || self->_closes != closes || self->_shown == 0)
        co_return;
    const AppText &text = _providers->appTextProvider()->state();
    // No result means the check failed. A result without hasUpdate gives the up-to-date notice.
    // Only a newer version reaches the shared prompt.
    if (!info)
        emit notice(text.pick(QStringLiteral("检查更新失败,请稍后重试"),
                              QStringLiteral("Update check failed, try again later")));
    else if (info->hasUpdate)
        _prompt->show(*info);
    else
        emit notice(
            text.pick(QStringLiteral("已是最新版本"), QStringLiteral("You are up to date")));
}
