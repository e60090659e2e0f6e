/*
 * Checks how stream previews, categories, list pages and details are read from JSON, and how they
 * are exposed as properties. A preview can come from an explore card, a cache entry or a single
 * stream reply, and each reader has its own defaults, trimming and fallback keys. Most tests parse
 * a short JSON text, build the record, turn it back with toCacheJson() and compare the fields
 * named in the expected text. The cache form is therefore the common yardstick: expected keys are
 * cache keys even where the input uses other names. A value of the wrong kind generally raises
 * JsonReader::TypeError, while flags and containers are more lenient.
 */
#include "core/config/appconfig.h"
#include "core/json/jsonreader.h"
#include "discovery/livestreamspayload.h"
#include "discovery/streamcategory.h"
#include "discovery/streamdetail.h"
#include "core/values/streampreview.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaProperty>
#include <QTest>
#include <QVariantList>
#include "support/testjson.h"
#include <limits>

namespace {

// Names the reader a data row should use, so that one test can cover the three ways of building a
// preview.
enum class Reader {
    Card,
    Cache,
    StreamReply
};

// The stream reply reader also needs a user name and an optional playlist address; a fixed name
// and no playlist are enough here, as the caller only looks for an exception.
StreamPreview read(Reader reader, const QJsonObject &json)
{
    switch (reader) {
    case Reader::Card:
        return StreamPreview::fromExploreCard(json);
    case Reader::Cache:
        return StreamPreview::fromCacheJson(json);
    case Reader::StreamReply:
        return StreamPreview::fromStreamReply(json, QStringLiteral("Sara"), std::nullopt);
    }
    // The cases above cover the enum, so this is reached only by a value outside it; it gives the
    // function a result on that path too.
    return {};
}

} // namespace

// Lets QVariant carry a Reader, as addColumn and QFETCH require. The macro specialises a Qt
// template and so has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Reader)

class TestStreamPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppConfig::setSiteUrl(QStringLiteral("https://zv.example")); }

    // Expected texts list only the fields a row is about; the remaining cache fields are not
    // compared. testJson accepts single quotes, which saves escaping in the C++ strings.
    void exploreCard_data()
    {
        QTest::addColumn<QByteArray>("card");
        QTest::addColumn<QByteArray>("expected");

        // A title of spaces is empty after trimming and becomes "Live Stream", while ' Music ' is
        // used as "Music".
        QTest::newRow("blank title, category from category_name")
            << QByteArray("{'username': 'a', 'title': '  ', 'category_name': ' Music '}")
            << QByteArray("{'title': 'Live Stream', 'category': 'Music'}");
        QTest::newRow("blank category gives way to category_name")
            << QByteArray("{'category': ' ', 'category_name': 'Art'}") << QByteArray("{'category': 'Art'}");
        QTest::newRow("no category key at all") << QByteArray("{'title': ' Hi '}")
                                                << QByteArray("{'title': 'Hi', 'category': 'Live'}");
        // The fraction is dropped, not rounded, so 12.7 gives 12. The 99 is ignored because
        // viewers is present.
        QTest::newRow("viewers cut") << QByteArray("{'viewers': 12.7, 'viewer_count': 99}")
                                     << QByteArray("{'viewer_count': 12}");
        QTest::newRow("viewer_count when viewers absent") << QByteArray("{'viewer_count': 30}")
                                                          << QByteArray("{'viewer_count': 30}");
        QTest::newRow("nothing of viewers") << QByteArray("{}") << QByteArray("{'viewer_count': 0, 'username': ''}");
        // For the avatar, presence decides and not content: an empty text is an answer and stops
        // the fallback. Titles and categories behave the other way round.
        QTest::newRow("empty avatar kept, avatar_url not consulted")
            << QByteArray("{'avatar': '', 'avatar_url': 'https://a/1.png'}") << QByteArray("{'avatar_url': ''}");
        QTest::newRow("avatar_url when avatar absent") << QByteArray("{'avatar_url': ' https://a/1.png '}")
                                                       << QByteArray("{'avatar_url': 'https://a/1.png'}");
        QTest::newRow("empty display name stays empty") << QByteArray("{'display_name': ''}")
                                                        << QByteArray("{'display_name': ''}");
        // The platform entry does two jobs: its trimmed url becomes the watch address, and its
        // presence sets is_zelvane without any flag in the card.
        QTest::newRow("watch address from the zelo platform")
            << QByteArray("{'platforms': {'zelo': {'url': ' https://zv.example/a/live '}}}")
            << QByteArray("{'watch_url': 'https://zv.example/a/live', 'is_zelvane': true}");
        // Here an empty text counts as missing, unlike the avatar, so the platform's address is
        // taken.
        QTest::newRow("empty watch_url falls back to the zelo platform")
            << QByteArray("{'watch_url': '', 'platforms': {'zelo': {'url': 'https://zv.example/a/live'}}}")
            << QByteArray("{'watch_url': 'https://zv.example/a/live'}");
        // The address of another platform is not used as a substitute; the watch address stays
        // null.
        QTest::newRow("only another platform")
            << QByteArray("{'platforms': {'twitch': {'url': 'https://twitch.tv/a'}}}")
            << QByteArray("{'watch_url': null, 'is_zelvane': false}");
        QTest::newRow("zelo entry null") << QByteArray("{'platforms': {'zelo': null}}")
                                         << QByteArray("{'is_zelvane': false}");
        // An entry object is enough for is_zelvane even when its url is blank; a null entry, as in
        // the row above, is not.
        QTest::newRow("zelo entry without url") << QByteArray("{'platforms': {'zelo': {'url': ' '}}}")
                                                << QByteArray("{'is_zelvane': true, 'watch_url': null}");
        QTest::newRow("is_zelvane true") << QByteArray("{'is_zelvane': true}") << QByteArray("{'is_zelvane': true}");
        // This flag takes the boolean only, whereas is_verified below also accepts the number 1.
        QTest::newRow("is_zelvane 1 is not the boolean") << QByteArray("{'is_zelvane': 1}")
                                                         << QByteArray("{'is_zelvane': false}");
        // Cards are read as live whatever the key says; the cache reader does honour is_live.
        QTest::newRow("always live") << QByteArray("{'is_live': false}") << QByteArray("{'is_live': true}");
        QTest::newRow("verified as text 1 is not") << QByteArray("{'is_verified': '1'}")
                                                   << QByteArray("{'is_verified': false}");
        QTest::newRow("verified as number 1") << QByteArray("{'is_verified': 1.0}") << QByteArray("{'is_verified': true}");
        QTest::newRow("verified through site_verified_streamer")
            << QByteArray("{'site_verified_streamer': true}") << QByteArray("{'is_verified': true}");
        // Approval makes a partner but does not imply verification, so the two flags have to be
        // worked out separately.
        QTest::newRow("approved partner") << QByteArray("{'partner_status': 'approved'}")
                                          << QByteArray("{'is_partner': true, 'is_verified': false}");
        // The older names live_stream_id and id fill stream_id and user_id, but only while the
        // newer keys are absent, as the next row shows.
        QTest::newRow("older ids") << QByteArray("{'live_stream_id': 9, 'id': 4}")
                                   << QByteArray("{'stream_id': 9, 'user_id': 4}");
        QTest::newRow("newer ids win") << QByteArray("{'stream_id': 1, 'live_stream_id': 9, 'user_id': 2, 'id': 4}")
                                       << QByteArray("{'stream_id': 1, 'user_id': 2}");
        QTest::newRow("empty playlist is none") << QByteArray("{'hls_url': '  '}") << QByteArray("{'hls_url': null}");
        QTest::newRow("playlist trimmed") << QByteArray("{'hls_url': ' https://cdn/x.m3u8 '}")
                                          << QByteArray("{'hls_url': 'https://cdn/x.m3u8'}");
        // A playlist has to be a web address. Other schemes are dropped to null without failing
        // the card, so the remaining fields are still read.
        QTest::newRow("non-web playlist is none") << QByteArray("{'hls_url': 'file:///etc/passwd'}")
                                                  << QByteArray("{'hls_url': null}");
        QTest::newRow("script playlist is none") << QByteArray("{'hls_url': 'javascript:void 0'}")
                                                 << QByteArray("{'hls_url': null}");
        QTest::newRow("category image from the older key") << QByteArray("{'category_image': 'https://c/1.png'}")
                                                           << QByteArray("{'category_image_url': 'https://c/1.png'}");
        // 1e300 is far outside the 64-bit range, and converting such a double directly is
        // undefined in C++. The reader has to limit it first, here to the largest qint64.
        QTest::newRow("huge viewer count is clamped") << QByteArray("{'viewers': 1e300}")
                                                      << QByteArray("{'viewer_count': 9223372036854775807}");
    }

    void exploreCard()
    {
        QFETCH(QByteArray, card);
        QFETCH(QByteArray, expected);
        compareJsonFields(StreamPreview::fromExploreCard(testJson(card)).toCacheJson(), testJson(expected));
    }

    // The cache reader has defaults of its own: an entry without details is an offline, followed
    // stream hosted on the site, not a live one as for cards.
    void cacheEntry_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("bare entry")
            << QByteArray("{'username': ' a '}")
            << QByteArray("{'username': 'a', 'title': 'Offline', 'category': 'Following', 'viewer_count': 0,"
                          "'is_live': false, 'is_zelvane': true, 'stream_id': 0, 'user_id': 0}");
        QTest::newRow("is_zelvane false") << QByteArray("{'is_zelvane': false}") << QByteArray("{'is_zelvane': false}");
        // The default is reversed compared with cards: a missing flag or the number 0 leaves it
        // true, and the boolean false turns it off.
        QTest::newRow("is_zelvane 0 still hosted") << QByteArray("{'is_zelvane': 0}") << QByteArray("{'is_zelvane': true}");
        // A card's blank title is replaced, but an empty one in the cache is kept, so what was
        // saved comes back unchanged.
        QTest::newRow("empty title stays empty") << QByteArray("{'title': ''}") << QByteArray("{'title': ''}");
        // Entries with older key names are still understood, and come out again under the newer
        // names.
        QTest::newRow("older keys")
            << QByteArray("{'thumbnail_url': 'https://t/1.jpg', 'avatar': 'https://a/1.png', 'id': 5}")
            << QByteArray("{'thumbnail': 'https://t/1.jpg', 'avatar_url': 'https://a/1.png', 'user_id': 5}");
        QTest::newRow("newer keys win")
            << QByteArray("{'thumbnail': 'https://t/2.jpg', 'thumbnail_url': 'https://t/1.jpg', 'avatar_url': 'https://a/2.png', 'avatar': 'https://a/1.png', 'user_id': 6, 'id': 5}")
            << QByteArray("{'thumbnail': 'https://t/2.jpg', 'avatar_url': 'https://a/2.png', 'user_id': 6}");
        // The number 1 counts as true, but texts such as '1' and 'true' do not, and they do not
        // raise an error either.
        QTest::newRow("flags: number 1 yes, text 1 no")
            << QByteArray("{'is_live': 1, 'is_verified': '1', 'is_partner': true, 'is_streamer': 'true'}")
            << QByteArray("{'is_live': true, 'is_verified': false, 'is_partner': true, 'is_streamer': false}");
    }

    void cacheEntry()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QByteArray, expected);
        compareJsonFields(StreamPreview::fromCacheJson(testJson(entry)).toCacheJson(), testJson(expected));
    }

    void streamReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("expected");

        // A null stream and a user that is text are both treated as absent rather than as errors.
        // The name then comes from the argument, and the watch address is built from it and the
        // site URL.
        QTest::newRow("no stream, no user")
            << QByteArray("{'success': true, 'stream': null, 'user': 'none'}")
            << QByteArray("{'username': 'Sara', 'title': 'Live Stream', 'category': 'Live', 'viewer_count': 0,"
                          "'display_name': null, 'avatar_url': null, 'stream_id': 0, 'user_id': 0,"
                          "'is_live': false, 'is_zelvane': true, 'is_verified': false, 'is_partner': false,"
                          "'is_streamer': false, 'watch_url': 'https://zv.example/Sara/live'}");
        // Unlike the card reader, this one keeps surrounding spaces in the category, thumbnail and
        // display name.
        QTest::newRow("category and names as sent")
            << QByteArray("{'stream': {'category_name': ' Art ', 'thumbnail': ' t '}, 'user': {'display_name': ' S '}}")
            << QByteArray("{'category': ' Art ', 'thumbnail': ' t ', 'display_name': ' S '}");
        // Unicode direction controls are removed, because they could reorder text around the name,
        // but ordinary spaces stay. The doubled backslash leaves the escape for the JSON parser,
        // and the controls around ' S ' vanish while its spaces remain.
        QTest::newRow("names without direction controls")
            << QByteArray("{'stream': {'category_name': ' \\u202EArt '}, 'user': {'display_name': '\\u2066 S\\u202C\\u202D '}}")
            << QByteArray("{'category': ' Art ', 'display_name': ' S '}");
        // Stricter than the cache reader, where the number 1 also means live.
        QTest::newRow("live only on the boolean") << QByteArray("{'is_live': 1}") << QByteArray("{'is_live': false}");
        // The reply's own image would come first; since it is null, the one inside stream is used,
        // and this field is trimmed.
        QTest::newRow("category image of the reply first")
            << QByteArray("{'category_image_url': null, 'stream': {'category_image_url': ' https://c/s.png '}}")
            << QByteArray("{'category_image_url': 'https://c/s.png'}");
        // Verification accepts the number 1 and is_partner rejects the text '1'. The user's id
        // becomes user_id.
        QTest::newRow("user flags")
            << QByteArray("{'user': {'site_verified_streamer': 1, 'is_partner': '1', 'is_streamer': true, 'id': 8}}")
            << QByteArray("{'is_verified': true, 'is_partner': false, 'is_streamer': true, 'user_id': 8}");
        QTest::newRow("avatar when avatar_url is null")
            << QByteArray("{'user': {'avatar_url': null, 'avatar': 'x.png'}}") << QByteArray("{'avatar_url': 'x.png'}");
    }

    void streamReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, expected);
        compareJsonFields(StreamPreview::fromStreamReply(testJson(reply), QStringLiteral("Sara"), std::nullopt).toCacheJson(), testJson(expected));
    }

    // Runs a full reply through the reader. The name argument keeps its spaces, and the playlist
    // argument comes out as hls_url. The watch address holds sarasoltani, so it follows the reply
    // and not the passed name.
    void streamReplyFixture()
    {
        const StreamPreview p = StreamPreview::fromStreamReply(fixtureJson("stream_reply.json"), QStringLiteral(" Sara "),
                                                               QStringLiteral("https://zv.example/api/mobile-hls.php?src=x"));
        compareJsonFields(p.toCacheJson(), testJson("{'username': ' Sara ', 'title': 'رنک‌آپ والورانت', 'category': ' Valorant ',"
                                                    "'viewer_count': 1284, 'display_name': ' سارا سلطانی ',"
                                                    "'thumbnail': ' https://zv.example/thumbs/sarasoltani.jpg',"
                                                    "'avatar_url': 'https://zv.example/uploads/avatars/sarasoltani.png',"
                                                    "'category_image_url': 'https://zv.example/uploads/categories/valorant.png',"
                                                    "'hls_url': 'https://zv.example/api/mobile-hls.php?src=x', 'watch_url': 'https://zv.example/sarasoltani/live',"
                                                    "'is_live': true, 'is_zelvane': true, 'stream_id': 9001, 'user_id': 101,"
                                                    "'is_verified': true, 'is_partner': true, 'is_streamer': true}"));
    }

    // Text and number fields do not convert: '12' is no viewer count and 5 is no title. The rows
    // try each reader, including fields nested under platforms, stream and user.
    void wrongKindFailsTheRead_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("card title as number") << Reader::Card << QByteArray("{'username': 'a', 'title': 5}");
        QTest::newRow("card viewers as text") << Reader::Card << QByteArray("{'viewers': '12'}");
        QTest::newRow("card user_id as text") << Reader::Card << QByteArray("{'user_id': '4'}");
        QTest::newRow("card zelo url as number") << Reader::Card << QByteArray("{'platforms': {'zelo': {'url': 3}}}");
        QTest::newRow("cache username as number") << Reader::Cache << QByteArray("{'username': 1}");
        QTest::newRow("cache stream_id as text") << Reader::Cache << QByteArray("{'stream_id': '9'}");
        QTest::newRow("reply title as number") << Reader::StreamReply << QByteArray("{'stream': {'title': 1}}");
        QTest::newRow("reply user id as text") << Reader::StreamReply << QByteArray("{'user': {'id': '8'}}");
    }

    void wrongKindFailsTheRead()
    {
        QFETCH(Reader, reader);
        QFETCH(QByteArray, json);
        // The exception must be a TypeError; a read that returns a preview, or throws another
        // type, fails the row.
        QVERIFY_THROWS_EXCEPTION(JsonReader::TypeError, read(reader, testJson(json)));
    }

    // A page of the live list far longer than any page shows: its first cards and categories are
    // read, the rest dropped.
    void aLongListIsCut()
    {
        QJsonArray cards;
        QJsonArray categories;
        // The number of entries only has to exceed both limits; raising maxCards or maxCategories
        // above 3000 would call for a longer list here.
        for (int i = 0; i < 3000; ++i) {
            cards.append(QJsonObject{{"username", QStringLiteral("u%1").arg(i)}, {"title", "T"}});
            categories.append(QJsonObject{{"name", QStringLiteral("c%1").arg(i)}});
        }
        const LiveStreamsPayload page = LiveStreamsPayload::fromJson({{"cards", cards}, {"categories", categories}});
        QCOMPARE(page.cards().size(), LiveStreamsPayload::maxCards);
        QCOMPARE(page.cards().first().username(), QStringLiteral("u0"));
        // Numbered names show which end was cut: the kept cards run from u0 to maxCards - 1 in
        // their original order.
        QCOMPARE(page.cards().last().username(), QStringLiteral("u%1").arg(LiveStreamsPayload::maxCards - 1));
        QCOMPARE(page.categories().size(), LiveStreamsPayload::maxCategories);
    }

    // The number 4 as a category name and the text 'x' as a viewer count are kinds a direct read
    // rejects, so a reader that fetched all keys up front would throw here.
    void fallbackKeysAreOnlyReadWhenNeeded()
    {
        // A later key of the wrong kind does not matter while an earlier one answers.
        const StreamPreview p = StreamPreview::fromExploreCard(
            testJson("{'title': 'T', 'category': 'C', 'category_name': 4, 'viewers': 3, 'viewer_count': 'x'}"));
        QCOMPARE(p.category(), QStringLiteral("C"));
        QCOMPARE(p.viewerCount(), 3);
    }

    void cacheFormRoundTrip()
    {
        const QJsonObject cards = fixtureJson("live_payload.json");
        for (const QJsonValue &v : cards.value(QLatin1String("cards")).toArray()) {
            // The cards list may hold items that are not objects; the card reader takes an object,
            // so they are passed over.
            if (!v.isObject())
                continue;
            const StreamPreview card = StreamPreview::fromExploreCard(v.toObject());
            const QJsonObject cache = card.toCacheJson();
            // The cache form writes each of its 17 keys even when a value is missing. Adding a
            // field to the record means changing this number and making the cache reader restore
            // the field, or the comparison below fails.
            QCOMPARE(cache.size(), 17);
            QCOMPARE(StreamPreview::fromCacheJson(cache).toCacheJson(), cache);
        }
        // A preview with almost nothing set tests the other extreme: absent optional fields must
        // be written as null and come back as absent, not as empty text.
        const StreamPreview bare({.username = QStringLiteral("x"), .title = QStringLiteral("Live"), .category = QStringLiteral("Live")});
        const QJsonObject cache = bare.toCacheJson();
        QVERIFY(cache.value(QLatin1String("hls_url")).isNull());
        QCOMPARE(StreamPreview::fromCacheJson(cache).toCacheJson(), cache);
    }

    void copyWithKeepsWhatIsNotGiven()
    {
        const StreamPreview card = StreamPreview::fromExploreCard(fixtureJson("live_payload.json")
                                                                      .value(QLatin1String("cards"))
                                                                      .toArray()
                                                                      .first()
                                                                      .toObject());
        // An empty optional means "not given", so a copy with none of the fields filled equals the
        // source.
        QCOMPARE(card.copyWith({.title = std::nullopt}).toCacheJson(), card.toCacheJson());

        // Values that look empty still count as given: false, 0 and an empty QString replace the
        // old contents. Designated initialisers must follow the declaration order of the fields,
        // so a new one has to go in its proper place.
        const StreamPreview changed = card.copyWith({
            .avatarUrl = QStringLiteral("https://a/new.png"),
            .category = QStringLiteral("Art"),
            .displayName = QString(),
            .isPartner = false,
            .title = QStringLiteral("New"),
            .userId = 0,
            .viewerCount = 0,
        });
        // The second half of the list covers fields that were not given, which must still hold the
        // fixture's values; display_name is empty text, not null.
        compareJsonFields(changed.toCacheJson(), testJson("{'avatar_url': 'https://a/new.png', 'category': 'Art', 'display_name': '',"
                                                          "'is_partner': false, 'title': 'New', 'user_id': 0, 'viewer_count': 0,"
                                                          "'username': 'sarasoltani', 'hls_url': 'https://zv.example/hls/sarasoltani/master.m3u8',"
                                                          "'watch_url': 'https://zv.example/sarasoltani/live', 'is_live': true, 'is_zelvane': true,"
                                                          "'stream_id': 9001, 'is_streamer': true, 'is_verified': true,"
                                                          "'thumbnail': 'https://zv.example/thumbs/sarasoltani.jpg'}"));
    }

    void name_data()
    {
        // The optional keeps "no display name" apart from one that holds only spaces, though both
        // fall back to the user name.
        QTest::addColumn<std::optional<QString>>("displayName");
        QTest::addColumn<QString>("name");
        QTest::newRow("none") << std::optional<QString>() << QStringLiteral("sara");
        QTest::newRow("spaces only") << std::optional<QString>(QStringLiteral("   ")) << QStringLiteral("sara");
        // Trimming applies to the computed name; the stored display name may keep its padding, as
        // the stream reply rows show.
        QTest::newRow("padded") << std::optional<QString>(QStringLiteral(" سارا ")) << QStringLiteral("سارا");
    }

    void name()
    {
        QFETCH(std::optional<QString>, displayName);
        QFETCH(QString, name);
        QCOMPARE(StreamPreview({.username = QStringLiteral("sara"), .displayName = displayName}).name(), name);
    }

    void category_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<std::optional<QString>>("image");
        QTest::newRow("image trimmed") << QByteArray("{'name': ' Art ', 'count': 3, 'image': ' https://i/1.png '}")
                                       << QStringLiteral("Art") << qint64(3) << std::optional<QString>(QStringLiteral("https://i/1.png"));
        // An image of spaces counts as missing, so image_url is read and trimmed. The missing
        // count becomes 0.
        QTest::newRow("blank image gives way") << QByteArray("{'name': 'A', 'image': ' ', 'image_url': ' https://i/2.png '}")
                                               << QStringLiteral("A") << qint64(0) << std::optional<QString>(QStringLiteral("https://i/2.png"));
        // The last key in the chain keeps an empty text, so the optional holds a value. That
        // differs from the row below, where neither key exists and the optional is empty.
        QTest::newRow("empty image_url stays empty") << QByteArray("{'image_url': ''}") << QString() << qint64(0)
                                                     << std::optional<QString>(QString());
        // Counts drop their fraction like viewer counts do: 2.5 gives 2.
        QTest::newRow("no picture") << QByteArray("{'count': 2.5}") << QString() << qint64(2) << std::optional<QString>();
    }

    void category()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        QFETCH(qint64, count);
        QFETCH(std::optional<QString>, image);
        const StreamCategory c = StreamCategory::fromJson(testJson(json));
        QCOMPARE(c.name(), name);
        QCOMPARE(c.count(), count);
        QCOMPARE(c.imageUrl(), image);
        // Independent of the row's data; it checks that a count sent as text raises an error
        // instead of being converted.
        QVERIFY_THROWS_EXCEPTION(JsonReader::TypeError, StreamCategory::fromJson(testJson("{'count': '3'}")));
    }

    void payload()
    {
        const LiveStreamsPayload page = LiveStreamsPayload::fromJson(fixtureJson("live_payload.json"));
        QStringList names;
        for (const StreamPreview &card : page.cards())
            names << card.username();
        // The cards have to keep the order of the reply, since the checks below pick them by
        // position.
        QCOMPARE(names, (QStringList{QStringLiteral("sarasoltani"), QStringLiteral("pixelstorm"), QStringLiteral("arman_cs")}));
        QCOMPARE(page.cards().at(1).isZelvane(), false);
        // The third card's title falls back to "Live Stream"; only the fields listed here are
        // compared.
        compareJsonFields(page.cards().at(2).toCacheJson(), testJson("{'title': 'Live Stream', 'category': 'Counter-Strike 2',"
                                                                     "'viewer_count': 87, 'is_partner': true, 'is_verified': true, 'is_streamer': false, 'stream_id': 9002}"));
        QCOMPARE(page.categories().size(), 2);
        QCOMPARE(page.categories().at(1).name(), QStringLiteral("موسیقی"));
        QCOMPARE(page.categories().at(1).imageUrl(), QStringLiteral("https://zv.example/uploads/categories/music.png"));

        // Not lists: empty, not a failure.
        const LiveStreamsPayload empty = LiveStreamsPayload::fromJson(testJson("{'cards': {'a': 1}, 'categories': 'x'}"));
        // Containers of the wrong kind give an empty page, in contrast to a wrong kind inside a
        // card, which throws and loses the good cards with it.
        QVERIFY(empty.cards().isEmpty());
        QVERIFY(empty.categories().isEmpty());
        // One bad card fails the page.
        QVERIFY_THROWS_EXCEPTION(JsonReader::TypeError,
                                 LiveStreamsPayload::fromJson(testJson("{'cards': [{'username': 'a'}, {'username': 2}]}")));
    }

    // Reads through the meta-object system, the way QML does, instead of calling the C++ getters.
    // Properties are found by text, so renaming one would still compile and only show up here or
    // in QML.
    void qmlReadsTheRecords()
    {
        const LiveStreamsPayload page = LiveStreamsPayload::fromJson(fixtureJson("live_payload.json"));
        const QMetaObject &meta = LiveStreamsPayload::staticMetaObject;
        // These records are gadgets and not QObjects, so the property is read from a plain pointer
        // with readOnGadget. The list has to arrive as a QVariantList for QML to iterate over it.
        const QVariantList cards = meta.property(meta.indexOfProperty("cards")).readOnGadget(&page).toList();
        QCOMPARE(cards.size(), 3);
        // Each list item must convert back to a whole StreamPreview, which the property reads
        // below then use as their gadget.
        const StreamPreview first = cards.first().value<StreamPreview>();
        const QMetaObject &pm = StreamPreview::staticMetaObject;
        QCOMPARE(pm.property(pm.indexOfProperty("name")).readOnGadget(&first).toString(), QStringLiteral("سارا سلطانی"));
        QCOMPARE(pm.property(pm.indexOfProperty("viewerCount")).readOnGadget(&first).toLongLong(), 1284);
        const StreamPreview third = cards.at(2).value<StreamPreview>();
        // The third card has no playlist to offer, and the property gives empty text in that case.
        QCOMPARE(pm.property(pm.indexOfProperty("hlsUrl")).readOnGadget(&third).toString(), QString());

        const StreamDetail detail(first, QStringLiteral("https://cdn/x.m3u8"), true,
                                  {{QStringLiteral("720p"), QStringLiteral("https://cdn/720.m3u8")},
                                   {QStringLiteral("360p"), QStringLiteral("https://cdn/360.m3u8")}});
        const QMetaObject &dm = StreamDetail::staticMetaObject;
        // Each label and address pair is exposed as a map, because QML can read map entries by
        // key; the order given to the constructor is kept, so 720p comes first.
        const QVariantList qualities = dm.property(dm.indexOfProperty("qualities")).readOnGadget(&detail).toList();
        QCOMPARE(qualities.size(), 2);
        QCOMPARE(qualities.first().toMap().value(QStringLiteral("label")).toString(), QStringLiteral("720p"));
        // C++ callers look an address up by its label, so the label has to match the one shown
        // through the property.
        QCOMPARE(detail.quality(QStringLiteral("360p")), QStringLiteral("https://cdn/360.m3u8"));
    }
};

// A core application without a GUI is enough, since these tests handle only values and JSON, so
// they can run without a display.
QTEST_GUILESS_MAIN(TestStreamPreview)
#include "tst_streampreview.moc"
