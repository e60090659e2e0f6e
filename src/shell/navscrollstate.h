#pragma once

#include "core/registry/providers.h"

#include <QObject>
#include <QQmlEngine>

// Provided with the other app-wide objects for screens that coordinate scrolling with the
// navigation bars; it carries no data of its own.
class NavScrollState : public QObject, public ProvidedSingleton<NavScrollState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit NavScrollState(QObject *parent)
        : QObject(parent)
    {
    }
};
