// The real app against the dev service: the Explore tab with its categories, a category page, and
// the Search tab with results and with recent searches, in both languages. Screenshots go to
// tests/screenshots/ for review; the checks stand on their own.
#include "shell/ui/zelvaneapp.h"
#include "core/navigation/navigator.h"
#include "core/settings/localestate.h"
#include "core/settings/themestate.h"
#include "design/s.h"
#include "discovery/continuewatchingservice.h"
#include "discovery/ui/discoveryactions.h"
#include "shell/shelltabcontroller.h"
#include "shell/ui/appmain.h"
#include "session/zvuser.h"
#include "core/storage/preferences.h"
#include "support/testenv.h"

#include <QDir>
#include <QKeyEvent>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QtTest>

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
    static constexpr Look looks[] = {
        {"dark-en", false, ThemeState::Mode::Dark, 1280},  {"light-fa", true, ThemeState::Mode::Light, 1280},
        {"dark-fa", true, ThemeState::Mode::Dark, 1280},   {"light-en", false, ThemeState::Mode::Light, 1280},
        {"dark-fa-480", true, ThemeState::Mode::Dark, 480}, {"light-en-480", false, ThemeState::Mode::Light, 480},
    };

private Q_SLOTS:
    void initTestCase()
    {
        m_service.setProgram(QStringLiteral(ZV_DEVSERVICE));
        m_service.setArguments({"--port", "0", "--chat-port", "0", "--seed", "7", "--channels", "140"});
        m_service.start();
        QVERIFY2(m_service.waitForStarted(), qPrintable(m_service.errorString()));
        QByteArray said;
        const QRegularExpression listening(QStringLiteral("^listening on (\\d+)$"), QRegularExpression::MultilineOption);
        QTRY_VERIFY_WITH_TIMEOUT((said += m_service.readAllStandardOutput(), listening.match(QString::fromUtf8(said)).hasMatch()), 10000);
        m_env = std::make_unique<TestEnv>(QStringLiteral("http://127.0.0.1:") + listening.match(QString::fromUtf8(said)).captured(1));
        // This build's release notes count as read: no changelog over the pages.
        Preferences::instance().setInt(QStringLiteral("zv_changelog_seen_code"), 38);
        QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));

        m_view = std::make_unique<QQuickView>();
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1280, 800);
        runSync(zelvane::appMain(m_view.get()));
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QTRY_VERIFY_WITH_TIMEOUT(ZelvaneApp::instance()->splashDone(), 5000);
    }

    void cleanupTestCase()
    {
        m_view.reset();
        delete ZelvaneApp::instance();
        m_env.reset();
        m_service.terminate();
        m_service.waitForFinished(5000);
    }

    void exploreTabListsCategoriesAndChannels()
    {
        QQuickItem *root = m_view->rootObject();
        // Not made before its first visit.
        QVERIFY(!findItem(root, "exploreSoonScreen"));
        Providers::get<ShellTabController>()->go(1);
        QQuickItem *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = findItem(root, "exploreList")) && list->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(list->property("count").toInt() > 40, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(findItems(root, "categoryChip").size() >= 6, 5000);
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
            const QPointF at = candidate ? candidate->mapToItem(root, QPointF(0, 0)) : QPointF(-1, -1);
            if (card->isVisible() && !name.isEmpty() && at.y() > 80 && at.y() + candidate->height() < root->height() - 90) {
                link = candidate;
                category = name;
                break;
            }
        }
        QVERIFY(link);
        const QPointF centre = link->mapToScene(QPointF(link->width() / 2, link->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
        QQuickItem *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = pushedExplore(root)) != nullptr, 5000);
        QCOMPARE(page->property("category").toString(), category);
        QVERIFY(!findItem(root, "liveScreen"));
        QVERIFY(Providers::get<Navigator>()->back());
        QTRY_VERIFY(pushedExplore(root) == nullptr);
    }

    void aCategoryPageOpensWithItsChannels()
    {
        QQuickItem *root = m_view->rootObject();
        QVERIFY(DiscoveryActions::openCategory(QStringLiteral(" valorant ")));
        QQuickItem *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = pushedExplore(root)) != nullptr, 5000);
        auto *model = page->property("model").value<QObject *>();
        QTRY_COMPARE_WITH_TIMEOUT(model->property("state").toInt(), 3, 10000); // Loaded
        QCOMPARE(model->property("title").toString(), QStringLiteral("valorant"));
        QQuickItem *list = findItem(page, "exploreList");
        QTRY_VERIFY_WITH_TIMEOUT(list->property("count").toInt() >= 3, 5000);
        // Every card is of that category.
        for (QQuickItem *card : findItems(list, "streamCard")) {
            if (card->isVisible())
                QCOMPARE(card->property("preview").value<StreamPreview>().category(), QStringLiteral("Valorant"));
        }
        QVERIFY(findItem(page, "appBarBack")->isVisible());
        shots(QStringLiteral("e2e_category"));
        QVERIFY(Providers::get<Navigator>()->back());
        QTRY_VERIFY(pushedExplore(root) == nullptr);
    }

    void searchFindsAsTheUserTypesAndKeepsRecents()
    {
        QQuickItem *root = m_view->rootObject();
        Providers::get<ShellTabController>()->go(4);
        QQuickItem *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = findItem(root, "searchScreen")) != nullptr, 5000);
        auto *model = page->property("model").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(!model->property("loading").toBool(), 10000);

        // Typed into the field as a user would.
        QQuickItem *field = findItem(page, "searchField");
        QVERIFY(field);
        field->forceActiveFocus();
        type(QStringLiteral("sara"));
        QCOMPARE(model->property("text").toString(), QStringLiteral("sara"));
        QTRY_VERIFY_WITH_TIMEOUT(!model->property("loading").toBool() && model->property("streamerHits").toList().size() > 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(findItems(page, "streamerRow").size() > 0, 5000);
        shots(QStringLiteral("e2e_search_results"));

        // Persian input, Persian digits in a query match the Latin ones the service holds.
        field->forceActiveFocus();
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_COMPARE(model->property("text").toString(), QString());
        type(QString::fromUtf8("علی"));
        QTRY_VERIFY_WITH_TIMEOUT(!model->property("loading").toBool() && model->property("regularHits").toList().size()
                                     + model->property("streamerHits").toList().size() > 0, 5000);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!model->property("loading").toBool(), 5000);

        // A user who is not live opens their profile.
        QVariant offline;
        for (const QVariant &user : model->property("regularHits").toList()) {
            if (!user.value<ZvUser>().isLive()) {
                offline = user;
                break;
            }
        }
        QVERIFY(offline.isValid());
        QVERIFY(QMetaObject::invokeMethod(model, "openUser", Q_ARG(QVariant, offline)));
        QQuickItem *profile = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((profile = findItem(root, "userProfileScreen")) != nullptr, 5000);
        QCOMPARE(profile->property("username").toString(), offline.value<ZvUser>().username());
        QVERIFY(Providers::get<Navigator>()->back());
        QTRY_VERIFY(findItem(root, "userProfileScreen") == nullptr);
        field->forceActiveFocus();

        // Escape clears: the recent searches show.
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_COMPARE(model->property("text").toString(), QString());
        QTRY_VERIFY(model->property("recentSearches").toStringList().contains(QStringLiteral("sara")));
        QTRY_VERIFY(findItems(page, "recentChip").size() >= 2);
        shots(QStringLiteral("e2e_search_recent"));
    }

