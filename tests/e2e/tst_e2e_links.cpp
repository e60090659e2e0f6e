// The real app against the dev service, started with a link into it as a desktop would start it: the
// link's page opens once the splash is gone and stays on top, over the home tab that loads under it.
#include "shell/ui/zelvaneapp.h"
#include "core/navigation/navigator.h"
#include "core/registry/platformregistry.h"
#include "platform/deeplinks/deeplinksource.h"
#include "core/text/s.h"
#include "support/e2eapp.h"

#include <QQuickItem>
#include <QTest>

using QuickItems::findItem;

class TestE2eLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_app.startService());
        auto links = std::make_unique<DeepLinkSource>();
        links->setInitialLink(QStringLiteral("zelvane:sara_dev"));
        PlatformRegistry::instance().registerLayer(QString::fromLatin1(DeepLinkSource::registryKey), std::move(links));
    }
    void cleanupTestCase() { m_app.stop(); }

    void aStartLinkOpensItsPageAndItStays()
    {
        QVERIFY(m_app.startApp({.pastSplash = false}));
        QTRY_VERIFY_WITH_TIMEOUT(ZelvaneApp::instance()->splashDone(), E2eApp::patience);
        QQuickItem *profile = m_app.waitForItem(QStringLiteral("userProfileScreen"));
        QVERIFY2(profile, "the link's page opened");
        QCOMPARE(profile->property("username").toString(), QStringLiteral("sara_dev"));

        // The home tab loads its channels under it meanwhile; the page is still the one on top.
        QQuickItem *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = findItem(m_app.root(), QStringLiteral("liveList"))) && list->property("count").toInt() > 0,
                                 E2eApp::patience);
        QVERIFY(m_app.waitForStacksAtRest());
        auto *navigator = Providers::get<Navigator>();
        QCOMPARE(navigator->depth(), 1);
        QCOMPARE(m_app.waitForItem(QStringLiteral("userProfileScreen")), profile);
        QVERIFY(profile->isVisible());
    }

    // A link whose first segment is no user the service knows (a page the links do not name): the
    // profile page says so, in both languages, and its own buttons lead back.
    void anUnknownNameSaysSoWithAWayBack_data()
    {
        QTest::addColumn<bool>("persian");
        QTest::addColumn<QString>("button");
        QTest::newRow("en, the back arrow") << false << "profileStateBack";
        QTest::newRow("fa, the Back button") << true << "profileRetryButton";
    }
    void anUnknownNameSaysSoWithAWayBack()
    {
        QFETCH(bool, persian);
        QFETCH(QString, button);
        auto *navigator = Providers::get<Navigator>();
        navigator->popToShell();
        QVERIFY(m_app.waitForStacksAtRest());
        QVERIFY(m_app.showLook(persian, true, 1280));
        auto *links = PlatformRegistry::instance().find<DeepLinkSource>(QString::fromLatin1(DeepLinkSource::registryKey));
        QVERIFY(links);
        links->deliver(QStringLiteral("zelvane:profile/arman_cs"));
        QQuickItem *profile = m_app.waitForItem(QStringLiteral("userProfileScreen"));
        QVERIFY(profile);
        QQuickItem *text = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((text = findItem(profile, QStringLiteral("profileStateText"))) && text->isVisible(), E2eApp::patience);
        QCOMPARE(text->property("text").toString(), S::userNotFound());
        QVERIFY(findItem(profile, QStringLiteral("profileStateBack"))->isVisible());
        QVERIFY(!findItem(profile, QStringLiteral("followButton")) || !findItem(profile, QStringLiteral("followButton"))->isVisible());
        QVERIFY(m_app.shoot(QStringLiteral("profile_not_found_") + (persian ? QStringLiteral("fa") : QStringLiteral("en"))));
        QVERIFY(m_app.clickShown(button));
        QTRY_COMPARE_WITH_TIMEOUT(navigator->depth(), 0, E2eApp::patience);
        QVERIFY(m_app.showLook(false, true, 1280));
    }

private:
    E2eApp m_app;
};

QTEST_MAIN(TestE2eLinks)
#include "tst_e2e_links.moc"
