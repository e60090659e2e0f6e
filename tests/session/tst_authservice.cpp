/*
 * Runs AuthService against a scripted fake site and checks both what it returns and what it sends.
 * A test scripts replies by action or path, runs one call to its end with runSync, then reads the
 * recorded requests. The state under test is split: the service holds the anti-forgery token,
 * while the client holds the bearer token and the mobileApi flag that picks between the mobile API
 * and the older endpoints. Many tests therefore check the result, both holders and the list of
 * requests together. Scripts must be in place before the call that uses them, and a later script
 * for the same action or path replaces the earlier one.
 */
#include "appversion.h"
#include "core/config/appconfig.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/networkerror.h"
#include "session/authservice.h"
#include "support/fakeservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"
#include "support/testjson.h"

#include <QJsonObject>
#include <QTest>

namespace {

// Puts the token in the double-quoted csrfToken form, one of those extractCsrf knows. For
// "site-token" the page holds csrfToken: "site-token". A token with a double quote in it would end
// the value early.
QString pageWith(const QString &token)
{
    return QStringLiteral("<html><script>window.app = { csrfToken: \"%1\" };</script></html>").arg(token);
}

// The status can be set apart from the page so that a test can serve a token on an error page, as
// the 404 row of sitePages_data does.
ScriptedReply html(const QString &page, int status = 200)
{
    return ScriptedReply::text(page.toUtf8(), status, "text/html");
}

} // namespace

// Qt Test runs the private slots as tests and takes the rows for a slot X from X_data, so the two
// names must stay in step. The helpers sit in the plain private section so that they are not run
// as tests.
class TestAuthService : public QObject
{
    Q_OBJECT

private:
    // Declared before m_auth, so that implicit destruction, which goes in reverse order, also
    // removes the service before the client it was built on.
    std::unique_ptr<ServiceFixture> m_fx;
    std::unique_ptr<AuthService> m_auth;

    // Valid only between init() and cleanup(), and not after a test has reset m_auth itself.
    AuthService &auth() { return *m_auth; }
    FakeService &siteService() const { return m_fx->site(); }
    ApiClient &client() { return m_fx->client(); }
    // Bytes rather than a string, to compare directly with recorded headers. Tests append paths
    // such as "/login" to it, so it must not end in a slash.
    QByteArray site() const { return m_fx->siteUrl().toUtf8(); }

    void mobile(const QString &action, ScriptedReply reply) { m_fx->mobile(action, std::move(reply)); }
    QList<RecordedRequest> mobileCalls(const QString &action) const { return m_fx->mobileCalls(action); }
    QList<RecordedRequest> callsTo(const QString &path, const QString &action) const { return m_fx->callsTo(path, action); }

    // Counts requests outside /api/, which are the site pages read in search of a token. GET
    // /browse counts, POST /api/auth.php does not.
    int pageRequests() const
    {
        int n = 0;
        // The comparison adds 1 when true and 0 when false.
        for (const RecordedRequest &r : siteService().requests())
            n += !r.path.startsWith(QLatin1String("/api/"));
        return n;
    }

    // Runs the call and hands back the ApiException it raises, so that a test can look at its
    // message and status. Exceptions of unrelated types pass through to the test.
    template<typename F>
    ApiException apiFailure(F &&call)
    {
        try {
            call();
        } catch (const ApiException &e) {
            return e;
        }
        // A value must be returned and there is none to give, so a call that unexpectedly succeeds
        // ends the whole test program, not just this test.
        qFatal("no ApiException raised");
    }

