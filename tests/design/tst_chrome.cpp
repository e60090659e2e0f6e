/*
 * Checks the numbers behind the glass look of the app bar, menu, tab bar, mini player and stream
 * card, and the rules of the menu. ChromeLooks turns an intensity from 0 to 1 and the theme into a
 * GlassLook, whose fields are compared directly without drawing anything. GlassMenu is tested
 * through its static functions for panel height, marked entry and tab number.
 */
#include "design/chrome/chromelooks.h"
#include "design/chrome/glassmenu.h"

#include <QTest>

using Section = GlassMenu::Section;

class TestChrome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The light row sits at the middle: its sigma of 27 is halfway between the 16 and 38 of the
    // dark rows.
    void appBarFollowsIntensity_data()
    {
        QTest::addColumn<qreal>("intensity");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<qreal>("sigma");
        QTest::addColumn<qreal>("fill");
        QTest::addColumn<qreal>("border");
        QTest::newRow("dark 0") << 0.0 << true << 16.0 << 0.06 << 0.16;
        QTest::newRow("dark 1") << 1.0 << true << 38.0 << 0.18 << 0.28;
        QTest::newRow("light 0.5") << 0.5 << false << 27.0 << 0.595 << 0.45;
    }

    void appBarFollowsIntensity()
    {
        QFETCH(qreal, intensity);
        QFETCH(bool, dark);
        QFETCH(qreal, sigma);
        QFETCH(qreal, fill);
        QFETCH(qreal, border);
        const GlassLook look = ChromeLooks::forAppBar(intensity, dark);
        QCOMPARE(look.blurSigma, sigma);
        QVERIFY(qFuzzyCompare(look.fillOpacity, fill));
        // QColor stores alpha as a rounded integer, so colours get a tolerance, while the plain
        // numbers above are compared closely.
        QVERIFY(qAbs(look.border.alphaF() - border) < 0.005);
        QCOMPARE(look.gradient.size(), 3);
        // The last gradient colour depends on the theme alone: black at 0.28 on dark and white at
        // 0.32 on light, at each intensity in the table.
        QCOMPARE(look.gradient.last(), dark ? QColor::fromRgbF(0, 0, 0, 0.28f) : QColor::fromRgbF(1, 1, 1, 0.32f));
    }

    void menuAndTabBar()
    {
        // The menu is the same in both themes; only blurring changes its fill.
        QCOMPARE(ChromeLooks::forMenu(true).fillOpacity, 0.08);
        // With no blur behind it the menu has to be opaque, or the page would show through the
        // text.
        QCOMPARE(ChromeLooks::forMenu(false).fillOpacity, 1.0);
        QCOMPARE(ChromeLooks::forMenu(true).blurSigma, 28.0);
        // The tab bar blurs from 16 to 30 and fills black (dark) or white (light).
        QCOMPARE(ChromeLooks::forTabBar(0, true).blurSigma, 16.0);
        QCOMPARE(ChromeLooks::forTabBar(1, true).blurSigma, 30.0);
        QVERIFY(qAbs(ChromeLooks::forTabBar(1, true).gradient.first().alphaF() - 0.80) < 0.005);
        QVERIFY(qAbs(ChromeLooks::forTabBar(0, false).gradient.first().alphaF() - 0.72) < 0.005);
        // Red at 255 tells the white fill from the black one, which would have 0.
        QCOMPARE(ChromeLooks::forTabBar(0, false).gradient.first().red(), 255);
        // The mini player: white glass, much stronger in the light theme.
        QVERIFY(qAbs(ChromeLooks::forMiniPlayer(0.5, true).gradient.first().alphaF() - 0.11) < 0.005);
        QVERIFY(qAbs(ChromeLooks::forMiniPlayer(0.5, false).gradient.first().alphaF() - 0.69) < 0.005);
        QVERIFY(qAbs(ChromeLooks::forMiniPlayer(0, false).border.alphaF() - 0.55) < 0.005);
        QCOMPARE(ChromeLooks::forMiniPlayer(1, true).blurSigma, 30.0);
    }

    // Only the ends of the range are checked: the shadow radius goes from 16 at intensity 0 to 24
    // at 1.
    void streamCardShadowGrowsWithIntensity()
    {
        const GlassLook low = ChromeLooks::forStreamCard(0, true);
        const GlassLook high = ChromeLooks::forStreamCard(1, true);
        QCOMPARE(low.shadowBlurRadius, 16.0);
        QCOMPARE(high.shadowBlurRadius, 24.0);
        QCOMPARE(high.blurSigma, 28.0);
        QVERIFY(qAbs(ChromeLooks::forStreamCard(0, false).shadow.alphaF() - 0.06) < 0.005);
    }

    // The panel is the screen height less 24, held between 320 and 720. So 500 gives 476, 300
    // would give 276 and is raised to 320, and 1000 would give 976 and is cut to 720.
    void menuHeightIsClamped_data()
    {
        QTest::addColumn<qreal>("screen");
        QTest::addColumn<qreal>("panel");
        QTest::newRow("500") << 500.0 << 476.0;
        QTest::newRow("300") << 300.0 << 320.0;
        QTest::newRow("1000") << 1000.0 << 720.0;
    }

    void menuHeightIsClamped()
    {
        QFETCH(qreal, screen);
        QFETCH(qreal, panel);
        QCOMPARE(GlassMenu::panelHeight(screen), panel);
    }

    // The shell tab counts only when the given section is None. Tab 9 does not exist and falls
    // back to Home.
    void markedEntry_data()
    {
        QTest::addColumn<Section>("given");
        QTest::addColumn<int>("shellTab");
        QTest::addColumn<Section>("marked");
        QTest::newRow("search tab, no section") << Section::None << 4 << Section::Search;
        QTest::newRow("clips tab, no section") << Section::None << 2 << Section::Clips;
        QTest::newRow("out of range tab") << Section::None << 9 << Section::Home;
        QTest::newRow("own section wins") << Section::Profile << 2 << Section::Profile;
    }

    void markedEntry()
    {
        QFETCH(Section, given);
        QFETCH(int, shellTab);
        QFETCH(Section, marked);
        QCOMPARE(GlassMenu::sectionFor(given, shellTab), marked);
    }

    // Entries that match a shell tab return its index, and -1 stands for those that have none.
    // Search gives 4 here, and tab 4 marks Search above, so the two mappings have to be changed
    // together.
    void entriesLeadToTabsOrPages()
    {
        QCOMPARE(GlassMenu::tabOf(Section::Home), 0);
        QCOMPARE(GlassMenu::tabOf(Section::Explore), 1);
        QCOMPARE(GlassMenu::tabOf(Section::Search), 4);
        QCOMPARE(GlassMenu::tabOf(Section::Settings), -1);
        QCOMPARE(GlassMenu::tabOf(Section::Login), -1);
    }
};

// Only values are compared and nothing is drawn, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestChrome)
#include "tst_chrome.moc"
