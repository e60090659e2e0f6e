#pragma once

#include <QList>
#include <QQuickItem>
#include <QString>

// Items of a window by object name. Pages, tabs and delegates hang in the visual tree, not always in
// the object tree, so the search follows child items.
namespace ItemSearch {

inline QList<QQuickItem *> findItems(QQuickItem *under, const QString &name)
{
    QList<QQuickItem *> found;
    if (!under)
        return found;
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

} // namespace ItemSearch
