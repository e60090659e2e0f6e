/*
 * Checks how ExploreScreenModel loads, sorts and filters live cards, against a fake HTTP service
 * run by the test. The handler answers from the fixture's card, category and status fields at the
 * moment a request comes in, so a test changes a field and then reloads. The model gets counted
 * seeds as its random source, which makes shuffles repeatable. Tests judge the model by its state
 * and card order and also by the recorded requests, since several rules are about when no request
 * may be sent.
 */
#include "discovery/ui/explorescreenmodel.h"
#include "support/fakeservice.h"
#include "support/testenv.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

QJsonObject card(const QString &username, int viewers)
{
    return {{"username", username}, {"title", "t " + username}, {"viewers", viewers}, {"is_live", true}};
}

QJsonObject category(const QString &name, int count)
{
    return {{"name", name}, {"count", count}, {"image", ""}};
}

// Gives the names in the order the card model presents them, so it checks sorting too.
QStringList shown(ExploreScreenModel &model)
{
    QStringList names;
    for (const StreamPreview &p : model.cards()->items())
        names << p.username();
    return names;
}

} // namespace

class TestExploreByCategory : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_site;
    // Built with the address of m_site, so it is created after it and dropped before it.
    std::unique_ptr<TestEnv> m_env;
    // Rises by one with each seed the model asks for: two draws never share a seed within a test,
    // yet every run repeats the same sequence.
    quint64 m_nextSeed = 1;

    // Read by the handler when a request arrives, so an assignment here takes effect from the next
    // load on.
    QJsonArray m_cards;
    QJsonArray m_categories;
    // Below 400 the reply also says success; from 400 up it carries both the HTTP error and
    // success false.
    int m_status = 200;

    // The handler captures this, not copies of the fields, so it is installed once in init and
    // follows later changes. A request with another action gets a 404.
    void serve()
    {
        m_site->on("GET", "/api/mobile.php", [this](const RecordedRequest &r) {
            if (r.queryValue("action") != "live")
                return ScriptedReply::json({{"success", false}}, 404);
            return ScriptedReply::json({{"success", m_status < 400}, {"cards", m_cards}, {"categories", m_categories}}, m_status);
        });
    }

    // The path is shared by several actions, so requests are filtered by action before they are
    // counted.
    QList<RecordedRequest> liveCalls() const
    {
        QList<RecordedRequest> calls;
        for (const RecordedRequest &r : m_site->requestsTo("/api/mobile.php")) {
            if (r.queryValue("action") == "live")
                calls << r;
        }
        return calls;
    }

    // Seed source, category and pushed flag are set before start, which does the first load with
    // them. The model is returned with that load finished, so one live request has already been
    // recorded.
    std::unique_ptr<ExploreScreenModel> make(const QString &openWith = {}, bool pushed = false)
    {
        auto model = std::make_unique<ExploreScreenModel>();
        model->setRandomSource([this] { return m_nextSeed++; });
        model->setCategory(openWith);
        model->setPushed(pushed);
        runSync(model->start());
        return model;
    }

