#include "frame_timing.h"
#include "scene_world.h"
#include "ui/theme/theme_controller.h"
#include "ui/view_providers.h"

#include <QApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace std::chrono_literals;

// How long the GUI thread works for each frame of the appearance change on
// the home shell, in the software renderer. A frame's work is everything the
// thread does between two shown frames except waiting for events: the
// animation's ticks, bindings, polish, sync, render and flush.
namespace {

// Times every event the GUI thread handles; a frame's work is the time
// spent handling events since the previous frame, up to its swap.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (_depth++ == 0)
            _start = _clock.nsecsElapsed();
        const bool handled = QApplication::notify(receiver, event);
        if (--_depth == 0)
            _busy += _clock.nsecsElapsed() - _start;
        return handled;
    }

    // The work since the previous frame; the rest of the event now being
    // handled counts toward the next one.
    double takeFrameMs()
    {
        const qint64 now = _clock.nsecsElapsed();
        const qint64 work = _busy + (_depth > 0 ? now - _start : 0);
        _busy = 0;
        _start = now;
        return double(work) / 1e6;
    }

    qint64 nowMs() const { return _clock.elapsed(); }

private:
    QElapsedTimer _clock = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
    int _depth = 0;
    qint64 _start = 0;
    qint64 _busy = 0;
};

class FrameClock : public QObject {
public:
    FrameClock(TimedApplication *app, QQuickWindow *window)
    {
        connect(window, &QQuickWindow::frameSwapped, this, [this, app] {
            const double work = app->takeFrameMs();
            const double cpu = threadCpuMs();
            if (_recording) {
                frames.push_back(work);
                cpuFrames.push_back(cpu - _lastCpu);
            }
            _lastCpu = cpu;
            _lastFrame = app->nowMs();
        });
        _app = app;
    }

    void record(bool on)
    {
        _app->takeFrameMs();
        _lastCpu = threadCpuMs();
        _recording = on;
    }
    qint64 sinceLastFrameMs() const { return _app->nowMs() - _lastFrame; }

    // Per frame: the wall time of the event handling, and the thread's
    // processor time.
    std::vector<double> frames;
    std::vector<double> cpuFrames;

private:
    TimedApplication *_app = nullptr;
    qint64 _lastFrame = 0;
    double _lastCpu = 0;
    bool _recording = false;
};

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

QCoro::Task<> measure(SceneWorld &world, int flips)
{
    co_await world.launch(SceneWorld::Start::signedIn);
    co_await world.untilShown(QStringLiteral("连接"), QAccessible::NoRole);
    co_await world.settledPicture();
    FrameClock clock(static_cast<TimedApplication *>(QCoreApplication::instance()), world.window());
    size_t longest = 0;
    for (int flip = 0; flip < flips; ++flip) {
        const size_t before = clock.frames.size();
        clock.record(true);
        world.views()->theme()->setDark(flip % 2 == 0);
        // The change is over once it has drawn and no frame has come for a while.
        co_await world.until(
            [&] { return clock.frames.size() > before && clock.sinceLastFrameMs() > 150; },
            QStringLiteral("the end of the change"), 5s);
        clock.record(false);
        longest = std::max(longest, clock.frames.size() - before);
    }
    if (clock.frames.empty()) {
        std::printf("no frames drawn\n");
        QCoreApplication::exit(1);
        co_return;
    }
    std::printf("appearance change, software renderer: %d changes, %zu frames (up to %zu per "
                "change)\n",
                flips, clock.frames.size(), longest);
    std::printf("frame work  median %.2f ms   p90 %.2f ms   max %.2f ms (target < 16 ms each)\n",
                percentile(clock.frames, 0.5), percentile(clock.frames, 0.9),
                *std::max_element(clock.frames.begin(), clock.frames.end()));
    std::printf("frame CPU   median %.2f ms   p90 %.2f ms   max %.2f ms (the GUI thread's "
                "processor time)\n",
                percentile(clock.cpuFrames, 0.5), percentile(clock.cpuFrames, 0.9),
                *std::max_element(clock.cpuFrames.begin(), clock.cpuFrames.end()));
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char *argv[])
{
    TimedApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const int flips = argc > 1 ? std::max(2, atoi(argv[1])) : 20;
    SceneWorld world;
    QTimer::singleShot(0, &app, [&] {
        [](SceneWorld &world, int flips) -> QCoro::Task<> {
            try {
                co_await measure(world, flips);
            } catch (const SceneError &error) {
                std::printf("%s\n", error.what());
                QCoreApplication::exit(1);
            }
        }(world, flips);
    });
    return QApplication::exec();
}
