/*
 * Maps the button's kind to the role screen readers hear; a new kind is announced again while
 * accessibility is active.
 */
#include "ui/controls/role_button.h"

RoleButton::RoleButton(QQuickItem *parent)
    : QQuickAbstractButton(parent)
{
}

void RoleButton::setKind(Kind kind)
{
    if (kind == _kind)
        return;
    _kind = kind;
    // A reader that is on already hears the new role.
    if (QAccessible::isActive())
        accessibilityActiveChanged(true);
    emit kindChanged();
}

QAccessible::Role RoleButton::accessibleRole() const
{
    switch (_kind) {
    case Kind::RadioButton:
        return QAccessible::RadioButton;
    case Kind::PageTab:
        return QAccessible::PageTab;
    case Kind::CheckBox:
        // Falls through to the return below, which also answers any value outside the enum.
        break;
    }
    return QAccessible::CheckBox;
}
