#pragma once

#include <QObject>
#include <QQmlEngine>

// The selected tab of the main shell, app-wide so the menu, deep links and discovery screens can
// switch tabs and the shell follows.
class ShellTabController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int index READ index NOTIFY changed)

public:
    static constexpr int tabCount = 5;

    explicit ShellTabController(QObject *parent = nullptr);
    static ShellTabController *create(QQmlEngine *engine, QJSEngine *);

    int index() const { return m_index; }
    // Stores any value (the shell clamps when it reads); announces only a change.
    Q_INVOKABLE void go(int index);

Q_SIGNALS:
    void changed();

private:
    int m_index = 0;
};

// QML's ShellTabController is the root's instance. Qt 6.4 default-constructs a singleton whose class has a default
// constructor, ignoring its create(); registering through this wrapper makes QML call create().
struct ShellTabControllerForeign
{
    Q_GADGET
    QML_FOREIGN(ShellTabController)
    QML_NAMED_ELEMENT(ShellTabController)
    QML_SINGLETON

public:
    static ShellTabController *create(QQmlEngine *engine, QJSEngine *js) { return ShellTabController::create(engine, js); }
};
