// Qt Quick Test runner for the chat column: the real column and its view-model over a chat service
// that talks to a fake site, with a push socket and a clock the tests drive; screenshots go to
// tests/screenshots/.
#include "chat/chatservice.h"
#include "chat/chattokens.h"
#include "chat/ui/chatmoderator.h"
#include "chat/ui/emojicatalogue.h"
#include "chat/ui/livechatcomposer.h"
#include "chat/ui/livechatlist.h"
#include "core/net/apiclient.h"
#include "design/views/zvlinks.h"
#include "shell/ui/imagecache/networkimageprovider.h"
#include "core/values/zvuser.h"
#include "support/fakeclock.h"
#include "support/fakepushsocket.h"
#include "support/fakeservice.h"
#include "support/quicktestworld.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QtQuickTest>

namespace {

class FixedTokens : public ChatTokens
{
public:
    QCoro::Task<QString> bootstrapCsrf(bool) override { co_return QStringLiteral("t"); }
    QCoro::Task<QString> refreshCsrfFromSite() override { co_return QStringLiteral("t"); }
};

QJsonObject row(qint64 id, const QString &text, qint64 userId = 3, const QString &name = QStringLiteral("sara"))
{
    return {{"id", id}, {"message", text}, {"user_id", userId}, {"username", name}};
}

} // namespace

// What the QML tests reach: a chat of the channel 12 whose history is made to order, the view-models
// over it, new lines over the socket, and a viewer who can be signed in.
class ChatFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(LiveChatList *list READ list NOTIFY chatChanged)
    Q_PROPERTY(LiveChatComposer *composer READ composer NOTIFY chatChanged)
    Q_PROPERTY(EmojiCatalogue *emojis READ emojis NOTIFY chatChanged)
    // A moderator's side of the chat for the signed-in viewer (the slash palette is theirs).
    Q_PROPERTY(ChatModerator *moderator READ moderator CONSTANT)
