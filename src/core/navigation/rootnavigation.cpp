/*
 * Opens pages by route name. Registrations fill one static table shared by the whole process;
 * openPage() looks the route up there, then calls push() on the stack through that stack's own QML
 * engine. An unknown route or a missing stack ends the call before anything is pushed.
 */
#include "rootnavigation.h"

#include <QJSEngine>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcNavigation, "zelvane.navigation")

QHash<QString, QUrl> &pages()
{
    // Built on first use, so a registration made during static initialisation already finds it.
    static QHash<QString, QUrl> byRoute;
    return byRoute;
}
} // namespace

void RootNavigation::setStack(QObject *stack)
{
    if (m_stack == stack)
        return;
    m_stack = stack;
    Q_EMIT stackChanged();
}

void RootNavigation::setMenu(QObject *menu)
{
    if (m_menu == menu)
        return;
    m_menu = menu;
    Q_EMIT menuChanged();
}

void RootNavigation::openMenu(int section)
{
    // Null again once the menu is destroyed; the request is then dropped, not kept.
    if (m_menu)
        QMetaObject::invokeMethod(m_menu, "open", Q_ARG(QVariant, section));
}

bool RootNavigation::registerPage(const QString &route, const QUrl &page)
{
    if (route.isEmpty() || !page.isValid() || pages().contains(route))
        return false;
    pages().insert(route, page);
    return true;
}

QUrl RootNavigation::pageOf(const QString &route)
{
    return pages().value(route);
}

bool RootNavigation::openPage(const QString &route, const QJSValue &properties)
{
    const QUrl page = pageOf(route);
    if (page.isEmpty()) {
        qCWarning(lcNavigation) << "no page for route" << route;
        return false;
    }
    QJSEngine *engine = m_stack ? qjsEngine(m_stack) : nullptr;
    if (!engine)
        return false;
    // The stack is a QML StackView; its push() takes a page's address and its properties.
    QJSValue stack = engine->newQObject(m_stack);
    QJSValueList arguments{QJSValue(page.toString())};
    // The default argument is undefined, not an object, so push() then gets the address alone.
    if (properties.isObject())
        arguments << properties;
    const QJSValue pushed = stack.property(QStringLiteral("push")).callWithInstance(stack, arguments);
    // A throw inside push() arrives as an error value, not as a C++ exception.
    if (pushed.isError()) {
        qCWarning(lcNavigation) << "could not open" << route << pushed.toString();
        return false;
    }
    return true;
}
