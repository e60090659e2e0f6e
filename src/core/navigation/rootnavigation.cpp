#include "rootnavigation.h"

RootNavigation *RootNavigation::create(QQmlEngine *, QJSEngine *)
{
    static RootNavigation *instance = new RootNavigation;
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void RootNavigation::setStack(QQuickItem *stack)
{
    if (m_stack == stack)
        return;
    m_stack = stack;
    Q_EMIT stackChanged();
}

void RootNavigation::setMenu(QQuickItem *menu)
{
    if (m_menu == menu)
        return;
    m_menu = menu;
    Q_EMIT menuChanged();
}

void RootNavigation::openMenu(int section)
{
    if (m_menu)
        QMetaObject::invokeMethod(m_menu, "open", Q_ARG(QVariant, section));
}
