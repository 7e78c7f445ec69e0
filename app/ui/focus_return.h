#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QQuickItem;
class QQuickWindow;

// Keeps the keyboard focus on something shown. When a menu, a dialog or a
// pushed screen closes, Qt 6.4 leaves the focus on the window's root, and
// the next Tab starts again at the first control; when the focused item is
// hidden, it keeps the focus and takes the keys. In both cases the focus
// goes back to the latest item that had it and is still shown and enabled,
// for the reason it had it then, so a focus ring that was drawn is drawn
// again; with no such item, to the root.
class FocusReturn : public QObject {
    Q_OBJECT
public:
    explicit FocusReturn(QQuickWindow *window);

private:
    struct Holder {
        QPointer<QQuickItem> item;
        Qt::FocusReason reason;
    };

    void _onFocusMoved();
    void _queueGiveBack();
    void _giveBack();

    QQuickWindow *_window;
    // Oldest first; an item appears once.
    QList<Holder> _recent;
    QMetaObject::Connection _watch;
    bool _queued = false;
};
