// The real app against a dev service that misbehaves on purpose (its fault switches, flipped while the
// app runs): the home tab under every fault of its live list shows a friendly error (or, for a list of
// the wrong shape, its empty state) and Retry recovers; a stream whose playlists and segments stop
// coming shows its error with Retry, and plays again once they are back; a chat whose server restarts
// reconnects with no line lost or shown twice; a line typed or sent while something fails is never
// lost. Nothing hangs, nothing crashes. The app's time-outs are shortened so that the slow and the
// silent replies run them out in seconds; every wait is on a condition.
#include "care/caredialogs.h"
#include "chat/ui/livechatcomposer.h"
#include "chat/ui/livechatlist.h"
#include "core/config/appconfig.h"
#include "core/net/apiclient.h"
#include "core/registry/providers.h"
#include "core/settings/localestate.h"
#include "core/settings/themestate.h"
#include "core/text/s.h"
#include "core/values/streampreview.h"
#include "live/ui/livescreenmodel.h"
#include "session/authstate.h"
#include "shell/ui/appmain.h"
#include "shell/ui/zelvaneapp.h"
#include "support/e2eapp.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QVideoFrame>
#include <QVideoSink>

using namespace std::chrono_literals;

class TestE2eFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A busy chat (five lines a second in every channel), so a restart has lines to lose.
        QVERIFY(m_app.startService({QStringLiteral("--hls-dir"), QStringLiteral(ZV_HLS_CACHE),
                                    QStringLiteral("--chat-rate"), QStringLiteral("5")}));
        QVERIFY(m_app.startApp({.beforeShow = [] {
            // Time-outs of seconds: a silent reply runs out the receive one, a trickling one the whole
            // request's.
            ApiClient::instance().setTimeouts(3s, 3s, 5s);
            // The live screen's waits of its own: a stall gives up after 5 s rather than 18 s.
            LiveScreenModel::Dependencies live;
            live.timers = [real = zvQtTimerFactory()](std::chrono::milliseconds delay, std::function<void()> fire) {
                return real(std::min<std::chrono::milliseconds>(delay, 5s), std::move(fire));
            };
            LiveScreenModel::setDependenciesForQml(std::move(live));
        }}));
        QTRY_VERIFY_WITH_TIMEOUT(cardCount() > 0, 15000);
    }

    void cleanupTestCase()
    {
        m_app.stop();
        LiveScreenModel::setDependenciesForQml({});
    }

    // A case that failed half-way leaves no fault switched on and no live screen open behind it.
    void cleanup()
    {
        QVERIFY(clearFaults());
        if (QQuickItem *screen = findItem(m_view->rootObject(), QStringLiteral("liveScreen")))
            closeLive(screen->property("model").value<QObject *>());
    }

    // fault × home tab: the error view with its Retry, never the skeleton for ever; Retry after the
    // fault is gone brings the channels back.
    void homeTabUnderFaults_data()
    {
        QTest::addColumn<QString>("fault");
        for (const char *fault : {"500", "503", "html", "truncated", "wrongtype", "slow", "hang", "drop"})
            QTest::newRow(fault) << QString::fromLatin1(fault);
    }

    void homeTabUnderFaults()
    {
        QFETCH(QString, fault);
        Providers::get<LocaleState>()->setPersianNow(false);
        Providers::get<ThemeState>()->setModeNow(ThemeState::Mode::Dark);
        QObject *home = exploreModel();
        QVERIFY(home);
        // Both roads to the live list fail: the mobile endpoint and the older one it falls back to.
        QVERIFY(setFault(QStringLiteral("/api/mobile.php?action=live"), fault));
        QVERIFY(setFault(QStringLiteral("/api/explore.php"), fault));
        QElapsedTimer took;
        took.start();
        QMetaObject::invokeMethod(home, "refresh");
        // A list of the wrong shape reads as no channels: the empty state, not an error (see the note).
        const QString expected = fault == QLatin1String("wrongtype") ? QStringLiteral("Empty") : QStringLiteral("Failed");
        QTRY_COMPARE_WITH_TIMEOUT(stateName(home), expected, 20000);
        m_figures << QStringLiteral("home | %1 | error view after %2 ms").arg(fault).arg(took.elapsed());
        QQuickItem *error = errorView(findItem(m_view->rootObject(), QStringLiteral("homeScreen")));
        if (expected == QLatin1String("Failed")) {
            QVERIFY(error && error->isVisible());
            QVERIFY(!error->property("message").toString().isEmpty());
        }
        if (fault == QLatin1String("500") || fault == QLatin1String("hang")) {
            for (const bool persian : {false, true}) {
                Providers::get<LocaleState>()->setPersianNow(persian);
                QTest::qWait(50);
                QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_fault_home_%1_%2.png")
                                                      .arg(fault, persian ? QStringLiteral("fa") : QStringLiteral("en"))));
            }
            Providers::get<LocaleState>()->setPersianNow(false);
        }

        QVERIFY(clearFaults());
        if (expected == QLatin1String("Failed")) {
            // The error view's Retry, as a user presses it: the channels come back, and so does the
            // stories row (which a start that failed left empty).
            QObject *stories = storiesOf(findItem(m_view->rootObject(), QStringLiteral("homeScreen")));
            QVERIFY(stories);
            QSignalSpy storiesAsked(stories, SIGNAL(changed()));
            click(findItem(error, QStringLiteral("errorRetry")));
            QTRY_VERIFY_WITH_TIMEOUT(storiesAsked.count() > 0, 5000);
        } else {
            QMetaObject::invokeMethod(home, "refresh");
        }
        QTRY_COMPARE_WITH_TIMEOUT(stateName(home), QStringLiteral("Loaded"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(cardCount() > 0, 5000);
    }

    // fault × live screen: the stream's playlists and segments stop coming (it dies mid-play): the
    // error with its Retry, not a frozen picture; once they are back, Retry plays again.
    void liveStreamDiesAndComesBack()
    {
        QObject *live = openFirstLive();
        QVERIFY(live);
        QTRY_VERIFY_WITH_TIMEOUT(playing(live), 30000);
        QVERIFY(setFault(QStringLiteral("/hls/*"), QStringLiteral("404")));
        QVERIFY(setFault(QStringLiteral("/api/mobile-hls.php"), QStringLiteral("404")));
        QElapsedTimer took;
        took.start();
        QTRY_VERIFY_WITH_TIMEOUT(live->property("hasError").toBool(), 45000);
        m_figures << QStringLiteral("live | playlists and segments 404 mid-play | error + Retry after %1 ms").arg(took.elapsed());
        // The dev service offers a newer release, and its dialog, open over the page since the start,
        // would take the click meant for Retry (and hide the error in the pictures).
        if (auto *dialogs = Providers::get<CareDialogs>(); dialogs && !dialogs->shown().isEmpty()) {
            dialogs->close();
            QTRY_COMPARE(dialogs->shown(), QString());
        }
        QQuickItem *screen = findItem(m_view->rootObject(), QStringLiteral("liveScreen"));
        QQuickItem *retry = findItem(screen, QStringLiteral("liveRetry"));
        QTRY_VERIFY(retry && retry->isVisible());
        QVERIFY(!findItem(screen, QStringLiteral("liveErrorText"))->property("text").toString().isEmpty());
        for (const bool persian : {false, true}) {
            Providers::get<LocaleState>()->setPersianNow(persian);
            QTest::qWait(50);
            QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_fault_live_died_%1.png").arg(persian ? "fa" : "en")));
        }
        Providers::get<LocaleState>()->setPersianNow(false);

        QVERIFY(clearFaults());
        took.restart();
        click(retry);
        const auto seen = [&] {
            auto *player = live->property("player").value<QObject *>();
            return QStringLiteral("error %1, loading %2, ready %3, playing %4, buffering %5")
                .arg(live->property("hasError").toBool())
                .arg(live->property("loading").toBool())
                .arg(live->property("playerReady").toBool())
                .arg(player && player->property("playing").toBool())
                .arg(player && player->property("buffering").toBool())
                .toLatin1();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(playing(live) && !live->property("hasError").toBool(), seen().constData(), 30000);
        m_figures << QStringLiteral("live | stream back, Retry pressed | playing after %1 ms").arg(took.elapsed());
        closeLive(live);
    }

    // fault × a live that plays: its source goes away and comes back (its segments answer 404 for a
    // while, its playlists stand still, the service restarts, the encoder starts again with a new
    // media sequence). The picture moves again by itself, within 30 s of the source being whole,
    // without a tap. (The app's waits are those of this test: a stall gives up after 5 s, the pause
    // before a try again is at most 5 s; the faults last less than the probes' 30 to 60 s, which
    // changes nothing once a stall has given up.)
    void liveComesBackByItself_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("lasts"); // ms
        QTest::newRow("segments 404") << QStringLiteral("segments") << 15000;
        QTest::newRow("playlists stuck") << QStringLiteral("stuck") << 15000;
        QTest::newRow("service restarted") << QStringLiteral("service") << 8000;
        QTest::newRow("encoder restarted, new media sequence") << QStringLiteral("encoder") << 0;
    }
    void liveComesBackByItself()
    {
        QFETCH(QString, fault);
        QFETCH(int, lasts);
        QObject *live = openFirstLive();
        QVERIFY(live);
        QTRY_VERIFY_WITH_TIMEOUT(playing(live), 30000);
        QVERIFY(pictureMoves(live, 10000));
        bool saidReconnecting = false;
        const QMetaObject::Connection watch = connect(live, SIGNAL(changed()), this, SLOT(noteReconnecting()));
        m_reconnectingSeen = false;
        if (fault == QLatin1String("segments")) {
            QVERIFY(setFault(QStringLiteral("/hls/*.ts"), QStringLiteral("404")));
        } else if (fault == QLatin1String("stuck")) {
            QVERIFY(setFault(QStringLiteral("/hls/*.m3u8"), QStringLiteral("stuck")));
        } else if (fault == QLatin1String("encoder")) {
            QVERIFY(setFault(QStringLiteral("/hls/*"), QStringLiteral("restart")));
        }
        if (fault == QLatin1String("service")) {
            QVERIFY(m_service.restart(std::chrono::milliseconds(lasts)));
        } else if (lasts > 0) {
            QTest::qWait(lasts);
            QVERIFY(clearFaults());
        }
        QElapsedTimer took;
        took.start();
        const bool back = pictureMoves(live, 30000);
        saidReconnecting = m_reconnectingSeen;
        disconnect(watch);
        QVERIFY2(back, qPrintable(QStringLiteral("%1: still %2 after 30 s").arg(fault, stateOf(live))));
        m_figures << QStringLiteral("live | %1 (%2 ms) | picture moving again %3 ms after the source was whole%4")
                         .arg(fault)
                         .arg(lasts)
                         .arg(took.elapsed())
                         .arg(saidReconnecting ? QStringLiteral(", \"reconnecting\" meanwhile") : QString());
        closeLive(live);
    }

    // A live that ends while it plays (the service says the channel is offline): the screen says so
    // and does not try again and again.
    void anEndedLiveDoesNotLoop()
    {
        QObject *live = openFirstLive();
        QVERIFY(live);
        QTRY_VERIFY_WITH_TIMEOUT(playing(live), 30000);
        const QString username = live->property("shownPreview").value<StreamPreview>().username();
        QVERIFY(setFault(QStringLiteral("/hls/%1/*").arg(username), QStringLiteral("ended")));
        QElapsedTimer took;
        took.start();
        QTRY_COMPARE_WITH_TIMEOUT(findItem(m_view->rootObject(), QStringLiteral("liveErrorText"))->property("text").toString(),
                                  S::streamOffline(), 45000);
        m_figures << QStringLiteral("live | ended mid-play | \"offline\" after %1 ms").arg(took.elapsed());
        QVERIFY(!live->property("reconnecting").toBool());
        QObject *player = live->property("player").value<QObject *>();
        // No try follows: for 20 s nothing starts and the screen still says the live is offline.
        QTest::qWait(20000);
        QCOMPARE(live->property("player").value<QObject *>(), player);
        QVERIFY(!live->property("reconnecting").toBool());
        QVERIFY(!live->property("loading").toBool());
        QCOMPARE(findItem(m_view->rootObject(), QStringLiteral("liveErrorText"))->property("text").toString(), S::streamOffline());
        closeLive(live);
    }

    // fault × chat: the chat server closes every socket (a restart), or also turns new ones away for
    // a while (a restart that takes time). Lines written meanwhile come by the gap poll, the socket
    // reconnects by itself, no line is lost or shown twice, and what the viewer was typing stays.
    void chatSurvivesAServerRestart_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("drop") << QStringLiteral("drop");
        QTest::newRow("refuse") << QStringLiteral("refuse");
    }

    void chatSurvivesAServerRestart()
    {
        QFETCH(QString, fault);
        QObject *live = openFirstLive();
        QVERIFY(live);
        auto *chat = live->property("chatList").value<LiveChatList *>();
        QVERIFY(chat);
        QTRY_VERIFY_WITH_TIMEOUT(chat->rowCount() >= 5, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(chatSockets().joined == 1, 20000);
        const qint64 channel = live->property("shownPreview").value<StreamPreview>().userId();
        QVERIFY(channel > 0);
        QQuickItem *field = findItem(m_view->rootObject(), QStringLiteral("liveChatField"));
        QVERIFY(field);
        const QString typed = QStringLiteral("هنوز اینجام, still typing");
        field->setProperty("text", typed);

        const qint64 before = lastId(*chat);
        const int accepted = chatSockets().accepted;
        QElapsedTimer took;
        took.start();
        QVERIFY(setFault(QStringLiteral("chat"), fault));
        if (fault == QLatin1String("refuse")) {
            // Down for a while: the bots go on, and the gap poll brings their lines in meanwhile.
            QTRY_VERIFY_WITH_TIMEOUT(chatSockets().joined == 0, 5000);
            qint64 written = 0;
            QTRY_VERIFY_WITH_TIMEOUT((written = newestStoredId(channel)) > before + 10, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(lastId(*chat) >= written, 20000);
            QVERIFY(chatSockets().joined == 0);
            QVERIFY(setFault(QStringLiteral("chat"), QStringLiteral("none")));
        }
        // Back: a new socket of the app's, and the lines after it.
        QTRY_VERIFY_WITH_TIMEOUT(chatSockets().accepted > accepted && chatSockets().joined == 1, 30000);
        // Ids count every channel's lines: wait for five of this channel's after the reconnect.
        const qint64 reconnected = newestStoredId(channel);
        const auto shownSince = [&] {
            const QList<qint64> all = ids(*chat);
            return std::count_if(all.cbegin(), all.cend(), [&](qint64 id) { return id > reconnected; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(shownSince() >= 5, 20000);
        m_figures << QStringLiteral("chat | socket %1 | reconnected and caught up after %2 ms").arg(fault).arg(took.elapsed());

        const QList<qint64> shown = ids(*chat);
        for (qsizetype i = 1; i < shown.size(); ++i)
            QVERIFY2(shown.at(i) > shown.at(i - 1), "rows out of order or doubled");
        // Every line the service kept for the channel from before the restart to the newest shown.
        const QList<qint64> stored = storedIdsAfter(channel, std::max(before, shown.first()) - 1);
        int checked = 0;
        for (const qint64 id : stored) {
            if (id > shown.last())
                break;
            QVERIFY2(shown.contains(id), qPrintable(QStringLiteral("line %1 lost").arg(id)));
            ++checked;
        }
        QVERIFY(checked >= 5);
        QCOMPARE(field->property("text").toString(), typed);
        m_figures << QStringLiteral("chat | socket %1 | %2 lines since the restart all shown once, in order; the typed text kept")
                         .arg(fault)
                         .arg(checked);
        field->setProperty("text", QString());
        closeLive(live);
    }

    // fault × chat send: a send that fails gives its text back to the input with the service's or the
    // connection's reason; once the service is back the same text goes out, shown once.
    void chatSendUnderFaults_data()
    {
        QTest::addColumn<QString>("fault");
        for (const char *fault : {"500", "html", "drop", "hang"})
            QTest::newRow(fault) << QString::fromLatin1(fault);
    }

    void chatSendUnderFaults()
    {
        QFETCH(QString, fault);
        if (!Providers::get<AuthState>()->signedIn())
            QVERIFY(runSync(Providers::get<AuthState>()->login(QStringLiteral("sara_dev"), QStringLiteral("zelvane-sara"))));
        QObject *live = openFirstLive();
        QVERIFY(live);
        auto *chat = live->property("chatList").value<LiveChatList *>();
        auto *composer = live->property("chatComposer").value<LiveChatComposer *>();
        QTRY_VERIFY_WITH_TIMEOUT(chat->rowCount() >= 5, 20000);
        QQuickItem *screen = findItem(m_view->rootObject(), QStringLiteral("liveScreen"));
        QQuickItem *field = findItem(screen, QStringLiteral("liveChatField"));
        QQuickItem *send = findItem(screen, QStringLiteral("liveChatSend"));
        QVERIFY(field && send);
        const QString typed = QStringLiteral("سلام %1 hello").arg(fault);

        QVERIFY(setFault(QStringLiteral("/api/chat.php?action=send"), fault));
        QSignalSpy snack(live, SIGNAL(snackBar(QString, int)));
        field->setProperty("text", typed);
        QElapsedTimer took;
        took.start();
        click(send);
        QTRY_VERIFY_WITH_TIMEOUT(!snack.isEmpty() && !composer->sendingChat() && field->property("text").toString() == typed, 20000);
        m_figures << QStringLiteral("chat send | %1 | reason in the snack bar, text back in the input after %2 ms")
                         .arg(fault)
                         .arg(took.elapsed());
        QVERIFY(!snack.isEmpty());
        QVERIFY(!snack.last().at(0).toString().isEmpty());
        QVERIFY(!containsMessage(*chat, typed));

        QVERIFY(clearFaults());
        click(send);
        QTRY_VERIFY_WITH_TIMEOUT(field->property("text").toString().isEmpty() && !composer->sendingChat(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(storedCount(*chat, typed) == 1, 10000);
        closeLive(live);
    }

    void report()
    {
        for (const QString &line : std::as_const(m_figures))
            qInfo("%s", qPrintable(line));
    }

private Q_SLOTS:
    void noteReconnecting()
    {
        if (QObject *live = sender(); live && live->property("reconnecting").toBool())
            m_reconnectingSeen = true;
    }

private:
    // Whether the live's picture moves (ten new frames within two seconds, no error over it) before
    // `withinMs` runs out.
    bool pictureMoves(QObject *live, int withinMs)
    {
        QQuickItem *screen = findItem(m_view->rootObject(), QStringLiteral("liveScreen"));
        QQuickItem *video = screen ? findItem(screen, QStringLiteral("liveVideo")) : nullptr;
        QVideoSink *sink = nullptr;
        if (video)
            QMetaObject::invokeMethod(video, "videoSink", Qt::DirectConnection, Q_RETURN_ARG(QVideoSink *, sink));
        if (!sink)
            return false;
        int frames = 0;
        const QMetaObject::Connection counting = connect(sink, &QVideoSink::videoFrameChanged, this, [&frames](const QVideoFrame &frame) {
            if (frame.isValid())
                ++frames;
        });
        QDeadlineTimer deadline(withinMs);
        bool moving = false;
        while (!moving && !deadline.hasExpired()) {
            const int before = frames;
            QTest::qWait(2000);
            moving = frames - before >= 10 && !live->property("hasError").toBool() && playing(live);
        }
        disconnect(counting);
        return moving;
    }
    QString stateOf(QObject *live) const
    {
        auto *player = live->property("player").value<QObject *>();
        return QStringLiteral("error %1 (reconnecting %2), loading %3, ready %4, playing %5, buffering %6")
            .arg(live->property("hasError").toBool())
            .arg(live->property("reconnecting").toBool())
            .arg(live->property("loading").toBool())
            .arg(live->property("playerReady").toBool())
            .arg(player && player->property("playing").toBool())
            .arg(player && player->property("buffering").toBool());
    }

    bool setFault(const QString &route, const QString &fault)
    {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("route"), QString::fromLatin1(QUrl::toPercentEncoding(route)));
        query.addQueryItem(QStringLiteral("fault"), fault);
        return post(QStringLiteral("/__faults?") + query.toString(QUrl::FullyEncoded)) == 200;
    }
    bool clearFaults() { return post(QStringLiteral("/__faults?clear=1")) == 200; }

    int post(const QString &pathAndQuery)
    {
        QNetworkRequest request(QUrl(m_service.siteUrl + pathAndQuery));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
        std::unique_ptr<QNetworkReply> reply(m_network.post(request, QByteArray()));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        if (!done.wait(5000))
            return 0;
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    bool playing(QObject *live) const
    {
        auto *player = live->property("player").value<QObject *>();
        return live->property("playerReady").toBool() && player && player->property("playing").toBool()
            && !player->property("buffering").toBool();
    }

    void click(QQuickItem *item)
    {
        QVERIFY(item);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    struct Sockets
    {
        int joined = -1;
        int accepted = -1;
    };
    Sockets chatSockets()
    {
        const QJsonObject o = QJsonDocument::fromJson(get(QUrl(m_service.chatUrl + QStringLiteral("/__sockets")))).object();
        return {o.value(QLatin1String("joined")).toInt(-1), o.value(QLatin1String("accepted")).toInt(-1)};
    }

    QByteArray get(const QUrl &url)
    {
        std::unique_ptr<QNetworkReply> reply(m_network.get(QNetworkRequest(url)));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        if (!done.wait(5000))
            return {};
        return reply->readAll();
    }

    // The service's stored lines of a channel after `after`, page by page.
    QJsonArray storedRows(qint64 channel, qint64 after)
    {
        QJsonArray all;
        for (;;) {
            const QUrl url(QStringLiteral("%1/api/chat.php?action=messages&channel_id=%2&after_id=%3").arg(m_service.siteUrl).arg(channel).arg(after));
            const QJsonArray page = QJsonDocument::fromJson(get(url)).object().value(QLatin1String("messages")).toArray();
            for (const QJsonValue &row : page)
                all.append(row);
            if (page.isEmpty() || all.size() > 2000)
                return all;
            after = page.last().toObject().value(QLatin1String("id")).toInteger();
        }
    }
    qint64 newestStoredId(qint64 channel)
    {
        const QJsonArray recent = QJsonDocument::fromJson(get(QUrl(QStringLiteral("%1/api/chat.php?action=messages&channel_id=%2").arg(m_service.siteUrl).arg(channel))))
                                      .object()
                                      .value(QLatin1String("messages"))
                                      .toArray();
        return recent.isEmpty() ? 0 : recent.last().toObject().value(QLatin1String("id")).toInteger();
    }
    QList<qint64> storedIdsAfter(qint64 channel, qint64 after)
    {
        QList<qint64> found;
        for (const QJsonValue &row : storedRows(channel, after))
            found << row.toObject().value(QLatin1String("id")).toInteger();
        return found;
    }

    static QList<qint64> ids(const LiveChatList &chat)
    {
        QList<qint64> found;
        for (int row = 0; row < chat.rowCount(); ++row) {
            const qint64 id = chat.data(chat.index(row), LiveChatList::IdRole).toLongLong();
            if (id > 0)
                found << id;
        }
        return found;
    }
    static qint64 lastId(const LiveChatList &chat)
    {
        const QList<qint64> all = ids(chat);
        return all.isEmpty() ? 0 : all.last();
    }
    static bool containsMessage(const LiveChatList &chat, const QString &text) { return storedCount(chat, text, false) > 0; }
    // Rows showing `text`: the stored ones only, or any (the optimistic one too).
    static int storedCount(const LiveChatList &chat, const QString &text, bool storedOnly = true)
    {
        int found = 0;
        for (int row = 0; row < chat.rowCount(); ++row) {
            const ChatMessage m = chat.data(chat.index(row), LiveChatList::MessageRole).value<ChatMessage>();
            if (m.message() == text && (!storedOnly || m.id() > 0))
                ++found;
        }
        return found;
    }

    QObject *openFirstLive()
    {
        QObject *home = exploreModel();
        if (!home || cardCount() == 0)
            return nullptr;
        QMetaObject::invokeMethod(home, "open", Q_ARG(int, 0));
        // The page stack takes no clicks while the page still slides in.
        QQuickItem *live = m_app.waitForItem(QStringLiteral("liveScreen"));
        return live ? live->property("model").value<QObject *>() : nullptr;
    }
    void closeLive(QObject *live)
    {
        QMetaObject::invokeMethod(live, "closeLive");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_view->rootObject(), QStringLiteral("liveScreen")) == nullptr, 5000);
    }

    QObject *exploreModel() const
    {
        QQuickItem *page = findItem(m_view->rootObject(), QStringLiteral("homeScreen"));
        if (!page)
            return nullptr;
        for (QObject *child : page->children())
            if (QByteArray(child->metaObject()->className()).startsWith("HomeScreenModel"))
                return child;
        return nullptr;
    }
    static QString stateName(QObject *model)
    {
        const QMetaProperty state = model->metaObject()->property(model->metaObject()->indexOfProperty("state"));
        return QString::fromLatin1(state.enumerator().valueToKey(state.read(model).toInt()));
    }
    // The stories row's state on a page.
    static QObject *storiesOf(QQuickItem *page)
    {
        QQuickItem *strip = page ? findItem(page, QStringLiteral("storiesStrip")) : nullptr;
        return strip ? strip->property("model").value<QObject *>() : nullptr;
    }
    static QQuickItem *errorView(QQuickItem *under)
    {
        if (!under)
            return nullptr;
        for (QQuickItem *child : under->childItems()) {
            if (QByteArray(child->metaObject()->className()).startsWith("ZvNetworkErrorView"))
                return child;
            if (QQuickItem *found = errorView(child))
                return found;
        }
        return nullptr;
    }

    int cardCount() const
    {
        QQuickItem *list = findItem(m_view->rootObject(), QStringLiteral("liveList"));
        return list && list->isVisible() ? list->property("count").toInt() : 0;
    }

    static QQuickItem *findItem(QQuickItem *under, const QString &name) { return QuickItems::findItem(under, name); }

    E2eApp m_app;
    DevServiceProcess &m_service = m_app.service;
    std::unique_ptr<QQuickView> &m_view = m_app.view;
    QNetworkAccessManager m_network;
    QStringList m_figures;
    bool m_reconnectingSeen = false;
};

QTEST_MAIN(TestE2eFaults)
#include "tst_e2e_faults.moc"
