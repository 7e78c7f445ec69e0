/*
 * Gallery scenes for the statistics page. The backend's /v1/usage answer is set before launch,
 * then openStats signs in and opens the page. Each scene then waits on the stats view's own state:
 * chart values, loading or failed.
 */
#include "fake_backend.h"
#include "scene.h"
#include "scene_world.h"
#include "ui/shell/nav_controller.h"
#include "ui/stats/stats_view.h"
#include "ui/view_providers.h"

#include <QJsonArray>

using namespace std::chrono_literals;

// The statistics page: a month of usage, no usage at all, the spinner
// while the series is on its way, and a request that failed.
namespace {

// Returns as soon as the destination is opened, with no wait. Each scene adds the condition that
// marks its own end state.
QCoro::Task<> openStats(SceneWorld &w)
{
    co_await w.launch(SceneWorld::Start::signedIn);
    w.views()->nav()->open(QStringLiteral("stats"));
}

const SceneList scenes{
    {QStringLiteral("stats"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await openStats(w);
         // With the default backend answer, the chart holds 14 values once the series has arrived.
         co_await w.until([&] { return w.views()->stats()->chartValues().size() == 14; },
                          QStringLiteral("two weeks charted"));
     }},
    {QStringLiteral("stats-empty"),
     [](SceneWorld &w) -> QCoro::Task<> {
         // An answer with an empty points array is still a success, so the scene waits for loading
         // to end rather than for a failure.
         w.backend.answer("GET", QStringLiteral("/v1/usage"),
                          FakeAnswer::json(200, {{QStringLiteral("points"), QJsonArray{}}}));
         co_await openStats(w);
         co_await w.until([&] { return !w.views()->stats()->loading(); },
                          QStringLiteral("usage loaded"));
     }},
    {QStringLiteral("stats-error"),
     [](SceneWorld &w) -> QCoro::Task<> {
         w.backend.answer("GET", QStringLiteral("/v1/usage"), FakeAnswer::json(500, {}));
         co_await openStats(w);
         co_await w.until([&] { return w.views()->stats()->failed(); },
                          QStringLiteral("usage failed"));
     }},
    {QStringLiteral("stats-loading"),
     [](SceneWorld &w) -> QCoro::Task<> {
         // The body is never delivered within the scene, because of the 60-second delay. Only the
         // loading flag is waited for.
         FakeAnswer slow = FakeAnswer::json(200, {});
         slow.delay = 60s;
         w.backend.answer("GET", QStringLiteral("/v1/usage"), slow);
         co_await openStats(w);
         co_await w.until([&] { return w.views()->stats()->loading(); },
                          QStringLiteral("usage loading"));
     }},
};

} // namespace
