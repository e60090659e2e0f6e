#pragma once

#include <QObject>
#include <QQmlEngine>

// Provided with the other app-wide objects for screens that coordinate scrolling with the
// navigation bars; it carries no data of its own.
class NavScrollState : public QObject
{
    Q_OBJECT

public:
    explicit NavScrollState(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    static NavScrollState *create(QQmlEngine *engine, QJSEngine *);
};

// QML's NavScrollState is the root's instance. Qt 6.4 default-constructs a singleton whose class has a default
// constructor, ignoring its create(); registering through this wrapper makes QML call create().
struct NavScrollStateForeign
{
    Q_GADGET
    QML_FOREIGN(NavScrollState)
    QML_NAMED_ELEMENT(NavScrollState)
    QML_SINGLETON

public:
    static NavScrollState *create(QQmlEngine *engine, QJSEngine *js) { return NavScrollState::create(engine, js); }
};
