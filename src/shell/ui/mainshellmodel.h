#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include "core/navigation/shelltabcontroller.h"

// The main shell's logic: which tab shows (the controller's index clamped to the five tabs) and
// which tab pages exist. A page is made on its tab's first visit and kept for the rest of the run.
class MainShellModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ShellTabController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(int currentTab READ currentTab NOTIFY currentTabChanged)
    Q_PROPERTY(QList<int> visited READ visited NOTIFY visitedChanged)

public:
    explicit MainShellModel(QObject *parent = nullptr);

    ShellTabController *controller() const { return m_controller; }
    void setController(ShellTabController *controller);

    int currentTab() const;
    QList<int> visited() const { return m_visited; }
    Q_INVOKABLE bool isVisited(int tab) const { return m_visited.contains(tab); }

    // A tap on a tab button: the page is made at once, then the controller switches (which
    // announces nothing when the tab was already shown).
    Q_INVOKABLE void select(int tab);

    static int clampTab(int index);

Q_SIGNALS:
    void controllerChanged();
    void currentTabChanged();
    void visitedChanged();

private:
    void follow();
    void visit(int tab);

    QPointer<ShellTabController> m_controller;
    QList<int> m_visited{0};
    int m_shown = 0;
};
