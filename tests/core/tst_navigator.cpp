// The Navigator on its own: pages registered per route, the requests it emits for the app view, what it
// refuses, and how the view's reported depth decides what back does; then, over a stand-in for the
// app view, what a page answers its opener, closing a page wherever it is, and the notice a closing
// page leaves for the next.
#include "core/async/lateguard.h"
#include "core/navigation/navigator.h"
#include "core/navigation/navigatorpage.h"
#include "live/ui/livepages.h"
#include "session/ui/sessionpages.h"
#include "support/fakeclock.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// Carries out the navigator's requests on a list of page objects and reports back as the app view
// does: the item made for each opening, the item on top, the pages over the shell. Pages taken off
// go with deleteLater, as the stack's own do once their transition is over.
class FakeView : public QObject
{
public:
    explicit FakeView(Navigator &navigator)
        : m_navigator(navigator)
    {
        connect(&navigator, &Navigator::pushRequested, this, [this](const QUrl &url, const QVariantMap &, int token) {
            auto *page = new QObject(this);
            page->setObjectName(url.fileName());
            pages.append(page);
            m_navigator.pageMade(token, page);
            report();
        });
        connect(&navigator, &Navigator::backRequested, this, [this] {
            if (!pages.isEmpty())
                takeOff(pages.size() - 1);
        });
        connect(&navigator, &Navigator::popToShellRequested, this, [this] {
            while (!pages.isEmpty())
                takeOff(pages.size() - 1);
        });
        connect(&navigator, &Navigator::closeRequested, this, [this](QObject *page) {
            const qsizetype at = pages.indexOf(page);
            if (at >= 0)
                takeOff(at);
        });
        report();
    }

    QObject *top() { return pages.isEmpty() ? &shell : pages.last().data(); }
    QStringList names() const
    {
        QStringList shown;
        for (const auto &page : pages)
            shown << page->objectName();
        return shown;
    }

    QObject shell;
    QList<QPointer<QObject>> pages; // over the shell, the top one last

private:
    void takeOff(qsizetype at)
    {
        pages.takeAt(at)->deleteLater();
        report();
    }
    void report()
    {
        m_navigator.setDepth(int(pages.size()));
        m_navigator.setTopPage(top());
    }

    Navigator &m_navigator;
};

// What an opening for a result has heard so far.
struct Heard
{
    bool done = false;
    PageAnswer answer;
};

QCoro::Task<> hear(QCoro::Task<PageAnswer> answering, std::shared_ptr<Heard> heard)
{
    heard->answer = co_await std::move(answering);
    heard->done = true;
}

// Lets the event loop's queued work run: answers reach their openers, pages taken off are deleted.
void settle()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
    }
}

bool isTop(QObject *page)
{
    return NavigatorPage::of(page)->isTop();
}

// An opener that goes before the answer comes: the answer must not reach it.
class Opener : public QObject
{
public:
    QCoro::Task<> ask(Navigator &navigator)
    {
        const LateGuard guard(this);
        const PageAnswer answer = co_await navigator.openForResult(Routes::Search);
        if (!guard)
            co_return;
        heard = answer;
    }
    PageAnswer heard;
};

} // namespace

class TestNavigator : public QObject
{
    Q_OBJECT

    // A navigator with three pages to open and a view over it.
    struct World
    {
        FakeClock clock;
        Navigator navigator{nullptr, clock.factory()};
        FakeView view{navigator};
        World()
        {
            navigator.registerPage(Routes::Search, QUrl("qrc:/pages/Search.qml"));
            navigator.registerPage(Routes::Category, QUrl("qrc:/pages/Category.qml"));
            navigator.registerPage(Routes::About, QUrl("qrc:/pages/About.qml"));
        }
        std::shared_ptr<Heard> ask(int route, int *token = nullptr)
        {
            auto heard = std::make_shared<Heard>();
            hear(navigator.openForResult(route, {}, token), heard);
            return heard;
        }
    };

private Q_SLOTS:
    void featuresRegisterTheirPages()
    {
        Navigator navigator(nullptr);
        registerLivePages(navigator);
        registerSessionPages(navigator);
        QCOMPARE(navigator.pageFor(Routes::Live), QUrl("qrc:/qt/qml/Zelvane/Live/LiveScreen.qml"));
        QCOMPARE(navigator.pageFor(Routes::SignIn), QUrl("qrc:/qt/qml/Zelvane/Session/LoginScreen.qml"));
        // Every page file is in the app's resources.
        for (const auto route : {Routes::Live, Routes::SignIn}) {
            const QUrl page = navigator.pageFor(route);
            QVERIFY2(QFile::exists(QLatin1Char(':') + page.path()), qPrintable(page.toString()));
        }
    }

