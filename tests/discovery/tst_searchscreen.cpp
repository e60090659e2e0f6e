/*
 * Tests SearchScreenModel, which joins three sources: users found by the service, live cards
 * filtered on the device, and the recent searches and profiles kept in the cache. Text set on the
 * model filters the live cards at once, while the user search waits for a pause that a fake clock
 * controls. Many tests skip the pause by calling runSearch or submit. The recorded queries show
 * what was sent and in which order, and replies held at the service let a test choose which answer
 * arrives first.
 */
#include "discovery/ui/searchscreenmodel.h"
#include "core/text/s.h"
#include "core/settings/localestate.h"
#include "session/authservice.h"
#include "session/authstate.h"
#include "session/localcacheservice.h"
#include "support/fakeclock.h"
#include "support/servicefixture.h"
#include "support/provided.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The display name is the user name in capitals; the three flags decide in which group of results
// the user lands.
QJsonObject user(qint64 id, const QString &name, bool streamer = false, bool live = false, bool partner = false)
{
    return {{"id", id}, {"username", name}, {"display_name", name.toUpper()}, {"is_streamer", streamer}, {"is_live", live}, {"is_partner", partner}, {"is_verified", false}};
}

QJsonObject card(const QString &username, const QString &display, const QString &title)
{
    return {{"username", username}, {"display_name", display}, {"title", title}, {"viewers", 3}, {"is_live", true}};
}

QStringList usernames(const QList<ZvUser> &users)
{
    QStringList out;
    for (const ZvUser &u : users)
        out << u.username();
    return out;
}

// The live cards left by the current text, in the order shown.
QStringList liveNames(SearchScreenModel &model)
{
    QStringList out;
    for (const StreamPreview &p : model.liveMatches()->items())
        out << p.username();
    return out;
}

} // namespace

class TestSearchScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    // Time moves just when a test calls advance, so the typing pause can be checked to the
    // millisecond without real waiting.
    std::unique_ptr<FakeClock> m_clock;
    // The app's cache, which keeps the recent searches and profiles.
    Provided<LocalCacheService> m_cache{nullptr};
    // Both lists are read by the handlers from init at the time of a request, so a test can
    // replace them before it loads.
    QJsonArray m_users;
    QJsonArray m_live;

    // The clock is handed over as a factory and the client by address; both belong to the fixture,
    // so a model must not outlive its test.
    std::unique_ptr<SearchScreenModel> make()
    {
        return std::make_unique<SearchScreenModel>(SearchScreenModel::Dependencies{m_clock->factory(), &m_fx->client()});
    }

    // One entry per request, in the order sent; a search for the empty text shows up as an empty
    // string.
    QStringList searchesSent() const
    {
        QStringList queries;
        for (const RecordedRequest &r : m_fx->mobileCalls("search"))
            queries << r.queryValue("q");
        return queries;
    }

    // Lets every request in flight answer.
    void settle(SearchScreenModel &model)
    {
        QTRY_VERIFY(!model.loading());
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_clock = std::make_unique<FakeClock>();
        // One user of each kind: mina is a live streamer, minoo has no flag, and minaa is a
        // partner but not a streamer.
        m_users = {user(1, "mina", true, true), user(2, "minoo"), user(3, "minaa", false, false, true)};
        // Each card can be found by something different: a Persian display name, a title with
        // Latin digits, a Persian title.
        m_live = {card("mina", QString::fromUtf8("مینا"), "Valorant night"), card("reza", "Reza", "chess 2026"),
                  card("ali", QString::fromUtf8("علی"), QString::fromUtf8("گپ شب"))};
        m_fx->mobile("search", [this](const RecordedRequest &) {
            return ScriptedReply::json({{"success", true}, {"users", m_users}});
        });
        m_fx->mobile("live", [this](const RecordedRequest &) {
            return ScriptedReply::json({{"success", true}, {"cards", m_live}, {"categories", QJsonArray()}});
        });
    }
    void cleanup()
    {
        // The fixture goes last, since it was created first.
        m_clock.reset();
        m_fx.reset();
    }

    void typingWaitsThePauseThenSearchesOnce()
    {
        auto model = make();
        runSync(model->reloadLive());
        model->setText("m");
        m_clock->advance(200ms);
        model->setText("mi");
        // The second key restarted the pause: 549 ms have passed since "m" but 349 since "mi", one
        // short of the 350 needed, so nothing is sent yet.
        m_clock->advance(349ms);
        QVERIFY(searchesSent().isEmpty());
        // The live matches follow each key without a request.
        QCOMPARE(liveNames(*model), QStringList{"mina"});
        // Completes the 350 ms. A single request goes out, with the latest text; "m" is never
        // searched.
        m_clock->advance(1ms);
        QTRY_COMPARE(searchesSent(), QStringList{"mi"});
        settle(*model);
        QCOMPARE(usernames(model->results()), (QStringList{"mina", "minoo", "minaa"}));
        // A partner counts as a streamer here, which is why minaa is in this group though
        // is_streamer is false.
        QCOMPARE(usernames(model->streamerUsers()), (QStringList{"mina", "minaa"}));
        QCOMPARE(usernames(model->regularUsers()), QStringList{"minoo"});
    }

    void enterSearchesAtOnce()
    {
        auto model = make();
        model->setText("  mina ");
        // Searches without waiting, but does not cancel the pause that setText started.
        model->submit();
        QTRY_COMPARE(searchesSent(), QStringList{"mina"}); // trimmed
        QVERIFY(model->searchPending()); // the delayed one still comes
        settle(*model);
        m_clock->advance(350ms);
        // The pause has now run out as well, so the same text is sent a second time.
        QTRY_COMPARE(searchesSent().size(), 2);
        settle(*model);
    }

    // A slow answer to an older query never replaces the newer one, and loading lasts until the
    // newest has answered.
    void olderAnswerNeverReplacesNewer_data()
    {
        QTest::addColumn<bool>("oldFirst");
        QTest::newRow("old answers first") << true;
        QTest::newRow("old answers last") << false;
    }
    void olderAnswerNeverReplacesNewer()
    {
        QFETCH(bool, oldFirst);
        // Each reply is held until released and contains one user named after its query, so the
        // result list tells which answer it came from.
        m_fx->mobile("search", [](const RecordedRequest &r) {
            const QString q = r.queryValue("q");
            return ScriptedReply::held(ScriptedReply::json({{"success", true}, {"users", QJsonArray{user(q.size(), q)}}}));
        });
        auto model = make();
        // Has to exist before the first search, or its signal would be missed.
        QSignalSpy held(&m_fx->site(), &FakeService::replyHeld);
        model->setText("ab");
        auto older = model->runSearch();
        QVERIFY(held.wait());
        model->setText("abc");
        auto newer = model->runSearch();
        // The second reply may already be held by now. Waiting without checking the count would
        // then look for a third signal that never comes and time out.
        QVERIFY(held.count() >= 2 || held.wait());
        QCOMPARE(m_fx->site().heldRequests().size(), 2);

        if (oldFirst) {
            // Index 0 is the longest-held request, "ab". Once it is released, "abc" moves up to
            // index 0, so the second release uses 0 again.
            QVERIFY(m_fx->site().release(0));
            runSync(std::move(older));
            // The older answer has arrived, yet the model still loads and shows nothing: the
            // answer was dropped and did not end the newer search's loading.
            QVERIFY(model->loading());
            QVERIFY(model->results().isEmpty());
            QVERIFY(m_fx->site().release(0));
            runSync(std::move(newer));
        } else {
            // Answers "abc" first; "ab" then comes in last and must not replace it.
            QVERIFY(m_fx->site().release(1));
            runSync(std::move(newer));
            QVERIFY(m_fx->site().release(0));
            runSync(std::move(older));
        }
        QVERIFY(!model->loading());
        QCOMPARE(usernames(model->results()), QStringList{"abc"});
        // Both were searched, so both are recent.
        const QStringList recent = model->recentSearches();
        // Compared as sets, because the two rows let the searches finish in different orders.
        QCOMPARE(QSet<QString>(recent.begin(), recent.end()), (QSet<QString>{"ab", "abc"}));
    }

    void failuresOfTheSearch_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Empty does not always mean "no error": the "bad user" row expects some text that is not
        // fixed here, and the test checks it separately.
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<bool>("needsSignIn");
        // Signed out: the earlier users stay, with the sign-in hint.
        QTest::newRow("401") << 401 << QByteArray(R"({"success":false,"error":"Unauthorized"})")
                             << "Sign in to search users" << QStringList{"mina", "minoo", "minaa"} << true;
        // A user of the wrong shape: those read before it, and the failure's text.
        QTest::newRow("bad user") << 200 << QByteArray(R"({"users":[{"id":5,"username":"ok"},{"id":"six","username":"bad"}]})")
                                  << "" << QStringList{"ok"} << false;
        // Unlike a 401, this empties the results and shows no error text.
        QTest::newRow("other 4xx") << 403 << QByteArray(R"({"error":"no"})") << "" << QStringList{} << false;
        // An object where the list should be is treated like no users at all, without an error
        // text.
        QTest::newRow("not a list") << 200 << QByteArray(R"({"users":{"a":1}})") << "" << QStringList{} << false;
    }
    void failuresOfTheSearch()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QStringList, results);
        QFETCH(bool, needsSignIn);
        auto model = make();
        model->setText("min");
        // A good search first, so there are three users on screen. That is what lets the rows show
        // whether a failure keeps or drops them.
        runSync(model->runSearch());
        m_fx->mobile("search", ScriptedReply::text(body, status, "application/json"));
        runSync(model->runSearch());
        QCOMPARE(usernames(model->results()), results);
        QCOMPARE(model->errorNeedsSignIn(), needsSignIn);
        if (!error.isEmpty())
            QCOMPARE(model->error(), error);
        // For "bad user" the text must be there and must not begin with the exception's type name.
        // In the other rows without a given text the error has to be exactly empty.
        if (QByteArray(QTest::currentDataTag()) == "bad user")
            QVERIFY(!model->error().isEmpty() && !model->error().startsWith("ApiException"));
        else if (error.isEmpty())
            QCOMPARE(model->error(), QString());
        QVERIFY(!model->loading());
    }

    // The sign-in hint is said in the language of the moment, and goes once the user signs in: the
    // search runs again as the signed-in user, without a keystroke.
    void signInHintFollowsTheSessionAndTheLanguage()
    {
        Provided<LocaleState> locale{nullptr};
        Provided<AuthState> auth{std::make_unique<AuthService>(m_fx->client())};
        QVERIFY(locale.provided() && auth.provided());
        S::instance();
        auto model = make();
        model->setText("min");
        m_fx->mobile("search", ScriptedReply::json({{"success", false}, {"error", "Unauthorized"}}, 401));
        runSync(model->runSearch());
        QVERIFY(model->errorNeedsSignIn());
        QCOMPARE(model->error(), S::text(S::Text::signInToSearchUsers, false));
        // Created after the failed search, so what it counts comes from the language change.
        QSignalSpy changed(model.get(), &SearchScreenModel::changed);
        // No search runs in between: the message is put into the new language while it is on
        // screen, and changed tells the view to read it again.
        locale->setPersianNow(true);
        QVERIFY(changed.count() > 0);
        QCOMPARE(model->error(), S::text(S::Text::signInToSearchUsers, true));
        locale->setPersianNow(false);

        // The good answer has to be in place before the sign-in, because the sign-in starts the
        // search.
        m_fx->mobile("search", [this](const RecordedRequest &) {
            return ScriptedReply::json({{"success", true}, {"users", m_users}});
        });
        const qsizetype before = searchesSent().size();
        runSync(auth->applyUser(ZvUser(5, QStringLiteral("sara"), QStringLiteral("Sara"))));
        // Exactly one more request than before, sent without any text being set and without moving
        // the clock.
        QTRY_COMPARE(searchesSent().size(), before + 1);
        settle(*model);
        QVERIFY(!model->errorNeedsSignIn());
        QCOMPARE(model->error(), QString());
        QCOMPARE(usernames(model->results()), (QStringList{"mina", "minoo", "minaa"}));
    }

    void serverDownShowsTheErrorAndNoUsers()
    {
        auto model = make();
        model->setText("min");
        runSync(model->runSearch());
        // A server error drops the users found earlier, where a 401 leaves them in place.
        m_fx->mobile("search", ScriptedReply::json({{"error", "down"}}, 502));
        runSync(model->runSearch());
        QVERIFY(!model->error().isEmpty());
        QVERIFY(model->results().isEmpty());
    }

    void liveMatches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Without text the live cards are shown unfiltered, in the order the service sent them.
        QTest::newRow("empty: the first ones") << "" << QStringList{"mina", "reza", "ali"};
        // A single character is too short to filter by, even though "mina" contains it.
        QTest::newRow("one character: none") << "m" << QStringList{};
        QTest::newRow("user name, any case") << "REZ" << QStringList{"reza"};
        QTest::newRow("display name") << QString::fromUtf8("علی") << QStringList{"ali"};
        QTest::newRow("title") << "valorant" << QStringList{"mina"};
        // Digits are brought to one form before comparing, so ۲۰۲۶ finds the title "chess 2026".
        QTest::newRow("persian digits find latin ones") << QString::fromUtf8("۲۰۲۶") << QStringList{"reza"};
        QTest::newRow("persian title") << QString::fromUtf8("گپ") << QStringList{"ali"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void liveMatches()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        auto model = make();
        runSync(model->reloadLive());
        // The cards are already loaded, so the matches can be compared right after the text is
        // set, with no request in between.
        model->setText(query);
        QCOMPARE(liveNames(*model), expected);
    }

    void emptyQueryShowsAtMostTwelveLive()
    {
        m_live = {};
        for (int i = 0; i < 15; ++i)
            m_live.append(card(QStringLiteral("c%1").arg(i), "C", "t"));
        auto model = make();
        runSync(model->reloadLive());
        // Fifteen are live, the first twelve are shown.
        QCOMPARE(model->liveMatches()->count(), 12);
    }

    void noResultsOnlyForARealQueryThatFoundNothing()
    {
        // The service now finds nobody, so what is left to decide the message is the text, the
        // running search and the live cards.
        m_users = {};
        auto model = make();
        runSync(model->reloadLive());
        model->setText("zz");
        auto running = model->runSearch();
        QVERIFY(!model->showsNoResults()); // never while searching
        runSync(std::move(running));
        QVERIFY(model->showsNoResults());
        // One character is not a real query, so the message goes as soon as the text is shortened,
        // without a new search.
        model->setText("z");
        QVERIFY(!model->showsNoResults());
        // "re" matches the live card "reza", so there is something to show although no user was
        // found.
        model->setText("re"); // a live match
        QVERIFY(!model->showsNoResults());
    }

    void recentSearchesFollowTheSearches()
    {
        auto model = make();
        model->setText("m");
        runSync(model->runSearch());
        QVERIFY(model->recentSearches().isEmpty()); // one character is sent but not kept
        model->setText("mina");
        runSync(model->runSearch());
        model->setText("Reza");
        runSync(model->runSearch());
        model->setText("MINA");
        runSync(model->runSearch());
        // "MINA" and "mina" are one entry: the newer spelling replaces the older and moves to the
        // front, ahead of "Reza".
        QCOMPARE(model->recentSearches(), (QStringList{"MINA", "Reza"}));

        // Puts the text in the field and starts the search itself; the clock is not moved, so it
        // does not wait for the typing pause.
        model->chooseRecent("Reza");
        QCOMPARE(model->text(), QStringLiteral("Reza"));
        QTRY_COMPARE(searchesSent().last(), QStringLiteral("Reza"));
        settle(*model);
        QCOMPARE(model->recentSearches().first(), QStringLiteral("Reza"));

        // Removal ignores case as well: "reza" takes out "Reza".
        model->removeRecent("reza");
        QCOMPARE(model->recentSearches(), QStringList{"MINA"});
        model->clearRecents();
        QVERIFY(model->recentSearches().isEmpty());
    }

    void clearEmptiesAndSearchesTheEmptyQuery()
    {
        auto model = make();
        model->setText("mina");
        runSync(model->runSearch());
        QVERIFY(!model->results().isEmpty());
        QSignalSpy text(model.get(), &SearchScreenModel::textChanged);
        // Text, results and the view of recents change before the call returns, as the checks
        // without waiting show.
        model->clear();
        QCOMPARE(model->text(), QString());
        QVERIFY(text.count() >= 1);
        QVERIFY(model->results().isEmpty());
        QVERIFY(model->showsRecents());
        // An empty query is sent too, and at once: the clock stands still here, so it cannot come
        // from the pause.
        QTRY_COMPARE(searchesSent().last(), QString());
        settle(*model);
    }

    void startSearchesTheInitialQueryAtOnce()
    {
        auto model = make();
        // Trimmed before it becomes the text: "  valorant " is shown and sent as "valorant".
        model->setInitialQuery("  valorant ");
        runSync(model->start());
        QCOMPARE(model->text(), QStringLiteral("valorant"));
        // One request with the clock standing still: start neither waits for the pause nor
        // searches twice.
        QCOMPARE(searchesSent(), QStringList{"valorant"});
    }

    void openingUsers()
    {
        auto model = make();
        model->setText("min");
        runSync(model->runSearch());
        QSignalSpy live(model.get(), &SearchScreenModel::openLive);
        QSignalSpy profile(model.get(), &SearchScreenModel::openProfile);

        // A live user opens the stream, not the profile. The search result holds no stream data,
        // so a preview is made from the user, with "Live" as title and category and no playlist or
        // thumbnail.
        model->openUser(model->results().at(0)); // mina, live
        QCOMPARE(live.count(), 1);
        const StreamPreview placeholder = live.first().first().value<StreamPreview>();
        QCOMPARE(placeholder.username(), QStringLiteral("mina"));
        QCOMPARE(placeholder.title(), QStringLiteral("Live"));
        QCOMPARE(placeholder.category(), QStringLiteral("Live"));
        QCOMPARE(placeholder.userId(), 1);
        QVERIFY(placeholder.isLive() && placeholder.isZelvane() && placeholder.isStreamer());
        QVERIFY(!placeholder.hlsUrl() && !placeholder.thumbnailUrl());

        model->openUser(model->results().at(1)); // minoo, not live
        QCOMPARE(profile.count(), 1);
        QCOMPARE(profile.first().at(0).toString(), QStringLiteral("minoo"));
        QCOMPARE(profile.first().at(1).value<ZvUser>().id(), 2);
        // Both ways of opening a user are remembered, newest first.
        QCOMPARE(usernames(model->recentProfiles()), (QStringList{"minoo", "mina"}));

        // Opening again moves to the top; only the first 8 are shown.
        for (int i = 0; i < 9; ++i)
            model->openUser(ZvUser(100 + i, QStringLiteral("u%1").arg(i), "U"));
        model->openUser(model->results().at(0));
        QCOMPARE(model->recentProfiles().first().username(), QStringLiteral("mina"));
        QCOMPARE(model->recentProfilesShown().size(), SearchScreenModel::recentProfilesLimit);
    }

    void openingALiveMatchRemembersTheChannel()
    {
        auto model = make();
        runSync(model->reloadLive());
        model->setText("reza");
        QSignalSpy live(model.get(), &SearchScreenModel::openLive);
        // The index counts within the filtered list: "reza" leaves one match, at 0.
        model->openLiveMatch(0);
        QCOMPARE(live.count(), 1);
        // The card itself is passed on with its real title, where openUser has to make up a
        // preview.
        QCOMPARE(live.first().first().value<StreamPreview>().title(), QStringLiteral("chess 2026"));
        // The channel is turned into a user for the recent profiles and keeps its live mark.
        QCOMPARE(model->recentProfiles().first().username(), QStringLiteral("reza"));
        QVERIFY(model->recentProfiles().first().isLive());
        model->openLiveMatch(3); // out of range
        QCOMPARE(live.count(), 1);
    }
};

// Needs no GUI: the model is tested without a view.
QTEST_GUILESS_MAIN(TestSearchScreen)
#include "tst_searchscreen.moc"
