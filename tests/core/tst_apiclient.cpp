/*
 * Drives ApiClient against a scripted FakeService on the loopback and checks what reaches the
 * wire, what comes back and how calls fail. The service's base URL goes to TestEnv before the
 * client is built, so relative paths reach that service, while absolute URLs lead to closed ports,
 * a port that never finishes a handshake, or a second service. Calls mostly run to their end
 * through runSync; those that must still be under way at a certain moment are followed by a signal
 * from the service. Access tokens are checked in memory, in SecretStore and on disk, since a new
 * client must find them there.
 */
#include "appversion.h"
#include "core/config/appconfig.h"
#include "core/net/apiclient.h"
#include "core/json/jsonreader.h"
#include "core/net/networkerror.h"
#include "core/storage/secretstore.h"
#include "core/storage/filecommitqueue.h"
#include "core/storage/privatefile.h"
#include "support/fakeservice.h"
#include "support/testenv.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A loopback port whose handshakes never complete: the listen queue is full and nobody accepts,
// so a new connection stays half-open until the client gives up.
class Blackhole
{
public:
    Blackhole()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, so bind takes a free one and tests running side by side do not
        // fight over a number.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(m_fd, 0);
        // Replaces the address with the bound one, port included; the fillers below connect to it.
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // Four connections are more than a backlog of zero holds, so the queue is full before a
        // test connects. They are non-blocking because a connect that can't finish would otherwise
        // hang this constructor; its result is ignored, as "in progress" is expected.
        for (int i = 0; i < 4; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(c, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
            // Kept open for the object's lifetime and closed in the destructor, so the port stays
            // blocked just as long as the Blackhole lives.
            m_fillers.push_back(c);
        }
    }
    ~Blackhole()
    {
        for (int c : m_fillers)
            ::close(c);
        ::close(m_fd);
    }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    std::vector<int> m_fillers;
};

// Runs the request to its end and gives the kind of the NetworkError it threw. An unexpected
// success ends the whole test program through qFatal, because the QtTest checks return without a
// value and can't be used in a function that must give one. Other exception types pass through to
// the caller.
NetworkError::Kind failureKind(ApiClient &client, ApiRequest request, QPointer<RequestCanceller> canceller = {})
{
    try {
        runSync(client.send(std::move(request), canceller));
    } catch (const NetworkError &e) {
        return e.kind();
    }
    qFatal("the request did not fail");
}

// Leaves the method at ApiRequest's default. The path may be relative to the site or a full
// address; the tests use both.
ApiRequest get(const QString &path)
{
    ApiRequest r;
    r.path = path;
    return r;
}

// Sends `path` and notes how the call ended: "ok", or the failure's kind.
QCoro::Task<> sendNoting(ApiClient &client, QString path, std::optional<NetworkError::Kind> &failed, bool &ok)
{
    // The results are written through references after the call resumes, so the caller's variables
    // must outlive the task. The path is taken by value and lives in the coroutine itself. Nothing
    // touches the client after the await, so a test may destroy it while this is suspended.
    try {
        co_await client.send(get(path));
        ok = true;
    } catch (const NetworkError &e) {
        failed = e.kind();
    }
}

} // namespace

// QtTest calls init and cleanup around each test function and each data row, so a row starts with
// a new service, environment and client, and replies scripted in one row don't reach the next.
class TestApiClient : public QObject
{
    Q_OBJECT

private:
    // Declared in the order they depend on each other: the environment needs the service's
    // address, and the client is built inside that environment. Destruction runs the other way
    // round.
    std::unique_ptr<FakeService> m_site;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ApiClient> m_client;

private Q_SLOTS:
    // The order matters: the service must be up to have a base URL, and the environment must have
    // it before the client starts. Waiting for the client's own init means that tests begin with
    // any saved state already loaded.
    void init()
    {
        m_site = std::make_unique<FakeService>();
        m_env = std::make_unique<TestEnv>(m_site->baseUrl());
        m_client = std::make_unique<ApiClient>();
        runSync(m_client->init());
    }

