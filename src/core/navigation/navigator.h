#pragma once

#include "core/navigation/routes.h"
#include "core/registry/providers.h"

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>
#include <functional>

// Where the app goes next, by route. Features register their pages; screens ask for a route with its
// arguments; the app view carries out the requests this emits on its page stack and side menu, and
// reports back how many pages it shows over the shell.
class Navigator : public QObject, public ProvidedSingleton<Navigator>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Pages shown over the shell, as the app view reports them.
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(bool pageOverShell READ pageOverShell NOTIFY depthChanged)

public:
    explicit Navigator(QObject *parent);

    // `page` is the QML file shown for `route`; a later registration of the same route replaces it.
    void registerPage(Routes::Route route, const QUrl &page);
    QUrl pageFor(Routes::Route route) const { return m_pages.value(route); }
    // Runs `hook` with the arguments of every opening of `route`, before its page is asked for.
    void onOpening(Routes::Route route, std::function<void(const QVariantMap &)> hook);

    // Opens `route` (a Routes::Route) with its arguments; false, and logged, for a route without a page.
    Q_INVOKABLE bool open(int route, const QVariantMap &arguments = {});
    // Closes the top page; false when only the shell is shown.
    Q_INVOKABLE bool back();
    Q_INVOKABLE void popToShell();
    // `section` is a GlassMenu section.
    Q_INVOKABLE void openMenu(int section);
    Q_INVOKABLE void closeMenu();

    int depth() const { return m_depth; }
    bool pageOverShell() const { return m_depth > 0; }
    // The app view's report of the pages it shows over the shell.
    Q_INVOKABLE void setDepth(int depth);

Q_SIGNALS:
    void depthChanged();
    // Requests for the app view: show `page` with `properties` set on it, close the top page, close
    // every page, open or close the side menu.
    void pushRequested(const QUrl &page, const QVariantMap &properties);
    void backRequested();
    void popToShellRequested();
    void menuOpenRequested(int section);
    void menuCloseRequested();
    // For the shell's tab controller.
    void tabRequested(int index);

private:
    QHash<int, QUrl> m_pages;
    QHash<int, std::function<void(const QVariantMap &)>> m_openingHooks;
    int m_depth = 0;
};