    // The token travels three times in a post: in one header and under two names in the JSON body.
    // A failed QCOMPARE returns from this helper only; the test is marked as failed, but the
    // caller runs on.
    static void verifyTokenHeaders(const RecordedRequest &r, const QString &token)
    {
        QCOMPARE(r.header("X-CSRF-Token"), token.toUtf8());
        QCOMPARE(r.json().value("csrf_token").toString(), token);
        QCOMPARE(r.json().value("zelvane_csrf").toString(), token);
    }

private Q_SLOTS:
    // Runs before each test function and before each data row, so no token, flag or recorded
    // request carries over from one row to the next.
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        // An action that a test forgot to script gets a 400 refusal instead of an accidental
        // success.
        m_fx->unscriptedMobile(ScriptedReply::json({{"success", false}, {"error", "Unknown action"}}, 400));
        m_auth = std::make_unique<AuthService>(client());
        // The default source of a token outside the mobile API. "site-token" in an expectation
        // therefore means that the token was read from /browse.
        siteService().on("GET", "/browse", html(pageWith(QStringLiteral("site-token"))));
    }

    // The service goes before the fixture that owns its client. Resetting m_auth is harmless when
    // the test has already done so.
    void cleanup()
    {
        m_auth.reset();
        m_fx.reset();
    }

    // ---- anti-forgery token ----------------------------------------------------------------------

    void bootstrapRoads_data()
    {
        // The columns after the reply are the token expected, the client's mobileApi flag
        // afterwards and the number of site pages read. The rows separate two questions: whether
        // the reply yields a token, and whether it shows that the mobile API is unusable.
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("mobileApi");
        QTest::addColumn<int>("pages");

        QTest::newRow("mobile token") << ScriptedReply::json({{"success", true}, {"csrf_token", "m1"}}) << "m1" << true << 0;
        QTest::newRow("zelvane_csrf when csrf_token is absent")
            << ScriptedReply::json({{"success", true}, {"zelvane_csrf", "z1"}}) << "z1" << true << 0;
        // An empty string is a well-formed reply without a token, so the site is asked but the
        // flag stays. The row with the number 42 differs: a value of the wrong type clears the
        // flag.
        QTest::newRow("empty token: site pages, flag stays")
            << ScriptedReply::json({{"success", true}, {"csrf_token", ""}}) << "site-token" << true << 1;
        QTest::newRow("404: site pages, flag cleared")
            << ScriptedReply::json({{"success", false}}, 404) << "site-token" << false << 1;
        // The body holds a usable "m1", yet the failed status decides and the token is ignored.
        QTest::newRow("500: site pages, flag cleared")
            << ScriptedReply::json({{"success", true}, {"csrf_token", "m1"}}, 500) << "site-token" << false << 1;
        QTest::newRow("token of the wrong kind: flag cleared")
            << ScriptedReply::json({{"success", true}, {"csrf_token", 42}}) << "site-token" << false << 1;
        // A refusal in the body also makes "m1" unusable, but the API did answer, so the flag is
        // kept.
        QTest::newRow("success false: flag untouched")
            << ScriptedReply::json({{"success", false}, {"csrf_token", "m1"}}) << "site-token" << true << 1;
    }

    // The page count is at most 1 here because /browse, the first page tried, already holds a
    // token from init().
    void bootstrapRoads()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, token);
        QFETCH(bool, mobileApi);
        QFETCH(int, pages);
        mobile(QStringLiteral("bootstrap"), reply);

        QCOMPARE(runSync(auth().bootstrapCsrf()), token);
        QCOMPARE(auth().csrfToken(), std::optional<QString>(token));
        QCOMPARE(client().mobileApi(), mobileApi);
        QCOMPARE(pageRequests(), pages);
        const RecordedRequest sent = mobileCalls(QStringLiteral("bootstrap")).first();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.header("Origin"), site());
        QCOMPARE(sent.header("Referer"), site());
    }

    void cachedTokenSendsNothingUnlessForced()
    {
        // Numbers the tokens t1, t2 and so on, one per bootstrap request, so a token's number
        // tells how many bootstraps came before it.
        m_fx->freshTokenPerBootstrap();
        QCOMPARE(runSync(auth().bootstrapCsrf()), QStringLiteral("t1"));
        QCOMPARE(runSync(auth().bootstrapCsrf()), QStringLiteral("t1"));
        QCOMPARE(runSync(auth().bootstrapCsrf()), QStringLiteral("t1"));
        // Handing the token out keeps it.
        QCOMPARE(auth().csrfToken(), std::optional<QString>(QStringLiteral("t1")));
        QCOMPARE(mobileCalls(QStringLiteral("bootstrap")).size(), 1);
        // Forcing skips the cached t1 and sends a second bootstrap, which yields t2.
        QCOMPARE(runSync(auth().bootstrapCsrf(true)), QStringLiteral("t2"));
        QCOMPARE(mobileCalls(QStringLiteral("bootstrap")).size(), 2);
        // Another instance keeps a token of its own.
        AuthService other(client());
        QCOMPARE(other.csrfToken(), std::nullopt);
    }

    void sitePages_data()
    {
        // An empty token marks the rows that must fail. The requests column tells how far the walk
        // through the pages gets before it stops.
        QTest::addColumn<QList<ScriptedReply>>("replies"); // /browse, /, /following, /login
        QTest::addColumn<QString>("token"); // "" when none is found
        QTest::addColumn<int>("requests");

        const ScriptedReply none = html(QStringLiteral("<html>nothing here</html>"));
        const ScriptedReply broken = ScriptedReply::text("oops", 502);
        // The page's text counts whatever its status, and the walk ends at the first token: one
        // request, although three more pages are scripted.
        QTest::newRow("404 page with a token counts")
            << QList<ScriptedReply>{html(pageWith(QStringLiteral("from-404")), 404), none, none, none} << "from-404" << 1;
        // A 502 and a page without a token are treated alike: go on to the next page. The token is
        // on the fourth, so four requests are sent.
        QTest::newRow("first three fail, the login page holds it")
            << QList<ScriptedReply>{broken, none, broken, html(pageWith(QStringLiteral("from-login")))} << "from-login" << 4;
        QTest::newRow("no page holds one") << QList<ScriptedReply>{none, broken, none, none} << "" << 4;
        // Pages that answer with server errors were reached: the site is there, it gave no token.
        QTest::newRow("every page a server error") << QList<ScriptedReply>{broken, broken, broken, broken} << "" << 4;
    }

    // Calls refreshCsrfFromSite() directly, so no bootstrap request comes first and the full list
    // of recorded requests can be compared with the page order.
    void sitePages()
    {
        QFETCH(QList<ScriptedReply>, replies);
        QFETCH(QString, token);
        QFETCH(int, requests);
        // The order matters twice: it pairs each path with its scripted reply and is the order in
        // which the requests must arrive. The /browse entry replaces the page set by init().
        const QStringList paths{"/browse", "/", "/following", "/login"};
        for (int i = 0; i < paths.size(); ++i)
            siteService().on("GET", paths[i], replies[i]);

        if (token.isEmpty()) {
            const ApiException e = apiFailure([&] { runSync(auth().refreshCsrfFromSite()); });
            QCOMPARE(e.error(), QStringLiteral("Could not obtain security token"));
            // The failure comes from the search as a whole, not from one reply, so it carries no
            // status. It is not reported as offline either, since the pages did answer.
            QCOMPARE(e.status(), std::nullopt);
            QVERIFY(!e.offline());
        } else {
            QCOMPARE(runSync(auth().refreshCsrfFromSite()), token);
            QCOMPARE(auth().csrfToken(), std::optional<QString>(token));
        }
        const QList<RecordedRequest> sent = siteService().requests();
        QCOMPARE(sent.size(), requests);
        // Only the pages up to the one with the token are checked; the size comparison above has
        // already ruled out further requests.
        for (int i = 0; i < requests; ++i) {
            QCOMPARE(sent[i].path, paths[i]);
            QCOMPARE(sent[i].header("Accept"), QByteArray("text/html"));
            QCOMPARE(sent[i].header("Origin"), site());
            QCOMPARE(sent[i].header("Referer"), site());
        }
    }

    void extractCsrf_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("token"); // "" for none

        QTest::newRow("double quotes") << "var c = {csrfToken: \"abc123\"};"
                                       << "abc123";
        // Spaces, tabs and line breaks may stand on either side of the colon, while the space
        // inside the quotes belongs to the value.
        QTest::newRow("line breaks and tabs around the colon") << "csrfToken\n\t :\r\n \"x y\""
                                                               << "x y";
        QTest::newRow("single quotes") << "csrfToken:'single'"
                                       << "single";
        QTest::newRow("global") << "window.ZV_CSRF_TOKEN = \"g1\";"
                                << "g1";
        QTest::newRow("json form") << "{\"csrf_token\" : \"j1\"}"
                                   << "j1";
        // The csrfToken form is searched for over the whole page before the csrf_token form, so
        // "single-later" wins although "json-first" stands before it.
        QTest::newRow("order of forms beats position")
            << "{\"csrf_token\": \"json-first\"} ... csrfToken: 'single-later'"
            << "single-later";
        QTest::newRow("case matters") << "CSRFTOKEN: \"no\" csrftoken: \"no\""
                                      << "";
        // An empty value must come back as no token at all. If it came back as an empty string, a
        // caller could take it for a token and send it.
        QTest::newRow("empty value is no token") << "csrfToken: \"\""
                                                 << "";
        QTest::newRow("nothing") << "<html></html>"
                                 << "";
    }

    void extractCsrf()
    {
        QFETCH(QString, page);
        QFETCH(QString, token);
        // The empty column is turned into nullopt, so a result that holds an empty string does not
        // pass as "none".
        QCOMPARE(AuthService::extractCsrf(page), token.isEmpty() ? std::nullopt : std::optional<QString>(token));
    }

    // ---- sign-in ---------------------------------------------------------------------------------

    void mobileLogin()
    {
        // The bootstrap yields t1, the login post carries it, and the token in the login reply is
        // passed over for one from the site.
        m_fx->freshTokenPerBootstrap();
        mobile(QStringLiteral("login"),
               ScriptedReply::json(testJson("{'success': true, 'csrf_token': 'after-login', 'access_token': ' bearer-1 ',"
                                            " 'user': {'id': 7, 'username': 'sara', 'display_name': 'Sara'}}")));

        // The spaces around the name must be dropped, while those in and around the password are
        // part of it and must be sent unchanged.
        const ZvUser user = runSync(auth().login(QStringLiteral("  sara "), QStringLiteral(" pass word ")));

        QCOMPARE(user.id(), 7);
        QCOMPARE(user.username(), QStringLiteral("sara"));
        const RecordedRequest sent = mobileCalls(QStringLiteral("login")).first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        // Lists only the fields of the sign-in itself. The body also carries the token under two
        // names, which verifyTokenHeaders checks.
        compareJsonFields(sent.json(), testJson("{'username': 'sara', 'password': ' pass word ', 'remember': true}"));
        verifyTokenHeaders(sent, QStringLiteral("t1"));
        // The reply has " bearer-1 " with spaces around it; the client must store the trimmed
        // value.
        QCOMPARE(client().accessToken(), std::optional<QString>(QStringLiteral("bearer-1")));
        // The reply's token is replaced by one bound to the new session, from the site.
        QCOMPARE(auth().csrfToken(), std::optional<QString>(QStringLiteral("site-token")));
        QCOMPARE(siteService().requestsTo(QStringLiteral("/browse")).size(), 1);
        // Not completed from the profile.
        QVERIFY(siteService().requestsTo(QStringLiteral("/api/user.php")).isEmpty());
    }

    void mobileLoginFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");

        // The message is the service's own error when there is one and "Login failed" otherwise;
        // the status is that of the reply in each row.
        QTest::newRow("401 with error") << ScriptedReply::json({{"success", false}, {"error", "Wrong password"}}, 401)
                                        << "Wrong password" << 401;
        QTest::newRow("401 without error") << ScriptedReply::json({{"success", false}}, 401) << "Login failed" << 401;
        // Success alone is not enough: without a user the sign-in fails, and the error then
        // carries status 200.
        QTest::newRow("success without a user") << ScriptedReply::json({{"success", true}}) << "Login failed" << 200;
        // An error given as a number is turned into text, so 13 becomes "13" instead of being
        // replaced by the default message.
        QTest::newRow("numeric error") << ScriptedReply::json({{"success", false}, {"error", 13}}, 403) << "13" << 403;
        QTest::newRow("not JSON") << html(QStringLiteral("<html>maintenance</html>"), 200) << "Login failed" << 200;
    }

    void mobileLoginFailures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, message);
        QFETCH(int, status);
        m_fx->freshTokenPerBootstrap();
        mobile(QStringLiteral("login"), reply);

        const ApiException e = apiFailure([&] { runSync(auth().login(QStringLiteral("sara"), QStringLiteral("x"))); });
        QCOMPARE(e.error(), message);
        QCOMPARE(e.status(), std::optional<int>(status));
        QCOMPARE(client().accessToken(), std::nullopt);
        // A refusal by the mobile API is final. Trying the older endpoint as well would send the
        // same credentials a second time.
        QVERIFY(callsTo(QStringLiteral("/api/auth.php"), QStringLiteral("login")).isEmpty());
    }

    void loginTransportFailureIsRaised()
    {
        m_fx->freshTokenPerBootstrap();
        // The 503 decides even though the body says success. It surfaces as a NetworkError,
        // distinct from the ApiException of a refusal, and does not lead to the older endpoint.
        mobile(QStringLiteral("login"), ScriptedReply::json({{"success", true}}, 503));
        QVERIFY_THROWS_EXCEPTION(NetworkError, runSync(auth().login(QStringLiteral("sara"), QStringLiteral("x"))));
        QVERIFY(callsTo(QStringLiteral("/api/auth.php"), QStringLiteral("login")).isEmpty());
    }

    // The bootstrap's 404 clears the mobileApi flag, so both sign-ins go straight to /api/auth.php
    // with a token read from the site.
    void olderLoginAfterBootstrap404()
    {
        mobile(QStringLiteral("bootstrap"), ScriptedReply::json({{"success", false}}, 404));
        // The refusal arrives as HTTP 200 with a _status of 401 in its body. The exception must
        // report 401, so the status in the body takes precedence.
        siteService().on("POST", "/api/auth.php", [](const RecordedRequest &r) {
            if (r.json().value("password").toString() != QLatin1String("right"))
                return ScriptedReply::json({{"success", false}, {"_status", 401}}, 200);
            return ScriptedReply::json(testJson("{'success': true, 'csrf_token': 'ignored', 'user': {'id': 3, 'username': 'ali'}}"));
        });

        const ApiException e = apiFailure([&] { runSync(auth().login(QStringLiteral("ali"), QStringLiteral("wrong"))); });
        QCOMPARE(e.error(), QStringLiteral("Login failed"));
        QCOMPARE(e.status(), std::optional<int>(401));

        const ZvUser user = runSync(auth().login(QStringLiteral(" ali"), QStringLiteral("right")));
        QCOMPARE(user.username(), QStringLiteral("ali"));
        QVERIFY(mobileCalls(QStringLiteral("login")).isEmpty());
        // Two sign-ins were posted, the refused one and the accepted one; last() picks the
        // accepted one.
        const RecordedRequest sent = callsTo(QStringLiteral("/api/auth.php"), QStringLiteral("login")).last();
        QCOMPARE(sent.rawQuery, QStringLiteral("action=login"));
        QCOMPARE(sent.header("Origin"), site());
        QCOMPARE(sent.header("Referer"), site() + "/login");
        QCOMPARE(sent.header("X-ZV-App"), QByteArray("zelvane-qt/" ZELVANE_VERSION));
        verifyTokenHeaders(sent, QStringLiteral("site-token"));
        compareJsonFields(sent.json(), testJson("{'username': 'ali', 'password': 'right', 'remember': true}"));
        // As on the mobile road, the token in the sign-in reply is not adopted.
        QCOMPARE(auth().csrfToken(), std::optional<QString>(QStringLiteral("site-token")));
    }

    // ---- sign-out --------------------------------------------------------------------------------

    void logoutRoads_data()
    {
        // The rows state which endpoints hear of the sign-out and whether its failure reaches the
        // caller. The older endpoint is asked after a mobile 404 or 500, and an error is raised
        // only when that endpoint fails too.
        QTest::addColumn<bool>("mobileAbsent"); // the bootstrap found no mobile API
        QTest::addColumn<ScriptedReply>("mobileReply");
        QTest::addColumn<ScriptedReply>("olderReply");
        QTest::addColumn<int>("mobileSent");
        QTest::addColumn<int>("olderCalls");
        QTest::addColumn<bool>("raises");

        const ScriptedReply ok = ScriptedReply::json({{"success", true}});
        // A 403 that says false still counts as an answer: one mobile request, none to the older
        // endpoint, nothing raised.
        QTest::newRow("mobile answers, whatever it says")
            << false << ScriptedReply::json({{"success", false}}, 403) << ok << 1 << 0 << false;
        QTest::newRow("mobile 500: older endpoint") << false << ScriptedReply::json({}, 500) << ok << 1 << 1 << false;
        QTest::newRow("mobile 404: older endpoint") << false << ScriptedReply::json({}, 404) << ok << 1 << 1 << false;
        QTest::newRow("mobile API absent: older endpoint only") << true << ok << ok << 0 << 1 << false;
        QTest::newRow("both fail: raised after the local sign-out")
            << false << ScriptedReply::json({}, 500) << ScriptedReply::json({}, 502) << 1 << 1 << true;
        QTest::newRow("mobile 404, older fails: raised")
            << false << ScriptedReply::json({}, 404) << ScriptedReply::json({}, 502) << 1 << 1 << true;
    }

    void logoutRoads()
    {
        QFETCH(bool, mobileAbsent);
        QFETCH(ScriptedReply, mobileReply);
        QFETCH(ScriptedReply, olderReply);
        QFETCH(int, mobileSent);
        QFETCH(int, olderCalls);
        QFETCH(bool, raises);
        m_fx->freshTokenPerBootstrap();
        // Must follow freshTokenPerBootstrap(), whose bootstrap script it replaces; in the other
        // order the 404 would be lost.
        if (mobileAbsent)
            mobile(QStringLiteral("bootstrap"), ScriptedReply::json({}, 404));
        // Without the mobile API the token comes from /browse, otherwise from the first bootstrap.
        const QString token = mobileAbsent ? QStringLiteral("site-token") : QStringLiteral("t1");
        mobile(QStringLiteral("logout"), mobileReply);
        siteService().on("POST", "/api/auth.php", olderReply);
        // Gives the sign-out something to forget; without it the check for an absent bearer token
        // would prove nothing.
        runSync(client().setAccessToken(QStringLiteral("bearer")));

        bool raised = false;
        try {
            runSync(auth().logout());
        } catch (const NetworkError &) {
            raised = true;
        }
        QCOMPARE(raised, raises);
        // Both tokens must be gone whether or not the service could be told, including in the rows
        // that raise.
        QCOMPARE(auth().csrfToken(), std::nullopt);
        QCOMPARE(client().accessToken(), std::nullopt);
        const QList<RecordedRequest> viaMobile = mobileCalls(QStringLiteral("logout"));
        QCOMPARE(viaMobile.size(), mobileSent);
        // The list is empty when nothing was sent, and first() needs at least one element.
        if (mobileSent)
            verifyTokenHeaders(viaMobile.first(), token);
        const QList<RecordedRequest> older = callsTo(QStringLiteral("/api/auth.php"), QStringLiteral("logout"));
        QCOMPARE(older.size(), olderCalls);
        if (olderCalls) {
            QCOMPARE(older.first().method, QByteArray("POST"));
            verifyTokenHeaders(older.first(), token);
            QCOMPARE(older.first().header("Referer"), site());
        }
    }

    void logoutWithoutTokenStillForgetsTheSession()
    {
        // Closes both sources of a token: the bootstrap answers 404 and /browse holds none. The
        // sign-out request cannot be built, yet the bearer token must still go.
        mobile(QStringLiteral("bootstrap"), ScriptedReply::json({}, 404));
        siteService().on("GET", "/browse", html(QStringLiteral("<html></html>")));
        runSync(client().setAccessToken(QStringLiteral("bearer")));

        const ApiException e = apiFailure([&] { runSync(auth().logout()); });
        QCOMPARE(e.error(), QStringLiteral("Could not obtain security token"));
        QCOMPARE(client().accessToken(), std::nullopt);
        QVERIFY(mobileCalls(QStringLiteral("logout")).isEmpty());
        // Gone from the secret store too: a new client finds no token.
        ApiClient next;
        runSync(next.init());
        QCOMPARE(next.accessToken(), std::nullopt);
    }

    // ---- current user ----------------------------------------------------------------------------

    void currentUser_data()
    {
        // The usernames show who answered: "neda" is from the mobile API and "omid" from the older
        // endpoint.
        QTest::addColumn<ScriptedReply>("mobileReply");
        QTest::addColumn<ScriptedReply>("olderReply");
        QTest::addColumn<QString>("username"); // "" for none
        QTest::addColumn<bool>("olderAsked");
        QTest::addColumn<bool>("mobileApiAfter");

        const ScriptedReply mobileUser = ScriptedReply::json(testJson("{'success': true, 'user': {'id': 9, 'username': 'neda', 'display_name': 'N'}}"));
        const ScriptedReply olderUser = ScriptedReply::json(testJson("{'success': true, 'user': {'id': 8, 'username': 'omid'}}"));
        const ScriptedReply nobody = ScriptedReply::json({{"success", false}, {"error", "Not logged in"}}, 401);
        QTest::newRow("mobile user") << mobileUser << olderUser << "neda" << false << true;
        QTest::newRow("mobile success false: older endpoint")
            << ScriptedReply::json({{"success", false}}) << olderUser << "omid" << true << true;
        // A 502 sends this one question to the older endpoint but keeps the flag, whereas the 404
        // in the next row clears it for later calls as well.
        QTest::newRow("mobile 502: older endpoint, flag kept") << ScriptedReply::json({}, 502) << olderUser << "omid" << true << true;
        QTest::newRow("mobile 404: flag cleared") << ScriptedReply::json({}, 404) << olderUser << "omid" << true << false;
        // The id 'x' is not a number, so the user is rejected as a whole despite a valid username,
        // and the older endpoint supplies "omid".
        QTest::newRow("user of the wrong shape: older endpoint")
            << ScriptedReply::json(testJson("{'success': true, 'user': {'id': 'x', 'username': 'neda'}}")) << olderUser
            << "omid" << true << true;
        // Both endpoints answer 401 and no bearer token is set, so the result is an empty optional
        // and not an exception.
        QTest::newRow("nobody") << nobody << nobody << "" << true << true;
    }

    // A saved bearer token the service refuses (401) ends in a refusal of that status, for the
    // session to end; without a token the same answers mean nobody is signed in.
    void refusedBearerIsARefusal()
    {
        const ScriptedReply nobody = ScriptedReply::json({{"success", false}, {"error", "Not logged in"}}, 401);
        mobile(QStringLiteral("me"), nobody);
        siteService().on("GET", "/api/auth.php", nobody);
        // The one difference from the "nobody" row of currentUser_data, which gets the same two
        // 401 replies.
        runSync(client().setAccessToken(QStringLiteral("bearer")));
        const ApiException e = apiFailure([&] { runSync(auth().me()); });
        QCOMPARE(e.status(), std::optional<int>(401));
        QCOMPARE(e.error(), QStringLiteral("Not logged in"));
    }

    void currentUser()
    {
        QFETCH(ScriptedReply, mobileReply);
        QFETCH(ScriptedReply, olderReply);
        QFETCH(QString, username);
        QFETCH(bool, olderAsked);
        QFETCH(bool, mobileApiAfter);
        mobile(QStringLiteral("me"), mobileReply);
        siteService().on("GET", "/api/auth.php", olderReply);
        // The profile lookup fails in each row, so a user must be returned even when it cannot be
        // completed.
        siteService().on("GET", "/api/user.php", ScriptedReply::json({{"success", false}}, 404));

        const std::optional<ZvUser> user = runSync(auth().me());

        QCOMPARE(user ? user->username() : QString(), username);
        QCOMPARE(callsTo(QStringLiteral("/api/auth.php"), QStringLiteral("me")).size(), olderAsked ? 1 : 0);
        QCOMPARE(client().mobileApi(), mobileApiAfter);
        // A user found leads to a new token from the site, which is one read of /browse. When
        // nobody is signed in there is no session to bind a token to, and no page is read.
        QCOMPARE(siteService().requestsTo(QStringLiteral("/browse")).size(), user ? 1 : 0);
        if (olderAsked) {
            const RecordedRequest older = callsTo(QStringLiteral("/api/auth.php"), QStringLiteral("me")).first();
            QCOMPARE(older.header("Origin"), site());
            QCOMPARE(older.header("Referer"), site());
        }
    }

    void currentUserIsCompletedFromTheProfile()
    {
        // The two replies disagree on purpose: the display name and email differ, only the first
        // has a bio, and only the profile has an avatar and is_admin. Each check below can thus
        // tell which reply a value came from.
        mobile(QStringLiteral("me"),
               ScriptedReply::json(testJson("{'success': true, 'user': {'id': 9, 'username': 'neda kh', 'display_name': 'Neda',"
                                            " 'email': 'old@example.com', 'bio': 'own bio'}}")));
        siteService().on("GET", "/api/user.php",
                         ScriptedReply::json(testJson("{'success': true, 'user': {'username': 'neda kh', 'display_name': 'ندا',"
                                                      " 'avatar': 'neda.png', 'email': 'new@example.com', 'is_admin': true}}")));

        const ZvUser user = *runSync(auth().me());

        QCOMPARE(user.id(), 9);
        QCOMPARE(user.displayName(), QStringLiteral("ندا"));
        QCOMPARE(user.email(), std::optional<QString>(QStringLiteral("new@example.com")));
        // The profile gives a bare file name, which must become a full URL under
        // /uploads/avatars/.
        QCOMPARE(user.avatarUrl(), std::optional<QString>(siteService().baseUrl() + "/uploads/avatars/neda.png"));
        QCOMPARE(user.bio(), std::optional<QString>(QStringLiteral("own bio"))); // the profile has none
        QVERIFY(!user.isAdmin()); // only the named fields
        const RecordedRequest sent = siteService().requestsTo(QStringLiteral("/api/user.php")).first();
        // The username holds a space, so this also checks that it is percent-encoded in the query:
        // "neda kh" is sent as neda%20kh.
        QCOMPARE(sent.rawQuery, QStringLiteral("action=profile&username=neda%20kh"));
        QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
        QCOMPARE(sent.header("Referer"), site());
        QVERIFY(sent.header("User-Agent").startsWith("ZelvaneApp/" ZELVANE_VERSION));
    }

    void currentUserOlderFailureIsRaised()
    {
        mobile(QStringLiteral("me"), ScriptedReply::json({}, 500));
        siteService().on("GET", "/api/auth.php", ScriptedReply::json({}, 503));
        // When both endpoints fail the error is raised. An empty result would read as "nobody is
        // signed in".
        QVERIFY_THROWS_EXCEPTION(NetworkError, runSync(auth().me()));
    }

    // ---- external sign-in ------------------------------------------------------------------------

    void claimGoogleOAuth()
    {
        mobile(QStringLiteral("oauth_claim"),
               ScriptedReply::json(testJson("{'success': true, 'csrf_token': 'c', 'access_token': 'bearer-g',"
                                            " 'user': {'id': 4, 'username': 'gol'}}")));
        // Spaces and the line break around the one-time token are removed before it is sent.
        const ZvUser user = runSync(auth().claimGoogleOAuth(QStringLiteral("  one-time \n")));
        QCOMPARE(user.username(), QStringLiteral("gol"));
        const RecordedRequest sent = mobileCalls(QStringLiteral("oauth_claim")).first();
        // Compares the whole body, so an anti-forgery field added to this request would fail here.
        // The claim is sent without such a token and, as checked below, without a bootstrap.
        QCOMPARE(sent.json(), testJson("{'token': 'one-time'}"));
        QCOMPARE(sent.headerCount("X-CSRF-Token"), 0);
        QVERIFY(mobileCalls(QStringLiteral("bootstrap")).isEmpty());
        QCOMPARE(client().accessToken(), std::optional<QString>(QStringLiteral("bearer-g")));
        QCOMPARE(auth().csrfToken(), std::optional<QString>(QStringLiteral("site-token")));

        // Replaces the successful script. The reply has no error text, so the message falls back
        // to the default for this call.
        mobile(QStringLiteral("oauth_claim"), ScriptedReply::json({{"success", false}}, 410));
        const ApiException e = apiFailure([&] { runSync(auth().claimGoogleOAuth(QStringLiteral("used"))); });
        QCOMPARE(e.error(), QStringLiteral("Google login failed"));
        QCOMPARE(e.status(), std::optional<int>(410));
    }

    // ---- registration and password reset ---------------------------------------------------------

    void tokenRetry_data()
    {
        // Each post consumes one answer. An error that blames the token or the security check, in
        // any letter case, leads to one more try; other errors are raised at once.
        QTest::addColumn<QStringList>("errors"); // the service's answers in turn; "" is success
        QTest::addColumn<int>("posts");
        QTest::addColumn<QString>("raised"); // "" when it succeeds

        QTest::newRow("success") << QStringList{""} << 1 << "";
        QTest::newRow("token blamed, then success") << QStringList{"Invalid CSRF Token", ""} << 2 << "";
        QTest::newRow("security blamed in capitals") << QStringList{"SECURITY CHECK FAILED", ""} << 2 << "";
        // The spare success would be used by a needless retry, which would then show as a second
        // post and a missing exception.
        QTest::newRow("other error: no retry") << QStringList{"Phone already used", ""} << 1 << "Phone already used";
        // One retry is the limit. The second answer blames the token again and is raised in its
        // own words, and the third is never used.
        QTest::newRow("second token error raised as it reads")
            << QStringList{"csrf mismatch", "Token expired", ""} << 2 << "Token expired";
    }

    void tokenRetry()
    {
        QFETCH(QStringList, errors);
        QFETCH(int, posts);
        QFETCH(QString, raised);
        m_fx->freshTokenPerBootstrap();
        // The handler captures the pointer by value and, through it, consumes the list across
        // requests. A list captured by value would be read-only inside this lambda.
        auto answers = std::make_shared<QStringList>(errors);
        siteService().on("POST", "/api/auth.php", [answers](const RecordedRequest &) {
            const QString error = answers->takeFirst();
            if (error.isEmpty())
                return ScriptedReply::json({{"success", true}});
            // Sent as HTTP 200 with 419 in the body; the exception is expected to carry 419.
            return ScriptedReply::json({{"success", false}, {"error", error}, {"_status", 419}}, 200);
        });

        std::optional<ApiException> failure;
        try {
            // Name, phone and email are trimmed, the password is not.
            runSync(auth().registerSendOtp(QStringLiteral(" reza "), QStringLiteral(" 0912 "), QStringLiteral(" pw "),
                                           QStringLiteral(" r@example.com ")));
        } catch (const ApiException &e) {
            failure = e;
        }
        QCOMPARE(failure ? failure->error() : QString(), raised);
        if (failure)
            QCOMPARE(failure->status(), std::optional<int>(419));
        const QList<RecordedRequest> sent = callsTo(QStringLiteral("/api/auth.php"), QStringLiteral("register_send_otp"));
        QCOMPARE(sent.size(), posts);
        for (int i = 0; i < posts; ++i) {
            // The first post carries t1 and the retry t2, which shows that the retry fetches a new
            // token instead of repeating the refused one.
            verifyTokenHeaders(sent[i], QStringLiteral("t%1").arg(i + 1));
            compareJsonFields(sent[i].json(),
                              testJson("{'username': 'reza', 'phone': '0912', 'password': ' pw ', 'email': 'r@example.com'}"));
            QCOMPARE(sent[i].header("Referer"), site() + "/register");
            QCOMPARE(sent[i].header("Origin"), site());
            QCOMPARE(sent[i].header("X-ZV-App"), QByteArray("zelvane-qt/" ZELVANE_VERSION));
        }
    }

    void registerComplete()
    {
        m_fx->freshTokenPerBootstrap();
        siteService().on("POST", "/api/auth.php",
                         ScriptedReply::json(testJson("{'success': true, 'access_token': 'bearer-new', 'user': {'id': 21, 'username': 'reza'}}")));
        // The profile reply has no success field and is still used: the display name "Reza R"
        // comes from here, while the id 21 comes from the registration reply.
        siteService().on("GET", "/api/user.php",
                         ScriptedReply::json(testJson("{'user': {'username': 'reza', 'display_name': 'Reza R', 'phone': '0912'}}")));

        const ZvUser user = runSync(auth().registerComplete(QStringLiteral(" 0912 "), QStringLiteral(" 12345 ")));

        QCOMPARE(user.id(), 21);
        QCOMPARE(user.displayName(), QStringLiteral("Reza R"));
        QCOMPARE(client().accessToken(), std::optional<QString>(QStringLiteral("bearer-new")));
        const RecordedRequest sent = callsTo(QStringLiteral("/api/auth.php"), QStringLiteral("register_complete")).first();
        compareJsonFields(sent.json(), testJson("{'phone': '0912', 'code': '12345'}"));

        // Success without a user is a failure here too, but unlike the mobile sign-in its error
        // carries no status.
        siteService().on("POST", "/api/auth.php", ScriptedReply::json({{"success", true}}));
        const ApiException e = apiFailure([&] { runSync(auth().registerComplete(QStringLiteral("0912"), QStringLiteral("1"))); });
        QCOMPARE(e.error(), QStringLiteral("Registration failed"));
        QCOMPARE(e.status(), std::nullopt);
    }

    void passwordReset()
    {
        m_fx->freshTokenPerBootstrap();
        // The handler holds this by reference, so changing it between calls changes the next
        // reply. No request to this endpoint may run after the function returns.
        QJsonObject verifyReply{{"success", true}, {"token", "   "}};
        siteService().on("POST", "/api/password-reset.php", [&verifyReply](const RecordedRequest &r) {
            const QString action = r.queryValue(QStringLiteral("action"));
            if (action == QLatin1String("sms_verify"))
                return ScriptedReply::json(verifyReply);
            // Only the reset action succeeds, so the SMS request is answered with a failure and
            // gives the first error to check.
            return ScriptedReply::json({{"success", action == QLatin1String("reset")}});
        });

        const ApiException sms = apiFailure([&] { runSync(auth().passwordResetSmsRequest(QStringLiteral(" 0912 "))); });
        QCOMPARE(sms.error(), QStringLiteral("SMS failed"));
        const ApiException blank = apiFailure([&] {
            runSync(auth().passwordResetSmsVerify(QStringLiteral("0912"), QStringLiteral(" 4321 ")));
        });
        // The service reports success, but its token is only spaces and is empty once trimmed, so
        // it counts as an invalid code.
        QCOMPARE(blank.error(), QStringLiteral("Invalid code"));
        verifyReply = {{"success", true}, {"token", " reset-token "}};
        // The verification returns the token trimmed: " reset-token " becomes "reset-token".
        QCOMPARE(runSync(auth().passwordResetSmsVerify(QStringLiteral("0912"), QStringLiteral("4321"))), QStringLiteral("reset-token"));
        runSync(auth().passwordResetWithToken(QStringLiteral(" reset-token "), QStringLiteral("n3w pass")));

        const QList<RecordedRequest> sent = siteService().requestsTo(QStringLiteral("/api/password-reset.php"));
        // One SMS request, two verifications and one reset, in that order; the indexes below rely
        // on it.
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent[0].rawQuery, QStringLiteral("action=sms_request"));
        compareJsonFields(sent[0].json(), testJson("{'phone': '0912'}"));
        compareJsonFields(sent[1].json(), testJson("{'phone': '0912', 'code': '4321'}"));
        // Unlike the phone and the code, the token passed to the reset is sent with its spaces,
        // and the password is sent twice for the service's confirmation field.
        compareJsonFields(sent[3].json(),
                          testJson("{'token': ' reset-token ', 'password': 'n3w pass', 'confirm_password': 'n3w pass'}"));
        // The fourth post carries t4: four bootstraps for four posts, so these calls do not reuse
        // the cached token.
        verifyTokenHeaders(sent[3], QStringLiteral("t4"));
        QCOMPARE(sent[3].header("Referer"), site() + "/forgot-password");
    }

    // ---- late replies ----------------------------------------------------------------------------

    void serviceMayGoWhileItsRequestRuns()
    {
        m_fx->freshTokenPerBootstrap();
        mobile(QStringLiteral("login"),
               ScriptedReply::json(testJson("{'success': true, 'user': {'id': 7, 'username': 'sara'}}")));
        auto running = m_auth->login(QStringLiteral("sara"), QStringLiteral("pw"));
        // Destroys the service while its sign-in is still pending. The rest of the operation must
        // hold what it needs itself and not reach back into the service; the client stays alive in
        // the fixture.
        m_auth.reset();
        const ZvUser user = runSync(std::move(running));
        QCOMPARE(user.username(), QStringLiteral("sara"));
    }
};

// Starts a QCoreApplication without a GUI, which gives the network calls an event loop and lets
// the tests run without a display.
QTEST_GUILESS_MAIN(TestAuthService)
#include "tst_authservice.moc"
