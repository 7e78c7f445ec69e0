/*
 * Derives the top and bottom insets from how far the window extends beyond its screen's available
 * geometry. The watcher pushes them into WindowLayout again whenever the window's position, size,
 * state or screen changes, or the screen's available area changes.
 */
#include "ui/shell/safe_area.h"

#include "ui/shell/window_layout.h"

#include <QScreen>
#include <QWindow>
#include <algorithm>

SafeInsets safeInsetsOf(const QRectF &window, const QRectF &available, bool fullScreen)
{
    if (fullScreen)
        return {};
    // Each band is clamped between 0 and the window height. For example, a window from 0 to 800 on
    // an available area from 24 to 760 gets 24 on top and 40 below.
    const auto within = [&window](qreal band) { return std::clamp(band, 0.0, window.height()); };
    return {within(available.top() - window.top()), within(window.bottom() - available.bottom())};
}

SafeAreaWatcher::SafeAreaWatcher(QWindow *window, WindowLayout *layout)
    : QObject(window)
    , _window(window)
    , _layout(layout)
{
    for (const auto moved :
         {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(window, moved, this, &SafeAreaWatcher::_update);
    connect(window, &QWindow::windowStateChanged, this, &SafeAreaWatcher::_update);
    connect(window, &QWindow::screenChanged, this, &SafeAreaWatcher::_followScreen);
    _followScreen();
}

void SafeAreaWatcher::_followScreen()
{
    if (_screen)
        disconnect(_screen, nullptr, this, nullptr);
    _screen = _window->screen();
    if (_screen)
        connect(_screen, &QScreen::availableGeometryChanged, this, &SafeAreaWatcher::_update);
    _update();
}

void SafeAreaWatcher::_update()
{
    if (!_screen)
        return;
    _layout->setSafeInsets(safeInsetsOf(_window->geometry(), _screen->availableGeometry(),
                                        _window->windowStates() & Qt::WindowFullScreen));
}
