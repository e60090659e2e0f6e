#include "core/text/s.h"
#include "live/livereconnect.h"
#include "live/liveplayback.h"
#include "live/ui/livescreenmodel.h"
#include "live/ui/fullscreenlivemodel.h"
#include "live/ui/castservice.h"
#include "live/ui/castsheetmodel.h"
#include "live/pipservice.h"
#include "core/channels/methodchannel.h"
#include "core/config/appconfig.h"
#include "core/registry/platformregistry.h"
#include "platform/clipboard/clipboard.h"
#include "platform/keepawake/keepawake.h"
#include "platform/share/sharesheet.h"
#include "platform/window/windowfullscreen.h"
#include "discovery/streamsservice.h"
#include "core/net/apiclient.h"
#include "core/net/networkerror.h"
#include "chat/chatservice.h"
#include "chat/chattokens.h"
#include "support/fakeliveplayer.h"
#include "support/fakepushsocket.h"
#include "support/fakeservice.h"
#include "support/testenv.h"
#include "support/fakeclock.h"
#include "support/provided.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using ms = std::chrono::milliseconds;

namespace {

// Opened by a test to let a held token through.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// Tokens at once, or once `gate` opens when there is one.
class NoTokens : public ChatTokens
{
public:
    Gate *gate = nullptr;
    bool holding = false;

    QCoro::Task<QString> bootstrapCsrf(bool) override
    {
        if (gate) {
            holding = true;
            co_await qCoro(gate, &Gate::opened);
        }
        co_return QStringLiteral("t");
    }
    QCoro::Task<QString> refreshCsrfFromSite() override { co_return QStringLiteral("t"); }
};

using Labels = QList<std::pair<QString, QString>>;

// What went to the clipboard.
class RecordingClipboard : public Clipboard
{
public:
    RecordingClipboard()
        : Clipboard(nullptr)
    {
    }
    QStringList texts;
    void setText(const QString &text) override { texts << text; }
};

// A picture-in-picture that always enters.
class EnteringPip : public PipService
{
public:
    using PipService::PipService;
    int entered = 0;
    QCoro::Task<bool> enter() override
    {
        ++entered;
        co_return true;
    }
};

// Counts the holds on the display.
class CountingKeepAwake : public KeepAwake
{
public:
    CountingKeepAwake()
        : KeepAwake(nullptr)
    {
    }
    int holders = 0;
    QStringList reasons;
    void acquire(const QString &reason) override
    {
        ++holders;
        reasons << reason;
    }
    void release() override { --holders; }
};

// What a channel's details say now, for the mini player's tries: its playlist, none when it is
// offline; raises when the service is away.
QCoro::Task<std::optional<QString>> answerNow(std::optional<QString> playlist, bool serviceAway)
{
    if (serviceAway)
        throw NetworkError(NetworkError::Kind::ConnectionError, QStringLiteral("Connection refused"));
    co_return playlist;
}

QString address(const QString &name)
{
    return QStringLiteral("https://cdn.zv.example/hls/%1.m3u8").arg(name);
}

StreamPreview placeholder(const QString &username, qint64 userId = 0, std::optional<QString> hls = std::nullopt)
{
    return StreamPreview({.username = username, .title = QStringLiteral("Live"), .category = QStringLiteral("Live"), .hlsUrl = hls, .isLive = true, .isZelvane = true, .userId = userId});
}

// Where a boot is when its screen goes, and how it goes.
enum class BootStep {
    StartTimer,
    AheadBeforeBoot,
    Details,
    CardPlayer,
    AheadCardPlayer,
    DetailsPlayer,
    PauseBeforeSecondTry,
    SecondTry,
    AutoFallback,
    StallLimit
};
enum class Leaving {
    Close,
    Back,
    Destroyed
};
// When another page covers a live screen that reconnects, and what comes of the screen after.
enum class Covering {
    DuringAPause,
    BeforeTheFailure,
    WhileATryAsks
};
enum class Afterwards {
    OnTop,
    OnTopOffline,
    Closed,
    Removed
};

} // namespace

Q_DECLARE_METATYPE(BootStep)
Q_DECLARE_METATYPE(Leaving)
Q_DECLARE_METATYPE(Covering)
Q_DECLARE_METATYPE(Afterwards)

class TestLiveScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_site;
    std::unique_ptr<TestEnv> m_env;
    FakeClock m_clock;
    bool m_saver = false;
    bool m_noPictureYet = false;
    // How the next player for an address starts; Ready unless said otherwise.
    QHash<QString, FakePlayer::Start> m_starts;
    QList<QPointer<FakePlayer>> m_players;
    QList<std::shared_ptr<int>> m_disposals; // of m_players, by index
    QStringList m_madeUrls; // of m_players, by index
    QList<QPointer<FakePushSocket>> m_sockets;
    QHash<QString, QByteArray> m_details; // mobile details by user name
    std::unique_ptr<MiniPlayerState> m_mini;
    std::unique_ptr<LiveStartAhead> m_ahead;
    std::optional<ZvUser> m_viewer;
    std::shared_ptr<NoTokens> m_tokens;
    ScriptedReply m_sendReply = ScriptedReply::json({{"success", true}});
    int m_sends = 0;

    LiveScreenModel::Dependencies deps()
    {
        return {.players = [this](const QUrl &url) -> LivePlayer * {
                    auto *player = new FakePlayer(url, m_starts.value(url.toString(), FakePlayer::Start::Ready));
                    if (m_noPictureYet)
                        player->aspect = 0;
                    m_players << player;
                    m_madeUrls << url.toString();
                    m_disposals << player->disposals;
                    return player;
                },
                .timers = m_clock.factory(),
                .now = [this] { return m_clock.now(); },
                .dataSaverActive = [this] { return m_saver; },
                .miniPlayer = [this] { return m_mini.get(); },
                .startAhead = [this] { return m_ahead.get(); },
                .chats = [this](QObject *owner) -> ChatService * {
                    ChatService::Dependencies chatDeps;
                    chatDeps.timers = m_clock.factory();
                    chatDeps.sockets = [this](const PushSocketOptions &options) {
                        auto socket = std::make_unique<FakePushSocket>(options);
                        m_sockets << socket.get();
                        return socket;
                    };
                    return new ChatService(ApiClient::instance(), m_tokens, std::move(chatDeps), owner);
                },
                .viewer = [this] { return m_viewer; },
                .channel = {}};
    }

    QStringList startedUrls() const
    {
        QStringList urls;
        for (const auto &player : m_players)
            if (player)
                urls << player->source().toString();
        return urls;
    }

    // The mobile details of `username`: a live stream with these playlists by label.
    void serveStream(const QString &username, const Labels &qualities,
                     const QString &hls, const QJsonObject &stream = {}, const QJsonObject &user = {})
    {
        // Written by hand: the order of the labels is part of the reply.
        auto quoted = [](const QString &text) { return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1); };
        QByteArray labels = "{";
        for (const auto &[label, url] : qualities)
            labels += (labels.size() > 1 ? "," : "") + quoted(label) + ":" + quoted(url);
        labels += "}";
        QJsonObject body{{"success", true}, {"is_live", !hls.isEmpty()}, {"hls_url", hls}, {"stream", stream}, {"user", user}};
        QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
        bytes.chop(1);
        bytes += ",\"qualities\":" + labels + "}";
        // Every channel served so far stays served.
        m_details.insert(username, bytes);
        m_site->on("GET", "/api/mobile.php", [details = m_details](const RecordedRequest &r) {
            if (r.queryValue("action") == "stream" && details.contains(r.queryValue("username")))
                return ScriptedReply::text(details.value(r.queryValue("username")), 200, "application/json");
            return ScriptedReply::json({{"success", false}}, 404);
        });
    }

    // The tries so far: each asks the service for the stream's details.
    qsizetype detailsAsked() const
    {
        const QList<RecordedRequest> asked = m_site->requestsTo(QStringLiteral("/api/mobile.php"));
        return std::count_if(asked.cbegin(), asked.cend(),
                             [](const RecordedRequest &r) { return r.queryValue("action") == QLatin1String("stream"); });
    }

    // Runs the boot to its end.
    void bootAndWait(LiveScreenModel &model)
    {
        runSync(model.boot());
    }

