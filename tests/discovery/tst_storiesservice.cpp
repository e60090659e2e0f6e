/*
 * Exercises the stories service against a scripted web site and the seen cache against a
 * preferences file in a temporary folder. A service test scripts the reply for the stories path,
 * runs the coroutine to its end with runSync, then checks the decoded value, the exception or the
 * last recorded request. Fixture, auth service and stories service are rebuilt around every test
 * row, with a bootstrap reply giving the token tok-1 that write requests must carry. The cache
 * tests script no reply; they move a captured millisecond clock by hand across the three-minute
 * lifetime.
 */
#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/settings/preferencekeys.h"
#include "core/storage/preferences.h"
#include "discovery/stories/storiesservice.h"
#include "discovery/stories/storyseencache.h"
#include "session/authservice.h"
#include "support/fakeservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"
#include "support/testjson.h"

#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Lets the tables write JSON with single quotes. Every apostrophe is replaced, so a text value
// must not contain one.
ScriptedReply jsonText(const QByteArray &json, int status = 200)
{
    QByteArray body = json;
    body.replace('\'', '"');
    return ScriptedReply::text(body, status, "application/json");
}

// Real encoder output, so the bytes decode as a picture; the cut-header row takes its first bytes
// from here.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray out;
    // The buffer writes straight into out, so out must be declared first and outlive it.
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

} // namespace

class TestStoriesService : public QObject
{
    Q_OBJECT

private:
    // Order matters: the auth service is built on the fixture's client, and the stories service on
    // both.
    std::unique_ptr<ServiceFixture> m_fx;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<StoriesService> m_service;
    // One folder serves the whole run, so files of earlier rows are still there. A test that
    // depends on a file's content has to write it first.
    QTemporaryDir m_dir;

