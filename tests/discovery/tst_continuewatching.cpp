/*
 * Drives ContinueWatchingService through its public calls and checks two places after each step:
 * the list in memory and the text kept in Preferences. The fixture gives each test a fresh
 * environment, so a list written by one case cannot reach the next. Persistence is proved by
 * restarting that environment and letting a second service load what the first one wrote. Cases
 * that never call setAccount work on the signed-out viewer's list, whose preference key the class
 * holds in a field.
 */
#include "core/settings/preferencekeys.h"
#include "core/storage/preferences.h"
#include "discovery/continuewatchingservice.h"
#include "support/servicefixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

// The fields other than name and title are fixed, so entries differ just where a test wants them
// to. The playlist address is left unset by default and is given by the one case that checks it
// gets dropped.
StreamPreview channel(const QString &name, const QString &title = QStringLiteral("t"), bool withPlaylist = false)
{
    StreamPreview::Fields f;
    f.username = name;
    f.title = title;
    f.category = QStringLiteral("Music");
    f.viewerCount = 7;
    f.isLive = true;
    f.isZelvane = true;
    if (withPlaylist)
        f.hlsUrl = QStringLiteral("https://cdn.example/live/master.m3u8");
    return StreamPreview(std::move(f));
}

// Keeps the order of the service's list, so comparing the result checks order as well as content.
QStringList names(const ContinueWatchingService &service)
{
    QStringList out;
    for (const StreamPreview &p : service.items())
        out << p.username();
    return out;
}

} // namespace

class TestContinueWatching : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    // The key of the signed-out list. eachAccountHasItsOwnList checks that storeKeyFor(0) gives
    // the same key.
    const QString key = QLatin1String(PreferenceKeys::continueWatching.name);

    // A missing key reads as an empty string here, so tests that must tell "deleted" from "empty"
    // ask contains(key) instead.
    QString stored() { return Preferences::instance().getString(key).value_or(QString()); }

    // What a new start of the app reads back.
    QStringList reloaded()
    {
        // The restart has to come before the new service is built and loaded; otherwise the names
        // could come from state still held in memory, not from what was saved.
        m_fx->env().restart();
        ContinueWatchingService fresh(nullptr);
        fresh.load();
        return names(fresh);
    }

