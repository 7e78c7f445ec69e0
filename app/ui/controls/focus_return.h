#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QQuickItem;
class QQuickWindow;

// Keeps the keyboard focus where the user left it. When a menu or a dialog
// closes, Qt 6.4 leaves the focus on the window's root and the next Tab
// starts again at the first control; a hidden control keeps the focus and
// takes the keys. Here the focus goes back to the control that had it last
// outside menus and dialogs, for the reason it had it then, so a focus ring
// that was drawn is drawn again. While that control is hidden or disabled,
// the focus rests on nothing and comes back with it. A text field inside a
// list or grid keeps the focus when the view changes its current row.
//
// A child of the window. Once the window is being destroyed it never calls
// into it again: items that go away with it still move the focus and hide,
// but by then the window is no window any more.
class FocusReturn : public QObject {
    Q_OBJECT
public:
    explicit FocusReturn(QQuickWindow *window);

private:
    void _onWindowGone();
    void _onFocusMoved();
    void _queueGiveBack();
    void _giveBack();
    bool _fallen() const;
    void _stopAwaiting();
    void _letGo();

    // Null from the start of the window's destruction on.
    QQuickWindow *_window;
    QPointer<QQuickItem> _last;
    // What had the focus before its latest move.
    QPointer<QQuickItem> _previous;
    Qt::FocusReason _lastReason = Qt::OtherFocusReason;
    QMetaObject::Connection _watch;
    // The signals of a hidden or disabled control the focus waits for.
    QList<QMetaObject::Connection> _awaiting;
    bool _queued = false;
};
