#include "scene.h"
#include "scene_world.h"
#include "state/app_providers.h"
#include "state/auth_provider.h"
#include "state/connection_provider.h"
#include "state/effective_node_holder.h"
#include "state/nav_view.h"
#include "state/settings_controller.h"
#include "ui/root_flow.h"
#include "ui/shell/nav_controller.h"
#include "ui/view_providers.h"

#include <QJsonObject>

// The root flow's screens and the home shells with each destination.
namespace {

using namespace std::chrono_literals;

// The home shell showing a destination, waited for by its title.
Scene destination(NavView view)
{
    return {QStringLiteral("home-") + nameOf(view), [view](SceneWorld &w) -> QCoro::Task<> {
                co_await w.launch(SceneWorld::Start::signedIn);
                co_await w.untilShown(QStringLiteral("岚蜥"));
                w.providers()->navViewProvider()->set(view);
                co_await w.untilShown(w.views()->nav()->title(), QAccessible::Heading);
            }};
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
         co_await w.until([&] { return w.views()->rootFlow()->screen() == RootScreen::signIn; },
                          QStringLiteral("the sign-in screen"));
         co_await w.settledPicture();
     }},
    {QStringLiteral("onboarding"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await w.launch(SceneWorld::Start::signedIn);
         co_await w.keychain.values.remove(QStringLiteral("velquin_onboarded"));
         // As after a fresh sign-in on a device that never finished it.
         w.views()->rootFlow()->afterAuth();
         co_await w.until([&] { return w.views()->rootFlow()->screen() == RootScreen::onboarding; },
                          QStringLiteral("the onboarding screen"));
     }},
    {QStringLiteral("device-limit"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await w.launch(SceneWorld::Start::signedIn);
         w.providers()->deviceLimitProvider()->set(DeviceLimit{3});
         co_await w.until(
             [&] { return w.views()->rootFlow()->screen() == RootScreen::deviceLimit; },
             QStringLiteral("the device-limit screen"));
     }},
    destination(NavView::connect),
    destination(NavView::servers),
    destination(NavView::stats),
    destination(NavView::settings),
    destination(NavView::contact),
    destination(NavView::account),
    destination(NavView::devices),
    {QStringLiteral("home-connected"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await w.launch(SceneWorld::Start::signedIn);
         co_await w.untilShown(QStringLiteral("岚蜥"));
         co_await w.until(
             [&] { return !w.providers()->effectiveNodeProvider()->state().id.isEmpty(); },
             QStringLiteral("the catalogue"));
         ConnectionController *connection = w.providers()->connectionProvider();
         connection->toggle();
         co_await w.until([&] { return w.engine.methods().contains(QStringLiteral("start")); },
                          QStringLiteral("the engine started"));
         w.engine.sendStatus(QStringLiteral("on"));
         co_await w.until([&] { return connection->state().phase == VpnPhase::on; },
                          QStringLiteral("the connection up"));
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
         w.backend.answer("GET", QStringLiteral("/v1/me/session"),
                          FakeAnswer::json(200, {{QStringLiteral("active"), false}}));
         co_await w.launch(SceneWorld::Start::signedIn);
         co_await w.untilShown(QStringLiteral("岚蜥"));
         w.views()->rootFlow()->_checkSession();
         co_await w.untilShown(QStringLiteral("重新登录"));
     }},
};

} // namespace
