/*
 * Checks how ZvUser is read from a service's JSON and written to its cache form. Most tests go in
 * through fromJson and look at toCacheJson, so one comparison covers both the reading rules and
 * the writing. The rest cover reads that must throw, clamping of huge numbers, the list of social
 * links, copying with changes, the constructor's defaults and access by property name as QML does
 * it. The site address has to be set before a read, because bare picture names are completed with
 * it.
 */
#include "core/config/appconfig.h"
#include "core/json/jsonreader.h"
#include "core/values/zvuser.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QTest>
#include <QVariantList>
#include "support/testjson.h"
#include <limits>

namespace {

const QString site = QStringLiteral("https://zv.example");

} // namespace

class TestZvUser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other tests, so the expected picture addresses can be
    // written out with this site in them.
    void initTestCase() { AppConfig::setSiteUrl(site); }

    void readsFields_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("expected");

        // Spells out what a nearly empty answer gives: flags are false, the count is 0, and
        // missing texts are null. The display name is taken from the trimmed user name.
        QTest::newRow("id and padded user name only")
            << QByteArray("{'id': 7, 'username': '  nika  '}")
            << QByteArray("{'id': 7, 'username': 'nika', 'display_name': 'nika', 'avatar_url': null,"
                          "'banner_url': null, 'email': null, 'created_at': null, 'follower_count': 0,"
                          "'is_admin': false, 'show_admin_badge': false, 'is_live': false,"
                          "'is_verified': false, 'is_partner': false, 'is_streamer': false,"
                          "'is_following': false, 'sub_enabled': false}");
        // A row lists just the fields it is about; the cache form holds more keys than these
        // three, and the extra ones are not compared.
        QTest::newRow("nothing at all") << QByteArray("{}")
                                        << QByteArray("{'id': 0, 'username': '', 'display_name': ''}");
        // A blank name counts as given: it is trimmed to an empty text and does not fall back. The
        // null in the next row counts as missing and does.
        QTest::newRow("blank display name stays empty")
            << QByteArray("{'username': 'nika', 'display_name': '   '}")
            << QByteArray("{'display_name': ''}");
        QTest::newRow("null display name falls back to the user name")
            << QByteArray("{'username': 'nika', 'display_name': null}")
            << QByteArray("{'display_name': 'nika'}");
        // The fraction is dropped, not rounded: 7.9 gives 7, where rounding would give 8.
        QTest::newRow("fractional id is cut") << QByteArray("{'id': 7.9}") << QByteArray("{'id': 7}");

        // Pictures.
        QTest::newRow("bare avatar file goes under uploads")
            << QByteArray("{'avatar': ' me.png '}")
            << QByteArray("{'avatar_url': 'https://zv.example/uploads/avatars/me.png'}");
        QTest::newRow("full avatar address unchanged")
            << QByteArray("{'avatar': 'http://cdn.example/a.png'}")
            << QByteArray("{'avatar_url': 'http://cdn.example/a.png'}");
        // Blank has to mean no picture; joining it to the uploads folder would give the address of
        // the folder itself.
        QTest::newRow("blank avatar is none") << QByteArray("{'avatar': '   '}")
                                              << QByteArray("{'avatar_url': null}");
        QTest::newRow("avatar_url wins over avatar")
            << QByteArray("{'avatar_url': 'https://a/1.png', 'avatar': '2.png'}")
            << QByteArray("{'avatar_url': 'https://a/1.png'}");
        // A null is passed over as if the key were absent, so the search goes on to the next one.
        QTest::newRow("null avatar_url gives way to avatar")
            << QByteArray("{'avatar_url': null, 'avatar': '2.png'}")
            << QByteArray("{'avatar_url': 'https://zv.example/uploads/avatars/2.png'}");
        // Picture keys accept a number by its text, 12 becoming the file name "12", while a number
        // as user name fails the read.
        QTest::newRow("numeric avatar is read by its text form")
            << QByteArray("{'avatar': 12}")
            << QByteArray("{'avatar_url': 'https://zv.example/uploads/avatars/12'}");
        QTest::newRow("a file name climbing out of its folder is no picture")
            << QByteArray("{'avatar': '../../api/logout?x=1'}")
            << QByteArray("{'avatar_url': null}");
        // Banners are completed with their own folder, uploads/banners, not the one for avatars.
        QTest::newRow("offline banner is the last banner choice")
            << QByteArray("{'banner': null, 'offline_banner': 'off.jpg'}")
            << QByteArray("{'banner_url': 'https://zv.example/uploads/banners/off.jpg'}");

        // Flags.
        QTest::newRow("is_live YES padded") << QByteArray("{'is_live': 'YES '}") << QByteArray("{'is_live': true}");
        QTest::newRow("is_live 2") << QByteArray("{'is_live': 2}") << QByteArray("{'is_live': false}");
        QTest::newRow("is_live on") << QByteArray("{'is_live': 'on'}") << QByteArray("{'is_live': false}");
        QTest::newRow("is_live list") << QByteArray("{'is_live': [true]}") << QByteArray("{'is_live': false}");
        // One field sets three flags, because verified and streamer are derived from the partner
        // state as well as from their own keys.
        QTest::newRow("approved partner is verified and a streamer")
            << QByteArray("{'partner_status': 'approved'}")
            << QByteArray("{'is_partner': true, 'is_verified': true, 'is_streamer': true}");
        // Unlike the text of is_live, the capital letter matters here.
        QTest::newRow("partner status is compared exactly")
            << QByteArray("{'partner_status': 'Approved'}")
            << QByteArray("{'is_partner': false, 'is_verified': false, 'is_streamer': false}");
        // The derivation does not run backwards: this key gives verified and streamer but leaves
        // partner false.
        QTest::newRow("site-verified streamer is not a partner")
            << QByteArray("{'site_verified_streamer': 1}")
            << QByteArray("{'is_partner': false, 'is_verified': true, 'is_streamer': true}");
        QTest::newRow("verified alone makes a streamer")
            << QByteArray("{'is_verified': true}") << QByteArray("{'is_streamer': true}");

        // Texts and counts.
        QTest::newRow("empty phone stays empty, texts trimmed")
            << QByteArray("{'phone': '', 'email': ' a@b.c ', 'bio': null}")
            << QByteArray("{'phone': '', 'email': 'a@b.c', 'bio': null}");
        // Taken by its text whatever its kind, so a number of seconds is kept as digits and not
        // turned into a date.
        QTest::newRow("created_at of any kind, as its text")
            << QByteArray("{'created_at': 1700000000}") << QByteArray("{'created_at': '1700000000'}");
        QTest::newRow("counts") << QByteArray("{'follower_count': 12.9, 'total_views': 5}")
                                << QByteArray("{'follower_count': 12, 'total_views': 5}");
    }

    void readsFields()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, expected);
        // A mismatch can come from the reading or from the writing, since the value passes through
        // both.
        compareJsonFields(ZvUser::fromJson(testJson(json)).toCacheJson(), testJson(expected));
    }

    // For these fields a value of the wrong kind is an error, not a default: even the text '7' is
    // not converted to an id, though it holds a number.
    void wrongKindFailsTheWholeRead_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("id as text") << QByteArray("{'id': '7', 'username': 'nika'}");
        QTest::newRow("username as number") << QByteArray("{'username': 5}");
        QTest::newRow("display_name as object") << QByteArray("{'display_name': {'fa': 'x'}}");
        QTest::newRow("follower_count as text") << QByteArray("{'follower_count': '12'}");
        QTest::newRow("email as flag") << QByteArray("{'email': true}");
        QTest::newRow("social link as number") << QByteArray("{'social_telegram': 1}");
    }

    void wrongKindFailsTheWholeRead()
    {
        QFETCH(QByteArray, json);
        // The throw leaves the caller with no user at all, rather than one with some fields
        // filled.
        QVERIFY_THROWS_EXCEPTION(JsonReader::TypeError, ZvUser::fromJson(testJson(json)));
    }

    void hugeNumbersAreClamped_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        constexpr qint64 min = std::numeric_limits<qint64>::min();
        // A double cannot hold this number: it would round up to 2^63, one past the limit. The
        // exact match therefore needs the id to be read as an integer.
        QTest::newRow("largest 64-bit id exactly") << QByteArray("{'id': 9223372036854775807}") << max;
        // Beyond the range the nearest limit is used. In C++ converting such a double to qint64 is
        // undefined, so the clamp has to come before the conversion.
        QTest::newRow("2^64") << QByteArray("{'id': 18446744073709551616}") << max;
        QTest::newRow("1e300") << QByteArray("{'id': 1e300}") << max;
        QTest::newRow("-1e300") << QByteArray("{'id': -1e300}") << min;
    }

    void hugeNumbersAreClamped()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        QCOMPARE(ZvUser::fromJson(testJson(json)).id(), id);
    }

    void socialsKeepNetworkOrderAndSkipBlanks()
    {
        const ZvUser user = ZvUser::fromJson(fixtureJson("user_full.json"));
        // The comparison covers order as well as content, so these entries must stay in the order
        // the class gives them.
        const ZvUser::Socials expected{
            {QStringLiteral("instagram"), QStringLiteral("https://instagram.com/golnar.art")},
            {QStringLiteral("telegram"), QStringLiteral("https://t.me/golnar_art")},
            {QStringLiteral("twitch"), QStringLiteral("https://twitch.tv/golnar")},
        };
        QCOMPARE(user.socials(), expected);
        // A network without a link and an unheard-of name both answer with no value, and neither
        // gets a key in the cache.
        QCOMPARE(user.social(QStringLiteral("kick")), std::nullopt);
        QCOMPARE(user.social(QStringLiteral("myspace")), std::nullopt);
        const QJsonObject cache = user.toCacheJson();
        QVERIFY(!cache.contains(QLatin1String("social_kick")));
        QVERIFY(!cache.contains(QLatin1String("social_myspace")));
        QCOMPARE(cache.value(QLatin1String("social_instagram")).toString(), QStringLiteral("https://instagram.com/golnar.art"));
    }

    void cacheFormReadsBackTheSame()
    {
        const ZvUser user = ZvUser::fromJson(fixtureJson("user_full.json"));
        compareJsonFields(user.toCacheJson(), testJson("{'id': 4242, 'username': 'golnar_art', 'display_name': 'Golnar',"
                                                       "'avatar_url': 'https://zv.example/uploads/avatars/golnar.png',"
                                                       "'banner_url': 'https://cdn.zv.example/banners/golnar.jpg', 'email': 'golnar@example.com',"
                                                       "'phone': '', 'show_admin_badge': true, 'is_live': false, 'is_verified': true, 'is_partner': true,"
                                                       "'is_streamer': true, 'sub_enabled': true, 'total_views': 982113,"
                                                       "'created_at': '2023-04-01 10:22:00'}"));

        const QJsonObject cache = user.toCacheJson();
        // A new fixed key in the cache form changes the 21. Social links are counted apart,
        // because only those that are present are written.
        QCOMPARE(cache.size(), 21 + 3); // the fixed keys and one per social link
        // The cache is read by the same fromJson as a service's answer. Completed picture
        // addresses pass through unchanged, so the site is not put in front of them a second time.
        const ZvUser again = ZvUser::fromJson(cache);
        QCOMPARE(again.toCacheJson(), cache);
        QCOMPARE(again.socials(), user.socials());
        // Absent texts are written as null, not left out.
        const QJsonObject bare = ZvUser(1, QStringLiteral("a"), QStringLiteral("A")).toCacheJson();
        QVERIFY(bare.contains(QLatin1String("bio")));
        QVERIFY(bare.value(QLatin1String("bio")).isNull());
    }

    void copyWithReplacesOnlyWhatIsGiven()
    {
        const ZvUser user = ZvUser::fromJson(fixtureJson("user_full.json"));

        // An empty optional means "leave as it is", so naming a field with nullopt gives an equal
        // user.
        const ZvUser same = user.copyWith({.displayName = std::nullopt});
        QCOMPARE(same.toCacheJson(), user.toCacheJson());

        // Empty text, 0 and false are real values here and must replace the old ones; a test for
        // truth instead of presence would ignore them. Designated initialisers have to follow the
        // order in which the fields are declared.
        const ZvUser changed = user.copyWith({
            .avatarUrl = QStringLiteral("https://a/new.png"),
            .bio = QString(),
            .followerCount = 0,
            .isFollowing = false,
        });
        // The fields not named above, such as the banner and the email, are listed to show that
        // they were carried over.
        compareJsonFields(changed.toCacheJson(), testJson("{'avatar_url': 'https://a/new.png', 'bio': '', 'follower_count': 0,"
                                                          "'is_following': false, 'display_name': 'Golnar', 'is_live': false,"
                                                          "'banner_url': 'https://cdn.zv.example/banners/golnar.jpg',"
                                                          "'email': 'golnar@example.com', 'is_partner': true}"));
        QCOMPARE(changed.socials(), user.socials());
        QCOMPARE(changed.id(), user.id());
    }

    void constructorDefaults()
    {
        // The three required values come first and the rest by name; whatever is not named takes
        // its default, null for texts and 0 or false otherwise.
        const ZvUser user(3, QStringLiteral("ali"), QStringLiteral("Ali"), {.avatarUrl = QStringLiteral("https://a/1.png")});
        compareJsonFields(user.toCacheJson(), testJson("{'id': 3, 'username': 'ali', 'display_name': 'Ali',"
                                                       "'avatar_url': 'https://a/1.png', 'banner_url': null, 'bio': null,"
                                                       "'follower_count': 0, 'is_live': false, 'is_streamer': false}"));
        QVERIFY(user.socials().isEmpty());
    }

    void qmlReadsFieldsByName()
    {
        const ZvUser user = ZvUser::fromJson(fixtureJson("user_full.json"));
        // Goes through the meta-object, as QML does, and not through the C++ getters. A name that
        // is not a declared property gives index -1 and an invalid QVariant, so renaming a
        // property makes the comparisons below fail.
        auto read = [&](const char *name) {
            const QMetaObject &meta = ZvUser::staticMetaObject;
            return meta.property(meta.indexOfProperty(name)).readOnGadget(&user);
        };
        QCOMPARE(read("username").toString(), QStringLiteral("golnar_art"));
        QCOMPARE(read("followerCount").toLongLong(), 12840);
        QCOMPARE(read("isPartner").toBool(), true);
        QCOMPARE(read("streamDescription").toString(), QStringLiteral("Slow painting, soft music"));
        QCOMPARE(read("bio").toString(), QStringLiteral("Watercolour on Sundays — آبرنگ یکشنبه‌ها"));
        // QML gets the links as a list of maps with the network under a key, in the same order as
        // socials().
        const QVariantList socials = read("socials").toList();
        QCOMPARE(socials.size(), 3);
        QCOMPARE(socials.first().toMap().value(QStringLiteral("network")).toString(), QStringLiteral("instagram"));
        // None reads as an empty text.
        const ZvUser bare(1, QStringLiteral("a"), QStringLiteral("A"));
        QCOMPARE(ZvUser::staticMetaObject.property(ZvUser::staticMetaObject.indexOfProperty("avatarUrl"))
                     .readOnGadget(&bare)
                     .toString(),
                 QString());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc has to be included
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestZvUser)
#include "tst_zvuser.moc"