private Q_SLOTS:
    // Qt Test calls init before each test function and before each data row, so every row starts
    // with its own environment.
    void init() { m_fx = std::make_unique<ServiceFixture>(ServiceFixture::Parts::EnvironmentOnly); }
    void cleanup() { m_fx.reset(); }

    void remembersNewestFirstAndSurvivesRestart()
    {
        ContinueWatchingService service(nullptr);
        QSignalSpy changed(&service, &ContinueWatchingService::changed);
        service.remember(channel("a"));
        service.remember(channel("b"));
        service.remember(channel("c"));
        QCOMPARE(names(service), (QStringList{"c", "b", "a"}));
        // Each remember announces itself once: three calls, three signals.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(reloaded(), (QStringList{"c", "b", "a"}));
    }

    // The same channel, however its name is written, is one entry: moved to the front with the new data.
    void sameChannelMovesToTheFront_data()
    {
        QTest::addColumn<QString>("again");
        QTest::newRow("same") << "mina_mc";
        QTest::newRow("other case") << "Mina_MC";
        // Trimming is for comparison alone: the entry matches "mina_mc", yet its stored name keeps
        // the spaces, as the test below checks.
        QTest::newRow("spaces") << "  mina_mc ";
    }
    void sameChannelMovesToTheFront()
    {
        QFETCH(QString, again);
        ContinueWatchingService service(nullptr);
        service.remember(channel("mina_mc", "old"));
        service.remember(channel("other"));
        service.remember(channel(again, "new"));
        // Three calls leave two entries, because the first and third name the same channel.
        QCOMPARE(service.count(), 2);
        QCOMPARE(service.items().first().username(), again); // kept as given
        QCOMPARE(service.items().first().title(), QStringLiteral("new"));
        QCOMPARE(service.items().last().username(), QStringLiteral("other"));
    }

    void keepsTheNewestEighteen()
    {
        ContinueWatchingService service(nullptr);
        // One more than the limit of 18: c1, the oldest, falls off the end and c19 down to c2
        // remain.
        for (int i = 1; i <= 19; ++i)
            service.remember(channel(QStringLiteral("c%1").arg(i)));
        QCOMPARE(service.count(), ContinueWatchingService::limit);
        QCOMPARE(service.items().first().username(), QStringLiteral("c19"));
        QCOMPARE(service.items().last().username(), QStringLiteral("c2"));
        // The number is written out here, while the check above uses the constant, so a change of
        // the limit has to be made knowingly in this test too.
        QCOMPARE(reloaded().size(), 18);
    }

    void blankNameChangesNothing()
    {
        ContinueWatchingService service(nullptr);
        QSignalSpy changed(&service, &ContinueWatchingService::changed);
        service.remember(channel("   "));
        QCOMPARE(service.count(), 0);
        QCOMPARE(changed.count(), 0);
        // A refused name must not even create the key; an empty list written to the store would
        // fail here.
        QVERIFY(!Preferences::instance().contains(key));
    }

    void playlistIsNeverKept()
    {
        ContinueWatchingService service(nullptr);
        service.remember(channel("a", "t", true));
        // The address is already gone from the list in memory, not just left out when saving.
        QVERIFY(!service.items().first().hlsUrl());
        // Searches the raw stored text, so the address would be found under whatever field name it
        // was written.
        QVERIFY(!stored().contains(QLatin1String("m3u8")));
        m_fx->env().restart();
        ContinueWatchingService fresh(nullptr);
        fresh.load();
        QCOMPARE(fresh.count(), 1);
        QVERIFY(!fresh.items().first().hlsUrl());
    }

    void removeMatchesTrimmedInAnyCase()
    {
        ContinueWatchingService service(nullptr);
        service.remember(channel("Sara"));
        service.remember(channel("ali"));
        // Trimmed and compared without case, "  sARA " is the entry "Sara"; "ali" stays, in memory
        // and after a restart.
        service.remove(QStringLiteral("  sARA "));
        QCOMPARE(names(service), QStringList{"ali"});
        QCOMPARE(reloaded(), QStringList{"ali"});
        service.remove(QStringLiteral("   ")); // nothing to remove
    }

    void clearEmptiesAndDeletesTheKey()
    {
        ContinueWatchingService service(nullptr);
        service.remember(channel("a"));
        // Created after remember, so the count below holds clear's signal alone.
        QSignalSpy changed(&service, &ContinueWatchingService::changed);
        service.clear();
        QCOMPARE(service.count(), 0);
        QCOMPARE(changed.count(), 1);
        // Clearing deletes the key; it does not leave an empty list in its place.
        QVERIFY(!Preferences::instance().contains(key));
    }

    // Each account has its own list, and so has the signed-out viewer: a switch shows the other's.
    void eachAccountHasItsOwnList()
    {
        ContinueWatchingService service(nullptr);
        service.remember(channel("guest_pick"));
        QSignalSpy changed(&service, &ContinueWatchingService::changed);
        // The switch alone gives one signal and an empty list: the guest's entry is not carried
        // over to account 7.
        service.setAccount(7);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(names(service), QStringList());
        service.remember(channel("sara_pick"));
        service.setAccount(8);
        QCOMPARE(names(service), QStringList());
        // Runs while account 8 is current, so it must leave the lists of account 7 and of the
        // guest alone; the next switches prove it.
        service.clear();
        // No load call is needed: setAccount itself brings back the list stored for that account.
        service.setAccount(7);
        QCOMPARE(names(service), QStringList{"sara_pick"});
        service.setAccount(0);
        QCOMPARE(names(service), QStringList{"guest_pick"});
        QVERIFY(Preferences::instance().contains(ContinueWatchingService::storeKeyFor(7)));
        QVERIFY(!Preferences::instance().contains(ContinueWatchingService::storeKeyFor(8)));
        // Account 0 is the signed-out viewer and uses the plain preference key.
        QCOMPARE(ContinueWatchingService::storeKeyFor(0), key);
    }

    // A channel opened from a link has only its name; the details fill its entry in where it stands.
    void detailsFillInAnEntryInPlace()
    {
        ContinueWatchingService service(nullptr);
        service.remember(channel("a"));
        service.remember(channel("b"));
        // "A " finds the entry "a" by the same trimmed, caseless match. The entry keeps its own
        // spelling, as the names compared below show.
        StreamPreview::Fields f = channel("A ").fields();
        f.avatarUrl = QStringLiteral("https://cdn.example/a.png");
        f.displayName = QStringLiteral("Ay");
        f.title = QStringLiteral("a new title");
        QSignalSpy changed(&service, &ContinueWatchingService::changed);
        service.fillIn(StreamPreview(f));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(names(service), (QStringList{"b", "a"}));
        const StreamPreview &a = service.items().at(1);
        QCOMPARE(a.avatarUrl(), std::optional<QString>(QStringLiteral("https://cdn.example/a.png")));
        QCOMPARE(a.displayName(), std::optional<QString>(QStringLiteral("Ay")));
        // The entry already had the title "t", so the offered "a new title" is ignored: fillIn
        // adds what is missing and replaces nothing here.
        QCOMPARE(a.title(), QStringLiteral("t"));
        QCOMPARE(reloaded(), (QStringList{"b", "a"}));
        // Nothing to add, or a channel not in the list: nothing changes.
        ContinueWatchingService again(nullptr);
        // Loading before the spy exists keeps load's own signal out of the count.
        again.load();
        QSignalSpy quiet(&again, &ContinueWatchingService::changed);
        // The avatar and display name were saved by the first fillIn and came back with load, so
        // the same details now add nothing. Had they not been saved, this call would fill them in
        // again and emit.
        again.fillIn(StreamPreview(f));
        again.fillIn(channel("c"));
        QCOMPARE(quiet.count(), 0);
    }

    // Whatever is stored, load gives a list (maybe empty) and announces it.
    void damagedStoreLoadsWhatCanBeTrusted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Made with toCacheJson, so the good entry always has the shape the service itself reads,
        // even if that format changes.
        const QByteArray good = QJsonDocument(channel("good").toCacheJson()).toJson(QJsonDocument::Compact);
        // A null string stands for "write nothing", which leaves the key absent.
        QTest::newRow("missing") << QString() << QStringList();
        QTest::newRow("not json") << "{[nope" << QStringList();
        QTest::newRow("object") << "{\"username\":\"x\"}" << QStringList();
        QTest::newRow("non-objects skipped") << QString::fromUtf8("[1,\"x\"," + good + "]") << QStringList{"good"};
        QTest::newRow("blank name dropped") << QString::fromUtf8("[{\"username\":\"\"}," + good + "]") << QStringList{"good"};
        // An entry with a value of the wrong type costs the whole list, even the good entry before
        // it. The two rows above lose just the bad items.
        QTest::newRow("wrong kind") << QString::fromUtf8("[" + good + ",{\"username\":\"y\",\"viewer_count\":\"many\"}]") << QStringList();
    }
    void damagedStoreLoadsWhatCanBeTrusted()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // Tests for null, not for empty, because null is the marker of the "missing" row.
        if (!text.isNull())
            Preferences::instance().setString(key, text);
        ContinueWatchingService service(nullptr);
        // Must exist before load, whose single signal is expected even when the result is an empty
        // list.
        QSignalSpy changed(&service, &ContinueWatchingService::changed);
        service.load();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(names(service), expected);
    }
};

// Runs the tests under a QCoreApplication, without a GUI. The moc include has to follow the class,
// since the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestContinueWatching)
#include "tst_continuewatching.moc"
