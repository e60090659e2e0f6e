/*
 * Derives the shown tab from the shared controller's index and records a tab's first visit before
 * the change of tab is announced.
 */
#include "mainshellmodel.h"

#include "core/navigation/shelltabcontroller.h"

#include <algorithm>

MainShellModel::MainShellModel(QObject *parent)
    : QObject(parent)
{
}

int MainShellModel::clampTab(int index)
{
    // With five tabs, 7 gives 4 and -1 gives 0.
    return std::clamp(index, 0, ShellTabController::tabCount - 1);
}

void MainShellModel::setController(ShellTabController *controller)
{
    if (m_controller == controller)
        return;
    // Without this the replaced controller would still trigger follow().
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (m_controller)
        connect(m_controller, &ShellTabController::changed, this, &MainShellModel::follow);
    Q_EMIT controllerChanged();
    // The new controller may already be on another tab, which would otherwise go unnoticed until
    // its next change.
    follow();
}

int MainShellModel::currentTab() const
{
    return m_controller ? clampTab(m_controller->index()) : 0;
}

void MainShellModel::visit(int tab)
{
    if (m_visited.contains(tab))
        return;
    m_visited << tab;
    Q_EMIT visitedChanged();
}

void MainShellModel::follow()
{
    const int tab = currentTab();
    visit(tab);
    // An index going from 4 to 7 clamps to 4 both times, so nothing is announced.
    if (tab != m_shown) {
        m_shown = tab;
        Q_EMIT currentTabChanged();
    }
}

void MainShellModel::select(int tab)
{
    visit(clampTab(tab));
    if (m_controller)
        m_controller->go(tab);
}
