#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

// What the app view shares with every screen: the root navigation stack and the side menu.
class RootNavigation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *stack READ stack WRITE setStack NOTIFY stackChanged)
    Q_PROPERTY(QQuickItem *menu READ menu WRITE setMenu NOTIFY menuChanged)

public:
    using QObject::QObject;
    static RootNavigation *create(QQmlEngine *, QJSEngine *);

    QQuickItem *stack() const { return m_stack; }
    void setStack(QQuickItem *stack);
    QQuickItem *menu() const { return m_menu; }
    void setMenu(QQuickItem *menu);

    // Opens the side menu marking `section` (GlassMenu::Section; None marks the shell's tab).
    Q_INVOKABLE void openMenu(int section);

Q_SIGNALS:
    void stackChanged();
    void menuChanged();

private:
    QPointer<QQuickItem> m_stack;
    QPointer<QQuickItem> m_menu;
};

// QML's RootNavigation is the root's instance. Qt 6.4 default-constructs a singleton whose class has a default
// constructor, ignoring its create(); registering through this wrapper makes QML call create().
struct RootNavigationForeign
{
    Q_GADGET
    QML_FOREIGN(RootNavigation)
    QML_NAMED_ELEMENT(RootNavigation)
    QML_SINGLETON

public:
    static RootNavigation *create(QQmlEngine *engine, QJSEngine *js) { return RootNavigation::create(engine, js); }
};
