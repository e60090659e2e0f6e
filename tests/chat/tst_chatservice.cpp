/*
 * Runs a ChatService against scripted HTTP replies, fake push sockets, a fake token source and a
 * clock that is moved by hand, so that gaps of seconds pass at once. Most tests queue replies in
 * m_reads and m_sends, start the chat, push events or advance the clock, then compare the ids
 * shown, the requests recorded and the signals counted. Real time still runs for the HTTP
 * exchange, so after moving the clock a test waits for the requests to arrive and be applied. One
 * test leaves the fakes aside and talks to a dev service process. Fixture, service and scripts are
 * made anew before each test function and data row.
 */
#include "core/config/appconfig.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/networkerror.h"
#include "core/values/zvuser.h"
#include "chat/chatservice.h"
#include "chat/chattokens.h"
#include "support/devserviceprocess.h"
#include "support/fakepushsocket.h"
#include "support/fakeservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"
#include "support/testjson.h"
#include "support/fakeclock.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Without a userId the row carries user_id 0 and the name "u0"; row(2, "b", 9) gives user_id 9 and
// "u9". Tests that match rows by sender must pass one.
QJsonObject row(qint64 id, const QString &text, qint64 userId = 0)
{
    return {{"id", id}, {"message", text}, {"user_id", userId}, {"username", QStringLiteral("u%1").arg(userId)}};
}

// An empty list gives {"messages": []}, a valid reply with nothing in it.
QJsonObject rows(const QList<QJsonObject> &list)
{
    QJsonArray array;
    for (const QJsonObject &o : list)
        array.append(o);
    return {{"messages", array}};
}

// Rows first..last with texts "m<id>".
QJsonObject range(qint64 first, qint64 last)
{
    QList<QJsonObject> list;
    // Both ends are included: range(2, 50) makes 49 rows, and a last below first makes none.
    for (qint64 id = first; id <= last; ++id)
        list << row(id, QStringLiteral("m%1").arg(id), 3);
    return rows(list);
}

// Keeps the order of the list, so a comparison checks the sorting as well as the content.
QList<qint64> ids(const QList<ChatMessage> &messages)
{
    QList<qint64> out;
    for (const ChatMessage &m : messages)
        out << m.id();
    return out;
}

// The row as it is shown before the service has answered. Its id comes out as the negated nowMs,
// so the default gives -1000 and mine("mine", 9, 80) gives -80; a userId of 0 makes a line without
// a user.
ChatMessage mine(const QString &text, qint64 userId, qint64 nowMs = 1000)
{
    const ZvUser me(userId, QStringLiteral("nika"), QStringLiteral("Nika"));
    return ChatMessage::optimistic(text, userId ? std::optional<ZvUser>(me) : std::nullopt, nullptr, nowMs);
}

// Opened by a test to let a held token through.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// A token source whose answers are set by the test. Each request is first written to calls and can
// then be held at a gate, which lets a test act while a send is suspended waiting for its token.
class FakeTokens : public ChatTokens
{
public:
    QString held = QStringLiteral("tok-held");
    QString forced = QStringLiteral("tok-forced");
    QString site = QStringLiteral("tok-site");
    // Filled before any wait, so a call that is still held is already listed.
    QStringList calls;
    // The call ("held", "forced" or "site") that waits for `gate` before it answers.
    QString holdAt;
    // Not owned. With no gate set, holdAt has no effect; a gate in use must live until the held
    // call has resumed.
    Gate *gate = nullptr;
    // True just while a call is suspended at the gate; a test polls it to know that the send has
    // really got that far.
    bool holding = false;

    QCoro::Task<QString> bootstrapCsrf(bool forceRefresh) override
    {
        co_await answerAfter(forceRefresh ? QStringLiteral("forced") : QStringLiteral("held"));
        // Read after the wait, so a value changed while the call was held is the one returned.
        co_return forceRefresh ? forced : held;
    }
    QCoro::Task<QString> refreshCsrfFromSite() override
    {
        co_await answerAfter(QStringLiteral("site"));
        // Clearing site is how a test makes the renewal fail; the text thrown here is the one
        // refusedSendRemovesTheRow expects to reach the caller.
        if (site.isEmpty())
            throw ApiException(QStringLiteral("Could not obtain security token"));
        co_return site;
    }

private:
    // Takes the name by value so that the coroutine owns it across the suspension.
    QCoro::Task<> answerAfter(QString call)
    {
        calls << call;
        if (call != holdAt || !gate)
            co_return;
        holding = true;
        co_await qCoro(gate, &Gate::opened);
        holding = false;
    }
};

} // namespace

