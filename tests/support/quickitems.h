#pragma once

#include <QList>
#include <QQuickItem>
#include <QString>

// Items by objectName for tests that drive a whole window. Pages, tabs and delegates hang in the
// visual tree, not always in the object tree.
namespace QuickItems {

inline QList<QQuickItem *> findItems(QQuickItem *under, const QString &name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : under->childItems()) {
        if (child->objectName() == name)
            found << child;
        found << findItems(child, name);
    }
    return found;
}

inline QQuickItem *findItem(QQuickItem *under, const QString &name)
{
    const QList<QQuickItem *> found = findItems(under, name);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace QuickItems
