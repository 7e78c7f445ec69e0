#pragma once

#include <QQuickWindow>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>

// With VELQUIN_TRACE_STARTUP set, prints the monotonic clock at the window's
// first frame to standard error, so a benchmark can time the start-up.
inline void traceFirstFrame(QQuickWindow *window)
{
    if (!window || qEnvironmentVariableIsEmpty("VELQUIN_TRACE_STARTUP"))
        return;
    // frameSwapped may come from the render thread, so take the first one only.
    auto reported = std::make_shared<std::atomic_bool>(false);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [reported] {
        if (reported->exchange(true))
            return;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "first-frame-ns=%lld\n",
                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stderr);
    });
}
