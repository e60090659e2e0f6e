// The real app against the dev service, signed in with a sample account: follow a channel from its
// live screen, find it in the Followed tab, open its profile, unfollow it there, and see the tab and
// the header follow. Screenshots of the profile and the header go to tests/screenshots/ for review.
#include "account/followstate.h"
#include "core/navigation/navigator.h"
#include "design/s.h"
#include "core/settings/localestate.h"
#include "core/settings/themestate.h"
#include "live/ui/livechannelheadermodel.h"
#include "session/authstate.h"
#include "shell/shelltabcontroller.h"
#include "shell/ui/appmain.h"
#include "shell/ui/zelvaneapp.h"
#include "core/storage/preferences.h"
#include "support/testenv.h"

#include <QDir>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QtTest>

class TestE2eChannels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_service.setProgram(QStringLiteral(ZV_DEVSERVICE));
        m_service.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--chat-port"), QStringLiteral("0")});
        m_service.setProcessChannelMode(QProcess::SeparateChannels);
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
        QVERIFY(runSync(Providers::get<AuthState>()->login(QStringLiteral("sara_dev"), QStringLiteral("zelvane-sara"))));
    }

    void cleanupTestCase()
    {
        m_view.reset();
        delete ZelvaneApp::instance();
        m_env.reset();
        m_service.terminate();
        m_service.waitForFinished(5000);
    }

    void followFromTheLiveScreenUnfollowOnTheProfile()
    {
        QQuickItem *root = m_view->rootObject();
        Navigator *navigator = Providers::get<Navigator>();
        FollowState *follows = Providers::get<FollowState>();
        // arman_cs (102) is live and not followed by this account, whose chat it moderates.
        const StreamPreview arman({.username = QStringLiteral("arman_cs"), .title = QStringLiteral("Live"),
                                   .category = QStringLiteral("Live"), .isLive = true, .isZelvane = true, .userId = 102});
        navigator->open(Routes::Live, {{QStringLiteral("preview"), QVariant::fromValue(arman)}});
        QQuickItem *live = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((live = findItem(root, QStringLiteral("liveScreen"))) != nullptr, 5000);
        auto *header = live->property("model").value<QObject *>()->property("channel").value<LiveChannelHeaderModel *>();
        QVERIFY(header);
        QTRY_VERIFY_WITH_TIMEOUT(header->followerCount() > 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(header->canModerate(), 10000);
        QVERIFY(!header->isFollowing());
        const qint64 before = header->followerCount();
        shoot(QStringLiteral("header_collapsed"));
        header->expand();
        shoot(QStringLiteral("header_expanded"));

        QVERIFY(runSync(header->toggleFollow()));
        QVERIFY(header->isFollowing());
        QCOMPARE(header->followerCount(), before + 1);

        // The Followed tab lists it among the live channels.
        navigator->popToShell();
        Providers::get<ShellTabController>()->go(3);
        QQuickItem *tab = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((tab = findItem(root, QStringLiteral("followingScreen"))) && tab->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(liveCardNames(tab).contains(QStringLiteral("arman_cs")), 10000);
        // Live channels show as cards, the others as rows.
        QTRY_VERIFY(findItems(tab, QStringLiteral("streamCard")).size() == liveCardNames(tab).size());
        for (QQuickItem *card : findItems(tab, QStringLiteral("streamCard")))
            QVERIFY(card->isVisible() && card->height() > 100);
        QTest::qWait(50);
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_followed_dark-en.png")));

        // Its profile says following; unfollowing there empties it from the tab.
        navigator->open(Routes::UserProfile, {{QStringLiteral("username"), QStringLiteral("arman_cs")}});
        QQuickItem *profile = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((profile = findItem(root, QStringLiteral("userProfileScreen"))) != nullptr, 5000);
        QObject *page = profile->property("model").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->property("loading").toBool(), 10000);
        QVERIFY(page->property("isFollowing").toBool());
        QCOMPARE(page->property("followerCount").toLongLong(), before + 1);
        QMetaObject::invokeMethod(page, "follow");
        QTRY_VERIFY_WITH_TIMEOUT(!page->property("isFollowing").toBool(), 10000);
        QCOMPARE(page->property("followerCount").toLongLong(), before);
        QVERIFY(!follows->isFollowing(102, true));
        QTRY_VERIFY(!liveCardNames(tab).contains(QStringLiteral("arman_cs")));

        // The live screen's header follows as well.
        navigator->open(Routes::Live, {{QStringLiteral("preview"), QVariant::fromValue(arman)}});
        QTRY_VERIFY_WITH_TIMEOUT((live = lastItem(root, QStringLiteral("liveScreen"))) != nullptr, 5000);
        header = live->property("model").value<QObject *>()->property("channel").value<LiveChannelHeaderModel *>();
        QVERIFY(!header->isFollowing());
        QTRY_VERIFY_WITH_TIMEOUT(header->canModerate(), 10000);
        QMetaObject::invokeMethod(live->property("model").value<QObject *>(), "closeLive");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(root, QStringLiteral("liveScreen")) == nullptr, 5000);
        navigator->popToShell();
    }

    void profileAndHeaderInBothLanguagesAndThemes_data()
    {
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
        m_view->resize(width, 800);
        QTRY_COMPARE(m_view->rootObject()->width(), qreal(width));
        Providers::get<LocaleState>()->setPersianNow(persian);
        Providers::get<ThemeState>()->setModeNow(mode);
        QQuickItem *root = m_view->rootObject();
        Navigator *navigator = Providers::get<Navigator>();

        // Pages of the step before have gone.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(root, QStringLiteral("userProfileScreen")) == nullptr, 5000);
        navigator->open(Routes::UserProfile, {{QStringLiteral("username"), QStringLiteral("sarasoltani")}});
        QQuickItem *profile = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((profile = findItem(root, QStringLiteral("userProfileScreen"))) != nullptr, 5000);
        QObject *page = profile->property("model").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->property("loading").toBool(), 10000);
        QVERIFY(page->property("hasUser").toBool());
        // Sara is followed by this account from the start, and links three networks.
        QVERIFY2(page->property("isFollowing").toBool(),
                 qPrintable(QStringLiteral("signed in %1, known %2, following %3")
                                .arg(Providers::get<AuthState>()->signedIn())
                                .arg(Providers::get<FollowState>()->known(101))
                                .arg(Providers::get<FollowState>()->isFollowing(101))));
        auto *socials = findItem(profile, QStringLiteral("socialRow"));
        QVERIFY(socials && socials->isVisible());
        auto *pill = findItem(findItem(profile, QStringLiteral("followersPill")), QStringLiteral("pillLabel"));
        QVERIFY(pill);
        QCOMPARE(pill->property("text").toString(), S::followers(page->property("followerCount").toLongLong()));
        QTest::qWait(300); // pictures from the dev service
        shoot(QStringLiteral("profile_") + QString::fromLatin1(QTest::currentDataTag()));
        navigator->popToShell();
        QTRY_VERIFY_WITH_TIMEOUT(findItem(root, QStringLiteral("userProfileScreen")) == nullptr, 5000);

        const StreamPreview chef({.username = QStringLiteral("chef_nazanin"), .title = QStringLiteral("Live"),
                                  .category = QStringLiteral("Cooking"), .isLive = true, .isZelvane = true, .userId = 103});
        navigator->open(Routes::Live, {{QStringLiteral("preview"), QVariant::fromValue(chef)}});
        QQuickItem *live = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((live = findItem(root, QStringLiteral("liveScreen"))) != nullptr, 5000);
        auto *header = live->property("model").value<QObject *>()->property("channel").value<LiveChannelHeaderModel *>();
        QTRY_VERIFY_WITH_TIMEOUT(header->isFollowing() && header->isSubscribed(), 10000);
        QCOMPARE(header->subTier(), 2);
        QTest::qWait(300);
        shoot(QStringLiteral("header_collapsed_") + QString::fromLatin1(QTest::currentDataTag()));
        header->expand();
        QTest::qWait(400); // the header's height animation
        shoot(QStringLiteral("header_expanded_") + QString::fromLatin1(QTest::currentDataTag()));
        QMetaObject::invokeMethod(live->property("model").value<QObject *>(), "closeLive");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(root, QStringLiteral("liveScreen")) == nullptr, 5000);
        m_view->resize(1280, 800);
    }

