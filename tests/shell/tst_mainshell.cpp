/*
 * Checks how a tab index travels from the controller, which stores it as given, to the shell
 * model, which clamps it and remembers the pages visited. The tests that use both build them
 * afresh, so no state passes from one to the next; the controller is declared first and so
 * outlives the model that points to it.
 */
#include "shell/ui/mainshellmodel.h"
#include "core/navigation/shelltabcontroller.h"

#include <QSignalSpy>
#include <QTest>

class TestMainShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controllerAnnouncesOnlyChanges()
    {
        ShellTabController tabs(nullptr);
        QSignalSpy changed(&tabs, &ShellTabController::changed);
        // A new controller already stands at 0, so going there is no change.
        tabs.go(0);
        QCOMPARE(changed.count(), 0);
        tabs.go(7); // stored as given: readers clamp
        QCOMPARE(tabs.index(), 7);
        tabs.go(7);
        QCOMPARE(changed.count(), 1);
    }

    void onlyHomeExistsAtStart()
    {
        ShellTabController tabs(nullptr);
        MainShellModel shell;
        shell.setController(&tabs);
        QCOMPARE(shell.currentTab(), 0);
        QCOMPARE(shell.visited(), QList<int>{0});
    }

    void outOfRangeIndexesAreClamped_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("shown");
        // The tabs run from 0 to 4: 7 is shown as 4, and -1 as 0.
        QTest::newRow("above") << 7 << 4;
        QTest::newRow("below") << -1 << 0;
        QTest::newRow("in range") << 3 << 3;
    }

    void outOfRangeIndexesAreClamped()
    {
        QFETCH(int, index);
        QFETCH(int, shown);
        ShellTabController tabs(nullptr);
        MainShellModel shell;
        shell.setController(&tabs);
        tabs.go(index);
        QCOMPARE(shell.currentTab(), shown);
        QVERIFY(shell.isVisited(shown));
    }

    void pagesAreMadeOnFirstVisitAndKept()
    {
        ShellTabController tabs(nullptr);
        MainShellModel shell;
        shell.setController(&tabs);
        QSignalSpy visitedChanged(&shell, &MainShellModel::visitedChanged);

        tabs.go(2); // from the menu or a deep link
        shell.select(3); // from the tab bar
        tabs.go(0);
        tabs.go(2);
        QCOMPARE(shell.visited(), (QList<int>{0, 2, 3}));
        // Only the first visits to 2 and 3 count: 0 was visited before the spy was made, and going
        // back adds nothing.
        QCOMPARE(visitedChanged.count(), 2);
        QCOMPARE(shell.currentTab(), 2);
    }

    void tappingTheActiveTabChangesNothing()
    {
        ShellTabController tabs(nullptr);
        MainShellModel shell;
        shell.setController(&tabs);
        QSignalSpy changed(&tabs, &ShellTabController::changed);
        QSignalSpy shown(&shell, &MainShellModel::currentTabChanged);
        shell.select(0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(shown.count(), 0);
        shell.select(1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(shown.count(), 1);
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestMainShell)
#include "tst_mainshell.moc"