    void openEmitsThePageWithItsArguments()
    {
        Navigator navigator(nullptr);
        const QUrl page("qrc:/pages/Live.qml");
        navigator.registerPage(Routes::Live, page);
        QSignalSpy pushes(&navigator, &Navigator::pushRequested);
        const QVariantMap arguments{{"preview", QVariant::fromValue(QStringLiteral("sara"))}, {"muted", true}};

        QVERIFY(navigator.open(Routes::Live, arguments));
        QCOMPARE(pushes.size(), 1);
        QCOMPARE(pushes[0][0].toUrl(), page);
        QCOMPARE(pushes[0][1].toMap(), arguments);

        // Without arguments the page opens with none.
        QVERIFY(navigator.open(Routes::Live));
        QCOMPARE(pushes[1][1].toMap(), QVariantMap());

        // A later registration replaces the page.
        navigator.registerPage(Routes::Live, QUrl("qrc:/pages/Other.qml"));
        QVERIFY(navigator.open(Routes::Live));
        QCOMPARE(pushes[2][0].toUrl(), QUrl("qrc:/pages/Other.qml"));
    }

    // A route's opening hook sees the opening's arguments before the page is asked for; other routes
    // do not run it.
    void anOpeningHookRunsBeforeItsPage()
    {
        Navigator navigator(nullptr);
        navigator.registerPage(Routes::Live, QUrl("qrc:/pages/Live.qml"));
        navigator.registerPage(Routes::Search, QUrl("qrc:/pages/Search.qml"));
        QSignalSpy pushes(&navigator, &Navigator::pushRequested);
        QList<std::pair<QVariantMap, qsizetype>> seen;
        navigator.onOpening(Routes::Live, [&](const QVariantMap &arguments) { seen.append({arguments, pushes.size()}); });

        QVERIFY(navigator.open(Routes::Search, {{"initialQuery", "x"}}));
        QVERIFY(seen.isEmpty());
        QVERIFY(navigator.open(Routes::Live, {{"preview", "sara"}}));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].first, (QVariantMap{{"preview", "sara"}}));
        QCOMPARE(seen[0].second, 1); // the search page's push only
        QCOMPARE(pushes.size(), 2);
    }

    void unknownRouteIsRefused_data()
    {
        QTest::addColumn<int>("route");
        QTest::addRow("none") << int(Routes::None);
        QTest::addRow("known but without a page") << int(Routes::SignIn);
        QTest::addRow("out of range") << 999;
        QTest::addRow("negative") << -1;
    }

    void unknownRouteIsRefused()
    {
        QFETCH(int, route);
        Navigator navigator(nullptr);
        navigator.registerPage(Routes::Live, QUrl("qrc:/pages/Live.qml"));
        navigator.setDepth(1);
        QSignalSpy pushes(&navigator, &Navigator::pushRequested);
        QSignalSpy backs(&navigator, &Navigator::backRequested);
        QSignalSpy toShell(&navigator, &Navigator::popToShellRequested);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^no page for route"));

        QVERIFY(!navigator.open(route, {{"from", "chat"}}));
        QCOMPARE(pushes.size(), 0);
        QCOMPARE(backs.size(), 0);
        QCOMPARE(toShell.size(), 0);
    }

    void backAndPopToShellFollowTheReportedDepth()
    {
        Navigator navigator(nullptr);
        QSignalSpy backs(&navigator, &Navigator::backRequested);
        QSignalSpy toShell(&navigator, &Navigator::popToShellRequested);
        QSignalSpy depth(&navigator, &Navigator::depthChanged);

        // Only the shell: nothing to go back from.
        QVERIFY(!navigator.back());
        navigator.popToShell();
        QCOMPARE(backs.size(), 0);
        QCOMPARE(toShell.size(), 0);
        QVERIFY(!navigator.pageOverShell());

        navigator.setDepth(2);
        QCOMPARE(depth.size(), 1);
        QVERIFY(navigator.pageOverShell());
        navigator.setDepth(2);
        QCOMPARE(depth.size(), 1); // announced only on a change
        QVERIFY(navigator.back());
        QCOMPARE(backs.size(), 1);
        // The view says what it shows: a request alone doesn't move the depth.
        QCOMPARE(navigator.depth(), 2);
        navigator.popToShell();
        QCOMPARE(toShell.size(), 1);

        // A view that goes, or reports its splash alone, shows no page.
        navigator.setDepth(-1);
        QCOMPARE(navigator.depth(), 0);
        QVERIFY(!navigator.pageOverShell());
    }

    void tabRouteClosesThePagesThenAsksForTheTab()
    {
        Navigator navigator(nullptr);
        QList<QString> order;
        connect(&navigator, &Navigator::popToShellRequested, this, [&] { order << "shell"; });
        connect(&navigator, &Navigator::tabRequested, this, [&](int index) { order << QString("tab %1").arg(index); });
        QSignalSpy pushes(&navigator, &Navigator::pushRequested);

        navigator.setDepth(1);
        QVERIFY(navigator.open(Routes::Tab, {{"index", 3}}));
        QCOMPARE(order, QList<QString>({"shell", "tab 3"}));

        // On the shell already: just the tab.
        order.clear();
        navigator.setDepth(0);
        QVERIFY(navigator.open(Routes::Tab, {{"index", 0}}));
        QCOMPARE(order, QList<QString>({"tab 0"}));
        QCOMPARE(pushes.size(), 0);
    }

    void menuOpensWithItsSectionAndCloses()
    {
        Navigator navigator(nullptr);
        QSignalSpy opens(&navigator, &Navigator::menuOpenRequested);
        QSignalSpy closes(&navigator, &Navigator::menuCloseRequested);

        navigator.openMenu(4);
        QVERIFY(navigator.open(Routes::Menu, {{"section", 7}}));
        QVERIFY(navigator.open(Routes::Menu));
        QCOMPARE(opens.size(), 3);
        QCOMPARE(opens[0][0].toInt(), 4);
        QCOMPARE(opens[1][0].toInt(), 7);
        QCOMPARE(opens[2][0].toInt(), 0); // no section: the menu marks the shell's tab
        navigator.closeMenu();
        QCOMPARE(closes.size(), 1);
    }

    // However the page ends, its opener hears once: the value only from the page's own answer, none
    // for every other way out, and always from the event loop, never from inside the request.
    void anOpenerHearsHowItsPageEnded_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answered");
        QTest::addRow("the page answers") << "answer" << true;
        QTest::addRow("back (the arrow, Escape)") << "back" << false;
        QTest::addRow("back to the shell") << "shell" << false;
        QTest::addRow("a tab") << "tab" << false;
        QTest::addRow("the page closes itself") << "close" << false;
        QTest::addRow("its opener closes it by token") << "token" << false;
        QTest::addRow("an answer after back is stale") << "answerAfterBack" << false;
        QTest::addRow("the view lets the page go") << "destroyed" << false;
        QTest::addRow("the view makes no page") << "unmade" << false;
    }

    void anOpenerHearsHowItsPageEnded()
    {
        QFETCH(QString, how);
        QFETCH(bool, answered);
        World w;
        if (how == "unmade") {
            // A view that could not make the page reports none.
            QObject::disconnect(&w.navigator, &Navigator::pushRequested, &w.view, nullptr);
            connect(&w.navigator, &Navigator::pushRequested, this,
                    [&](const QUrl &, const QVariantMap &, int token) { w.navigator.pageMade(token, nullptr); });
            QTest::ignoreMessage(QtWarningMsg, "the view made no page for an opening");
        }
        int token = 0;
        const auto heard = w.ask(Routes::Search, &token);
        QVERIFY(token > 0);
        QPointer<QObject> page = w.view.pages.value(0);
        QCOMPARE(w.navigator.tokenOf(page), how == "unmade" ? 0 : token);
        settle();
        QVERIFY(how == "unmade" || !heard->done); // nothing until the page ends

        if (how == "answer") {
            QVERIFY(w.navigator.answer(page, QStringLiteral("paid")));
        } else if (how == "back") {
            QVERIFY(w.navigator.back());
        } else if (how == "shell") {
            w.navigator.popToShell();
        } else if (how == "tab") {
            QVERIFY(w.navigator.open(Routes::Tab, {{"index", 1}}));
        } else if (how == "close") {
            QVERIFY(w.navigator.close(page));
        } else if (how == "token") {
            QVERIFY(w.navigator.close(token));
        } else if (how == "answerAfterBack") {
            QVERIFY(w.navigator.back());
            QVERIFY(!w.navigator.answer(page, QStringLiteral("paid")));
        } else if (how == "destroyed") {
            delete page;
        }
        if (how != "unmade") {
            QVERIFY2(!heard->done, "answered from inside the request");
            // The page is off the stack.
            QCOMPARE(w.view.pages.size(), how == "destroyed" ? 1 : 0);
        }
        settle();
        QVERIFY(heard->done);
        QCOMPARE(heard->answer.has_value(), answered);
        if (answered)
            QCOMPARE(heard->answer->toString(), QStringLiteral("paid"));
        QVERIFY(!page); // nothing is left of the page either
        QCOMPARE(w.navigator.tokenOf(page), 0);

        // It is over: nothing the page or its opener does later changes what was heard.
        QVERIFY(!w.navigator.close(token));
        QVERIFY(!w.navigator.answer(page, QStringLiteral("again")));
        settle();
        QCOMPARE(heard->answer.has_value(), answered);
    }

    // Each opening hears its own page only: a later opening's answer never reaches an earlier one,
    // whether the earlier page is still open under it or closed before.
    void aSecondOpeningsAnswerDoesNotReachTheFirst()
    {
        World w;
        const auto first = w.ask(Routes::Search);
        const auto second = w.ask(Routes::Category);
        QCOMPARE(w.view.names(), QStringList({"Search.qml", "Category.qml"}));
        QVERIFY(w.navigator.answer(w.view.pages[1], 2));
        settle();
        QVERIFY(second->done);
        QCOMPARE(second->answer, PageAnswer(2));
        QVERIFY(!first->done);

        // The first closes without an answer; a third opening of the same route answers afterwards.
        QVERIFY(w.navigator.back());
        settle();
        QVERIFY(first->done);
        QCOMPARE(first->answer, PageAnswer());
        const auto third = w.ask(Routes::Search);
        QVERIFY(w.navigator.answer(w.view.pages[0], 3));
        settle();
        QCOMPARE(third->answer, PageAnswer(3));
        QCOMPARE(first->answer, PageAnswer());
        QCOMPARE(second->answer, PageAnswer(2));
    }

    // A page under others closes where it is: the pages above stay, the top one stays on top, and the
    // next back leaves it out.
    void closingAMiddlePageLeavesThoseAbove()
    {
        World w;
        QSignalSpy backs(&w.navigator, &Navigator::backRequested);
        QSignalSpy closes(&w.navigator, &Navigator::closeRequested);
        const auto bottom = w.ask(Routes::Search);
        int middleToken = 0;
        const auto middle = w.ask(Routes::Category, &middleToken);
        const auto top = w.ask(Routes::About);
        QPointer<QObject> topPage = w.view.pages[2];
        QPointer<QObject> bottomPage = w.view.pages[0];
        QVERIFY(isTop(topPage));
        QVERIFY(!isTop(bottomPage));
        QCOMPARE(w.navigator.depth(), 3);

        QVERIFY(w.navigator.close(middleToken));
        QCOMPARE(closes.size(), 1);
        QCOMPARE(backs.size(), 0);
        QCOMPARE(w.view.names(), QStringList({"Search.qml", "About.qml"}));
        QCOMPARE(w.view.pages[1].data(), topPage.data());
        QVERIFY(isTop(topPage));
        QCOMPARE(w.navigator.depth(), 2);
        settle();
        QCOMPARE(middle->answer, PageAnswer());
        QVERIFY(middle->done && !top->done && !bottom->done);

        QVERIFY(w.navigator.back());
        QCOMPARE(w.view.names(), QStringList({"Search.qml"}));
        QVERIFY(isTop(bottomPage));
        settle();
        QVERIFY(top->done && !bottom->done);
    }

    // The page that closes leaves its confirmation with the navigator: it shows over the page below
    // for its own time, whatever became of the page that asked, and a newer one gets the full time.
    void aClosingPagesNoticeShowsOverTheNextAndEnds()
    {
        World w;
        QSignalSpy changes(&w.navigator, &Navigator::noticeChanged);
        w.navigator.open(Routes::Search);
        w.navigator.open(Routes::Category);
        QPointer<QObject> below = w.view.pages[0];
        QPointer<QObject> closing = w.view.pages[1];

        QVERIFY(w.navigator.close(closing));
        w.navigator.showNotice(QStringLiteral("Signed in as sara_dev"));
        settle();
        QVERIFY(!closing);
        QVERIFY(isTop(below));
        QCOMPARE(w.navigator.notice(), QStringLiteral("Signed in as sara_dev"));
        QCOMPARE(changes.size(), 1);

        w.clock.advance(Navigator::noticeFor - std::chrono::milliseconds(1));
        QCOMPARE(w.navigator.notice(), QStringLiteral("Signed in as sara_dev"));
        w.navigator.showNotice(QStringLiteral("Profile updated"));
        w.clock.advance(std::chrono::milliseconds(1)); // when the first would have ended
        QCOMPARE(w.navigator.notice(), QStringLiteral("Profile updated"));
        w.clock.advance(Navigator::noticeFor - std::chrono::milliseconds(2));
        QCOMPARE(w.navigator.notice(), QStringLiteral("Profile updated"));
        w.clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(w.navigator.notice(), QString());
        QCOMPARE(changes.size(), 3);
        QCOMPARE(w.clock.pending(), 0);

        // A swipe ends it early; a blank notice shows nothing.
        w.navigator.showNotice(QStringLiteral("Account created"));
        w.navigator.dismissNotice();
        QCOMPARE(w.navigator.notice(), QString());
        QCOMPARE(w.clock.pending(), 0);
        w.navigator.showNotice(QStringLiteral("  "));
        QCOMPARE(w.navigator.notice(), QString());
        QCOMPARE(changes.size(), 5);
    }

    // An opening refused (a route without a page, or one that is no page) is answered none at once;
    // so is every opening still open when the navigator goes.
    void refusedOrOrphanedOpeningsHearNone()
    {
        auto world = std::make_unique<World>();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^no page for route"));
        int token = -1;
        const auto refused = world->ask(Routes::Settings, &token);
        QVERIFY(refused->done);
        QCOMPARE(refused->answer, PageAnswer());
        QCOMPARE(token, 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^no page for route"));
        QCOMPARE(world->navigator.openPage(Routes::Tab), 0);

        const auto open = world->ask(Routes::Search);
        world.reset();
        settle();
        QVERIFY(open->done);
        QCOMPARE(open->answer, PageAnswer());
    }

    // The opener's own guard drops an answer that comes after it went.
    void anAnswerAfterTheOpenerWentIsDropped()
    {
        World w;
        auto opener = std::make_unique<Opener>();
        opener->ask(w.navigator);
        QPointer<QObject> page = w.view.pages.value(0);
        QVERIFY(page);
        opener.reset();
        QVERIFY(w.navigator.answer(page, QStringLiteral("late")));
        settle(); // resumes a coroutine whose object is gone: it must not touch it
        QVERIFY(w.view.pages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestNavigator)

#include "tst_navigator.moc"
