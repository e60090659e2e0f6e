/*
 * Exercises a cache kept in the preferences store: the signed-in user, followed channels per user
 * id, recent profiles and recent searches. Tests write through the service and read back through
 * it, or look at the raw stored value where its exact form matters; others plant damaged values
 * directly in the store and check what the readers make of them. Damaged data must read as
 * nothing, or lose its bad elements, without an exception, while a failed write must raise one.
 * The fixture is rebuilt around each test, but the service object and the clock value live as long
 * as the test class.
 */
#include "core/settings/preferencekeys.h"
#include "core/storage/preferences.h"
#include "session/localcacheservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"
#include "support/testjson.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class TestLocalCache : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ServiceFixture> m_fx;
    // Milliseconds, written as "at" in a remembered profile. Not put back by init:
    // rememberedProfileForm expects this starting value and runs before the test that advances it,
    // since Qt Test runs slots in the order they are declared.
    qint64 m_now = 1700000000000;

    // Over the app's store, as the root makes it.
    LocalCacheService m_cache{nullptr};
    LocalCacheService &cache() { return m_cache; }
    Preferences &prefs() { return Preferences::instance(); }
    // A missing key and a stored empty string both come back as an empty string, so tests that
    // need to know whether a key exists ask contains() instead.
    QString raw(const char *key) { return prefs().getString(QLatin1String(key)).value_or(QString()); }

    // The display name is the upper-case user name, so the two differ and a comparison of the
    // cache JSON would notice them being swapped or lost.
    static StreamPreview channel(const QString &name, qint64 userId)
    {
        StreamPreview::Fields f;
        f.username = name;
        f.title = QStringLiteral("Offline");
        f.category = QStringLiteral("Following");
        f.userId = userId;
        f.displayName = name.toUpper();
        return StreamPreview(std::move(f));
    }

    // Goes through the service's reader, so the order is the one callers get and entries it drops
    // do not appear.
    QStringList recentNames()
    {
        QStringList names;
        for (const ZvUser &u : cache().loadRecentProfiles())
            names << u.username();
        return names;
    }