private Q_SLOTS:
    void init()
    {
        m_site = std::make_unique<FakeService>();
        m_env = std::make_unique<TestEnv>(m_site->baseUrl());
        StreamsService::clearPrefetchStore();
        m_saver = false;
        m_noPictureYet = false;
        m_starts.clear();
        m_players.clear();
        m_disposals.clear();
        m_madeUrls.clear();
        m_sockets.clear();
        m_details.clear();
        m_mini = std::make_unique<MiniPlayerState>(nullptr);
        m_ahead = std::make_unique<LiveStartAhead>(m_clock.factory());
        m_viewer.reset();
        m_sends = 0;
        m_tokens = std::make_shared<NoTokens>();
        m_sendReply = ScriptedReply::json({{"success", true}});
        m_site->on("GET", "/api/chat.php", ScriptedReply::json({{"messages", QJsonArray()}}));
        m_site->on("POST", "/api/chat.php", [this](const RecordedRequest &) {
            ++m_sends;
            return m_sendReply;
        });
    }
    void cleanup()
    {
        m_ahead.reset();
        m_mini.reset();
        m_env.reset();
        m_site.reset();
    }

    // ---- Boot -------------------------------------------------------------------------------------

    void bootMergesTheDetailsAndPlays()
    {
        serveStream("sara", {{"720p", address("720")}, {"360p", address("360")}}, address("master"),
                    {{"title", "Live Stream"}, {"viewer_count", 12}}, {{"id", 0}, {"display_name", "Sara"}});
        LiveScreenModel model(deps());
        model.setOpeningPreview(placeholder("sara", 42));
        QCOMPARE(model.shownPreview().viewerCount(), 0);
        bootAndWait(model);

        const StreamPreview shown = model.shownPreview();
        QCOMPARE(shown.title(), QStringLiteral("Live")); // the opening title beats the service's filler
        QCOMPARE(shown.userId(), qint64(42)); // the chat's channel: the opening id when the detail has none
        QCOMPARE(shown.viewerCount(), qint64(12));
        QCOMPARE(shown.name(), QStringLiteral("Sara"));
        QCOMPARE(model.qualityLabels(), (QStringList{"720p", "360p", "Auto"}));
        QVERIFY(model.hasQualityChoice());
        // The first play is the automatic playlist.
        QCOMPARE(startedUrls(), QStringList{address("master")});
        QVERIFY(model.playerReady());
        QVERIFY(!model.loading());
        QVERIFY(!model.hasError());
        auto *player = m_players.first().data();
        QVERIFY(player->isPlaying());
        QCOMPARE(player->volume(), 1.0);
        QVERIFY(!player->looping);
        QCOMPARE(player->timeouts, QList<ms>{18s});
        QVERIFY(player->ranAhead);

        // The overlay shows and hides 3 s after the last touch.
        QVERIFY(model.controlsVisible());
        m_clock.advance(2999ms);
        QVERIFY(model.controlsVisible());
        m_clock.advance(1ms);
        QVERIFY(!model.controlsVisible());
    }

    void cardPlaylistPlaysBeforeTheDetails()
    {
        serveStream("sara", {{"720p", address("720")}, {"480p", address("480")}}, address("master"));
        LiveScreenModel model(deps());
        model.setOpeningPreview(placeholder("sara", 0, address("card")));
        QCoro::Task<> boot = model.boot();
        // Playing already, while the details are still on their way.
        QCOMPARE(startedUrls(), QStringList{address("card")});
        QVERIFY(model.playerReady());
        runSync(std::move(boot));
        // The details only bring the qualities (in place of the card's own, with the stream's own
        // playlist as Auto); the card's player stays.
        QCOMPARE(startedUrls(), QStringList{address("card")});
        QCOMPARE(model.player(), m_players.first().data());
        QCOMPARE(model.qualityLabels(), (QStringList{"720p", "480p", "Auto"}));
        QVERIFY(!model.loading());
    }

    // The details come while the card's start still runs: that start is waited for, not made again
    // on the details' address; only when it fails does the stream start on the details' playlist.
    void aPendingCardStartIsWaitedFor_data()
    {
        QTest::addColumn<bool>("cardPlays");
        QTest::addColumn<int>("starts");
        QTest::addColumn<QString>("playing");
        QTest::newRow("the card's start plays") << true << 1 << address("card");
        // Its own second try first, as any start has; then the details' playlist.
        QTest::newRow("the card's start fails") << false << 3 << address("master");
    }
    void aPendingCardStartIsWaitedFor()
    {
        QFETCH(bool, cardPlays);
        QFETCH(int, starts);
        QFETCH(QString, playing);
        serveStream("sara", {{"720p", address("720")}, {"480p", address("480")}}, address("master"));
        m_starts.insert(address("card"), FakePlayer::Start::Hold);
        LiveScreenModel model(deps());
        model.setOpeningPreview(placeholder("sara", 0, address("card")));
        QCoro::Task<> boot = model.boot();
        // The details are in; the boot waits on the card's player and starts no other.
        QTRY_COMPARE(model.qualityLabels(), (QStringList{"720p", "480p"}));
        QCOMPARE(startedUrls(), QStringList{address("card")});
        QVERIFY(model.loading());
        QPointer<FakePlayer> early = m_players.at(0);
        if (!cardPlays)
            m_starts.insert(address("card"), FakePlayer::Start::Fail); // its second try fails too
        early->settle(cardPlays);
        if (!cardPlays) // the pause before its second try
            QTRY_VERIFY((m_clock.advance(LivePlayback::pauseBeforeSecondTry), m_players.size() > 1));
        runSync(std::move(boot));
        QCOMPARE(m_players.size(), starts);
        QCOMPARE(model.player(), m_players.last().data());
        QCOMPARE(m_players.last()->source().toString(), playing);
        QVERIFY(model.playerReady());
        QVERIFY(!model.loading());
        QVERIFY(!model.hasError());
    }

    // The card's playlist stands in for the automatic quality only until the details name the stream's
    // own; an automatic label the service sends is the service's.
    void theDetailsAddressReplacesTheCardsAuto_data()
    {
        QTest::addColumn<Labels>("labels");
        QTest::addColumn<QString>("autoAddress");
        QTest::addColumn<QStringList>("shownLabels");
        QTest::newRow("no labels from the service") << Labels{} << address("master")
                                                    << QStringList{"Auto"};
        QTest::newRow("the service's own auto") << Labels{{"720p", address("720")}, {"auto", address("svc")}}
                                                << address("svc") << QStringList{"720p", "auto"};
    }

    void theDetailsAddressReplacesTheCardsAuto()
    {
        QFETCH(Labels, labels);
        QFETCH(QString, autoAddress);
        QFETCH(QStringList, shownLabels);
        serveStream("sara", labels, address("master"));
        m_starts.insert(address("card"), FakePlayer::Start::Hold);
        LiveScreenModel model(deps());
        model.setOpeningPreview(placeholder("sara", 0, address("card")));
        QCoro::Task<> boot = model.boot();
        QTRY_COMPARE(model.qualityLabels(), shownLabels);
        m_players.at(0)->settle(true);
        runSync(std::move(boot));
        // The card's player plays on; the details' address is the automatic quality from now on.
        QCOMPARE(startedUrls(), QStringList{address("card")});
        QCOMPARE(model.player(), m_players.at(0).data());
        QCOMPARE(model.qualityLabels(), shownLabels);
        QCOMPARE(model.playback().qualities().autoAddress(), std::optional<QString>(autoAddress));
    }

    void offlineOrFailedDetails()
    {
        // Not live, no playlist anywhere.
        serveStream("gone", {}, QString());
        m_site->on("GET", "/gone/live", ScriptedReply::text("<html></html>", 200, "text/html"));
        m_site->on("GET", "/api/streams.php", ScriptedReply::json({{"stream", QJsonValue::Null}}));
        LiveScreenModel offline(deps());
        offline.setOpeningPreview(placeholder("gone"));
        bootAndWait(offline);
        QVERIFY(!offline.loading());
        QCOMPARE(offline.error().textForm(), S::streamOffline());
        QVERIFY(m_players.isEmpty());

        // The details fail outright: the error view with what failed; Retry recovers.
        m_site->on("GET", "/api/mobile.php", ScriptedReply::json({{"success", false}}, 503));
        m_site->on("GET", "/down/live", ScriptedReply::text("busy", 503));
        LiveScreenModel failing(deps());
        failing.setOpeningPreview(placeholder("down"));
        bootAndWait(failing);
        QVERIFY(!failing.loading());
        QCOMPARE(failing.error().kind(), ZvError::Kind::BadResponse);

        serveStream("down", {}, address("master"));
        bootAndWait(failing);
        QVERIFY(!failing.hasError());
        QVERIFY(failing.playerReady());
    }

    // ---- Player starts ----------------------------------------------------------------------------

    // A player that stops for good once it played (a playback error, the stream's end) says that it
    // reconnects, with Retry, and Retry starts a new one at once.
    void aPlayerThatStopsAfterItStartedOffersRetry()
    {
        serveStream("sara", {}, address("master"));
        LiveScreenModel model(deps());
        model.setOpeningPreview(placeholder("sara"));
        bootAndWait(model);
        QPointer<FakePlayer> first = m_players.first();
        first->stopForGood();
        QVERIFY(model.reconnecting());
        QCOMPARE(model.error().textForm(), S::liveReconnecting());
        QVERIFY(!model.loading());
        QVERIFY(!model.playerReady());

        bootAndWait(model); // Retry
        QCOMPARE(m_players.size(), 2);
        QCOMPARE(model.player(), m_players.at(1).data());
        QVERIFY(model.playerReady());
        QVERIFY(!model.hasError());
        QVERIFY(first.isNull() || first->disposed);

        // Parked and then stopped, it is not taken back: the same channel starts afresh.
        model.goBack();
        QPointer<FakePlayer> parked = m_players.at(1);
        parked->stopForGood();
        QCOMPARE(m_mini->safeController(), nullptr);
        LiveScreenModel again(deps());
        again.setOpeningPreview(placeholder("sara"));
        bootAndWait(again);
        QCOMPARE(m_players.size(), 3);
        QCOMPARE(again.player(), m_players.at(2).data());
        QVERIFY(parked.isNull() || parked->disposed);
    }

    // A live that played and then failed (its player stopped for good, or stalled past the limit)
    // starts again by itself while its screen is shown: after 2 s, then after pauses that double up
    // to 10 s while the tries fail, on the quality that played; once one plays, the error goes. The
    // service saying the channel is offline ends the tries, as does the screen's going.
    void aLiveThatPlayedComesBackByItself_data()
    {
        QTest::addColumn<bool>("stalled");
        QTest::newRow("stopped for good") << false;
        QTest::newRow("stalled past the limit") << true;
    }
    void aLiveThatPlayedComesBackByItself()
    {
        QFETCH(bool, stalled);
        serveStream("sara", {{"720p", address("720")}, {"480p", address("480")}}, address("master"));
        auto model = std::make_unique<LiveScreenModel>(deps());
        model->setOpeningPreview(placeholder("sara"));
        bootAndWait(*model);
        QVERIFY(model->playerReady());
        const QString playing = model->player()->source().toString();
        const auto fail = [&] {
            auto *player = qobject_cast<FakePlayer *>(model->player());
            if (stalled) {
                player->setBuffering(true);
                m_clock.advance(LivePlayback::stallGivesUpAfter);
            } else {
                player->stopForGood();
            }
        };
        fail();
        QVERIFY(model->reconnecting());
        QVERIFY(model->hasError());
        QCOMPARE(model->error().textForm(), S::liveReconnecting());

        // The stream is still away: every try fails, each after a longer pause.
        m_starts.insert(playing, FakePlayer::Start::Fail);
        int made = m_players.size();
        for (const int pause : {2000, 4000, 8000, 10000, 10000}) {
            m_clock.advance(std::chrono::milliseconds(pause - 1));
            QTest::qWait(20);
            QCOMPARE(m_players.size(), made);
            m_clock.advance(1ms);
            QTRY_COMPARE(m_players.size(), made + 1);
            ++made;
            QCOMPARE(m_madeUrls.last(), playing);
            QVERIFY(model->reconnecting());
        }

        // It is back: the next try plays, and the error goes.
        m_starts.clear();
        m_clock.advance(LiveReconnect::longestPause);
        QTRY_VERIFY(model->playerReady());
        QVERIFY(!model->hasError());
        QVERIFY(!model->reconnecting());
        QCOMPARE(model->player()->source().toString(), playing);
        QCOMPARE(qobject_cast<FakePlayer *>(model->player())->timeouts, QList<std::chrono::milliseconds>{LivePlayback::replayTryTimeout});

        // Failing again starts from the shortest pause; the channel has gone offline meanwhile: the
        // try says so and no other follows.
        fail();
        serveStream("sara", {}, QString());
        m_clock.advance(LiveReconnect::firstPause);
        QTRY_COMPARE(model->error().textForm(), S::streamOffline());
        QVERIFY(!model->reconnecting());
        made = m_players.size();
        const qsizetype asked = m_site->requests().size();
        m_clock.advance(60s);
        QTest::qWait(50);
        QCOMPARE(m_players.size(), made);
        QCOMPARE(m_site->requests().size(), asked);

        // A screen that goes while a try waits: none comes.
        serveStream("sara", {}, address("master"));
        bootAndWait(*model);
        QVERIFY(model->playerReady());
        fail();
        QVERIFY(model->reconnecting());
        made = m_players.size();
        model.reset();
        m_clock.advance(60s);
        QTest::qWait(50);
        QCOMPARE(m_players.size(), made);
    }

    // One live plays at a time: a live screen another page covers makes no try of its own (no
    // request, no player beside the one on top), whenever the cover came: during a pause, before the
    // failure, or while a try asked the service. On top again it tries at once, and the pauses after
    // that go on from where they were; a channel gone offline meanwhile ends the tries. Closed or
    // removed while covered, it never tries again.
    void aCoveredScreenMakesNoTry_data()
    {
        QTest::addColumn<Covering>("covering");
        QTest::addColumn<Afterwards>("afterwards");
        // The pause after the try made on top again, when it fails too.
        QTest::addColumn<int>("pauseAfter");
        QTest::newRow("during a pause, on top again") << Covering::DuringAPause << Afterwards::OnTop << 8000;
        QTest::newRow("before the failure, on top again") << Covering::BeforeTheFailure << Afterwards::OnTop << 2000;
        QTest::newRow("while a try asks, on top again") << Covering::WhileATryAsks << Afterwards::OnTop << 4000;
        QTest::newRow("during a pause, offline when on top again") << Covering::DuringAPause << Afterwards::OnTopOffline << 0;
        QTest::newRow("during a pause, then closed") << Covering::DuringAPause << Afterwards::Closed << 0;
        QTest::newRow("before the failure, then closed") << Covering::BeforeTheFailure << Afterwards::Closed << 0;
        QTest::newRow("during a pause, then removed") << Covering::DuringAPause << Afterwards::Removed << 0;
        QTest::newRow("while a try asks, then removed") << Covering::WhileATryAsks << Afterwards::Removed << 0;
    }
    void aCoveredScreenMakesNoTry()
    {
        QFETCH(Covering, covering);
        QFETCH(Afterwards, afterwards);
        QFETCH(int, pauseAfter);
        serveStream("sara", {}, address("master"));
        auto model = std::make_unique<LiveScreenModel>(deps());
        model->setOpeningPreview(placeholder("sara"));
        model->setOnTop(true);
        bootAndWait(*model);
        QVERIFY(model->playerReady());
        const QString playing = model->player()->source().toString();
        // The stream stays away: every player of a try fails.
        m_starts.insert(playing, FakePlayer::Start::Fail);
        const auto fail = [&] { qobject_cast<FakePlayer *>(model->player())->stopForGood(); };

        switch (covering) {
        case Covering::DuringAPause:
            fail();
            m_clock.advance(LiveReconnect::firstPause);
            QTRY_COMPARE(m_players.size(), 2); // the first try, failed: the next pause runs
            m_clock.advance(1s);
            model->setOnTop(false);
            break;
        case Covering::BeforeTheFailure:
            model->setOnTop(false);
            QVERIFY(model->covered());
            fail();
            break;
        case Covering::WhileATryAsks: {
            const QByteArray details = m_details.value("sara");
            m_site->on("GET", "/api/mobile.php", [details](const RecordedRequest &r) {
                if (r.queryValue("action") != QLatin1String("stream"))
                    return ScriptedReply::json({{"success", false}}, 404);
                return ScriptedReply::held(ScriptedReply::text(details, 200, "application/json"));
            });
            fail();
            m_clock.advance(LiveReconnect::firstPause);
            QTRY_COMPARE(m_site->heldRequests().size(), 1);
            model->setOnTop(false);
            // The service says the stream is live while the screen is covered.
            QVERIFY(m_site->release());
            QTest::qWait(50);
            serveStream("sara", {}, address("master"));
            break;
        }
        }
        QVERIFY(model->reconnecting());
        QCOMPARE(model->error().textForm(), S::liveReconnecting());
        const qsizetype asked = detailsAsked();
        const qsizetype made = m_players.size();
        m_clock.advance(60s);
        QTest::qWait(50);
        QCOMPARE(detailsAsked(), asked);
        QCOMPARE(m_players.size(), made);
        QVERIFY(model->reconnecting());

        switch (afterwards) {
        case Afterwards::OnTop:
            // One try at once, failing again; the next one after its pause.
            model->setOnTop(true);
            QTRY_COMPARE(m_players.size(), made + 1);
            QCOMPARE(detailsAsked(), asked + 1);
            QCOMPARE(m_madeUrls.last(), playing);
            m_clock.advance(std::chrono::milliseconds(pauseAfter - 1));
            QTest::qWait(50);
            QCOMPARE(m_players.size(), made + 1);
            m_clock.advance(1ms);
            QTRY_COMPARE(m_players.size(), made + 2);
            // Back meanwhile: the next try plays.
            m_starts.clear();
            m_clock.advance(LiveReconnect::longestPause);
            QTRY_VERIFY(model->playerReady());
            QVERIFY(!model->reconnecting());
            return;
        case Afterwards::OnTopOffline:
            serveStream("sara", {}, QString());
            model->setOnTop(true);
            QTRY_COMPARE(model->error().textForm(), S::streamOffline());
            QVERIFY(!model->reconnecting());
            break;
        case Afterwards::Closed:
            model->closeLive();
            // On top once more as its page leaves, a closed screen still tries nothing.
            model->setOnTop(true);
            break;
        case Afterwards::Removed:
            model.reset();
            break;
        }
        const qsizetype askedAtEnd = detailsAsked();
        m_clock.advance(60s);
        QTest::qWait(50);
        QCOMPARE(detailsAsked(), askedAtEnd);
        QCOMPARE(m_players.size(), made);
        QCOMPARE(m_clock.pending(), 0);
    }

    void aStartThatOutlivesItsScreenIsDisposed()
    {
        serveStream("sara", {}, address("master"));
        m_starts.insert(address("master"), FakePlayer::Start::Hold);
        auto model = std::make_unique<LiveScreenModel>(deps());
        model->setOpeningPreview(placeholder("sara"));
        model->retry();
        QTRY_COMPARE(m_players.size(), 1);
        QPointer<FakePlayer> pending = m_players.first();
        // The page goes while the player is still starting; it becomes ready afterwards.
        model.reset();
        pending->settle(true);
        QTRY_VERIFY(pending.isNull() || pending->disposed);
    }

    // The screen goes (closed, left with back, or simply destroyed) at each step of its boot, while
    // that step still waits. Whatever was pending finishes afterwards and changes nothing: no player
    // is left undisposed, no timer runs on, the late answers reach nobody and nothing crashes.
    void leavingAtEachStepOfTheBoot_data()
    {
        QTest::addColumn<BootStep>("step");
        QTest::addColumn<Leaving>("leaving");
        const std::pair<const char *, BootStep> steps[] = {
            {"start timer", BootStep::StartTimer}, {"started at the tap, start timer", BootStep::AheadBeforeBoot}, {"details", BootStep::Details}, {"card player", BootStep::CardPlayer}, {"card player started at the tap", BootStep::AheadCardPlayer}, {"details player", BootStep::DetailsPlayer}, {"pause before second try", BootStep::PauseBeforeSecondTry}, {"second try", BootStep::SecondTry}, {"auto fallback", BootStep::AutoFallback}, {"stall limit", BootStep::StallLimit}};
        const std::pair<const char *, Leaving> ways[] = {{"close", Leaving::Close}, {"back", Leaving::Back}, {"destroyed", Leaving::Destroyed}};
        for (const auto &[stepName, step] : steps)
            for (const auto &[wayName, way] : ways)
                QTest::addRow("%s, %s", stepName, wayName) << step << way;
    }

    void leavingAtEachStepOfTheBoot()
    {
        QFETCH(BootStep, step);
        QFETCH(Leaving, leaving);
        const int timersBefore = m_clock.pending();
        serveStream("sara", {{"720p", address("720")}, {"480p", address("480")}}, address("master"), {}, {{"id", 42}});
        if (step == BootStep::Details || step == BootStep::CardPlayer) {
            // The details answer only when the test lets them.
            const QByteArray details = m_details.value("sara");
            m_site->on("GET", "/api/mobile.php", ScriptedReply::held(ScriptedReply::text(details, 200, "application/json")));
        }
        const bool ahead = step == BootStep::AheadBeforeBoot || step == BootStep::AheadCardPlayer;
        if (step == BootStep::CardPlayer || ahead)
            m_starts.insert(address("card"), FakePlayer::Start::Hold);
        if (step == BootStep::DetailsPlayer)
            m_starts.insert(address("master"), FakePlayer::Start::Hold);

        const StreamPreview opening = step == BootStep::CardPlayer || ahead ? placeholder("sara", 42, address("card")) : placeholder("sara", 42);
        if (ahead)
            LiveScreenModel::startAhead(opening, deps());
        auto model = std::make_unique<LiveScreenModel>(deps());
        model->setOpeningPreview(opening);
        QPointer<LiveScreenModel> alive(model.get());
        switch (step) {
        case BootStep::StartTimer:
        case BootStep::AheadBeforeBoot:
            model->componentComplete(); // the boot waits for the first frame
            break;
        case BootStep::AheadCardPlayer:
            model->retry();
            QCOMPARE(startedUrls(), QStringList{address("card")}); // the tap's, taken over
            QVERIFY(!m_ahead->holding());
            break;
        case BootStep::Details:
            model->retry();
            QTRY_VERIFY(!m_site->heldRequests().isEmpty());
            break;
        case BootStep::CardPlayer:
            model->retry();
            QTRY_VERIFY(!m_site->heldRequests().isEmpty());
            QCOMPARE(startedUrls(), QStringList{address("card")});
            break;
        case BootStep::DetailsPlayer:
            model->retry();
            QTRY_COMPARE(startedUrls(), QStringList{address("master")});
            break;
        case BootStep::PauseBeforeSecondTry:
        case BootStep::SecondTry:
        case BootStep::AutoFallback:
            bootAndWait(*model);
            // A pick whose first try fails at once; then the second try or the automatic one waits.
            m_starts.insert(address("720"), FakePlayer::Start::Fail);
            if (step == BootStep::AutoFallback)
                m_starts.insert(address("master"), FakePlayer::Start::Hold);
            model->choose(QStringLiteral("720p"));
            QCOMPARE(startedUrls().size(), 2);
            if (step == BootStep::SecondTry)
                m_starts.insert(address("720"), FakePlayer::Start::Hold);
            if (step != BootStep::PauseBeforeSecondTry)
                m_clock.advance(LivePlayback::pauseBeforeSecondTry);
            QTRY_COMPARE(startedUrls().size(), step == BootStep::PauseBeforeSecondTry ? 2 : step == BootStep::SecondTry ? 3
                                                                                                                        : 4);
            break;
        case BootStep::StallLimit:
            bootAndWait(*model);
            qobject_cast<FakePlayer *>(model->player())->setBuffering(true);
            m_clock.advance(1s);
            break;
        }

        switch (leaving) {
        case Leaving::Close:
            model->closeLive();
            break;
        case Leaving::Back:
            model->goBack();
            break;
        case Leaving::Destroyed:
            break;
        }
        model.reset();
        QVERIFY(alive.isNull());

        // Everything that waited now finishes, long after the screen went.
        while (!m_site->heldRequests().isEmpty())
            m_site->release();
        for (const QPointer<FakePlayer> &player : std::as_const(m_players))
            if (player && !player->disposed)
                player->settle(true);
        m_clock.advance(LivePlayback::secondTryTimeout + LivePlayback::stallGivesUpAfter);
        QTest::qWait(0);
        m_mini.reset(); // a player parked by back goes with the bar
        QTRY_VERIFY(std::all_of(m_players.cbegin(), m_players.cend(), [](const auto &p) { return !p || p->disposed; }));
        for (const std::shared_ptr<int> &disposals : std::as_const(m_disposals))
            QCOMPARE(*disposals, 1);
        QCOMPARE(m_clock.pending(), timersBefore);
        // The late details started nothing.
        if (step == BootStep::StartTimer || step == BootStep::Details)
            QVERIFY(m_players.isEmpty());
        if (ahead) {
            QCOMPARE(m_players.size(), 1);
            QVERIFY(!m_ahead->holding());
        }
    }

    // ---- The player started at the tap ------------------------------------------------------------

    // The tap starts the card's player while the page is made; the boot's card start is that player,
    // whatever its start has come to, and it plays only once its screen has it.
    void theTapsStartIsTheBootsCardStart_data()
    {
        QTest::addColumn<QString>("start");
        QTest::newRow("ready before the boot") << "ready";
        QTest::newRow("still loading at the boot") << "loading";
        // Its own second try follows, as for any first try.
        QTest::newRow("failed before the boot") << "failed";
    }
    void theTapsStartIsTheBootsCardStart()
    {
        QFETCH(QString, start);
        serveStream("sara", {{"720p", address("720")}, {"480p", address("480")}}, address("master"), {}, {{"id", 42}});
        if (start != "ready")
            m_starts.insert(address("card"), start == "loading" ? FakePlayer::Start::Hold : FakePlayer::Start::Fail);
        const StreamPreview opening = placeholder("sara", 42, address("card"));
        LiveScreenModel::startAhead(opening, deps());
        QCOMPARE(startedUrls(), QStringList{address("card")});
        QPointer<FakePlayer> ahead = m_players.first();
        QCOMPARE(ahead->timeouts, QList<ms>{LivePlayback::firstTryTimeout});
        // It runs ahead, silent and unseen; played only once its screen has it.
        QVERIFY(ahead->ranAhead);
        QVERIFY(!ahead->isPlaying());
        m_starts.remove(address("card"));

        LiveScreenModel model(deps());
        model.setOpeningPreview(opening);
        QCoro::Task<> boot = model.boot();
        QVERIFY(!m_ahead->holding());
        if (start == "loading") {
            QCOMPARE(m_players.size(), 1);
            QVERIFY(!ahead->isPlaying());
            ahead->settle(true);
        } else if (start == "failed") {
            QTRY_VERIFY((m_clock.advance(LivePlayback::pauseBeforeSecondTry), m_players.size() > 1));
        }
        runSync(std::move(boot));
        QCOMPARE(m_players.size(), start == "failed" ? 2 : 1);
        QCOMPARE(model.player(), m_players.last().data());
        QCOMPARE(m_players.last()->source().toString(), address("card"));
        QVERIFY(model.player()->isPlaying());
        QVERIFY(!model.loading());
        QVERIFY(!model.hasError());
        QCOMPARE(*m_disposals.first(), start == "failed" ? 1 : 0);
        if (start == "failed")
            QCOMPARE(m_players.last()->timeouts, QList<ms>{LivePlayback::secondTryTimeout});
        // The boot's own start runs ahead as well.
        QVERIFY(m_players.last()->ranAhead);
    }

    // A start from the tap that no screen takes goes within its bound, once, without a sound.
    void aTapsStartNobodyTakesIsDisposed_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : {"held too long", "another tap", "a tap on a card without a playlist",
                                "another channel's screen boots", "its screen goes before the boot", "the app closes"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void aTapsStartNobodyTakesIsDisposed()
    {
        QFETCH(QString, how);
        serveStream("reza", {}, address("reza"), {}, {{"id", 7}});
        m_starts.insert(address("card"), FakePlayer::Start::Hold);
        LiveScreenModel::startAhead(placeholder("sara", 42, address("card")), deps());
        QPointer<FakePlayer> ahead = m_players.first();
        QVERIFY(ahead->ranAhead);
        bool played = false;
        connect(ahead, &LivePlayer::changed, this, [&] { played = played || ahead->isPlaying(); });
        std::unique_ptr<LiveScreenModel> screen;

        if (how == "held too long") {
            m_clock.advance(LiveStartAhead::heldAtMost - 1ms);
            QVERIFY(!ahead->disposed);
            m_clock.advance(1ms);
        } else if (how == "another tap") {
            LiveScreenModel::startAhead(placeholder("reza", 7, address("reza-card")), deps());
            QCOMPARE(startedUrls().last(), address("reza-card"));
            QVERIFY(m_ahead->holding());
        } else if (how == "a tap on a card without a playlist") {
            LiveScreenModel::startAhead(placeholder("reza", 7), deps());
            QCOMPARE(m_players.size(), 1);
        } else if (how == "another channel's screen boots") {
            screen = std::make_unique<LiveScreenModel>(deps());
            screen->setOpeningPreview(placeholder("reza", 7, address("reza-card")));
            runSync(screen->boot());
            QCOMPARE(screen->player()->source().toString(), address("reza-card"));
        } else if (how == "its screen goes before the boot") {
            screen = std::make_unique<LiveScreenModel>(deps());
            screen->setOpeningPreview(placeholder("sara", 42, address("card")));
            screen->componentComplete();
            screen.reset();
        } else if (how == "the app closes") {
            m_ahead.reset();
        }
        QCOMPARE(*m_disposals.first(), 1);
        if (how != "another tap" && m_ahead)
            QVERIFY(!m_ahead->holding());
        // Its start ends late and changes nothing; it never played.
        if (ahead)
            ahead->settle(true);
        QTRY_VERIFY(ahead.isNull());
        QCOMPARE(*m_disposals.first(), 1);
        QVERIFY(!played);
    }

    // The mini player's player of the tapped channel comes back and nothing starts at the tap; a
    // parked player of another channel goes at the boot, as it does without a start at the tap.
    void theParkedPlayerOfTheChannelWinsOverTheTap_data()
    {
        QTest::addColumn<QString>("tapped");
        QTest::addColumn<int>("starts");
        QTest::newRow("the parked channel") << "sara" << 1;
        QTest::newRow("another channel") << "reza" << 2;
    }
    void theParkedPlayerOfTheChannelWinsOverTheTap()
    {
        QFETCH(QString, tapped);
        QFETCH(int, starts);
        serveStream("sara", {}, address("master"));
        serveStream("reza", {}, address("reza"));
        auto live = std::make_unique<LiveScreenModel>(deps());
        live->setOpeningPreview(placeholder("sara"));
        runSync(live->boot());
        live->goBack();
        live.reset();
        QPointer<FakePlayer> parked = m_players.first();
        QCOMPARE(m_mini->controller(), parked.data());

        const StreamPreview opening = placeholder(tapped, 0, address(tapped + "-card"));
        LiveScreenModel::startAhead(opening, deps());
        QCOMPARE(m_players.size(), starts);
        QCOMPARE(m_ahead->holding(), starts == 2);
        QVERIFY(!parked->disposed); // until the boot decides

        LiveScreenModel again(deps());
        again.setOpeningPreview(opening);
        runSync(again.boot());
        QCOMPARE(m_players.size(), starts);
        QCOMPARE(again.player(), m_players.last().data());
        QVERIFY(again.player()->isPlaying());
        QCOMPARE(*m_disposals.first(), starts == 2 ? 1 : 0);
        QVERIFY(!m_mini->hasPreview());
    }

    // ---- The mini player ----------------------------------------------------------------------------

    void backParksThePlayerAndTheSameChannelTakesItBack()
    {
        serveStream("sara", {}, address("master"));
        auto live = std::make_unique<LiveScreenModel>(deps());
        live->setOpeningPreview(placeholder(" Sara "));
        runSync(live->boot());
        live->toggleMute();
        QPointer<FakePlayer> player = m_players.first();
        QSignalSpy leave(live.get(), &LiveScreenModel::leave);
        QSignalSpy announced(m_mini.get(), &MiniPlayerState::changed);
        live->goBack();
        QCOMPARE(leave.count(), 1);
        QCOMPARE(m_mini->controller(), player.data());
        QVERIFY(m_mini->muted());
        QCOMPARE(m_mini->preview()->title(), QStringLiteral("Live"));
        QCOMPARE(announced.count(), 0); // told a moment later, not during the hand-off
        QTRY_COMPARE(announced.count(), 1);
        // The page's removal leaves the parked player alone.
        live.reset();
        QVERIFY(player && !player->disposed && player->isPlaying());

        // Opened again (another spelling of the name): the same player, still silent, no new start.
        LiveScreenModel again(deps());
        again.setOpeningPreview(placeholder("sara"));
        runSync(again.boot());
        QCOMPARE(again.player(), player.data());
        QVERIFY(again.muted());
        QCOMPARE(m_players.size(), 1);
        QVERIFY(!m_mini->hasPreview());
    }

    // A parked player that stops for good comes back by itself while the bar shows it: after pauses
    // that grow while the tries fail (the service away, the stream not yet back), on the playlist the
    // service gives now, with its mute; the bar says it reconnects meanwhile. An ended live empties it.
    void aParkedPlayerThatStopsComesBack()
    {
        serveStream("sara", {}, address("master"));
        auto model = std::make_unique<LiveScreenModel>(deps());
        model->setOpeningPreview(placeholder("sara"));
        bootAndWait(*model);
        model->setMuted(true);
        model->goBack();
        model.reset();
        QPointer<FakePlayer> parked = m_players.last();
        QCOMPARE(m_mini->safeController(), parked.data());
        std::optional<QString> playlist = address("master-now");
        bool away = true;
        m_mini->setRecovery({.players = deps().players,
                             .timers = m_clock.factory(),
                             .livePlaylist = [&](QString) { return answerNow(playlist, away); }});

        parked->stopForGood();
        QVERIFY(m_mini->reconnecting());
        QVERIFY(m_mini->hasPreview());
        int made = m_players.size();
        // The service away, then the stream not back yet.
        for (const int pause : {2000, 4000, 8000}) {
            m_clock.advance(std::chrono::milliseconds(pause - 1));
            QCOMPARE(m_players.size(), made);
            if (pause == 4000) {
                away = false;
                m_starts.insert(address("master-now"), FakePlayer::Start::Fail);
            }
            m_clock.advance(1ms);
            QTRY_VERIFY(m_mini->reconnecting());
            if (pause > 2000) {
                ++made;
                QTRY_COMPARE(m_players.size(), made);
            }
        }
        m_starts.clear();
        m_clock.advance(LiveReconnect::longestPause);
        QTRY_VERIFY(!m_mini->reconnecting());
        FakePlayer *back = m_players.last();
        QCOMPARE(m_mini->safeController(), back);
        QCOMPARE(back->source().toString(), address("master-now"));
        QVERIFY(back->isPlaying());
        QCOMPARE(back->volume(), 0.0);
        QTRY_VERIFY(parked.isNull() || parked->disposed);

        // It stops again and the live has ended meanwhile: the bar goes, and no try follows.
        back->stopForGood();
        playlist.reset();
        m_clock.advance(LiveReconnect::firstPause);
        QTRY_VERIFY(!m_mini->hasPreview());
        QVERIFY(!m_mini->reconnecting());
        made = m_players.size();
        m_clock.advance(60s);
        QTest::qWait(20);
        QCOMPARE(m_players.size(), made);
    }

    void parkedNamesMatchWithoutCaseOrBlanks()
    {
        auto *player = new FakePlayer(QUrl(address("x")), FakePlayer::Start::Ready);
        runSync(player->initialize(1s));
        m_mini->attachPlaying(LivePlayerHandle(player), false, placeholder(" Sara "));
        LivePlayerHandle adopted = m_mini->adoptForLive("sara");
        QCOMPARE(adopted.get(), player);
        QVERIFY(!m_mini->hasPreview());
        QVERIFY(!player->disposed);
    }

    // Every road a player takes between the screen, the mini player and the bin: it is disposed once,
    // by whoever held it last, and nothing is left over when everything is gone.
    void eachPlayerIsDisposedOnceByItsLastOwner_data()
    {
        QTest::addColumn<QString>("road");
        for (const char *road : {"close", "park", "park and take back", "park, then open another channel",
                                 "park, then clear the bar", "park over another parked player",
                                 "screen gone mid-start", "quality switch"})
            QTest::newRow(road) << QString::fromLatin1(road);
    }

    void eachPlayerIsDisposedOnceByItsLastOwner()
    {
        QFETCH(QString, road);
        serveStream("sara", {{"720p", address("720")}, {"480p", address("480")}}, address("master"));
        serveStream("reza", {}, address("reza"));
        auto open = [&](const QString &name) {
            auto live = std::make_unique<LiveScreenModel>(deps());
            live->setOpeningPreview(placeholder(name));
            runSync(live->boot());
            return live;
        };
        auto disposals = [&](int i) { return *m_disposals.at(i); };

        std::unique_ptr<LiveScreenModel> live;
        std::unique_ptr<LiveScreenModel> other;
        if (road == "close") {
            live = open("sara");
            live->closeLive();
            QCOMPARE(disposals(0), 1);
        } else if (road.startsWith("park")) {
            live = open("sara");
            if (road == "park over another parked player")
                other = open("reza"); // stacked above, still open
            live->goBack();
            live.reset();
            QCOMPARE(m_mini->controller(), m_players.at(0).data());
            QCOMPARE(disposals(0), 0);
            if (road == "park and take back") {
                live = open("sara");
                QCOMPARE(live->player(), m_players.at(0).data());
                QCOMPARE(m_mini->controller(), nullptr);
                live.reset(); // parks it again
                QCOMPARE(m_mini->controller(), m_players.at(0).data());
            } else if (road == "park, then open another channel") {
                live = open("reza");
                QCOMPARE(disposals(0), 1);
                QCOMPARE(live->player(), m_players.at(1).data());
            } else if (road == "park, then clear the bar") {
                m_mini->clear();
                QCOMPARE(disposals(0), 1);
            } else if (road == "park over another parked player") {
                other->goBack();
                QCOMPARE(disposals(0), 1);
                QCOMPARE(m_mini->controller(), m_players.at(1).data());
                QCOMPARE(disposals(1), 0);
            }
            QCOMPARE(m_players.size(), road == "park, then open another channel" || road == "park over another parked player" ? 2 : 1);
        } else if (road == "screen gone mid-start") {
            m_starts.insert(address("master"), FakePlayer::Start::Hold);
            live = std::make_unique<LiveScreenModel>(deps());
            live->setOpeningPreview(placeholder("sara"));
            live->retry();
            QTRY_COMPARE(m_players.size(), 1);
            live.reset();
            QCOMPARE(disposals(0), 0);
            m_players.at(0)->settle(true);
            QTRY_COMPARE(disposals(0), 1);
            QVERIFY(!m_mini->hasPreview());
        } else if (road == "quality switch") {
            live = open("sara");
            runSync(live->pickQuality("480p"));
            QCOMPARE(disposals(0), 1);
            QCOMPARE(live->player(), m_players.at(1).data());
        }

        live.reset();
        other.reset();
        m_mini.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_players.isEmpty());
        QCOMPARE(m_disposals.size(), m_players.size());
        for (int i = 0; i < m_players.size(); ++i) {
            QVERIFY2(m_players.at(i).isNull(), qPrintable(QStringLiteral("player %1 is left over").arg(i)));
            QCOMPARE(disposals(i), 1);
        }
    }

    void aPausedPlayerStaysPausedInTheBar()
    {
        serveStream("sara", {}, address("master"));
        auto live = std::make_unique<LiveScreenModel>(deps());
        live->setOpeningPreview(placeholder("sara"));
        runSync(live->boot());
        live->togglePlayPause();
        QPointer<FakePlayer> player = m_players.first();
        live.reset(); // any pop parks it, like back
        QCOMPARE(m_mini->controller(), player.data());
        QVERIFY(!player->isPlaying());

        LiveScreenModel again(deps());
        again.setOpeningPreview(placeholder("sara"));
        runSync(again.boot());
        QCOMPARE(again.player(), player.data());
        QVERIFY(again.userPaused());
        QVERIFY(!player->isPlaying());
    }

    void anotherChannelOrCloseDisposesTheParkedPlayer()
    {
        serveStream("sara", {}, address("master"));
        auto park = [&] {
            auto live = std::make_unique<LiveScreenModel>(deps());
            live->setOpeningPreview(placeholder("sara"));
            runSync(live->boot());
            live->goBack();
            return QPointer<FakePlayer>(m_players.last());
        };
        QPointer<FakePlayer> parked = park();
        LiveScreenModel other(deps());
        other.setOpeningPreview(placeholder("reza"));
        runSync(other.boot());
        QVERIFY(parked.isNull() || parked->disposed);
        QVERIFY(!m_mini->hasPreview());

        // A live screen's close empties the mini player too, whoever is parked.
        parked = park();
        LiveScreenModel closing(deps());
        closing.setOpeningPreview(placeholder("reza"));
        closing.closeLive();
        QVERIFY(parked.isNull() || parked->disposed);
        QVERIFY(!m_mini->hasPreview());
    }

    void aPlayerStillStartingIsNotParked()
    {
        serveStream("sara", {}, address("master"));
        m_starts.insert(address("master"), FakePlayer::Start::Hold);
        auto live = std::make_unique<LiveScreenModel>(deps());
        live->setOpeningPreview(placeholder("sara"));
        live->retry();
        QTRY_COMPARE(m_players.size(), 1);
        QPointer<FakePlayer> pending = m_players.first();
        live->goBack();
        live.reset();
        QVERIFY(!m_mini->hasPreview());
        pending->settle(true);
        QTRY_VERIFY(pending.isNull() || pending->disposed);
        QVERIFY(!m_mini->hasPreview());
    }

    void withoutAMiniPlayerRemovalDisposesThePlayer()
    {
        serveStream("sara", {}, address("master"));
        m_mini.reset();
        auto live = std::make_unique<LiveScreenModel>(deps());
        live->setOpeningPreview(placeholder("sara"));
        runSync(live->boot());
        QPointer<FakePlayer> player = m_players.first();
        live.reset();
        QVERIFY(player->disposed);
    }

    // ---- Chat ------------------------------------------------------------------------------------

    // The details fail (a 500, or no answer within the time-outs) while the card's playlist already
    // plays: the stream plays on with no error over it, and the chat opens on the card's channel
    // instead of staying on its warming-up line.
    void failedDetailsLeaveAPlayingStreamAndItsChat_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::newRow("500") << ScriptedReply::json({{"success", false}}, 500);
        QTest::newRow("HTML error page") << ScriptedReply::text("<html>502 Bad Gateway</html>", 502, "text/html");
        QTest::newRow("no answer") << ScriptedReply::stall();
    }

    void failedDetailsLeaveAPlayingStreamAndItsChat()
    {
        QFETCH(ScriptedReply, reply);
        m_site->on("GET", "/api/mobile.php", reply);
        m_site->on("GET", "/sara/live", reply);
        ApiClient::instance().setTimeouts(2s, 300ms);
        LiveScreenModel model(deps());
        model.setOpeningPreview(placeholder("sara", 42, address("card")));
        bootAndWait(model);
        ApiClient::instance().setTimeouts(12s, 20s);
        QVERIFY(!model.hasError());
        QVERIFY(!model.loading());
        QVERIFY(model.playerReady());
        QCOMPARE(startedUrls(), QStringList{address("card")});
        QTRY_VERIFY(model.chatList()->hasService());
        QTRY_COMPARE(m_site->requestsTo(QStringLiteral("/api/chat.php")).size(), 1);
        QCOMPARE(m_site->requestsTo(QStringLiteral("/api/chat.php")).first().queryValue("channel_id"), QStringLiteral("42"));
    }

    // The chat opens with the stream's first picture, or after its bound when the picture is slow,
    // not before: its requests would hold the picture back.
    void theChatWaitsForTheFirstPicture_data()
    {
        QTest::addColumn<bool>("pictureComes");
        QTest::newRow("picture") << true;
        QTest::newRow("no picture in time") << false;
    }

    void theChatWaitsForTheFirstPicture()
    {
        QFETCH(bool, pictureComes);
        serveStream("sara", {}, address("master"), {}, {{"id", 42}});
        m_noPictureYet = true;
        LiveScreenModel model(deps());
        model.setOpeningPreview(placeholder("sara"));
        bootAndWait(model);
        QVERIFY(model.playerReady());
        m_clock.advance(LiveScreenModel::chatWaitsForPictureAtMost - 1ms);
        QVERIFY(!model.chatList()->hasService());
        if (pictureComes)
            m_players.last()->showFirstPicture();
        else
            m_clock.advance(1ms);
        QVERIFY(model.chatList()->hasService());
        QTRY_COMPARE(m_site->requestsTo(QStringLiteral("/api/chat.php")).size(), 1);
        QCOMPARE(m_site->requestsTo(QStringLiteral("/api/chat.php")).first().queryValue("channel_id"), QStringLiteral("42"));
        // Once started, the other one does not start it again.
        m_clock.advance(LiveScreenModel::chatWaitsForPictureAtMost);
        QCoreApplication::processEvents();
        QCOMPARE(m_site->requestsTo(QStringLiteral("/api/chat.php")).size(), 1);
    }

    void theChatStartsForTheChannelAndReachesThePage()
    {
        serveStream("sara", {}, address("master"), {}, {{"id", 42}});
        LiveScreenModel model(deps());
        model.setOpeningPreview(placeholder("sara"));
        bootAndWait(model);
        QTRY_VERIFY(model.chatList()->hasService());
        QTRY_COMPARE(m_site->requestsTo(QStringLiteral("/api/chat.php")).size(), 1);
        QCOMPARE(m_site->requestsTo(QStringLiteral("/api/chat.php")).first().queryValue("channel_id"), QStringLiteral("42"));

        // The chat's sign-in request and notices go to the page.
        QSignalSpy login(&model, &LiveScreenModel::loginRequired);
        QVERIFY(!model.chatComposer()->sendChat("salam"));
        QCOMPARE(login.count(), 1);

        m_viewer = ZvUser::fromJson(QJsonObject{{"id", 7}, {"username", "mina"}});
        m_sendReply = ScriptedReply::json({{"success", false}, {"error", "Slow mode is on"}}, 429);
        QSignalSpy snack(&model, &LiveScreenModel::snackBar);
        QVERIFY(model.chatComposer()->sendChat("salam"));
        QTRY_VERIFY(!model.chatComposer()->sendingChat());
        QCOMPARE(m_sends, 1);
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.first().at(0).toString(), QStringLiteral("Slow mode is on"));
    }

    void closingTheScreenWhileASendWaitsForItsToken()
    {
        serveStream("sara", {}, address("master"), {}, {{"id", 42}});
        m_viewer = ZvUser::fromJson(QJsonObject{{"id", 7}, {"username", "mina"}});
        Gate gate;
        m_tokens->gate = &gate;
        auto model = std::make_unique<LiveScreenModel>(deps());
        model->setOpeningPreview(placeholder("sara"));
        bootAndWait(*model);
        QTRY_VERIFY(model->chatList()->hasService());
        const std::weak_ptr<NoTokens> tokens = m_tokens;
        m_tokens.reset(); // the chat service is its only owner from here on
        QVERIFY(model->chatComposer()->sendChat("salam"));
        QVERIFY(tokens.lock()->holding);

        model.reset();
        QVERIFY(!tokens.expired()); // the waiting send still holds it
        Q_EMIT gate.opened();
        QTRY_VERIFY(tokens.expired());
        QCOMPARE(m_sends, 0); // nothing is posted for a screen that is gone
    }

    // ---- What the playback comes to -------------------------------------------------------------

    // The picture area follows the playback: a pick waits with the spinner and a failed one shows the
    // failure (the old player plays on behind it); a step-down says so in the snack bar; a stall past
    // its limit shows the failure, and Retry plays again on a new player.
    void thePictureAreaFollowsThePlayback()
    {
        serveStream("sara", {{"1080p", address("1080")}, {"720p", address("720")}, {"480p", address("480")}},
                    address("master"));
        LiveScreenModel model(deps());
        model.setOpeningPreview(placeholder("sara"));
        bootAndWait(model);
        FakePlayer *first = m_players.first();
        QSignalSpy snack(&model, &LiveScreenModel::snackBar);

        first->setBuffering(true);
        m_clock.advance(3s);
        first->setBuffering(true);
        QCOMPARE(model.quality(), QStringLiteral("480p"));
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.first().at(0).toString(), S::autoQualityLowered("480p"));
        QCOMPARE(snack.first().at(1).toInt(), 2000);
        QVERIFY(!model.hasError());

        m_starts.insert(address("1080"), FakePlayer::Start::Fail);
        m_starts.insert(address("master"), FakePlayer::Start::Fail);
        QCoro::Task<> pick = model.pickQuality("1080p");
        QVERIFY(model.loading());
        m_clock.advance(LivePlayback::pauseBeforeSecondTry);
        runSync(std::move(pick));
        QVERIFY(!model.loading());
        QCOMPARE(model.error().textForm(), S::playbackFailedRetry());
        QVERIFY(model.playerReady());

        bootAndWait(model); // Retry
        QVERIFY(!model.hasError());
        m_starts.clear();
        QPointer<FakePlayer> stalled = qobject_cast<FakePlayer *>(model.player());
        stalled->setBuffering(true);
        m_clock.advance(LivePlayback::stallGivesUpAfter);
        QCOMPARE(model.error().textForm(), S::liveReconnecting());
        QVERIFY(!model.loading());
        QVERIFY(!model.playerReady());
        bootAndWait(model); // Retry
        QVERIFY(model.playerReady());
        QVERIFY(model.player()->isPlaying());
        QVERIFY(!model.hasError());
    }

    // ---- Controls ---------------------------------------------------------------------------------

    void playPauseAndMute()
    {
        serveStream("sara", {{"720p", address("720")}, {"480p", address("480")}}, address("master"));
        LiveScreenModel model(deps());
        model.setOpeningPreview(placeholder("sara"));
        bootAndWait(model);
        m_clock.advance(3s);
        QVERIFY(!model.controlsVisible());

        // A tap while the overlay is hidden pauses and shows it again for 3 s.
        model.togglePlayPause();
        QVERIFY(model.userPaused());
        QVERIFY(!model.player()->isPlaying());
        QVERIFY(model.controlsVisible());
        model.togglePlayPause();
        QVERIFY(!model.userPaused());
        QVERIFY(model.player()->isPlaying());

        m_clock.advance(3s);
        model.toggleMute();
        QVERIFY(model.muted());
        QCOMPARE(model.player()->volume(), 0.0);
        QVERIFY(model.controlsVisible());
    }

    // Opened and closed 50 times, by close or by back (the mini player then takes the player, and the
    // next open takes it back): no player, chat socket or timer is left behind.
    void openAndClose50TimesLeavesNothing()
    {
        serveStream("sara", {{"720p", address("720")}}, address("master"), {}, {{"id", 42}});
        const int timersBefore = m_clock.pending();
        for (int i = 0; i < 50; ++i) {
            auto model = std::make_unique<LiveScreenModel>(deps());
            model->setOpeningPreview(placeholder("sara", 42));
            bootAndWait(*model);
            QVERIFY(model->playerReady());
            QTRY_VERIFY(model->chatList()->hasService());
            QTRY_VERIFY(!m_sockets.isEmpty() && m_sockets.last() && m_sockets.last()->opened == 1);
            if (i % 2 == 0)
                model->closeLive();
            else
                model->goBack();
            model.reset();
        }
        m_mini.reset(); // the last one parked there goes with the bar
        auto alive = [](const auto &list) {
            return int(std::count_if(list.cbegin(), list.cend(), [](const auto &p) { return p && !p->disposed; }));
        };
        QTRY_COMPARE(alive(m_players), 0);
        QTRY_COMPARE(int(std::count_if(m_sockets.cbegin(), m_sockets.cend(), [](const auto &s) { return !s.isNull(); })), 0);
        QCOMPARE(m_clock.pending(), timersBefore);
        // Back and open again took the parked player: fewer players than opens.
        QVERIFY(m_players.size() < 50);
    }

    void closeStopsThePlayerForGood()
    {
        serveStream("sara", {}, address("master"));
        LiveScreenModel model(deps());
        model.setOpeningPreview(placeholder("sara"));
        bootAndWait(model);
        QSignalSpy leave(&model, &LiveScreenModel::leave);
        QPointer<FakePlayer> player = m_players.first();
        model.closeLive();
        QCOMPARE(leave.count(), 1);
        QVERIFY(player->disposed);
        QCOMPARE(model.player(), nullptr);
        // No player may start any more.
        runSync(model.playback().attachPlayer(address("master")));
        QCOMPARE(m_players.size(), 1);
    }

    // ---- Fullscreen ------------------------------------------------------------------------------

    // The view always shows the screen's current player: through a manual switch and the automatic
    // step-down on a stall, it never holds on to the player the switch disposed.
    void fullscreenFollowsThePlayer()
    {
        serveStream("sara", {{"1080p", address("1080")}, {"720p", address("720")}, {"480p", address("480")}},
                    address("master"), {{"viewer_count", 7}}, {{"display_name", "Sara"}});
        LiveScreenModel model(deps());
        model.setOpeningPreview(placeholder("sara"));
        FullscreenLiveModel fullscreen(m_clock.factory());
        // Nothing while the player is loading.
        QVERIFY(!fullscreen.openOver(&model));
        QVERIFY(!fullscreen.isOpen());
        bootAndWait(model);

        QVERIFY(fullscreen.openOver(&model));
        QVERIFY(model.fullscreen());
        QCOMPARE(fullscreen.player(), model.player());
        QCOMPARE(fullscreen.channelName(), QStringLiteral("Sara"));
        QCOMPARE(fullscreen.viewerCount(), qint64(7));
        QSignalSpy swapped(&fullscreen, &FullscreenLiveModel::playerChanged);

        // An automatic step-down: the first player is disposed, the view shows the new one.
        FakePlayer *first = m_players.first();
        first->setBuffering(true);
        m_clock.advance(3s);
        first->setBuffering(true);
        QVERIFY(first->disposed);
        QCOMPARE(model.quality(), QStringLiteral("480p"));
        QVERIFY(fullscreen.player() != first);
        QCOMPARE(fullscreen.player(), model.player());
        QVERIFY(!qobject_cast<FakePlayer *>(fullscreen.player())->disposed);
        QVERIFY(swapped.count() >= 1);

        // A manual pick: the same.
        runSync(model.pickQuality("1080p"));
        QCOMPARE(fullscreen.player(), model.player());
        QCOMPARE(fullscreen.player()->source(), QUrl(address("1080")));
        for (const auto &player : m_players)
            if (player && player != model.player())
                QVERIFY(player->disposed);

        // The view never disposes; closing hands the picture back and shows the screen's overlay.
        m_clock.advance(3s);
        QVERIFY(!model.controlsVisible());
        fullscreen.close();
        QVERIFY(!model.fullscreen());
        QVERIFY(model.controlsVisible());
        QCOMPARE(fullscreen.player(), nullptr);
        QVERIFY(!qobject_cast<FakePlayer *>(model.player())->disposed);
    }

    // Mute goes through to the screen; pause is the player's own and leaves the screen's mark alone;
    // the controls hide 3 s after the last touch; the chat panel opens and closes.
    void fullscreenControls()
    {
        serveStream("sara", {{"720p", address("720")}}, address("master"));
        LiveScreenModel model(deps());
        model.setOpeningPreview(placeholder("sara"));
        bootAndWait(model);
        FullscreenLiveModel fullscreen(m_clock.factory());
        QVERIFY(fullscreen.openOver(&model));
        FakePlayer *player = qobject_cast<FakePlayer *>(model.player());

        fullscreen.toggleMute();
        QVERIFY(fullscreen.muted());
        QVERIFY(model.muted());
        QCOMPARE(player->volume(), 0.0);

        fullscreen.togglePlayPause();
        QVERIFY(!player->isPlaying());
        QVERIFY(!fullscreen.playing());
        QVERIFY(!model.userPaused());

        QVERIFY(fullscreen.controlsVisible());
        m_clock.advance(2999ms);
        QVERIFY(fullscreen.controlsVisible());
        m_clock.advance(1ms);
        QVERIFY(!fullscreen.controlsVisible());
        fullscreen.pointerMoved();
        QVERIFY(fullscreen.controlsVisible());

        QVERIFY(fullscreen.chatOpen());
        fullscreen.toggleChat();
        QVERIFY(!fullscreen.chatOpen());

        fullscreen.close();
        QVERIFY(model.muted()); // the screen's mute button shows muted
        QVERIFY(!player->isPlaying());
        QVERIFY(!player->disposed);
    }

    // The screen stopping its stream (close, or a failure it offers Retry for) ends the view.
    void fullscreenEndsWithTheScreensStream()
    {
        serveStream("sara", {{"720p", address("720")}}, address("master"));
        LiveScreenModel model(deps());
        model.setOpeningPreview(placeholder("sara"));
        bootAndWait(model);
        FullscreenLiveModel fullscreen(m_clock.factory());
        QVERIFY(fullscreen.openOver(&model));
        QSignalSpy closed(&fullscreen, &FullscreenLiveModel::closed);
        model.closeLive();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!fullscreen.isOpen());
        QCOMPARE(fullscreen.player(), nullptr);
    }

    // The window goes fullscreen and comes back as it was: its place and size, or maximised.
    void windowStateComesBack()
    {
        QWindow window;
        window.setGeometry(40, 50, 640, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WindowFullscreen state;
        state.enter(&window);
        QTRY_COMPARE(window.visibility(), QWindow::FullScreen);
        state.restore();
        QTRY_COMPARE(window.visibility(), QWindow::Windowed);
        QCOMPARE(window.geometry().size(), QSize(640, 480));

        window.showMaximized();
        QTRY_COMPARE(window.visibility(), QWindow::Maximized);
        state.enter(&window);
        QTRY_COMPARE(window.visibility(), QWindow::FullScreen);
        state.restore();
        QTRY_COMPARE(window.visibility(), QWindow::Maximized);
        // Restoring twice, or for a window that is gone, does nothing.
        state.restore();
        QCOMPARE(window.visibility(), QWindow::Maximized);
    }

    // ---- Casting, sharing, picture-in-picture ------------------------------------------------------

    void shareTextAndCopy()
    {
        QCOMPARE(CastService::shareText("  Sara Live  ", "sara"),
                 QStringLiteral("Sara Live — Live on Zelvane\n") + AppConfig::liveUrl("sara"));
        auto clipboard = std::make_unique<RecordingClipboard>();
        RecordingClipboard *copied = clipboard.get();
        PlatformRegistry::instance().registerLayer(Clipboard::key, std::move(clipboard));
        QVERIFY(CastService::copyStreamUrl("  https://cdn.zv.example/hls/master.m3u8 "));
        QCOMPARE(copied->texts, QStringList{"https://cdn.zv.example/hls/master.m3u8"});
        QVERIFY(!CastService::copyStreamUrl("   "));
        QVERIFY(!CastService::copyStreamUrl("javascript:alert(1)"));
        QCOMPARE(copied->texts.size(), 1);
    }

    // The AirPlay entry follows the host: Linux says no, a failing channel counts as yes (and then
    // choosing it reports that no picker is available).
    void castSheetFollowsTheHost_data()
    {
        QTest::addColumn<int>("host"); // 0: answers false, 1: answers true, 2: no handler
        QTest::addColumn<bool>("offered");
        QTest::newRow("host says no") << 0 << false;
        QTest::newRow("host says yes") << 1 << true;
        QTest::newRow("no host") << 2 << true;
    }
    void castSheetFollowsTheHost()
    {
        QFETCH(int, host);
        QFETCH(bool, offered);
        ChannelMessenger &messenger = ChannelMessenger::instance();
        if (host == 2)
            messenger.setHandler(CastService::channel, {});
        else
            messenger.setHandler(CastService::channel, [host](const MethodCall &call, const MethodResult &result) {
                result.success(call.method == QLatin1String("supportsAirPlay") ? host == 1 : false);
            });
        CastSheetModel sheet;
        sheet.setProperty("streamUrl", "");
        QSignalSpy notices(&sheet, &CastSheetModel::notice);
        QSignalSpy finished(&sheet, &CastSheetModel::finished);
        sheet.setShown(true);
        QTRY_COMPARE(sheet.airPlaySupported(), offered);
        QVERIFY(!sheet.canCopy());
        if (offered) {
            runSync(sheet.airPlay());
            QCOMPARE(notices.count(), 1);
            QCOMPARE(notices.first().first().toString(), S::castUnavailable());
            QCOMPARE(finished.count(), 1);
        }
        messenger.setHandler(CastService::channel, {});
    }

    // A sheet closed before the host answers takes no answer.
    void castSheetClosedEarly()
    {
        ChannelMessenger::instance().setHandler(CastService::channel, [](const MethodCall &, const MethodResult &result) {
            result.success(true);
        });
        CastSheetModel sheet;
        sheet.setShown(true);
        sheet.setShown(false);
        // The call and its answer travel on the event loop.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QVERIFY(!sheet.airPlaySupported());
        ChannelMessenger::instance().setHandler(CastService::channel, {});
    }

    void shareGoesToTheShareSheet()
    {
        auto sheetLayer = std::make_unique<ShareSheet>(nullptr);
        ShareSheet *layer = sheetLayer.get();
        PlatformRegistry::instance().registerLayer(ShareSheet::key, std::move(sheetLayer));
        QSignalSpy shared(layer, &ShareSheet::shareRequested);
        CastSheetModel sheet;
        sheet.setProperty("channelName", " Sara ");
        sheet.setProperty("username", "sara");
        QSignalSpy finished(&sheet, &CastSheetModel::finished);
        sheet.setShown(true);
        runSync(sheet.share());
        QCOMPARE(shared.count(), 1);
        QCOMPARE(shared.first().at(0).toString(), CastService::shareText("Sara", "sara"));
        QCOMPARE(finished.count(), 1);
    }

    // Picture-in-picture is the app's to grant: the desktop's declines, as does an app without one.
    void pipFollowsTheApps_data()
    {
        QTest::addColumn<QString>("pip");
        QTest::addColumn<bool>("declined");
        QTest::newRow("none") << "none" << true;
        QTest::newRow("the desktop's") << "desktop" << true;
        QTest::newRow("one that enters") << "enters" << false;
    }

    void pipFollowsTheApps()
    {
        QFETCH(QString, pip);
        QFETCH(bool, declined);
        std::optional<Provided<PipService>> desktop;
        std::optional<Provided<EnteringPip, PipService>> entering;
        if (pip == "desktop")
            QVERIFY(desktop.emplace(nullptr).provided());
        else if (pip == "enters")
            QVERIFY(entering.emplace(nullptr).provided());
        serveStream("sara", {{"720p", address("720")}}, address("master"));
        LiveScreenModel model(deps());
        model.setOpeningPreview(placeholder("sara"));
        bootAndWait(model);
        m_clock.advance(3s);
        QSignalSpy snack(&model, &LiveScreenModel::snackBar);
        runSync(model.enterPip());
        QCOMPARE(snack.count(), declined ? 1 : 0);
        if (declined)
            QCOMPARE(snack.first().at(0).toString(), S::pipUnavailable());
        if (entering)
            QCOMPARE((*entering)->entered, 1);
        QVERIFY(model.controlsVisible());
    }

    // An open live screen holds the display awake, through the desktop's layer, until it goes.
    void watchingHoldsTheDisplayAwake()
    {
        auto layer = std::make_unique<CountingKeepAwake>();
        CountingKeepAwake *awake = layer.get();
        PlatformRegistry::instance().registerLayer(QString::fromLatin1(KeepAwake::registryKey), std::move(layer));
        {
            LiveScreenModel model(deps());
            QCOMPARE(awake->holders, 1);
            QCOMPARE(awake->reasons, QStringList{QStringLiteral("Watching a live stream")});
        }
        QCOMPARE(awake->holders, 0);
        PlatformRegistry::instance().registerLayer(QString::fromLatin1(KeepAwake::registryKey), nullptr);
    }
};

QTEST_MAIN(TestLiveScreen)
#include "tst_livescreen.moc"
