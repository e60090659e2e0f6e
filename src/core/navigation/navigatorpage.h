#pragma once

#include <QObject>
#include <QtQmlIntegration>

// What a page learns from the navigator, attached to it: NavigatorPage.isTop is true while it is
// the page the user sees on top of the app view (false from the moment it starts to close or
// another page covers it).
//   Timer { running: page.NavigatorPage.isTop; ... }
class NavigatorPage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("attached to pages only")
    QML_ATTACHED(NavigatorPage)
    Q_PROPERTY(bool isTop READ isTop NOTIFY isTopChanged)

public:
    explicit NavigatorPage(QObject *page);

    static NavigatorPage *qmlAttachedProperties(QObject *page) { return new NavigatorPage(page); }
    // The one attached to `page`, made when missing; null for no page.
    static NavigatorPage *of(QObject *page);

    bool isTop() const { return m_isTop; }
    void setTop(bool top);

Q_SIGNALS:
    void isTopChanged();

private:
    bool m_isTop = false;
};
