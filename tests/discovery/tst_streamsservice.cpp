/*
 * Checks StreamsService against a scripted site: the live list and stream details with their
 * fallbacks from the mobile endpoint to the older ones, the encoding of names and queries, live
 * checks, sorting and the prefetch store. A test scripts replies with mobile() or
 * siteService().on(), runs the service's coroutine through runSync(), then compares both the
 * result and the requests the site recorded. The prefetch store and its clock are static in
 * StreamsService and shared by its instances, so init() and cleanup() reset them around each test.
 * Store time moves only when a test changes m_now.
 */
#include "core/config/appconfig.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/networkerror.h"
#include "discovery/streamsservice.h"
#include "support/testjson.h"
#include "support/fakeservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Sends the bytes unchanged, so a fixture, or a body that is not an object such as a bare list,
// can be served as JSON.
ScriptedReply jsonText(const QByteArray &json, int status = 200)
{
    return ScriptedReply::text(json, status, "application/json");
}

// A live detail with a playlist: what the prefetch store keeps.
QJsonObject liveReply(const QString &name)
{
    // The name goes only into the playlist address; the reply carries no username. Stream id 77 is
    // what resolveLiveStreamId() is expected to find.
    return {{"success", true},
            {"is_live", true},
            {"hls_url", QStringLiteral("https://cdn.zv.example/hls/%1/master.m3u8").arg(name)},
            {"stream", QJsonObject{{"id", 77}, {"title", "On air"}}},
            {"user", QJsonObject{{"id", 5}}}};
}

// A list that takes a while to read: far more cards than are kept.
QJsonArray longList()
{
    // 8000 titles of 120 characters come to 960,000 characters of title text alone, long enough to
    // read that a later reply can arrive, or the client can go, in the meantime.
    QJsonArray cards;
    for (int i = 0; i < 8000; ++i)
        cards.append(QJsonObject{{"username", QStringLiteral("c%1").arg(i)}, {"title", QString(120, u'x')}});
    return cards;
}

// The text goes into the script as it is, without being checked, so a test can also plant start-up
// data that is not valid JSON.
QString bootPage(const QByteArray &boot)
{
    return QStringLiteral("<html><body><script>window.__zvPlayerBoot = %1;</script></body></html>").arg(QString::fromUtf8(boot));
}

} // namespace

