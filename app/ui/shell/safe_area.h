#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>

class QScreen;
class QWindow;
class WindowLayout;

// How far the screen's own bars (a status bar, a notch, a menu bar, a
// panel) reach into the window from its top and from its bottom.
struct SafeInsets {
    qreal top = 0;
    qreal bottom = 0;

    bool operator==(const SafeInsets &) const = default;
};

// The bands of the window that lie above or below the screen's available
// area. A full-screen window has the screen to itself.
SafeInsets safeInsetsOf(const QRectF &window, const QRectF &available, bool fullScreen);

// Keeps the layout's safe insets those of the window on its screen, as the
// window moves, resizes or changes screen and as the screen's bars change.
// Qt 6.4 offers no safe area of its own.
class SafeAreaWatcher : public QObject {
    Q_OBJECT
public:
    SafeAreaWatcher(QWindow *window, WindowLayout *layout);

private:
    void _followScreen();
    void _update();

    QWindow *_window;
    WindowLayout *_layout;
    QPointer<QScreen> _screen;
};
