// The real app against the dev service, signed in with a sample account: follow a channel from its
// live screen, find it in the Followed tab, open its profile, unfollow it there, and see the tab and
// the header follow. Screenshots of the profile and the header go to tests/screenshots/ for review.
#include "account/followstate.h"
#include "core/navigation/navigator.h"
#include "core/text/s.h"
#include "core/settings/localestate.h"
#include "core/settings/themestate.h"
#include "live/ui/livechannelheadermodel.h"
#include "session/authstate.h"
#include "core/navigation/shelltabcontroller.h"
#include "support/e2eapp.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using QuickItems::findItem;
using QuickItems::findItems;
using QuickItems::lastItem;

// Runs one started app through two tests in the order they are declared, finding screens by object
// name in the window's item tree and reading their state from the models behind them. What comes
// in late is polled for up to E2eApp::patience, and a plain QVERIFY or QCOMPARE marks state that
// must already hold. The follow state outlives a single test, so the first test undoes the follow
// it makes and the second changes none. Each test must end back at the shell, because lookups by
// name would otherwise match a leftover page.
class TestE2eChannels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // If this fails, Qt Test skips the test functions, so none of them has to check that the app
    // is up and signed in.
    void initTestCase() { QVERIFY(m_app.start({}, QStringLiteral("sara_dev"), QStringLiteral("zelvane-sara"))); }
    void cleanupTestCase() { m_app.stop(); }
    void cleanup()
    {
        // Runs after each data row too. A failed check returns from the test at once and skips its
        // own way back, which would leave its pages open for the next row.
        if (QTest::currentTestFailed())
            m_app.backToShell();
    }

    void followFromTheLiveScreenUnfollowOnTheProfile()
    {
        QQuickItem *root = m_view->rootObject();
        Navigator *navigator = Providers::get<Navigator>();
        FollowState *follows = Providers::get<FollowState>();
        // arman_cs (102) is live and not followed by this account, whose chat it moderates.
        const StreamPreview arman({.username = QStringLiteral("arman_cs"), .title = QStringLiteral("Live"), .category = QStringLiteral("Live"), .isLive = true, .isZelvane = true, .userId = 102});
        navigator->open(Routes::Live, {{QStringLiteral("preview"), QVariant::fromValue(arman)}});
        QQuickItem *live = nullptr;
        // The assignment sits inside the macro so that each retry searches the tree again; the
        // screen appears some time after open() returns.
        QTRY_VERIFY_WITH_TIMEOUT((live = findItem(root, QStringLiteral("liveScreen"))) != nullptr, E2eApp::patience);
        auto *header = live->property("model").value<QObject *>()->property("channel").value<LiveChannelHeaderModel *>();
        QVERIFY(header);
        // The count has to be loaded before it is taken as the baseline below; taken at 0, the
        // later comparisons would be off by the whole count.
        QTRY_VERIFY_WITH_TIMEOUT(header->followerCount() > 0, E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(header->canModerate(), E2eApp::patience);
        QVERIFY(!header->isFollowing());
        // Baseline for the three comparisons to come: with 900 here, the header must say 901 after
        // the follow, the profile 901 as well, and 900 after the unfollow.
        const qint64 before = header->followerCount();
        shoot(QStringLiteral("header_collapsed"));
        header->expand();
        shoot(QStringLiteral("header_expanded"));

        // No polling after this: the flag and the count must be right as soon as runSync returns.
        QVERIFY(runSync(header->toggleFollow()));
        QVERIFY(header->isFollowing());
        QCOMPARE(header->followerCount(), before + 1);

        // The Followed tab lists it among the live channels.
        navigator->popToShell();
        Providers::get<ShellTabController>()->go(3);
        QQuickItem *tab = nullptr;
        // Being in the tree is not enough, the tab must also be the one on view. The pointer is
        // used again below while a profile lies on top.
        QTRY_VERIFY_WITH_TIMEOUT((tab = findItem(root, QStringLiteral("followingScreen"))) && tab->isVisible(), E2eApp::patience);
        // Names come from the tab's model, which can be ahead of its cards, hence the separate
        // wait for the card count to match.
        QTRY_VERIFY_WITH_TIMEOUT(liveCardNames(tab).contains(QStringLiteral("arman_cs")), E2eApp::patience);
        // Live channels show as cards, the others as rows.
        QTRY_VERIFY_WITH_TIMEOUT(findItems(tab, QStringLiteral("streamCard")).size() == liveCardNames(tab).size(), E2eApp::patience);
        // In the home tab's grid: as wide as the home's cards at this width.
        QQuickItem *homeCard = findItem(findItem(root, QStringLiteral("homeScreen")), QStringLiteral("streamCard"));
        QVERIFY(homeCard);
        for (QQuickItem *card : findItems(tab, QStringLiteral("streamCard"))) {
            // The height tells a card that has been laid out from one still collapsed.
            QVERIFY(card->isVisible() && card->height() > 100);
            QCOMPARE(card->width(), homeCard->width());
        }
        QTest::qWait(50);
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_followed_dark-en.png")));

        // Its profile says following; unfollowing there empties it from the tab.
        navigator->open(Routes::UserProfile, {{QStringLiteral("username"), QStringLiteral("arman_cs")}});
        QQuickItem *profile = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((profile = findItem(root, QStringLiteral("userProfileScreen"))) != nullptr, E2eApp::patience);
        QObject *page = profile->property("model").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->property("loading").toBool(), E2eApp::patience);
        QVERIFY(page->property("isFollowing").toBool());
        QCOMPARE(page->property("followerCount").toLongLong(), before + 1);
        // Called while following, this unfollows. Nothing is returned to wait on, so the page's
        // property is polled instead.
        QMetaObject::invokeMethod(page, "follow");
        QTRY_VERIFY_WITH_TIMEOUT(!page->property("isFollowing").toBool(), E2eApp::patience);
        QCOMPARE(page->property("followerCount").toLongLong(), before);
        // The app-wide state must have dropped the channel too, not just the page's model; 102 is
        // the userId given in the preview above.
        QVERIFY(!follows->isFollowing(102, true));
        QTRY_VERIFY_WITH_TIMEOUT(!liveCardNames(tab).contains(QStringLiteral("arman_cs")), E2eApp::patience);

        // The live screen's header follows as well.
        navigator->open(Routes::Live, {{QStringLiteral("preview"), QVariant::fromValue(arman)}});
        // Nothing waited for the first live screen to leave the tree after popToShell, so the last
        // match is taken, not the first.
        QTRY_VERIFY_WITH_TIMEOUT((live = lastItem(root, QStringLiteral("liveScreen"))) != nullptr, E2eApp::patience);
        header = live->property("model").value<QObject *>()->property("channel").value<LiveChannelHeaderModel *>();
        QVERIFY(!header->isFollowing());
        QTRY_VERIFY_WITH_TIMEOUT(header->canModerate(), E2eApp::patience);
        // The wait that follows ends only when no live screen is left, the earlier one included.
        QMetaObject::invokeMethod(live->property("model").value<QObject *>(), "closeLive");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(root, QStringLiteral("liveScreen")) == nullptr, E2eApp::patience);
        // The profile opened before the live is still on the stack.
        navigator->popToShell();
    }

    void profileAndHeaderInBothLanguagesAndThemes_data()
    {
        // The row's tag only names its pictures, three a row, as in e2e_profile_dark-fa-480.png;
        // the look itself comes from the columns. The narrow width is covered in the dark theme
        // only.
        QTest::addColumn<bool>("persian");
        QTest::addColumn<ThemeState::Mode>("mode");
        QTest::addColumn<int>("width");
        QTest::newRow("dark-en") << false << ThemeState::Mode::Dark << 1280;
        QTest::newRow("light-en") << false << ThemeState::Mode::Light << 1280;
        QTest::newRow("dark-fa") << true << ThemeState::Mode::Dark << 1280;
        QTest::newRow("light-fa") << true << ThemeState::Mode::Light << 1280;
        QTest::newRow("dark-en-480") << false << ThemeState::Mode::Dark << 480;
        QTest::newRow("dark-fa-480") << true << ThemeState::Mode::Dark << 480;
    }

    void profileAndHeaderInBothLanguagesAndThemes()
    {
        QFETCH(bool, persian);
        QFETCH(ThemeState::Mode, mode);
        QFETCH(int, width);
        QVERIFY2(m_app.showLook(persian, mode == ThemeState::Mode::Dark, width), "the window never took the width");
        QQuickItem *root = m_view->rootObject();
        Navigator *navigator = Providers::get<Navigator>();

        // Pages of the step before have gone.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(root, QStringLiteral("userProfileScreen")) == nullptr, E2eApp::patience);
        navigator->open(Routes::UserProfile, {{QStringLiteral("username"), QStringLiteral("sarasoltani")}});
        QQuickItem *profile = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((profile = findItem(root, QStringLiteral("userProfileScreen"))) != nullptr, E2eApp::patience);
        QObject *page = profile->property("model").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->property("loading").toBool(), E2eApp::patience);
        QVERIFY(page->property("hasUser").toBool());
        // Sara is followed by this account from the start, and links three networks.
        QVERIFY2(page->property("isFollowing").toBool(),
                 qPrintable(QStringLiteral("signed in %1, known %2, following %3")
                                .arg(Providers::get<AuthState>()->signedIn())
                                .arg(Providers::get<FollowState>()->known(101))
                                .arg(Providers::get<FollowState>()->isFollowing(101))));
        auto *socials = findItem(profile, QStringLiteral("socialRow"));
        QVERIFY(socials && socials->isVisible());
        // The label is searched for inside the followers pill, so that a label of the same name
        // elsewhere on the page cannot match.
        auto *pill = findItem(findItem(profile, QStringLiteral("followersPill")), QStringLiteral("pillLabel"));
        QVERIFY(pill);
        QCOMPARE(pill->property("text").toString(), S::followers(page->property("followerCount").toLongLong()));
        QTest::qWait(300); // pictures from the dev service
        shoot(QStringLiteral("profile_") + QString::fromLatin1(QTest::currentDataTag()));
        navigator->popToShell();
        QTRY_VERIFY_WITH_TIMEOUT(findItem(root, QStringLiteral("userProfileScreen")) == nullptr, E2eApp::patience);

        const StreamPreview chef({.username = QStringLiteral("chef_nazanin"), .title = QStringLiteral("Live"), .category = QStringLiteral("Cooking"), .isLive = true, .isZelvane = true, .userId = 103});
        navigator->open(Routes::Live, {{QStringLiteral("preview"), QVariant::fromValue(chef)}});
        QQuickItem *live = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((live = findItem(root, QStringLiteral("liveScreen"))) != nullptr, E2eApp::patience);
        auto *header = live->property("model").value<QObject *>()->property("channel").value<LiveChannelHeaderModel *>();
        // Both flags arrive after the screen does. The tier is then compared without waiting, so
        // it must come no later than they do.
        QTRY_VERIFY_WITH_TIMEOUT(header->isFollowing() && header->isSubscribed(), E2eApp::patience);
        QCOMPARE(header->subTier(), 2);
        QTest::qWait(300);
        shoot(QStringLiteral("header_collapsed_") + QString::fromLatin1(QTest::currentDataTag()));
        header->expand();
        QTest::qWait(400); // the header's height animation
        shoot(QStringLiteral("header_expanded_") + QString::fromLatin1(QTest::currentDataTag()));
        QMetaObject::invokeMethod(live->property("model").value<QObject *>(), "closeLive");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(root, QStringLiteral("liveScreen")) == nullptr, E2eApp::patience);
        // Only the size is put back; each row sets its own language and theme through showLook.
        m_view->resize(1280, 800);
    }

