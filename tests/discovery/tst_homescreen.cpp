/*
 * Tests HomeScreenModel: the states its live list passes through, what overlapping reloads leave
 * behind, and the opening of a card. A fake HTTP service answers the live request. Opening a card
 * also starts a prefetch in StreamsService, whose store is static and outlives a single model, so
 * it is emptied before each test and the prefetch is awaited inside the test that starts it.
 */
#include "discovery/ui/homescreenmodel.h"
#include "discovery/streamsservice.h"
#include "support/fakeservice.h"
#include "support/testenv.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {
QJsonObject card(const QString &username)
{
    return {{"username", username}, {"title", "t " + username}, {"viewers", 3}, {"is_live", true}};
}
} // namespace

class TestHomeScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_site;
    std::unique_ptr<TestEnv> m_env;

    // Cards and status are copied into the handler, so a test that wants another answer calls this
    // again before the next reload.
    void serveLive(const QJsonArray &cards, int status = 200)
    {
        m_site->on("GET", "/api/mobile.php", [cards, status](const RecordedRequest &r) {
            if (r.queryValue("action") == "live")
                return ScriptedReply::json({{"success", status < 400}, {"cards", cards}, {"categories", QJsonArray()}}, status);
            return ScriptedReply::json({{"success", false}}, 404);
        });
    }

private Q_SLOTS:
    void init()
    {
        m_site = std::make_unique<FakeService>();
        m_env = std::make_unique<TestEnv>(m_site->baseUrl());
        // The store is shared by the whole process; a key left by an earlier test would break the
        // exact comparison in tapPrefetchesThenOpens.
        StreamsService::clearPrefetchStore();
    }
    // The environment uses the service's address, so it goes first.
    void cleanup()
    {
        m_env.reset();
        m_site.reset();
    }

    void showsWhatTheListHolds_data()
    {
        QTest::addColumn<QJsonArray>("cards");
        QTest::addColumn<int>("status");
        QTest::addColumn<HomeScreenModel::State>("state");
        QTest::addColumn<int>("count");
        QTest::newRow("cards") << QJsonArray{card("a"), card("b"), card("c")} << 200 << HomeScreenModel::State::Loaded << 3;
        // A successful answer without cards is Empty, not Failed; the row below has the same empty
        // list and differs by its status.
        QTest::newRow("nobody live") << QJsonArray{} << 200 << HomeScreenModel::State::Empty << 0;
        QTest::newRow("server down") << QJsonArray{} << 502 << HomeScreenModel::State::Failed << 0;
    }

    void showsWhatTheListHolds()
    {
        QFETCH(QJsonArray, cards);
        QFETCH(int, status);
        QFETCH(HomeScreenModel::State, state);
        QFETCH(int, count);
        serveLive(cards, status);
        HomeScreenModel model;
        // Watches the list model from before the first reload, so inconsistent row changes during
        // the load fail the test.
        QAbstractItemModelTester tester(model.cards());
        // A new model is Loading before anything was asked.
        QCOMPARE(model.state(), HomeScreenModel::State::Loading);
        runSync(model.reload());
        QCOMPARE(model.state(), state);
        QCOMPARE(model.cards()->count(), count);
        // The error is set in the Failed row and null in the other two.
        QCOMPARE(model.error().isNull(), state != HomeScreenModel::State::Failed);
    }

    void reloadShowsLoadingAndDropsStaleResults()
    {
        serveLive({card("a")});
        HomeScreenModel model;
        runSync(model.reload());
        QCOMPARE(model.state(), HomeScreenModel::State::Loaded);

        // Two reloads in a row: the first one's answer must not land after the second began.
        serveLive({card("x"), card("y")});
        auto first = model.reload();
        // Home goes back to Loading even with a list already loaded.
        QCOMPARE(model.state(), HomeScreenModel::State::Loading);
        // The newer reload is run to its end first and the older one after it. The list must hold
        // x and y once: two cards, not the single one from before and not four.
        runSync(model.reload());
        runSync(std::move(first));
        QCOMPARE(model.state(), HomeScreenModel::State::Loaded);
        QCOMPARE(model.cards()->count(), 2);
    }

    void tapPrefetchesThenOpens()
    {
        serveLive({card("a"), card("b")});
        HomeScreenModel model;
        runSync(model.reload());
        QSignalSpy opened(&model, &HomeScreenModel::openLive);
        // Index 1 is the second card, b. The signal and the prefetch key are checked without
        // waiting, so both must be there when open returns.
        model.open(1);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().value<StreamPreview>().username(), QStringLiteral("b"));
        QCOMPARE(StreamsService::prefetchedKeys(), QStringList{QStringLiteral("b")});
        model.open(5); // out of range: nothing
        QCOMPARE(opened.count(), 1);
        // The prefetch ends within the test: one left running would hold its request past the end.
        runSync(StreamsService::prefetchSettled(QStringLiteral("b")));
    }
};

QTEST_GUILESS_MAIN(TestHomeScreen)
#include "tst_homescreen.moc"
