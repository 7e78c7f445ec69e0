#include "ui/controls/focus_return.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <utility>

namespace {
// Menus and dialogs live on the window's overlay.
bool inPopup(const QQuickItem *item)
{
    for (const QQuickItem *above = item->parentItem(); above; above = above->parentItem()) {
        if (above->inherits("QQuickOverlay"))
            return true;
    }
    return false;
}

bool usable(const QQuickItem *item)
{
    return item->isVisible() && item->isEnabled();
}

// The nearest item view (list, grid) that item is part of.
QQuickItem *viewOf(const QQuickItem *item)
{
    for (QQuickItem *above = item->parentItem(); above; above = above->parentItem()) {
        if (above->inherits("QQuickItemView"))
            return above;
    }
    return nullptr;
}

// An item view hands the focus to its current row whenever rows come and go
// (filtering, a new catalogue), whatever of its own had it: a search field
// above its rows would lose the keyboard at every letter that changes them.
bool takenFromTyping(const QQuickItem *now, const QQuickItem *before)
{
    if (!before || before == now || !before->inherits("QQuickTextInput"))
        return false;
    QQuickItem *view = viewOf(now);
    if (!view || viewOf(before) != view ||
        view->property("currentItem").value<QQuickItem *>() != now)
        return false;
    // A click or Tab on the row itself is the user's choice.
    const QVariant reason = now->property("focusReason");
    return !reason.isValid() || reason.value<Qt::FocusReason>() == Qt::OtherFocusReason;
}
} // namespace

FocusReturn::FocusReturn(QQuickWindow *window)
    : QObject(window)
    , _window(window)
{
    connect(window, &QQuickWindow::activeFocusItemChanged, this, &FocusReturn::_onFocusMoved);
    // Sent before the window's children and items go, while they can still
    // signal us.
    connect(window, &QObject::destroyed, this, &FocusReturn::_onWindowGone);
}

void FocusReturn::_onWindowGone()
{
    _window = nullptr;
    disconnect(_watch);
    _stopAwaiting();
}

void FocusReturn::_onFocusMoved()
{
    if (!_window)
        return;
    disconnect(_watch);
    QQuickItem *item = _window->activeFocusItem();
    const QPointer<QQuickItem> before = std::exchange(_previous, item);
    if (item && takenFromTyping(item, before) && usable(before)) {
        // At once, so that no key typed meanwhile lands on the row.
        const QVariant reason = before->property("focusReason");
        before->forceActiveFocus(reason.isValid() ? reason.value<Qt::FocusReason>()
                                                  : Qt::OtherFocusReason);
        return;
    }
    if (_fallen()) {
        _queueGiveBack();
        return;
    }
    _stopAwaiting();
    _watch = connect(item, &QQuickItem::visibleChanged, this, [this, item] {
        if (!item->isVisible())
            _queueGiveBack();
    });
    if (inPopup(item))
        return;
    _last = item;
    const QVariant reason = item->property("focusReason");
    _lastReason = reason.isValid() ? reason.value<Qt::FocusReason>() : Qt::OtherFocusReason;
}

bool FocusReturn::_fallen() const
{
    const QQuickItem *now = _window->activeFocusItem();
    if (!now || now == _window->contentItem() || !now->isVisible())
        return true;
    // A scope that keeps the focus to itself (the item that had it in there
    // went away) holds it for nothing; a menu or a dialog holds it for its
    // controls.
    return now->flags().testFlag(QQuickItem::ItemIsFocusScope) && !now->activeFocusOnTab() &&
           !inPopup(now);
}

void FocusReturn::_queueGiveBack()
{
    // An inactive window drops the focus too, and gets it back by itself.
    if (!_window || !_window->isActive() || _queued)
        return;
    _queued = true;
    QMetaObject::invokeMethod(this, &FocusReturn::_giveBack, Qt::QueuedConnection);
}

void FocusReturn::_giveBack()
{
    _queued = false;
    // Whatever took the focus meanwhile wins over the return.
    if (!_window || !_fallen())
        return;
    _stopAwaiting();
    if (_last && usable(_last)) {
        _last->forceActiveFocus(_lastReason);
        return;
    }
    _letGo();
    if (!_last)
        return;
    const auto comeBack = [this] {
        if (usable(_last) && _fallen()) {
            _stopAwaiting();
            _last->forceActiveFocus(_lastReason);
        }
    };
    _awaiting = {connect(_last, &QQuickItem::visibleChanged, this, comeBack),
                 connect(_last, &QQuickItem::enabledChanged, this, comeBack)};
}

void FocusReturn::_stopAwaiting()
{
    for (const QMetaObject::Connection &connection : std::as_const(_awaiting))
        disconnect(connection);
    _awaiting.clear();
}

void FocusReturn::_letGo()
{
    // Scope by scope, until the focus rests on something shown.
    QQuickItem *now = _window->activeFocusItem();
    while (now && now != _window->contentItem() && !now->isVisible()) {
        now->setFocus(false);
        QQuickItem *next = _window->activeFocusItem();
        if (next == now)
            return;
        now = next;
    }
}