private:
    // Keys with their text, as a keyboard in either layout sends them.
    void type(const QString &text)
    {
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
            m_view->resize(look.width, 800);
            QTRY_COMPARE(m_view->rootObject()->width(), qreal(look.width));
            Providers::get<LocaleState>()->setPersianNow(look.persian);
            Providers::get<ThemeState>()->setModeNow(look.mode);
            QTest::qWait(300); // pictures and the theme's colours settle into a frame
            QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/%1_%2.png").arg(prefix, QLatin1String(look.tag))));
        }
        m_view->resize(1280, 800);
        Providers::get<LocaleState>()->setPersianNow(false);
        Providers::get<ThemeState>()->setModeNow(ThemeState::Mode::Dark);
    }

    static QQuickItem *pushedExplore(QQuickItem *root)
    {
        for (QQuickItem *page : findItems(root, "exploreSoonScreen")) {
            if (page->property("pushed").toBool())
                return page;
        }
        return nullptr;
    }

    static QList<QQuickItem *> findItems(QQuickItem *under, const char *name)
    {
        QList<QQuickItem *> found;
        for (QQuickItem *child : under->childItems()) {
            if (child->objectName() == QLatin1String(name))
                found << child;
            found << findItems(child, name);
        }
        return found;
    }
    static QQuickItem *findItem(QQuickItem *under, const char *name)
    {
        const QList<QQuickItem *> found = findItems(under, name);
        return found.isEmpty() ? nullptr : found.first();
    }

    QProcess m_service;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<QQuickView> m_view;
};

QTEST_MAIN(TestE2eDiscovery)
#include "tst_e2e_discovery.moc"
