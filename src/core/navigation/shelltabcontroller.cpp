/*
 * Holds the tab index, stored before changed() so listeners read the new one.
 */
#include "shelltabcontroller.h"

ShellTabController::ShellTabController(QObject *parent)
    : QObject(parent)
{
}

void ShellTabController::go(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    Q_EMIT changed();
}