    StoriesService &service() { return *m_service; }
    FakeService &site() { return m_fx->site(); }
    // Scripting the path again changes the answer to the following calls; likeAndComments relies
    // on that.
    void stories(ScriptedReply reply) { site().on("*", StoriesService::path, std::move(reply)); }
    QList<RecordedRequest> calls() { return site().requestsTo(StoriesService::path); }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        // The destructor closes and flushes the file, so the bytes are on disk by the time the
        // caller has the path.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_auth = std::make_unique<AuthService>(m_fx->client());
        m_service = std::make_unique<StoriesService>(m_fx->client(), *m_auth);
        // Scripted before any call is made, since writes need this token. A test that wants no
        // token scripts bootstrap again.
        m_fx->mobile(QStringLiteral("bootstrap"), ScriptedReply::json({{"success", true}, {"csrf_token", "tok-1"}}));
    }
    // Reverse of the order in init, so nothing outlives what it was built on.
    void cleanup()
    {
        m_service.reset();
        m_auth.reset();
        m_fx.reset();
    }

    // ---- Reading the feed ----

    void feedReading_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("users"); // "name:stories:unseen"
        QTest::addColumn<QStringList>("types"); // every story's kind, in order: "v" video, "p" photo
        QTest::addColumn<QString>("flags"); // canPost showAdd dailyRemaining

        // Fractions are cut, not rounded: daily_remaining 2.7 gives 2. The name loses its outer
        // spaces.
        QTest::newRow("no success key is accepted")
            << QByteArray("{'feed': [{'user_id': 4.9, 'username': ' ana ', 'has_unseen': true,"
                          " 'stories': [{'id': 1, 'media_url': 'https://s/1.jpg'}]}], 'can_post': true, 'daily_remaining': 2.7}")
            << QStringList{"ana:1:1"} << QStringList{"p"} << "1 0 2";
        // The first user has media but no name; b has a blank address and a story that is no
        // object; 7 is no user at all. In c, has_unseen is the number 1, which does not count as
        // true.
        QTest::newRow("users without name or media are dropped")
            << QByteArray("{'success': true, 'feed': [{'username': '', 'stories': [{'media_url': 'https://s/a.jpg'}]},"
                          " {'username': 'b', 'stories': [{'media_url': '  '}, 'x']}, 7,"
                          " {'username': 'c', 'has_unseen': 1, 'stories': [{'media_url': 'https://s/c.mp4', 'media_type': 'video'}]}],"
                          " 'show_add': true}")
            << QStringList{"c:1:0"} << QStringList{"v"} << "0 1 0";
        // The comparison is case-sensitive, and every other or absent type counts as a photo.
        QTest::newRow("only the exact video is a video")
            << QByteArray("{'feed': [{'username': 'd', 'stories': [{'media_url': 'u1', 'media_type': 'Video'},"
                          " {'media_url': 'u2', 'media_type': 'VIDEO'}, {'media_url': 'u3', 'media_type': 'video'},"
                          " {'media_url': 'u4'}]}]}")
            << QStringList{"d:4:0"} << QStringList{"p", "p", "v", "p"} << "0 0 0";
        // An object in place of the list reads as an empty feed, not as an error, and the text
        // 'true' does not set can_post.
        QTest::newRow("feed not a list") << QByteArray("{'feed': {'a': 1}, 'can_post': 'true'}") << QStringList{}
                                         << QStringList{} << "0 0 0";
    }

    void feedReading()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, users);
        QFETCH(QStringList, types);
        QFETCH(QString, flags);
        stories(jsonText(reply));

        const StoriesPayload payload = runSync(service().fetchFeed());
        QStringList gotUsers;
        QStringList gotTypes;
        for (const StoryUserFeed &u : payload.feed) {
            // Folds a user into one string such as c:1:0, so name, story count and unseen flag are
            // compared together and in feed order.
            gotUsers << QStringLiteral("%1:%2:%3").arg(u.username).arg(u.stories.size()).arg(int(u.hasUnseen));
            for (const StoryItem &s : u.stories)
                gotTypes << (s.isVideo() ? "v" : "p");
        }
        QCOMPARE(gotUsers, users);
        QCOMPARE(gotTypes, types);
        QCOMPARE(QStringLiteral("%1 %2 %3").arg(int(payload.canPost)).arg(int(payload.showAdd)).arg(payload.dailyRemaining),
                 flags);

        // The request must look the same whatever the reply held. Referer and X-ZV-App are checked
        // for presence only.
        const RecordedRequest r = calls().last();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.queryValue("action"), QStringLiteral("list"));
        QCOMPARE(r.header("Origin"), QByteArray(m_fx->siteUrl().toUtf8()));
        QVERIFY(!r.header("Referer").isEmpty());
        QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        QVERIFY(!r.header("X-ZV-App").isEmpty());
    }

    void storyItemFields()
    {
        // Covers the lenient reads: no media_type gives image, a numeric created_at becomes text,
        // 3.8 views become 3, and 'yes' is not a true flag.
        const StoryItem item = StoryItem::fromJson(testJson(
            "{'id': 9, 'media_url': ' https://s/9.jpg ', 'thumb_url': ' t ', 'created_at': 1700000000,"
            " 'view_count': 3.8, 'like_count': 2, 'liked': true, 'seen': 'yes'}"));
        QCOMPARE(item.id, 9);
        QCOMPARE(item.mediaType, QStringLiteral("image"));
        QCOMPARE(item.mediaUrl, QStringLiteral("https://s/9.jpg"));
        QCOMPARE(item.thumbUrl, std::optional<QString>("t"));
        QCOMPARE(item.createdAt, std::optional<QString>("1700000000"));
        QCOMPARE(item.viewCount, 3);
        QVERIFY(item.liked);
        QVERIFY(!item.seen);
        // copyWith replaces the like count and the liked flag and carries the rest over.
        const StoryItem liked = item.copyWith(7, false);
        QCOMPARE(liked.likeCount, 7);
        QVERIFY(!liked.liked);
        QCOMPARE(liked.mediaUrl, item.mediaUrl);

        // A display name of spaces counts as none, so name() falls back to the user name.
        const StoryComment c = StoryComment::fromJson(testJson("{'message': ' hi ', 'username': 'u', 'display_name': '  '}"));
        QCOMPARE(c.message, QStringLiteral("hi"));
        QCOMPARE(c.name(), QStringLiteral("u"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("message"); // "type" for a type error

        // Without an error text the operation's own fallback message is used; with one, the
        // service's words win.
        QTest::newRow("feed refused without error") << "feed" << jsonText("{'success': false}") << "Could not load stories";
        QTest::newRow("feed refused with error") << "feed" << jsonText("{'success': false, 'error': 'Nope'}") << "Nope";
        // Status 200 is not enough: a body that is no JSON object ends in the same fallback.
        QTest::newRow("feed html") << "feed" << ScriptedReply::text("<html/>", 200, "text/html") << "Could not load stories";
        // This user has no stories, yet the text user_id still throws, so the type is checked even
        // for a user with nothing to show.
        QTest::newRow("feed wrong type") << "feed"
                                         << jsonText("{'feed': [{'username': 'a', 'user_id': '4', 'stories': []}]}") << "type";
        // Unlike the feed, comments need an explicit success.
        QTest::newRow("comments without success") << "comments" << jsonText("{'comments': []}") << "Could not load comments";
        // A numeric error is turned into text, not replaced by the fallback.
        QTest::newRow("comments error number") << "comments" << jsonText("{'success': false, 'error': 12}") << "12";
        QTest::newRow("like count as text") << "like" << jsonText("{'success': true, 'like_count': '5'}") << "type";
        // Success must be the boolean true; the number 1 is a refusal.
        QTest::newRow("like refused") << "like" << jsonText("{'success': 1}") << "Like failed";
        QTest::newRow("comment refused") << "comment" << jsonText("{'success': false, 'error': 'Too fast'}") << "Too fast";
        QTest::newRow("upload empty body") << "upload" << ScriptedReply::text("", 200, "text/plain") << "Upload failed";
    }

    void failures()
    {
        QFETCH(QString, operation);
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, message);
        stories(reply);
        const QString photo = writeFile(QStringLiteral("a.png"), pngBytes());
        // Any operation name not listed here runs the upload, so a misspelt name in the table
        // would test the wrong call.
        auto call = [&] {
            if (operation == "feed")
                runSync(service().fetchFeed());
            else if (operation == "comments")
                runSync(service().fetchComments(3));
            else if (operation == "like")
                runSync(service().like(3));
            else if (operation == "comment")
                runSync(service().postComment(QStringLiteral("hi"), 3));
            else
                runSync(service().upload(photo));
        };
        // A value of the wrong JSON type leaves the service as a TypeError. The word "type" only
        // selects this branch and is not compared as text.
        if (message == "type") {
            QVERIFY_THROWS_EXCEPTION(JsonReader::TypeError, call());
            return;
        }
        // Caught by hand because the message and status are checked too, not just the exception's
        // type.
        try {
            call();
            QFAIL("no failure");
        } catch (const ApiException &e) {
            QCOMPARE(e.error(), message);
            // The replies came with status 200, so a refusal found in the body reports no HTTP
            // status.
            QVERIFY(!e.status());
        }
    }

    void likeAndComments()
    {
        stories(jsonText("{'success': true, 'liked': true, 'like_count': 4.2}"));
        const StoryLikeResult result = runSync(service().like(31));
        QVERIFY(result.liked);
        QCOMPARE(result.likeCount, 4);
        RecordedRequest r = calls().last();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.queryValue("action"), QStringLiteral("like"));
        QCOMPARE(r.header("X-CSRF-Token"), QByteArray("tok-1"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        // The whole body is compared, so field order counts. The token goes out twice here, under
        // two names, besides the header.
        QCOMPARE(r.body, QByteArray("story_id=31&csrf_token=tok-1&zelvane_csrf=tok-1"));

        stories(jsonText("{'success': true}"));
        // Success without a comment record is no failure; the caller gets an empty optional.
        QCOMPARE(runSync(service().postComment(QStringLiteral("a+b & c"), 31)), std::nullopt);
        r = calls().last();
        // The plus sign must become %2B, because form decoding reads a bare plus as a space.
        // Spaces go out as %20.
        QCOMPARE(r.body, QByteArray("story_id=31&message=a%2Bb%20%26%20c&csrf_token=tok-1&zelvane_csrf=tok-1"));

        stories(jsonText("{'success': true, 'comment': {'id': 1, 'message': 'salam', 'username': 'u', 'display_name': 'U'}}"));
        QCOMPARE(runSync(service().postComment(QStringLiteral("salam"), 31))->name(), QStringLiteral("U"));

        // A null list reads as no comments.
        stories(jsonText("{'success': true, 'comments': null}"));
        QVERIFY(runSync(service().fetchComments(31)).isEmpty());
        QCOMPARE(calls().last().queryValue("story_id"), QStringLiteral("31"));
        // The 5 is skipped, so three entries give two comments.
        stories(jsonText("{'success': true, 'comments': [{'message': 'a'}, 5, {'message': 'b'}]}"));
        QCOMPARE(runSync(service().fetchComments(31)).size(), 2);
    }

    void viewMarkNeverFails()
    {
        // runSync would pass on an exception from the task, so merely getting past the next line
        // shows that a 500 is swallowed.
        stories(ScriptedReply::json({{"success", false}}, 500));
        runSync(service().markViewed(12));
        const RecordedRequest r = calls().last();
        QCOMPARE(r.queryValue("action"), QStringLiteral("view"));
        // View marks go out as JSON, not as a form, and without Referer or token header.
        QCOMPARE(r.json(), QJsonObject({{"story_id", 12}}));
        QVERIFY(r.header("Referer").isEmpty());
        QVERIFY(r.header("X-CSRF-Token").isEmpty());
    }

    void writeWithoutTokenIsNotSent()
    {
        // Replaces the reply from init before anything has asked for a token.
        m_fx->mobile(QStringLiteral("bootstrap"), ScriptedReply::json({{"success", false}}, 404));
        stories(jsonText("{'success': true, 'liked': true}"));
        QVERIFY_THROWS_EXCEPTION(ApiException, runSync(service().like(1)));
        // The scripted like would have succeeded, so both the exception and the empty list show
        // that the write stopped before sending.
        QVERIFY(calls().isEmpty());
    }

    void uploadShape()
    {
        stories(jsonText("{'success': true}"));
        const QByteArray png = pngBytes();
        // The quotes in the name are there to test escaping in the part header.
        runSync(service().upload(writeFile(QStringLiteral("my \"photo\".png"), png)));
        const RecordedRequest r = calls().last();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.queryValue("action"), QStringLiteral("upload"));
        QCOMPARE(r.header("X-CSRF-Token"), QByteArray("tok-1"));
        const QByteArray type = r.header("Content-Type");
        QVERIFY(type.startsWith("multipart/form-data; boundary="));
        // A delimiter in the body is two hyphens followed by the boundary given in the header.
        const QByteArray boundary = "--" + type.mid(type.indexOf('=') + 1);
        // csrf_token, zelvane_csrf, then the file, each between boundaries.
        const qsizetype csrf = r.body.indexOf("name=\"csrf_token\"\r\n\r\ntok-1\r\n");
        const qsizetype zv = r.body.indexOf("name=\"zelvane_csrf\"\r\n\r\ntok-1\r\n");
        const qsizetype media = r.body.indexOf("name=\"media\"; filename=\"my \\\"photo\\\".png\"\r\nContent-Type: image/png\r\n\r\n");
        // indexOf gives -1 for a missing part, so this chain checks presence as well as order.
        QVERIFY(csrf > 0 && zv > csrf && media > zv);
        QVERIFY(r.body.contains(png));
        QVERIFY(r.body.endsWith(boundary + "--\r\n"));
        // Three parts have one opening delimiter each, and the closing one makes four.
        QCOMPARE(r.body.count(boundary), 4);
    }

    void uploadRefusesWhatIsNoImage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text named jpg") << "evil.jpg" << QByteArray("#!/bin/sh\nrm -rf /\n");
        QTest::newRow("empty") << "empty.png" << QByteArray();
        // Twelve bytes keep the 8-byte PNG signature but end before the header chunk's name, so
        // checking the signature alone would let this through.
        QTest::newRow("cut png header") << "half.png" << pngBytes().left(12);
    }

    void uploadRefusesWhatIsNoImage()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        // The site would accept the upload, so an exception can only come from the check made
        // before sending.
        stories(jsonText("{'success': true}"));
        QVERIFY_THROWS_EXCEPTION(ApiException, runSync(service().upload(writeFile(name, bytes))));
        QVERIFY_THROWS_EXCEPTION(ApiException, runSync(service().upload(m_dir.filePath("missing.png"))));
        QVERIFY(calls().isEmpty());
    }

    // ---- The seen cache ----

    void seenCacheLoad_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QList<qint64>>("kept");
        const qint64 now = 1'000'000'000;
        // Builds the stored form, user id and time in milliseconds joined by a colon.
        auto e = [](qint64 user, qint64 at) { return QStringLiteral("%1:%2").arg(user).arg(at); };
        // An age of 179999 ms is the oldest that is still kept.
        QTest::newRow("fresh entries") << QStringList{e(4, now - 1000), e(5, now - 179999)} << QList<qint64>{4, 5};
        // In order: a time that is no number, a third field, user 0, an age of exactly 180000 ms,
        // no colon, time 0, and a negative user. Each is skipped without an error.
        QTest::newRow("damaged and old")
            << QStringList{"7:abc", "8:1:2", "0:" + QString::number(now), e(9, now - 180000), "x", e(10, 0), "-3:5"}
            << QList<qint64>{};
        QTest::newRow("later entry wins") << QStringList{e(4, now - 1000), e(4, now - 500)} << QList<qint64>{4};
    }

    void seenCacheLoad()
    {
        QFETCH(QStringList, stored);
        QFETCH(QList<qint64>, kept);
        qint64 now = 1'000'000'000;
        Preferences prefs(m_dir.filePath("prefs.json"));
        // Written under the real key, so load reads exactly what a previous run could have left.
        prefs.setStringList(PreferenceKeys::storySeenUsers.key(), stored);
        StorySeenCache cache(prefs, [&] { return now; });
        cache.load();
        QList<qint64> users = cache.entries().keys();
        // Sorted so the comparison does not depend on the order in which the container gives its
        // keys.
        std::sort(users.begin(), users.end());
        QCOMPARE(users, kept);
        // Tied to the row's name: if the row is renamed, this check is silently skipped.
        if (QTest::currentDataTag() == QByteArray("later entry wins"))
            QCOMPARE(cache.entries().value(4), now - 500);
    }

    void seenCacheLifetime()
    {
        qint64 now = 5'000'000;
        const QString file = m_dir.filePath("prefs.json");
        StoriesPayload payload;
        // Fixes the positions used below: user 42 is feed[0] and user 7 is feed[1].
        for (const qint64 id : {42, 7}) {
            StoryUserFeed u;
            u.userId = id;
            u.username = QString::number(id);
            u.hasUnseen = true;
            u.stories = {StoryItem{}};
            payload.feed << u;
        }
        {
            // Both objects end with this block, so the next cache can learn of 42 only from the
            // file.
            Preferences prefs(file);
            StorySeenCache cache(prefs, [&] { return now; });
            cache.markSeen(42);
            cache.markSeen(7); // the signed-in user's own stories
            cache.persist();
            // apply returns a changed copy. The payload keeps its unseen flags and is used again
            // below.
            const StoriesPayload shown = cache.apply(payload, 7);
            QVERIFY(!shown.feed[0].hasUnseen);
            QVERIFY(shown.feed[1].hasUnseen);
        }
        // A restart keeps it.
        now += 180000;
        Preferences prefs(file);
        // Marked at 5000000 and read at 5179999, an age of 179999 ms, just inside the limit.
        StorySeenCache cache(prefs, [&] { return now - 1; });
        cache.load();
        QVERIFY(!cache.apply(payload, 0).feed[0].hasUnseen);
        // Past three minutes the service's word shows again, and the entry goes.
        StorySeenCache later(prefs, [&] { return now + 1; });
        later.load();
        QVERIFY(later.entries().isEmpty());
        StorySeenCache moved(prefs, [&] { return now; });
        moved.markSeen(42);
        // This cache never reloads, so the entry expires in memory and apply itself has to drop
        // it.
        now += 180001;
        QVERIFY(moved.apply(payload, 0).feed[0].hasUnseen);
        QVERIFY(moved.entries().isEmpty());
        moved.persist();
        // Persisting an empty cache stores an empty list over the old entries; the key stays.
        QCOMPARE(prefs.getStringList(PreferenceKeys::storySeenUsers.key()), std::optional<QStringList>(QStringList{}));
    }
};

// QImage needs no GUI application, so the core one is enough. The moc include must follow because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestStoriesService)
#include "tst_storiesservice.moc"