public:
    ChatFixture(FakeService &site, ApiClient &client)
        : m_site(site)
        , m_client(client)
        , m_moderator(ChatModerator::Dependencies{.viewer = [this] { return m_viewer; }, .auth = {}})
    {
        m_moderator.setChannelId(12);
        m_moderator.setCanModerate(true);
        // Custom emoji, still ones and a moving one, drawn here; "sun" only one test shows.
        m_site.on("GET", "/api/emojis.php", [this](const RecordedRequest &r) {
            if (r.queryValue("action") == "public_map")
                return ScriptedReply::json({{"emojis", QJsonObject{{"wave", QJsonObject{{"url", m_site.baseUrl() + "/e/wave.png"}}}, {"sun", QJsonObject{{"url", m_site.baseUrl() + "/e/sun.png"}}}, {"party", QJsonObject{{"url", m_site.baseUrl() + "/e/party.gif"}}}}}});
            return ScriptedReply::json({{"emojis", QJsonArray{}}});
        });
        const auto square = [](const char *colour) {
            return [colour](const RecordedRequest &) {
                QImage img(44, 44, QImage::Format_ARGB32);
                img.fill(QColor(QLatin1String(colour)));
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                img.save(&buffer, "PNG");
                return ScriptedReply::text(bytes, 200, "image/png");
            };
        };
        m_site.on("GET", "/e/wave.png", square("#fbbf24"));
        m_site.on("GET", "/e/sun.png", square("#22d3ee"));
        ZvLinks::setOpener([this](const QUrl &url) {
            m_opened << url.toString();
            return true;
        });
        // A send is stored with the next id, as the service does.
        m_site.on("POST", "/api/chat.php", [this](const RecordedRequest &r) {
            const QString text = r.json().value("message").toString();
            return ScriptedReply::json({{"success", true}, {"message", row(++m_lastId, text, 7, QStringLiteral("mina"))}});
        });
    }

    LiveChatList *list() const { return m_list.get(); }
    LiveChatComposer *composer() const { return m_composer.get(); }
    EmojiCatalogue *emojis() const { return m_emojis.get(); }
    ChatModerator *moderator() { return &m_moderator; }

    // A fresh chat whose history holds `rows` lines (a pinned one when `pinned` is not empty),
    // loaded and with its socket up.
    Q_INVOKABLE void start(int rows, const QString &pinned = {}, const QString &pinnedBy = {})
    {
        QJsonArray history;
        for (int i = 1; i <= rows; ++i)
            history.append(row(i, i % 3 ? QStringLiteral("line %1 of the history").arg(i) : QStringLiteral("a longer line %1 that wraps onto a second row in a narrow column, "
                                                                                                           "as chat lines often do")
                                                                                                .arg(i)));
        m_lastId = rows;
        const QJsonValue pin = pinned.isEmpty() ? QJsonValue() : QJsonValue(row(500, pinned, 4, pinnedBy));
        m_site.on("GET", "/api/chat.php", ScriptedReply::json({{"messages", history}, {"pinned", pin}}));
        drop();
        m_sockets.clear();
        ChatService::Dependencies deps;
        deps.timers = m_clock.factory();
        deps.sockets = [this](const PushSocketOptions &options) {
            auto socket = std::make_unique<FakePushSocket>(options);
            m_sockets << socket.get();
            return socket;
        };
        m_service = std::make_unique<ChatService>(m_client, std::make_shared<FixedTokens>(), std::move(deps));
        auto viewer = [this] { return m_viewer; };
        m_emojis = std::make_unique<EmojiCatalogue>(EmojiCatalogue::Dependencies{.viewer = viewer, .emojis = {}});
        m_list = std::make_unique<LiveChatList>(LiveChatList::Dependencies{.viewer = viewer, .emojis = m_emojis.get()});
        m_composer = std::make_unique<LiveChatComposer>(*m_list, LiveChatComposer::Dependencies{.viewer = viewer, .wallClock = {}});
        m_emojis->bind(m_service.get());
        m_list->bind(m_service.get());
        Q_EMIT chatChanged();
        QCoro::Task<> starting = m_service->start(12);
        Q_UNUSED(starting);
    }
    Q_INVOKABLE bool loaded() const { return !m_sockets.isEmpty(); }
    // A line over the socket with the fields given on top of an ordinary one.
    Q_INVOKABLE void pushLine(const QString &text, const QVariantMap &fields)
    {
        QJsonObject line = row(++m_lastId, text);
        for (auto it = fields.begin(); it != fields.end(); ++it)
            line.insert(it.key(), QJsonValue::fromVariant(it.value()));
        m_sockets.last()->push(line);
        m_clock.advance(ChatService::updateDelay);
    }
    // The addresses handed to the browser.
    Q_INVOKABLE QStringList opened() const { return m_opened; }
    // A line from someone else over the socket, reported once the update is due.
    Q_INVOKABLE void push(const QString &text)
    {
        m_sockets.last()->push(row(++m_lastId, text));
        m_clock.advance(ChatService::updateDelay);
    }
    Q_INVOKABLE void signIn() { m_viewer = ZvUser::fromJson(QJsonObject{{"id", 7}, {"username", "mina"}}); }
    Q_INVOKABLE int sends() const
    {
        int n = 0;
        for (const RecordedRequest &r : m_site.requestsTo(QStringLiteral("/api/chat.php")))
            n += r.method == "POST";
        return n;
    }
    void reset() { drop(); }

Q_SIGNALS:
    void chatChanged();

private:
    FakeService &m_site;
    ApiClient &m_client;
    FakeClock m_clock;
    std::optional<ZvUser> m_viewer;
    ChatModerator m_moderator;
    QList<FakePushSocket *> m_sockets;
    void drop()
    {
        m_composer.reset();
        m_list.reset();
        m_emojis.reset();
        m_service.reset();
    }

    std::unique_ptr<ChatService> m_service;
    std::unique_ptr<EmojiCatalogue> m_emojis;
    std::unique_ptr<LiveChatList> m_list;
    std::unique_ptr<LiveChatComposer> m_composer;
    qint64 m_lastId = 0;
    QStringList m_opened;
};

class ChatTestSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        m_site = std::make_unique<FakeService>();
        m_world.start(m_site->baseUrl());
        m_client = std::make_unique<ApiClient>();
        m_fixture = std::make_unique<ChatFixture>(*m_site, *m_client);
        m_images = std::make_unique<NetworkImageLoader>(m_world.env().temp() + QStringLiteral("/images"));
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_world.prepare(engine);
        engine->addImageProvider(QStringLiteral("net"), new NetworkImageProvider(m_images.get()));
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), m_fixture.get());
    }
    void cleanupTestCase()
    {
        m_fixture->reset();
        ZvLinks::setOpener({});
        m_client.reset();
        m_world.stop();
    }

private:
    std::unique_ptr<FakeService> m_site;
    QuickTestWorld m_world;
    std::unique_ptr<ApiClient> m_client;
    std::unique_ptr<ChatFixture> m_fixture;
    std::unique_ptr<NetworkImageLoader> m_images;
};

QUICK_TEST_MAIN_WITH_SETUP(chat, ChatTestSetup)

#include "tst_qml_chat.moc"
