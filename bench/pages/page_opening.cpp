/*
 * Measures how long one home-shell page takes to open from the sidebar. It launches a signed-in
 * scene whose backend serves the given node catalogue, waits until the home shell has started and
 * every catalogue node is loaded, and then idles for a while. It times the first open of the page
 * to its first frame. It then times ten more opens, each after leaving for another page. It prints
 * one line and returns 0, or returns 1 if the shell never starts.
 */
#include "page_opening.h"

#include "await_task.h"
#include "frame_timing.h"
#include "scene_world.h"
#include "state/app_providers.h"
#include "state/nodes_provider.h"
#include "ui/shell/nav_controller.h"
#include "ui/shell/root_flow.h"
#include "ui/view_providers.h"

#include <QJsonArray>
#include <QTest>
#include <algorithm>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

// How long a person looks at the home page before the first press.
constexpr int idleGapMs = 1500;

} // namespace

int runPageOpening(const QString &page, const QJsonObject &catalogue)
{
    SceneWorld world;
    world.backend.answer("GET", QStringLiteral("/v1/nodes"), FakeAnswer::json(200, catalogue));
    awaitTask(world.launch(SceneWorld::Start::signedIn), 20s);
    QQuickWindow *window = world.window();
    NavController *nav = world.views()->nav();
    // A missing or empty "nodes" array gives 0, so the wait only needs the provider to be empty.
    const qsizetype count = catalogue.value(QStringLiteral("nodes")).toArray().size();
    if (!QTest::qWaitFor(
            [&] {
                return world.views()->rootFlow()->homeStarted() &&
                       world.providers()->nodesProvider()->nodes().size() == count;
            },
            20000)) {
        std::printf("the home shell did not start\n");
        return 1;
    }
    QTest::qWait(idleGapMs);
    // The connect page is the home page: its first open from the sidebar
    // comes back to it from another page.
    const QString away =
        page == QLatin1String("connect") ? QStringLiteral("account") : QStringLiteral("connect");
    // Leaving first makes the first timed open a real navigation rather than a reopen of the
    // current page.
    if (page == QLatin1String("connect")) {
        nav->open(away);
        QTest::qWait(300);
    }
    const FrameTime first = timeToFrame(window, [&] { nav->open(page); });
    std::vector<double> later, laterCpu;
    for (int round = 0; round < 10; ++round) {
        QTest::qWait(200);
        nav->open(away);
        QTest::qWait(200);
        const FrameTime again = timeToFrame(window, [&] { nav->open(page); });
        later.push_back(again.wall);
        laterCpu.push_back(again.cpu);
    }
    std::sort(later.begin(), later.end());
    std::sort(laterCpu.begin(), laterCpu.end());
    // With ten sorted rounds, index 10/2 = 5 is the upper of the two middle values, and back() is
    // the slowest.
    std::printf("%-9s %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f\n", qPrintable(page), first.wall,
                first.made, first.cpu, later.at(later.size() / 2), later.back(),
                laterCpu.at(laterCpu.size() / 2));
    return 0;
}
