// No credential leaves the site: a signed-in session (cookies, the bearer token, the anti-forgery
// token) reads replies of the site that point at a second origin (another loopback address) for
// avatars, thumbnails, category images, emoji, the playlist and a redirect. The app follows them, and
// not one request to the second origin carries a cookie, an Authorization header or any of the
// session's secrets.
#include "core/net/apiclient.h"
#include "core/net/networkerror.h"
#include "core/net/persistentcookiejar.h"
#include "discovery/streamsservice.h"
#include "shell/ui/imagecache/networkimageprovider.h"
#include "support/fakeservice.h"
#include "support/testenv.h"

#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray sessionCookie = "sess-0f3c9a";
const QByteArray rememberCookie = "remember-77d2";
const QString bearer = QStringLiteral("bearer-5be1e0");
const QByteArray csrf = "csrf-a91d4c";

QByteArray png()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every place a request can carry a secret: its headers, path, query and body.
QString leakIn(const RecordedRequest &r)
{
    for (const auto &[name, value] : r.headers) {
        if (name.compare("Cookie", Qt::CaseInsensitive) == 0 || name.compare("Authorization", Qt::CaseInsensitive) == 0
            || name.compare("X-CSRF-Token", Qt::CaseInsensitive) == 0)
            return QStringLiteral("%1 header on %2").arg(QString::fromLatin1(name), r.path);
    }
    QByteArray all = r.rawPath.toUtf8() + '?' + r.rawQuery.toUtf8() + '\n' + r.body;
    for (const auto &[name, value] : r.headers)
        all += '\n' + name + ": " + value;
    for (const QByteArray &secret : {sessionCookie, rememberCookie, bearer.toUtf8(), csrf}) {
        if (all.contains(secret))
            return QStringLiteral("%1 in the request for %2").arg(QString::fromLatin1(secret), r.path);
    }
    return {};
}

} // namespace

class TestCredentials : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_site;
    std::unique_ptr<FakeService> m_other;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ApiClient> m_client;

    QString other(const QString &path) const { return m_other->baseUrl() + path; }

    // The second origin answers every picture and playlist; the test reads what it was sent.
    void serveOther()
    {
        for (const QString &path : {QStringLiteral("/avatars/sara.png"), QStringLiteral("/thumbs/sara.png"),
                                    QStringLiteral("/categories/art.png"), QStringLiteral("/emoji/smile.png"),
                                    QStringLiteral("/avatars/self.png")})
            m_other->on("GET", path, ScriptedReply::text(png(), 200, "image/png"));
        m_other->on("GET", QStringLiteral("/hls/sara/master.m3u8"),
                    ScriptedReply::text("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n720.m3u8\n", 200, "application/vnd.apple.mpegurl"));
        m_other->on("GET", QStringLiteral("/landing"), ScriptedReply::json({{"success", true}}));
    }

    // The site: a signed-in session, and a stream whose every address is on the second origin.
    void serveSite()
    {
        ScriptedReply login = ScriptedReply::json({{"success", true}, {"csrf_token", QString::fromLatin1(csrf)}});
        login.headers << std::make_pair(QByteArray("Set-Cookie"), "PHPSESSID=" + sessionCookie + "; Path=/; HttpOnly")
                      << std::make_pair(QByteArray("Set-Cookie"), "remember_token=" + rememberCookie + "; Path=/");
        m_site->on("GET", "/login", login);
        const QJsonObject stream{
            {"success", true},
            {"is_live", true},
            {"hls_url", other("/hls/sara/master.m3u8")},
            {"category_image_url", other("/categories/art.png")},
            {"qualities", QJsonObject{{"720p", other("/hls/sara/720.m3u8")}}},
            {"stream", QJsonObject{{"id", 9}, {"title", "Live"}, {"thumbnail", other("/thumbs/sara.png")}}},
            {"user", QJsonObject{{"id", 101}, {"username", "sara"}, {"avatar", other("/avatars/sara.png")}}}};
        m_site->on("GET", "/api/mobile.php", [stream, this](const RecordedRequest &r) {
            if (r.queryValue("action") == "stream")
                return ScriptedReply::json(stream);
            if (r.queryValue("action") == "wrap_hls") // the service keeps the address as it is
                return ScriptedReply::json({{"success", true}, {"hls_url", r.queryValue("src")}});
            return ScriptedReply::json({{"success", false}}, 404);
        });
        ScriptedReply away = ScriptedReply::text("", 302, "text/html");
        away.headers << std::make_pair(QByteArray("Location"), other("/landing").toUtf8());
        m_site->on("GET", "/go", away);
    }

    ApiReply get(const QString &path, HttpHeaders headers = {}, QueryParams query = {})
    {
        ApiRequest request;
        request.path = path;
        request.headers = std::move(headers);
        request.query = std::move(query);
        return runSync(m_client->send(std::move(request)));
    }

    void signIn()
    {
        get(QStringLiteral("/login"));
        runSync(m_client->setAccessToken(bearer));
        QCOMPARE(m_client->cookieJar()->cookiesForSite().size(), 2);
    }

    void verifyNothingLeft()
    {
        QVERIFY(!m_other->requests().isEmpty());
        for (const RecordedRequest &r : m_other->requests()) {
            const QString leak = leakIn(r);
            QVERIFY2(leak.isEmpty(), qPrintable(leak));
        }
    }

