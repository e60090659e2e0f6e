/*
 * Drives the live chat list model through a scripted chat world and checks what a view would
 * notice: row order, insert and remove signals, drawn parts, unread count, holds, the pinned bar
 * and taps on links. The model tests share one path: take a column from the world, start the chat
 * with a history, bind the column to that chat, then push events and read roles or signal spies.
 * Starting comes before binding, because the chat handed to bind is read from the world after
 * start. Spies are made after binding, so they record only what the pushed events cause. The last
 * test leaves the model out and checks the line markup helper directly.
 */
#include "chat/chatprefsstate.h"
#include "chat/chatrichtext.h"
#include "chat/chatrowlook.h"
#include "core/config/appconfig.h"
#include "core/navigation/navigator.h"
#include "core/net/imageaddress.h"
#include "core/registry/providers.h"
#include "design/views/zvwidgets.h"
#include "livechatworld.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

using namespace std::chrono_literals;

// The world is the only state shared by the tests, and it is rebuilt around each run, so no rows,
// requests or viewer carry over from one case to the next.
class TestLiveChatList : public QObject
{
    Q_OBJECT

    std::unique_ptr<LiveChatWorld> m_world;
    // Valid only between init() and cleanup(); outside them the pointer is empty and the
    // dereference has no object.
    LiveChatWorld &w() { return *m_world; }

private Q_SLOTS:
    // The App library's image loader is not linked here: a loader of the test's names the pictures.
    void initTestCase()
    {
        ImageAddress::setBuilder([](const QString &address) {
            return QStringLiteral("image://test/") + AppConfig::encodeComponent(address);
        });
    }
    // Qt Test calls this before each data row too, not just before each function, so the rows of a
    // _data table cannot affect one another.
    void init() { m_world = std::make_unique<LiveChatWorld>(); }
    // Columns are locals of the test functions, so they are already gone when the world is torn
    // down here.
    void cleanup() { m_world.reset(); }

    void rowsFollowTheServiceByIdAndReadyTurnsOn()
    {
        // The column has to stay in scope for the whole test, since model below is only a
        // reference into it.
        LiveChatWorld::Column column = w().column();
        LiveChatList &model = *column.list;
        // The tester listens to the model's signals and fails the test when an announced change
        // doesn't fit the row count or indexes, so it guards steps that have no check of their
        // own.
        QAbstractItemModelTester tester(&model);
        QVERIFY(!model.hasService());
        // The empty history matters for ready(): with no rows to begin with, the first pushed line
        // is what turns it on.
        w().start({});
        column.bind(w().chat.get());
        QVERIFY(model.hasService());
        QVERIFY(!model.ready()); // bound after the history came: nothing reported yet
        w().push(LiveChatWorld::row(4, "four"));
        QVERIFY(model.ready());
        w().push(LiveChatWorld::row(6, "six"));
        w().push(LiveChatWorld::row(5, "five"));
        // The lines were pushed as 4, 6, 5, so this order shows that rows are placed by id and not
        // by arrival.
        QCOMPARE(LiveChatWorld::ids(model), (QList<qint64>{4, 5, 6}));
        // Odd ids get the alternate tint, wherever they sit.
        QVERIFY(model.data(model.index(1), LiveChatList::AlternateRole).toBool());
        // Row 0 holds id 4, which is even. Tint by id keeps a row's colour when lines are added or
        // trimmed above it, where tint by row number would flip it.
        QVERIFY(!model.data(model.index(0), LiveChatList::AlternateRole).toBool());
    }

