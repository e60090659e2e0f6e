/*
 * Keeps the selected tab index and signals changes to it, while QML is handed the instance
 * provided through the app root.
 */
#include "shelltabcontroller.h"

#include "shell/ui/zelvaneapp.h"

ShellTabController::ShellTabController(QObject *parent)
    : QObject(parent)
{
}

ShellTabController *ShellTabController::create(QQmlEngine *engine, QJSEngine *)
{
    return ZelvaneApp::provideToQml<ShellTabController>(engine);
}

void ShellTabController::go(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    Q_EMIT changed();
}
