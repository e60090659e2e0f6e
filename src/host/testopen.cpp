/*
 * Drives one page open from an environment variable, for runs watched from outside the process.
 * The first shell frame starts it: the navigator opens the route, then a timer keeps trying a step
 * that finds the page's items by object name and invokes the method behind the button. A step
 * answers false while its page is not ready, which simply means another try; the outcome goes to
 * standard error.
 */
#include "testopen.h"

#include "core/navigation/navigator.h"
#include "mainwindow.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

constexpr int patienceMs = 30000;

QQuickItem *find(QQuickItem *item, const QString &name)
{
    // Accepts null, and skips a hidden item with everything below it, so a page that is loaded but
    // not shown is not found.
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = find(child, name))
            return found;
    return nullptr;
}

// Runs `step` every 100 ms until it answers true; says so, or that it failed after the patience.
void repeatUntil(QQuickWindow *window, const QString &what, std::function<bool(QQuickItem *)> step)
{
    auto *timer = new QTimer(window);
    // Shared with the lambda, so the clock outlives this function and lasts as long as the
    // connection.
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    timer->setInterval(100);
    // With the window as context and as the timer's parent, the polling ends when the window goes.
    QObject::connect(timer, &QTimer::timeout, window, [window, timer, since, what, step = std::move(step)] {
        if (step(window->contentItem())) {
            std::fprintf(stderr, "zelvane: test open %s\n", qPrintable(what));
            // Deleted later, not at once, because this runs inside the timer's own signal.
            timer->deleteLater();
        } else if (since->elapsed() > patienceMs) {
            // Reached only after a try that failed, so a step that succeeds just past the limit
            // still counts as opened.
            std::fputs("zelvane: test open failed\n", stderr);
            timer->deleteLater();
        }
    });
    timer->start();
}

// The sign-in screen's external page, as its "Continue with Google" button opens it (enabled once
// the session's restore is over).
bool pressExternalSignIn(QQuickItem *root)
{
    QQuickItem *login = find(root, QStringLiteral("loginScreen"));
    QQuickItem *button = login ? find(login, QStringLiteral("googleButton")) : nullptr;
    if (!button || !button->isEnabled())
        return false;
    // False when the method cannot be invoked, which leads to another try.
    return QMetaObject::invokeMethod(login, "openExternalSignIn");
}

// Buy Zelo's card `card`, as its Buy button starts the purchase once the packages have loaded.
bool pressBuy(QQuickItem *root, int card)
{
    QQuickItem *screen = find(root, QStringLiteral("buyZeloScreen"));
    QObject *model = screen ? screen->property("model").value<QObject *>() : nullptr;
    // The list must reach past the index: card 2 needs at least three cards.
    if (!model || model->property("loading").toBool() || model->property("cards").toList().size() <= card)
        return false;
    return QMetaObject::invokeMethod(model, "startBuy", Q_ARG(int, card));
}

} // namespace

namespace TestOpen {

void installIfAsked(MainWindow *window)
{
    if (!qEnvironmentVariableIsSet("ZELVANE_TEST_OPEN"))
        return;
    const QString asked = qEnvironmentVariable("ZELVANE_TEST_OPEN");
    QObject::connect(
        window, &MainWindow::firstShellFrame, window, [window, asked] {
            Navigator *navigator = Providers::get<Navigator>();
            if (!navigator) {
                std::fputs("zelvane: test open failed\n", stderr);
            } else if (asked == QLatin1String("external-sign-in")) {
                navigator->open(Routes::SignIn);
                repeatUntil(window, asked, pressExternalSignIn);
            } else if (asked.startsWith(QLatin1String("buy-zelo:"))) {
                // The prefix is 9 characters long, so "buy-zelo:2" gives card 2.
                const int card = asked.mid(9).toInt();
                navigator->open(Routes::BuyZelo);
                repeatUntil(window, asked, [card](QQuickItem *root) { return pressBuy(root, card); });
            } else {
                std::fputs("zelvane: test open failed\n", stderr);
            }
        },
        Qt::SingleShotConnection);
}

} // namespace TestOpen
