/*
 * Checks when a chat column's EmojiCatalogue reports its picker ready and when it reads the
 * channel's packs. Each test gets a new LiveChatWorld with scripted answers for the emoji and pack
 * endpoints, starts it with one chat row, then takes a column from it. Binding that column to the
 * chat is the step the picker waits for, and a pushed row is what sets off the pack read. Results
 * arrive through the event loop, so the tests wait with QTRY_COMPARE before they read the lists.
 */
#include "chat/emojiinfo.h"
#include "livechatworld.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

QStringList names(const QList<EmojiInfo> &list)
{
    QStringList out;
    for (const EmojiInfo &e : list)
        out << e.name;
    return out;
}

} // namespace

class TestEmojiCatalogue : public QObject
{
    Q_OBJECT

    std::unique_ptr<LiveChatWorld> m_world;
    LiveChatWorld &w() { return *m_world; }

    // Counts from the start of the current test, as init() builds a new site. The cast gives
    // QCOMPARE an int on both sides.
    int packReads() const { return int(m_world->site->requestsTo(QStringLiteral("/api/subscriptions.php")).size()); }

private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<LiveChatWorld>();
        const QString cdn = QStringLiteral("https://cdn.example/");
        // The action is tested before the type, and whatever is left gets the site list. That
        // list's "wave" row has no url, so its address can only come from the public map.
        w().site->on("GET", "/api/emojis.php", [cdn](const RecordedRequest &r) {
            if (r.queryValue("action") == "public_map")
                return ScriptedReply::json({{"emojis", QJsonObject{{"wave", QJsonObject{{"url", cdn + "wave.png"}}}}}});
            if (r.queryValue("type") == "gif")
                return ScriptedReply::json({{"emojis", QJsonArray{QJsonObject{{"name", "dance"}, {"url", cdn + "dance.gif"}}}}});
            return ScriptedReply::json({{"emojis", QJsonArray{QJsonObject{{"name", "wave"}}}}});
        });
        w().site->on("GET", "/api/subscriptions.php", ScriptedReply::json({{"packs", QJsonArray{QJsonObject{{"streamer_id", 12}, {"emojis", QJsonArray{QJsonObject{{"name", "zv_sub"}, {"url", cdn + "sub.png"}}}}}}}}));
    }
    void cleanup() { m_world.reset(); }

    // The emoji button waits while the picker's catalogues load (the site's emoji, the GIFs of a member
    // with access, the channel's packs); then the sheet is asked for once, and the button works again
    // when it closes. Pressed before the live's chat has started, it waits for the chat.
    void thePickerWaitsForItsCatalogues_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<bool>("gifTab");
        QTest::addColumn<bool>("beforeTheChat");
        QTest::newRow("plus member") << "plus" << true << false;
        QTest::newRow("no plan") << "none" << false << false;
        QTest::newRow("plus member, pressed before the chat started") << "plus" << true << true;
        QTest::newRow("no plan, pressed before the chat started") << "none" << false << true;
    }

    void thePickerWaitsForItsCatalogues()
    {
        QFETCH(QString, plan);
        QFETCH(bool, gifTab);
        QFETCH(bool, beforeTheChat);
        w().site->on("GET", "/api/site-membership.php", ScriptedReply::json({{"active_plan", plan}}));
        w().viewer = ZvUser::fromJson(QJsonObject{{"id", 7}, {"username", "mina"}});
        w().start({LiveChatWorld::row(1, "one")});
        LiveChatWorld::Column column = w().column();
        EmojiCatalogue &catalogue = *column.emojis;
        if (!beforeTheChat)
            column.bind(w().chat.get());
        // Attached before the first press, so no emission can be missed.
        QSignalSpy ready(&catalogue, &EmojiCatalogue::pickerReady);

        catalogue.openPicker();
        QVERIFY(catalogue.loading());
        catalogue.openPicker(); // nothing while it loads
        if (beforeTheChat) {
            // Gives a signal sent too early the chance to show up before the chat is bound.
            QCoreApplication::processEvents();
            QCOMPARE(ready.count(), 0);
            column.bind(w().chat.get());
        }
        QTRY_COMPARE(ready.count(), 1);
        QVERIFY(catalogue.loading()); // until the sheet closes
        QCOMPARE(names(catalogue.siteEmojis()), QStringList{"wave"});
        QCOMPARE(catalogue.showGifTab(), gifTab);
        QCOMPARE(names(catalogue.membershipGifs()), (gifTab ? QStringList{"dance"} : QStringList{}));
        QCOMPARE(catalogue.streamerPacks().size(), 1);
        QCOMPARE(catalogue.emojiMap().value("wave").url, QStringLiteral("https://cdn.example/wave.png"));
        catalogue.pickerClosed();
        QVERIFY(!catalogue.loading());
        // Still one: neither the second press while loading nor the closing may send the signal
        // again.
        QCOMPARE(ready.count(), 1);
    }

    // The channel's packs load by themselves once its chat reports, once.
    void thePacksLoadOnceTheChatRuns()
    {
        w().start({LiveChatWorld::row(1, "one")});
        LiveChatWorld::Column column = w().column();
        column.bind(w().chat.get());
        // Binding alone must send no pack request; the row pushed next does.
        QCOMPARE(packReads(), 0);
        w().push(LiveChatWorld::row(2, "two"));
        QTRY_COMPARE(packReads(), 1);
        w().push(LiveChatWorld::row(3, "three"));
        // Waits until the first answer has been taken in, so the count below also covers the row
        // pushed in the meantime.
        QTRY_COMPARE(column.emojis->streamerPacks().size(), 1);
        QCOMPARE(packReads(), 1);
        QCOMPARE(EmojiCatalogue::token("zv_sub"), QStringLiteral(":zv_sub:"));
    }
};

QTEST_MAIN(TestEmojiCatalogue)
#include "tst_emojicatalogue.moc"
