// The Navigator on its own: pages registered per route, the requests it emits for the app view, what it
// refuses, and how the view's reported depth decides what back does.
#include "core/navigation/navigator.h"
#include "live/ui/livepages.h"
#include "session/ui/sessionpages.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

class TestNavigator : public QObject
{
    Q_OBJECT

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
};

QTEST_GUILESS_MAIN(TestNavigator)

#include "tst_navigator.moc"
