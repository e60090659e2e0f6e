#pragma once

#include <QByteArray>
#include <QList>
#include <QQuickItem>
#include <QString>

// Items by objectName for tests that drive a whole window. Pages, tabs and delegates hang in the
// visual tree, not always in the object tree, so the search follows child items.
namespace QuickItems {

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

// The newest of that name: a page of a step before may still be on its way out.
inline QQuickItem *lastItem(QQuickItem *under, const QString &name)
{
    const QList<QQuickItem *> found = findItems(under, name);
    return found.isEmpty() ? nullptr : found.last();
}

// A StackView, or a QML type made from one (whose class name is its own, such as the app's navigator).
inline bool isPageStack(const QQuickItem *item)
{
    return item->inherits("QQuickStackView");
}

// Whether a page stack under `under` still moves its pages (it takes no clicks meanwhile).
inline bool stackBusy(QQuickItem *under)
{
    if (!under)
        return false;
    if (isPageStack(under) && under->property("busy").toBool())
        return true;
    for (QQuickItem *child : under->childItems())
        if (stackBusy(child))
            return true;
    return false;
}

// Whether the page stacks that hold `item` have stopped moving.
inline bool stacksAboveAtRest(const QQuickItem *item)
{
    for (const QQuickItem *above = item ? item->parentItem() : nullptr; above; above = above->parentItem())
        if (isPageStack(above) && above->property("busy").toBool())
            return false;
    return true;
}

} // namespace QuickItems
