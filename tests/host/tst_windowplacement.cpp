/*
 * Checks where the main window opens, first as plain geometry and then with real windows. place()
 * feeds saved rectangles and screen areas to the placement function and compares the rectangle
 * that comes back. theWindowOpensWhereItWasClosed() follows the whole round trip: a window is
 * moved and closed, the stored place is loaded after a restart, and new windows take it up. The
 * last test writes malformed values into the preferences and expects no saved place.
 */
#include "host/mainwindow.h"
#include "host/windowplacement.h"

#include "core/storage/preferences.h"
#include "support/testenv.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

// Where the main window opens, and that it opens there again after a close.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void place_data()
    {
        QTest::addColumn<QRect>("saved"); // invalid: a first start
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QRect>("expected");
        const QRect laptop(0, 0, 1366, 740);
        const QRect small(0, 28, 1280, 740); // a panel at the top
        // Starts at x 1366, just where the laptop area ends, so a rectangle can lie across both.
        const QRect right(1366, 0, 1920, 1050);
        // Centred at the default 1280x800: x is 1366 + (1920 - 1280) / 2 = 1686 and y is (1050 -
        // 800) / 2 = 125.
        QTest::newRow("first start, room to spare") << QRect() << QList<QRect>{right} << QRect(1686, 125, 1280, 800);
        QTest::newRow("first start, a screen smaller than the window") << QRect() << QList<QRect>{small}
                                                                       << QRect(0, 28, 1280, 740);
        QTest::newRow("where it was") << QRect(100, 50, 1000, 650) << QList<QRect>{laptop} << QRect(100, 50, 1000, 650);
        // The size is kept and the window pushed back inside: x becomes 1366 - 1000 = 366 and y
        // becomes 740 - 650 = 90.
        QTest::newRow("partly off the bottom right") << QRect(900, 400, 1000, 650) << QList<QRect>{laptop}
                                                     << QRect(366, 90, 1000, 650);
        QTest::newRow("above the panel") << QRect(10, 0, 800, 600) << QList<QRect>{small} << QRect(10, 28, 800, 600);
        QTest::newRow("larger than the screen now") << QRect(0, 0, 2400, 1400) << QList<QRect>{laptop} << laptop;
        QTest::newRow("on the second screen") << QRect(1500, 100, 1200, 700) << QList<QRect>{laptop, right}
                                              << QRect(1500, 100, 1200, 700);
        // The window spans x 1000 to 2200, with 366 pixels on the laptop and 834 on the right
        // screen. The right one wins, and x moves to its left edge at 1366.
        QTest::newRow("mostly on the second screen") << QRect(1000, 100, 1200, 700) << QList<QRect>{laptop, right}
                                                     << QRect(1366, 100, 1200, 700);
        // Nothing of the saved rectangle touches the remaining screen, so even its size is
        // dropped. The default 1280x800 is cut to 740 high and centred: x is (1366 - 1280) / 2 =
        // 43.
        QTest::newRow("on a screen unplugged since") << QRect(4000, 100, 1000, 700) << QList<QRect>{laptop}
                                                     << QRect(43, 0, 1280, 740);
    }

    void place()
    {
        QFETCH(QRect, saved);
        QFETCH(QList<QRect>, areas);
        QFETCH(QRect, expected);
        // A default QRect has no width or height and so is invalid, which lets one column stand
        // for "nothing saved".
        const std::optional<QRect> given = saved.isValid() ? std::optional<QRect>(saved) : std::nullopt;
        QCOMPARE(WindowPlacement::place(given, areas, QSize(1280, 800)), expected);
    }

    // Closed in one place and size, the next window opens there; a maximized one opens maximized.
    void theWindowOpensWhereItWasClosed()
    {
        TestEnv env;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        {
            MainWindow first;
            QVERIFY(area.contains(first.geometry()));
            QCOMPARE(first.geometry().center(), area.center());
            first.show();
            // The window has to be on screen before it is moved, and the new geometry is then
            // polled because a window system may apply it a little later.
            QVERIFY(QTest::qWaitForWindowExposed(&first));
            const QRect moved(area.x() + 20, area.y() + 30, area.width() / 2, area.height() / 2);
            first.setGeometry(moved);
            QTRY_COMPARE(first.geometry(), moved);
            // The place is read back after this close and the end of the block, so no first window
            // is left when the next ones open.
            first.close();
        }
        env.restart();
        const std::optional<WindowPlacement::Saved> saved = WindowPlacement::load();
        QVERIFY(saved);
        QCOMPARE(saved->rect, QRect(area.x() + 20, area.y() + 30, area.width() / 2, area.height() / 2));
        QVERIFY(!saved->maximized);
        MainWindow second;
        QCOMPARE(second.geometry(), saved->rect);

        // Keeps the same rectangle and changes only the flag, so the third window differs from the
        // second by being maximized.
        WindowPlacement::save({saved->rect, true});
        env.restart();
        MainWindow third;
        third.showAsLastTime();
        // The window state can arrive after the call returns, hence the polling.
        QTRY_VERIFY(third.windowStates() & Qt::WindowMaximized);
        QCOMPARE(third.geometry().size().isEmpty(), false);
    }

    void unreadableSavedPlaceIsNone_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("three numbers") << QStringList{"1", "2", "3"};
        QTest::newRow("not a number") << QStringList{"1", "2", "x", "4"};
        // Four proper numbers are not enough: a width of 0 gives no usable rectangle.
        QTest::newRow("no size") << QStringList{"1", "2", "0", "4"};
    }

    void unreadableSavedPlaceIsNone()
    {
        QFETCH(QStringList, stored);
        TestEnv env;
        // Must be the key that load() reads. With another key load() would also return nothing,
        // and the test would pass without trying the stored values.
        Preferences::instance().setStringList(QStringLiteral("zv_window_geometry"), stored);
        QVERIFY(!WindowPlacement::load());
    }
};

// Real windows and the primary screen need a GUI application, so the guiless main would not do
// here.
QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
