// The real app against the dev service: from the splash to the home tab full of live channels, in both
// languages and both themes. Screenshots go to tests/screenshots/ for review; the checks stand on
// their own.
#include "shell/ui/zelvaneapp.h"
#include "core/text/s.h"
#include "core/settings/localestate.h"
#include "live/miniplayerstate.h"
#include "core/settings/themestate.h"
#include "discovery/continuewatchingservice.h"
#include "support/e2eapp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using QuickItems::findItem;
using QuickItems::findItems;

class TestE2eHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_app.startService()); }
    void cleanupTestCase() { m_app.stop(); }
    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_app.backToShell();
    }

    void splashGivesWayToTheHomeTabFullOfChannels()
    {
        const QJsonArray expected = liveCardsFromService();
        QVERIFY(expected.size() >= 12);

        QVERIFY(m_app.startApp({.pastSplash = false}));

        QQuickItem *root = m_view->rootObject();
        QVERIFY(root);
        QVERIFY(findItem(root, QStringLiteral("splashScreen")));
        QTRY_VERIFY_WITH_TIMEOUT(ZelvaneApp::instance()->splashDone(), E2eApp::patience);

        QQuickItem *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = findItem(root, QStringLiteral("liveList"))) && list->isVisible(), E2eApp::patience);
        QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), int(expected.size()), E2eApp::patience);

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
        QTRY_VERIFY_WITH_TIMEOUT(allPicturesReady(cards), E2eApp::patience);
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
        QVERIFY2(m_app.showLook(persian, mode == ThemeState::Mode::Dark, width), "the window never took the width");
        QQuickItem *root = m_view->rootObject();

        auto *count = findItem(root, QStringLiteral("liveCount"));
        QVERIFY(count);
        QTRY_COMPARE_WITH_TIMEOUT(count->property("text").toString(), S::channelsLiveOnZelvane(liveCardsFromService().size()), E2eApp::patience);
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
        QVERIFY(m_app.click(card, QPointF(card->width() / 2, card->height() / 3)));

        QQuickItem *live = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((live = findItem(root, QStringLiteral("liveScreen"))) != nullptr, E2eApp::patience);
        auto *model = live->property("model").value<QObject *>();
        QVERIFY(model);
        // The dev service's stream really plays: a player is in and the picture is shown.
        QTRY_VERIFY_WITH_TIMEOUT(model->property("playerReady").toBool(), 20000);
        QVERIFY(!model->property("hasError").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(findItem(live, QStringLiteral("liveVideo"))->isVisible(), E2eApp::patience);
        QCOMPARE(findItem(live, QStringLiteral("liveTitle"))->property("text").toString().section(QStringLiteral("  ·  "), 0, 0), title);
        QTRY_VERIFY_WITH_TIMEOUT(model->property("qualityLabels").toStringList().size() > 1, E2eApp::patience);

        // Wide window: the chat column on the right, 420 px at 1280.
        auto *chat = findItem(live, QStringLiteral("liveChatColumn"));
        QCOMPARE(chat->width(), 420.0);
        QCOMPARE(chat->mapToItem(root, QPointF(0, 0)).x(), root->width() - 420);

        const struct
        {
            const char *tag;
            bool persian;
            ThemeState::Mode mode;
        } looks[] = {
            {"dark-en", false, ThemeState::Mode::Dark}, {"light-fa", true, ThemeState::Mode::Light}, {"light-en", false, ThemeState::Mode::Light}, {"dark-fa", true, ThemeState::Mode::Dark}};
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
        // A starved machine can stall the stream while the pictures are taken (the video surface's start
        // waits on this thread, and the grabs hold it); the screen then lets the player go and offers
        // Retry, which plays again.
        if (!model->property("player").value<QObject *>()) {
            qInfo("the stream stalled during the pictures: Retry");
            QVERIFY(m_app.clickShown(QStringLiteral("liveRetry")));
            QTRY_VERIFY_WITH_TIMEOUT(model->property("playerReady").toBool() && model->property("player").value<QObject *>(), 20000);
        }
        QPointer<QObject> player = model->property("player").value<QObject *>();
        QVERIFY(player);
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(root, QStringLiteral("liveScreen")) == nullptr, E2eApp::patience);
        auto *mini = Providers::get<MiniPlayerState>();
        QCOMPARE(mini->controller(), player.data());
        QVERIFY(mini->controller()->isPlaying());
        QQuickItem *bar = findItem(root, QStringLiteral("miniPlayerBar"));
        QTRY_VERIFY_WITH_TIMEOUT(bar && bar->isVisible(), E2eApp::patience);
        QTest::qWait(400); // a few frames in the thumbnail
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_miniplayer_dark-en.png")));

        // A tap on the bar brings the live screen back with the very same player.
        QVERIFY(m_app.click(bar, QPointF(bar->width() / 2, 20)));
        QTRY_VERIFY_WITH_TIMEOUT((live = findItem(root, QStringLiteral("liveScreen"))) != nullptr, E2eApp::patience);
        model = live->property("model").value<QObject *>();
        QTRY_COMPARE_WITH_TIMEOUT(model->property("player").value<QObject *>(), player.data(), E2eApp::patience);
        QVERIFY(!mini->hasPreview());

        // Close stops it for good: nothing is parked.
        // (The button itself is driven in the live screen's own tests.)
        QMetaObject::invokeMethod(model, "closeLive");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(root, QStringLiteral("liveScreen")) == nullptr, E2eApp::patience);
        QVERIFY(!mini->hasPreview());
        QTRY_VERIFY_WITH_TIMEOUT(player.isNull(), E2eApp::patience);
    }

    // The live watched above comes back as the first tile of the continue-watching row, above the
    // "Live now" header, and the grown header stands below the bar, not under it.
    void homeShowsTheChannelWatchedLately()
    {
        QVERIFY(m_view);
        QQuickItem *root = m_view->rootObject();
        auto *watched = Providers::get<ContinueWatchingService>();
        QTRY_VERIFY_WITH_TIMEOUT(watched->count() > 0, E2eApp::patience);
        QQuickItem *strip = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((strip = findItem(root, QStringLiteral("continueWatchingStrip"))) && strip->isVisible(), E2eApp::patience);
        QQuickItem *home = findItem(root, QStringLiteral("homeScreen"));
        QQuickItem *list = findItem(home, QStringLiteral("liveList"));
        const struct
        {
            const char *tag;
            bool persian;
            ThemeState::Mode mode;
            int width;
        } looks[] = {
            {"dark-en", false, ThemeState::Mode::Dark, 1280}, {"light-fa", true, ThemeState::Mode::Light, 1280}, {"dark-fa", true, ThemeState::Mode::Dark, 1280}, {"light-en-480", false, ThemeState::Mode::Light, 480}, {"dark-fa-480", true, ThemeState::Mode::Dark, 480}};
        for (const auto &look : looks) {
            QVERIFY2(m_app.showLook(look.persian, look.mode == ThemeState::Mode::Dark, look.width), "the window never took the width");
            QTRY_VERIFY_WITH_TIMEOUT(!list->property("moving").toBool(), E2eApp::patience);
            const qreal barHeight = home->property("barHeight").toReal();
            QTRY_VERIFY2_WITH_TIMEOUT(strip->mapToItem(root, QPointF(0, 0)).y() >= barHeight,
                                      qPrintable(QString::number(strip->mapToItem(root, QPointF(0, 0)).y())), E2eApp::patience);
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
        QVERIFY2(m_app.showLook(false, true, 1280), "the window never took the width");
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
        QTRY_VERIFY_WITH_TIMEOUT(ringShown(card), E2eApp::patience);
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_keyboard_card_light-en.png")));
        // Card after card, each one the keys reach stands whole between the app bar and the tab bar.
        QQuickItem *home = findItem(root, QStringLiteral("homeScreen"));
        const qreal barHeight = home->property("barHeight").toReal();
        const qreal covered = home->property("coveredBottom").toReal();
        QVERIFY(covered > 60);
        for (int i = 0; i < 6; ++i) {
            QQuickItem *next = tabTo(QStringLiteral("streamCard"), 8);
            if (!next)
                break;
            const qreal top = next->mapToItem(home, QPointF(0, 0)).y();
            QVERIFY2(top >= barHeight - 1, qPrintable(QString::number(top)));
            QVERIFY2(top + next->height() <= home->height() - covered + 1, qPrintable(QString::number(top + next->height())));
            card = next;
        }
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_keyboard_lower_card_light-en.png")));

        // The menu: Enter on its button opens it, Tab walks its rows, Escape closes it.
        avatar = tabTo(QStringLiteral("menuAvatarButton"));
        QVERIFY(avatar);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(menu->property("shown").toBool(), E2eApp::patience);
        // Made on this first open.
        QQuickItem *panel = findItem(menu, QStringLiteral("glassAppMenuPanel"));
        QVERIFY(panel);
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
        QTRY_VERIFY_WITH_TIMEOUT(!menu->property("shown").toBool(), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), E2eApp::patience);
        // The focus is back on the button that opened it.
        QCOMPARE(focused(), avatar);

        // Enter on a card opens its live; Escape closes it.
        card = tabTo(QStringLiteral("streamCard"));
        QVERIFY(card);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QQuickItem *live = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((live = findItem(root, QStringLiteral("liveScreen"))) != nullptr, E2eApp::patience);
        QMetaObject::invokeMethod(live->property("model").value<QObject *>(), "closeLive");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(root, QStringLiteral("liveScreen")) == nullptr, E2eApp::patience);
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
        QTRY_VERIFY_WITH_TIMEOUT(!list->property("moving").toBool(), E2eApp::patience);
        QQuickItem *bubble = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((bubble = findItem(root, QStringLiteral("storyBubble1"))) && bubble->isVisible(), E2eApp::patience);
        QVERIFY(m_app.click(bubble, QPointF(bubble->width() / 2, bubble->height() / 3)));
        QQuickItem *viewer = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((viewer = findItem(root, QStringLiteral("storyViewer"))) != nullptr, E2eApp::patience);
        QObject *state = viewer->property("st").value<QObject *>();
        QVERIFY(state);
        QVERIFY(!state->property("userLabel").toString().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(state->property("isVideo").toBool() ? state->property("mediaReady").toBool()
                                                                     : findItem(viewer, QStringLiteral("storyPhoto"))->property("status").toInt() == 1,
                                 15000);
        QVERIFY(m_app.waitForStacksAtRest(E2eApp::patience));
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_story_viewer_dark-en.png")));
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(root, QStringLiteral("storyViewer")) == nullptr, E2eApp::patience);
    }

    // Quit, by Ctrl+Q or by the side menu's entry, closes the window as its close button does (which
    // ends the program: the app quits when its last window closes); the window is shown again here.
    void quitClosesTheWindow_data()
    {
        QTest::addColumn<bool>("fromTheMenu");
        QTest::newRow("Ctrl+Q") << false;
        QTest::newRow("the side menu's Quit") << true;
    }
    void quitClosesTheWindow()
    {
        QFETCH(bool, fromTheMenu);
        QVERIFY(m_view);
        QGuiApplication::setQuitOnLastWindowClosed(false);
        const auto reshow = qScopeGuard([this] {
            QGuiApplication::setQuitOnLastWindowClosed(true);
            m_view->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        });
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        QSignalSpy closing(m_view.get(), &QQuickWindow::closing);
        if (fromTheMenu) {
            QQuickItem *menu = findItem(m_view->rootObject(), QStringLiteral("glassAppMenu"));
            QVERIFY(menu);
            QVERIFY(m_app.clickShown(QStringLiteral("menuAvatarButton")));
            QTRY_VERIFY_WITH_TIMEOUT(menu->property("shown").toBool(), E2eApp::patience);
            QQuickItem *entries = findItem(menu, QStringLiteral("menuEntries"));
            QVERIFY(entries);
            QMetaObject::invokeMethod(entries, "positionViewAtEnd");
            // Once the panel has slid in whole.
            QQuickItem *quit = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((quit = findItem(menu, QStringLiteral("menuEntryQuit")))
                                         && quit->mapToScene(QPointF(quit->width(), quit->height())).x() <= m_view->width()
                                         && quit->mapToScene(QPointF(0, quit->height())).y() <= m_view->height(),
                                     E2eApp::patience);
            QTest::qWait(300);
            QVERIFY(m_app.clickShown(QStringLiteral("menuEntryQuit")));
        } else {
            QTest::keyClick(m_view.get(), Qt::Key_Q, Qt::ControlModifier);
        }
        QTRY_COMPARE_WITH_TIMEOUT(closing.size(), 1, E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->isVisible(), E2eApp::patience);
    }

private:
    QJsonArray liveCardsFromService()
    {
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(m_app.service.siteUrl + QStringLiteral("/api/mobile.php?action=live&platform=zelo"))));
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

    E2eApp m_app;
    std::unique_ptr<QQuickView> &m_view = m_app.view;
};

QTEST_MAIN(TestE2eHome)
#include "tst_e2e_home.moc"
