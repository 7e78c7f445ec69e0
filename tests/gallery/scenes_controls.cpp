#include "scene.h"
#include "scene_world.h"

// The shared controls, on the gallery's own sheet.
namespace {

const SceneList scenes{
    {QStringLiteral("controls"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await w.launchPage(QUrl(QStringLiteral("qrc:/Velquin/Gallery/ControlsSheet.qml")));
         co_await w.untilShown(QStringLiteral("VelquinButton"));
     }},
};

} // namespace
