/*
 * Runs the clips service against a scripted fake site and checks both what it sends and how it
 * reads the replies. A test usually registers a reply for the clips path, drives the service's
 * coroutine to its end with runSync, then inspects the requests the fake site recorded. Table
 * tests share one pattern: an empty error column means the call must succeed, and a filled one
 * means it must raise an ApiException with that text. Fixture and service are rebuilt around every
 * test, so token numbers and recorded requests start afresh. Tokens carry a prefix that shows
 * their source, "t" for the fixture's bootstrap and "s" for the site's page.
 */
#include "core/config/appconfig.h"
#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "discovery/clips/clipsservice.h"
#include "session/authservice.h"
#include "support/fakeservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"
#include "support/testjson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

namespace {

// Feed, single clip, comments and writes all go to this path and differ by their action, so one
// scripted GET or POST reply answers whichever of them a test calls.
const QString clips = QStringLiteral("/api/clips.php");

QJsonObject clipJson(qint64 id, const QString &user = QStringLiteral("mina"))
{
    return {{"id", id}, {"playback_url", QStringLiteral("http://v/%1.m3u8").arg(id)}, {"channel_username", user}};
}

// The form fields of a recorded write, decoded.
QString formValue(const RecordedRequest &r, const QString &key)
{
    // FullyDecoded turns escapes such as %26 back into "&". QUrlQuery leaves a plus sign alone, so
    // a space sent as "+" would not compare equal to a space.
    return QUrlQuery(QString::fromUtf8(r.body)).queryItemValue(key, QUrl::FullyDecoded);
}

// Runs the task to its end and hands back the ApiException it raised, by value because the caught
// object dies with the handler. Any other exception passes through to the test.
template<typename T>
ApiException apiFailure(QCoro::Task<T> task)
{
    try {
        runSync(std::move(task));
    } catch (const ApiException &e) {
        return e;
    }
    // Reached when the call succeeded although a failure was expected. There is no exception to
    // return, so the whole test program ends here instead of one row failing.
    qFatal("no ApiException raised");
}

} // namespace

