/*
 * Tests EmojiService against a scripted site: how it merges the public map, site list, GIF list
 * and streamer packs into its lists and one emoji map, and how it decides on GIF access. Each test
 * scripts the endpoints first, then builds the service on the fixture's client and runs its
 * coroutines to the end with runSync. The checks cover both the resulting lists and the recorded
 * requests, since several rules are about not asking twice. Failed and malformed answers are
 * expected to leave empty results, not errors.
 */
#include "chat/emojiservice.h"
#include "core/net/apiclient.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString emojis = QStringLiteral("/api/emojis.php");
const QString subs = QStringLiteral("/api/subscriptions.php");
const QString membership = QStringLiteral("/api/site-membership.php");

// Keeps the list's order, so comparing the result checks the order as well as the content.
QStringList names(const QList<EmojiInfo> &list)
{
    QStringList out;
    for (const EmojiInfo &e : list)
        out << e.name;
    return out;
}

// The extra fields go in first, so streamer_id and emojis replace any keys of the same name in
// them.
QJsonObject pack(qint64 streamer, const QJsonArray &rows, const QJsonObject &extra = {})
{
    QJsonObject p = extra;
    p.insert(QStringLiteral("streamer_id"), streamer);
    p.insert(QStringLiteral("emojis"), rows);
    return p;
}

QJsonObject row(const QString &name, const QString &url)
{
    return {{"name", name}, {"url", url}};
}

} // namespace

class TestEmojiService : public QObject
{
    Q_OBJECT
    std::unique_ptr<ServiceFixture> m_fx;

    // /api/emojis.php answering by its query: the public map, the site list and the GIF list.
    void serveEmojis(const QJsonObject &publicMap, const QJsonArray &site, const QJsonArray &gifs = {})
    {
        // The lists are captured by copy because the handler runs after this function has
        // returned.
        m_fx->site().on("GET", emojis, [=](const RecordedRequest &r) {
            if (r.queryValue("action") == "public_map")
                return ScriptedReply::json({{"emojis", publicMap}});
            if (r.queryValue("type") == "gif")
                return ScriptedReply::json({{"emojis", gifs}});
            return ScriptedReply::json({{"emojis", site}});
        });
    }

private Q_SLOTS:
    // A new fixture for each test starts the recorded requests at zero, which the exact request
    // counts below depend on.
    void init() { m_fx = std::make_unique<ServiceFixture>(); }
    void cleanup() { m_fx.reset(); }

    void catalogue()
    {
        // The map mixes usable and unusable entries: an address padded with spaces that must come
        // out trimmed, one marked as a GIF, one that is only spaces, and one that is a number
        // instead of an object.
        serveEmojis({{"wave", QJsonObject{{"url", " https://cdn.example/wave.png "}}},
                     {"dance", QJsonObject{{"url", "https://cdn.example/dance.gif"}, {"kind", "gif"}}},
                     {"blank", QJsonObject{{"url", "  "}}},
                     {"odd", 3}},
                    {QJsonObject{{"name", "spaced"}, {"url", ""}, {"filename", "my file.png"}},
                     QJsonObject{{"name", "wave"}}, // the public map's address
                     QJsonObject{{"name", "ghost"}}, // no address anywhere: left out
                     QJsonObject{{"name", " "}, {"url", "https://cdn.example/x.png"}},
                     QJsonObject{{"name", "heart"}, {"url", "https://cdn.example/heart.png"}}});
        EmojiService service(m_fx->client());
        QSignalSpy changed(&service, &EmojiService::changed);
        runSync(service.ensureLoaded());

        // Five rows go in and three come out, in the site's order. "ghost" has no address in
        // either source, and the last "wave.png"-style fallback does not apply to a row whose name
        // is blank.
        QCOMPARE(names(service.siteEmojis()), (QStringList{"spaced", "wave", "heart"}));
        // An empty url falls back to the filename under the site's upload folder, percent-encoded:
        // "my file.png" becomes "my%20file.png".
        QCOMPARE(service.siteEmojis().at(0).url, m_fx->siteUrl() + "/uploads/emojis/my%20file.png");
        QCOMPARE(service.siteEmojis().at(1).url, QStringLiteral("https://cdn.example/wave.png"));
        QCOMPARE(service.emojiMap().value("wave").url, QStringLiteral("https://cdn.example/wave.png"));
        QVERIFY(!service.emojiMap().contains("blank"));
        QVERIFY(!service.emojiMap().contains("ghost"));
        // A "gif" of the public map is a GIF before the GIF list is loaded.
        QCOMPARE(names(service.membershipGifs()), QStringList{"dance"});
        // A lower bound, so the service may signal once for the whole load or once for each part.
        QVERIFY(changed.count() >= 1);

        // The public map is requested first and the site list second; the indexes here rely on
        // that order.
        const RecordedRequest first = m_fx->site().requestsTo(emojis).first();
        QCOMPARE(first.queryValue("action"), QStringLiteral("public_map"));
        QCOMPARE(first.header("Accept"), QByteArray("application/json"));
        QVERIFY(!first.header("Origin").isEmpty());
        const RecordedRequest list = m_fx->site().requestsTo(emojis).at(1);
        // Compares the whole query, so an added or missing parameter fails too.
        QCOMPARE(list.query, (QueryParams{{"action", "list"}, {"type", "site"}, {"status", "approved"}}));

        // Loaded with a site list: no second round.
        runSync(service.ensureLoaded());
        QCOMPARE(m_fx->site().requestsTo(emojis).size(), 2);
    }

