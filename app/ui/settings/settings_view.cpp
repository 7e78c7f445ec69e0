/*
 * Gives the settings page its switches, the theme choice, the version and the traffic-scope text,
 * each read from the providers at the moment it is asked for. Changes to settings, theme or
 * language are passed on as one changed signal, and a failed setting becomes a toast in the
 * current language. Opening the web user center and checking for updates run as coroutines. The
 * update check reports only to a page that is still shown and was not closed while it ran, which
 * _shown and _closes track.
 */
#include "ui/settings/settings_view.h"

#include "services/api_client.h"
#include "services/web_launch.h"
#include "state/app_providers.h"
#include "state/app_text_holder.h"
#include "state/settings_controller.h"
#include "state/theme_mode_holder.h"
#include "ui/controls/toast_center.h"
#include "ui/settings/update_prompt.h"

#include <QPointer>
#include <algorithm>

namespace {

// The switch's title on the page, in the language of the moment.
QString titleOf(SettingFailure::Setting setting, const AppText &text)
{
    // Kill Switch keeps one name in both languages; its case, and any value outside the enum,
    // reach the return after the switch.
    switch (setting) {
    case SettingFailure::Setting::autostart:
        return text.pick(QStringLiteral("开机自启"), QStringLiteral("Launch at startup"));
    case SettingFailure::Setting::autoConnect:
        return text.pick(QStringLiteral("自动连接"), QStringLiteral("Auto-connect"));
    case SettingFailure::Setting::smartRoute:
        return text.pick(QStringLiteral("智能分流"), QStringLiteral("Smart routing"));
    case SettingFailure::Setting::killSwitch:
        break;
    }
    return QStringLiteral("Kill Switch");
}

} // namespace

SettingsView::SettingsView(Providers *providers, UpdatePrompt *prompt, ToastCenter *toast,
                           QObject *parent)
    : QObject(parent)
    , _providers(providers)
    , _prompt(prompt)
    , _toast(toast)
{
    SettingsController *settings = providers->settingsProvider();
    // Settings, theme and language changes all go out as changed, since every property reads the
    // providers anew.
    connect(settings, &SettingsController::changed, this, &SettingsView::changed);
    // The text is built when the failure arrives, in the language in force then.
    connect(settings, &SettingsController::failed, this, [this](const SettingFailure &failure) {
        _toast->show(failureText(failure, _providers->appTextProvider()->state()));
    });
    connect(providers->themeModeProvider(), &ThemeModeHolder::changed, this,
            &SettingsView::changed);
    connect(providers->appTextProvider(), &AppTextHolder::changed, this, &SettingsView::changed);
}

QString SettingsView::failureText(const SettingFailure &failure, const AppText &text)
{
    const QString title = titleOf(failure.setting, text);
    // A failure to store gives the save message whatever was wanted; otherwise wanted chooses
    // between on and off. Example: autostart failing to turn off gives "Could not turn off Launch
    // at startup".
    if (failure.kind == SettingFailure::Kind::notStored)
        return text.pick(QStringLiteral("未能保存「%1」的更改").arg(title),
                         QStringLiteral("Could not save %1").arg(title));
    if (failure.wanted)
        return text.pick(QStringLiteral("未能开启「%1」").arg(title),
                         QStringLiteral("Could not turn on %1").arg(title));
    return text.pick(QStringLiteral("未能关闭「%1」").arg(title),
                     QStringLiteral("Could not turn off %1").arg(title));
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
    // Writes go to the controller; the switch shows the new state when changed arrives, and a
    // refusal comes back through failed.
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
    return _providers->themeModeProvider()->state() == ThemeMode::dark;
}

QString SettingsView::version() const
{
    return _providers->appVersionProvider();
}

QString SettingsView::killSwitchScope() const
{
    const AppText &text = _providers->appTextProvider()->state();
    // The text follows the platform's traffic scope; none means no connection engine is installed.
    switch (_providers->platform().trafficScope) {
    case TrafficScope::proxyAware:
        return text.pick(QStringLiteral("当前为系统代理模式:只保护遵循系统代理设置的应用"),
                         QStringLiteral("System proxy mode: covers only apps that follow the "
                                        "system proxy settings"));
    case TrafficScope::wholeMachine:
        return text.pick(QStringLiteral("当前为全局模式:保护本机全部流量"),
                         QStringLiteral("System-wide mode: covers all traffic of this computer"));
    case TrafficScope::none:
        break;
    }
    return text.pick(
        QStringLiteral("未安装连接引擎:流量不经过节点"),
        QStringLiteral("No connection engine installed: traffic does not cross a node"));
}

void SettingsView::open()
{
    ++_shown;
}

void SettingsView::close()
{
    // _shown never drops below zero, while _closes only grows, so a check can tell that a close
    // happened while it ran even when the page was opened again.
    _shown = std::max(_shown - 1, 0);
    ++_closes;
}

void SettingsView::openWebUserCenter()
{
    _openWebUserCenter();
}

QCoro::Task<> SettingsView::_openWebUserCenter()
{
    const Platform &platform = _providers->platform();
    QPointer<SettingsView> self(this);
    bool opened = false;
    // Without an opener, opened stays false and the failure toast is shown.
    if (platform.urlOpener)
        opened = co_await ::openWebUserCenter(_providers->apiClientProvider(),
                                              platform.webBaseUrl.toString(), platform.urlOpener);
    // The view may be gone after the await, and a success needs no toast.
    if (!self || opened)
        co_return;
    const AppText &text = _providers->appTextProvider()->state();
    _toast->show(text.pick(QStringLiteral("无法打开用户中心网页"),
                           QStringLiteral("Could not open the User Center page")));
}

void SettingsView::checkForUpdate()
{
    // A check that is already running is not started twice.
    if (!_checkingUpdate)
        _checkForUpdate();
}

QCoro::Task<> SettingsView::_checkForUpdate()
{
    QPointer<SettingsView> self(this);
    // The close count at the start tells, after the await, whether the page was closed in the
    // meantime.
    const quint64 closes = _closes;
    _checkingUpdate = true;
    emit checkingUpdateChanged();
    const std::optional<AppUpdateInfo> info = co_await _providers->updateCheckerProvider()->check();
    if (!self)
        co_return;
    // The flag is cleared even when the result is dropped, so the check can be started again.
    _checkingUpdate = false;
    emit checkingUpdateChanged();
    // Example: a check starts with _closes at 3, and the page closes and opens again. _closes is
    // then 4, so the answer is dropped even though _shown is 1 again.
    if (_closes != closes || _shown == 0)
        co_return;
    const AppText &text = _providers->appTextProvider()->state();
    // No answer means the check failed; otherwise an update opens the prompt, and no update gives
    // a short notice.
    if (!info)
        emit notice(text.pick(QStringLiteral("检查更新失败,请稍后重试"),
                              QStringLiteral("Update check failed, try again later")));
    else if (info->hasUpdate)
        _prompt->show(*info);
    else
        emit notice(
            text.pick(QStringLiteral("已是最新版本"), QStringLiteral("You are up to date")));
}
