/*
 * main picks the software renderer unless QT_QUICK_BACKEND names one. Once the event loop runs, a
 * single coroutine measures the four ring variants and then the connect page, and exits with 0, or
 * with 1 on a SceneError. Every figure comes from sample(), which lets things settle, hangs a
 * FrameClock on the window's frameSwapped, and brackets a fixed wait with wall time and process
 * CPU time. Frame work is read from one thread's clock, while the CPU share counts every thread of
 * the process.
 */
#include "scene_world.h"
#include "startup/qml_modules.h"
#include "state/app_providers.h"
#include "ui/connect/connection_view.h"
#include "ui/view_providers.h"

#include <QApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QVariantMap>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace std::chrono_literals;

// The connect button in the software renderer: the GUI thread's work per
// frame and the process's share of one core while the arc spins, for the
// ring painted anew each frame, painted once and turned, and drawn with
// Qt Quick Shapes; then the real connect page while connecting and while
// connected and idle. Every figure is a ratio of the same run.
namespace {

// User plus system time of the whole process, every thread included, so corePercent can pass 100
// when several threads are busy.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Processor time of the calling thread only; the FrameClock handler runs on the thread of its
// context object, the clock itself.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The GUI thread's work for each shown frame: the processor time it spent
// since the previous frame (animation, bindings, polish, render, flush),
// which leaves out every wait.
class FrameClock : public QObject {
public:
    explicit FrameClock(QQuickWindow *window)
    {
        // The first swap only sets the starting point, so n swaps yield n - 1 frame times.
        connect(window, &QQuickWindow::frameSwapped, this, [this] {
            const double now = threadCpuMs();
            if (_last >= 0)
                frames.push_back(now - _last);
            _last = now;
        });
    }

    std::vector<double> frames;

private:
    double _last = -1;
};

struct Sample {
    std::vector<double> frames;
    double seconds = 0;
    double cpu = 0;

    double percentile(double share) const
    {
        if (frames.empty())
            return 0;
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        // The index is share × size, clamped to the last element: with 200 frames, 0.5 picks
        // element 100 and 0.99 picks element 198.
        return sorted[std::min(sorted.size() - 1, size_t(share * double(sorted.size())))];
    }
    double longest() const
    {
        return frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    }
    // 0.6 s of CPU over 4 s of wall time gives 15 %.
    double corePercent() const { return 100 * cpu / seconds; }
};

// The clock is a local, so frames are counted only between the settle and the end of the wait; the
// 500 ms settle is left out of both the wall and the CPU figures.
QCoro::Task<Sample> sample(QQuickWindow *window, std::chrono::milliseconds length)
{
    // Let what the last step started settle first.
    co_await QCoro::sleepFor(500ms);
    FrameClock clock(window);
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = cpuSeconds();
    co_await QCoro::sleepFor(length);
    Sample s;
    s.cpu = cpuSeconds() - cpuBefore;
    // The measured wall time, not length, divides the counts, so a timer that fires late does not
    // inflate the rate.
    s.seconds = double(wall.nsecsElapsed()) / 1e9;
    s.frames = clock.frames;
    co_return s;
}

void print(const char *what, const Sample &s)
{
    // Frames per second counts the recorded frame times, one fewer than the swaps seen.
    std::printf("%-34s %5.1f frames/s  frame work median %5.2f ms  p99 %5.2f ms  max %5.2f ms"
                "  CPU %5.1f %% of a core\n",
                what, double(s.frames.size()) / s.seconds, s.percentile(0.5), s.percentile(0.99),
                s.longest(), s.corePercent());
}

// The ring alone at the desktop size over a surface, spinning as the button does.
const char *const ringScene = R"(
import QtQuick
import QtQuick.Shapes
import Velquin
Rectangle {
    id: root
    property int variant
    property real turn
    width: 400; height: 300; color: "#FAF8F4"
    NumberAnimation on turn { from: 0; to: 1; duration: 1400; loops: Animation.Infinite; running: root.variant < 3 }
    Timer { interval: 33; repeat: true; running: root.variant === 3; onTriggered: root.turn = (root.turn + 33 / 1400) % 1 }
    Rectangle {
        anchors.centerIn: parent; width: 176; height: 176; radius: 88; color: "#B96A3D"
        ConnectRing {
            visible: root.variant !== 2
            anchors.centerIn: parent; width: 160; height: 160; phase: 1
            progress: root.variant === 0 ? root.turn : 0
            rotation: root.variant !== 0 ? root.turn * 360 : 0
        }
        Shape {
            visible: root.variant === 2
            anchors.centerIn: parent; width: 160; height: 160
            ShapePath {
                strokeColor: "#4DFFFFFF"; strokeWidth: 4; fillColor: "transparent"
                PathAngleArc { centerX: 80; centerY: 80; radiusX: 78; radiusY: 78; sweepAngle: 360 }
            }
            ShapePath {
                strokeColor: "white"; strokeWidth: 4; fillColor: "transparent"; capStyle: ShapePath.RoundCap
                PathAngleArc { centerX: 80; centerY: 80; radiusX: 78; radiusY: 78
                    startAngle: root.turn * 360; sweepAngle: 91.67 }
            }
        }
    }
}
)";

