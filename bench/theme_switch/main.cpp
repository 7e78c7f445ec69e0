#include "scene_world.h"
#include "ui/theme/theme_controller.h"
#include "ui/view_providers.h"

#include <QAbstractEventDispatcher>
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

class FrameClock : public QObject {
public:
    explicit FrameClock(QQuickWindow *window)
    {
        _clock.start();
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { _blockedAt = _clock.nsecsElapsed(); });
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] {
            if (_blockedAt >= 0)
                _blocked += _clock.nsecsElapsed() - _blockedAt;
            _blockedAt = -1;
        });
        connect(window, &QQuickWindow::frameSwapped, this, [this] {
            const qint64 now = _clock.nsecsElapsed();
            if (_recording)
                frames.push_back(double(now - _lastFrame - _blocked) / 1e6);
            _lastFrame = now;
            _blocked = 0;
        });
    }

    void record(bool on) { _recording = on; }
    qint64 sinceLastFrameMs() const { return (_clock.nsecsElapsed() - _lastFrame) / 1000000; }

    std::vector<double> frames;

private:
    QElapsedTimer _clock;
    qint64 _blockedAt = -1;
    qint64 _blocked = 0;
    qint64 _lastFrame = 0;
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
    FrameClock clock(world.window());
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
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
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