private Q_SLOTS:
    // The clock lambda reads m_now when called, so a test can move time on by changing the field.
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>(ServiceFixture::Parts::EnvironmentOnly);
        cache().setClock([this] { return m_now; });
    }

    // The clock is taken back before the fixture goes, the reverse of the order in init.
    void cleanup()
    {
        cache().setClock({});
        m_fx.reset();
    }

    // ---- cached user -----------------------------------------------------------------------------

    void userSessionRoundTrip()
    {
        const ZvUser user = ZvUser::fromJson(fixtureJson("user_full.json"));
        cache().saveUserSession(user);
        m_fx->env().restart();

        const std::optional<ZvUser> read = cache().loadUserSession();
        QVERIFY(read);
        // Comparing the cache form of both users covers all the fields that form carries, without
        // listing them here.
        QCOMPARE(read->toCacheJson(), user.toCacheJson());
        QCOMPARE(read->displayName(), QStringLiteral("Golnar"));

        cache().clearUserSession();
        // Clearing removes the key itself; an empty string left under it would fail here, though
        // it would also read as no user.
        QVERIFY(!prefs().contains(QLatin1String(PreferenceKeys::cachedUser.name)));
        QCOMPARE(cache().loadUserSession(), std::nullopt);
    }

    void damagedUserSession_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << "";
        QTest::newRow("not JSON") << "{not json";
        // Valid JSON, but the outer value has to be an object; a list holding a good user does not
        // count.
        QTest::newRow("a list") << "[{\"username\": \"sara\"}]";
        // One field of the wrong kind rejects the whole user: "seven" is not read as id 0 with the
        // name kept.
        QTest::newRow("a value of the wrong kind") << "{\"id\": \"seven\", \"username\": \"sara\"}";
    }

    void damagedUserSession()
    {
        QFETCH(QString, stored);
        prefs().setString(QLatin1String(PreferenceKeys::cachedUser.name), stored);
        QCOMPARE(cache().loadUserSession(), std::nullopt);
        // Left in place: only a save or a sign-out replaces it.
        QCOMPARE(raw(PreferenceKeys::cachedUser.name), stored);
    }

    void userSessionOfAnotherTypeReadsAsNone()
    {
        // The key normally holds text. A number under it must read as no user rather than raise.
        prefs().setInt(QLatin1String(PreferenceKeys::cachedUser.name), 5);
        QCOMPARE(cache().loadUserSession(), std::nullopt);
    }

    // ---- followed channels -----------------------------------------------------------------------

    void followingPerUser()
    {
        // Two users are saved one after the other, so the reads below show that the second save
        // leaves the first list alone.
        cache().saveFollowing(42, {channel("sara", 1), channel("ali", 2)});
        cache().saveFollowing(43, {channel("neda", 3)});

        const QList<StreamPreview> read = cache().loadFollowing(42);
        QCOMPARE(read.size(), 2);
        QCOMPARE(read[0].username(), QStringLiteral("sara"));
        QCOMPARE(read[1].username(), QStringLiteral("ali"));
        QCOMPARE(read[1].toCacheJson(), channel("ali", 2).toCacheJson());
        QCOMPARE(cache().loadFollowing(43).size(), 1);
        // The key ends in the user id, 42 here. Changing the prefix would leave lists that are
        // already stored unread.
        QVERIFY(prefs().contains(QStringLiteral("zv_following_cache_v1_42")));
        QVERIFY(cache().loadFollowing(44).isEmpty());
    }

    void followingWithoutUserTouchesNothing()
    {
        cache().saveFollowing(0, {channel("sara", 1)});
        // Negative ids are turned away like 0, and silently: no exception, no key.
        cache().saveFollowing(-3, {channel("sara", 1)});
        QVERIFY(prefs().keys().isEmpty());
        // A list is planted under the key that id 0 would give, so the empty answer below comes
        // from the id check and not from a missing entry.
        prefs().setString(QStringLiteral("zv_following_cache_v1_0"), QStringLiteral("[{\"username\": \"x\"}]"));
        QVERIFY(cache().loadFollowing(0).isEmpty());
    }

    void damagedFollowing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("not JSON") << "[{" << QStringList();
        QTest::newRow("not a list") << "{\"username\": \"sara\"}" << QStringList();
        // Six elements go in: 1, "x" and null are not objects, and the name of two blanks is empty
        // once trimmed. The two that remain keep their order.
        QTest::newRow("odd elements skipped, nameless dropped")
            << "[1, \"x\", {\"username\": \"sara\"}, {\"username\": \"  \"}, null, {\"username\": \"ali\"}]"
            << QStringList{"sara", "ali"};
        // Stricter than for odd elements: "many" is no number, and that one field costs the whole
        // list, including the sound entry before it.
        QTest::newRow("a value of the wrong kind empties the list")
            << "[{\"username\": \"sara\"}, {\"username\": \"ali\", \"viewer_count\": \"many\"}]" << QStringList();
    }

    void damagedFollowing()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, names);
        prefs().setString(QStringLiteral("zv_following_cache_v1_9"), stored);
        QStringList read;
        for (const StreamPreview &c : cache().loadFollowing(9))
            read << c.username();
        QCOMPARE(read, names);
    }

    // ---- recent profiles -------------------------------------------------------------------------

    void rememberedProfileForm()
    {
        // is_verified is left unset and has to be stored as false, not left out.
        RecentProfileFlags flags;
        flags.userId = 12;
        flags.isPartner = true;
        flags.isLive = true;
        // The name is trimmed and, with no display name given, serves as that too. The avatar
        // address is stored with its blanks and trimmed when read, as the last check shows.
        cache().rememberProfile(QStringLiteral("  Sara "), std::nullopt, QStringLiteral(" https://cdn/a.png "), flags);
        // The whole text is compared, so the key names, their order and the compact form are all
        // part of the stored format.
        QCOMPARE(raw(PreferenceKeys::recentProfiles.name),
                 QStringLiteral("[{\"username\":\"Sara\",\"display_name\":\"Sara\",\"avatar_url\":\" https://cdn/a.png \","
                                "\"id\":12,\"is_partner\":true,\"is_verified\":false,\"is_live\":true,\"at\":1700000000000}]"));

        const ZvUser read = cache().loadRecentProfiles().first();
        QCOMPARE(read.id(), 12);
        QVERIFY(read.isPartner() && read.isLive());
        QCOMPARE(read.avatarUrl(), std::optional<QString>(QStringLiteral("https://cdn/a.png")));
    }

    void rememberMovesToFrontAndKeepsTwenty()
    {
        // Twenty-five names go in and twenty stay: user24 down to user5, with user0 to user4
        // dropped from the old end.
        for (int i = 0; i < 25; ++i) {
            m_now += 1000;
            cache().rememberProfile(QStringLiteral("user%1").arg(i), QStringLiteral(" User %1 ").arg(i), std::nullopt);
        }
        QStringList names = recentNames();
        QCOMPARE(names.size(), 20);
        QCOMPARE(names.first(), QStringLiteral("user24"));
        QCOMPARE(names.last(), QStringLiteral("user5"));

        // The name matches user10 whatever its case. The old entry is replaced, so the size stays
        // 20 and the new spelling is the one kept.
        cache().rememberProfile(QStringLiteral("USER10"), std::nullopt, std::nullopt);
        names = recentNames();
        QCOMPARE(names.size(), 20);
        QCOMPARE(names.first(), QStringLiteral("USER10"));
        // This count is case-sensitive, so 0 means the old spelling is gone and not merely moved.
        QCOMPARE(names.count(QStringLiteral("user10")), 0);
        QCOMPARE(names[1], QStringLiteral("user24"));
        // Older entries are kept in the full cache form, names and all.
        QCOMPARE(cache().loadRecentProfiles()[1].displayName(), QStringLiteral("User 24"));

        // A name of blanks is ignored, even with a display name beside it, and the list stays
        // exactly as it was.
        cache().rememberProfile(QStringLiteral(" \t "), QStringLiteral("Nobody"), std::nullopt);
        QCOMPARE(recentNames(), names);
    }

    void recentProfilesOfBothForms()
    {
        // The list may mix two forms: the full cache form of a user and the short one that
        // rememberProfile writes. Both must be read from the same value.
        const ZvUser older(5, QStringLiteral("ali"), QStringLiteral("Ali"));
        // Of these four elements the number and the entry with an empty name are dropped. An id of
        // 0 and a null avatar are no reason to drop the last one.
        QJsonArray stored{older.toCacheJson(), 7, QJsonObject{{"username", ""}},
                          testJson("{'username': 'sara', 'display_name': 'Sara', 'avatar_url': null, 'id': 0,"
                                   " 'is_partner': false, 'is_verified': true, 'is_live': false, 'at': 1}")};
        prefs().setString(QLatin1String(PreferenceKeys::recentProfiles.name),
                          QString::fromUtf8(QJsonDocument(stored).toJson()));

        const QList<ZvUser> read = cache().loadRecentProfiles();
        QCOMPARE(read.size(), 2);
        QCOMPARE(read[0].toCacheJson(), older.toCacheJson());
        QCOMPARE(read[1].username(), QStringLiteral("sara"));
        QVERIFY(read[1].isVerified());

        // Text that does not parse gives an empty list, not an error.
        prefs().setString(QLatin1String(PreferenceKeys::recentProfiles.name), QStringLiteral("{oops"));
        QVERIFY(cache().loadRecentProfiles().isEmpty());
    }

    // ---- recent searches -------------------------------------------------------------------------

    void searchRecent_data()
    {
        QTest::addColumn<QStringList>("pushed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("newest first, trimmed") << QStringList{"music", " games  "} << QStringList{"games", "music"};
        // Length is counted after trimming: "  b " has four characters but one remains, so it is
        // dropped, while "ab" is just long enough.
        QTest::newRow("one character is not stored") << QStringList{"a", "  b ", "ab"} << QStringList{"ab"};
        // "MUSIC" replaces "Music" instead of joining it, so three pushes leave two entries.
        QTest::newRow("same query in another case moves to the front in its new form")
            << QStringList{"Music", "games", "MUSIC"} << QStringList{"MUSIC", "games"};
        QTest::newRow("persian") << QStringList{"موسیقی", "بازی"} << QStringList{"بازی", "موسیقی"};
        // q1 to q13 are pushed in that order against a limit of twelve, so q13 down to q2 remain
        // and q1 falls out.
        QStringList thirteen;
        QStringList twelve;
        for (int i = 1; i <= 13; ++i)
            thirteen << QStringLiteral("q%1").arg(i);
        for (int i = 13; i >= 2; --i)
            twelve << QStringLiteral("q%1").arg(i);
        QTest::newRow("the thirteenth pushes the oldest out") << thirteen << twelve;
    }

    void searchRecent()
    {
        QFETCH(QStringList, pushed);
        QFETCH(QStringList, expected);
        // Pushed one at a time, oldest first, which is why the expected lists run the other way.
        for (const QString &q : pushed)
            cache().pushSearchRecent(q);
        QCOMPARE(cache().loadSearchRecent(), expected);
        // Stored as the store's own list, not as JSON text.
        QCOMPARE(prefs().getStringList(QLatin1String(PreferenceKeys::searchRecent.name)).value_or(QStringList()), expected);
    }

    void searchRecentRemoveAndClear()
    {
        QVERIFY(cache().loadSearchRecent().isEmpty());
        for (const char *q : {"music", "Games", "art"})
            cache().pushSearchRecent(QString::fromUtf8(q));
        // Removal ignores case, as pushing does: "GAMES" takes out the stored "Games", and the
        // others keep their newest-first order.
        cache().removeSearchRecent(QStringLiteral("GAMES"));
        QCOMPARE(cache().loadSearchRecent(), (QStringList{"art", "music"}));
        cache().removeSearchRecent(QStringLiteral(" art")); // not trimmed: no match
        QCOMPARE(cache().loadSearchRecent(), (QStringList{"art", "music"}));
        cache().clearSearchRecent();
        // As with the user, clearing removes the key and does not store an empty list.
        QVERIFY(!prefs().contains(QLatin1String(PreferenceKeys::searchRecent.name)));
        QVERIFY(cache().loadSearchRecent().isEmpty());
    }

    // ---- a store that cannot be written ----------------------------------------------------------

    void writersRaiseWhenTheStoreFails()
    {
        // A folder where the preferences file belongs: every write fails.
        QVERIFY(QDir().mkpath(Preferences::instance().path()));
        // The store has to be reopened after the folder is made, so that the new instance meets
        // the folder where it expects its file.
        Preferences::reopen();
        const ZvUser user(1, QStringLiteral("sara"), QStringLiteral("Sara"));
        QVERIFY_THROWS_EXCEPTION(CacheWriteError, cache().saveUserSession(user));
        QVERIFY_THROWS_EXCEPTION(CacheWriteError, cache().saveFollowing(1, {channel("ali", 2)}));
        QVERIFY_THROWS_EXCEPTION(CacheWriteError, cache().rememberProfile(QStringLiteral("ali"), std::nullopt, std::nullopt));
        QVERIFY_THROWS_EXCEPTION(CacheWriteError, cache().pushSearchRecent(QStringLiteral("music")));
        // Clearing is a write as well and must raise, even though no search could be stored before
        // it.
        QVERIFY_THROWS_EXCEPTION(CacheWriteError, cache().clearSearchRecent());
        // The readers still answer.
        QVERIFY(cache().loadFollowing(7).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLocalCache)
#include "tst_localcache.moc"
