#pragma once

#include <QQuickItem>
#include <QString>

// The first item below root, root included, with the object name; with
// shownOnly, the first such item that is visible.
inline QQuickItem *findItem(QQuickItem *root, const QString &name, bool shownOnly = false)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name && (!shownOnly || root->isVisible()))
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name, shownOnly))
            return found;
    }
    return nullptr;
}
