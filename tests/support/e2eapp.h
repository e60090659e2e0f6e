#pragma once

#include "support/devserviceprocess.h"
#include "support/quickitems.h"
#include "support/testenv.h"

#include <QPointF>
#include <QQuickView>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The real app in a window of its own against a dev service of its own, for the end-to-end tests:
// the service on free ports, a clean test world pointed at it (site and chat), this build's release
// notes counted as read, a 1280x800 window past its splash, optionally signed in; and everything taken
// down again in the right order. The start-up steps return false with the reason as a warning, so a
// test says QVERIFY(app.startApp()). From the service's start to the fixture's stop, a QML warning from
// one of the app's own files that tells of a fault (a TypeError or other script error, a binding loop, a
// value that could not be assigned, a popup with no window) fails the test function it came in.
class E2eApp
{
public:
    // How long a loaded machine may take to show a page, answer a request or lay out a list (ms).
    // Only a failing wait runs it out, so it is generous.
    static constexpr int patience = 20000;

    E2eApp() = default;
    ~E2eApp();
    E2eApp(const E2eApp &) = delete;
    E2eApp &operator=(const E2eApp &) = delete;

    struct Start
    {
        // Set-up between the app's start and its window's showing (time-outs, factories, channels).
        std::function<void()> beforeShow{};
        // Makes the window the active one (keys go to it).
        bool activate = false;
        // Waits for the splash to end; false returns as soon as the window is exposed.
        bool pastSplash = true;
    };

    // Starts the dev service with `arguments` (beyond its ports, the seed 7 unless given, and quiet)
    // and the test world. `changelogSeen` false leaves this build's release notes unread.
    bool startService(const QStringList &arguments = {}, bool changelogSeen = true);
    // Starts the app in the window (see Start).
    bool startApp(const Start &how);
    bool startApp() { return startApp(Start{}); }
    // Both of the above; with a user name, signs in as well.
    bool start(const QStringList &arguments = {}, const QString &user = {}, const QString &password = {});
    bool signIn(const QString &user, const QString &password);
    // The window, the app, the test world, then the service.
    void stop();

    QQuickItem *root() const { return view ? view->rootObject() : nullptr; }
    QQuickItem *content() const { return view ? view->contentItem() : nullptr; }

    // The newest item of that name once the page stacks holding it have stopped moving; null after
    // `patience` without one.
    QQuickItem *waitForItem(const QString &name, int timeoutMs = patience) const;
    // Waits until nothing in the window is moving pages.
    bool waitForStacksAtRest(int timeoutMs = patience) const;
    // The page stacks at rest and the next frame drawn: what was just laid out is on screen.
    bool settle() const;
    // Once settled, saves the window as it shows to the screenshots folder as e2e_<name>.png.
    bool shoot(const QString &name) const;
    // One look of the screenshots: the window `width` wide (false when the root never takes the width),
    // then the language and the theme mode switched at once.
    bool showLook(bool persian, bool dark, int width) const;
    // A real click at `at` in the item (its centre when not given), once the item is shown, laid out
    // and not in a page stack that is still moving.
    bool click(QQuickItem *item, QPointF at = QPointF(-1, -1), int timeoutMs = patience) const;
    // The first shown item of that name in the window, popups included; waits for one (null after
    // `timeoutMs`), then clicks it as above.
    QQuickItem *shownItem(const QString &name) const;
    bool clickShown(const QString &name, int timeoutMs = patience) const;
    // Clicks the shown item of that name until `done` holds, up to three times: a press that comes
    // while a loaded machine still settles the page can be lost, as a user's would be.
    bool clickShownUntil(const QString &name, const std::function<bool()> &done, int timeoutMs = patience) const;
    // Back to the shell's tabs with every pushed page gone, so that a case that failed half-way
    // leaves nothing over the next one.
    void backToShell() const;
    // Whether a click on `item` would reach it now.
    static bool clickable(const QQuickItem *item);
    // Whether `message` is a QML warning of the app's own code that tells of a fault.
    static bool isOwnQmlFault(const QString &message);

    DevServiceProcess service;
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<QQuickView> view;
};
