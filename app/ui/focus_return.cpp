#include "ui/focus_return.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {
// Enough to reach past a menu and the dialog it opened.
constexpr qsizetype remembered = 16;

bool shown(const QQuickItem *item, const QQuickWindow *window)
{
    return item->window() == window && item->isVisible() && item->isEnabled();
}
} // namespace

FocusReturn::FocusReturn(QQuickWindow *window)
    : QObject(window)
    , _window(window)
{
    connect(window, &QQuickWindow::activeFocusItemChanged, this, &FocusReturn::_onFocusMoved);
}

void FocusReturn::_onFocusMoved()
{
    disconnect(_watch);
    QQuickItem *item = _window->activeFocusItem();
    if (!item || item == _window->contentItem()) {
        _queueGiveBack();
        return;
    }
    _recent.removeIf([item](const Holder &held) { return held.item == item; });
    const QVariant reason = item->property("focusReason");
    _recent.append(
        {item, reason.isValid() ? reason.value<Qt::FocusReason>() : Qt::OtherFocusReason});
    if (_recent.size() > remembered)
        _recent.removeFirst();
    _watch = connect(item, &QQuickItem::visibleChanged, this, [this, item] {
        if (!item->isVisible())
            _queueGiveBack();
    });
}

void FocusReturn::_queueGiveBack()
{
    // An inactive window drops the focus too, and gets it back by itself.
    if (!_window->isActive() || _queued)
        return;
    _queued = true;
    QMetaObject::invokeMethod(this, &FocusReturn::_giveBack, Qt::QueuedConnection);
}

void FocusReturn::_giveBack()
{
    _queued = false;
    // Whatever took the focus meanwhile wins over the return.
    QQuickItem *now = _window->activeFocusItem();
    if (now && now != _window->contentItem() && now->isVisible())
        return;
    for (qsizetype i = _recent.size() - 1; i >= 0; --i) {
        QQuickItem *item = _recent.at(i).item;
        if (item && shown(item, _window)) {
            item->forceActiveFocus(_recent.at(i).reason);
            return;
        }
    }
    // Let go, scope by scope, until the focus rests on something shown.
    while (now && now != _window->contentItem() && !now->isVisible()) {
        now->setFocus(false);
        QQuickItem *next = _window->activeFocusItem();
        if (next == now)
            return;
        now = next;
    }
}