class TestClipsService : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    // Built on the fixture's client, so it is declared after the fixture and is destroyed before
    // it.
    std::unique_ptr<ClipsService> m_service;

    FakeService &site() { return m_fx->site(); }
    ClipsService &service() { return *m_service; }
    QList<RecordedRequest> calls(const QString &action) const { return m_fx->callsTo(clips, action); }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each row of a table. That is why
    // every row can expect its first token to be number 1.
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_fx->freshTokenPerBootstrap();
        // Serves a page with the token inside a script, and every load issues the next number:
        // "s1", then "s2". The fixture is looked up when the request arrives.
        site().on("GET", "/browse", [this](const RecordedRequest &) {
            return ScriptedReply::text(QStringLiteral("<script>window.app = { csrfToken: \"s%1\" };</script>")
                                           .arg(m_fx->issueToken())
                                           .toUtf8(),
                                       200, "text/html");
        });
        m_service = std::make_unique<ClipsService>(m_fx->client(), std::make_shared<AuthService>(m_fx->client()));
    }
    void cleanup()
    {
        // The service goes first because its client comes from the fixture.
        m_service.reset();
        m_fx.reset();
    }

    // ---- readers ------------------------------------------------------------------------------

    void clipReader_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("displayName");
        // SITE in this column stands for the configured site address, which the test puts in
        // before comparing.
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<bool>("liked");
        QTest::addColumn<qint64>("likes");

        // The count 4.9 must become 4: the fraction is cut off, not rounded up to 5.
        QTest::newRow("all given, trimmed") << QByteArray("{'id': 3, 'channel_username': ' mina ', 'channel_display_name': ' Mina ', "
                                                          "'channel_avatar': 'https://cdn/a.png', 'liked': true, 'like_count': 4.9}")
                                            << "Mina"
                                            << "https://cdn/a.png" << true << qint64(4);
        // The name is trimmed before it is tested for emptiness, so three spaces count as no name
        // and the username is used.
        QTest::newRow("blank display name falls back") << QByteArray("{'channel_username': 'mina', 'channel_display_name': '   '}")
                                                       << "mina"
                                                       << "" << false << qint64(0);
        QTest::newRow("bare avatar gets the site") << QByteArray("{'channel_avatar': 'm.png'}") << ""
                                                   << "SITE/uploads/avatars/m.png"
                                                   << false << qint64(0);
        // Looking only for a leading "http" would take this file name for a full address and leave
        // it without the site in front.
        QTest::newRow("a name starting with http is a name") << QByteArray("{'channel_avatar': 'httpfoo.png'}") << ""
                                                             << "SITE/uploads/avatars/httpfoo.png" << false << qint64(0);
        // An unescaped "?" would start a query and cut the file name short, so it becomes %3F and
        // the space %20.
        QTest::newRow("a name is encoded as a path") << QByteArray("{'channel_avatar': 'my pic?.png'}") << ""
                                                     << "SITE/uploads/avatars/my%20pic%3F.png" << false << qint64(0);
        // Put behind /uploads/avatars/, this name would resolve to /logout on the site. It must
        // give no avatar at all.
        QTest::newRow("a name that climbs out is none") << QByteArray("{'channel_avatar': '../../logout'}") << ""
                                                        << ""
                                                        << false << qint64(0);
        // Only a JSON true counts as liked; the number 1 does not.
        QTest::newRow("empty avatar is none") << QByteArray("{'channel_avatar': '  ', 'liked': 1}") << ""
                                              << "" << false << qint64(0);
        // A null count reads as 0 and text in liked reads as false. Neither throws, unlike the
        // wrong kinds in the next table.
        QTest::newRow("liked as text is not liked") << QByteArray("{'liked': 'true', 'like_count': null}") << ""
                                                    << "" << false << qint64(0);
    }
    void clipReader()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, displayName);
        QFETCH(QString, avatar);
        QFETCH(bool, liked);
        QFETCH(qint64, likes);
        const ClipItem clip = ClipItem::fromJson(testJson(json));
        QCOMPARE(clip.channelDisplayName(), displayName);
        avatar.replace(QLatin1String("SITE"), AppConfig::siteUrl());
        QCOMPARE(clip.channelAvatarText(), avatar);
        // The optional address must be empty exactly when its text is empty.
        QCOMPARE(clip.channelAvatar().has_value(), !avatar.isEmpty());
        QCOMPARE(clip.liked(), liked);
        QCOMPARE(clip.likeCount(), likes);
    }

    // A value of the wrong JSON kind is refused, not converted: the text '3' is no id even though
    // it looks like a number. The comment column picks which reader gets the JSON.
    void readersRefuseWrongKinds_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("comment");
        QTest::newRow("clip id as text") << QByteArray("{'id': '3'}") << false;
        QTest::newRow("clip title as number") << QByteArray("{'title': 5}") << false;
        QTest::newRow("comment user_id as text") << QByteArray("{'user_id': 'x'}") << true;
        QTest::newRow("comment username as number") << QByteArray("{'username': 4}") << true;
    }
    void readersRefuseWrongKinds()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, comment);
        // The casts to void give both branches one type, since a clip and a comment could not
        // share a conditional expression.
        QVERIFY_THROWS_EXCEPTION(JsonReader::TypeError,
                                 comment ? (void)ClipComment::fromJson(testJson(json)) : (void)ClipItem::fromJson(testJson(json)));
    }

    // The blank display name falls back to the trimmed username. An object in created_at must not
    // make the reader throw.
    void commentReader()
    {
        const ClipComment c = ClipComment::fromJson(
            testJson("{'id': 1, 'username': ' ali ', 'display_name': ' ', 'message': ' hi ', 'avatar_url': 'a.png', 'created_at': {'x': 1}}"));
        QCOMPARE(c.displayName(), QStringLiteral("ali"));
        QCOMPARE(c.message(), QStringLiteral("hi"));
        // Used as given: no site in front.
        QCOMPARE(c.avatarUrlText(), QStringLiteral("a.png"));
    }

    // Fields left out of the braces keep their old values: likes go from 2 to 3 while the comment
    // count stays 1.
    void copyWithKeepsTheRest()
    {
        const ClipItem clip = ClipItem::fromJson(testJson("{'id': 9, 'title': 'T', 'like_count': 2, 'comment_count': 1}"));
        const ClipItem copy = clip.copyWith({.likeCount = 3, .liked = true});
        QCOMPARE(copy.likeCount(), 3);
        QVERIFY(copy.liked());
        QCOMPARE(copy.commentCount(), 1);
        QCOMPARE(copy.title(), QStringLiteral("T"));
        QCOMPARE(clip.shareUrl(), AppConfig::siteUrl() + "/clip/9");
    }

    // ---- feed ---------------------------------------------------------------------------------

    void feedRequest()
    {
        // This reply has no success field and the feed still accepts it. Comments are stricter and
        // treat the same gap as a refusal.
        site().on("GET", clips, ScriptedReply::json({{"clips", QJsonArray{clipJson(1), clipJson(2)}}}));
        // The call passes a single number, yet the query must carry both a limit and an offset.
        const QList<ClipItem> page = runSync(service().fetchFeed(10, QStringLiteral("views_desc")));
        QCOMPARE(page.size(), 2);
        const RecordedRequest r = site().last();
        QCOMPARE(r.queryValue("action"), QStringLiteral("list"));
        QCOMPARE(r.queryValue("limit"), QStringLiteral("10"));
        QCOMPARE(r.queryValue("offset"), QStringLiteral("10"));
        QCOMPARE(r.queryValue("sort"), QStringLiteral("views_desc"));
        QCOMPARE(r.header("Referer"), (AppConfig::siteUrl() + "/clips").toUtf8());
        QCOMPARE(r.header("Origin"), AppConfig::siteUrl().toUtf8());
        QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        // Compares the prefix only, so the part after the slash may change freely.
        QVERIFY(r.header("X-ZV-App").startsWith("zelvane-qt/"));
    }

    void feedReplies_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("error");
        // Holds -1 when the exception must carry no status at all, as for a refusal that is stated
        // only in the body.
        QTest::addColumn<int>("status");

        QJsonObject noUrl = clipJson(4);
        noUrl.remove("playback_url");
        QJsonObject noUser = clipJson(5);
        noUser.remove("channel_username");
        // Of five entries only clip 6 survives: the others have id 0, no playback URL, no
        // username, or are a bare number. None of them spoils the page.
        QTest::newRow("incomplete clips left out")
            << ScriptedReply::json({{"success", true}, {"clips", QJsonArray{clipJson(0), noUrl, noUser, 7, clipJson(6)}}})
            << QList<qint64>{6} << QString() << 0;
        QTest::newRow("clips not a list") << ScriptedReply::json({{"success", true}, {"clips", "x"}}) << QList<qint64>{} << QString() << 0;
        // For the feed, a reply that is no object means an empty page. fetchClip treats the same
        // kind of reply as an error.
        QTest::newRow("not an object") << ScriptedReply::text("[1]", 200, "application/json") << QList<qint64>{} << QString() << 0;
        // The status wins over the body: even success with a usable clip must raise the error.
        QTest::newRow("403 whatever the body")
            << ScriptedReply::json({{"success", true}, {"clips", QJsonArray{clipJson(1)}}}, 403) << QList<qint64>{}
            << "Clips unavailable" << 403;
        QTest::newRow("refused without error") << ScriptedReply::json({{"success", false}}) << QList<qint64>{} << "Could not load clips" << -1;
        QTest::newRow("refused with error") << ScriptedReply::json({{"success", false}, {"error", "Nope"}}) << QList<qint64>{} << "Nope" << -1;
    }
    void feedReplies()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QList<qint64>, ids);
        QFETCH(QString, error);
        QFETCH(int, status);
        site().on("GET", clips, reply);
        if (!error.isEmpty()) {
            const ApiException e = apiFailure(service().fetchFeed(0, QStringLiteral("random")));
            QCOMPARE(e.error(), error);
            QCOMPARE(e.status().value_or(-1), status);
            return;
        }
        QList<qint64> got;
        for (const ClipItem &c : runSync(service().fetchFeed(0, QStringLiteral("random"))))
            got << c.id();
        QCOMPARE(got, ids);
    }

    // A missing field drops one clip, but a field of the wrong kind fails the whole page, here
    // although clip 1 is sound.
    void malformedClipFailsThePage()
    {
        QJsonObject bad = clipJson(2);
        bad.insert("view_count", "many");
        site().on("GET", clips, ScriptedReply::json({{"clips", QJsonArray{clipJson(1), bad}}}));
        QVERIFY_THROWS_EXCEPTION(JsonReader::TypeError, runSync(service().fetchFeed(0, QStringLiteral("random"))));
    }

    void recordView()
    {
        site().on("GET", clips, ScriptedReply::json({}, 500));
        runSync(service().recordView(0));
        // Counts requests to every path, so id 0 must not cause any traffic.
        QCOMPARE(site().requests().size(), 0);
        runSync(service().recordView(12)); // a 500 is swallowed
        QCOMPARE(calls("get").size(), 1);
        QCOMPARE(calls("get").first().queryValue("id"), QStringLiteral("12"));
    }

    // One clip for its own page: the clip asked for, or none, or the service's refusal.
    void fetchClip_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        // The id expected back, where 0 means the call must return no clip.
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("error");

        QJsonObject noUrl = clipJson(8);
        noUrl.remove("playback_url");
        QTest::newRow("the clip") << ScriptedReply::json({{"success", true}, {"clip", clipJson(8)}}) << qint64(8) << QString();
        // The test asks for clip 8, so a reply holding clip 9 counts as no clip.
        QTest::newRow("another id") << ScriptedReply::json({{"success", true}, {"clip", clipJson(9)}}) << qint64(0) << QString();
        QTest::newRow("cannot play") << ScriptedReply::json({{"success", true}, {"clip", noUrl}}) << qint64(0) << QString();
        QTest::newRow("no clip") << ScriptedReply::json({{"success", true}, {"clip", 8}}) << qint64(0) << QString();
        // A 404 means there is no such clip and is not raised, even though the body carries an
        // error text. The same body shape without the 404 raises its text, as the next row shows.
        QTest::newRow("not found") << ScriptedReply::json({{"success", false}, {"error", "Clip not found"}}, 404) << qint64(0) << QString();
        QTest::newRow("refused") << ScriptedReply::json({{"success", false}, {"error", "Nope"}}) << qint64(0) << "Nope";
        QTest::newRow("403") << ScriptedReply::json({{"success", true}, {"clip", clipJson(8)}}, 403) << qint64(0) << "Clips unavailable";
        QTest::newRow("not an object") << ScriptedReply::text("[]", 200, "application/json") << qint64(0) << "Could not load clips";
    }
    void fetchClip()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(qint64, id);
        QFETCH(QString, error);
        site().on("GET", clips, reply);
        if (!error.isEmpty()) {
            QCOMPARE(apiFailure(service().fetchClip(8)).error(), error);
            return;
        }
        const std::optional<ClipItem> clip = runSync(service().fetchClip(8));
        QCOMPARE(clip ? clip->id() : 0, id);
        QCOMPARE(calls("get").size(), 1);
        QCOMPARE(calls("get").first().queryValue("id"), QStringLiteral("8"));
        QVERIFY(!runSync(service().fetchClip(0)));
        QCOMPARE(calls("get").size(), 1); // nothing sent for no id
    }

    // ---- writes -------------------------------------------------------------------------------

    void likeRetriesOnceWhenTheTokenIsBlamed_data()
    {
        QTest::addColumn<QString>("firstError");
        QTest::addColumn<int>("posts");
        // The repeat depends on the error text naming the token, in upper or lower case. The row
        // after it has the same 403 status but other text, and must be sent once.
        QTest::newRow("token blamed, any case") << "Invalid TOKEN" << 2;
        QTest::newRow("other error not repeated") << "Slow down" << 1;
    }
    void likeRetriesOnceWhenTheTokenIsBlamed()
    {
        QFETCH(QString, firstError);
        QFETCH(int, posts);
        int n = 0;
        // The handler refers to this function's locals, so no clips POST may run after the
        // function returns. It refuses only the first POST, so a repeat succeeds.
        site().on("POST", clips, [&](const RecordedRequest &) {
            if (++n == 1)
                return ScriptedReply::json({{"success", false}, {"error", firstError}}, 403);
            return ScriptedReply::json({{"success", true}, {"liked", true}, {"like_count", 8}});
        });
        if (posts == 1) {
            const ApiException e = apiFailure(service().toggleLike(5));
            QCOMPARE(e.error(), firstError);
            QCOMPARE(e.status(), 403);
        } else {
            const ClipLikeResult r = runSync(service().toggleLike(5));
            QVERIFY(r.liked);
            QCOMPARE(r.likeCount, 8);
        }
        const QList<RecordedRequest> sent = calls("like");
        QCOMPARE(sent.size(), posts);
        for (int i = 0; i < sent.size(); ++i) {
            // The first POST must carry "t1" and the repeat "t2", with the same token in the
            // header and in both form fields. Reusing the refused token would fail here.
            const QString token = QStringLiteral("t%1").arg(i + 1); // a fresh token every time
            QCOMPARE(sent[i].header("X-CSRF-Token"), token.toUtf8());
            QCOMPARE(sent[i].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
            QCOMPARE(formValue(sent[i], "csrf_token"), token);
            QCOMPARE(formValue(sent[i], "zelvane_csrf"), token);
            QCOMPARE(formValue(sent[i], "clip_id"), QStringLiteral("5"));
        }
    }

    void comments()
    {
        // The bare 3 is no comment and is skipped, which leaves one.
        site().on("GET", clips, ScriptedReply::json(testJson("{'success': true, 'comments': [{'username': 'a', 'message': 'x'}, 3]}")));
        QCOMPARE(runSync(service().fetchComments(4)).size(), 1);
        QCOMPARE(site().last().queryValue("clip_id"), QStringLiteral("4"));
        // Registering the same method and path again replaces the earlier reply. The list is
        // present here, but without success the call must fail.
        site().on("GET", clips, ScriptedReply::json({{"comments", QJsonArray()}}));
        QCOMPARE(apiFailure(service().fetchComments(4)).error(), QStringLiteral("Could not load comments"));
    }

    void postComment_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("hasComment");
        QTest::addColumn<QString>("error");
        QTest::newRow("stored and handed back")
            << ScriptedReply::json(testJson("{'success': true, 'comment': {'username': 'me', 'message': 'a + b & c'}}")) << true << QString();
        // A comment that was stored but not handed back is an empty result, not an error.
        QTest::newRow("stored, nothing back") << ScriptedReply::json({{"success", true}}) << false << QString();
        QTest::newRow("not JSON") << ScriptedReply::text("oops", 400) << false << "Comment failed";
    }
    void postComment()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, hasComment);
        QFETCH(QString, error);
        site().on("POST", clips, reply);
        // An unescaped "&" would end the form field early and leave only "a + b " as the message,
        // so this text shows whether the service escapes it.
        const QString text = QStringLiteral("a + b & c");
        if (!error.isEmpty()) {
            const ApiException e = apiFailure(service().postComment(2, text));
            QCOMPARE(e.error(), error);
            QCOMPARE(e.status(), 400);
        } else {
            QCOMPARE(runSync(service().postComment(2, text)).has_value(), hasComment);
        }
        QCOMPARE(formValue(calls("comment").first(), "message"), text);
    }

    void createClip_data()
    {
        QTest::addColumn<QList<ScriptedReply>>("replies");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("posts");
        QTest::newRow("queued") << QList<ScriptedReply>{ScriptedReply::json({{"success", true}, {"clip_id", 57}})} << QString() << 200 << 1;
        // Unlike a like, a clip request is repeated after a 403 whose body is empty and blames
        // nothing.
        QTest::newRow("403 then queued") << QList<ScriptedReply>{ScriptedReply::json({}, 403), ScriptedReply::json({{"success", true}, {"clip_id", 57}})}
                                         << QString() << 200 << 2;
        // After two refusals the second reply is the one reported, and its error_fa text is
        // preferred to error.
        QTest::newRow("403 twice: second reply, Persian first")
            << QList<ScriptedReply>{ScriptedReply::json({{"error", "first"}}, 403),
                                    ScriptedReply::json({{"error", "second"}, {"error_fa", "دوم"}}, 403)}
            << QStringLiteral("دوم") << 403 << 2;
        QTest::newRow("refused without text") << QList<ScriptedReply>{ScriptedReply::json({{"success", false}}, 400)} << "Clip request failed"
                                              << 400 << 1;
    }
    void createClip()
    {
        QFETCH(QList<ScriptedReply>, replies);
        QFETCH(QString, error);
        QFETCH(int, status);
        QFETCH(int, posts);
        int n = 0;
        // The index stops at the last reply: with two replies, calls get 0, 1, 1. An unwanted
        // extra POST is therefore answered and shows up in the count below, instead of reading
        // past the list.
        site().on("POST", clips, [&](const RecordedRequest &) { return replies.at(qMin(n++, int(replies.size()) - 1)); });
        if (error.isEmpty()) {
            // The result is the clip_id from the reply. The numbers are duration, end offset and
            // stream id in that order, as the form fields below confirm.
            QCOMPARE(runSync(service().createClip(30, 15, 77, QStringLiteral("My clip"))), 57);
        } else {
            const ApiException e = apiFailure(service().createClip(30, 15, 77, QStringLiteral("My clip")));
            QCOMPARE(e.error(), error);
            QCOMPARE(e.status(), status);
        }
        const QList<RecordedRequest> sent = calls("create");
        QCOMPARE(sent.size(), posts);
        // The token comes from the site's pages, a new one for the repeat.
        QCOMPARE(sent.last().header("X-CSRF-Token"), QStringLiteral("s%1").arg(posts).toUtf8());
        QCOMPARE(formValue(sent.last(), "stream_id"), QStringLiteral("77"));
        QCOMPARE(formValue(sent.last(), "duration"), QStringLiteral("30"));
        QCOMPARE(formValue(sent.last(), "end_offset"), QStringLiteral("15"));
        QCOMPARE(formValue(sent.last(), "title"), QStringLiteral("My clip"));
        // The mobile bootstrap must stay unused, which confirms that this write takes its token
        // from the page alone.
        QCOMPARE(m_fx->mobileCalls(QStringLiteral("bootstrap")).size(), 0);
    }
};

// Runs the tests under a QCoreApplication, so there is an event loop but no need for a display.
// The moc file is included because the Q_OBJECT class is defined in this source file, not in a
// header.
QTEST_GUILESS_MAIN(TestClipsService)
#include "tst_clipsservice.moc"
