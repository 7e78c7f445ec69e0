#include "ui/controls/accessible_item_state.h"

#include <QAccessible>
#include <QQuickItem>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>

namespace {

class AccessibleItem : public QAccessibleQuickItem {
public:
    using QAccessibleQuickItem::QAccessibleQuickItem;

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleQuickItem::state();
        if (!item()->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        return state;
    }
};

// Factories installed later are asked first, so this one answers before Qt
// Quick's own, for the same items: those with an Accessible attached object.
QAccessibleInterface *accessibleItem(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    // A page keeps the interface Qt's controls give it.
    if (!item || !QQuickItemPrivate::get(item)->isAccessible || item->inherits("QQuickPage"))
        return nullptr;
    QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
        QAccessible::State changed;
        changed.disabled = true;
        QAccessibleStateChangeEvent event(item, changed);
        QAccessible::updateAccessibility(&event);
    });
    return new AccessibleItem(item);
}

} // namespace

void installAccessibleItemStates()
{
    QAccessible::installFactory(&accessibleItem);
}