private:
    void shoot(const QString &name)
    {
        QTest::qWait(50);
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_%1.png").arg(name)));
    }

    static QList<QQuickItem *> findItems(QQuickItem *under, const QString &name)
    {
        QList<QQuickItem *> found;
        for (QQuickItem *child : under->childItems()) {
            if (child->objectName() == name)
                found << child;
            found << findItems(child, name);
        }
        return found;
    }
    static QQuickItem *findItem(QQuickItem *under, const QString &name)
    {
        const QList<QQuickItem *> found = under ? findItems(under, name) : QList<QQuickItem *>();
        return found.isEmpty() ? nullptr : found.first();
    }
    static QQuickItem *lastItem(QQuickItem *under, const QString &name)
    {
        const QList<QQuickItem *> found = findItems(under, name);
        return found.isEmpty() ? nullptr : found.last();
    }
    static QStringList liveCardNames(QQuickItem *tab)
    {
        QStringList names;
        QObject *model = nullptr;
        for (QObject *child : tab->children())
            if (child->metaObject()->className() == QByteArray("FollowingScreenModel"))
                model = child;
        if (!model)
            return names;
        auto *live = model->property("live").value<QObject *>();
        const int count = live->property("count").toInt();
        auto *list = qobject_cast<QAbstractItemModel *>(live);
        for (int i = 0; i < count; ++i)
            names << list->data(list->index(i, 0), list->roleNames().key("preview")).value<StreamPreview>().username();
        return names;
    }

    QProcess m_service;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<QQuickView> m_view;
};

QTEST_MAIN(TestE2eChannels)
#include "tst_e2e_channels.moc"