private Q_SLOTS:
    // The test object lives through the whole run, so the plain fields are set back here;
    // otherwise a failing status left by one case would reach the next.
    void init()
    {
        m_site = std::make_unique<FakeService>();
        m_env = std::make_unique<TestEnv>(m_site->baseUrl());
        // The viewer counts are all different and not in order, so Low and High each have exactly
        // one right result.
        m_cards = {card("few", 2), card("most", 90), card("mid", 40), card("some", 10), card("lots", 70)};
        m_categories = {category("Music", 3), category("Valorant", 0)};
        m_status = 200;
        m_nextSeed = 1;
        serve();
    }
    // Reverse order of creation, because the environment was built on the service's address.
    void cleanup()
    {
        m_env.reset();
        m_site.reset();
    }

    void statesOfTheList_data()
    {
        QTest::addColumn<QJsonArray>("cards");
        QTest::addColumn<QJsonArray>("categories");
        QTest::addColumn<int>("status");
        QTest::addColumn<ExploreScreenModel::State>("state");
        QTest::addColumn<int>("count");
        QTest::newRow("cards") << QJsonArray{card("a", 1), card("b", 2)} << QJsonArray{category("Music", 2)} << 200
                               << ExploreScreenModel::State::Loaded << 2;
        // The strip and a header with 0 stay, so another category can be chosen.
        QTest::newRow("categories, no card") << QJsonArray{} << QJsonArray{category("Music", 0)} << 200
                                             << ExploreScreenModel::State::Loaded << 0;
        // No cards alone is not Empty: the row above has a category and is Loaded. Empty needs
        // both lists to be empty.
        QTest::newRow("nothing") << QJsonArray{} << QJsonArray{} << 200 << ExploreScreenModel::State::Empty << 0;
        QTest::newRow("server down") << QJsonArray{} << QJsonArray{} << 503 << ExploreScreenModel::State::Failed << 0;
    }
    void statesOfTheList()
    {
        QFETCH(QJsonArray, cards);
        QFETCH(QJsonArray, categories);
        QFETCH(int, status);
        QFETCH(ExploreScreenModel::State, state);
        QFETCH(int, count);
        m_cards = cards;
        m_categories = categories;
        m_status = status;
        ExploreScreenModel model;
        // Attached before the first load, so it checks the rows and signals of the list model
        // while the cards come in.
        QAbstractItemModelTester tester(model.cards());
        QCOMPARE(model.state(), ExploreScreenModel::State::Loading);
        runSync(model.start());
        QCOMPARE(model.state(), state);
        QCOMPARE(model.cards()->count(), count);
        // An error is present exactly when the state is Failed; the other rows must leave it null.
        QCOMPARE(model.error().isNull(), state != ExploreScreenModel::State::Failed);
        // The items match the categories sent, one for one; there is no extra item for "all".
        QCOMPARE(model.categoryItems().size(), categories.size());
    }

    // A reload over a list keeps it on screen; after an error the skeleton shows; retry recovers.
    void reloadKeepsTheListButNotAnError()
    {
        auto model = make();
        QCOMPARE(model->state(), ExploreScreenModel::State::Loaded);
        // The result is kept without running it to its end, so the next lines see the model in the
        // middle of a reload.
        auto pending = model->reload();
        QCOMPARE(model->state(), ExploreScreenModel::State::Loaded);
        QVERIFY(model->refreshing());
        QCOMPARE(model->cards()->count(), 5);
        runSync(std::move(pending));
        QVERIFY(!model->refreshing());

        // This failure comes while five cards are loaded, and still the state becomes Failed.
        m_status = 502;
        runSync(model->reload());
        QCOMPARE(model->state(), ExploreScreenModel::State::Failed);
        m_status = 200;
        // Held back again, to see the state before the answer: after an error it is Loading, where
        // a reload over a good list stayed Loaded.
        auto retry = model->reload();
        QCOMPARE(model->state(), ExploreScreenModel::State::Loading);
        runSync(std::move(retry));
        QCOMPARE(model->state(), ExploreScreenModel::State::Loaded);
    }

    void sortOrders_data()
    {
        QTest::addColumn<int>("cycles");
        // Steps taken from the starting mode, Random: one leads to Low, two to High, and a third
        // back to Random.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("low") << 1 << "Low" << QStringList{"few", "some", "mid", "lots", "most"};
        QTest::newRow("high") << 2 << "High" << QStringList{"most", "lots", "mid", "some", "few"};
    }
    void sortOrders()
    {
        QFETCH(int, cycles);
        QFETCH(QString, label);
        QFETCH(QStringList, order);
        auto model = make();
        QCOMPARE(model->sortLabel(), QStringLiteral("Random"));
        // Taken after the first load, so any difference at the end would come from the sorting.
        const int calls = liveCalls().size();
        for (int i = 0; i < cycles; ++i)
            model->cycleSort();
        QCOMPARE(model->sortLabel(), label);
        QCOMPARE(shown(*model), order);
        QCOMPARE(liveCalls().size(), calls); // sorting asks nothing
    }

    // The random order is drawn once per load: the same through any number of redraws and sort
    // cycles, a new one after a reload.
    void randomOrderIsStableWithinALoad()
    {
        m_cards = {};
        // Twelve cards can stand in 479,001,600 orders, so two draws with different seeds are very
        // unlikely to agree. Since the seeds are fixed, the outcome is the same in each run.
        for (int i = 0; i < 12; ++i)
            m_cards.append(card(QStringLiteral("c%1").arg(i), i));
        auto model = make();
        const QStringList first = shown(*model);
        QCOMPARE(first.size(), 12);
        QSignalSpy changed(model.get(), &ExploreScreenModel::changed);
        for (int i = 0; i < 3; ++i)
            model->cycleSort(); // Low, High, back to Random
        // After three steps the mode is Random once more, and the order must be the one drawn at
        // load, not a fresh shuffle.
        QCOMPARE(model->sortMode(), ExploreScreenModel::SortMode::Random);
        QCOMPARE(shown(*model), first);

        runSync(model->reload());
        const QStringList second = shown(*model);
        QVERIFY(second != first);
        // Compared as sets: the reload may change the order but must bring the same twelve
        // channels.
        QCOMPARE(QSet<QString>(second.begin(), second.end()), QSet<QString>(first.begin(), first.end()));
    }

    void openingCategory_data()
    {
        QTest::addColumn<QString>("openWith");
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<QString>("sent"); // the category asked for, empty for all
        QTest::addColumn<QString>("title");
        QTest::newRow("tab") << "" << false << ""
                             << "Explore";
        QTest::newRow("blank") << "   " << true << ""
                               << "Explore";
        // The word "Live", in any case, is not a real category: it is sent as no category and
        // shown as plain Explore.
        QTest::newRow("placeholder Live") << "lIvE" << true << ""
                                          << "Explore";
        // The name is trimmed once for everything: "  Music " gives "Music" in the request, the
        // title and the selection.
        QTest::newRow("spaces") << "  Music " << true << "Music"
                                << "Music";
        // The category is asked for and selected, but the title names it just on a pushed page; a
        // tab stays "Explore".
        QTest::newRow("tab with a category") << "Music" << false << "Music"
                                             << "Explore";
    }
    void openingCategory()
    {
        QFETCH(QString, openWith);
        QFETCH(bool, pushed);
        QFETCH(QString, sent);
        QFETCH(QString, title);
        auto model = make(openWith, pushed);
        const QList<RecordedRequest> calls = liveCalls();
        // Setting the category and the pushed flag must not load by themselves; start sends the
        // single request.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().queryValue("category"), sent);
        QCOMPARE(calls.first().queryValue("platform"), QStringLiteral("all"));
        QCOMPARE(model->title(), title);
        QCOMPARE(model->selected(), sent);
    }

    void choosingCategories()
    {
        // Opened from a link spelt in another case: the service's chip is selected all the same.
        auto model = make(QStringLiteral("music"), true);
        // isSelected ignores case, so the chip "Music" lights up for a page opened with "music".
        QVERIFY(model->isSelected(QStringLiteral("Music")));
        QVERIFY(!model->isSelected(QString()));
        QCOMPARE(liveCalls().size(), 1);

        // The chip's own spelling differs: it is chosen and loads again.
        runSync(model->choose(QStringLiteral("Music")));
        // choose compares the exact spelling, unlike isSelected: "music" to "Music" counts as a
        // change and sends a second request.
        QCOMPARE(liveCalls().size(), 2);
        QCOMPARE(liveCalls().last().queryValue("category"), QStringLiteral("Music"));
        // The same name again: nothing.
        runSync(model->choose(QStringLiteral("Music")));
        // Still two: an identical name returns without a request.
        QCOMPARE(liveCalls().size(), 2);

        // All: no category in the request.
        runSync(model->choose(QString()));
        QCOMPARE(liveCalls().size(), 3);
        QCOMPARE(liveCalls().last().queryValue("category"), QString());
        QVERIFY(model->isSelected(QString()));
        QCOMPARE(model->title(), QStringLiteral("Explore"));
    }

    // An answer for a category left meanwhile never shows.
    void answerForAnEarlierChoiceIsDropped()
    {
        auto model = make();
        // Replaces the handler from init after the first load is done. A Valorant request is held
        // at the service until release; others are answered at once.
        m_site->on("GET", "/api/mobile.php", [this](const RecordedRequest &r) {
            const QJsonArray cards = r.queryValue("category") == "Valorant" ? QJsonArray{card("late", 1)} : m_cards;
            ScriptedReply reply = ScriptedReply::json({{"success", true}, {"cards", cards}, {"categories", m_categories}});
            return r.queryValue("category") == "Valorant" ? ScriptedReply::held(reply) : reply;
        });
        QSignalSpy held(m_site.get(), &FakeService::replyHeld);
        // Keeps the unfinished load in a variable, so that it can be run to its end later.
        auto late = model->choose(QStringLiteral("Valorant"));
        // Makes sure the Valorant request has reached the service before Music is chosen; without
        // it the order of the two requests would be open.
        QVERIFY(held.wait());
        runSync(model->choose(QStringLiteral("Music")));
        // Released after Music has finished loading, so the answer to the older choice comes last
        // and has the chance to overwrite the newer list.
        QVERIFY(m_site->release());
        runSync(std::move(late));
        QVERIFY(!shown(*model).contains(QStringLiteral("late")));
        // The five cards from m_cards are the answer for Music.
        QCOMPARE(model->cards()->count(), 5);
        QCOMPARE(model->selected(), QStringLiteral("Music"));
    }
};

QTEST_GUILESS_MAIN(TestExploreByCategory)
#include "tst_explorebycategory.moc"
