#include "core/net/apiclient.h"
#include "chat/ui/livechatmodel.h"
#include "chat/chatservice.h"
#include "chat/chattokens.h"
#include "support/fakepushsocket.h"
#include "support/fakeservice.h"
#include "support/testenv.h"
#include "support/fakeclock.h"
#include "design/views/zvwidgets.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

class NoTokens : public ChatTokens
{
public:
    QCoro::Task<QString> bootstrapCsrf(bool) override { co_return QStringLiteral("t"); }
    QCoro::Task<QString> refreshCsrfFromSite() override { co_return QStringLiteral("t"); }
};

QJsonObject row(qint64 id, const QString &text)
{
    return {{"id", id}, {"message", text}, {"user_id", 3}, {"username", "sara"}};
}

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
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ApiClient> m_client;
    NoTokens m_tokens;
    FakeClock m_clock;
    QList<FakePushSocket *> m_sockets;
    std::unique_ptr<ChatService> m_chat;

    // A chat started on a history of `history` rows, with a push socket that is up.
    void start(const QJsonArray &history, const QJsonValue &pinned = QJsonValue::Null)
    {
        m_site->on("GET", "/api/chat.php", ScriptedReply::json({{"messages", history}, {"pinned", pinned}}));
        ChatService::Dependencies deps;
        deps.timers = m_clock.factory();
        deps.sockets = [this](const PushSocketOptions &options) {
            auto socket = std::make_unique<FakePushSocket>(options);
            m_sockets << socket.get();
            return socket;
        };
        m_chat = std::make_unique<ChatService>(*m_client, m_tokens, std::move(deps));
        runSync(m_chat->start(12));
        if (!m_sockets.isEmpty())
            m_sockets.last()->goUp();
    }
    void push(const QJsonObject &payload)
    {
        m_sockets.last()->push(payload);
        m_clock.advance(ChatService::updateDelay);
    }

private Q_SLOTS:
    void init()
    {
        m_site = std::make_unique<FakeService>();
        m_env = std::make_unique<TestEnv>(m_site->baseUrl());
        m_client = std::make_unique<ApiClient>();
        runSync(m_client->init());
        m_sockets.clear();
    }
    void cleanup()
    {
        m_chat.reset();
        m_client.reset();
        m_env.reset();
        m_site.reset();
    }

    void rowsFollowTheServiceByIdAndReadyTurnsOn()
    {
        LiveChatModel model;
        QAbstractItemModelTester tester(&model);
        QVERIFY(!model.hasService());
        start({});
        model.bind(m_chat.get());
        QVERIFY(model.hasService());
        QVERIFY(!model.ready()); // bound after the history came: nothing reported yet
        push(row(4, "four"));
        QVERIFY(model.ready());
        push(row(6, "six"));
        push(row(5, "five"));
        QCOMPARE(ids(model), (QList<qint64>{4, 5, 6}));
        // Odd ids get the alternate tint, wherever they sit.
        QVERIFY(model.data(model.index(1), LiveChatModel::AlternateRole).toBool());
        QVERIFY(!model.data(model.index(0), LiveChatModel::AlternateRole).toBool());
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

        model.scrolled(81); // reading older lines
        QVERIFY(!model.atBottom());
        for (int id : {3, 4, 5})
            push(row(id, "more"));
        QCOMPARE(model.unread(), 3);
        QCOMPARE(follow.count(), 1); // the list doesn't move
        model.scrolled(qQNaN()); // no layout yet: still away
        QCOMPARE(model.unread(), 3);
        model.scrolled(80); // within reach of the end again
        QVERIFY(model.atBottom());
        QCOMPARE(model.unread(), 0);

        model.scrolled(500);
        push(row(6, "six"));
        model.jumpedToEnd();
        QVERIFY(model.atBottom());
        QCOMPARE(model.unread(), 0);
    }

    void pinnedBarHidesLocallyUntilTheNextPin()
    {
        LiveChatModel model;
        start({row(1, "one")}, row(1, "rules"));
        model.bind(m_chat.get());
        QVERIFY(model.hasPinned());
        QCOMPARE(model.pinnedOrEmpty().message(), QStringLiteral("rules"));
        model.dismissPinned();
        QVERIFY(!model.hasPinned());
        const auto &sent = m_site->requests();
        QVERIFY(std::none_of(sent.begin(), sent.end(), [](const RecordedRequest &r) { return r.method == "POST"; }));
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
        const QString line = ZvWidgets::chatLine(QStringLiteral("<b>x</b>"), message + QStringLiteral("<i>"));
        QCOMPARE(line.at(0), rtl ? QChar(0x200F) : QChar(0x200E));
        // Outside text never becomes markup.
        QVERIFY(line.endsWith(QStringLiteral("&lt;i&gt;")));
    }
};

QTEST_MAIN(TestLiveChat)
#include "tst_livechat.moc"
