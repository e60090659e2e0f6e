#pragma once

#include "core/registry/providers.h"

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

// What the app view shares with every screen: the root navigation stack and the side menu (items of
// the view, held as plain objects so that the core stays free of Qt Quick), and the pages by route.
// Each feature registers its own pages; a screen opens another feature's page by its route, never by
// making it.
class RootNavigation : public QObject, public ProvidedSingleton<RootNavigation>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject *stack READ stack WRITE setStack NOTIFY stackChanged)
    Q_PROPERTY(QObject *menu READ menu WRITE setMenu NOTIFY menuChanged)

public:
    explicit RootNavigation(QObject *parent) : QObject(parent) {}

    QObject *stack() const { return m_stack; }
    void setStack(QObject *stack);
    QObject *menu() const { return m_menu; }
    void setMenu(QObject *menu);

    // Opens the side menu marking `section` (GlassMenu::Section; None marks the shell's tab).
    Q_INVOKABLE void openMenu(int section);

    // Makes `page` (a QML file) the page of `route`; the first registration of a route stays.
    static bool registerPage(const QString &route, const QUrl &page);
    static QUrl pageOf(const QString &route);
    // Pushes the page of `route` onto the stack, with `properties` set on it. Returns false if the
    // route is unknown or there is no stack yet.
    Q_INVOKABLE bool openPage(const QString &route, const QJSValue &properties = QJSValue());

Q_SIGNALS:
    void stackChanged();
    void menuChanged();

private:
    QPointer<QObject> m_stack;
    QPointer<QObject> m_menu;
};
