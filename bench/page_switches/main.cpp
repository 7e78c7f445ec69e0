// Switches between two pages of the real main window many times, as a person
// does, and prints the process's resident memory before and after: with a
// screen reader's bridge on, what a closed page leaves behind shows here.

#include "await_task.h"
#include "endurance/process_sample.h"
#include "scene_world.h"
#include "ui/shell/nav_controller.h"
#include "ui/shell/root_flow.h"
#include "ui/view_providers.h"

#include <QAccessible>
#include <QApplication>
#include <QCommandLineParser>
#include <QTest>
#include <cstdio>

using namespace std::chrono_literals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addOption({QStringLiteral("switches"), QStringLiteral("page switches"),
                       QStringLiteral("count"), QStringLiteral("500")});
    options.addOption({QStringLiteral("pages"), QStringLiteral("the two pages"),
                       QStringLiteral("a,b"), QStringLiteral("connect,settings")});
    options.process(app);
    const int switches = options.value(QStringLiteral("switches")).toInt();
    const QStringList pages = options.value(QStringLiteral("pages")).split(QLatin1Char(','));

    SceneWorld world;
    awaitTask(world.launch(SceneWorld::Start::signedIn), 20s);
    NavController *nav = world.views()->nav();
    if (!QTest::qWaitFor([&] { return world.views()->rootFlow()->homeStarted(); }, 20000)) {
        std::fprintf(stderr, "the home shell did not start\n");
        return 1;
    }
    const auto round = [&](int count) {
        for (int i = 0; i < count; ++i) {
            nav->open(pages.value(i % 2));
            QTest::qWait(30);
        }
    };
    // The first openings compile and cache what every later one reuses.
    round(40);
    QTest::qWait(500);
    const ProcessSample before = ProcessSample::now();
    round(switches);
    QTest::qWait(500);
    const ProcessSample after = ProcessSample::now();
    std::fprintf(stderr, "accessibility %s; %d switches between %s and %s\n",
                 QAccessible::isActive() ? "on" : "off", switches, qPrintable(pages.value(0)),
                 qPrintable(pages.value(1)));
    std::fprintf(stderr,
                 "resident memory before %.1f MiB, after %.1f MiB (%+.1f MiB, %+.0f kB per "
                 "100 switches)\n",
                 before.residentMiB, after.residentMiB, after.residentMiB - before.residentMiB,
                 (after.residentMiB - before.residentMiB) * 1024 * 100 / switches);
    return 0;
}
