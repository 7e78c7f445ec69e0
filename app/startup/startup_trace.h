#pragma once

#include <QQuickWindow>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

// With VELQUIN_TRACE_STARTUP set, prints the monotonic clock to standard
// error at the window's first frame ("first-frame-ns=") and, when shown is
// given, at the first frame for which shown() holds (name "-ns="), so a
// benchmark can time the start-up.
inline void traceFrame(
    QQuickWindow *window, const char *name, std::function<bool()> shown = [] { return true; })
{
    if (!window || qEnvironmentVariableIsEmpty("VELQUIN_TRACE_STARTUP"))
        return;
    // frameSwapped may come from the render thread, so take the first one only.
    auto reported = std::make_shared<std::atomic_bool>(false);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [reported, name, shown] {
        if (*reported || !shown() || reported->exchange(true))
            return;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "%s-ns=%lld\n", name,
                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stderr);
    });
}

inline void traceFirstFrame(QQuickWindow *window)
{
    traceFrame(window, "first-frame");
}
