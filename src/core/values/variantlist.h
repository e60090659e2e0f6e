#pragma once

#include <QList>
#include <QVariant>
#include <QVariantList>

// A list of values as QML reads it: each item in a QVariant of its own type.
template<typename T>
QVariantList toVariantList(const QList<T> &items)
{
    QVariantList list;
    list.reserve(items.size());
    for (const T &item : items)
        list.append(QVariant::fromValue(item));
    return list;
}
