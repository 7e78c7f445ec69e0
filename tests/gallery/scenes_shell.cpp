#include "fake_backend.h"
#include "scene.h"
#include "scene_world.h"
#include "state/app_providers.h"
#include "state/auth_provider.h"
#include "state/connection_provider.h"
#include "state/effective_node_holder.h"
#include "state/nav_view.h"
#include "state/settings_controller.h"
#include "state/theme_mode_holder.h"
#include "ui/controls/toast_center.h"
#include "ui/shell/root_flow.h"
#include "ui/view_providers.h"

#include <QJsonObject>

// The root flow's screens and the home shell at each destination.
namespace {

// Signed in, at the destination, once its title shows.
auto homeAt(NavView view, const char *title)
{
    return [view, title](SceneWorld &w) -> QCoro::Task<> {
        co_await w.launch(SceneWorld::Start::signedIn);
        w.providers()->navViewProvider()->set(view);
        co_await w.untilShown(QString::fromUtf8(title), QAccessible::Heading);
    };
}

// The system asks for more contrast, as its settings would say through the
// system appearance.
void askForMoreContrast(SceneWorld &w)
{
    w.providers()->themeModeProvider()->setSystemHighContrast(true);
}

// Connected as by the button, once the catalogue has a node and the engine
// says the tunnel is up.
QCoro::Task<> connectAndGoOn(SceneWorld &w)
{
    co_await w.until([&] { return !w.providers()->effectiveNodeProvider()->state().id.isEmpty(); },
                     QStringLiteral("the catalogue"));
    ConnectionController *connection = w.providers()->connectionProvider();
    connection->toggle();
    co_await w.until([&] { return w.engine.methods().contains(QStringLiteral("start")); },
                     QStringLiteral("the engine started"));
    w.engine.sendStatus(QStringLiteral("on"));
    co_await w.until([&] { return connection->state().phase == VpnPhase::on; },
                     QStringLiteral("the connection up"));
}

// Until the root flow shows the screen.
QCoro::Task<> untilScreen(SceneWorld &w, RootScreen screen)
{
    co_await w.until([&w, screen] { return w.views()->rootFlow()->screen() == screen; },
                     QStringLiteral("the screen ") + nameOf(screen));
}

const SceneList scenes{
    {QStringLiteral("splash"),
     [](SceneWorld &w) -> QCoro::Task<> {
         // The stored session is still being read.
         w.keychain.hold();
         co_await w.launch(SceneWorld::Start::signedIn);
         co_await w.untilShown(QStringLiteral("岚蜥"), QAccessible::Graphic);
     }},
    {QStringLiteral("sign-in"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await w.launch();
         co_await w.untilShown(QStringLiteral("登录"));
     }},
    {QStringLiteral("onboarding"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await w.launch(SceneWorld::Start::signedIn);
         co_await w.keychain.values.remove(QStringLiteral("velquin_onboarded"));
         // As after a fresh sign-in on a device that never finished it.
         w.views()->rootFlow()->afterAuth();
         co_await untilScreen(w, RootScreen::onboarding);
     }},
    {QStringLiteral("device-limit"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await w.launch(SceneWorld::Start::signedIn);
         // The sample account's three devices are one too many.
         w.providers()->deviceLimitProvider()->set(DeviceLimit{2});
         co_await untilScreen(w, RootScreen::deviceLimit);
         co_await w.untilShown(QStringLiteral("移除最久未用"));
     }},
    {QStringLiteral("home-connect"), homeAt(NavView::connect, "连接")},
    {QStringLiteral("home-servers"), homeAt(NavView::servers, "节点")},
    {QStringLiteral("home-stats"), homeAt(NavView::stats, "统计")},
    {QStringLiteral("home-settings"), homeAt(NavView::settings, "设置")},
    {QStringLiteral("home-contact"), homeAt(NavView::contact, "联系我们")},
    {QStringLiteral("home-account"), homeAt(NavView::account, "我的")},
    {QStringLiteral("home-devices"), homeAt(NavView::devices, "我的设备")},
    {QStringLiteral("home-connected"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await w.launch(SceneWorld::Start::signedIn);
         co_await connectAndGoOn(w);
     }},
    {QStringLiteral("sign-in-high-contrast"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await w.launch();
         askForMoreContrast(w);
         co_await w.untilShown(QStringLiteral("登录"));
     }},
    {QStringLiteral("home-account-high-contrast"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await homeAt(NavView::account, "我的")(w);
         askForMoreContrast(w);
     }},
    {QStringLiteral("home-connected-high-contrast"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await w.launch(SceneWorld::Start::signedIn);
         askForMoreContrast(w);
         co_await connectAndGoOn(w);
     }},
    {QStringLiteral("home-account-toast"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await homeAt(NavView::account, "我的")(w);
         w.views()->toast()->show(QStringLiteral("无法保存设置，已恢复原来的选择"));
         co_await w.untilShown(QStringLiteral("无法保存设置，已恢复原来的选择"));
     }},
    {QStringLiteral("auto-connect"),
     [](SceneWorld &w) -> QCoro::Task<> {
         w.preferences.setBool(SettingsController::autoConnectKey, true);
         co_await w.launch(SceneWorld::Start::signedIn);
         co_await w.until(
             [&] { return w.providers()->connectionProvider()->state().phase != VpnPhase::off; },
             QStringLiteral("the connection started by itself"));
     }},
    {QStringLiteral("forced-logout"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await w.launch(SceneWorld::Start::signedIn);
         co_await w.untilShown(QStringLiteral("连接"), QAccessible::Heading);
         // The backend has revoked this device; the check runs now rather
         // than at its next tick.
         w.backend.answer("GET", QStringLiteral("/v1/me/session"),
                          FakeAnswer::json(200, {{QStringLiteral("active"), false}}));
         w.views()->rootFlow()->_checkSession();
         co_await w.untilShown(QStringLiteral("此设备已被强制下线"), QAccessible::Heading);
     }},
};

} // namespace
