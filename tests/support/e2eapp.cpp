/*
 * Runs the whole app in a window against a dev service in a child process, and gives tests the
 * means to find, click and photograph its items. The service comes first, since its ports go into
 * the app's settings; then the window, then signing in; stop() takes it all down. Helpers wait by
 * running the event loop and report a timeout as false or null, leaving the verdict to the test.
 * QML faults are the exception: a message handler fails the running test itself.
 */
#include "support/e2eapp.h"

#include "appversion.h"
#include "core/config/appconfig.h"
#include "core/navigation/navigator.h"
#include "core/registry/providers.h"
#include "core/settings/localestate.h"
#include "core/settings/themestate.h"
#include "core/storage/preferences.h"
#include "session/authstate.h"
#include "shell/ui/appmain.h"
#include "shell/ui/zelvaneapp.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {
// The code of this build's release notes: counted as read, no changelog over the pages.
constexpr int thisBuildsNotes = ZELVANE_BUILD_NUMBER;

// Kept at file level because a Qt message handler is a plain function and carries no object.
QtMessageHandler previousHandler = nullptr;
bool watching = false;

// Every message goes on to the handler before (the test's log); a fault of our QML also fails the test
// function that is running. Faults come on the GUI thread, where the engine runs.
void watchMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return;
    if (!E2eApp::isOwnQmlFault(message))
        return;
    // Outside a test function there is nothing to fail, and a message from another thread is only
    // passed on.
    if (QTest::currentTestFunction() && QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread())
        QTest::qFail(qPrintable(QStringLiteral("a QML warning of the app: ") + message), __FILE__, __LINE__);
}

void startWatching()
{
    // Installing twice would make the handler its own predecessor, and the next message would
    // recurse without end.
    if (watching)
        return;
    watching = true;
    previousHandler = qInstallMessageHandler(watchMessages);
}

void stopWatching()
{
    if (!watching)
        return;
    watching = false;
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}
} // namespace

bool E2eApp::isOwnQmlFault(const QString &message)
{
    // The app's modules load from the resources under this prefix.
    if (!message.contains(QLatin1String("qrc:/qt/qml/Zelvane")))
        return false;
    static const QRegularExpression fault(QStringLiteral(
        "\\b(TypeError|ReferenceError|RangeError|SyntaxError|URIError|EvalError)\\b"
        "|Binding loop detected|Unable to assign|cannot find any window to open popup in"));
    return fault.match(message).hasMatch();
}

E2eApp::~E2eApp()
{
    stop();
}

bool E2eApp::startService(const QStringList &arguments, bool changelogSeen)
{
    startWatching();
    QStringList all = arguments;
    if (!all.contains(QStringLiteral("--seed")))
        all << QStringLiteral("--seed") << QStringLiteral("7");
    if (!service.start(QStringLiteral(ZV_DEVSERVICE), all)) {
        qWarning("the dev service did not come up (%s)", qPrintable(all.join(QLatin1Char(' '))));
        return false;
    }
    // Only now is the address known: the service picks its free port as it starts.
    env = std::make_unique<TestEnv>(service.siteUrl);
    // The app's default chat address is a fixed port that another service on this machine may hold.
    AppConfig::setChatUrl(service.chatUrl);
    if (changelogSeen)
        Preferences::instance().setInt(QStringLiteral("zv_changelog_seen_code"), thisBuildsNotes);
    // Saving an image does not create its directory, so shoot() needs it made beforehand.
    QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));
    return true;
}

bool E2eApp::startApp(const Start &how)
{
    view = std::make_unique<QQuickView>();
    // The root item follows the window's size; showLook() relies on this when it waits for the new
    // width.
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(1280, 800);
    // Finishes before the window is shown, so beforeShow finds the app set up but nothing on
    // screen yet.
    runSync(zelvane::appMain(view.get()));
    if (how.beforeShow)
        how.beforeShow();
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get(), patience)) {
        qWarning("the window was not exposed");
        return false;
    }
    if (how.activate) {
        view->requestActivate();
        if (!QTest::qWaitForWindowActive(view.get(), patience)) {
            qWarning("the window did not become active");
            return false;
        }
    }
    if (how.pastSplash && !QTest::qWaitFor([] { return ZelvaneApp::instance() && ZelvaneApp::instance()->splashDone(); }, patience)) {
        qWarning("the splash did not end");
        return false;
    }
    return true;
}

bool E2eApp::start(const QStringList &arguments, const QString &user, const QString &password)
{
    // Each step runs only if the one before succeeded; an empty user leaves the app signed out.
    return startService(arguments) && startApp() && (user.isEmpty() || signIn(user, password));
}

bool E2eApp::signIn(const QString &user, const QString &password)
{
    if (runSync(Providers::get<AuthState>()->login(user, password)))
        return true;
    qWarning("signing in as %s failed", qPrintable(user));
    return false;
}