private Q_SLOTS:
    void init()
    {
        m_site = std::make_unique<FakeService>();
        m_other = std::make_unique<FakeService>(QHostAddress(QStringLiteral("127.0.0.2")));
        QVERIFY2(m_other->port() != 0, "127.0.0.2 is not reachable");
        m_env = std::make_unique<TestEnv>(m_site->baseUrl());
        m_client = std::make_unique<ApiClient>();
        runSync(m_client->init());
        serveSite();
        serveOther();
        signIn();
    }

    void cleanup()
    {
        m_client.reset();
        m_env.reset();
        m_other.reset();
        m_site.reset();
    }

    // The session goes to the site and only there.
    void theSiteGetsTheSession()
    {
        get(QStringLiteral("/api/mobile.php"), {{"X-CSRF-Token", csrf}},
            {{QStringLiteral("action"), QStringLiteral("stream")}, {QStringLiteral("username"), QStringLiteral("sara")}});
        const RecordedRequest r = m_site->last();
        QVERIFY(r.header("Cookie").contains(sessionCookie));
        QCOMPARE(r.header("Authorization"), "Bearer " + bearer.toUtf8());
    }

    // The client itself, asked for an address on the second origin (a playlist, a picture), even with
    // the anti-forgery header a caller set for the site.
    void requestsToAnotherOrigin()
    {
        QCOMPARE(get(other("/hls/sara/master.m3u8")).status, 200);
        QCOMPARE(get(other("/avatars/sara.png"), {{"X-Requested-With", "XMLHttpRequest"}}).status, 200);
        verifyNothingLeft();
    }

    // A site reply that redirects to the second origin is not followed with the session.
    void redirectToAnotherOrigin()
    {
        try {
            get(QStringLiteral("/go"));
        } catch (const NetworkError &) {
            // Refusing the redirect outright is as good.
        }
        for (const RecordedRequest &r : m_other->requests())
            QVERIFY2(leakIn(r).isEmpty(), qPrintable(leakIn(r)));
    }

    // The whole way: the stream's details, then every picture they name through the image loader and
    // the playlist they name, as the screens load them.
    void addressesFromTheSiteRepliesCarryNothing()
    {
        StreamsService streams(*m_client);
        const StreamDetail detail = runSync(streams.fetchStream(QStringLiteral("sara")));
        const StreamPreview preview = detail.preview();
        QStringList pictures;
        for (const std::optional<QString> &address : {preview.avatarUrl(), preview.thumbnailUrl(), preview.categoryImageUrl()}) {
            QVERIFY(address && address->startsWith(m_other->baseUrl()));
            pictures << *address;
        }
        pictures << other("/emoji/smile.png");

        QTemporaryDir cache;
        NetworkImageLoader loader(cache.path());
        NetworkImageProvider provider(&loader);
        for (const QString &address : std::as_const(pictures)) {
            std::unique_ptr<QQuickImageResponse> response(
                provider.requestImageResponse(QString::fromLatin1(QUrl::toPercentEncoding(address)), QSize()));
            QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
            QVERIFY(finished.wait());
            QCOMPARE(response->errorString(), QString());
        }
        // Pictures on the site's own host don't carry the session either.
        m_site->on("GET", "/avatars/self.png", ScriptedReply::text(png(), 200, "image/png"));
        std::unique_ptr<QQuickImageResponse> own(provider.requestImageResponse(
            QString::fromLatin1(QUrl::toPercentEncoding(m_site->baseUrl() + "/avatars/self.png")), QSize()));
        QSignalSpy ownFinished(own.get(), &QQuickImageResponse::finished);
        QVERIFY(ownFinished.wait());
        QVERIFY(leakIn(m_site->last()).isEmpty());

        QVERIFY(detail.hlsUrl() && detail.hlsUrl()->startsWith(m_other->baseUrl()));
        QCOMPARE(get(*detail.hlsUrl()).status, 200);
        QCOMPARE(m_other->requestsTo(QStringLiteral("/avatars/sara.png")).size(), 1);
        QCOMPARE(m_other->requestsTo(QStringLiteral("/hls/sara/master.m3u8")).size(), 1);
        verifyNothingLeft();
    }
};

QTEST_MAIN(TestCredentials)
#include "tst_credentials.moc"
