// The real app against the dev service: the Explore tab with its categories, a category page, and
// the Search tab with results and with recent searches, in both languages. Screenshots go to
// tests/screenshots/ for review; the checks stand on their own.
#include "shell/ui/zelvaneapp.h"
#include "core/navigation/navigator.h"
#include "core/settings/localestate.h"
#include "core/settings/themestate.h"
#include "core/text/s.h"
#include "discovery/continuewatchingservice.h"
#include "discovery/ui/discoveryactions.h"
#include "core/navigation/shelltabcontroller.h"
#include "core/values/zvuser.h"
#include "support/e2eapp.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// Runs one app, started once, through the Explore tab, a category page and the Search tab, with
// the test slots sharing its window. Qt Test calls the slots in the order they are declared, and
// that order counts: the first must find no Explore page yet, and the second takes its card from
// the list the first one loaded. Each slot drives the app by clicks, keys or its providers, waits
// on properties of the QML items and their models, and goes back from the pages it pushed so the
// next starts from the tabs.
class TestE2eDiscovery : public QObject
{
    Q_OBJECT

    struct Look
    {
        const char *tag;
        bool persian;
        ThemeState::Mode mode;
        int width;
    };
    // Each call of shots() walks all six rows, and the tag ends the file name: the prefix
    // e2e_explore with the first row gives e2e_explore_dark-en.png.
    static constexpr Look looks[] = {
        {"dark-en", false, ThemeState::Mode::Dark, 1280},
        {"light-fa", true, ThemeState::Mode::Light, 1280},
        {"dark-fa", true, ThemeState::Mode::Dark, 1280},
        {"light-en", false, ThemeState::Mode::Light, 1280},
        {"dark-fa-480", true, ThemeState::Mode::Dark, 480},
        {"light-en-480", false, ThemeState::Mode::Light, 480},
    };

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_app.start({QStringLiteral("--channels"), QStringLiteral("140")})); }
    void cleanupTestCase() { m_app.stop(); }
    // Qt Test calls this after each test slot. A failed check returns from its slot at once,
    // before the slot's own back(), so a pushed page could still cover the tabs for the next one.
    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_app.backToShell();
    }

    void exploreTabListsCategoriesAndChannels()
    {
        QQuickItem *root = m_view->rootObject();
        // Not made before its first visit.
        QVERIFY(!findItem(root, "exploreScreen"));
        Providers::get<ShellTabController>()->go(1);
        QQuickItem *list = nullptr;
        // The assignment sits inside the condition, so each poll looks the list up afresh: it is
        // null until the tab has made its page.
        QTRY_VERIFY_WITH_TIMEOUT((list = findItem(root, "exploreList")) && list->isVisible(), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(list->property("count").toInt() > 40, E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(findItems(root, "categoryChip").size() >= 6, E2eApp::patience);
        QVERIFY(findItem(root, "chipAll"));
        auto *sortLabel = findItem(root, "sortLabel");
        QCOMPARE(sortLabel->property("text").toString(), S::sortRandom());
        shots(QStringLiteral("e2e_explore"));
    }

    // A click on a card's category opens that category's page; the rest of the card opens its live.
    void aCardsCategoryOpensItsPage()
    {
        QQuickItem *root = m_view->rootObject();
        QQuickItem *list = findItem(root, "exploreList");
        QQuickItem *link = nullptr;
        QString category;
        for (QQuickItem *card : findItems(list, "streamCard")) {
            const QString name = card->property("categoryLink").toString();
            QQuickItem *candidate = findItem(card, "cardCategoryLink");
            // A card without a category link gets (-1, -1), which fails the y > 80 test below
            // before the null candidate's height is read.
            const QPointF at = candidate ? candidate->mapToItem(root, QPointF(0, 0)) : QPointF(-1, -1);
            // The click needs a link that is really on screen, clear of the top 80 px and the
            // bottom 90 px. In a window 800 px high, a link 20 px high passes with its top above
            // 80 and below 690.
            if (card->isVisible() && !name.isEmpty() && at.y() > 80 && at.y() + candidate->height() < root->height() - 90) {
                link = candidate;
                category = name;
                break;
            }
        }
        QVERIFY(link);
        QVERIFY(m_app.click(link));
        QQuickItem *page = nullptr;
        // The tab's own page is called exploreScreen too, so only the pushed flag shows that a new
        // page came.
        QTRY_VERIFY_WITH_TIMEOUT((page = pushedExplore(root)) != nullptr, E2eApp::patience);
        QCOMPARE(page->property("category").toString(), category);
        // A live screen here would mean the click had reached the card and not its category link.
        QVERIFY(!findItem(root, "liveScreen"));
        QVERIFY(Providers::get<Navigator>()->back());
        // Waits until the page is really gone: the next slot takes the first pushed page it finds,
        // and a leftover would pass for its own.
        QTRY_VERIFY_WITH_TIMEOUT(pushedExplore(root) == nullptr, E2eApp::patience);
    }

    void aCategoryPageOpensWithItsChannels()
    {
        QQuickItem *root = m_view->rootObject();
        // The padding and the small letters are deliberate: the title must come out trimmed as
        // "valorant", while the cards found carry the category "Valorant".
        QVERIFY(DiscoveryActions::openCategory(QStringLiteral(" valorant ")));
        QQuickItem *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = pushedExplore(root)) != nullptr, E2eApp::patience);
        auto *model = page->property("model").value<QObject *>();
        QTRY_COMPARE_WITH_TIMEOUT(model->property("state").toInt(), 3, E2eApp::patience); // Loaded
        QCOMPARE(model->property("title").toString(), QStringLiteral("valorant"));
        QQuickItem *list = findItem(page, "exploreList");
        QTRY_VERIFY_WITH_TIMEOUT(list->property("count").toInt() >= 3, E2eApp::patience);
        // Every card is of that category.
        for (QQuickItem *card : findItems(list, "streamCard")) {
            if (card->isVisible())
                QCOMPARE(card->property("preview").value<StreamPreview>().category(), QStringLiteral("Valorant"));
        }
        QVERIFY(findItem(page, "appBarBack")->isVisible());
        shots(QStringLiteral("e2e_category"));
        QVERIFY(Providers::get<Navigator>()->back());
        QTRY_VERIFY_WITH_TIMEOUT(pushedExplore(root) == nullptr, E2eApp::patience);
    }

    void searchFindsAsTheUserTypesAndKeepsRecents()
    {
        QQuickItem *root = m_view->rootObject();
        Providers::get<ShellTabController>()->go(4);
        QQuickItem *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = findItem(root, "searchScreen")) != nullptr, E2eApp::patience);
        auto *model = page->property("model").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(!model->property("loading").toBool(), E2eApp::patience);

        // Typed into the field as a user would.
        QQuickItem *field = findItem(page, "searchField");
        QVERIFY(field);
        // Measured before there are any results, to be compared once they have come in.
        const qreal fieldTop = field->mapToItem(page, QPointF(0, 0)).y();
        QVERIFY(fieldTop > 0 && fieldTop < 120);
        field->forceActiveFocus();
        type(QStringLiteral("sara"));
        // No wait is needed, as type() sends its events synchronously and the text is in the model
        // when it returns.
        QCOMPARE(model->property("text").toString(), QStringLiteral("sara"));
        // Loading being false is not enough, since it is also false before the search begins; the
        // hits show that an answer arrived.
        QTRY_VERIFY_WITH_TIMEOUT(!model->property("loading").toBool() && model->property("streamerHits").toList().size() > 0, E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(findItems(page, "streamerRow").size() > 0, E2eApp::patience);
        // The results came under the field, which stays where it was, below the bar.
        QVERIFY(m_app.waitForStacksAtRest());
        QTRY_COMPARE_WITH_TIMEOUT(field->mapToItem(page, QPointF(0, 0)).y(), fieldTop, E2eApp::patience);
        shots(QStringLiteral("e2e_search_results"));

        // Persian input, Persian digits in a query match the Latin ones the service holds.
        field->forceActiveFocus();
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(model->property("text").toString(), QString(), E2eApp::patience);
        type(QString::fromUtf8("علی"));
        // The matches may fall in either list, so their sum is what counts.
        QTRY_VERIFY_WITH_TIMEOUT(!model->property("loading").toBool() && model->property("regularHits").toList().size() + model->property("streamerHits").toList().size() > 0, E2eApp::patience);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!model->property("loading").toBool(), E2eApp::patience);

        // A user who is not live opens their profile.
        QVariant offline;
        for (const QVariant &user : model->property("regularHits").toList()) {
            if (!user.value<ZvUser>().isLive()) {
                offline = user;
                break;
            }
        }
        // Still invalid when every regular hit is live, or when there is none; openUser would then
        // have no profile to open.
        QVERIFY(offline.isValid());
        QVERIFY(QMetaObject::invokeMethod(model, "openUser", Q_ARG(QVariant, offline)));
        QQuickItem *profile = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((profile = findItem(root, "userProfileScreen")) != nullptr, E2eApp::patience);
        QCOMPARE(profile->property("username").toString(), offline.value<ZvUser>().username());
        QVERIFY(Providers::get<Navigator>()->back());
        QTRY_VERIFY_WITH_TIMEOUT(findItem(root, "userProfileScreen") == nullptr, E2eApp::patience);
        // The profile page was on top meanwhile, so the field takes the focus back; the Escape
        // below goes to whichever item holds it.
        field->forceActiveFocus();

        // Escape clears: the recent searches show.
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(model->property("text").toString(), QString(), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(model->property("recentSearches").toStringList().contains(QStringLiteral("sara")), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(findItems(page, "recentChip").size() >= 2, E2eApp::patience);
        shots(QStringLiteral("e2e_search_recent"));
    }

private:
    // Keys with their text, as a keyboard in either layout sends them.
    void type(const QString &text)
    {
        // One press and one release per UTF-16 unit, so "sara" makes eight events. The key code
        // stays unknown and the text alone carries the letter, which is why Persian needs no key
        // mapping.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(m_view.get(), &press);
            QCoreApplication::sendEvent(m_view.get(), &release);
        }
    }

    void shots(const QString &prefix)
    {
        for (const Look &look : looks) {
            QVERIFY2(m_app.showLook(look.persian, look.mode == ThemeState::Mode::Dark, look.width), "the window never took the width");
            QTest::qWait(300); // pictures and the theme's colours settle into a frame
            // save() creates no folders and returns false when it can't write, so the screenshot
            // folder must exist beforehand.
            QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/%1_%2.png").arg(prefix, QLatin1String(look.tag))));
        }
        // Back to the first look, dark English at 1280 px; otherwise the rest of the test would go
        // on in the last one, 480 px wide.
        QVERIFY2(m_app.showLook(false, true, 1280), "the window never took the width");
    }

    // Null means no category page is open, which is what the waits after back() look for.
    static QQuickItem *pushedExplore(QQuickItem *root)
    {
        for (QQuickItem *page : findItems(root, "exploreScreen")) {
            if (page->property("pushed").toBool())
                return page;
        }
        return nullptr;
    }

    static QList<QQuickItem *> findItems(QQuickItem *under, const char *name) { return QuickItems::findItems(under, QLatin1String(name)); }
    static QQuickItem *findItem(QQuickItem *under, const char *name) { return QuickItems::findItem(under, QLatin1String(name)); }

    E2eApp m_app;
    // Bound to the pointer itself and not to the window, so it can be set up before the app has
    // started and still sees the view later. It has to stay declared after m_app, whose member it
    // refers to.
    std::unique_ptr<QQuickView> &m_view = m_app.view;
};

QTEST_MAIN(TestE2eDiscovery)
#include "tst_e2e_discovery.moc"
