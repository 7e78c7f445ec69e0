#pragma once

#include <QQuickWindow>
#include <functional>

// The GUI thread's processor time in milliseconds: the software renderer
// does all of a frame's work on it, and other processes of a busy machine
// do not count.
double threadCpuMs();

// From act() to the end of the next frame, in milliseconds of the wall
// clock and of the GUI thread's processor time; `made` is the wall time
// act() itself took.
struct FrameTime {
    double made = 0;
    double wall = 0;
    double cpu = 0;
};
FrameTime timeToFrame(QQuickWindow *window, const std::function<void()> &act, int limitMs = 5000);
