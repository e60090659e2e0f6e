/*
 * Drives the live chat's view-model against a fake HTTP service, a fake push socket and a fake
 * clock, so a test sets what the chat receives and when its timers run. start() scripts the
 * history and starts the ChatService; a test then binds the model to it, feeds events through
 * push(), and checks rows, signals and flags. Sending goes the other way: sendChat() posts to the
 * fake service, whose answer comes from m_sendReply, while m_viewer says who is signed in. Further
 * tests cover what a row draws, where taps in a line lead, and the text direction of a line. The
 * fixture is rebuilt for each test and each data row, in an order that follows which object needs
 * which.
 */
#include "core/net/apiclient.h"
#include "core/settings/localestate.h"
#include "shell/ui/zelvaneapp.h"
#include "chat/ui/livechatmodel.h"
#include "chat/chatservice.h"
#include "chat/chattokens.h"
#include "chat/chatrichtext.h"
#include "chat/chatprefsstate.h"
#include "chat/chatrowlook.h"
#include "core/navigation/navigator.h"
#include "support/fakepushsocket.h"
#include "support/fakeservice.h"
#include "support/testenv.h"
#include "support/fakeclock.h"
#include "design/views/zvwidgets.h"
#include "design/s.h"
#include "session/zvuser.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Hands out a fixed CSRF token at once, so a send never needs a token request of its own and the
// recorded requests stay those the tests script.
class NoTokens : public ChatTokens
{
public:
    QCoro::Task<QString> bootstrapCsrf(bool) override { co_return QStringLiteral("t"); }
    QCoro::Task<QString> refreshCsrfFromSite() override { co_return QStringLiteral("t"); }
};

// Each row comes from the same author, user 3 "sara". The purge case relies on this: purging user
// 3 must empty the whole list.
QJsonObject row(qint64 id, const QString &text)
{
    return {{"id", id}, {"message", text}, {"user_id", 3}, {"username", "sara"}};
}

// Reads the ids through the model's own data(), in row order, so a comparison checks the order as
// well as the content.
QList<qint64> ids(const LiveChatModel &model)
{
    QList<qint64> out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.data(model.index(i), LiveChatModel::IdRole).toLongLong();
    return out;
}

} // namespace

class TestLiveChat : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_site;
    // The members are declared in the order they depend on each other, with m_chat last, so even
    // without cleanup() the chat would be destroyed before the client and the service it uses.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ApiClient> m_client;
    std::shared_ptr<NoTokens> m_tokens = std::make_shared<NoTokens>();
    // Looked up when a POST arrives, not when the route is set up, so a test can change it at any
    // time before the send.
    ScriptedReply m_sendReply = ScriptedReply::json({{"success", true}});
    // Empty means signed out. The model asks for it through a callback, so a test can sign in
    // after the model is made.
    std::optional<ZvUser> m_viewer;
    FakeClock m_clock;
    // Borrowed pointers: each socket belongs to whoever called the factory in start(), so they may
    // be used while m_chat is alive.
    QList<FakePushSocket *> m_sockets;
    std::unique_ptr<ChatService> m_chat;

    // A chat started on a history of `history` rows, with a push socket that is up.
    void start(const QJsonArray &history, const QJsonValue &pinned = QJsonValue::Null)
    {
        // Scripted before the chat starts, because start() below waits for the history to be
        // fetched.
        m_site->on("GET", "/api/chat.php", ScriptedReply::json({{"messages", history}, {"pinned", pinned}}));
        ChatService::Dependencies deps;
        deps.timers = m_clock.factory();
        // Notes the raw pointer before ownership passes on; this is how push() later reaches the
        // socket the service holds.
        deps.sockets = [this](const PushSocketOptions &options) {
            auto socket = std::make_unique<FakePushSocket>(options);
            m_sockets << socket.get();
            return socket;
        };
        m_chat = std::make_unique<ChatService>(*m_client, m_tokens, std::move(deps));
        // Runs the start to its end first, so a socket made on the way is already in m_sockets
        // when it is brought up.
        runSync(m_chat->start(12));
        if (!m_sockets.isEmpty())
            m_sockets.last()->goUp();
    }
    // A chat view-model that sends as whoever m_viewer is, at a fixed time.
    std::unique_ptr<LiveChatModel> composer()
    {
        // The fixed clock makes the optimistic row predictable: a send at 5000 shows up with the
        // id -5000, which the sending tests look for.
        return std::make_unique<LiveChatModel>(LiveChatModel::Dependencies{
            .viewer = [this] { return m_viewer; }, .wallClock = [] { return qint64(5000); }});
    }
    QList<RecordedRequest> sends() const
    {
        // The history is fetched from the same path with GET, so the method has to be checked to
        // count the sends alone.
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : m_site->requestsTo(QStringLiteral("/api/chat.php")))
            if (r.method == "POST")
                out << r;
        return out;
    }
    // Needs a start() that made a socket. Delivering the payload is not enough: the service's
    // timers run on the fake clock, so it is moved on by updateDelay to let the update reach the
    // model before the caller looks.
    void push(const QJsonObject &payload)
    {
        m_sockets.last()->push(payload);
        m_clock.advance(ChatService::updateDelay);
    }