    // Each update moves only the rows it changed: a pushed line is one insert where it belongs, a
    // trim one removal at the front, a deletion one removal; the rows left are not drawn again.
    void updatesMoveOnlyTheRowsTheyChange_data()
    {
        using Ranges = QList<QPair<int, int>>;
        // Both ends are included: span(2, 5) gives four lines with ids 2, 3, 4 and 5, at rows 0 to
        // 3.
        auto span = [](qint64 from, qint64 to) {
            QJsonArray out;
            for (qint64 id = from; id <= to; ++id)
                out << LiveChatWorld::row(id, QStringLiteral("line %1").arg(id));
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
        // A range is the first and last row of a signal, both included, so {200, 200} is a single
        // row. Rows count from 0 and ids from 1 in most cases, which puts id n at row n - 1.
        QTest::addColumn<Ranges>("inserted");
        QTest::addColumn<Ranges>("removed");
        QTest::newRow("a line after the last") << span(1, 200) << LiveChatWorld::row(201, "new") << idsOf(1, 201)
                                               << Ranges{{200, 200}} << Ranges{};
        // With made-up sizes of 10 for capTrigger and 6 for capKeep: ids 1 to 10 are there and 11
        // arrives, rows 0 to 4 are removed, 5 rows are left, and the new line lands at row 5 with
        // ids 6 to 11 remaining. The insert sits at capKeep - 1 only because the trim is signalled
        // first; the other way round it would be at capTrigger.
        QTest::newRow("a line over the cap trims the front")
            << span(1, ChatMessageStore::capTrigger) << LiveChatWorld::row(ChatMessageStore::capTrigger + 1, "new")
            << idsOf(ChatMessageStore::capTrigger + 2 - ChatMessageStore::capKeep, ChatMessageStore::capTrigger + 1)
            << Ranges{{ChatMessageStore::capKeep - 1, ChatMessageStore::capKeep - 1}}
            << Ranges{{0, ChatMessageStore::capTrigger - ChatMessageStore::capKeep}};
        // Inserting at row 0 shifts the old first line to row 1, which also puts the persistent
        // index in the test body to work.
        QTest::newRow("a late line before the first") << span(2, 5) << LiveChatWorld::row(1, "late") << idsOf(1, 5)
                                                      << Ranges{{0, 0}} << Ranges{};
        QTest::newRow("a late line in between") << QJsonArray{LiveChatWorld::row(1, "a"), LiveChatWorld::row(3, "c")} << LiveChatWorld::row(2, "b")
                                                << idsOf(1, 3) << Ranges{{1, 1}} << Ranges{};
        QTest::newRow("a line deleted in the middle")
            << span(1, 5) << QJsonObject{{"type", "delete_message"}, {"message_id", 3}}
            << QList<qint64>{1, 2, 4, 5} << Ranges{} << Ranges{{2, 2}};
        QTest::newRow("the last line deleted") << span(1, 5) << QJsonObject{{"type", "delete_message"}, {"message_id", 5}}
                                               << idsOf(1, 4) << Ranges{} << Ranges{{4, 4}};
        // The rows must all belong to user 3 for this to empty the list. The removal starts at row
        // 0, so the check of the surviving first row is skipped for this case.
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
        LiveChatWorld::Column column = w().column();
        LiveChatList &model = *column.list;
        QAbstractItemModelTester tester(&model);
        w().start(history);
        column.bind(w().chat.get());
        QCOMPARE(model.rowCount(), history.size());
        // A persistent index follows its line when rows are inserted or removed around it, and
        // goes invalid when the line is removed or the model is reset. That is how the end of the
        // test tells a kept row from one that was built again.
        const QPersistentModelIndex first = model.index(0);
        const QString firstText = model.data(first, LiveChatList::MessageRole).value<ChatMessage>().message();
        // The spies start after bind(), so the rows of the history are not counted among the
        // changes.
        QSignalSpy ins(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy rem(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        w().push(event);
        QCOMPARE(LiveChatWorld::ids(model), expected);
        // Arguments 1 and 2 of both signals are the first and last row; argument 0 is the parent
        // index, which a flat list has no use for.
        auto ranges = [](const QSignalSpy &spy) {
            Ranges out;
            for (const QList<QVariant> &args : spy)
                out << qMakePair(args.at(1).toInt(), args.at(2).toInt());
            return out;
        };
        QCOMPARE(ranges(ins), inserted);
        // Removals of neighbouring rows may come as one range or one by one.
        Ranges merged;
        // Joins only ranges that walk from the back to the front. Rows 2, 1 and 0 removed one at a
        // time come as (2,2), (1,1), (0,0) and merge to (0,2); removed from the front they would
        // come as (0,0) three times and stay apart.
        for (const auto &[from, to] : ranges(rem)) {
            if (!merged.isEmpty() && merged.last().first == to + 1)
                merged.last().first = from;
            else
                merged << qMakePair(from, to);
        }
        QCOMPARE(merged, removed);
        // A model that reset itself or repainted everything would still show the right ids, so
        // these two counts are what prove that untouched rows were left alone.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(reset.count(), 0);
        // A row that stayed is the same row.
        if (removed.isEmpty() || removed.first().first > 0) {
            QVERIFY(first.isValid());
            QCOMPARE(model.data(first, LiveChatList::MessageRole).value<ChatMessage>().message(), firstText);
        }
    }

    // What a row draws is made from what holds when the view reads it: the emoji catalogue once it is
    // in, the text size after a change (each redraws the rows it touches), the viewer, the row's own
    // clock, read in any order.
    void drawnPartsFollowWhatHoldsWhenRead()
    {
        // The reply is held back until release(), which gives the test a stretch of time with rows
        // on screen and no catalogue yet.
        w().site->on("GET", "/api/emojis.php",
                     ScriptedReply::held(ScriptedReply::json(
                         {{"emojis", QJsonObject{{"zv_wave", QJsonObject{{"url", "https://cdn.example/wave.png"}}}}}})));
        ChatPrefsState prefs(nullptr);
        prefs.setFontSize(14);
        // The viewer is set before the column is made; the reply check further down depends on who
        // that is.
        w().viewer = ZvUser::fromJson({{"id", 3}, {"username", "sara"}, {"display_name", "Sara"}});
        LiveChatWorld::Column column = w().column(&prefs);
        LiveChatList &model = *column.list;
        QAbstractItemModelTester tester(&model);
        // This line speaks to the viewer by mention and by reply name, the latter in capitals
        // while the username is lower case. It gets no created_at, so it doubles as the row
        // without a clock.
        QJsonObject answer = LiveChatWorld::row(2, QStringLiteral("@sara thanks 👏"));
        answer.insert("reply_to_id", 1);
        answer.insert("reply_username", "SARA");
        QJsonObject late = LiveChatWorld::row(3, QStringLiteral(":zv_wave: hi"));
        late.insert("created_at", "2026-01-01T21:45:00Z");
        QJsonObject early = LiveChatWorld::row(1, QStringLiteral("plain"));
        early.insert("created_at", "2026-01-01T20:05:00Z");
        w().start({early, answer, late});
        column.bind(w().chat.get());
        QCOMPARE(model.rowCount(), 3);
        // Asks the model again on each call, so later checks see the current state and not a line
        // kept from before the change.
        auto rich = [&](int at) { return model.data(model.index(at), LiveChatList::RichRole).value<ChatRichLine>(); };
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
        // The condition runs again and again until it holds or times out. Each pass lets go of
        // whatever replies are held by then, so a request that goes out late is answered as well,
        // and passes end once the model reports a change.
        QTRY_VERIFY([&] {
            while (w().site->release()) {
            }
            return !changed.isEmpty();
        }());
        // Argument 2 lists the changed roles. An empty list would mean any role to a view, but
        // here the rich text role has to be named.
        QVERIFY(changed.last().at(2).value<QList<int>>().contains(LiveChatList::RichRole));
        // Same four pieces as before, with the picture in the place of the typed token, so the
        // piece count and the indexes used by links don't move.
        QCOMPARE(kinds(2), (QList<K>{K::Isolate, K::Image, K::Plain, K::Isolate}));
        QCOMPARE(rich(2).pictures.size(), 1);
        QVERIFY(rich(2).pictures.first().toMap().value(QStringLiteral("cached")).toString().startsWith(QStringLiteral("image://test/")));

        // The expected size is two above the preference: 14 gives 16px here, and 18 gives 20px
        // after the change below.
        QVERIFY(rich(1).markup.contains(QStringLiteral("font-size:16px")));
        changed.clear();
        prefs.setFontSize(18);
        // One signal spanning rows 0 to 2 is wanted, not one for each row.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 2);
        QVERIFY(rich(1).markup.contains(QStringLiteral("font-size:20px")));

        QVERIFY(model.data(model.index(1), LiveChatList::RepliesToMeRole).toBool());
        QVERIFY(!model.data(model.index(0), LiveChatList::RepliesToMeRole).toBool());
        // Each row its own clock, whichever is read first; a row without a stamp shows none.
        for (int at : {2, 0, 1, 2})
            QCOMPARE(model.data(model.index(at), LiveChatList::TimeRole).toString(),
                     ChatRowLook::timeText(model.data(model.index(at), LiveChatList::MessageRole)
                                               .value<ChatMessage>()
                                               .createdAt()
                                               .value_or(QString())));
        QCOMPARE(model.data(model.index(1), LiveChatList::TimeRole).toString(), QString());
        // The two stamps are 100 minutes apart, so a clock text carried over from the row read
        // before would show up as equal strings.
        QVERIFY(model.data(model.index(0), LiveChatList::TimeRole).toString()
                != model.data(model.index(2), LiveChatList::TimeRole).toString());
    }

    void unreadCountsOnlyAwayFromTheEnd()
    {
        LiveChatWorld::Column column = w().column();
        LiveChatList &model = *column.list;
        w().start({LiveChatWorld::row(1, "one")});
        column.bind(w().chat.get());
        // followEnd is the model's request to the view to go to the last line. The model can't
        // scroll by itself and learns the position only through scrolled().
        QSignalSpy follow(&model, &LiveChatList::followEnd);
        w().push(LiveChatWorld::row(2, "two"));
        QCOMPARE(follow.count(), 1); // at the end: kept there
        QCOMPARE(model.unread(), 0);
        model.scrolled(qQNaN()); // hidden under another page: still at the end
        QVERIFY(model.atBottom());
        w().push(LiveChatWorld::row(7, "while away"));
        QCOMPARE(model.unread(), 0);
        QCOMPARE(follow.count(), 2);

        // The argument is the distance from the end. 81 is the first whole number that counts as
        // away; 80, used below, still counts as at the end.
        model.scrolled(81); // reading older lines
        QVERIFY(!model.atBottom());
        // Ids 3 to 5 sort in before the 7 that is already there, so unread counts arrivals and not
        // rows below the reading position.
        for (int id : {3, 4, 5})
            w().push(LiveChatWorld::row(id, "more"));
        QCOMPARE(model.unread(), 3);
        QCOMPARE(follow.count(), 2); // the list doesn't move
        model.scrolled(qQNaN()); // no layout yet: still away
        QCOMPARE(model.unread(), 3);
        model.scrolled(80); // within reach of the end again
        QVERIFY(model.atBottom());
        QCOMPARE(model.unread(), 0);

        model.scrolled(500);
        w().push(LiveChatWorld::row(6, "six"));
        // No scrolled() call follows, so the jump itself must mark the list as at the end and
        // clear the one unread line.
        model.jumpedToEnd();
        QVERIFY(model.atBottom());
        QCOMPARE(model.unread(), 0);
    }

    // The pointer over the rows, or a row's menu, holds the list at the end: lines gather and are
    // counted; the list goes to the end again once the last hold goes. A jump lets the pointer go.
    void aHeldListGathersLinesUntilLetGo()
    {
        LiveChatWorld::Column column = w().column();
        LiveChatList &model = *column.list;
        w().start({LiveChatWorld::row(1, "one")});
        column.bind(w().chat.get());
        QSignalSpy follow(&model, &LiveChatList::followEnd);

        // A hold and the scroll position are kept apart: atBottom() stays true below while
        // followEnd is withheld, and this is how the model knows to catch up later.
        model.setPointerOver(true);
        QVERIFY(model.held());
        w().push(LiveChatWorld::row(2, "two"));
        w().push(LiveChatWorld::row(3, "three"));
        QCOMPARE(follow.count(), 0);
        QCOMPARE(model.unread(), 2);
        QVERIFY(model.atBottom());
        // The menu opens before the pointer leaves. With the calls swapped there would be a moment
        // without any hold, and the list would run to the end under the menu.
        model.setActionsOpen(true);
        model.setPointerOver(false); // onto the open menu: still held
        QCOMPARE(follow.count(), 0);
        w().push(LiveChatWorld::row(4, "four"));
        QCOMPARE(model.unread(), 3);
        // Three lines gathered, yet the last hold to go gives one followEnd and clears the count
        // from 3 to 0.
        model.setActionsOpen(false);
        QVERIFY(!model.held());
        QCOMPARE(follow.count(), 1);
        QCOMPARE(model.unread(), 0);

        // Let go while reading older lines: the list stays where the viewer left it.
        model.setPointerOver(true);
        // Scrolling away while held means that letting go finds atBottom() false, so followEnd
        // stays at 1.
        model.scrolled(300);
        model.setPointerOver(false);
        QCOMPARE(follow.count(), 1);
        QVERIFY(!model.atBottom());

        model.setPointerOver(true);
        w().push(LiveChatWorld::row(5, "five"));
        // Ends the hold without setPointerOver(false), though the pointer may still lie over the
        // rows. The jump and the next line together bring followEnd from 1 to 2, so following
        // works again at once.
        model.jumpedToEnd();
        QVERIFY(!model.held());
        QCOMPARE(model.unread(), 0);
        w().push(LiveChatWorld::row(6, "six"));
        QCOMPARE(follow.count(), 2);
    }

    void pinnedBarHidesLocallyUntilTheNextPin()
    {
        LiveChatWorld::Column column = w().column();
        LiveChatList &model = *column.list;
        w().start({LiveChatWorld::row(1, "one")}, LiveChatWorld::row(1, "rules"));
        column.bind(w().chat.get());
        QVERIFY(model.hasPinned());
        QCOMPARE(model.pinnedOrEmpty().message(), QStringLiteral("rules"));
        // Dismissing is the viewer's own choice and must not unpin the message for others, so the
        // recorded requests are searched for any POST.
        model.dismissPinned();
        QVERIFY(!model.hasPinned());
        const auto &sent = w().site->requests();
        QVERIFY(std::none_of(sent.begin(), sent.end(), [](const RecordedRequest &r) { return r.method == "POST"; }));
    }

    // A tapped mention opens that user's profile, a tapped hashtag the search for its tag; a plain
    // piece and anchors we did not make open no page.
    void tapsOpenTheirPages_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("tapped"); // the piece's text, or an href of someone else's
        QTest::addColumn<int>("route");
        QTest::addColumn<QVariantMap>("arguments");
        // The mark after the name is not part of the mention: the piece reads "@sara_99" and the
        // argument drops the @ sign.
        QTest::newRow("mention") << "hi @sara_99!"
                                 << "@sara_99" << int(Routes::UserProfile)
                                 << QVariantMap{{"username", "sara_99"}};
        QTest::newRow("persian hashtag") << QString::fromUtf8("بریم #والورانت") << QString::fromUtf8("#والورانت")
                                         << int(Routes::Search)
                                         << QVariantMap{{"initialQuery", QString::fromUtf8("والورانت")}};
        QTest::newRow("latin hashtag") << "#Valorant time"
                                       << "#Valorant" << int(Routes::Search)
                                       << QVariantMap{{"initialQuery", "Valorant"}};
        // The piece text has to match exactly, so the space after "hi" belongs to it.
        QTest::newRow("plain piece") << "hi @sara_99!"
                                     << "hi " << int(Routes::None) << QVariantMap();
        // The href: prefix tells the test body to pass the rest on as it stands instead of looking
        // for a piece with that text.
        QTest::newRow("not our anchor") << "hi @sara_99!"
                                        << "href:https://example.com/@sara" << int(Routes::None)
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
        QVERIFY(Providers::provide(&navigator));
        // The registry would otherwise keep a pointer to a local. The guard also runs when a check
        // returns early, and being declared after the navigator it runs before the navigator is
        // destroyed.
        const auto withdraw = qScopeGuard([&] { Providers::withdraw(&navigator); });
        QSignalSpy pushes(&navigator, &Navigator::pushRequested);

        const ChatRichLine line = ChatRichText::build(message, {}, false, 14);
        QString href = tapped.startsWith("href:") ? tapped.mid(5) : QString();
        // Links in a line name a piece by its index, so a piece at index 2 is tapped as "zv:2".
        // The index counts all pieces, also those that draw no text of their own.
        for (int i = 0; href.isEmpty() && i < line.pieces.size(); ++i) {
            if (line.pieces.at(i).text == tapped)
                href = QStringLiteral("zv:%1").arg(i);
        }
        // Without this, a mistyped piece text would leave the address empty, and the cases that
        // expect no page would pass for the wrong reason.
        QVERIFY(!href.isEmpty());
        w().column().list->activate(line, href);
        if (route == int(Routes::None)) {
            QCOMPARE(pushes.size(), 0);
            return;
        }
        QCOMPARE(pushes.size(), 1);
        // The signal carries the page's address first and its arguments second. Asking the
        // navigator for the address ties the check to the route, not to the file name.
        QCOMPARE(pushes[0][0].toUrl(), navigator.pageFor(Routes::Route(route)));
        QCOMPARE(pushes[0][1].toMap(), arguments);
    }

    void chatLinesTakeTheMessagesDirection_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("rtl");
        QTest::newRow("english") << "hello from Toronto!" << false;
        QTest::newRow("persian") << QString::fromUtf8("بریم برای باس آخر") << true;
        // Without any right-to-left letter the line falls back to left-to-right.
        QTest::newRow("emoji only") << QString::fromUtf8("👏") << false;
    }

    void chatLinesTakeTheMessagesDirection()
    {
        QFETCH(QString, message);
        QFETCH(bool, rtl);
        QCOMPARE(ZvWidgets::containsRtl(message), rtl);
        // The first argument is ready markup and stays as it is; the second is text from a user
        // and has to be escaped, which the added tag puts to the test.
        const QString line = ZvWidgets::chatLine(QStringLiteral("<b>x</b>"), message + QStringLiteral("<i>"));
        // The line opens with an invisible direction mark, U+200F for right-to-left or U+200E for
        // left-to-right. The message then sits between an isolate opener, U+2067 or U+2066, and
        // the closing U+2069, so its direction can't reorder the name before it.
        QCOMPARE(line.at(0), rtl ? QChar(0x200F) : QChar(0x200E));
        // The message is set apart in its own direction, and outside text never becomes markup.
        QVERIFY(line.endsWith(QString(rtl ? QChar(0x2067) : QChar(0x2066)) + message.toHtmlEscaped()
                              + QStringLiteral("&lt;i&gt;") + QChar(0x2069)));
    }
};

// Starts an application object before the tests run; the moc include after it is needed because a
// class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestLiveChatList)
#include "tst_livechatlist.moc"