class TestStreamsService : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ServiceFixture> m_fx;
    // Built on the fixture's client, so it has to go before m_fx does. Being declared after it, it
    // is also destroyed first if cleanup() did not run.
    std::unique_ptr<StreamsService> m_service;
    // The time the prefetch store sees. The installed clock reads this member on each call, so
    // adding to it ages the entries at once. The starting value has no meaning of its own; tests
    // only add to it.
    std::chrono::nanoseconds m_now = 1000s;

    StreamsService &service() { return *m_service; }
    FakeService &siteService() const { return m_fx->site(); }
    ApiClient &client() { return m_fx->client(); }
    QString site() const { return m_fx->siteUrl(); }

    // /api/mobile.php answers by action; unscripted actions answer 404.
    void mobile(const QString &action, ScriptedReply reply) { m_fx->mobile(action, std::move(reply)); }
    void mobile(const QString &action, FakeService::Handler handler) { m_fx->mobile(action, std::move(handler)); }
    QList<RecordedRequest> mobileCalls(const QString &action) const { return m_fx->mobileCalls(action); }

    // The service's own wrapping: any playlist becomes an address of the proxy.
    void wrapEverything()
    {
        // Copied into the handler, which runs later, when a request comes in. The playlist is
        // percent-encoded so that its own colons, slashes and query stay inside the single src
        // value.
        const QString base = site();
        mobile(QStringLiteral("wrap_hls"), [base](const RecordedRequest &r) {
            return ScriptedReply::json({{"success", true},
                                        {"hls_url", base + "/api/mobile-hls.php?src=" + QString::fromLatin1(QUrl::toPercentEncoding(r.queryValue("src")))}});
        });
    }

    // The address wrapEverything() answers with for src. Tests compare the two as plain text, so
    // both must build it in exactly the same way.
    QString wrapped(const QString &src) const
    {
        return site() + "/api/mobile-hls.php?src=" + QString::fromLatin1(QUrl::toPercentEncoding(src));
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_service = std::make_unique<StreamsService>(client());
        m_now = 1000s;
        // The clock captures this test object, so it must not stay installed beyond it; cleanup()
        // replaces it with an empty one.
        StreamsService::setClock([this] { return m_now; });
        StreamsService::clearPrefetchStore();
    }

    void cleanup()
    {
        // Store and clock would otherwise carry over into the next test. The service is released
        // before the fixture because it works with the fixture's client.
        StreamsService::clearPrefetchStore();
        StreamsService::setClock({});
        m_service.reset();
        m_fx.reset();
    }

    // ---- live list ----------------------------------------------------------------------------

    void liveListRoads_data()
    {
        QTest::addColumn<ScriptedReply>("mobileReply");
        // The client's note on whether the mobile endpoint works. Where a row expects a change, it
        // starts from the opposite value, so a flag that was merely left alone cannot pass.
        QTest::addColumn<bool>("flagBefore");
        QTest::addColumn<bool>("olderUsed");
        QTest::addColumn<bool>("flagAfter");

        const QByteArray page = fixtureBytes("live_payload.json");
        QTest::newRow("mobile answers: flag set") << jsonText(page) << false << false << true;
        // The body is a complete, valid page. The status alone decides that the mobile endpoint is
        // missing, so the older list is used and the flag is cleared.
        QTest::newRow("mobile 404: flag cleared") << jsonText(page, 404) << true << true << false;
        // A refusal shows that the endpoint exists, so it says nothing new about the flag. Two
        // rows, one starting with true and one with false, show that it is kept rather than set.
        QTest::newRow("success false: flag kept (true)")
            << ScriptedReply::json({{"success", false}, {"cards", QJsonArray()}}) << true << true << true;
        QTest::newRow("success false: flag kept (false)")
            << ScriptedReply::json({{"success", false}}) << false << true << false;
        // Success in the body does not outweigh a 401: the older list is read. Unlike a 404 or a
        // 500, this status leaves the flag as it was.
        QTest::newRow("status 401: flag kept") << ScriptedReply::json({{"success", true}}, 401) << true << true << true;
        QTest::newRow("not JSON: flag kept") << ScriptedReply::text("<html>oops</html>", 200, "text/html") << true << true << true;
        QTest::newRow("status 500 raises: flag cleared") << ScriptedReply::json({{"success", true}}, 500) << true << true << false;
        // A text where the viewer number belongs makes the whole list unreadable. It is not
        // skipped card by card: the older list is used instead and the flag is cleared.
        QTest::newRow("card of the wrong shape: flag cleared")
            << ScriptedReply::json(testJson("{'success': true, 'cards': [{'username': 'a', 'viewers': 'many'}]}"))
            << true << true << false;
    }

    void liveListRoads()
    {
        QFETCH(ScriptedReply, mobileReply);
        QFETCH(bool, flagBefore);
        QFETCH(bool, olderUsed);
        QFETCH(bool, flagAfter);
        mobile(QStringLiteral("live"), mobileReply);
        siteService().on("GET", "/api/explore.php", jsonText(fixtureBytes("live_payload_older.json")));
        // The flag does not keep the service from trying the mobile endpoint: the first row starts
        // with false and still gets its list from there.
        client().setMobileApi(flagBefore);

        const LiveStreamsPayload page = runSync(service().fetchLivePayload(std::nullopt, QStringLiteral("zelo")));

        QCOMPARE(client().mobileApi(), flagAfter);
        QCOMPARE(siteService().requestsTo(QStringLiteral("/api/explore.php")).size(), olderUsed ? 1 : 0);
        // The two fixtures differ in their first card and in their number of categories, so these
        // two checks tell which endpoint the list came from.
        QCOMPARE(page.cards().first().username(), olderUsed ? QStringLiteral("mehdi_tar") : QStringLiteral("sarasoltani"));
        QCOMPARE(page.categories().size(), olderUsed ? 1 : 2);
    }

    // Overlapping loads hand back their lists in the order the replies came, though the first
    // reply takes far longer to read than the second.
    void overlappingLoadsLandInTheOrderOfTheirReplies()
    {
        const QJsonArray many = longList();
        // The handler counts its calls in its own captured variable, hence mutable: the first
        // request gets the long list, later ones a single card. Both replies are held until
        // release().
        mobile(QStringLiteral("live"), [many, asked = 0](const RecordedRequest &) mutable {
            const QJsonArray cards = ++asked == 1 ? many : QJsonArray{QJsonObject{{"username", "solo"}}};
            return ScriptedReply::held(ScriptedReply::json({{"success", true}, {"cards", cards}}));
        });
        QStringList landed;
        // A coroutine lambda reaches its captures through the lambda object, so load has to stay
        // in scope until both tasks have ended.
        const auto load = [&]() -> QCoro::Task<> {
            const LiveStreamsPayload page = co_await service().fetchLivePayload(std::nullopt, QStringLiteral("zelo"));
            landed << page.cards().first().username();
        };
        // Both spies are in place before the loads start, so no held or finished reply is missed.
        QSignalSpy held(&siteService(), &FakeService::replyHeld);
        QSignalSpy arrived(client().network(), &QNetworkAccessManager::finished);
        // A QCoro task starts running when it is created, so both requests are under way before
        // either is awaited.
        QCoro::Task<> first = load();
        QCoro::Task<> second = load();
        QTRY_COMPARE(held.count(), 2);
        QVERIFY(siteService().release(0));
        // The first reply must have arrived before the second is let go. With the arrival order
        // fixed, only the difference in reading time could still swap the results. The second
        // release also uses index 0, since the first reply has left the queue by then.
        QVERIFY(arrived.wait());
        QVERIFY(siteService().release(0));
        runSync(std::move(first));
        runSync(std::move(second));
        // c0 is the first card of the long list and solo the only card of the short one, so the
        // slow list must land first.
        QCOMPARE(landed, (QStringList{"c0", "solo"}));
    }

    // A client that goes while the list's reply is still being read ends the load as cancelled,
    // and nothing of the gone client is touched after (the sanitized build sees any use of it).
    void clientGoneWhileTheListIsRead_data()
    {
        QTest::addColumn<ScriptedReply>("mobileReply");
        QTest::addColumn<int>("replies");
        // The last column says after how many finished replies the client is dropped. Here the
        // mobile reply itself carries the long list, so it is the first.
        QTest::newRow("mobile list") << ScriptedReply::json({{"success", true}, {"cards", longList()}}) << 1;
        // The 404 is the first finished reply and sends the load on to the older endpoint, whose
        // long list is the second. The client goes while that one is read.
        QTest::newRow("older list") << ScriptedReply::json({{"success", false}}, 404) << 2;
    }

    void clientGoneWhileTheListIsRead()
    {
        QFETCH(ScriptedReply, mobileReply);
        QFETCH(int, replies);
        mobile(QStringLiteral("live"), mobileReply);
        siteService().on("GET", "/api/explore.php", ScriptedReply::json({{"cards", longList()}}));
        // Queued: it runs before the reader thread's answer, which is sent only once the reply is in
        // (and a long list takes that thread a while).
        int arrived = 0;
        connect(
            client().network(), &QNetworkAccessManager::finished, this,
            [&] {
                // Counts finished replies and acts only on the one with the long list. The service
                // is released before its client, in the same order as in cleanup().
                if (++arrived == replies) {
                    m_service.reset();
                    m_fx->dropClient();
                }
            },
            Qt::QueuedConnection);
        QCoro::Task<LiveStreamsPayload> load = service().fetchLivePayload(std::nullopt, QStringLiteral("zelo"));
        try {
            runSync(std::move(load));
            QFAIL("no failure");
        } catch (const NetworkError &e) {
            // The load has to end with this error rather than hang or return a list. Any other
            // exception type leaves the try block uncaught and fails the test.
            QCOMPARE(e.kind(), NetworkError::Kind::Cancelled);
        }
    }

    void liveListQueries_data()
    {
        QTest::addColumn<std::optional<QString>>("category");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("mobileQuery");
        QTest::addColumn<QString>("olderQuery");
        // A category of blanks counts as none and adds no parameter. The platform value all is
        // sent to the mobile endpoint but left out for the older one.
        QTest::newRow("all, blank category") << std::optional<QString>(QStringLiteral("  ")) << QStringLiteral("all")
                                             << QStringLiteral("action=live&platform=all") << QStringLiteral("action=live");
        QTest::newRow("no category") << std::optional<QString>() << QStringLiteral("zelo")
                                     << QStringLiteral("action=live&platform=zelo")
                                     << QStringLiteral("action=live&platform=zelo");
        // The category is trimmed first, then encoded in full. A bare ampersand would start a new
        // parameter, and a bare plus is commonly read as a blank, so they become %26 and %2B.
        QTest::newRow("category fully encoded") << std::optional<QString>(QStringLiteral(" Music & Art+1 ")) << QStringLiteral("zelo")
                                                << QStringLiteral("action=live&platform=zelo&category=Music%20%26%20Art%2B1")
                                                << QStringLiteral("action=live&platform=zelo&category=Music%20%26%20Art%2B1");
        QTest::newRow("persian category") << std::optional<QString>(QStringLiteral("موسیقی")) << QStringLiteral("all")
                                          << QStringLiteral("action=live&platform=all&category=%D9%85%D9%88%D8%B3%DB%8C%D9%82%DB%8C")
                                          << QStringLiteral("action=live&category=%D9%85%D9%88%D8%B3%DB%8C%D9%82%DB%8C");
    }

    void liveListQueries()
    {
        QFETCH(std::optional<QString>, category);
        QFETCH(QString, platform);
        QFETCH(QString, mobileQuery);
        QFETCH(QString, olderQuery);
        // The mobile refusal sends the load on to the older endpoint, so one call produces both
        // queries. The comparisons use the raw query because a decoded one would hide how it was
        // encoded.
        mobile(QStringLiteral("live"), ScriptedReply::json({{"success", false}}));
        siteService().on("GET", "/api/explore.php", ScriptedReply::json({{"cards", QJsonArray()}}));

        runSync(service().fetchLivePayload(category, platform));

        QCOMPARE(mobileCalls(QStringLiteral("live")).first().rawQuery, mobileQuery);
        const RecordedRequest older = siteService().requestsTo(QStringLiteral("/api/explore.php")).first();
        QCOMPARE(older.rawQuery, olderQuery);
        QCOMPARE(older.header("Accept"), QByteArray("application/json"));
        QCOMPARE(older.header("Origin"), site().toUtf8());
        QCOMPARE(older.header("Referer"), (site() + "/explore").toUtf8());
    }

    void olderEndpointFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<std::optional<int>>("status");
        // The site's own error text is passed on, trimmed, together with the status.
        QTest::newRow("refusal with its error") << ScriptedReply::json({{"success", false}, {"error", " Region blocked "}}, 403)
                                                << QStringLiteral("Region blocked") << std::optional<int>(403);
        // An empty card list in a 404 reply is not taken for an empty directory: the status makes
        // it a failure, and the default message stands in for the absent error.
        QTest::newRow("refusal without error")
            << ScriptedReply::json({{"success", false}, {"cards", QJsonArray()}}, 404)
            << QStringLiteral("Could not load live streams") << std::optional<int>(404);
        // When the body is no JSON object the exception carries no status, although the request
        // itself ended with 200. A card of the wrong shape, in the last row, does keep the 200.
        QTest::newRow("not an object") << ScriptedReply::text("<html>maintenance</html>", 200, "text/html")
                                       << QStringLiteral("Could not load live streams") << std::optional<int>();
        QTest::newRow("a list") << jsonText("[1, 2]") << QStringLiteral("Could not load live streams") << std::optional<int>();
        QTest::newRow("card of the wrong shape")
            << ScriptedReply::json(testJson("{'cards': [{'username': 3}]}"))
            << QStringLiteral("Could not load live streams") << std::optional<int>(200);
    }

    void olderEndpointFailures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, message);
        QFETCH(std::optional<int>, status);
        // The mobile endpoint is not scripted here and answers 404, so each row reaches the older
        // one and its failure is what the caller gets.
        siteService().on("GET", "/api/explore.php", reply);
        try {
            runSync(service().fetchLive());
            QFAIL("no failure");
        } catch (const ApiException &e) {
            QCOMPARE(e.error(), message);
            QCOMPARE(e.status(), status);
        }
    }

    void olderEndpointEdges()
    {
        // An empty directory is an answer, not a failure.
        siteService().on("GET", "/api/explore.php", ScriptedReply::json({{"cards", QJsonArray()}, {"categories", QJsonArray()}}));
        QVERIFY(runSync(service().fetchLive()).isEmpty());
        // JSON under another content type still reads.
        siteService().on("GET", "/api/explore.php", ScriptedReply::text(fixtureBytes("live_payload_older.json"), 200, "text/html"));
        // The body decides, not the declared content type: the fixture's single card is read
        // although the reply calls itself HTML.
        QCOMPARE(runSync(service().fetchLive()).size(), 1);
        // Transport failures reach the caller as they are.
        siteService().on("GET", "/api/explore.php", ScriptedReply::json({{"error", "boom"}}, 502));
        // A 502 is raised as NetworkError, not turned into the ApiException that refusals and
        // unreadable bodies give, so callers can tell the two apart by type.
        QVERIFY_THROWS_EXCEPTION(NetworkError, runSync(service().fetchLive()));
    }

    // ---- stream details -----------------------------------------------------------------------

    void mobileDetails()
    {
        mobile(QStringLiteral("stream"), jsonText(fixtureBytes("stream_reply.json")));
        wrapEverything();

        const StreamDetail detail = runSync(service().fetchStream(QStringLiteral("SaraSoltani")));

        // The name is sent with its capitals, and the preview keeps them too. Only the prefetch
        // store lowers the case.
        QCOMPARE(mobileCalls(QStringLiteral("stream")).first().rawQuery, QStringLiteral("action=stream&username=SaraSoltani"));
        const QString playlist = QStringLiteral("https://cdn.zv.example/hls/sarasoltani/master.m3u8");
        QCOMPARE(mobileCalls(QStringLiteral("wrap_hls")).first().queryValue("src"), playlist);
        QCOMPARE(detail.hlsUrl(), wrapped(playlist));
        // The preview carries its own copy of the playlist address, so it has to be replaced by
        // the wrapped one as well.
        QCOMPARE(detail.preview().hlsUrl(), wrapped(playlist));
        QVERIFY(detail.isLive());
        QCOMPARE(detail.preview().username(), QStringLiteral("SaraSoltani"));
        QCOMPARE(detail.preview().streamId(), 9001);
        QCOMPARE(detail.preview().userId(), 101);
        // In the service's order; no empty label, nothing but web addresses.
        const StreamDetail::Qualities expected{
            {QStringLiteral("720p"), QStringLiteral("https://cdn.zv.example/hls/sarasoltani/720p.m3u8")},
            {QStringLiteral("1080p60"), QStringLiteral("https://cdn.zv.example/hls/sarasoltani/1080p.m3u8")},
            {QStringLiteral("360p"), QStringLiteral("https://cdn.zv.example/hls/sarasoltani/360p.m3u8")},
            {QStringLiteral("480p"), QStringLiteral("https://cdn.zv.example/hls/sarasoltani/480p.m3u8")},
        };
        // Only the main playlist goes through the wrapping step. The quality addresses come out as
        // the service sent them, in the same order.
        QCOMPARE(detail.qualities(), expected);
        // A readable mobile answer is enough: the separate live check is not asked.
        QVERIFY(siteService().requestsTo(QStringLiteral("/api/streams.php")).isEmpty());
    }

    void playlistWrapping_data()
    {
        QTest::addColumn<QString>("hlsUrl");
        QTest::addColumn<ScriptedReply>("wrapReply");
        QTest::addColumn<QString>("sentToWrap"); // empty: no wrapping request
        QTest::addColumn<std::optional<QString>>("expected");

        const QString plain = QStringLiteral("https://cdn.example/a/master.m3u8");
        const ScriptedReply good = ScriptedReply::json({{"success", true}, {"hls_url", " https://zv.example/api/mobile-hls.php?src=a "}});
        // Blanks are cut on both sides of the exchange: from the playlist before it is sent, and
        // from the address that comes back.
        QTest::newRow("wrapped by the service") << " " + plain + " " << good << plain
                                                << std::optional<QString>(QStringLiteral("https://zv.example/api/mobile-hls.php?src=a"));
        // An address that already points to the proxy is recognised and used after trimming.
        // Wrapping it again would nest one proxy address inside another.
        QTest::newRow("already wrapped") << QStringLiteral(" https://zv.example/api/mobile-hls.php?src=b ") << good << QString()
                                         << std::optional<QString>(QStringLiteral("https://zv.example/api/mobile-hls.php?src=b"));
        // Without success set to true the returned address is ignored, and the playlist stays as
        // it was. The next rows fall back in the same way for a blank address, one that is not a
        // web address, and a failing request.
        QTest::newRow("wrap without success") << plain << ScriptedReply::json({{"hls_url", "https://x/y"}}) << plain
                                              << std::optional<QString>(plain);
        QTest::newRow("wrap without address") << plain << ScriptedReply::json({{"success", true}, {"hls_url", " "}}) << plain
                                              << std::optional<QString>(plain);
        QTest::newRow("wrap to a non-web address") << plain
                                                   << ScriptedReply::json({{"success", true}, {"hls_url", "javascript:void(0)"}})
                                                   << plain << std::optional<QString>(plain);
        QTest::newRow("wrap fails") << plain << ScriptedReply::json({{"success", true}}, 503) << plain
                                    << std::optional<QString>(plain);
        // A blank playlist becomes no playlist at all rather than an empty text, and nothing is
        // sent for wrapping.
        QTest::newRow("empty playlist") << QStringLiteral("  ") << good << QString() << std::optional<QString>();
        // Playlists that are not web addresses are dropped before the wrapping step, so the good
        // wrap reply scripted here is not even requested.
        QTest::newRow("file playlist refused") << QStringLiteral("file:///etc/passwd") << good << QString()
                                               << std::optional<QString>();
        QTest::newRow("rtmp playlist refused") << QStringLiteral("rtmp://cdn.example/live") << good << QString()
                                               << std::optional<QString>();
    }

    void playlistWrapping()
    {
        QFETCH(QString, hlsUrl);
        QFETCH(ScriptedReply, wrapReply);
        QFETCH(QString, sentToWrap);
        QFETCH(std::optional<QString>, expected);
        QJsonObject reply = liveReply(QStringLiteral("a"));
        // insert() replaces the address liveReply() put there, while the rest of the reply stays
        // live and complete.
        reply.insert("hls_url", hlsUrl);
        mobile(QStringLiteral("stream"), ScriptedReply::json(reply));
        mobile(QStringLiteral("wrap_hls"), wrapReply);

        const StreamDetail detail = runSync(service().fetchStream(QStringLiteral("a")));

        const QList<RecordedRequest> wraps = mobileCalls(QStringLiteral("wrap_hls"));
        QCOMPARE(wraps.size(), sentToWrap.isEmpty() ? 0 : 1);
        if (!sentToWrap.isEmpty())
            QCOMPARE(wraps.first().queryValue("src"), sentToWrap);
        QCOMPARE(detail.hlsUrl(), expected);
        QCOMPARE(detail.preview().hlsUrl(), expected);
    }

    void fallback_data()
    {
        QTest::addColumn<ScriptedReply>("mobileReply");
        QTest::addColumn<ScriptedReply>("page");
        QTest::addColumn<ScriptedReply>("check");
        // Live status and playlist are separate columns because they come from separate places in
        // the fallback: the check decides the first, the channel page supplies the second, and
        // each may be present without the other.
        QTest::addColumn<bool>("live");
        QTest::addColumn<std::optional<QString>>("playlist");

        const ScriptedReply notFound = ScriptedReply::json({{"success", false}, {"error", "Channel not found"}}, 404);
        const ScriptedReply livePage = ScriptedReply::text(fixtureBytes("live_page.html"), 200, "text/html");
        const ScriptedReply noBoot = ScriptedReply::text("<html><body>Offline</body></html>", 200, "text/html");
        // This check gives its live mark as the number 1, which counts as live here. The preview
        // fields in it are examined on their own in fallbackPreviewFromTheCheck().
        const ScriptedReply checkLive = ScriptedReply::json(testJson(
            "{'success': true, 'stream': {'is_live': 1, 'id': 31, 'user_id': 117, 'display_name': 'Golnar',"
            "'title': '  ', 'category_name': 'Art', 'viewer_count': 12.5, 'thumbnail': 'https://t/g.jpg', 'avatar': 'golnar.png'}}"));
        const ScriptedReply checkOffline = ScriptedReply::json(testJson("{'success': true, 'stream': null}"));
        const ScriptedReply checkNotLive = ScriptedReply::json(testJson("{'success': true, 'stream': {'is_live': 0, 'id': 31}}"));
        const std::optional<QString> master(QStringLiteral("https://cdn.zv.example/hls/golnar_art/master.m3u8"));

        QTest::newRow("success false, page and check live")
            << ScriptedReply::json({{"success", false}}) << livePage << checkLive << true << master;
        QTest::newRow("mobile 404, page and check live") << notFound << livePage << checkLive << true << master;
        // A mobile reply that claims success but has a number for the title is treated like a
        // failed one, so the page and the check are used.
        QTest::newRow("mobile reply of the wrong shape")
            << ScriptedReply::json(testJson("{'success': true, 'stream': {'title': 5}}")) << livePage << checkLive << true << master;
        QTest::newRow("no start-up data, check live: live without playlist")
            << notFound << noBoot << checkLive << true << std::optional<QString>();
        // The playlist found on the page is still handed over, but it does not make the stream
        // live: the check has the last word.
        QTest::newRow("playlist but the check says offline: not live")
            << notFound << livePage << checkOffline << false << master;
        QTest::newRow("check metadata not live: not live")
            << notFound << noBoot << checkNotLive << false << std::optional<QString>();
        QTest::newRow("check fails: not live") << notFound << livePage << ScriptedReply::json({}, 500) << false << master;
        // directSingle comes before directMulti. Its rtmp address is passed over, and the search
        // goes on to the next candidate.
        QTest::newRow("candidates that are not web addresses are skipped")
            << notFound
            << ScriptedReply::text(bootPage("{\"directSingle\":\"rtmp://x/live\",\"directMulti\":\"https://cdn/m.m3u8\"}").toUtf8(), 200, "text/html")
            << checkLive << true << std::optional<QString>(QStringLiteral("https://cdn/m.m3u8"));
        // A number in directSingle is handled differently from an unusable address: the result has
        // no playlist, although directMulti holds a good one.
        QTest::newRow("candidate that is not a text")
            << notFound
            << ScriptedReply::text(bootPage("{\"directSingle\":5,\"directMulti\":\"https://cdn/m.m3u8\"}").toUtf8(), 200, "text/html")
            << checkLive << true << std::optional<QString>();
        // Unquoted keys and single quotes are valid in a script but not in JSON, so the start-up
        // data gives nothing. The check can still make the stream live.
        QTest::newRow("start-up data not JSON")
            << notFound << ScriptedReply::text(bootPage("{directSingle: 'https://cdn/m.m3u8'}").toUtf8(), 200, "text/html")
            << checkLive << true << std::optional<QString>();
        // A 404 for the page is an answer, not an error: it means no playlist. A page that ends in
        // a 5xx status raises instead, as livePageFailureReachesTheCaller() shows.
        QTest::newRow("page not found") << notFound << ScriptedReply::text("<h1>Channel not found</h1>", 404, "text/html")
                                        << checkOffline << false << std::optional<QString>();
    }

    void fallback()
    {
        QFETCH(ScriptedReply, mobileReply);
        QFETCH(ScriptedReply, page);
        QFETCH(ScriptedReply, check);
        QFETCH(bool, live);
        QFETCH(std::optional<QString>, playlist);
        mobile(QStringLiteral("stream"), mobileReply);
        // With wrapping refused, the address found on the page comes through unchanged and can be
        // compared directly.
        mobile(QStringLiteral("wrap_hls"), ScriptedReply::json({{"success", false}}));
        siteService().on("GET", "/golnar_art/live", page);
        siteService().on("GET", "/api/streams.php", check);

        const StreamDetail detail = runSync(service().fetchStream(QStringLiteral("golnar_art")));

        QCOMPARE(detail.isLive(), live);
        QCOMPARE(detail.preview().isLive(), live);
        QCOMPARE(detail.hlsUrl(), playlist);
        QCOMPARE(detail.preview().hlsUrl(), playlist);
        QVERIFY(detail.qualities().isEmpty());
        QCOMPARE(detail.preview().watchUrl(), site() + "/golnar_art/live");
        QVERIFY(detail.preview().isZelvane());
        // A found playlist is offered for wrapping.
        QCOMPARE(mobileCalls(QStringLiteral("wrap_hls")).size(), playlist ? 1 : 0);
        const RecordedRequest pageRequest = siteService().requestsTo(QStringLiteral("/golnar_art/live")).first();
        QCOMPARE(pageRequest.header("Accept"), QByteArray("text/html"));
        // Relies on the User-Agent being the first of the client's default headers.
        QCOMPARE(pageRequest.header("User-Agent"), ApiClient::defaultHeaders().first().second);
        const RecordedRequest checkRequest = siteService().requestsTo(QStringLiteral("/api/streams.php")).first();
        QCOMPARE(checkRequest.rawQuery, QStringLiteral("action=check_live&username=golnar_art"));
        QCOMPARE(checkRequest.header("Origin"), site().toUtf8());
        // The check names the channel's own page as the place it comes from, not the explore page
        // that the older list uses.
        QCOMPARE(checkRequest.header("Referer"), (site() + "/golnar_art/live").toUtf8());
    }

    void fallbackPreviewFromTheCheck()
    {
        // Only the check is scripted, so what the preview shows comes from it or from defaults.
        // The text True counts as live, whatever its capitals.
        siteService().on("GET", "/api/streams.php", ScriptedReply::json(testJson("{'stream': {'is_live': 'True', 'id': 31, 'user_id': 117, 'display_name': ' Golnar ', 'title': '  ',"
                                                                                 "'category_name': 'Art', 'viewer_count': 12.5, 'thumbnail': 'https://t/g.jpg', 'avatar': 'golnar.png'}}")));
        const StreamPreview p = runSync(service().fetchStream(QStringLiteral("golnar_art"))).preview();
        QCOMPARE(p.username(), QStringLiteral("golnar_art"));
        // A title of blanks is treated as absent and replaced by the default.
        QCOMPARE(p.title(), QStringLiteral("Live Stream"));
        QCOMPARE(p.category(), QStringLiteral("Art"));
        // A fractional viewer count is accepted and cut down: 12.5 becomes 12.
        QCOMPARE(p.viewerCount(), 12);
        QCOMPARE(p.displayName(), QStringLiteral("Golnar"));
        QCOMPARE(p.thumbnailUrl(), QStringLiteral("https://t/g.jpg"));
        // A bare file name is placed in the site's avatars folder, whereas the thumbnail above,
        // already a full address, is kept as it is.
        QCOMPARE(p.avatarUrl(), site() + "/uploads/avatars/golnar.png");
        QCOMPARE(p.categoryImageUrl(), std::nullopt);
        QCOMPARE(p.streamId(), 31);
        QCOMPARE(p.userId(), 117);
        QVERIFY(p.isLive());
        QVERIFY(!p.isVerified() && !p.isPartner() && !p.isStreamer());

        // An avatar name that would climb out of the avatars folder gives no picture.
        siteService().on("GET", "/api/streams.php", ScriptedReply::json(testJson("{'stream': {'is_live': true, 'avatar': '../../api/auth.php?action=logout'}}")));
        const StreamPreview climbing = runSync(service().fetchStream(QStringLiteral("golnar_art"))).preview();
        QCOMPARE(climbing.avatarUrl(), std::nullopt);

        // A check of the wrong shape counts as none.
        siteService().on("GET", "/api/streams.php", ScriptedReply::json(testJson("{'stream': {'is_live': true, 'id': 'x'}}")));
        const StreamDetail odd = runSync(service().fetchStream(QStringLiteral("golnar_art")));
        // The unreadable id spoils the whole check, so even its is_live of true is not used and
        // the preview falls back to defaults, with stream id 0.
        QVERIFY(!odd.isLive());
        QCOMPARE(odd.preview().title(), QStringLiteral("Live Stream"));
        QCOMPARE(odd.preview().category(), QStringLiteral("Live"));
        QCOMPARE(odd.preview().streamId(), 0);
    }

    void livePageFailureReachesTheCaller()
    {
        // All three sources fail, each with a 5xx status. The mobile endpoint's 500 only starts
        // the fallback and a failed check would count as not live, so the page's 502 is the one
        // that must surface.
        mobile(QStringLiteral("stream"), ScriptedReply::json({{"success", true}}, 500));
        siteService().on("GET", "/golnar_art/live", ScriptedReply::text("down", 502, "text/plain"));
        siteService().on("GET", "/api/streams.php", ScriptedReply::json({}, 500));
        try {
            runSync(service().fetchStream(QStringLiteral("golnar_art")));
            QFAIL("no failure");
        } catch (const NetworkError &e) {
            QCOMPARE(e.status(), std::optional<int>(502));
        }
    }

    void hostileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("segment"); // as it appears in the page path and the Referer
        QTest::addColumn<QString>("queryValue"); // as it appears in the query
        // False where the page must not be requested at all; the mobile endpoint and the check are
        // asked in each row.
        QTest::addColumn<bool>("pageAsked");
        // Slash, question mark and equals sign are encoded, so the whole name stays one path
        // segment and cannot reach another path or add a query.
        QTest::newRow("climbs into the api") << QStringLiteral("../api/x?a=b") << QStringLiteral("..%2Fapi%2Fx%3Fa%3Db")
                                             << QStringLiteral("..%2Fapi%2Fx%3Fa%3Db") << true;
        QTest::newRow("another host") << QStringLiteral("/other.host") << QStringLiteral("%2Fother.host")
                                      << QStringLiteral("%2Fother.host") << true;
        QTest::newRow("blank") << QStringLiteral("a b") << QStringLiteral("a%20b") << QStringLiteral("a%20b") << true;
        QTest::newRow("plus and ampersand") << QStringLiteral("a+b&c=d") << QStringLiteral("a%2Bb%26c%3Dd")
                                            << QStringLiteral("a%2Bb%26c%3Dd") << true;
        QTest::newRow("fragment") << QStringLiteral("a#b") << QStringLiteral("a%23b") << QStringLiteral("a%23b") << true;
        // The name also ends up in the Referer header. Encoded as %0D%0A, the line break cannot
        // end that header and begin a new one.
        QTest::newRow("line break") << QStringLiteral("a\r\nX-Evil: 1") << QStringLiteral("a%0D%0AX-Evil%3A%201")
                                    << QStringLiteral("a%0D%0AX-Evil%3A%201") << true;
        QTest::newRow("persian") << QStringLiteral("علی") << QStringLiteral("%D8%B9%D9%84%DB%8C")
                                 << QStringLiteral("%D8%B9%D9%84%DB%8C") << true;
        // Encoding does not help with dots: in a URL %2E is just another spelling of a dot, so the
        // segment could still mean the parent folder. The page is therefore left out, while the
        // query, where dots have no such meaning, keeps them plain.
        QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("%2E%2E") << QStringLiteral("..") << false;
        QTest::newRow("dot") << QStringLiteral(".") << QStringLiteral("%2E") << QStringLiteral(".") << false;
    }

    void hostileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, segment);
        QFETCH(QString, queryValue);
        QFETCH(bool, pageAsked);
        siteService().on("GET", "/api/streams.php", ScriptedReply::json({{"stream", QJsonValue::Null}}));

        const StreamDetail detail = runSync(service().fetchStream(name));

        // Encoding is applied only where addresses are built. The preview shows the name exactly
        // as it was given.
        QCOMPARE(detail.preview().username(), name);
        QCOMPARE(mobileCalls(QStringLiteral("stream")).first().rawQuery, "action=stream&username=" + queryValue);
        const RecordedRequest check = siteService().requestsTo(QStringLiteral("/api/streams.php")).first();
        QCOMPARE(check.rawQuery, "action=check_live&username=" + queryValue);
        QCOMPARE(check.header("Referer"), (site() + "/" + segment + "/live").toUtf8());
        // Nothing else was asked for: only the two endpoints and, at most, the page as one segment.
        QStringList others;
        for (const RecordedRequest &r : siteService().requests()) {
            // Gathers the raw paths of requests to anything but the two endpoints. A decoded path
            // would hide whether the slash in a name had been encoded.
            if (r.path != QLatin1String("/api/mobile.php") && r.path != QLatin1String("/api/streams.php"))
                others << r.rawPath;
        }
        QCOMPARE(others, pageAsked ? QStringList{"/" + segment + "/live"} : QStringList());
        QCOMPARE(detail.preview().watchUrl(), site() + "/" + segment + "/live");
    }

    // ---- live or not --------------------------------------------------------------------------

    void isUserLive_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<ScriptedReply>("mobileReply");
        QTest::addColumn<ScriptedReply>("check");
        QTest::addColumn<bool>("live");
        // How many times the separate check is asked: 0 when the mobile answer is final, 1 when
        // the mobile endpoint fails.
        QTest::addColumn<int>("checks");

        const ScriptedReply notFound = ScriptedReply::json({{"success", false}}, 404);
        auto check = [](const char *json) { return ScriptedReply::json(testJson(json)); };
        // The name is trimmed before it is sent. The check is scripted to say the opposite, so the
        // result also shows which of the two was believed.
        QTest::newRow("mobile live") << QStringLiteral(" nika ") << ScriptedReply::json({{"success", true}, {"is_live", true}})
                                     << check("{'stream': {'is_live': false}}") << true << 0;
        // A successful mobile reply is final even when it says offline. Only a failed one leads to
        // the check.
        QTest::newRow("mobile offline, no further step")
            << QStringLiteral("nika") << ScriptedReply::json({{"success", true}, {"is_live", false}})
            << check("{'stream': {'is_live': true}}") << false << 0;
        // The mobile reply must hold a real boolean, so the number 1 reads as offline. The check
        // is more lenient: it takes true, 1 and the text true in any capitals, but not yes.
        QTest::newRow("mobile 1 is not the boolean") << QStringLiteral("nika") << ScriptedReply::json({{"success", true}, {"is_live", 1}})
                                                     << check("{'stream': {'is_live': true}}") << false << 0;
        QTest::newRow("check TRUE in capitals") << QStringLiteral("nika") << notFound << check("{'stream': {'is_live': 'TRUE'}}") << true << 1;
        QTest::newRow("check number 1") << QStringLiteral("nika") << notFound << check("{'stream': {'is_live': 1}}") << true << 1;
        QTest::newRow("check yes is not live") << QStringLiteral("nika") << notFound << check("{'stream': {'is_live': 'yes'}}") << false << 1;
        QTest::newRow("check without stream") << QStringLiteral("nika") << notFound << check("{'stream': null}") << false << 1;
        // Failures on both roads end as not live, not as an exception.
        QTest::newRow("everything fails") << QStringLiteral("nika") << ScriptedReply::json({}, 500) << ScriptedReply::json({}, 500)
                                          << false << 1;
        QTest::newRow("blank name asks nothing") << QStringLiteral("   ") << ScriptedReply::json({{"success", true}, {"is_live", true}})
                                                 << check("{'stream': {'is_live': true}}") << false << 0;
    }

    void isUserLive()
    {
        QFETCH(QString, name);
        QFETCH(ScriptedReply, mobileReply);
        QFETCH(ScriptedReply, check);
        QFETCH(bool, live);
        QFETCH(int, checks);
        mobile(QStringLiteral("stream"), mobileReply);
        siteService().on("GET", "/api/streams.php", check);

        QCOMPARE(runSync(service().isUserLive(name)), live);

        QCOMPARE(siteService().requestsTo(QStringLiteral("/api/streams.php")).size(), checks);
        if (name.trimmed().isEmpty())
            QVERIFY(siteService().requests().isEmpty());
        else
            QCOMPARE(mobileCalls(QStringLiteral("stream")).first().queryValue("username"), name.trimmed());
    }

    void resolveLiveStreamId_data()
    {
        QTest::addColumn<QJsonObject>("mobileReply");
        QTest::addColumn<QJsonObject>("check");
        QTest::addColumn<qint64>("id");
        // The 77 comes from liveReply(). The check would give 5, so this row fails if the order of
        // the two sources is swapped.
        QTest::newRow("from the details") << liveReply(QStringLiteral("a")) << testJson("{'stream': {'id': 5}}") << qint64(77);
        // An id of 0 means that there is none, so the check is asked next. JSON numbers have no
        // separate integer type, and 42.0 is read as 42.
        QTest::newRow("from the check") << testJson("{'success': true, 'stream': {'id': 0}}") << testJson("{'stream': {'id': 42.0}}")
                                        << qint64(42);
        QTest::newRow("none") << testJson("{'success': true}") << testJson("{'stream': null}") << qint64(0);
        // A digit in quotes is not converted. As with no id at all, the result is 0.
        QTest::newRow("check id not a number") << testJson("{'success': true}") << testJson("{'stream': {'id': '9'}}") << qint64(0);
    }

    void resolveLiveStreamId()
    {
        QFETCH(QJsonObject, mobileReply);
        QFETCH(QJsonObject, check);
        QFETCH(qint64, id);
        mobile(QStringLiteral("stream"), ScriptedReply::json(mobileReply));
        siteService().on("GET", "/api/streams.php", ScriptedReply::json(check));
        QCOMPARE(runSync(service().resolveLiveStreamId(QStringLiteral("a"))), id);
    }

    void sortStreams_data()
    {
        QTest::addColumn<StreamSortMode>("mode");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::addColumn<QString>("text");
        QTest::newRow("high") << StreamSortMode::high << QList<qint64>{20, 5, 1} << QStringLiteral("StreamSortMode.high");
        QTest::newRow("low") << StreamSortMode::low << QList<qint64>{1, 5, 20} << QStringLiteral("StreamSortMode.low");
        // The empty list marks a mode without a fixed order; sortStreams() then compares only
        // which counts are present.
        QTest::newRow("random") << StreamSortMode::random << QList<qint64>() << QStringLiteral("StreamSortMode.random");
    }

    void sortStreams()
    {
        QFETCH(StreamSortMode, mode);
        QFETCH(QList<qint64>, expected);
        QFETCH(QString, text);
        QList<StreamPreview> list;
        // 5, 20, 1 is neither rising nor falling, so a sort that did nothing would fail both
        // ordered modes.
        for (const qint64 n : {5, 20, 1})
            list << StreamPreview({.username = QString::number(n), .viewerCount = n});
        const QList<StreamPreview> sorted = StreamsService::sortStreams(list, mode);
        QList<qint64> counts;
        for (const StreamPreview &p : sorted)
            counts << p.viewerCount();
        if (expected.isEmpty()) {
            // For the random mode the result is sorted here, which shows that no stream was lost
            // or doubled without depending on the order.
            std::sort(counts.begin(), counts.end());
            expected = {1, 5, 20};
        }
        QCOMPARE(counts, expected);
        QCOMPARE(list.first().viewerCount(), 5); // the input is left alone
        QCOMPARE(toString(mode), text);
    }

    // ---- prefetch store -----------------------------------------------------------------------

    void prefetchThenTake_data()
    {
        QTest::addColumn<QString>("prefetched");
        QTest::addColumn<QString>("taken");
        // Both rows must meet under the key foo: the store trims names and lowers their case, both
        // when storing and when taking.
        QTest::newRow("padded capitals, then lower case") << QStringLiteral(" FOO ") << QStringLiteral("foo");
        QTest::newRow("lower case, then padded") << QStringLiteral("foo") << QStringLiteral(" Foo ");
    }

    void prefetchThenTake()
    {
        QFETCH(QString, prefetched);
        QFETCH(QString, taken);
        mobile(QStringLiteral("stream"), ScriptedReply::json(liveReply(QStringLiteral("foo"))));
        wrapEverything();

        service().prefetchStream(prefetched);
        // The key is there at once, before the site has answered, because the entry holds the
        // pending details.
        QCOMPARE(StreamsService::prefetchedKeys(), QStringList{"foo"});
        runSync(StreamsService::prefetchSettled(QStringLiteral("foo")));
        QCOMPARE(StreamsService::prefetchedKeys(), QStringList{"foo"}); // live with a playlist: kept
        // 44 s is within the entry's 45 s, so the take below must use it without a new request.
        m_now += 44s;
        const StreamDetail detail = runSync(service().takePrefetchedOrFetch(taken));

        QCOMPARE(mobileCalls(QStringLiteral("stream")).size(), 1);
        // The request goes out under the trimmed, lowered key and not the name as typed, so FOO in
        // blanks is asked for as foo.
        QCOMPARE(mobileCalls(QStringLiteral("stream")).first().queryValue("username"), QStringLiteral("foo"));
        QCOMPARE(detail.preview().username(), QStringLiteral("foo"));
        QVERIFY(detail.isLive());
        QVERIFY(StreamsService::prefetchedKeys().isEmpty()); // taken out
    }

    void entriesLiveFortyFiveSeconds()
    {
        mobile(QStringLiteral("stream"), ScriptedReply::json(liveReply(QStringLiteral("foo"))));
        wrapEverything();
        auto streamCalls = [this] { return mobileCalls(QStringLiteral("stream")).size(); };

        service().prefetchStream(QStringLiteral("foo"));
        runSync(StreamsService::prefetchSettled(QStringLiteral("foo")));
        m_now += 45s; // exactly 45 s is still fresh
        StreamsService other(client()); // every instance shares the store
        other.prefetchStream(QStringLiteral("Foo"));
        runSync(StreamsService::prefetchSettled(QStringLiteral("foo")));
        QCOMPARE(streamCalls(), 1);

        // Now 46 s after the first prefetch. The one at 45 s found a fresh entry and did not
        // restart its time, or this one would not lead to a second request.
        m_now += 1s;
        service().prefetchStream(QStringLiteral("foo"));
        runSync(StreamsService::prefetchSettled(QStringLiteral("foo")));
        QCOMPARE(streamCalls(), 2);

        // A take after the entry's time drops it and asks again.
        m_now += 46s;
        runSync(service().takePrefetchedOrFetch(QStringLiteral("foo")));
        QCOMPARE(streamCalls(), 3);
        // What a take fetches by itself goes to its caller only and is not put into the store.
        QVERIFY(StreamsService::prefetchedKeys().isEmpty());
    }

    void storeHoldsSixteen()
    {
        // Answers with a playlist of the requested channel, so each one counts as playable and
        // stays in the store once it settles.
        mobile(QStringLiteral("stream"), [](const RecordedRequest &r) { return ScriptedReply::json(liveReply(r.queryValue("username"))); });
        wrapEverything();
        QStringList names;
        for (int i = 0; i < 17; ++i)
            names << QStringLiteral("ch%1").arg(i);

        for (int i = 0; i < 16; ++i)
            service().prefetchStream(names[i]);
        QCOMPARE(StreamsService::prefetchedKeys(), names.mid(0, 16));
        service().prefetchStream(names[16]);
        // The seventeenth entry pushes out the oldest, ch0, as soon as it is added. The keys are
        // listed oldest first.
        QCOMPARE(StreamsService::prefetchedKeys(), names.mid(1, 16));
        for (const QString &name : std::as_const(names))
            runSync(StreamsService::prefetchSettled(name));
        // The fetch for ch0 still finishes after its entry was pushed out, and its result must not
        // bring the entry back.
        QCOMPARE(StreamsService::prefetchedKeys(), names.mid(1, 16));

        // A full store gives up its oldest entry even when an expired one is renewed.
        m_now += 46s;
        service().prefetchStream(names[5]);
        // The store held ch1 to ch16. Renewing ch5 first drops ch1 because the store is full, then
        // reuses the place of ch5, so 15 keys remain, ch2 to ch16.
        QCOMPARE(StreamsService::prefetchedKeys(), names.mid(2, 15));
        runSync(StreamsService::prefetchSettled(names[5]));
        // 17 first fetches and one renewal.
        QCOMPARE(mobileCalls(QStringLiteral("stream")).size(), 18);

        // Below the limit, an expired entry is renewed where it stands.
        StreamsService::clearPrefetchStore();
        const QStringList few{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        for (const QString &name : few)
            service().prefetchStream(name);
        for (const QString &name : few)
            runSync(StreamsService::prefetchSettled(name));
        m_now += 46s;
        service().prefetchStream(QStringLiteral("b"));
        // The renewed b keeps its place in the middle instead of moving to the end, so renewal
        // does not make an entry younger when the oldest is sought.
        QCOMPARE(StreamsService::prefetchedKeys(), few);
        runSync(StreamsService::prefetchSettled(QStringLiteral("b")));
        QCOMPARE(StreamsService::prefetchedKeys(), few);
        // The 18 from before, three for the short list and one for renewing b.
        QCOMPARE(mobileCalls(QStringLiteral("stream")).size(), 22);
    }

    void unplayableDetailsAreNotKept_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("pageFails");
        QTest::newRow("offline") << testJson("{'success': true, 'is_live': false, 'hls_url': ''}") << false;
        // A playlist alone is not enough to be kept, and neither is being live without one, as the
        // next row shows: the store wants both.
        QTest::newRow("offline with a playlist") << testJson("{'success': true, 'is_live': false, 'hls_url': 'https://cdn/x.m3u8'}") << false;
        QTest::newRow("live without playlist") << testJson("{'success': true, 'is_live': true, 'hls_url': ' '}") << false;
        // The refusal leads to the channel page, which is scripted to fail with 503, so the
        // prefetch ends in an error rather than in unusable details.
        QTest::newRow("failed") << testJson("{'success': false}") << true;
    }

    void unplayableDetailsAreNotKept()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(bool, pageFails);
        mobile(QStringLiteral("stream"), ScriptedReply::json(reply));
        if (pageFails)
            siteService().on("GET", "/foo/live", ScriptedReply::text("down", 503, "text/plain"));

        service().prefetchStream(QStringLiteral("foo"));
        runSync(StreamsService::prefetchSettled(QStringLiteral("foo")));
        // The entry is dropped once the outcome is known, so an offline or failed answer does not
        // stand in the way of a later try.
        QVERIFY(StreamsService::prefetchedKeys().isEmpty());

        mobile(QStringLiteral("stream"), ScriptedReply::json(liveReply(QStringLiteral("foo"))));
        runSync(service().takePrefetchedOrFetch(QStringLiteral("foo")));
        // One request from the prefetch and one from the take, which found nothing stored. It
        // reads the new live reply scripted just above.
        QCOMPARE(mobileCalls(QStringLiteral("stream")).size(), 2);
    }

    void takesShareOneEntry()
    {
        mobile(QStringLiteral("stream"), ScriptedReply::json(liveReply(QStringLiteral("foo"))));
        wrapEverything();

        service().prefetchStream(QStringLiteral("foo"));
        // Both takes start before the prefetch is answered: the first gets the pending details.
        auto first = service().takePrefetchedOrFetch(QStringLiteral("foo"));
        // The first take has already removed the entry, so this one finds nothing under the same
        // key and sends its own request: two in all.
        auto second = service().takePrefetchedOrFetch(QStringLiteral("FOO"));
        QVERIFY(runSync(std::move(first)).isLive());
        QVERIFY(runSync(std::move(second)).isLive());
        QCOMPARE(mobileCalls(QStringLiteral("stream")).size(), 2);
        QVERIFY(StreamsService::prefetchedKeys().isEmpty());
    }

    void takeOfAFailingPrefetchFails()
    {
        // The mobile endpoint is not scripted and answers 404, so the prefetch goes on to this
        // page, and its 503 is the failure that counts.
        siteService().on("GET", "/foo/live", ScriptedReply::text("down", 503, "text/plain"));
        service().prefetchStream(QStringLiteral("foo"));
        service().prefetchStream(QStringLiteral("   ")); // nothing to prefetch
        QCOMPARE(StreamsService::prefetchedKeys(), QStringList{"foo"});
        // A prefetch fails quietly when nobody is waiting, but the caller of a take gets the error
        // itself. No entry is left behind, so a further call would start afresh.
        QVERIFY_THROWS_EXCEPTION(NetworkError, runSync(service().takePrefetchedOrFetch(QStringLiteral("foo"))));
        QVERIFY(StreamsService::prefetchedKeys().isEmpty());
    }
};

// Networking and coroutines need only the event loop of a QCoreApplication, so no GUI is started.
// The moc include below belongs to the Q_OBJECT class declared in this source file.
QTEST_GUILESS_MAIN(TestStreamsService)
#include "tst_streamsservice.moc"