void E2eApp::stop()
{
    // As the program ends: the window's contents while its engine stands, then the window, then what
    // was left to be deleted later, all before the application object goes.
    if (view)
        zelvane::appEnd(view.get());
    view.reset();
    delete ZelvaneApp::instance();
    // Carries out pending deleteLater() calls now, without waiting for a return to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    env.reset();
    service.stop();
    // Last, so that faults raised during the teardown are still seen.
    stopWatching();
}

QQuickItem *E2eApp::waitForItem(const QString &name, int timeoutMs) const
{
    QQuickItem *found = nullptr;
    const bool ready = QTest::qWaitFor([&] {
        // Looked up anew on each poll, as pages may come and go while waiting. An item found on a
        // stack still moving does not count.
        found = QuickItems::lastItem(root(), name);
        return found && QuickItems::stacksAboveAtRest(found);
    },
                                       timeoutMs);
    return ready ? found : nullptr;
}

bool E2eApp::showLook(bool persian, bool dark, int width) const
{
    view->resize(width, 800);
    const bool sized = QTest::qWaitFor([this, width] { return view->rootObject()->width() == qreal(width); }, patience);
    Providers::get<LocaleState>()->setPersianNow(persian);
    Providers::get<ThemeState>()->setModeNow(dark ? ThemeState::Mode::Dark : ThemeState::Mode::Light);
    // Tells only whether the width was reached; language and theme are set either way.
    return sized;
}

bool E2eApp::waitForStacksAtRest(int timeoutMs) const
{
    return QTest::qWaitFor([this] { return !QuickItems::stackBusy(content()); }, timeoutMs);
}

bool E2eApp::settle() const
{
    if (!waitForStacksAtRest())
        return false;
    QSignalSpy swapped(view.get(), &QQuickWindow::frameSwapped);
    view->rootObject()->update();
    // A frame that does not come within a second is no failure; only stacks that stay busy are.
    swapped.wait(1000);
    return true;
}

bool E2eApp::shoot(const QString &name) const
{
    return settle() && view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_%1.png").arg(name));
}

bool E2eApp::clickable(const QQuickItem *item)
{
    if (!item || !item->isVisible() || !item->isEnabled() || item->width() <= 0 || item->height() <= 0 || !item->window())
        return false;
    // Visibility and enabled state already take the parents into account, but opacity does not: an
    // item at 1 inside a parent at 0 cannot be seen.
    for (const QQuickItem *above = item; above; above = above->parentItem())
        if (above->opacity() <= 0)
            return false;
    return QuickItems::stacksAboveAtRest(item);
}

bool E2eApp::click(QQuickItem *target, QPointF at, int timeoutMs) const
{
    // Waiting runs the event loop, which may delete the item; the guarded pointer then turns null
    // and the wait fails cleanly.
    const QPointer<QQuickItem> item(target);
    if (!item || !QTest::qWaitFor([item] { return clickable(item); }, timeoutMs)) {
        qWarning("%s is not there to click", item ? qPrintable(item->objectName()) : "(nothing)");
        return false;
    }
    // A negative coordinate stands for the centre: (-1, -1) on a 120 by 40 item clicks at (60,
    // 20).
    if (at.x() < 0 || at.y() < 0)
        at = QPointF(item->width() / 2, item->height() / 2);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, item->mapToScene(at).toPoint());
    return true;
}

QQuickItem *E2eApp::shownItem(const QString &name) const
{
    // Several pages may hold an item of this name; the first visible one is taken.
    for (QQuickItem *item : QuickItems::findItems(content(), name))
        if (item->isVisible())
            return item;
    return nullptr;
}

bool E2eApp::clickShown(const QString &name, int timeoutMs) const
{
    // One time limit covers both waits: if finding the item takes 2 of 5 seconds, click() gets the
    // remaining 3.
    QDeadlineTimer deadline(timeoutMs);
    QQuickItem *item = nullptr;
    if (!QTest::qWaitFor([&] { return (item = shownItem(name)) && clickable(item); }, timeoutMs)) {
        qWarning("%s is not there to click", qPrintable(name));
        return false;
    }
    return click(item, QPointF(-1, -1), int(deadline.remainingTime()));
}

bool E2eApp::clickShownUntil(const QString &name, const std::function<bool()> &done, int timeoutMs) const
{
    for (int tries = 0; tries < 3; ++tries) {
        if (!clickShown(name, timeoutMs))
            return false;
        // The first two tries get 3 seconds each, the last the full timeout. A slow effect can
        // thus bring a second click, so the target must bear being clicked again.
        if (QTest::qWaitFor(done, tries < 2 ? 3000 : timeoutMs))
            return true;
        qInfo("a click on %s did not take; again", qPrintable(name));
    }
    return false;
}

void E2eApp::backToShell() const
{
    if (!ZelvaneApp::instance())
        return;
    Providers::get<Navigator>()->popToShell();
    waitForStacksAtRest();
}
