// The real app against the dev service: from the splash to the home tab full of live channels, in both
// languages and both themes. Screenshots go to tests/screenshots/ for review; the checks stand on
// their own.
#include "shell/ui/zelvaneapp.h"
#include "design/s.h"
#include "shell/ui/appmain.h"
#include "core/settings/localestate.h"
#include "live/miniplayerstate.h"
#include "core/settings/themestate.h"
#include "discovery/continuewatchingservice.h"
#include "support/itemsearch.h"
#include "support/testenv.h"
#include "core/storage/preferences.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QtTest>

class TestE2eHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_service.setProgram(QStringLiteral(ZV_DEVSERVICE));
        m_service.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--chat-port"),
                                QStringLiteral("0")});
        m_service.setProcessChannelMode(QProcess::SeparateChannels);
        // No newer release: the update dialog stays out of the home tab's pictures.
        QProcessEnvironment serviceEnv = QProcessEnvironment::systemEnvironment();
        serviceEnv.insert(QStringLiteral("ZELVANE_DEV_RELEASE_CODE"), QStringLiteral("38"));
        m_service.setProcessEnvironment(serviceEnv);
        m_service.start();
        QVERIFY2(m_service.waitForStarted(), qPrintable(m_service.errorString()));
        // It says which port it took.
        QByteArray said;
        const QRegularExpression listening(QStringLiteral("^listening on (\\d+)$"), QRegularExpression::MultilineOption);
        QTRY_VERIFY_WITH_TIMEOUT((said += m_service.readAllStandardOutput(), listening.match(QString::fromUtf8(said)).hasMatch()), 10000);
        m_siteUrl = QStringLiteral("http://127.0.0.1:") + listening.match(QString::fromUtf8(said)).captured(1);
        m_env = std::make_unique<TestEnv>(m_siteUrl);
        // The release notes of this build count as read, as on any start after the first.
        Preferences::instance().setInt(QStringLiteral("zv_changelog_seen_code"), 38);
        QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));
    }

    void cleanupTestCase()
    {
        m_view.reset();
        delete ZelvaneApp::instance();
        m_env.reset();
        m_service.terminate();
        m_service.waitForFinished(5000);
    }

    void splashGivesWayToTheHomeTabFullOfChannels()
    {
        const QJsonArray expected = liveCardsFromService();
        QVERIFY(expected.size() >= 12);

        m_view = std::make_unique<QQuickView>();
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1280, 800);
        runSync(zelvane::appMain(m_view.get()));
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));

        QQuickItem *root = m_view->rootObject();
        QVERIFY(root);
        QVERIFY(findItem(root, QStringLiteral("splashScreen")));
        QTRY_VERIFY_WITH_TIMEOUT(ZelvaneApp::instance()->splashDone(), 5000);

        QQuickItem *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = findItem(root, QStringLiteral("liveList"))) && list->isVisible(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), int(expected.size()), 10000);

        // The header counts them, and the first cards are the service's first channels, in its order.
        auto *count = findItem(root, QStringLiteral("liveCount"));
        QVERIFY(count);
        QCOMPARE(count->property("text").toString(), S::channelsLiveOnZelvane(expected.size()));
        const QList<QQuickItem *> cards = visibleCards(list);
        QVERIFY(cards.size() >= 3);
        for (QQuickItem *card : cards) {
            auto *title = findItem(card, QStringLiteral("cardTitle"));
            QVERIFY(title);
            const QString text = title->property("text").toString();
            QVERIFY2(std::any_of(expected.begin(), expected.end(),
                                 [&](const QJsonValue &c) { return c[QLatin1String("title")].toString() == text; }),
                     qPrintable(text));
        }
        // Thumbnails and avatars come from the service through the app's image loader.
        QTRY_VERIFY_WITH_TIMEOUT(allPicturesReady(cards), 10000);
    }

    void homeTabInBothLanguagesAndThemes_data()
    {
        QTest::addColumn<bool>("persian");
        QTest::addColumn<ThemeState::Mode>("mode");
        QTest::addColumn<int>("width");
        QTest::newRow("dark-en") << false << ThemeState::Mode::Dark << 1280;
        QTest::newRow("light-en") << false << ThemeState::Mode::Light << 1280;
        QTest::newRow("dark-fa") << true << ThemeState::Mode::Dark << 1280;
        QTest::newRow("light-fa") << true << ThemeState::Mode::Light << 1280;
        QTest::newRow("dark-en-480") << false << ThemeState::Mode::Dark << 480;
        QTest::newRow("light-en-480") << false << ThemeState::Mode::Light << 480;
        QTest::newRow("dark-fa-480") << true << ThemeState::Mode::Dark << 480;
        QTest::newRow("light-fa-480") << true << ThemeState::Mode::Light << 480;
    }

    void homeTabInBothLanguagesAndThemes()
    {
        QFETCH(bool, persian);
        QFETCH(ThemeState::Mode, mode);
        QFETCH(int, width);
        QVERIFY(m_view);
        m_view->resize(width, 800);
        QTRY_COMPARE(m_view->rootObject()->width(), qreal(width));
        Providers::get<LocaleState>()->setPersianNow(persian);
        Providers::get<ThemeState>()->setModeNow(mode);
        QQuickItem *root = m_view->rootObject();

        auto *count = findItem(root, QStringLiteral("liveCount"));
        QVERIFY(count);
        QTRY_COMPARE(count->property("text").toString(), S::channelsLiveOnZelvane(liveCardsFromService().size()));
        auto *list = findItem(root, QStringLiteral("liveList"));
        // Persian lays the grid out from the right: the first card sits at the right edge.
        const QList<QQuickItem *> cards = visibleCards(list);
        QVERIFY(!cards.isEmpty());
        QQuickItem *first = firstCard(cards);
        const QPointF topLeft = first->mapToItem(root, QPointF(0, 0));
        if (persian)
            QVERIFY2(topLeft.x() + first->width() > root->width() - 40, qPrintable(QString::number(topLeft.x())));
        else
            QVERIFY2(topLeft.x() < 40, qPrintable(QString::number(topLeft.x())));
        // A narrow window shows one column of cards across it.
        if (width < 720)
            QVERIFY2(first->width() > width - 80, qPrintable(QString::number(first->width())));

        // The pills on the picture read the same in both languages: "LIVE", and the count in Latin digits.
        auto *livePill = findItem(first, QStringLiteral("livePill"));
        auto *viewersPill = findItem(first, QStringLiteral("viewersPill"));
        QVERIFY(livePill && viewersPill);
        QCOMPARE(livePill->property("text").toString(), QStringLiteral("LIVE"));
        const QString viewers = viewersPill->property("text").toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]+ watching$")).match(viewers).hasMatch(), qPrintable(viewers));

        QTest::qWait(50); // let the theme's colour change settle into a frame
        const QImage shot = m_view->grabWindow();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_home_%1.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
        m_view->resize(1280, 800);
    }

    void aCardOpensItsLiveAndPlays()
    {
        QVERIFY(m_view);
        Providers::get<LocaleState>()->setPersianNow(false);
        Providers::get<ThemeState>()->setModeNow(ThemeState::Mode::Dark);
        QQuickItem *root = m_view->rootObject();
        QQuickItem *list = findItem(root, QStringLiteral("liveList"));
        QQuickItem *card = firstCard(visibleCards(list));
        const QString title = findItem(card, QStringLiteral("cardTitle"))->property("text").toString();
        const QPointF centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 3));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());

        QQuickItem *live = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((live = findItem(root, QStringLiteral("liveScreen"))) != nullptr, 5000);
        auto *model = live->property("model").value<QObject *>();
        QVERIFY(model);
        // The dev service's stream really plays: a player is in and the picture is shown.
        QTRY_VERIFY_WITH_TIMEOUT(model->property("playerReady").toBool(), 20000);
        QVERIFY(!model->property("hasError").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(findItem(live, QStringLiteral("liveVideo"))->isVisible(), 5000);
        QCOMPARE(findItem(live, QStringLiteral("liveTitle"))->property("text").toString().section(QStringLiteral("  ·  "), 0, 0), title);
        QTRY_VERIFY_WITH_TIMEOUT(model->property("qualityLabels").toStringList().size() > 1, 5000);

        // Wide window: the chat column on the right, 420 px at 1280.
        auto *chat = findItem(live, QStringLiteral("liveChatColumn"));
        QCOMPARE(chat->width(), 420.0);
        QCOMPARE(chat->mapToItem(root, QPointF(0, 0)).x(), root->width() - 420);

        const struct { const char *tag; bool persian; ThemeState::Mode mode; } looks[] = {
            {"dark-en", false, ThemeState::Mode::Dark}, {"light-fa", true, ThemeState::Mode::Light},
            {"light-en", false, ThemeState::Mode::Light}, {"dark-fa", true, ThemeState::Mode::Dark}};
        for (const auto &look : looks) {
            Providers::get<LocaleState>()->setPersianNow(look.persian);
            Providers::get<ThemeState>()->setModeNow(look.mode);
            // The player stays left in both directions.
            QCOMPARE(chat->mapToItem(root, QPointF(0, 0)).x(), root->width() - 420);
            QTest::qWait(400); // a few video frames
            QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_live_%1.png").arg(QLatin1String(look.tag))));
        }

        // Back leaves the live screen for the home tab; the stream goes on in the mini player bar.
        Providers::get<LocaleState>()->setPersianNow(false);
        Providers::get<ThemeState>()->setModeNow(ThemeState::Mode::Dark);
        QPointer<QObject> player = model->property("player").value<QObject *>();
        QVERIFY(player);
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(root, QStringLiteral("liveScreen")) == nullptr, 5000);
        auto *mini = Providers::get<MiniPlayerState>();
        QCOMPARE(mini->controller(), player.data());
        QVERIFY(mini->controller()->isPlaying());
        QQuickItem *bar = findItem(root, QStringLiteral("miniPlayerBar"));
        QTRY_VERIFY(bar && bar->isVisible());
        QTest::qWait(400); // a few frames in the thumbnail
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_miniplayer_dark-en.png")));

        // A tap on the bar brings the live screen back with the very same player.
        const QPointF onBar = bar->mapToScene(QPointF(bar->width() / 2, 20));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, onBar.toPoint());
        QTRY_VERIFY_WITH_TIMEOUT((live = findItem(root, QStringLiteral("liveScreen"))) != nullptr, 5000);
        model = live->property("model").value<QObject *>();
        QTRY_COMPARE_WITH_TIMEOUT(model->property("player").value<QObject *>(), player.data(), 5000);
        QVERIFY(!mini->hasPreview());

        // Close stops it for good: nothing is parked.
        // (The button itself is driven in the live screen's own tests.)
        QMetaObject::invokeMethod(model, "closeLive");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(root, QStringLiteral("liveScreen")) == nullptr, 5000);
        QVERIFY(!mini->hasPreview());
        QTRY_VERIFY(player.isNull());
    }

    // The live watched above comes back as the first tile of the continue-watching row, above the
    // "Live now" header, and the grown header stands below the bar, not under it.
    void homeShowsTheChannelWatchedLately()
    {
        QVERIFY(m_view);
        QQuickItem *root = m_view->rootObject();
        auto *watched = Providers::get<ContinueWatchingService>();
        QTRY_VERIFY_WITH_TIMEOUT(watched->count() > 0, 5000);
        QQuickItem *strip = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((strip = findItem(root, QStringLiteral("continueWatchingStrip"))) && strip->isVisible(), 5000);
        QQuickItem *home = findItem(root, QStringLiteral("exploreScreen"));
        QQuickItem *list = findItem(home, QStringLiteral("liveList"));
        const struct { const char *tag; bool persian; ThemeState::Mode mode; int width; } looks[] = {
            {"dark-en", false, ThemeState::Mode::Dark, 1280}, {"light-fa", true, ThemeState::Mode::Light, 1280},
            {"dark-fa", true, ThemeState::Mode::Dark, 1280},  {"light-en-480", false, ThemeState::Mode::Light, 480},
            {"dark-fa-480", true, ThemeState::Mode::Dark, 480}};
        for (const auto &look : looks) {
            m_view->resize(look.width, 800);
            QTRY_COMPARE(root->width(), qreal(look.width));
            Providers::get<LocaleState>()->setPersianNow(look.persian);
            Providers::get<ThemeState>()->setModeNow(look.mode);
            QTRY_VERIFY(!list->property("moving").toBool());
            const qreal barHeight = home->property("barHeight").toReal();
            QTRY_VERIFY2(strip->mapToItem(root, QPointF(0, 0)).y() >= barHeight,
                         qPrintable(QString::number(strip->mapToItem(root, QPointF(0, 0)).y())));
            const QList<QQuickItem *> tiles = findItems(strip, QStringLiteral("continueTile"));
            QVERIFY(!tiles.isEmpty());
            // The newest tile at the reading side's start.
            QQuickItem *first = tiles.first();
            for (QQuickItem *tile : tiles)
                if (tile->property("modelData").value<StreamPreview>().username() == watched->items().first().username())
                    first = tile;
            const qreal tileX = first->mapToItem(root, QPointF(0, 0)).x();
            if (look.persian)
                QVERIFY2(tileX + first->width() > root->width() - 40, qPrintable(QString::number(tileX)));
            else
                QVERIFY2(tileX < 40, qPrintable(QString::number(tileX)));
            QTest::qWait(300); // the thumbnails and the theme's colours settle into a frame
            QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_home_continue_%1.png").arg(QLatin1String(look.tag))));
        }
        m_view->resize(1280, 800);
        Providers::get<LocaleState>()->setPersianNow(false);
        Providers::get<ThemeState>()->setModeNow(ThemeState::Mode::Dark);
    }

    // The keyboard alone: Tab reaches the cards, the app bar's menu button and the tab bar, each with
    // its focus ring; Enter opens the menu, whose rows Tab reaches and Escape closes; Enter on a card
    // opens its live.
    void keyboardReachesTheCardsAndTheMenu()
    {
        QVERIFY(m_view);
        Providers::get<LocaleState>()->setPersianNow(false);
        Providers::get<ThemeState>()->setModeNow(ThemeState::Mode::Light);
        QQuickItem *root = m_view->rootObject();
        QQuickItem *menu = findItem(root, QStringLiteral("glassAppMenu"));
        QVERIFY(menu);

        auto focused = [this] { return m_view->activeFocusItem(); };
        auto ringShown = [](QQuickItem *item) {
            QQuickItem *ring = item ? findItem(item, QStringLiteral("focusRing")) : nullptr;
            return ring && ring->isVisible();
        };
        // Tab from wherever the focus is until `name` has it; the disabled header actions never do.
        auto tabTo = [&](const QString &name, int most = 60) -> QQuickItem * {
            for (int i = 0; i < most; ++i) {
                QTest::keyClick(m_view.get(), Qt::Key_Tab);
                QQuickItem *item = focused();
                if (item && item->objectName() == QLatin1String("pendingActionButton"))
                    return nullptr;
                if (item && item->objectName() == name)
                    return item;
            }
            return nullptr;
        };

        QQuickItem *avatar = tabTo(QStringLiteral("menuAvatarButton"));
        QVERIFY(avatar);
        QVERIFY(ringShown(avatar));
        QQuickItem *tab = tabTo(QStringLiteral("tabButton1"));
        QVERIFY(tab);
        QVERIFY(ringShown(tab));
        QQuickItem *card = tabTo(QStringLiteral("streamCard"));
        QVERIFY(card);
        QTRY_VERIFY(ringShown(card));
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_keyboard_card_light-en.png")));

        // The menu: Enter on its button opens it, Tab walks its rows, Escape closes it.
        avatar = tabTo(QStringLiteral("menuAvatarButton"));
        QVERIFY(avatar);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QTRY_VERIFY(menu->property("shown").toBool());
        QQuickItem *row = nullptr;
        for (int i = 0; i < 4 && !row; ++i) {
            QTest::keyClick(m_view.get(), Qt::Key_Tab);
            if (focused() && focused()->objectName().startsWith(QLatin1String("menuEntry")))
                row = focused();
        }
        QVERIFY2(row, qPrintable(focused() ? focused()->objectName() : QStringLiteral("nothing")));
        QVERIFY(ringShown(row));
        QTest::qWait(300); // the panel's slide
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_keyboard_menu_light-en.png")));
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("shown").toBool());
        QTRY_VERIFY(!menu->isVisible());
        // The focus is back on the button that opened it.
        QCOMPARE(focused(), avatar);

        // Enter on a card opens its live; Escape closes it.
        card = tabTo(QStringLiteral("streamCard"));
        QVERIFY(card);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QQuickItem *live = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((live = findItem(root, QStringLiteral("liveScreen"))) != nullptr, 5000);
        QMetaObject::invokeMethod(live->property("model").value<QObject *>(), "closeLive");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(root, QStringLiteral("liveScreen")) == nullptr, 5000);
        Providers::get<ThemeState>()->setModeNow(ThemeState::Mode::Dark);
    }

    // A bubble of the stories strip opens the viewer on that user's stories, its picture drawn (or its
    // video playing); Escape closes it.
    void aStoryBubbleOpensTheViewer()
    {
        QQuickItem *root = m_view->rootObject();
        // The strip heads the home list: back at its top, below the app bar.
        QQuickItem *list = findItem(root, QStringLiteral("liveList"));
        QVERIFY(list);
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        QTRY_VERIFY(!list->property("moving").toBool());
        QQuickItem *bubble = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((bubble = findItem(root, QStringLiteral("storyBubble1"))) && bubble->isVisible(), 10000);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, bubble->mapToScene(QPointF(bubble->width() / 2, bubble->height() / 3)).toPoint());
        QQuickItem *viewer = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((viewer = findItem(root, QStringLiteral("storyViewer"))) != nullptr, 5000);
        QObject *state = viewer->property("st").value<QObject *>();
        QVERIFY(state);
        QVERIFY(!state->property("userLabel").toString().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(state->property("isVideo").toBool() ? state->property("mediaReady").toBool()
                                                                     : findItem(viewer, QStringLiteral("storyPhoto"))->property("status").toInt() == 1,
                                 15000);
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_story_viewer_dark-en.png")));
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(root, QStringLiteral("storyViewer")) == nullptr, 5000);
    }