private:
    // A failed save marks the test as failed but returns only from this helper, so the caller
    // carries on.
    void shoot(const QString &name)
    {
        QTest::qWait(50);
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_%1.png").arg(name)));
    }

    // Reads the live channels' names from the tab's model, not from its cards, which may not exist
    // yet. The list is empty while the model is not found, so a caller waiting for a name simply
    // tries again.
    static QStringList liveCardNames(QQuickItem *tab)
    {
        QStringList names;
        QObject *model = nullptr;
        // The model is recognised by its class name among the tab's direct children. QByteArray
        // makes this a comparison of text; two plain char pointers would be compared by address.
        for (QObject *child : tab->children())
            if (child->metaObject()->className() == QByteArray("FollowingScreenModel"))
                model = child;
        if (!model)
            return names;
        auto *live = model->property("live").value<QObject *>();
        const int count = live->property("count").toInt();
        // The same object is used in two ways: its count as a property, its rows through the item
        // model interface.
        auto *list = qobject_cast<QAbstractItemModel *>(live);
        // The role's number is looked up backwards from its name, so the test needs no role
        // constant from the model.
        for (int i = 0; i < count; ++i)
            names << list->data(list->index(i, 0), list->roleNames().key("preview")).value<StreamPreview>().username();
        return names;
    }

    E2eApp m_app;
    // A reference to the pointer itself, so it follows whatever view m_app comes to hold. It is
    // bound to a member of m_app and therefore declared after it.
    std::unique_ptr<QQuickView> &m_view = m_app.view;
};

QTEST_MAIN(TestE2eChannels)
#include "tst_e2e_channels.moc"