QCoro::Task<> ringVariants()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(ringScene, QUrl(QStringLiteral("qrc:/bench/Ring.qml")));
    if (component.isError()) {
        std::printf("%s\n", qPrintable(component.errorString()));
        co_return;
    }
    const char *names[] = {"ring painted each frame", "ring painted once, turned",
                           "ring drawn with Qt Quick Shapes", "ring turned 30 times a second"};
    // Variant 0 ties the ring's progress to turn, 1 keeps progress at 0 and rotates the item, 2
    // hides the ring and shows the Shape, and 3 stops the animation and lets a 33 ms timer step
    // turn by 33/1400 of a lap.
    for (int variant = 0; variant < 4; ++variant) {
        // The window, declared after root, is destroyed first; setParentItem gives only a visual
        // parent, so root is deleted once, by the unique_ptr.
        std::unique_ptr<QObject> root(
            component.createWithInitialProperties({{QStringLiteral("variant"), variant}}));
        if (!root) {
            std::printf("%s\n", qPrintable(component.errorString()));
            co_return;
        }
        QQuickWindow window;
        qobject_cast<QQuickItem *>(root.get())->setParentItem(window.contentItem());
        window.resize(400, 300);
        window.show();
        print(names[variant], co_await sample(&window, 4s));
    }
}

QCoro::Task<> connectPage()
{
    SceneWorld world;
    // Each of these eight nodes answers its connect call with 200 and an empty outbounds list.
    for (const char *region : {"hk", "jp", "sg", "tw", "kr", "us", "gb", "de"})
        world.backend.answer("POST",
                             QStringLiteral("/v1/nodes/node-%1/connect").arg(QLatin1String(region)),
                             FakeAnswer::text(200, R"({"outbounds":[]})", "application/json"));
    co_await world.launch(SceneWorld::Start::signedIn);
    // The wait's label names this as the catalogue's arrival: it ends once the region text no
    // longer begins with QChar(0xB7).
    co_await world.until(
        [&] { return !world.views()->connection()->region().startsWith(QChar(0xB7)); },
        QStringLiteral("the catalogue"));
    const Sample off = co_await sample(world.window(), 4s);
    print("connect page, off and idle", off);

    world.views()->connection()->toggle();
    // Sampling starts once the fake engine has been asked to start and before any status is sent,
    // so all six seconds fall before the engine reports on.
    co_await world.until([&] { return world.engine.methods().contains(QStringLiteral("start")); },
                         QStringLiteral("the engine started"));
    const Sample connecting = co_await sample(world.window(), 6s);
    print("connect page, connecting", connecting);

    world.engine.sendStatus(QStringLiteral("on"));
    // The engine's statistics come once a second, as the real one sends them.
    QTimer stats;
    // The timer is the context object, so the handler stops with it; 1.5 × 1048576 is 1.5 MiB/s
    // down and 40 × 1024 is 40 KiB/s up.
    QObject::connect(&stats, &QTimer::timeout, &stats, [&world] {
        world.engine.sendStats(
            QVariantMap{{QStringLiteral("downloadSpeed"), 1.5 * 1048576},
                        {QStringLiteral("uploadSpeed"), 40.0 * 1024},
                        {QStringLiteral("urltestResults"),
                         QVariantList{QVariantMap{{QStringLiteral("tag"), QStringLiteral("proxy")},
                                                  {QStringLiteral("delayMs"), 35}}}}});
    });
    stats.start(1000);
    const Sample on = co_await sample(world.window(), 10s);
    print("connect page, connected and idle", on);
    stats.stop();
    std::printf("\nconnecting: longest frame %.2f ms (target < 16), CPU %.1f %% of a core "
                "(target < 15)\nconnected and idle: CPU %.1f %% of a core (target < 2), "
                "%.1f frames/s\n",
                connecting.longest(), connecting.corePercent(), on.corePercent(),
                double(on.frames.size()) / on.seconds);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // A backend named in the environment wins; setGraphicsApi has to run before any QQuickWindow
    // exists.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    linkQmlModules();
    // Starting from a zero timer puts the coroutine's first sleep inside a running event loop.
    QTimer::singleShot(0, &app, [] {
        []() -> QCoro::Task<> {
            try {
                co_await ringVariants();
                std::printf("\n");
                co_await connectPage();
                QCoreApplication::exit(0);
            } catch (const SceneError &error) {
                // A SceneError from any step prints its message and ends the run with exit code 1.
                std::printf("%s\n", error.what());
                QCoreApplication::exit(1);
            }
        }();
    });
    return QApplication::exec();
}