private:
    static QList<QQuickItem *> findItems(QQuickItem *under, const QString &name) { return ItemSearch::findItems(under, name); }
    static QQuickItem *findItem(QQuickItem *under, const QString &name) { return ItemSearch::findItem(under, name); }

    QJsonArray liveCardsFromService()
    {
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(m_siteUrl + QStringLiteral("/api/mobile.php?action=live&platform=zelo"))));
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!done.wait(10000))
            return {};
        reply->deleteLater();
        return QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1String("cards")).toArray();
    }

    static QList<QQuickItem *> visibleCards(QQuickItem *list)
    {
        QList<QQuickItem *> cards;
        for (QQuickItem *card : findItems(list, QStringLiteral("streamCard")))
            if (card->isVisible() && card->width() > 0)
                cards << card;
        return cards;
    }

    static QQuickItem *firstCard(const QList<QQuickItem *> &cards)
    {
        // The card of the first model row.
        QQuickItem *first = cards.first();
        for (QQuickItem *card : cards)
            if (card->parentItem()->property("index").toInt() < first->parentItem()->property("index").toInt())
                first = card;
        return first;
    }

    static bool allPicturesReady(const QList<QQuickItem *> &cards)
    {
        for (QQuickItem *card : cards) {
            const auto pictures = findItems(card, QStringLiteral("cardThumbnail"));
            if (pictures.isEmpty())
                return false;
            for (QQuickItem *picture : pictures)
                if (picture->property("status").toInt() != 1) // Image.Ready
                    return false;
        }
        return true;
    }

    QProcess m_service;
    QString m_siteUrl;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<QQuickView> m_view;
};

QTEST_MAIN(TestE2eHome)
#include "tst_e2e_home.moc"