// Qt Test runs every slot on one object of this class, so state left in a member would leak into
// the next test; init() therefore sets the scripts, counters and fakes again.
class TestChatService : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ServiceFixture> m_fx;
    std::unique_ptr<FakeClock> m_clock;
    // Shared with the service. A test may drop this reference to see how long the service and its
    // running sends keep the source alive.
    std::shared_ptr<FakeTokens> m_tokens;
    std::unique_ptr<ChatService> m_chat;
    // The service owns the sockets; these pointers turn null when it deletes one, which is how a
    // test sees that a socket is gone.
    QList<QPointer<FakePushSocket>> m_sockets;
    // The answers of GET /api/chat.php in turn; the last one repeats.
    QList<ScriptedReply> m_reads;
    // Used like m_reads, for the POST answers: {A, B} answers A, then B for every later send.
    // Neither list may be empty when a request comes, since the handlers take first().
    QList<ScriptedReply> m_sends;
    int m_updates = 0;
    int m_closes = 0;
    // Runs once when the next read arrives, before it is answered.
    std::function<void()> m_onRead;
    // The value of pinned() at each pinnedChanged, with nullopt for a pin that was cleared.
    QList<std::optional<ChatMessage>> m_pins;

    ChatService &chat() { return *m_chat; }
    FakeService &siteService() const { return m_fx->site(); }
    ApiClient &client() { return m_fx->client(); }
    // The newest socket. Valid only once a start has got as far as making one, and while the
    // service still holds it.
    FakePushSocket &socket() { return *m_sockets.last(); }
    QList<RecordedRequest> reads() const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : siteService().requestsTo(QStringLiteral("/api/chat.php"))) {
            // Sends go to the same path, so the method is what tells a read from a send.
            if (r.method == "GET")
                out << r;
        }
        return out;
    }
    QList<RecordedRequest> sends() const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : siteService().requestsTo(QStringLiteral("/api/chat.php"))) {
            if (r.method == "POST")
                out << r;
        }
        return out;
    }

    void startWith(const QJsonObject &history)
    {
        // The one history left in the list also answers the polls that follow, so a test that
        // expects something else from a poll must replace m_reads after this call.
        m_reads = {ScriptedReply::json(history)};
        runSync(chat().start(12));
    }
    // Moves time on and waits until the polls it started have been answered and applied.
    void advance(std::chrono::milliseconds by, int expectReads)
    {
        // expectReads is the total since init(), the history included: after startWith(), the
        // first poll is number 2. Passing the present total states that no poll was due.
        m_clock->advance(by);
        QTRY_COMPARE_WITH_TIMEOUT(reads().size(), expectReads, 10000);
        // The request count rises when a poll reaches the service, before its reply is applied;
        // without this second wait the caller could compare a list that is not yet updated.
        QTRY_VERIFY_WITH_TIMEOUT(!chat().isPolling(), 10000);
    }
    void send(const QString &text, const ChatMessage &optimistic, qint64 replyTo = 0)
    {
        runSync(chat().send(text, optimistic, replyTo));
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        // Nothing connects here, as the factory below makes fake sockets;
        // socketOptionsCarryTheChannel checks that this address is handed on to them.
        AppConfig::setChatUrl(QStringLiteral("http://127.0.0.1:9"));
        m_clock = std::make_unique<FakeClock>();
        m_tokens = std::make_shared<FakeTokens>();
        m_sockets.clear();
        m_reads = {ScriptedReply::json(rows({}))};
        m_sends = {ScriptedReply::json({{"success", true}})};
        m_onRead = nullptr;
        siteService().on("GET", "/api/chat.php", [this](const RecordedRequest &) {
            // The hook is emptied before it is called, so it runs once even if it leads to another
            // read. It runs while the request is still unanswered, which lets a test stop or
            // destroy the chat in the middle of a read.
            if (m_onRead)
                std::exchange(m_onRead, nullptr)();
            // Takes replies off the front until one is left, then keeps giving that one.
            return m_reads.size() > 1 ? m_reads.takeFirst() : m_reads.first();
        });
        siteService().on("POST", "/api/chat.php", [this](const RecordedRequest &) {
            return m_sends.size() > 1 ? m_sends.takeFirst() : m_sends.first();
        });
        ChatService::Dependencies deps;
        deps.timers = m_clock->factory();
        deps.sockets = [this](const PushSocketOptions &options) {
            auto socket = std::make_unique<FakePushSocket>(options);
            socket->onClose = [this] { ++m_closes; };
            // Noted before the return, because ownership passes to the service with it.
            m_sockets << socket.get();
            return socket;
        };
        // The token source is passed as a copy of the pointer, so the test keeps its own share for
        // reading calls and changing answers.
        m_chat = std::make_unique<ChatService>(client(), m_tokens, std::move(deps));
        m_updates = 0;
        m_closes = 0;
        m_pins.clear();
        connect(m_chat.get(), &ChatService::updated, this, [this] { ++m_updates; });
        // Reads the pin while the signal is being delivered, so m_pins holds what a listener would
        // have seen at that moment.
        connect(m_chat.get(), &ChatService::pinnedChanged, this, [this] { m_pins << chat().pinned(); });
    }

    void cleanup()
    {
        // The service goes before the fixture because it works through the fixture's client.
        m_chat.reset();
        // A read the chat ended on its way out resumes its coroutine through a queued call: let it
        // finish before its client goes.
        QCoreApplication::sendPostedEvents();
        m_fx.reset();
    }

    // ---- history and the push connection ---------------------------------------------------------

    void historyLoadsSortedAndPinned()
    {
        // Out of order on purpose, with a blank line as the newest id: 3, 4 and 5 are shown in
        // order, and 9 counts only for the next poll's after_id.
        QJsonObject history = rows({row(5, "five"), row(3, "three"), row(9, "   "), row(4, "four")});
        history.insert("pinned", row(2, "rules", 1));
        startWith(history);

        QCOMPARE(ids(chat().messages()), (QList<qint64>{3, 4, 5}));
        QCOMPARE(m_updates, 1);
        QCOMPARE(m_pins.size(), 1);
        QCOMPARE(m_pins.first()->message(), QStringLiteral("rules"));
        QCOMPARE(chat().pinned()->id(), 2);

        const RecordedRequest r = reads().first();
        // The first read has no after_id and asks with lite=1; once an id is known, polls switch
        // to after_id and sync=1.
        QCOMPARE(r.rawQuery, QStringLiteral("action=messages&channel_id=12&lite=1"));
        QCOMPARE(r.header("Origin"), siteService().baseUrl().toUtf8());
        QCOMPARE(r.header("Referer"), siteService().baseUrl().toUtf8() + "/live");

        // The blank event line was not shown, but the poll asks after it.
        m_reads = {ScriptedReply::json(rows({}))};
        advance(4s, 2);
        // Asking after 5, the newest line shown, would bring the blank row 9 back with every poll.
        QCOMPARE(reads().last().rawQuery, QStringLiteral("action=messages&channel_id=12&after_id=9&sync=1"));
    }

    // A history far longer than the chat keeps: only the newest lines are made, whatever the order
    // they came in, and the poll asks after the newest of all.
    void aLongHistoryKeepsTheNewest()
    {
        QList<QJsonObject> list;
        // Ids 1..5000 in a scrambled order.
        for (qint64 i = 0; i < 5000; ++i) {
            // 7919 and 5000 share no factor, so each id from 1 to 5000 comes exactly once: i = 0
            // gives 1, i = 1 gives 2920, i = 2 gives 839.
            const qint64 id = (i * 7919) % 5000 + 1;
            list << row(id, QStringLiteral("m%1").arg(id), 3);
        }
        startWith(rows(list));
        const QList<qint64> shown = ids(chat().messages());
        QVERIFY(!shown.isEmpty());
        QVERIFY(shown.size() <= ChatMessageStore::capTrigger);
        QCOMPARE(shown.last(), 5000);
        // With 5000 as the last id, this bounds the other end: no line older than the newest
        // capTrigger ids was kept.
        QVERIFY(shown.first() > 5000 - ChatMessageStore::capTrigger);
        m_reads = {ScriptedReply::json(rows({}))};
        advance(4s, 2);
        QCOMPARE(reads().last().rawQuery, QStringLiteral("action=messages&channel_id=12&after_id=5000&sync=1"));
    }

    void historyWithoutPinClearsIt()
    {
        startWith(rows({row(1, "a")}));
        // A start reports the pin even when the history has none, so a listener drops the pin of
        // an earlier channel.
        QCOMPARE(m_pins.size(), 1);
        QVERIFY(!m_pins.first().has_value());
    }

    void badHistoryStillStartsTheChat_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QList<qint64>>("shown");
        // The body holds a readable row, so an empty list shows that the status alone is enough to
        // discard it.
        QTest::newRow("status 500") << ScriptedReply::json(rows({row(1, "a")}), 500) << QList<qint64>{};
        QTest::newRow("not an object") << ScriptedReply::text("[1,2]", 200, "application/json") << QList<qint64>{};
        QTest::newRow("a bad row is skipped alone")
            << ScriptedReply::json(rows({row(1, "a"), QJsonObject{{"id", 2}, {"message", 5}}, row(3, "c")}))
            << QList<qint64>{1, 3};
        // Not read on past the chat's bound, and let go.
        QTest::newRow("larger than a chat reply may be")
            << ScriptedReply::text("{\"messages\": [" + QByteArray(ChatService::maxReplyBytes, ' ') + "]}", 200,
                                   "application/json")
            << QList<qint64>{};
    }

    void badHistoryStillStartsTheChat()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QList<qint64>, shown);
        m_reads = {reply};
        runSync(chat().start(12));
        QCOMPARE(ids(chat().messages()), shown);
        // A history that shows no line is not announced; the socket and the poll below start all
        // the same.
        QCOMPARE(m_updates, shown.isEmpty() ? 0 : 1);
        QCOMPARE(m_sockets.size(), 1);
        QCOMPARE(socket().opened, 1);
        QCOMPARE(m_clock->pending(), 1); // the 4 s poll
    }

    void socketOptionsCarryTheChannel()
    {
        startWith(rows({}));
        const PushSocketOptions &o = socket().options;
        QCOMPARE(o.url, QStringLiteral("http://127.0.0.1:9"));
        QCOMPARE(o.path, QStringLiteral("/socket.io"));
        QCOMPARE(o.query, (QList<std::pair<QString, QString>>{{"channel", "12"}}));
        QVERIFY(o.reconnection);
        QCOMPARE(o.reconnectionAttempts, -1);
        QCOMPARE(o.reconnectionDelay, 1000ms);
        QCOMPARE(o.reconnectionDelayMax, 5000ms);
        QCOMPARE(o.randomizationFactor, 0.5);
        QCOMPARE(o.timeout, 20000ms);
    }

    void pollFollowsTheSocket()
    {
        startWith(rows({}));
        // One millisecond short of the gap: still just the history read. The next step completes
        // the 4 s.
        advance(3999ms, 1);
        advance(1ms, 2); // 4 s while down
        // No id has been seen yet, so the poll repeats the first-load query instead of sending an
        // after_id.
        QCOMPARE(reads().last().rawQuery, QStringLiteral("action=messages&channel_id=12&lite=1"));

        socket().goUp(); // a poll at once, then every 30 s
        // Waits without moving the clock, which shows that coming up polls by itself and not
        // through a timer.
        QTRY_COMPARE(reads().size(), 3);
        advance(29s, 3);
        advance(1s, 4);

        socket().goDown(); // back to 4 s
        advance(4s, 5);
        // A failed connection attempt keeps the short gap: nothing after 3 s, read 6 after the
        // fourth second.
        Q_EMIT socket().connectError(QStringLiteral("refused"));
        advance(3s, 5);
        advance(1s, 6);
    }

    void fullPagesAskAgain_data()
    {
        QTest::addColumn<QList<int>>("pageSizes");
        QTest::addColumn<int>("requests");
        QTest::newRow("49 rows: one request") << QList<int>{49} << 1;
        // A page of 50 counts as full and may have more behind it, so the poll goes on without
        // waiting for the next gap; 49 ends it.
        QTest::newRow("50 rows: another at once") << QList<int>{50, 3} << 2;
        // Five pages are scripted but four are fetched, so a service that keeps giving full pages
        // cannot hold one poll forever.
        QTest::newRow("four full pages end the poll") << QList<int>{50, 50, 50, 50, 50} << 4;
    }

    void fullPagesAskAgain()
    {
        QFETCH(QList<int>, pageSizes);
        QFETCH(int, requests);
        startWith(rows({row(1, "first")}));
        // The history reply must go, or the first poll would get it again. The list is refilled
        // below before the clock moves, so no read meets it empty.
        m_reads.clear();
        qint64 next = 2;
        for (int size : pageSizes) {
            m_reads << ScriptedReply::json(range(next, next + size - 1));
            // Pages follow on without a gap: sizes 50 and 3 give ids 2 to 51 and then 52 to 54.
            next += size;
        }
        m_updates = 0;
        advance(4s, 1 + requests);
        QCOMPARE(m_updates, 0); // coalesced: nothing until 100 ms later
        m_clock->advance(100ms);
        QCOMPARE(m_updates, 1);
        const QList<RecordedRequest> polls = reads().mid(1);
        QCOMPARE(polls.first().rawQuery, QStringLiteral("action=messages&channel_id=12&after_id=1&sync=1"));
        // The second request asks after the last id of the first page: 1 + 50 = 51.
        if (requests > 1)
            QCOMPARE(polls.at(1).queryValue("after_id"), QString::number(1 + pageSizes.first()));
        QCOMPARE(reads().size(), 1 + requests);
        // Starts at 1 for the history row and adds just the pages that were asked for: 50 and 3
        // give 54 lines, four full pages give 201.
        int shown = 1;
        for (int i = 0; i < requests; ++i)
            shown += pageSizes.at(i);
        QCOMPARE(chat().messages().size(), shown);
    }

    void aBadRowDoesNotStallThePoll()
    {
        startWith(rows({row(1, "a")}));
        // Wrong shapes in the middle and at the newest end; the ids are still readable.
        m_reads = {ScriptedReply::json(rows({row(2, "b"), QJsonObject{{"message_id", "6"}, {"message", 5}},
                                             row(4, "d"), QJsonObject{{"id", 7}, {"message", "x"}, {"avatar", 3}}})),
                   ScriptedReply::json(rows({row(8, "h")}))};
        m_updates = 0;
        advance(4s, 2);
        // Rows 6 and 7 are dropped one by one, while the good row 4 between them is kept.
        QCOMPARE(ids(chat().messages()), (QList<qint64>{1, 2, 4}));
        m_clock->advance(100ms);
        QCOMPARE(m_updates, 1);
        advance(4s, 3);
        // The cursor moved to 7, the highest id that could be read, though that row was not shown.
        // Had it stayed at 4, each poll would fetch the same broken rows again.
        QCOMPARE(reads().last().rawQuery, QStringLiteral("action=messages&channel_id=12&after_id=7&sync=1"));
        QCOMPARE(ids(chat().messages()), (QList<qint64>{1, 2, 4, 8}));
    }

    // ---- the store fed by every road -------------------------------------------------------------

    void oneRowWhateverRoadItCameBy()
    {
        startWith(rows({row(1, "a")}));
        // The answer carries the stored copy, so id 2 arrives three times in this test: by push,
        // by this reply and by the poll.
        m_sends = {ScriptedReply::json(QJsonObject{{"success", true}, {"message", row(2, "salam", 5)}})};
        // The push overtakes the send's own reply.
        QCoro::Task<> sending = chat().send("salam", mine("salam", 5), 0);
        // A QCoro task runs at once up to its first suspension, so the optimistic row is there
        // before the event loop has turned.
        QCOMPARE(ids(chat().messages()), (QList<qint64>{1, -1000}));
        socket().push(QJsonObject{{"type", "message"}, {"id", 2}, {"message", "salam"}, {"user_id", 5}});
        // Same text and same user: the pushed row takes the place of -1000 instead of standing
        // beside it.
        QCOMPARE(ids(chat().messages()), (QList<qint64>{1, 2}));
        // The send's reply now brings an id that is already shown, and must neither add it again
        // nor fail for want of the optimistic row.
        runSync(std::move(sending));
        m_reads = {ScriptedReply::json(rows({row(2, "salam", 5), row(3, "next", 6)}))};
        advance(4s, 2);
        QCOMPARE(ids(chat().messages()), (QList<qint64>{1, 2, 3}));
    }

    // ---- pushed events -----------------------------------------------------------------------------

    void pushedEvents_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QList<qint64>>("after");
        // The list when an event changes nothing: four server rows and the user's own line, -80,
        // still waiting for its copy.
        const QList<qint64> all{1, 2, 3, 4, -80};

        // The id comes as text here and still matches the numeric id 2.
        QTest::newRow("delete by message_id") << QByteArray("{'type': 'delete_message', 'message_id': '2'}")
                                              << QList<qint64>{1, 3, 4, -80};
        QTest::newRow("ai delete by id") << QByteArray("{'type': 'ai_deleted_message', 'id': 3}")
                                         << QList<qint64>{1, 2, 4, -80};
        // A message_id that is present but 0 does not fall back to id, so row 2 stays.
        QTest::newRow("delete with id 0") << QByteArray("{'type': 'delete_message', 'message_id': 0, 'id': 2}") << all;
        QTest::newRow("delete with a word") << QByteArray("{'type': 'delete_message', 'message_id': 'two'}") << all;
        // When ids are given they alone decide: rows 2 and 4 belong to user 9 and stay.
        QTest::newRow("purge by ids") << QByteArray("{'type': 'purge_user_messages', 'message_ids': [1, '3'], 'user_id': 9}")
                                      << QList<qint64>{2, 4, -80};
        // An empty id list falls back to the user: rows 2 and 4 go, but -80 stays although it is
        // by user 9 too, as it is not a server row yet.
        QTest::newRow("purge a user's server rows")
            << QByteArray("{'type': 'purge_user_messages', 'message_ids': [], 'user_id': 9}") << QList<qint64>{1, 3, -80};
        QTest::newRow("purge nobody") << QByteArray("{'type': 'purge_user_messages', 'user_id': 0}") << all;
        // An event without a type passes as a message if it has an id. The new row goes in before
        // -80, because waiting lines stay at the tail.
        QTest::newRow("message without type") << QByteArray("{'id': 6, 'message': 'six'}")
                                              << QList<qint64>{1, 2, 3, 4, 6, -80};
        QTest::newRow("typeless without id is no message") << QByteArray("{'message': 'six'}") << all;
        QTest::newRow("wrapped in data") << QByteArray("{'type': 'new', 'data': {'id': 5, 'message': 'five'}}")
                                         << QList<qint64>{1, 2, 3, 4, 5, -80};
        QTest::newRow("data without a text") << QByteArray("{'type': 'new', 'data': {'id': 5, 'message': 5}}") << all;
        QTest::newRow("message of the wrong shape") << QByteArray("{'type': 'chat', 'id': 5, 'message': 'x', 'avatar': 3}") << all;
        QTest::newRow("type compared exactly") << QByteArray("{'type': 'Delete_Message', 'message_id': 2}") << all;
        QTest::newRow("already seen") << QByteArray("{'type': 'message', 'id': 2, 'message': 'again'}") << all;
    }

    void pushedEvents()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QList<qint64>, after);
        // Users 3 and 9 alternate, so purging by user and purging by id give different results.
        startWith(rows({row(1, "a", 3), row(2, "b", 9), row(3, "c", 3), row(4, "d", 9)}));
        m_sends = {ScriptedReply::json({{"success", true}})};
        // Answered without a copy, so the optimistic row -80 is still in the list when the event
        // comes.
        send("mine", mine("mine", 9, 80));
        m_updates = 0;
        socket().push(testJson(payload));
        // The list changes at once; just the signal is held back for 100 ms, which the next two
        // lines check.
        QCOMPARE(ids(chat().messages()), after);
        m_clock->advance(100ms);
        // An expected list equal to the starting one means the event had no effect, and then no
        // update may be sent.
        QCOMPARE(m_updates, (after == QList<qint64>{1, 2, 3, 4, -80} ? 0 : 1));
    }

    // Events as the socket hands them, as text: one that is no JSON event is refused whole (nothing of
    // its line is taken, and the socket does not answer it); one that is, is taken with its escapes.
    void pushedEventTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("taken");

        // The text also starts with a blank, which is gone from the line taken.
        QTest::newRow("escapes and a surrogate pair")
            << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":6,\"message\":\" a\\\"b\\nc \\ud83d\\ude00\"}]")
            << false << QStringLiteral("a\"b\nc \U0001F600");
        // The id is 2^53 + 1, which a double cannot hold exactly. The event has no type either,
        // and blanks stand between its tokens.
        QTest::newRow("id beyond 2^53, white space")
            << QByteArray(" [ \"zv\" , { \"message\" : \"big\" , \"id\" : 9007199254740993 } ] ") << false
            << QStringLiteral("big");
        QTest::newRow("cut short") << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":6,\"message\":\"x\"}") << true
                                   << QString();
        // The line itself is well formed and the bad byte comes in a later argument, so a reader
        // that applied the line before checking the rest would fail here.
        QTest::newRow("bad UTF-8 after the line") << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":6,\"message\":\"x\"},\"\xff\"]")
                                                  << true << QString();
        QTest::newRow("garbage after") << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":6,\"message\":\"x\"}]]") << true
                                       << QString();
        // Valid JSON under another event name: not refused, but no line is taken from it.
        QTest::newRow("another event") << QByteArray("[\"viewers\",{\"type\":\"chat\",\"id\":6,\"message\":\"x\"}]") << false
                                       << QString();
    }

    void pushedEventTexts()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, refused);
        QFETCH(QString, taken);
        startWith(rows({row(1, "a", 3)}));
        socket().pushText(json);
        QCOMPARE(socket().refused, refused ? 1 : 0);
        const QList<ChatMessage> &messages = chat().messages();
        // A null taken means no line was added, so just the history row is there.
        QCOMPARE(messages.size(), taken.isNull() ? 1 : 2);
        if (!taken.isNull())
            QCOMPARE(messages.last().message(), taken);
    }

    void pinEvents()
    {
        startWith(rows({}));
        // The start has already reported its empty pin; without this the count below would be 3.
        m_pins.clear();
        socket().push(testJson("{'type': 'pin_message', 'pinned': {'id': 4, 'message': 'read the rules'}}"));
        QCOMPARE(chat().pinned()->message(), QStringLiteral("read the rules"));
        // A pin event with no "pinned" in it takes the present pin away.
        socket().push(testJson("{'type': 'pin_message'}"));
        QVERIFY(!chat().pinned());
        QCOMPARE(m_pins.size(), 2);
        QVERIFY(!m_pins.last().has_value());
    }

    void burstGivesOneUpdate()
    {
        startWith(rows({}));
        m_updates = 0;
        // Pushes fall at 0, 20, 40, 60 and 80 ms and the clock ends at 100, just when the wait
        // begun by the first one runs out. If each push restarted the wait, the update would come
        // at 180 and the count below would still be 0.
        for (int id = 1; id <= 5; ++id) {
            socket().push(row(id, "x" + QString::number(id)));
            m_clock->advance(20ms);
        }
        QCOMPARE(m_updates, 1); // 100 ms after the first
        m_clock->advance(100ms);
        // The four later pushes went out with the first update and left no second one behind.
        QCOMPARE(m_updates, 1);
        socket().push(row(6, "later"));
        // A push after the burst opens a new wait of its own, full length: nothing at 99 ms, the
        // update at 100.
        m_clock->advance(99ms);
        QCOMPARE(m_updates, 1);
        m_clock->advance(1ms);
        QCOMPARE(m_updates, 2);
        QCOMPARE(m_clock->pending(), 1); // only the poll is left
    }

    void lateWorkIsDropped()
    {
        startWith(rows({row(1, "a")}));
        QPointer<FakePushSocket> first = &socket();
        m_reads = {ScriptedReply::json(rows({row(1, "b")}))};
        // Starting again without a stop must end the first start's socket and list by itself.
        runSync(chat().start(13));
        // The first start's socket is closed and gone before the second connects.
        QCOMPARE(m_closes, 1);
        QVERIFY(first.isNull());
        QCOMPARE(m_sockets.size(), 2);
        QCOMPARE(reads().last().queryValue("channel_id"), QStringLiteral("13"));
        QCOMPARE(chat().messages().first().message(), QStringLiteral("b"));

        // A poll answered after a stop changes nothing.
        m_reads = {ScriptedReply::json(rows({row(99, "late")}))};
        // The stop runs while the service has the poll in hand, so row 99 is answered to a chat
        // that has already ended.
        m_onRead = [this] { runSync(chat().stop()); };
        m_clock->advance(4s);
        // The two histories and the poll. The helper advance() is not needed, as the time moves
        // just once.
        QTRY_COMPARE(reads().size(), 3);
        QTRY_VERIFY(!chat().isPolling());
        QVERIFY(chat().messages().isEmpty());
        // Neither the next poll nor a held-back update may stay scheduled after the stop.
        QCOMPARE(m_clock->pending(), 0);
        QCOMPARE(m_closes, 2);
        QCOMPARE(chat().channelId(), 0);
        QCOMPARE(m_updates, 2); // the two histories only
    }

    void historyAnsweredAfterStopStartsNothing()
    {
        m_reads = {ScriptedReply::json(rows({row(1, "a")}))};
        // Stops the chat between the request for the history and its answer, the point after which
        // the start would show rows, make the socket and set the poll timer.
        m_onRead = [this] { runSync(chat().stop()); };
        runSync(chat().start(12));
        QVERIFY(chat().messages().isEmpty());
        QVERIFY(m_sockets.isEmpty());
        QCOMPARE(m_clock->pending(), 0);
        QCOMPARE(m_updates, 0);
    }

    // The service going while its start waits for the history: the start ends and makes nothing.
    void aStartOutlivedByItsService()
    {
        // Destroys the service while its own start() is suspended. The coroutine resumes
        // afterwards and must end without touching members that are gone.
        m_onRead = [this] { m_chat.reset(); };
        runSync(m_chat->start(12));
        QVERIFY(m_sockets.isEmpty());
        QCOMPARE(m_clock->pending(), 0);
        QCOMPARE(m_updates, 0);
    }

    // ---- sending -----------------------------------------------------------------------------------

    void sendWritesTheRequest()
    {
        startWith(rows({row(1, "a")}));
        // The reply is itself the stored copy: its "message" is the text and its "id" the one that
        // replaces the optimistic row.
        m_sends = {ScriptedReply::json(testJson("{'success': true, 'id': 8, 'message': 'سلام \\\"دوست\\\"', 'user_id': 5}"))};
        int updatesBefore = m_updates;
        // The text has blanks around it and the body below has none, so the service trims before
        // it writes.
        send("  سلام \"دوست\"  ", mine("سلام \"دوست\"", 5), 1);
        const RecordedRequest r = sends().first();
        QCOMPARE(r.rawQuery, QStringLiteral("action=send"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(r.header("X-CSRF-Token"), QByteArray("tok-held"));
        QCOMPARE(r.header("X-Requested-With"), QByteArray("XMLHttpRequest"));
        QCOMPARE(r.header("Origin"), siteService().baseUrl().toUtf8());
        QCOMPARE(r.header("Referer"), siteService().baseUrl().toUtf8() + "/live");
        // Compared byte for byte: the order of the keys, no white space, Persian text as plain
        // UTF-8, and the token twice in the body besides the header.
        QCOMPARE(r.body, QString("{\"channel_id\":12,\"message\":\"سلام \\\"دوست\\\"\",\"reply_to_id\":1,"
                                 "\"csrf_token\":\"tok-held\",\"zelvane_csrf\":\"tok-held\"}")
                             .toUtf8());
        QCOMPARE(ids(chat().messages()), (QList<qint64>{1, 8}));
        // Sending does not go through the 100 ms wait that pushed and polled rows do; the clock
        // has not moved here.
        QCOMPARE(m_updates, updatesBefore + 2); // the optimistic row, then the stored one, both at once
        QCOMPARE(m_tokens->calls, QStringList{"held"});
    }

    void sendWithoutReplyLeavesTheKeyOut()
    {
        startWith(rows({}));
        // An empty first token makes the service ask once more, this time with forceRefresh, and
        // send with that answer.
        m_tokens->held.clear();
        send("hi", mine("hi", 5), 0);
        QCOMPARE(m_tokens->calls, (QStringList{"held", "forced"}));
        QVERIFY(!sends().first().json().contains("reply_to_id"));
        QCOMPARE(sends().first().header("X-CSRF-Token"), QByteArray("tok-forced"));
        // No copy from the server yet: the row waits for it at the tail.
        QCOMPARE(ids(chat().messages()), (QList<qint64>{-1000}));
    }

    // A line the service took stays on its way only while its copy may still come: a command the
    // service carried out (no copy ever) goes once the send is answered, any other line after the
    // wait; a copy that came meanwhile took its place, and one that comes later shows as a line.
    void anAnsweredLineDoesNotStayOnItsWay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("pushCopy"); // the copy comes over the socket once the send is answered
        QTest::addColumn<QList<qint64>>("answered");
        QTest::addColumn<QList<qint64>>("afterTheWait");
        const QJsonObject took{{"success", true}};
        QTest::newRow("no copy at all") << "hi" << took << false << QList<qint64>{1, -1000} << QList<qint64>{1};
        // The row goes as soon as the send is answered, so the list before the wait is already the
        // final one.
        QTest::newRow("a slash command") << "/ban sara" << took << false << QList<qint64>{1} << QList<qint64>{1};
        QTest::newRow("a slash command with blanks") << "  /chatoff " << took << false << QList<qint64>{1} << QList<qint64>{1};
        QTest::newRow("the copy in the answer")
            << "hi" << QJsonObject{{"success", true}, {"message", row(2, "hi", 5)}} << false << QList<qint64>{1, 2} << QList<qint64>{1, 2};
        QTest::newRow("the copy over the socket") << "hi" << took << true << QList<qint64>{1, 2} << QList<qint64>{1, 2};
        // A reply without "success" took the line all the same, its copy in "message" or the reply itself.
        QTest::newRow("no success, the copy in the answer")
            << "hi" << QJsonObject{{"message", row(2, "hi", 5)}} << false << QList<qint64>{1, 2} << QList<qint64>{1, 2};
        QTest::newRow("no success, the answer is the copy")
            << "hi" << QJsonObject{{"id", 2}, {"message", "hi"}, {"user_id", 5}} << false << QList<qint64>{1, 2}
            << QList<qint64>{1, 2};
        QTest::newRow("no success, no copy") << "hi" << QJsonObject{} << false << QList<qint64>{1, -1000} << QList<qint64>{1};
        // The optimistic row has gone with the answer, so the pushed copy finds nothing to replace
        // and comes in as a new line with id 2.
        QTest::newRow("a command shown as a line after all") << "/shrug" << took << true << QList<qint64>{1, 2} << QList<qint64>{1, 2};
    }

    void anAnsweredLineDoesNotStayOnItsWay()
    {
        QFETCH(QString, text);
        QFETCH(QJsonObject, reply);
        QFETCH(bool, pushCopy);
        QFETCH(QList<qint64>, answered);
        QFETCH(QList<qint64>, afterTheWait);
        startWith(rows({row(1, "a")}));
        m_sends = {ScriptedReply::json(reply)};
        // The optimistic row gets the trimmed text, while send() gets the raw one and must still
        // know "  /chatoff " for a command.
        send(text, mine(text.trimmed(), 5));
        if (pushCopy)
            socket().push(QJsonObject{{"type", "message"}, {"id", 2}, {"message", text.trimmed()}, {"user_id", 5}});
        QCOMPARE(ids(chat().messages()), answered);
        const int updates = m_updates;
        // The last history reply repeats for this poll, so it brings just row 1 and cannot be what
        // changed the list.
        advance(ChatService::copyWait, 2); // one gap poll on the way, with nothing new
        QCOMPARE(ids(chat().messages()), afterTheWait);
        // Holds for the rows where the line vanished during the wait; in the others the list did
        // not change in size and there is no such update to check.
        if (afterTheWait.size() < answered.size())
            QCOMPARE(m_updates, updates + 1); // the row went, and the list was told
    }

    void sendDoesNothingWithoutTextOrChannel()
    {
        // Before a start there is no channel to send to; after it, a text of blanks counts as no
        // text. In both cases the given optimistic row must not be shown either.
        send("hi", mine("hi", 5)); // not started
        startWith(rows({}));
        send("   ", mine("   ", 5));
        QVERIFY(sends().isEmpty());
        QVERIFY(chat().messages().isEmpty());
    }

    void staleTokenIsRenewedOnce()
    {
        startWith(rows({}));
        // The first answer asks for a new token and the second takes the line, so the caller sees
        // one send that worked.
        m_sends = {ScriptedReply::json({{"success", false}, {"csrf_refresh", true}, {"error", "stale"}}, 403),
                   ScriptedReply::json(QJsonObject{{"success", true}, {"message", row(30, "hi", 5)}})};
        send("hi", mine("hi", 5));
        QCOMPARE(sends().size(), 2);
        // The renewed token comes from the site and must replace the old one in all three places,
        // the header and both body keys.
        QCOMPARE(sends().last().header("X-CSRF-Token"), QByteArray("tok-site"));
        QCOMPARE(sends().last().json().value("csrf_token").toString(), QStringLiteral("tok-site"));
        QCOMPARE(sends().last().json().value("zelvane_csrf").toString(), QStringLiteral("tok-site"));
        // The retry uses the row already shown; a second optimistic row would be left over here.
        QCOMPARE(ids(chat().messages()), (QList<qint64>{30}));
    }

    void refusedSendRemovesTheRow_data()
    {
        QTest::addColumn<QList<ScriptedReply>>("replies");
        QTest::addColumn<bool>("siteToken");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("requests");

        // A 401 gives a fixed text; the service's own "whatever" is not passed on.
        QTest::newRow("401") << QList{ScriptedReply::json({{"error", "whatever"}}, 401)} << true << "Sign in to chat" << 401 << 1;
        QTest::newRow("403 without refresh")
            << QList{ScriptedReply::json({{"success", false}, {"error", "Muted"}}, 403)} << true << "Muted" << 403 << 1;
        // The second refusal asks for a refresh as well but is not followed, so a token that is
        // never accepted costs two requests and no more.
        QTest::newRow("403 refresh, then 403 again")
            << QList{ScriptedReply::json({{"csrf_refresh", true}}, 403), ScriptedReply::json({{"csrf_refresh", true}, {"error", "No"}}, 403)}
            << true << "No" << 403 << 2;
        // With no error text in the reply the general one is used, and the status stays 200: the
        // refusal is read from the body.
        QTest::newRow("success false with 200")
            << QList{ScriptedReply::json({{"success", false}})} << true << "Could not send message" << 200 << 1;
        QTest::newRow("200 that is no JSON")
            << QList{ScriptedReply::text("<html>Welcome</html>", 200, "text/html")} << true << "Could not send message" << 200 << 1;
        QTest::newRow("numeric error by its text form")
            << QList{ScriptedReply::json({{"error", 42}}, 429)} << true << "42" << 429 << 1;
        // The failure comes from the token source, which gives no HTTP status, so -1 stands for
        // "none" in the check below. The first POST had already gone out.
        QTest::newRow("no token from the site")
            << QList{ScriptedReply::json({{"csrf_refresh", true}}, 403)} << false << "Could not obtain security token" << -1 << 1;
    }

    void refusedSendRemovesTheRow()
    {
        QFETCH(QList<ScriptedReply>, replies);
        QFETCH(bool, siteToken);
        QFETCH(QString, error);
        QFETCH(int, status);
        QFETCH(int, requests);
        startWith(rows({row(1, "a")}));
        m_sends = replies;
        if (!siteToken)
            m_tokens->site.clear();
        m_updates = 0;
        try {
            send("hi", mine("hi", 5));
            QFAIL("the send should fail");
        } catch (const ApiException &e) {
            // The caller gets the reason as an exception while the list is put back as it was, so
            // the two checks belong together.
            QCOMPARE(e.error(), error);
            QCOMPARE(e.status().value_or(-1), status);
        }
        QCOMPARE(sends().size(), requests);
        QCOMPARE(ids(chat().messages()), (QList<qint64>{1}));
        QCOMPARE(m_updates, 2); // shown, then taken away, both at once
    }

    // The whole road against the dev service: history and pin, the bots' lines over the socket, a send.
    void againstTheDevService()
    {
        DevServiceProcess service;
        QVERIFY(service.start(QStringLiteral(ZV_DEVSERVICE)));
        // The addresses are set before the service is made and started, so that its requests and
        // its socket go to the dev process.
        AppConfig::setSiteUrl(service.siteUrl);
        AppConfig::setChatUrl(service.chatUrl);
        runSync(client().setAccessToken(QStringLiteral("dev-token")));
        // Made without Dependencies, so it runs on its default timers and sockets; the waits below
        // are in real time.
        ChatService live(client(), m_tokens);
        QSignalSpy updates(&live, &ChatService::updated);

        runSync(live.start(101));
        QCOMPARE(live.messages().size(), 12);
        QVERIFY(live.pinned());
        QVERIFY(live.pinned()->isStreamer());
        // Lines that arrive after the history have larger ids, which is what the two later
        // comparisons rely on.
        const qint64 newest = live.messages().last().id();

        // The bots keep talking; their lines come over the socket without waiting for the poll.
        QTRY_VERIFY_WITH_TIMEOUT(live.messages().last().id() > newest, 60000);

        runSync(live.send(QStringLiteral("سلام از تست"), mine(QStringLiteral("سلام از تست"), 5, 42), 0));
        const auto own = std::find_if(live.messages().cbegin(), live.messages().cend(),
                                      [](const ChatMessage &m) { return m.message() == QStringLiteral("سلام از تست"); });
        QVERIFY(own != live.messages().cend());
        // The line has its server id. While waiting it would have been -42, from the nowMs of 42
        // given above.
        QVERIFY(own->id() > newest);
        QVERIFY(std::none_of(live.messages().cbegin(), live.messages().cend(), [](const ChatMessage &m) { return m.id() < 0; }));
        runSync(live.stop());
    }

    void transportErrorReachesTheCaller()
    {
        startWith(rows({}));
        m_sends = {ScriptedReply::json({{"error", "boom"}}, 502)};
        // A 502 comes out as a NetworkError and not as the ApiException of a refusal, even though
        // its body has an "error"; the optimistic row is taken away all the same.
        QVERIFY_THROWS_EXCEPTION(NetworkError, send("hi", mine("hi", 5)));
        QVERIFY(chat().messages().isEmpty());
    }

    void aSendWaitingForATokenOutlivesItsService_data()
    {
        QTest::addColumn<QString>("holdAt");
        QTest::addColumn<QList<ScriptedReply>>("replies");
        // How many POSTs have gone out before the wait: none while the first token is awaited, one
        // when a stale token has already been refused.
        QTest::addColumn<int>("posted");
        QTest::newRow("the first token") << "held" << QList{ScriptedReply::json({{"success", true}})} << 0;
        QTest::newRow("a fresh token after a stale one")
            << "site" << QList{ScriptedReply::json({{"success", false}, {"csrf_refresh", true}}, 403)} << 1;
    }

    void aSendWaitingForATokenOutlivesItsService()
    {
        QFETCH(QString, holdAt);
        QFETCH(QList<ScriptedReply>, replies);
        QFETCH(int, posted);
        startWith(rows({}));
        m_sends = replies;
        Gate gate;
        m_tokens->holdAt = holdAt;
        m_tokens->gate = &gate;
        // The service is the token source's only owner from here on.
        const std::weak_ptr<FakeTokens> tokens = m_tokens;
        // Must come after the gate is set, as this was the test's own way to the source; from here
        // it can look through the weak pointer alone.
        m_tokens.reset();

        QCoro::Task<> sending = chat().send("hi", mine("hi", 5), 0);
        // Makes sure the send is suspended at the gate before the service is destroyed; otherwise
        // the test could miss the case it is for.
        QTRY_VERIFY(tokens.lock()->holding);
        m_chat.reset();
        QVERIFY(!tokens.expired()); // the waiting send still holds it

        // The send resumes with a usable token but no service, and must end with an error instead
        // of posting.
        Q_EMIT gate.opened();
        QTRY_VERIFY(sending.isReady());
        QVERIFY_THROWS_EXCEPTION(NetworkError, runSync(std::move(sending)));
        // The ended send gave up the last share of the token source, so nothing of the chat is
        // left behind.
        QVERIFY(tokens.expired());
        QCOMPARE(sends().size(), posted); // nothing goes out for a chat that is gone
    }
};

// A main with a QCoreApplication and no GUI, enough for the event loop that timers and sockets
// need. The include after it brings in the generated code for the Q_OBJECT classes declared in
// this .cpp.
QTEST_GUILESS_MAIN(TestChatService)
#include "tst_chatservice.moc"
