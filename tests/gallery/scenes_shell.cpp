#include "scene.h"
#include "scene_world.h"

// The window before and around the home shell.
namespace {

const SceneList scenes{
    {QStringLiteral("splash"),
     [](SceneWorld &w) -> QCoro::Task<> {
         // The stored session is still being read.
         w.keychain.hold();
         co_await w.launch(SceneWorld::Start::signedIn);
         co_await w.untilShown(QStringLiteral("岚蜥"));
     }},
    {QStringLiteral("signed-out"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await w.launch();
         co_await w.untilShown(QStringLiteral("岚蜥"));
     }},
    {QStringLiteral("home"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await w.launch(SceneWorld::Start::signedIn);
         co_await w.untilShown(QStringLiteral("岚蜥"));
     }},
};

} // namespace