    // Takes things down in reverse, so the client ends while its service and environment still
    // exist. A test may already have reset the client; resetting an empty pointer does nothing.
    void cleanup()
    {
        m_client.reset();
        m_env.reset();
        m_site.reset();
    }

    // The rows sit on both sides of the boundary: 499 is still returned as a reply, 500 already
    // becomes an exception.
    void statusRule_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("returned");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("401") << 401 << true;
        QTest::newRow("404") << 404 << true;
        QTest::newRow("499") << 499 << true;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("502") << 502 << false;
    }

    // Client errors come back with their body, so a caller can read the service's message, while
    // statuses from 500 up are thrown. Each branch checks the row's expectation first, so ending
    // up in the wrong one fails the test.
    void statusRule()
    {
        QFETCH(int, status);
        QFETCH(bool, returned);
        m_site->on("GET", "/api/mobile.php", ScriptedReply::json({{"success", false}, {"error", "nope"}}, status));
        try {
            const ApiReply reply = runSync(m_client->mobileGet(QStringLiteral("live")));
            QVERIFY(returned);
            QCOMPARE(reply.status, status);
            QCOMPARE(reply.body.toObject().value("error").toString(), QStringLiteral("nope"));
        } catch (const NetworkError &e) {
            // The thrown error still carries the status: a 502 gives BadResponse with 502 in it,
            // not just the kind.
            QVERIFY(!returned);
            QCOMPARE(e.kind(), NetworkError::Kind::BadResponse);
            QCOMPARE(e.status(), std::optional<int>(status));
        }
    }

    void failuresCarryTheirKind()
    {
        // Connect: nobody completes the handshake.
        const Blackhole blackhole;
        // The first limit is for connecting, the second for receiving. With 300 ms against 10 s
        // only the connect limit can run out first, so the kind shows which timer fired.
        m_client->setTimeouts(300ms, 10s);
        QCOMPARE(failureKind(*m_client, get(QStringLiteral("http://127.0.0.1:%1/x").arg(blackhole.port()))),
                 NetworkError::Kind::ConnectTimeout);

        // Receive: connected, but the answer never comes.
        m_site->on("GET", "/slow", ScriptedReply::stall());
        // The limits are swapped: connecting has ample time and the silent reply runs into the
        // receive limit.
        m_client->setTimeouts(10s, 300ms);
        QCOMPARE(failureKind(*m_client, get(QStringLiteral("/slow"))), NetworkError::Kind::ReceiveTimeout);

        // Trickling: a byte every 100 ms never lets the receive timer run out; the whole request's
        // deadline still ends it.
        m_site->on("GET", "/trickle", ScriptedReply::trickle(QByteArray(200, ' ') + "{}", 100ms));
        // The body is 200 spaces and two braces, 202 bytes, so at 100 ms a byte it would take
        // about 20 seconds. Each gap stays below the 300 ms receive limit, so only the third
        // argument, 800 ms for the whole request, can end it.
        m_client->setTimeouts(10s, 300ms, 800ms);
        QCOMPARE(failureKind(*m_client, get(QStringLiteral("/trickle"))), NetworkError::Kind::ReceiveTimeout);
        // Without a third argument the total falls back to the sum of the two, 10000 + 300 = 10300
        // ms, and the 800 ms set before no longer holds.
        m_client->setTimeouts(10s, 300ms);
        QCOMPARE(qint64(m_client->totalTimeout().count()), qint64(10300));

        // Refused: the port is closed.
        QTcpServer closed;
        // Listening for a moment finds a free port number; once closed, nobody listens there, so
        // the connection is refused at once instead of timing out as with the Blackhole.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QCOMPARE(failureKind(*m_client, get(QStringLiteral("http://127.0.0.1:%1/x").arg(port))),
                 NetworkError::Kind::ConnectionError);

        // A body cut short is a broken transfer, not a reply.
        m_site->on("GET", "/cut", ScriptedReply::cutShort("{\"success\":tr"));
        QCOMPARE(failureKind(*m_client, get(QStringLiteral("/cut"))), NetworkError::Kind::ConnectionError);

        // Cancelled by the caller.
        m_site->on("GET", "/wait", ScriptedReply::stall());
        // Cancelling is tied to the service's signal, so it happens when the request has arrived
        // and not before it was sent. The canceller is also the context of the connection, which
        // therefore ends with it.
        RequestCanceller canceller;
        connect(m_site.get(), &FakeService::requestReceived, &canceller, &RequestCanceller::cancel);
        QCOMPARE(failureKind(*m_client, get(QStringLiteral("/wait")), &canceller), NetworkError::Kind::Cancelled);
    }

    // A money write reaches the service once at most: when its connection closes after the service
    // read it, the network stack does not send it again (it would on its own), and the caller hears
    // that the outcome is unknown. The next write goes out whole.
    void atMostOnceWriteIsNeverSentAgain_data()
    {
        QTest::addColumn<bool>("halfAReply");
        QTest::newRow("closed before the reply") << false;
        QTest::newRow("reply cut short") << true;
    }
    void atMostOnceWriteIsNeverSentAgain()
    {
        QFETCH(bool, halfAReply);
        // The two ways to lose a reply: the connection closes with nothing sent, or after part of
        // the body.
        const ScriptedReply lost = halfAReply ? ScriptedReply::cutShort("{\"success\":tr") : ScriptedReply::drop();
        int arrivals = 0;
        // Only the first arrival loses its reply. Were the write sent again behind the caller's
        // back, the second arrival would succeed, and failureKind would abort because no failure
        // came.
        m_site->on("POST", "/pay", [&](const RecordedRequest &) {
            return ++arrivals == 1 ? lost : ScriptedReply::json({{"success", true}});
        });
        ApiRequest write;
        write.method = "POST";
        write.path = QStringLiteral("/pay");
        write.body = R"({"package":2})";
        write.contentType = "application/json";
        // This flag changes what a lost reply is called: the cut reply to an ordinary GET above is
        // a ConnectionError, while here it is ReplyLost, which tells the caller that the write may
        // have taken effect.
        write.atMostOnce = true;
        QCOMPARE(failureKind(*m_client, write), NetworkError::Kind::ReplyLost);
        // Gives a late resend time to arrive; counting at once could miss it.
        QTest::qWait(300);
        QCOMPARE(m_site->requestsTo(QStringLiteral("/pay")).size(), 1);

        // A different body tells the two writes apart: the last request must hold package 3, so it
        // can't be a repeat of the first one, which held package 2.
        write.body = R"({"package":3})";
        QCOMPARE(runSync(m_client->send(write)).status, 200);
        QCOMPARE(m_site->requestsTo(QStringLiteral("/pay")).size(), 2);
        QCOMPARE(m_site->last().body, QByteArray(R"({"package":3})"));
        // No connection at all: nothing reached the service, and that is said as such.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // A full address replaces the path, so the same at-most-once write now goes to a port
        // where nobody listens. The flag must not turn this into ReplyLost, since here the outcome
        // is known.
        write.path = QStringLiteral("http://127.0.0.1:%1/pay").arg(closed.serverPort());
        closed.close();
        QCOMPARE(failureKind(*m_client, write), NetworkError::Kind::ConnectionError);
    }

    // A request on its way when the client ends (or is told to end them) is cancelled, not left
    // waiting for good with its caller's coroutine.
    void endingTheClientEndsItsRequests_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("told to end them") << false;
        QTest::newRow("client destroyed") << true;
    }
    void endingTheClientEndsItsRequests()
    {
        QFETCH(bool, destroyed);
        m_site->on("GET", "/held", ScriptedReply::held(ScriptedReply::json({{"success", true}})));
        // The spy exists before the request starts, so the signal can't slip by unseen.
        QSignalSpy held(m_site.get(), &FakeService::replyHeld);
        std::optional<NetworkError::Kind> failed;
        bool ok = false;
        // The task starts at once and runs until its first suspension; it is kept in a variable
        // because its state is examined later instead of being waited for.
        QCoro::Task<> call = sendNoting(*m_client, QStringLiteral("/held"), failed, ok);
        // Runs the event loop until the service holds the reply back, which proves that the
        // request is truly under way when the client is ended.
        QVERIFY(held.wait());
        QVERIFY(!call.isReady());

        if (destroyed)
            m_client.reset();
        else
            m_client->endRequests();
        // The test runs no event loop between ending the requests and this check, so both ways
        // must finish the caller's coroutine before they return.
        QVERIFY(call.isReady());
        QVERIFY(!ok);
        QCOMPARE(failed, std::optional<NetworkError::Kind>(NetworkError::Kind::Cancelled));
        // The client pointer is empty in this row, so the rest must not run.
        if (destroyed)
            return;
        // The client still serves the next call.
        m_site->on("GET", "/next", ScriptedReply::json({{"success", true}}));
        QCOMPARE(runSync(m_client->send(get(QStringLiteral("/next")))).status, 200);
    }

    // A request's own headers replace the defaults by name whatever the case: "user-agent" takes
    // the place of "User-Agent". The counts of one show that the default is replaced and not sent
    // alongside, and defaults that the request doesn't name still go out.
    void defaultHeadersAndOverrides()
    {
        m_site->on("*", "/h", ScriptedReply::json({{"success", true}}));
        runSync(m_client->send(get(QStringLiteral("/h"))));
        // A copy, because the next request changes what last() gives.
        const RecordedRequest plain = m_site->last();
        QCOMPARE(plain.header("User-Agent"), ("ZelvaneApp/" ZELVANE_VERSION " (Qt; +" + m_site->baseUrl() + ")").toUtf8());
        QCOMPARE(plain.header("X-ZV-App"), QByteArray("zelvane-qt/" ZELVANE_VERSION));
        QCOMPARE(plain.header("Accept"), QByteArray("application/json"));

        ApiRequest custom = get(QStringLiteral("/h"));
        custom.headers = {{"user-agent", "Custom/1"}, {"ACCEPT", "text/html"}, {"X-Extra", "1"}};
        runSync(m_client->send(custom));
        const RecordedRequest overridden = m_site->last();
        QCOMPARE(overridden.headerCount("User-Agent"), 1);
        QCOMPARE(overridden.header("User-Agent"), QByteArray("Custom/1"));
        QCOMPARE(overridden.headerCount("Accept"), 1);
        QCOMPARE(overridden.header("Accept"), QByteArray("text/html"));
        QCOMPARE(overridden.header("X-ZV-App"), QByteArray("zelvane-qt/" ZELVANE_VERSION));
        QCOMPARE(overridden.header("X-Extra"), QByteArray("1"));
    }

    void mobileCallsCarryOriginAndReferer()
    {
        // The star answers any method, so one script serves both the GET and the POST below.
        m_site->on("*", "/api/mobile.php", ScriptedReply::json({{"success", true}}));
        runSync(m_client->mobileGet(QStringLiteral("me")));
        QCOMPARE(m_site->last().header("Origin"), m_site->baseUrl().toUtf8());
        QCOMPARE(m_site->last().header("Referer"), m_site->baseUrl().toUtf8());
        // The action travels in the query even for a POST; the map alone forms the JSON body.
        runSync(m_client->mobilePost(QStringLiteral("login"), {{"username", "a"}}));
        const RecordedRequest post = m_site->last();
        QCOMPARE(post.method, QByteArray("POST"));
        QCOMPARE(post.rawQuery, QStringLiteral("action=login"));
        QCOMPARE(post.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(post.json().value("username").toString(), QStringLiteral("a"));
        QCOMPARE(post.header("Origin"), m_site->baseUrl().toUtf8());
    }

    // The anti-forgery header is the write helper's (ServiceWrite) to set: a plain post copies nothing
    // from its body.
    void plainMobilePostSetsNoTokenHeader()
    {
        m_site->on("POST", "/api/mobile.php", ScriptedReply::json({{"success", true}}));
        runSync(m_client->mobilePost(QStringLiteral("logout"), {{"csrf_token", "A"}, {"zelvane_csrf", "B"}}));
        QCOMPARE(m_site->last().headerCount("X-CSRF-Token"), 0);
    }

    void queryOrderAndEncoding_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QueryParams>("query");
        QTest::addColumn<QString>("rawQuery");
        QTest::newRow("action first") << "live" << QueryParams{{"platform", "all"}} << "action=live&platform=all";
        // An action among the parameters wins over the argument but keeps the first place: "live"
        // with b=1 and action=stream gives action=stream&b=1, not b first.
        QTest::newRow("action overridden in place")
            << "live" << QueryParams{{"b", "1"}, {"action", "stream"}} << "action=stream&b=1";
        // A plus sign must become %2B, since services that decode form queries read a bare plus as
        // a space. The space becomes %20, and é its two UTF-8 bytes, %C3%A9.
        QTest::newRow("values fully encoded")
            << "search" << QueryParams{{"q", "a+b c&d=é/?"}} << "action=search&q=a%2Bb%20c%26d%3D%C3%A9%2F%3F";
    }

    void queryOrderAndEncoding()
    {
        QFETCH(QString, action);
        QFETCH(QueryParams, query);
        QFETCH(QString, rawQuery);
        m_site->on("GET", "/api/mobile.php", ScriptedReply::json({{"success", true}}));
        runSync(m_client->mobileGet(action, query));
        QCOMPARE(m_site->last().rawQuery, rawQuery);
    }

    // A reply may carry a new access_token in its body. It replaces the old one only when it is a
    // text from the site itself, is not blank, and has no space or control character left inside
    // after trimming.
    void tokenAdoption_data()
    {
        QTest::addColumn<QJsonValue>("token");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trimmed") << QJsonValue("  fresh  ") << false << "fresh";
        QTest::newRow("blank ignored") << QJsonValue("   ") << false << "old";
        QTest::newRow("not a text") << QJsonValue(5) << false << "old";
        QTest::newRow("foreign host ignored") << QJsonValue("stolen") << true << "old";
        QTest::newRow("line break: no token") << QJsonValue("fresh\r\nX-Injected: 1") << false << "old";
        QTest::newRow("control character: no token") << QJsonValue("fre\u0001sh") << false << "old";
        QTest::newRow("space inside: no token") << QJsonValue("fre sh") << false << "old";
    }

    void tokenAdoption()
    {
        QFETCH(QJsonValue, token);
        QFETCH(bool, foreign);
        QFETCH(QString, expected);
        // Starting from a known token makes a refusal visible: "old" must still be there, neither
        // replaced nor cleared.
        runSync(m_client->setAccessToken(QStringLiteral("old")));

        FakeService other;
        FakeService &answering = foreign ? other : *m_site;
        answering.on("GET", "/t", ScriptedReply::json({{"success", true}, {"access_token", token}}));
        const QString url = foreign ? QStringLiteral("http://localhost:%1/t").arg(other.port()) : QStringLiteral("/t");
        runSync(m_client->send(get(url)));

        // Memory and store must agree, or a restarted client would go on with another token than
        // the running one.
        QCOMPARE(m_client->accessToken(), std::optional<QString>(expected));
        QCOMPARE(runSync(SecretStore::instance().read(QLatin1String(ApiClient::accessTokenKey))),
                 std::optional<QString>(expected));
    }

    // A reply larger than its request allows is not read on: it fails as a bad response, and the
    // client goes on serving.
    void repliesAreBounded_data()
    {
        // The bound is inclusive: a reply of exactly the allowed size is read, one byte more is
        // refused.
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        const qint64 standard = ApiRequest::defaultMaxReplyBytes;
        QTest::newRow("past the standard bound") << standard << standard + 1 << false;
        QTest::newRow("at the standard bound") << standard << standard << true;
        QTest::newRow("past a road's own bound") << qint64(4096) << qint64(4097) << false;
        QTest::newRow("within a road's own bound") << qint64(4096) << qint64(4000) << true;
    }

    void repliesAreBounded()
    {
        QFETCH(qint64, bound);
        QFETCH(qint64, size);
        QFETCH(bool, read);
        // Brackets around spaces make valid JSON of an exact length: for 4097 bytes it is 4095
        // spaces and the two brackets. So the size is the only reason a reply can be refused.
        const QByteArray body = "[" + QByteArray(size - 2, ' ') + "]";
        m_site->on("GET", "/big", ScriptedReply::text(body, 200, "application/json"));
        ApiRequest request = get(QStringLiteral("/big"));
        request.maxReplyBytes = bound;
        if (read) {
            QCOMPARE(runSync(m_client->send(request)).bytes.size(), size);
        } else {
            try {
                runSync(m_client->send(request));
                QFAIL("a reply past its bound was read");
            } catch (const NetworkError &error) {
                QCOMPARE(error.kind(), NetworkError::Kind::BadResponse);
            }
        }
        // A small reply after the refusal shows that breaking off the large one leaves the client
        // usable.
        m_site->on("GET", "/small", ScriptedReply::json({{"ok", true}}));
        QCOMPARE(runSync(m_client->send(get(QStringLiteral("/small")))).status, 200);
    }

    // The token is a secret shared with the site alone; a full address on another service goes out
    // without an Authorization header.
    void bearerGoesToTheSiteOnly()
    {
        runSync(m_client->setAccessToken(QStringLiteral("secret")));
        FakeService other;
        m_site->on("GET", "/a", ScriptedReply::json({}));
        other.on("GET", "/b", ScriptedReply::json({}));
        runSync(m_client->send(get(QStringLiteral("/a"))));
        runSync(m_client->send(get(QStringLiteral("http://localhost:%1/b").arg(other.port()))));
        QCOMPARE(m_site->last().header("Authorization"), QByteArray("Bearer secret"));
        QCOMPARE(other.last().headerCount("Authorization"), 0);
    }

    // Following a redirect to another origin would take a site request, and possibly its token,
    // elsewhere. Such a redirect fails the call; one within the site is followed and keeps the
    // bearer token.
    void redirectsOfSiteRequestsStayOnTheOrigin()
    {
        runSync(m_client->setAccessToken(QStringLiteral("secret")));
        FakeService other;
        other.on("*", "/steal", ScriptedReply::json({}));
        ScriptedReply away = ScriptedReply::text("", 302);
        away.headers = {{"Location", QStringLiteral("http://localhost:%1/steal").arg(other.port()).toUtf8()}};
        m_site->on("GET", "/away", away);
        ScriptedReply home = ScriptedReply::text("", 302);
        home.headers = {{"Location", "/final"}};
        m_site->on("GET", "/home", home);
        m_site->on("GET", "/final", ScriptedReply::json({{"ok", true}}));

        QVERIFY_THROWS_EXCEPTION(NetworkError, runSync(m_client->send(get(QStringLiteral("/away")))));
        // The exception alone would not show this: the call could fail after the other service had
        // been contacted. It must have received nothing at all.
        QVERIFY(other.requests().isEmpty());

        const ApiReply followed = runSync(m_client->send(get(QStringLiteral("/home"))));
        QCOMPARE(followed.status, 200);
        QCOMPARE(m_site->last().path, QStringLiteral("/final"));
        QCOMPARE(m_site->last().header("Authorization"), QByteArray("Bearer secret"));
    }

    // Surrounding spaces are trimmed first, so a text of spaces alone counts as empty and removes
    // the token from memory, disk and later requests.
    void setAccessTokenBlankClearsIt()
    {
        runSync(m_client->setAccessToken(QStringLiteral(" kept ")));
        QCOMPARE(m_client->accessToken(), std::optional<QString>(QStringLiteral("kept")));
        // Saving goes through a queue, so the file is sure to be there only after a flush; without
        // it the checks below would race with the write.
        QVERIFY(FileCommitQueue::instance().flush()); // on disk now
        QVERIFY(QFile::exists(SecretStore::filePath(QLatin1String(ApiClient::accessTokenKey))));
        // On Unix, Qt also reports the current user's own rights as separate User flags. They are
        // masked out so that the comparison sees just the file's mode: read and write for the
        // owner, nothing for group or others.
        QCOMPARE(QFile::permissions(SecretStore::filePath(QLatin1String(ApiClient::accessTokenKey)))
                     & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        runSync(m_client->setAccessToken(QStringLiteral("  ")));
        QCOMPARE(m_client->accessToken(), std::nullopt);
        QVERIFY(!QFile::exists(SecretStore::filePath(QLatin1String(ApiClient::accessTokenKey))));

        m_site->on("GET", "/a", ScriptedReply::json({}));
        runSync(m_client->send(get(QStringLiteral("/a"))));
        QCOMPARE(m_site->last().headerCount("Authorization"), 0);
    }

    // A saved token that is not one (a line break would end the Authorization header and smuggle in
    // more) is no token: the start goes without it, and it is removed.
    void savedTokenWithControlCharactersIsNoToken_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::newRow("CR LF and a second request") << QStringLiteral("t\r\n\r\nGET /smuggled HTTP/1.1\r\nHost: x");
        QTest::newRow("line feed and a header") << QStringLiteral("t\nX-Injected: 1");
        QTest::newRow("nul") << QStringLiteral("t") + QChar(0) + QStringLiteral("u");
        // Delete is 0x7F, above the other ASCII control characters, so a check for codes below the
        // space alone would let it through. The escape takes exactly four digits, which makes the
        // last "u" a letter of its own.
        QTest::newRow("delete") << QStringLiteral("t\u007fu");
    }

    void savedTokenWithControlCharactersIsNoToken()
    {
        QFETCH(QString, saved);
        // Writes to the store directly, because a token must be there already when the client
        // starts, without having passed through setAccessToken.
        QVERIFY(runSync(SecretStore::instance().write(QLatin1String(ApiClient::accessTokenKey), saved)));
        // A second client in the same environment stands for the next start of the program: it
        // shares the store but none of the first client's memory.
        ApiClient restarted;
        runSync(restarted.init());
        QCOMPARE(restarted.accessToken(), std::nullopt);
        QCOMPARE(runSync(SecretStore::instance().read(QLatin1String(ApiClient::accessTokenKey))), std::nullopt);

        m_site->on("GET", "/a", ScriptedReply::json({}));
        runSync(restarted.send(get(QStringLiteral("/a"))));
        // A count of one matters for the row with a whole second request in the token: had it gone
        // out, the service would have seen two.
        QCOMPARE(m_site->requests().size(), 1);
        QCOMPARE(m_site->last().headerCount("Authorization"), 0);
        QCOMPARE(m_site->last().headerCount("X-Injected"), 0);
    }

    // No header value from anywhere carries a line break onto the wire: the request does not go.
    void headerWithALineBreakIsNotSent()
    {
        // The path is scripted to succeed, so the exception can only come from the refused header
        // and not from an unknown address.
        m_site->on("GET", "/a", ScriptedReply::json({}));
        ApiRequest request = get(QStringLiteral("/a"));
        request.headers = {{"X-CSRF-Token", "tok\r\nX-Injected: 1"}};
        QVERIFY_THROWS_EXCEPTION(NetworkError, runSync(m_client->send(request)));
        QVERIFY(m_site->requests().isEmpty());
    }

    void savedTokenIsLoadedAtStart()
    {
        runSync(m_client->setAccessToken(QStringLiteral("persisted")));
        ApiClient restarted;
        runSync(restarted.init());
        QCOMPARE(restarted.accessToken(), std::optional<QString>(QStringLiteral("persisted")));
        // A second init changes nothing.
        PersistentCookieJar *jar = restarted.cookieJar();
        // The cookie jar must stay the same object, so pointers taken after the first init remain
        // valid.
        runSync(restarted.init());
        QCOMPARE(restarted.cookieJar(), jar);
    }

    // The helpers give a JSON object or an empty map, whatever the content type says: an object
    // sent as text/html is still read, while a list, an empty body or broken JSON gives an empty
    // map and no exception.
    void replyBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QJsonObject>("map");
        QTest::newRow("object") << QByteArray("{\"a\":1}") << QByteArray("application/json") << QJsonObject{{"a", 1}};
        QTest::newRow("list gives empty map") << QByteArray("[1,2]") << QByteArray("application/json") << QJsonObject{};
        QTest::newRow("object sent as text") << QByteArray("{\"a\":1}") << QByteArray("text/html") << QJsonObject{{"a", 1}};
        QTest::newRow("empty") << QByteArray() << QByteArray("application/json") << QJsonObject{};
        // A page or a cut reply is no answer: callers see an empty map, as for any other non-object.
        QTest::newRow("not JSON") << QByteArray("<html>oops</html>") << QByteArray("text/html") << QJsonObject{};
        QTest::newRow("JSON cut short") << QByteArray("{\"a\":") << QByteArray("application/json") << QJsonObject{};
    }

    void replyBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QJsonObject, map);
        // GET and POST on one path are scripted apart, so both helpers are held to the same rule.
        m_site->on("GET", "/j", ScriptedReply::text(body, 200, contentType));
        QCOMPARE(runSync(m_client->getJson(QStringLiteral("/j"))), map);
        m_site->on("POST", "/j", ScriptedReply::text(body, 200, contentType));
        QCOMPARE(runSync(m_client->postJson(QStringLiteral("/j"), {{"u", "x"}})), map);
        // The raw call never fails on the body: callers see what came.
        const ApiReply raw = runSync(m_client->send(get(QStringLiteral("/j"))));
        QCOMPARE(raw.bytes, body);
    }

    void postJsonSendsJson()
    {
        m_site->on("POST", "/api/auth.php", ScriptedReply::json({{"success", true}}));
        // After the path come the body, then extra headers, then query parameters; the checks
        // below find each in its own place.
        const QJsonObject reply = runSync(m_client->postJson(QStringLiteral("/api/auth.php"), {{"u", "x"}},
                                                             {{"Referer", "r"}}, {{"action", "login"}}));
        QCOMPARE(reply.value("success").toBool(), true);
        QCOMPARE(m_site->last().rawQuery, QStringLiteral("action=login"));
        QCOMPARE(m_site->last().json().value("u").toString(), QStringLiteral("x"));
        QCOMPARE(m_site->last().header("Referer"), QByteArray("r"));
    }

    // Qt's network access can also open local files, so an address with another scheme must fail
    // and not return the file's content.
    void onlyHttpAddresses()
    {
        QCOMPARE(failureKind(*m_client, get(QStringLiteral("file:///etc/passwd"))), NetworkError::Kind::Other);
    }
};

// Runs on a QCoreApplication, which gives the event loop that timers and sockets need without a
// display. The moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_apiclient.moc"