    void emptySiteListIsAskedAgain()
    {
        serveEmojis({}, {});
        EmojiService service(m_fx->client());
        runSync(service.ensureLoaded());
        runSync(service.ensureLoaded());
        // Two rounds of two requests, map and list: an empty site list does not count as a
        // finished catalogue, so the second call asks for both again.
        QCOMPARE(m_fx->site().requestsTo(emojis).size(), 4);
    }

    void failuresAreQuiet()
    {
        m_fx->site().on("GET", emojis, ScriptedReply::json({{"error", "down"}}, 503));
        EmojiService service(m_fx->client());
        runSync(service.ensureLoaded());
        // A 503 still ends the load, so loaded() means the attempt is over, not that there are
        // emoji.
        QVERIFY(service.loaded());
        QVERIFY(service.emojiMap().isEmpty());
    }

    void gifAccess_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("access");
        QTest::newRow("ultra in capitals") << 200 << QJsonObject{{"plan", "Ultra"}} << true;
        // The "plus" in plan would give access by itself; active_plan is looked at first and
        // "basic" does not.
        QTest::newRow("active_plan wins") << 200 << QJsonObject{{"active_plan", "basic"}, {"plan", "plus"}} << false;
        QTest::newRow("site_member_plan plus") << 200 << QJsonObject{{"site_member_plan", "plus"}} << true;
        QTest::newRow("no plan") << 200 << QJsonObject{} << false;
        // The body names a plan that would give access, so only the 401 status can turn this into
        // a no.
        QTest::newRow("signed out") << 401 << QJsonObject{{"plan", "plus"}} << false;
    }
    void gifAccess()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        QFETCH(bool, access);
        m_fx->site().on("GET", membership, ScriptedReply::json(reply, status));
        EmojiService service(m_fx->client());
        runSync(service.resolveGifAccess(false));
        // Compared as an optional, so an access that was never resolved fails even where false is
        // expected.
        QCOMPARE(service.gifAccess(), std::optional<bool>(access));
        QCOMPARE(m_fx->site().requestsTo(membership).first().queryValue("action"), QStringLiteral("status"));
    }

    void gifAccessIsAskedOnceAndAdminsAlwaysHaveIt()
    {
        m_fx->site().on("GET", membership, ScriptedReply::json({{"plan", "none"}}));
        serveEmojis({}, {}, {row("cat", "https://cdn.example/cat.gif")});
        EmojiService service(m_fx->client());
        // Loading the GIFs resolves the access itself, and the next call reuses that answer, which
        // is why one membership request is expected.
        runSync(service.loadMembershipGifs(false));
        runSync(service.resolveGifAccess(false));
        QCOMPARE(m_fx->site().requestsTo(membership).size(), 1);
        QCOMPARE(service.gifAccess(), std::optional<bool>(false));
        // Without access the GIF list is not even requested.
        QVERIFY(m_fx->site().requestsTo(emojis).isEmpty());

        // Passing true overrides the stored false, although the site still answers "none", and the
        // GIFs are now fetched.
        runSync(service.loadMembershipGifs(true));
        QCOMPARE(service.gifAccess(), std::optional<bool>(true));
        QCOMPARE(names(service.membershipGifs()), QStringList{"cat"});
        QVERIFY(service.emojiMap().contains("cat"));
        // Once per service.
        runSync(service.loadMembershipGifs(true));
        QCOMPARE(m_fx->site().requestsTo(emojis).size(), 1);
    }

    void packs()
    {
        m_fx->site().on("GET", subs, ScriptedReply::json({{"packs", QJsonArray{
                                                                        pack(3, {row("a3", "https://cdn.example/a3.png")}, {{"username", "sara"}, {"display_name", "  "}}),
                                                                        pack(7, {row("a7", "https://cdn.example/a7.png")}, {{"display_name", " Nika "}, {"is_own", true}}),
                                                                        pack(5, {row("nourl", "")}), // no emoji with an address: left out
                                                                        QJsonObject{{"streamer_id", 9}, {"items", QJsonArray{row("a9", "https://cdn.example/a9.png")}}},
                                                                        pack(11, {row("a11", "https://cdn.example/a11.png")}, {{"avatar_url", " https://cdn.example/av.png "}}),
                                                                    }}}));
        EmojiService service(m_fx->client());
        runSync(service.loadAllowedStreamerEmojis(7));
        const QList<StreamerEmojiPack> packs = service.streamerPacks();
        QList<qint64> order;
        for (const StreamerEmojiPack &p : packs)
            order << p.streamerId;
        // The site sends 3, 7, 5, 9, 11. Pack 7, which matches the argument and is marked is_own,
        // moves to the front, 5 drops out, and the others keep their order. Pack 9 shows that
        // "items" is read where "emojis" is absent.
        QCOMPARE(order, (QList<qint64>{7, 3, 9, 11}));
        QCOMPARE(packs.at(0).name(), QStringLiteral("Nika"));
        QVERIFY(packs.at(0).isOwn);
        // The display name is only spaces, so the username is used instead.
        QCOMPARE(packs.at(1).name(), QStringLiteral("sara"));
        QVERIFY(!packs.at(1).avatarUrl.has_value());
        QCOMPARE(packs.at(3).avatarUrl, std::optional<QString>(QStringLiteral("https://cdn.example/av.png")));
        QVERIFY(service.emojiMap().contains("a9"));
        QCOMPARE(m_fx->site().requestsTo(subs).first().queryValue("action"), QStringLiteral("sub_emoji_packs"));
    }

    void packsSignedOutOrMalformedLeaveNone_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("reply");
        // The body holds a valid pack, so the status alone must empty the list.
        QTest::newRow("401") << 401 << QJsonObject{{"packs", QJsonArray{pack(3, {row("a", "https://c.example/a.png")})}}};
        QTest::newRow("packs not a list") << 200 << QJsonObject{{"packs", "none"}};
        QTest::newRow("streamer id a text") << 200 << QJsonObject{{"packs", QJsonArray{QJsonObject{{"streamer_id", "x"}, {"emojis", QJsonArray{row("a", "https://c.example/a.png")}}}}}};
    }
    void packsSignedOutOrMalformedLeaveNone()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        // A good load comes first, so the empty list at the end proves that the old pack was
        // removed and not merely that none was added.
        m_fx->site().on("GET", subs, ScriptedReply::json({{"packs", QJsonArray{pack(3, {row("old", "https://c.example/o.png")})}}}));
        EmojiService service(m_fx->client());
        runSync(service.loadAllowedStreamerEmojis(3));
        QCOMPARE(service.streamerPacks().size(), 1);
        m_fx->site().on("GET", subs, ScriptedReply::json(reply, status));
        runSync(service.loadAllowedStreamerEmojis(3));
        QVERIFY(service.streamerPacks().isEmpty());
    }

    // Two loads in flight at once: the packs are there once, from the later answer.
    void overlappingPackLoadsGiveOneCopy()
    {
        // Held answers keep both requests open until the test releases them.
        m_fx->site().on("GET", subs, ScriptedReply::held(ScriptedReply::json({{"packs", QJsonArray{pack(3, {row("a", "https://c.example/a.png")})}}})));
        EmojiService service(m_fx->client());
        // Both tasks start before either is awaited, so the second load begins while the first has
        // no answer yet.
        QCoro::Task<> first = service.loadAllowedStreamerEmojis(3);
        QCoro::Task<> second = service.loadAllowedStreamerEmojis(3);
        QTRY_COMPARE(m_fx->site().heldRequests().size(), 2);
        // The second request is answered before the first, so the answers arrive out of order.
        QVERIFY(m_fx->site().release(1));
        QVERIFY(m_fx->site().release(0));
        runSync(std::move(first));
        runSync(std::move(second));
        QCOMPARE(service.streamerPacks().size(), 1);
    }

    // The public map arriving after the packs keeps the packs' emoji drawable.
    void publicMapKeepsPackEmoji()
    {
        m_fx->site().on("GET", subs, ScriptedReply::json({{"packs", QJsonArray{pack(3, {row("sub1", "https://c.example/s.png")})}}}));
        serveEmojis({{"wave", QJsonObject{{"url", "https://cdn.example/wave.png"}}}}, {});
        EmojiService service(m_fx->client());
        // The packs must load first here: the test is about the later map load adding to the emoji
        // map instead of replacing what the packs put there.
        runSync(service.loadAllowedStreamerEmojis(3));
        runSync(service.ensureLoaded());
        QVERIFY(service.emojiMap().contains("sub1"));
        QVERIFY(service.emojiMap().contains("wave"));
    }
};

// Runs on a QCoreApplication: the service needs an event loop but no display.
QTEST_GUILESS_MAIN(TestEmojiService)
#include "tst_emojiservice.moc"
