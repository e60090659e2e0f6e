#include "navigatorpage.h"

#include <QQmlEngine>

NavigatorPage::NavigatorPage(QObject *page)
    : QObject(page)
{
}

NavigatorPage *NavigatorPage::of(QObject *page)
{
    // The function QML registers for the type, so QML and C++ find the same object; not looked up
    // through the type registry, which a test without an engine doesn't fill.
    static const QQmlAttachedPropertiesFunc attach = QQmlPrivate::attachedPropertiesFunc<NavigatorPage>();
    return page ? qobject_cast<NavigatorPage *>(qmlAttachedPropertiesObject(page, attach, true)) : nullptr;
}

void NavigatorPage::setTop(bool top)
{
    if (m_isTop == top)
        return;
    m_isTop = top;
    Q_EMIT isTopChanged();
}