private Q_SLOTS:
    void init()
    {
        // The order matters: the environment needs the service's address, and the client is made
        // once that environment stands.
        m_site = std::make_unique<FakeService>();
        m_env = std::make_unique<TestEnv>(m_site->baseUrl());
        m_client = std::make_unique<ApiClient>();
        runSync(m_client->init());
        m_sockets.clear();
        m_viewer.reset();
        // Qt Test runs every test and data row on this one object, so what an earlier one left in
        // the viewer, the sockets or the reply has to be put back here.
        m_sendReply = ScriptedReply::json({{"success", true}});
        m_site->on("POST", "/api/chat.php", [this](const RecordedRequest &) { return m_sendReply; });
    }
    void cleanup()
    {
        // Torn down from user to used: the chat holds a reference to the client. Resetting m_site
        // is harmless when a test has already dropped it, as the "service down" rows do.
        m_chat.reset();
        m_client.reset();
        m_env.reset();
        m_site.reset();
    }

    void rowsFollowTheServiceByIdAndReadyTurnsOn()
    {
        LiveChatModel model;
        // Checks the model's signals and indexes against Qt's rules on every change, so a wrong
        // insert or remove range fails here even if no comparison below would notice.
        QAbstractItemModelTester tester(&model);
        QVERIFY(!model.hasService());
        start({});
        model.bind(m_chat.get());
        QVERIFY(model.hasService());
        QVERIFY(!model.ready()); // bound after the history came: nothing reported yet
        push(row(4, "four"));
        QVERIFY(model.ready());
        // 6 comes before 5 on purpose: 5 must land between 4 and 6, which shows that rows are
        // placed by id and not by arrival.
        push(row(6, "six"));
        push(row(5, "five"));
        QCOMPARE(ids(model), (QList<qint64>{4, 5, 6}));
        // Odd ids get the alternate tint, wherever they sit.
        QVERIFY(model.data(model.index(1), LiveChatModel::AlternateRole).toBool());
        // Ids 4, 5, 6 sit at rows 0, 1, 2, so row 1 (id 5, odd) is tinted and row 0 (id 4, even)
        // is not.
        QVERIFY(!model.data(model.index(0), LiveChatModel::AlternateRole).toBool());
    }

    // Each update moves only the rows it changed: a pushed line is one insert where it belongs, a
    // trim one removal at the front, a deletion one removal; the rows left are not drawn again.
    void updatesMoveOnlyTheRowsTheyChange_data()
    {
        using Ranges = QList<QPair<int, int>>;
        // Both ends are included: span(1, 200) gives 200 rows, at indexes 0 to 199.
        auto span = [](qint64 from, qint64 to) {
            QJsonArray out;
            for (qint64 id = from; id <= to; ++id)
                out << row(id, QStringLiteral("line %1").arg(id));
            return out;
        };
        auto idsOf = [](qint64 from, qint64 to) {
            QList<qint64> out;
            for (qint64 id = from; id <= to; ++id)
                out << id;
            return out;
        };
        QTest::addColumn<QJsonArray>("history");
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::addColumn<Ranges>("inserted");
        QTest::addColumn<Ranges>("removed");
        // The 200 rows fill indexes 0 to 199, so the new one goes in at 200 and nothing else
        // moves.
        QTest::newRow("a line after the last") << span(1, 200) << row(201, "new") << idsOf(1, 201)
                                               << Ranges{{200, 200}} << Ranges{};
        QTest::newRow("a line over the cap trims the front")
            << span(1, ChatMessageStore::capTrigger) << row(ChatMessageStore::capTrigger + 1, "new")
            << idsOf(ChatMessageStore::capTrigger + 2 - ChatMessageStore::capKeep, ChatMessageStore::capTrigger + 1)
            << Ranges{{ChatMessageStore::capKeep - 1, ChatMessageStore::capKeep - 1}}
            << Ranges{{0, ChatMessageStore::capTrigger - ChatMessageStore::capKeep}};
        QTest::newRow("a late line before the first") << span(2, 5) << row(1, "late") << idsOf(1, 5)
                                                      << Ranges{{0, 0}} << Ranges{};
        QTest::newRow("a late line in between") << QJsonArray{row(1, "a"), row(3, "c")} << row(2, "b")
                                                << idsOf(1, 3) << Ranges{{1, 1}} << Ranges{};
        // Ids start at 1 and rows at 0, so id 3 is row 2.
        QTest::newRow("a line deleted in the middle")
            << span(1, 5) << QJsonObject{{"type", "delete_message"}, {"message_id", 3}}
            << QList<qint64>{1, 2, 4, 5} << Ranges{} << Ranges{{2, 2}};
        QTest::newRow("the last line deleted") << span(1, 5) << QJsonObject{{"type", "delete_message"}, {"message_id", 5}}
                                               << idsOf(1, 4) << Ranges{} << Ranges{{4, 4}};
        // The three lines are all by user 3, so one event clears rows 0 to 2 and leaves an empty
        // list.
        QTest::newRow("every line purged")
            << span(1, 3) << QJsonObject{{"type", "purge_user_messages"}, {"user_id", 3}}
            << QList<qint64>{} << Ranges{} << Ranges{{0, 2}};
    }
    void updatesMoveOnlyTheRowsTheyChange()
    {
        using Ranges = QList<QPair<int, int>>;
        QFETCH(QJsonArray, history);
        QFETCH(QJsonObject, event);
        QFETCH(QList<qint64>, expected);
        QFETCH(Ranges, inserted);
        QFETCH(Ranges, removed);
        LiveChatModel model;
        QAbstractItemModelTester tester(&model);
        start(history);
        model.bind(m_chat.get());
        QCOMPARE(model.rowCount(), history.size());
        // Qt moves a persistent index along with its row and invalidates it when the row is
        // removed or the model is reset, so it can tell later whether the first row is still the
        // same one.
        const QPersistentModelIndex first = model.index(0);
        const QString firstText = model.data(first, LiveChatModel::MessageRole).value<ChatMessage>().message();
        // The spies are set up after bind(), so filling the model with the history is not counted.
        QSignalSpy ins(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy rem(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        push(event);
        QCOMPARE(ids(model), expected);
        // Arguments 1 and 2 of rowsInserted and rowsRemoved are the first and last row; argument 0
        // is the parent.
        auto ranges = [](const QSignalSpy &spy) {
            Ranges out;
            for (const QList<QVariant> &args : spy)
                out << qMakePair(args.at(1).toInt(), args.at(2).toInt());
            return out;
        };
        QCOMPARE(ranges(ins), inserted);
        // Removals of neighbouring rows may come as one range or one by one.
        Ranges merged;
        // Joins ranges that come from the back to the front: (2,2), (1,1), (0,0) grow downwards
        // into (0,2). Removing row 0 three times would stay three ranges and fail the comparison.
        for (const auto &[from, to] : ranges(rem)) {
            if (!merged.isEmpty() && merged.last().first == to + 1)
                merged.last().first = from;
            else
                merged << qMakePair(from, to);
        }
        QCOMPARE(merged, removed);
        // A redraw of untouched rows or a full reset would give the same ids, so both are ruled
        // out separately.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(reset.count(), 0);
        // A row that stayed is the same row.
        if (removed.isEmpty() || removed.first().first > 0) {
            // Checked when the front row survived; a trim or a purge takes row 0 away, and the
            // index is then rightly invalid.
            QVERIFY(first.isValid());
            QCOMPARE(model.data(first, LiveChatModel::MessageRole).value<ChatMessage>().message(), firstText);
        }
    }

    // What a row draws is made from what holds when the view reads it: the emoji catalogue once it is
    // in, the text size after a change (each redraws the rows it touches), the viewer, the row's own
    // clock, read in any order.
    void drawnPartsFollowWhatHoldsWhenRead()
    {
        // The reply is held back so that the rows can first be read without the catalogue; it
        // arrives when release() is called further down.
        m_site->on("GET", "/api/emojis.php",
                   ScriptedReply::held(ScriptedReply::json(
                       {{"emojis", QJsonObject{{"zv_wave", QJsonObject{{"url", "https://cdn.example/wave.png"}}}}}})));
        ChatPrefsState prefs(nullptr);
        prefs.setFontSize(14);
        m_viewer = ZvUser::fromJson({{"id", 3}, {"username", "sara"}, {"display_name", "Sara"}});
        LiveChatModel model(LiveChatModel::Dependencies{.viewer = [this] { return m_viewer; }, .prefs = &prefs});
        QAbstractItemModelTester tester(&model);
        // This row has no created_at, which the clock checks at the end use as the case without a
        // time.
        QJsonObject answer = row(2, QStringLiteral("@sara thanks 👏"));
        answer.insert("reply_to_id", 1);
        answer.insert("reply_username", "SARA");
        QJsonObject late = row(3, QStringLiteral(":zv_wave: hi"));
        late.insert("created_at", "2026-01-01T21:45:00Z");
        QJsonObject early = row(1, QStringLiteral("plain"));
        early.insert("created_at", "2026-01-01T20:05:00Z");
        // The history is given in id order, so early, answer and late are rows 0, 1 and 2 below.
        start({early, answer, late});
        model.bind(m_chat.get());
        QCOMPARE(model.rowCount(), 3);
        // Asks the model again on each call instead of keeping a line, so every check sees what
        // the model would give a view at that moment.
        auto rich = [&](int at) { return model.data(model.index(at), LiveChatModel::RichRole).value<ChatRichLine>(); };
        auto kinds = [&](int at) {
            QList<ChatRichPiece::Kind> out;
            for (const ChatRichPiece &p : rich(at).pieces)
                out << p.kind;
            return out;
        };
        using K = ChatRichPiece::Kind;
        // Before the catalogue: the token reads as typed.
        QCOMPARE(kinds(2), (QList<K>{K::Isolate, K::Plain, K::Plain, K::Isolate}));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The request for the catalogue may reach the service only while the event loop runs, so
        // each try releases whatever is held by then, and the loop goes on until the model reports
        // a change.
        QTRY_VERIFY([&] {
            while (m_site->release()) {
            }
            return !changed.isEmpty();
        }());
        // Argument 2 of dataChanged lists the changed roles; a view that draws from RichRole
        // redraws because it is named there.
        QVERIFY(changed.last().at(2).value<QList<int>>().contains(LiveChatModel::RichRole));
        // The token that was plain text is now an image piece, while the " hi" after it and the
        // isolates around the line stay.
        QCOMPARE(kinds(2), (QList<K>{K::Isolate, K::Image, K::Plain, K::Isolate}));
        QCOMPARE(rich(2).pictures.size(), 1);
        QVERIFY(rich(2).markup.contains(QStringLiteral("<img src=\"image://net/")));

        // The chosen size of 14 is drawn at 16px, and 18 gives 20px below: this line's text is 2px
        // above the setting.
        QVERIFY(rich(1).markup.contains(QStringLiteral("font-size:16px")));
        changed.clear();
        prefs.setFontSize(18);
        // One signal spans all three rows, 0 to 2, instead of one signal for each row.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 2);
        QVERIFY(rich(1).markup.contains(QStringLiteral("font-size:20px")));

        QVERIFY(model.data(model.index(1), LiveChatModel::RepliesToMeRole).toBool());
        QVERIFY(!model.data(model.index(0), LiveChatModel::RepliesToMeRole).toBool());
        // Each row its own clock, whichever is read first; a row without a stamp shows none.
        for (int at : {2, 0, 1, 2})
            QCOMPARE(model.data(model.index(at), LiveChatModel::TimeRole).toString(),
                     ChatRowLook::timeText(model.data(model.index(at), LiveChatModel::MessageRole)
                                               .value<ChatMessage>().createdAt().value_or(QString())));
        QCOMPARE(model.data(model.index(1), LiveChatModel::TimeRole).toString(), QString());
        // Rows 0 and 2 are stamped 20:05 and 21:45, so equal texts would mean that one row shows
        // the other's clock.
        QVERIFY(model.data(model.index(0), LiveChatModel::TimeRole).toString()
                != model.data(model.index(2), LiveChatModel::TimeRole).toString());
    }

    void unreadCountsOnlyAwayFromTheEnd()
    {
        LiveChatModel model;
        start({row(1, "one")});
        model.bind(m_chat.get());
        QSignalSpy follow(&model, &LiveChatModel::followEnd);
        push(row(2, "two"));
        QCOMPARE(follow.count(), 1); // at the end: kept there
        QCOMPARE(model.unread(), 0);

        // The value is the distance from the end. 81 is the first whole number that counts as
        // away, since 80 further down counts as at the end again.
        model.scrolled(81); // reading older lines
        QVERIFY(!model.atBottom());
        for (int id : {3, 4, 5})
            push(row(id, "more"));
        QCOMPARE(model.unread(), 3);
        QCOMPARE(follow.count(), 1); // the list doesn't move
        // NaN compares false with every number, so a check written the wrong way round would take
        // it for the end and clear the count.
        model.scrolled(qQNaN()); // no layout yet: still away
        QCOMPARE(model.unread(), 3);
        model.scrolled(80); // within reach of the end again
        QVERIFY(model.atBottom());
        QCOMPARE(model.unread(), 0);

        // Going back by way of jumpedToEnd() has to clear the count just as scrolling back does.
        model.scrolled(500);
        push(row(6, "six"));
        model.jumpedToEnd();
        QVERIFY(model.atBottom());
        QCOMPARE(model.unread(), 0);
    }

    void pinnedBarHidesLocallyUntilTheNextPin()
    {
        LiveChatModel model;
        // The pinned line has the id of the history's row but another text, so reading "rules"
        // proves that it comes from the pinned field.
        start({row(1, "one")}, row(1, "rules"));
        model.bind(m_chat.get());
        QVERIFY(model.hasPinned());
        QCOMPARE(model.pinnedOrEmpty().message(), QStringLiteral("rules"));
        model.dismissPinned();
        QVERIFY(!model.hasPinned());
        // Hiding the bar concerns this viewer's screen alone, so the service must not have been
        // asked to unpin anything.
        const auto &sent = m_site->requests();
        QVERIFY(std::none_of(sent.begin(), sent.end(), [](const RecordedRequest &r) { return r.method == "POST"; }));
    }

    // ---- sending ------------------------------------------------------------------------------------

    void aSendShowsItsRowAndRunsOneAtATime()
    {
        std::unique_ptr<LiveChatModel> model = composer();
        start({row(1, "one")});
        model->bind(m_chat.get());

        // Signed out: the sign-in screen is asked for and the text stays.
        QSignalSpy login(model.get(), &LiveChatModel::loginRequired);
        // The return value tells the input whether to clear itself; false leaves the typed text
        // where it is.
        QVERIFY(!model->sendChat("salam"));
        QCOMPARE(login.count(), 1);
        QVERIFY(!model->sendChat("   ")); // blank: nothing at all
        QCOMPARE(login.count(), 1);

        // The model was made while nobody was signed in; it picks up the viewer because its
        // callback is asked again.
        m_viewer = ZvUser::fromJson(QJsonObject{{"id", 7}, {"username", "mina"}});
        // The id 0 stands for a target without a real id: it can still be quoted in the optimistic
        // row, but the request must not name it.
        model->setReplyTarget(ChatMessage::fromJson(QJsonObject{{"id", 0}, {"message", "hi"}, {"username", "reza"}}));
        QVERIFY(model->hasReplyTarget());
        QSignalSpy unsent(model.get(), &LiveChatModel::unsent);
        // The blanks around the text are there to be trimmed, as the recorded request shows with
        // "salam".
        QVERIFY(model->sendChat("  salam  "));
        QVERIFY(model->sendingChat());
        QVERIFY(!model->hasReplyTarget());
        QVERIFY(!model->sendChat("again")); // one send at a time
        // The optimistic row shows at once, quoting the target.
        QCOMPARE(ids(*model), (QList<qint64>{1, -5000}));
        const ChatMessage shown = model->data(model->index(1), LiveChatModel::MessageRole).value<ChatMessage>();
        QCOMPARE(shown.replyMessage().value_or(QString()), QStringLiteral("hi"));
        // The reply comes over a real local connection, so the test waits on the event loop; the
        // fake clock plays no part here.
        QTRY_VERIFY(!model->sendingChat());
        QCOMPARE(sends().size(), 1);
        QVERIFY(!sends().first().body.contains("reply_to_id")); // a target without an id sends no reply id
        QCOMPARE(sends().first().json().value("message").toString(), QStringLiteral("salam"));
        QCOMPARE(login.count(), 1);
        QCOMPARE(unsent.count(), 0); // it went out: nothing comes back to the input
        QVERIFY(!model->hasReplyTarget());
    }

    // What a failed send tells the viewer: the service's own refusal, a text of the table in the app's
    // language, or the friendly sentence for a failure of the connection; never a raw error.
    void aFailedSendSaysWhyInTheAppsLanguage_data()
    {
        QTest::addColumn<int>("status"); // 0: nothing listens any more
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("persian");
        QTest::addColumn<QString>("shown");
        const QJsonObject slow{{"success", false}, {"error", "Slow mode is on"}};
        const QJsonObject refused{{"success", false}};
        // The expected text is asked for in a named language, so it doesn't depend on the app's
        // setting while the table is built.
        QTest::newRow("service down") << 0 << QJsonObject() << false << S::text(S::Text::noInternet, false);
        QTest::newRow("service down, fa") << 0 << QJsonObject() << true << S::text(S::Text::noInternet, true);
        // A service that answers 503 is told apart from one that can't be reached: each has its
        // own sentence.
        QTest::newRow("service failing, fa") << 503 << QJsonObject() << true << S::text(S::Text::serverUnavailable, true);
        QTest::newRow("signed out") << 401 << QJsonObject() << false << QStringLiteral("Sign in to chat");
        QTest::newRow("signed out, fa") << 401 << QJsonObject() << true << S::text(S::Text::signInToChat, true);
        // The app is in Persian here, yet the service's own words are shown untranslated.
        QTest::newRow("refused with a reason") << 429 << slow << true << QStringLiteral("Slow mode is on");
        // The HTTP status is 200, so the failure has to be read from "success" in the body.
        QTest::newRow("refused without one") << 200 << refused << false << QStringLiteral("Could not send message");
    }

    void aFailedSendSaysWhyInTheAppsLanguage()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        QFETCH(bool, persian);
        QFETCH(QString, shown);
        ZelvaneApp root(nullptr);
        auto *locale = new LocaleState(nullptr);
        root.provide(locale);
        locale->setPersianNow(persian);
        // QVERIFY and QCOMPARE leave the function on failure, so a guard puts English back on
        // every way out. It is declared after root and therefore runs before root is destroyed.
        const auto english = qScopeGuard([locale] { locale->setPersianNow(false); });

        std::unique_ptr<LiveChatModel> model = composer();
        m_viewer = ZvUser::fromJson(QJsonObject{{"id", 7}, {"username", "mina"}});
        start({});
        model->bind(m_chat.get());
        // Done after start(), so the history still loads and the send alone meets the failure.
        if (status == 0)
            m_site.reset();
        else
            m_sendReply = ScriptedReply::json(reply, status);
        QSignalSpy snack(model.get(), &LiveChatModel::snackBar);
        QSignalSpy unsent(model.get(), &LiveChatModel::unsent);
        model->setReplyTarget(ChatMessage::fromJson(QJsonObject{{"id", 3}, {"message", "hi"}, {"username", "reza"}}));
        QVERIFY(model->sendChat(" salam "));
        QVERIFY(!model->hasReplyTarget());
        QTRY_VERIFY(!model->sendingChat());
        // One failure gives one message, not a second one from another layer.
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.first().at(0).toString(), shown);
        QCOMPARE(model->rowCount(), 0); // the optimistic row went again
        // Nothing typed is lost: the text and the line it answered come back to send again.
        QCOMPARE(unsent.count(), 1);
        QCOMPARE(unsent.first().at(0).toString(), QStringLiteral("salam"));
        QVERIFY(model->hasReplyTarget());
        QCOMPARE(model->replyTargetOrEmpty().id(), qint64(3));
        // With the service gone there is no record of requests left to look at.
        if (m_site) {
            QCOMPARE(sends().size(), 1);
            QCOMPARE(sends().first().json().value("message").toString(), QStringLiteral("salam"));
        }
    }

    // A send takes the list to its end, wherever the viewer was reading: their own line shows.
    void aSendFollowsTheEnd()
    {
        std::unique_ptr<LiveChatModel> model = composer();
        m_viewer = ZvUser::fromJson(QJsonObject{{"id", 7}, {"username", "mina"}});
        start({row(1, "one")});
        model->bind(m_chat.get());
        // 400 is well beyond the 80 that still counts as the end, so the pushed line below is
        // counted as unread.
        model->scrolled(400);
        push(row(2, "two"));
        QCOMPARE(model->unread(), 1);
        // Set up after the push, so the one signal counted is the send's own.
        QSignalSpy follow(model.get(), &LiveChatModel::followEnd);
        QVERIFY(model->sendChat("salam"));
        QCOMPARE(follow.count(), 1); // the optimistic row, at once
        QVERIFY(model->atBottom());
        QCOMPARE(model->unread(), 0);
        // The optimistic row stands last although -5000 is below every real id: it is not sorted
        // by its number.
        QCOMPARE(ids(*model).last(), qint64(-5000));
        QTRY_VERIFY(!model->sendingChat());
    }

    void aChatNotStartedKeepsTheText_data()
    {
        QTest::addColumn<bool>("withService");
        QTest::newRow("no chat yet") << false;
        QTest::newRow("a chat not started") << true;
    }

    void aChatNotStartedKeepsTheText()
    {
        QFETCH(bool, withService);
        m_viewer = ZvUser::fromJson(QJsonObject{{"id", 7}, {"username", "mina"}});
        std::unique_ptr<LiveChatModel> model = composer();
        // Built on the same client and tokens as a real chat but never started, so binding to it
        // gives the model a service that can't take a send yet.
        ChatService idle(*m_client, m_tokens);
        if (withService)
            model->bind(&idle);
        model->setReplyTarget(ChatMessage::fromJson(QJsonObject{{"id", 3}, {"message", "hi"}, {"username", "reza"}}));
        QSignalSpy snack(model.get(), &LiveChatModel::snackBar);
        // Refused before anything changes: no optimistic row, no request, and the reply target
        // stays for the next attempt. Both rows of the table must behave the same.
        QVERIFY(!model->sendChat("salam")); // the input keeps its text
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.first().at(0).toString(), S::chatNotStarted());
        QVERIFY(model->hasReplyTarget());
        QVERIFY(!model->sendingChat());
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(sends().isEmpty());
    }

    // A tapped mention opens that user's profile, a tapped hashtag the search for its tag; a plain
    // piece and anchors we did not make open no page.
    void tapsOpenTheirPages_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("tapped"); // the piece's text, or an href of someone else's
        QTest::addColumn<int>("route");
        QTest::addColumn<QVariantMap>("arguments");
        // The arguments carry the bare name without the @, and the hashtag rows likewise drop the
        // #.
        QTest::newRow("mention") << "hi @sara_99!" << "@sara_99" << int(Routes::UserProfile)
                                 << QVariantMap{{"username", "sara_99"}};
        QTest::newRow("persian hashtag") << QString::fromUtf8("بریم #والورانت") << QString::fromUtf8("#والورانت")
                                         << int(Routes::Search)
                                         << QVariantMap{{"initialQuery", QString::fromUtf8("والورانت")}};
        QTest::newRow("latin hashtag") << "#Valorant time" << "#Valorant" << int(Routes::Search)
                                       << QVariantMap{{"initialQuery", "Valorant"}};
        // The piece's text includes the blank before the mention; "hi" without it would match no
        // piece.
        QTest::newRow("plain piece") << "hi @sara_99!" << "hi " << int(Routes::None) << QVariantMap();
        QTest::newRow("not our anchor") << "hi @sara_99!" << "href:https://example.com/@sara" << int(Routes::None)
                                        << QVariantMap();
    }

    void tapsOpenTheirPages()
    {
        QFETCH(QString, message);
        QFETCH(QString, tapped);
        QFETCH(int, route);
        QFETCH(QVariantMap, arguments);
        Navigator navigator(nullptr);
        navigator.registerPage(Routes::UserProfile, QUrl("qrc:/pages/Profile.qml"));
        navigator.registerPage(Routes::Search, QUrl("qrc:/pages/Search.qml"));
        // The model is given no navigator here and finds it through Providers. The guard takes it
        // out again before the local navigator is destroyed, even when a check fails early.
        QVERIFY(Providers::provide(&navigator));
        const auto withdraw = qScopeGuard([&] { Providers::withdraw(&navigator); });
        QSignalSpy pushes(&navigator, &Navigator::pushRequested);

        const ChatRichLine line = ChatRichText::build(message, {}, false, 14);
        // An "href:" prefix marks a link to pass on as it is, once the five characters are cut
        // off; other values name a piece to look up.
        QString href = tapped.startsWith("href:") ? tapped.mid(5) : QString();
        // Our own anchors carry the index of their piece, so a match at index 2 is tapped as
        // "zv:2".
        for (int i = 0; href.isEmpty() && i < line.pieces.size(); ++i) {
            if (line.pieces.at(i).text == tapped)
                href = QStringLiteral("zv:%1").arg(i);
        }
        // Without this, a piece that was never found would look like a tap that rightly opens no
        // page.
        QVERIFY(!href.isEmpty());
        // The model is bound to no chat: the line and the href are enough to act on a tap.
        composer()->activate(line, href);
        if (route == int(Routes::None)) {
            QCOMPARE(pushes.size(), 0);
            return;
        }
        QCOMPARE(pushes.size(), 1);
        QCOMPARE(pushes[0][0].toUrl(), navigator.pageFor(Routes::Route(route)));
        QCOMPARE(pushes[0][1].toMap(), arguments);
    }

    void chatLinesTakeTheMessagesDirection_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("rtl");
        QTest::newRow("english") << "hello from Toronto!" << false;
        QTest::newRow("persian") << QString::fromUtf8("بریم برای باس آخر") << true;
        QTest::newRow("emoji only") << QString::fromUtf8("👏") << false;
    }

    void chatLinesTakeTheMessagesDirection()
    {
        QFETCH(QString, message);
        QFETCH(bool, rtl);
        QCOMPARE(ZvWidgets::containsRtl(message), rtl);
        // The first argument goes in as markup, the second as plain text; the added <i> has to
        // come out escaped.
        const QString line = ZvWidgets::chatLine(QStringLiteral("<b>x</b>"), message + QStringLiteral("<i>"));
        // The line opens with an invisible mark, U+200F for right-to-left or U+200E for
        // left-to-right, so its direction is set by the message and not by the name in front of
        // it.
        QCOMPARE(line.at(0), rtl ? QChar(0x200F) : QChar(0x200E));
        // The message is set apart in its own direction, and outside text never becomes markup.
        QVERIFY(line.endsWith(QString(rtl ? QChar(0x2067) : QChar(0x2066)) + message.toHtmlEscaped()
                              + QStringLiteral("&lt;i&gt;") + QChar(0x2069)));
    }
};

// Supplies the application object, whose event loop the QTRY_ checks need. The moc file is
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLiveChat)
#include "tst_livechat.moc"
