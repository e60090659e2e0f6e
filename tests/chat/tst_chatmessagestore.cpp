#include "chat/chatmessage.h"
#include "chat/chatmessagestore.h"
#include "core/values/zvuser.h"

#include <QJsonObject>
#include <QTest>

namespace {

QJsonObject rowJson(qint64 id, const QString &text, qint64 userId = 0)
{
    return {{"id", id}, {"message", text}, {"user_id", userId}, {"username", QStringLiteral("u%1").arg(userId)}};
}

ChatMessage row(qint64 id, const QString &text, qint64 userId = 0)
{
    return ChatMessage::fromJson(rowJson(id, text, userId));
}

QList<qint64> ids(const ChatMessageStore &store)
{
    QList<qint64> out;
    for (const ChatMessage &m : store.messages())
        out << m.id();
    return out;
}

ChatMessage mine(const QString &text, qint64 userId, qint64 nowMs = 1000)
{
    const ZvUser me(userId, QStringLiteral("nika"), QStringLiteral("Nika"));
    return ChatMessage::optimistic(text, userId ? std::optional<ZvUser>(me) : std::nullopt, nullptr, nowMs);
}

// Rows first..last with texts "m<id>".
void addRange(ChatMessageStore &store, qint64 first, qint64 last)
{
    for (qint64 id = first; id <= last; ++id)
        store.add(row(id, QStringLiteral("m%1").arg(id), 3));
}

} // namespace

class TestChatMessageStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A line of the service without a usable id can't be ordered or told from its next copy: were it
    // kept, it would stand in the tail like a message still being sent and come again with every poll.
    void rowsWithoutAnIdAreDropped_data()
    {
        QTest::addColumn<QJsonObject>("bad");
        QTest::newRow("id 0") << QJsonObject{{"id", 0}, {"message", "zero"}};
        QTest::newRow("no id") << QJsonObject{{"message", "none"}};
        QTest::newRow("text id") << QJsonObject{{"id", "abc"}, {"message", "text"}};
        QTest::newRow("negative id") << QJsonObject{{"id", -4}, {"message", "below"}};
    }

    void rowsWithoutAnIdAreDropped()
    {
        QFETCH(QJsonObject, bad);
        ChatMessageStore store;
        QVERIFY(store.add(row(1, "a")));
        QVERIFY(!store.add(ChatMessage::fromJson(bad)));
        QVERIFY(store.add(row(3, "c")));
        QCOMPARE(ids(store), (QList<qint64>{1, 3}));
        // It comes again and again, between lines that are taken.
        for (const qint64 id : {4, 2, 5}) {
            QVERIFY(!store.add(ChatMessage::fromJson(bad)));
            QVERIFY(store.add(row(id, QStringLiteral("m%1").arg(id))));
        }
        QCOMPARE(ids(store), (QList<qint64>{1, 2, 3, 4, 5}));
    }

    void blankAndSeenLinesAreNotTaken()
    {
        ChatMessageStore store;
        QVERIFY(!store.add(row(9, "   ")));
        QVERIFY(!store.addOnItsWay(mine("  ", 5)));
        QVERIFY(store.add(row(2, "b")));
        QVERIFY(!store.add(row(2, "b again")));
        QCOMPARE(ids(store), (QList<qint64>{2}));
        QCOMPARE(store.messages().first().message(), QStringLiteral("b"));
    }

    void lateRowGoesBeforeTheOptimisticTail()
    {
        ChatMessageStore store;
        store.add(row(10, "ten"));
        store.add(row(20, "twenty"));
        store.addOnItsWay(mine("pending", 5, 777));
        store.add(row(15, "fifteen", 3));
        store.add(row(25, "twenty-five", 3));
        QCOMPARE(ids(store), (QList<qint64>{10, 15, 20, 25, -777}));
        // Later server rows still go in order before that tail.
        store.add(row(30, "thirty", 3));
        store.add(row(12, "twelve", 3));
        QCOMPARE(ids(store), (QList<qint64>{10, 12, 15, 20, 25, 30, -777}));
    }

    void optimisticTwins_data()
    {
        QTest::addColumn<qint64>("sender");
        QTest::addColumn<qint64>("author");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("same user") << qint64(5) << qint64(5) << "hi" << true;
        QTest::newRow("other user") << qint64(5) << qint64(6) << "hi" << false;
        QTest::newRow("no user on our side") << qint64(0) << qint64(6) << "hi" << true;
        QTest::newRow("no user on theirs") << qint64(5) << qint64(0) << "hi" << true;
        QTest::newRow("other text") << qint64(5) << qint64(5) << "hi!" << false;
    }

    void optimisticTwins()
    {
        QFETCH(qint64, sender);
        QFETCH(qint64, author);
        QFETCH(QString, text);
        QFETCH(bool, replaced);
        ChatMessageStore store;
        store.addOnItsWay(mine("hi", sender, 50));
        store.add(row(7, text, author));
        QCOMPARE(ids(store), (replaced ? QList<qint64>{7} : QList<qint64>{7, -50}));
    }

    void capKeepsTheNewest()
    {
        ChatMessageStore store;
        addRange(store, 1, 249);
        store.addOnItsWay(mine("mine", 5, 99));
        QCOMPARE(store.messages().size(), 250);
        store.add(row(250, "m250", 3)); // the 251st row
        const QList<qint64> shown = ids(store);
        QCOMPARE(shown.size(), 200);
        QCOMPARE(shown.first(), 52);
        QCOMPARE(shown.at(198), 250);
        QCOMPARE(shown.last(), -99);
        // Ids cut away are forgotten, those still shown are not.
        store.add(row(51, "m51", 3));
        store.add(row(52, "m52 again", 3));
        QCOMPARE(ids(store).mid(0, 2), (QList<qint64>{51, 52}));
        QCOMPARE(store.messages().size(), 201);
    }

    // A deleted line does not come back with a poll or a second push; only the last deletions are
    // remembered, the oldest forgotten first, so the memory of them never grows with the chat.
    void deletedRowsStayDeleted()
    {
        ChatMessageStore store;
        store.add(row(1, "a"));
        store.add(row(2, "b"));
        QCOMPARE(store.removeWhere([](const ChatMessage &m) { return m.id() == 2; }), 1);
        QVERIFY(!store.add(row(2, "b")));
        store.add(row(3, "c"));
        QCOMPARE(ids(store), (QList<qint64>{1, 3}));

        // A row on its way leaves no deletion behind; the service's rows of a purge do.
        store.addOnItsWay(mine("hi", 5, 40));
        QCOMPARE(store.removeWhere([](const ChatMessage &m) { return m.id() < 1 || m.id() == 3; }), 2);
        QVERIFY(!store.add(row(3, "c")));
        QCOMPARE(ids(store), (QList<qint64>{1}));

        // Two deletions above, then as many as are kept: the oldest one (2) is forgotten.
        for (qint64 id = 100; id < 100 + ChatMessageStore::keptDeletions - 1; ++id) {
            store.add(row(id, "x"));
            store.removeWhere([id](const ChatMessage &m) { return m.id() == id; });
        }
        QVERIFY(store.add(row(2, "b, once more")));
        QVERIFY(!store.add(row(3, "c")));
        QVERIFY(!store.add(row(100, "x")));
    }

    // A new start forgets the lines and their deletions.
    void clearForgetsTheLines()
    {
        ChatMessageStore store;
        store.add(row(1, "a"));
        store.add(row(2, "b"));
        store.removeWhere([](const ChatMessage &m) { return m.id() == 2; });
        store.clear();
        QVERIFY(store.messages().isEmpty());
        QVERIFY(store.add(row(2, "b")));
        QVERIFY(store.add(row(1, "a")));
        QCOMPARE(ids(store), (QList<qint64>{1, 2}));
    }
};

QTEST_GUILESS_MAIN(TestChatMessageStore)
#include "tst_chatmessagestore.moc"
