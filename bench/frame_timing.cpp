/*
 * Measures how long a change to a Qt Quick window takes to reach the screen. timeToFrame runs the
 * change, asks for a frame and waits for its swap, timing both wall clock and GUI-thread CPU from
 * just before the change.
 */
#include "frame_timing.h"

#include <QElapsedTimer>
#include <QTest>
#include <ctime>

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

FrameTime timeToFrame(QQuickWindow *window, const std::function<void()> &act, int limitMs)
{
    bool swapped = false;
    const auto connection =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
    QElapsedTimer timer;
    timer.start();
    const double cpu = threadCpuMs();
    act();
    FrameTime time;
    time.made = double(timer.nsecsElapsed()) / 1e6;
    window->update();
    const bool framed = QTest::qWaitFor([&] { return swapped; }, limitMs);
    // When no frame swaps within the limit, the wall time reported is the limit itself.
    time.wall = framed ? double(timer.nsecsElapsed()) / 1e6 : limitMs;
    time.cpu = threadCpuMs() - cpu;
    QObject::disconnect(connection);
    return time;
}
