/*
 * Drives one AuthState through start-up, sign-in, registration, sign-out and steps that overtake
 * one another, against a scripted HTTP service. What is checked is the user shown, the loading
 * flag, the error text and the user left in the cache. Requests to /api/mobile.php are dispatched
 * by their `action` query value into a table of handlers, so a test changes an answer by replacing
 * one entry, even between two calls. A reply can also be held back, which fixes the order in which
 * two running steps get their answers. Service, environment, cache, client and state are built
 * anew before a test and torn down in reverse.
 */
#include "shell/ui/zelvaneapp.h"
#include "core/config/appconfig.h"
#include "core/net/apiclient.h"
#include "core/net/persistentcookiejar.h"
#include "core/storage/preferences.h"
#include "core/storage/secretstore.h"
#include "session/authservice.h"
#include "session/localcacheservice.h"
#include "session/authstate.h"
#include "support/fakeservice.h"
#include "support/fulldisk.h"
#include "support/logcapture.h"
#include "support/provided.h"
#include "support/testenv.h"
#include "support/testjson.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

namespace {

// What the service knows about the session at start.
enum class Service {
    knowsUser,
    // A plain `success: false` without an error status, which bootstrap() treats differently from
    // the 401 of the next value.
    knowsNobody,
    refusesTheSession,
    // Played by a 503 with an empty object: the request gets an answer, but one that says nothing
    // about the session.
    unreachable
};

// The reply has no `access_token`. Tests that need a bearer token set one on the client or write
// their own login reply. The CSRF token "m" differs from the "tok" of the scripted bootstrap
// action, so a test can tell which reply a token came from.
ScriptedReply userReply(const QString &name, qint64 id)
{
    return ScriptedReply::json({{"success", true},
                                {"csrf_token", "m"},
                                {"user", QJsonObject{{"id", id}, {"username", name}, {"display_name", name.toUpper()}}}});
}

// Session steps that may overlap.
enum class Step {
    bootstrap,
    loginSara,
    loginMina,
    // Signs in as "bad", the one name the login handler of scriptSteps() refuses.
    loginFails,
    registerComplete,
    sendOtpFails,
    // Takes over a ready user and waits for no deciding reply.
    applyGol,
    logout
};

// The request whose reply decides the step.
QString actionOf(Step step)
{
    // The strings must equal the `action` query values of the requests, because maybeHeld()
    // compares them to choose the reply to hold. The two registration actions arrive at
    // /api/auth.php, the others at /api/mobile.php.
    switch (step) {
    case Step::bootstrap: return QStringLiteral("me");
    case Step::loginSara:
    case Step::loginMina:
    case Step::loginFails: return QStringLiteral("login");
    case Step::registerComplete: return QStringLiteral("register_complete");
    case Step::sendOtpFails: return QStringLiteral("register_send_otp");
    // With no reply to hold back, this step can be the newer one of an overlapping pair but not
    // the older one.
    case Step::applyGol: return QString();
    case Step::logout: return QStringLiteral("logout");
    }
    return QString();
}

// The step's own answer where it has one; true for the steps that answer nothing.
QCoro::Task<bool> run(AuthState *state, Step step)
{
    // The task starts running when it is called and goes on at its first co_await, so the caller
    // can start a second step before it awaits this one. The state is passed as a pointer and must
    // outlive the task. One case runs per call, so the password is moved from at most once.
    QString pw = QStringLiteral("pw");
    switch (step) {
    case Step::bootstrap:
        co_await state->bootstrap();
        co_return true;
    case Step::loginSara:
    case Step::loginMina:
    case Step::loginFails: {
        QString name = step == Step::loginSara ? QStringLiteral("sara")
            : step == Step::loginMina          ? QStringLiteral("mina")
                                               : QStringLiteral("bad");
        const bool ok = co_await state->login(std::move(name), std::move(pw));
        co_return ok;
    }
    case Step::registerComplete: {
        QString phone = QStringLiteral("0912"), code = QStringLiteral("12345");
        const bool ok = co_await state->registerComplete(std::move(phone), std::move(code));
        co_return ok;
    }
    case Step::sendOtpFails: {
        // `email` stays a null string: the registration is sent without an address.
        QString name = QStringLiteral("reza"), phone = QStringLiteral("0999"), email;
        const bool ok = co_await state->registerSendOtp(std::move(name), std::move(phone), std::move(pw), std::move(email));
        co_return ok;
    }
    case Step::applyGol: {
        ZvUser gol(4, QStringLiteral("gol"), QStringLiteral("Gol"));
        co_await state->applyUser(std::move(gol));
        co_return true;
    }
    case Step::logout:
        co_await state->logout();
        co_return true;
    }
    co_return false;
}

bool answersFlag(Step step)
{
    // Must agree with run(): these three steps co_return a fixed true that says nothing about
    // their outcome. A new step without an answer of its own belongs here too, or the check for a
    // dropped answer would fail on that placeholder.
    return step != Step::bootstrap && step != Step::applyGol && step != Step::logout;
}

} // namespace

// Test tables store their columns through Qt's meta-type system, which addColumn<Service>() and
// QFETCH rely on. The macro specialises a Qt template, so it stands at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Service)
Q_DECLARE_METATYPE(Step)

class TestAuthState : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeService> m_site;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<Provided<LocalCacheService>> m_cache;
    // The AuthService inside m_state is built on a reference to this client, so the client has to
    // outlive the state. The declaration order keeps that too, since members are destroyed from
    // last to first.
    std::unique_ptr<ApiClient> m_client;
    std::unique_ptr<AuthState> m_state;
    // Handlers by action, looked up when a request arrives and not when the route is registered.
    QHash<QString, FakeService::Handler> m_mobile;
    // The next replies to this action are held back until the test releases them.
    QString m_holdAction;
    // Counts down with matching requests only. With m_holdAction "login" and a count of 1, the
    // first login waits for release() and a second one is answered at once.
    int m_toHold = 0;

    ScriptedReply maybeHeld(const RecordedRequest &r, ScriptedReply reply)
    {
        // The action is compared only while something is left to hold, so an empty m_holdAction
        // matches nothing as long as the count is 0.
        if (m_toHold > 0 && r.queryValue(QStringLiteral("action")) == m_holdAction) {
            --m_toHold;
            return ScriptedReply::held(std::move(reply));
        }
        return reply;
    }

    // A service that knows every step: `me` finds neda, sign-in signs in the name given ("bad" is
    // refused), registration completes as reza, the code cannot be sent, sign-out succeeds.
    void scriptSteps()
    {
        mobile(QStringLiteral("me"), userReply(QStringLiteral("neda"), 9));
        mobile(QStringLiteral("logout"), ScriptedReply::json({{"success", true}}));
        // Set directly and not through mobile(), because the answer depends on the request. The id
        // is the length of the name, so sara and mina both get 4, the id of gol as well: tests
        // have to compare names, not ids.
        m_mobile[QStringLiteral("login")] = [](const RecordedRequest &r) {
            const QString name = r.json().value("username").toString();
            return name == QLatin1String("bad")
                ? ScriptedReply::json({{"success", false}, {"error", "Wrong password"}}, 401)
                : userReply(name, name.size());
        };
        // Any action but register_complete is refused here, which makes the sendOtpFails step
        // fail. The reply passes through maybeHeld() like those of the mobile route, so
        // registration steps can be held as well.
        m_site->on("POST", "/api/auth.php", [this](const RecordedRequest &r) {
            const ScriptedReply reply = r.queryValue(QStringLiteral("action")) == QLatin1String("register_complete")
                ? ScriptedReply::json(testJson("{'success': true, 'user': {'id': 30, 'username': 'reza'}}"))
                : ScriptedReply::json({{"success", false}, {"error", "Phone in use"}});
            return maybeHeld(r, reply);
        });
    }

    AuthState &state() { return *m_state; }
    // The first dereference opens the unique_ptr, the second the Provided wrapper around the
    // service.
    LocalCacheService &cache() { return **m_cache; }

    void mobile(const QString &action, ScriptedReply reply)
    {
        // The reply is captured by value and given for each request with this action until the
        // entry is replaced.
        m_mobile[action] = [reply](const RecordedRequest &) { return reply; };
    }

    // Before a second call, reset m_state: the first assignment below destroys the old client, on
    // which the old state's AuthService was built.
    void makeState()
    {
        m_client = std::make_unique<ApiClient>();
        m_state = std::make_unique<AuthState>(std::make_unique<AuthService>(*m_client));
    }

    // Reads the stored session and not the state, so a test can catch the two disagreeing. No
    // stored user gives nullopt, which the table tests turn into "" to compare with their column.
    std::optional<QString> cachedName()
    {
        const std::optional<ZvUser> user = cache().loadUserSession();
        return user ? std::optional<QString>(user->username()) : std::nullopt;
    }

    QString userName() { return state().user() ? state().user()->username() : QString(); }

private Q_SLOTS:
    // Qt Test runs this before each test function and each row of a data table, so no row sees
    // what another one stored. The service comes first because the environment needs its address,
    // and the state last because it uses all the rest.
    void init()
    {
        m_site = std::make_unique<FakeService>();
        m_env = std::make_unique<TestEnv>(m_site->baseUrl());
        m_cache = std::make_unique<Provided<LocalCacheService>>(nullptr);
        // A failure here makes Qt Test skip the test function, which could not check the cache
        // anyway.
        QVERIFY(m_cache->provided());
        m_mobile.clear();
        m_holdAction.clear();
        m_toHold = 0;
        // An action without an entry yields an empty handler and is answered with 400 "Unknown
        // action", so a test that forgets to script a request gets a refusal and no accidental
        // success.
        m_site->on("*", "/api/mobile.php", [this](const RecordedRequest &r) {
            const auto handler = m_mobile.value(r.queryValue(QStringLiteral("action")));
            return maybeHeld(r, handler ? handler(r) : ScriptedReply::json({{"success", false}, {"error", "Unknown action"}}, 400));
        });
        // The token that a later request is expected to carry in X-CSRF-Token.
        mobile(QStringLiteral("bootstrap"), ScriptedReply::json({{"success", true}, {"csrf_token", "tok"}}));
        // A different token from the one above, so a check for "tok" also shows that it was not
        // read from this page.
        m_site->on("GET", "/browse", ScriptedReply::text("<script>csrfToken: \"page-token\"</script>", 200, "text/html"));
        makeState();
    }

    void cleanup()
    {
        // The order matters: the state goes before the client its service refers to, and the
        // environment before the fake service whose address it was given.
        m_state.reset();
        m_client.reset();
        m_cache.reset();
        m_env.reset();
        m_site.reset();
    }

    // ---- start ------------------------------------------------------------------------------------

    void startsSignedOutAndLoading()
    {
        QVERIFY(!state().signedIn());
        // Loading is already true before bootstrap() is called, so there is no moment at which the
        // state looks finished and signed out.
        QVERIFY(state().loading());
        QCOMPARE(state().error(), std::nullopt);
    }

    void bootstrap_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::addColumn<bool>("token");
        QTest::addColumn<Service>("service");
        QTest::addColumn<bool>("shownAtOnce"); // signed in while the service is asked
        QTest::addColumn<QString>("user"); // "" for signed out
        QTest::addColumn<QString>("cachedAfter");

        QTest::newRow("cached user and token, service unreachable: stays signed in")
            << true << true << Service::unreachable << true << "sara"
            << "sara";
        // With a token, an answer of "nobody" that is not a 401 does not end the session. The next
        // row has the same answer without a token, and there the cached user is removed.
        QTest::newRow("cached user and token, service knows nobody: stays signed in")
            << true << true << Service::knowsNobody << true << "sara"
            << "sara";
        QTest::newRow("cached user without token, service knows nobody: never shown, cache removed")
            << true << false << Service::knowsNobody << false << ""
            << "";
        // A 503 does not settle whether the session exists, so the entry stays in the cache
        // although the user is not shown.
        QTest::newRow("cached user without token, service unreachable: not shown, cache kept")
            << true << false << Service::unreachable << false << ""
            << "sara";
        // The saved session refused (401): it ends, token and cookies included; nobody stays signed in.
        QTest::newRow("cached user and token, service refuses the session: signed out, cache removed")
            << true << true << Service::refusesTheSession << true << ""
            << "";
        QTest::newRow("cached user without token, service refuses: never shown, cache removed")
            << true << false << Service::refusesTheSession << false << ""
            << "";
        QTest::newRow("service's user replaces the cached one and is cached")
            << true << true << Service::knowsUser << true << "neda"
            << "neda";
        // Nobody can be shown from the cache here, so loading lasts until the service has
        // answered.
        QTest::newRow("nothing cached, cookie session known to the service")
            << false << false << Service::knowsUser << false << "neda"
            << "neda";
    }

    void bootstrap()
    {
        QFETCH(bool, cached);
        QFETCH(bool, token);
        QFETCH(Service, service);
        QFETCH(bool, shownAtOnce);
        QFETCH(QString, user);
        QFETCH(QString, cachedAfter);
        if (cached)
            cache().saveUserSession(ZvUser(5, QStringLiteral("sara"), QStringLiteral("Sara")));
        if (token)
            runSync(m_client->setAccessToken(QStringLiteral("bearer")));

        // Both start empty and are set only by the `me` handler. An empty optional equals neither
        // true nor false, so the comparisons below also fail if the service was never asked.
        std::optional<bool> signedInWhileAsked;
        std::optional<bool> loadingWhileAsked;
        // The handler looks at the state while the request is being answered, the only moment at
        // which a cached user shown early can be told from one confirmed later. It writes to
        // locals by reference and must not be called after this function has returned.
        m_mobile[QStringLiteral("me")] = [&, service](const RecordedRequest &) {
            signedInWhileAsked = state().signedIn();
            loadingWhileAsked = state().loading();
            switch (service) {
            case Service::knowsUser: return userReply(QStringLiteral("neda"), 9);
            case Service::knowsNobody: return ScriptedReply::json({{"success", false}});
            case Service::refusesTheSession: return ScriptedReply::json({{"success", false}, {"error", "Not signed in"}}, 401);
            case Service::unreachable: break;
            }
            return ScriptedReply::json({}, 503);
        };
        // The older endpoint gives the same verdict as `me`, so the outcome does not depend on
        // which of them is asked. For knowsUser it answers false, which means neda can only have
        // come from `me`.
        const ScriptedReply older = service == Service::unreachable ? ScriptedReply::json({}, 503)
            : service == Service::refusesTheSession                 ? ScriptedReply::json({{"success", false}}, 401)
                                                                    : ScriptedReply::json({{"success", false}});
        m_site->on("GET", "/api/auth.php", older);
        // Created after the user and token are stored, so it counts the notifications of
        // bootstrap() alone.
        QSignalSpy changed(&state(), &AuthState::changed);

        runSync(state().bootstrap());

        QCOMPARE(signedInWhileAsked, std::optional<bool>(shownAtOnce));
        // The two flags are opposites while the service is asked: a cached user who is shown is
        // not covered by a loading state.
        QCOMPARE(loadingWhileAsked, std::optional<bool>(!shownAtOnce));
        QCOMPARE(userName(), user);
        QCOMPARE(state().signedIn(), !user.isEmpty());
        QVERIFY(!state().loading());
        QCOMPARE(state().error(), std::nullopt);
        QCOMPARE(cachedName().value_or(QString()), cachedAfter);
        // Showing the cached user before the answer costs one notification more, hence 3 against
        // 2. The count is exact, so an additional emission fails the row as surely as a missing
        // one.
        QCOMPARE(changed.size(), shownAtOnce ? 3 : 2);
        // Only the refusal may remove the token. In the other rows it must be just as it was set,
        // also when the service knew nobody.
        if (service == Service::refusesTheSession)
            QCOMPARE(m_client->accessToken().has_value(), false);
        else
            QCOMPARE(m_client->accessToken().has_value(), token);
    }

    // A stored token with a line break is no token: the cached user is not shown as signed in, the
    // service is asked without it (no header of the token's making), and the session ends cleanly.
    void storedTokenThatIsNoTokenSignsOut()
    {
        cache().saveUserSession(ZvUser(5, QStringLiteral("sara"), QStringLiteral("Sara")));
        // Written straight into the secret store under the client's own key, as an earlier run
        // would have left it, and not through setAccessToken().
        QVERIFY(runSync(SecretStore::instance().write(QLatin1String(ApiClient::accessTokenKey),
                                                      QStringLiteral("bearer\r\nX-Injected: 1"))));
        // State and client are made again so that the new client meets the stored value at its
        // start. The state goes first because its service uses the client.
        m_state.reset();
        makeState();
        std::optional<bool> signedInWhileAsked;
        m_mobile[QStringLiteral("me")] = [&](const RecordedRequest &) {
            signedInWhileAsked = state().signedIn();
            return ScriptedReply::json({{"success", false}});
        };
        m_site->on("GET", "/api/auth.php", ScriptedReply::json({{"success", false}}, 401));

        runSync(state().bootstrap());

        // False and not empty, so the service really was asked while the cached user stayed
        // hidden.
        QCOMPARE(signedInWhileAsked, std::optional<bool>(false));
        QVERIFY(!state().signedIn());
        QCOMPARE(state().error(), std::nullopt);
        QCOMPARE(cachedName(), std::nullopt);
        // Without a recorded request the loop below would pass without checking anything.
        QVERIFY(!m_site->requests().isEmpty());
        for (const RecordedRequest &r : m_site->requests()) {
            // Put into a header as it is, the value would end the Authorization line after
            // "bearer" and begin a second line, X-Injected. Both counts must be 0, so the value is
            // left out as a whole and not cut at the line break.
            QCOMPARE(r.headerCount("Authorization"), 0);
            QCOMPARE(r.headerCount("X-Injected"), 0);
        }
    }

    // ---- sign-in and registration -----------------------------------------------------------------

    void loginSignsInAndCaches()
    {
        std::optional<bool> loadingWhileAsked;
        m_mobile[QStringLiteral("login")] = [&](const RecordedRequest &) {
            loadingWhileAsked = state().loading();
            return userReply(QStringLiteral("sara"), 5);
        };
        QSignalSpy changed(&state(), &AuthState::changed);

        QVERIFY(runSync(state().login(QStringLiteral("sara"), QStringLiteral("pw"))));

        QCOMPARE(loadingWhileAsked, std::optional<bool>(true));
        QCOMPARE(userName(), QStringLiteral("sara"));
        QCOMPARE(cachedName(), std::optional<QString>(QStringLiteral("sara")));
        QVERIFY(!state().loading());
        // Exactly two notifications from the call to its answer, counted from just before login().
        QCOMPARE(changed.size(), 2);
        // The password went to the service only, never into the store.
        QVERIFY(!QString::fromUtf8(QJsonDocument(cache().loadUserSession()->toCacheJson()).toJson()).contains("pw"));
    }

    void failedLoginKeepsUserAndShowsTheMessage()
    {
        // A first sign-in puts a user in place, so the refusal that follows has someone to keep.
        mobile(QStringLiteral("login"), userReply(QStringLiteral("sara"), 5));
        QVERIFY(runSync(state().login(QStringLiteral("sara"), QStringLiteral("pw"))));

        mobile(QStringLiteral("login"), ScriptedReply::json({{"success", false}, {"error", "Wrong password"}}, 401));
        QVERIFY(!runSync(state().login(QStringLiteral("sara"), QStringLiteral("bad"))));
        QCOMPARE(state().error(), std::optional<QString>(QStringLiteral("Wrong password")));
        QCOMPARE(userName(), QStringLiteral("sara"));
        QVERIFY(!state().loading());

        // The next attempt starts without the old message.
        std::optional<QString> errorWhileAsked = QStringLiteral("unset");
        // The variable above starts as "unset", so finding it empty afterwards shows both that
        // this handler ran and that the old message was gone by then.
        m_mobile[QStringLiteral("login")] = [&](const RecordedRequest &) {
            errorWhileAsked = state().error();
            // An empty body carries no message of the service, so the text shown has to be made
            // from the failure itself and is expected to contain the status.
            return ScriptedReply::json({}, 502);
        };
        QVERIFY(!runSync(state().login(QStringLiteral("sara"), QStringLiteral("again"))));
        QCOMPARE(errorWhileAsked, std::nullopt);
        // Other failures show their own text.
        QVERIFY(state().error() && state().error()->contains(QLatin1String("502")));
    }

    // A preferences file that cannot be written (something else stands in its place): the sign-in
    // holds for the run, and no internal key is shown as an error.
    void cacheFailureAfterSignInKeepsTheSignIn()
    {
        mobile(QStringLiteral("login"), userReply(QStringLiteral("sara"), 5));
        // A directory is created at the path of the preferences file, so opening that path for
        // writing as a file fails whatever the user's rights are.
        QVERIFY(QDir().mkpath(Preferences::instance().path()));
        // Has to follow the mkpath(), so that the preferences are opened with the directory
        // already in their place.
        Preferences::reopen();

        QVERIFY(runSync(state().login(QStringLiteral("sara"), QStringLiteral("pw"))));
        QCOMPARE(userName(), QStringLiteral("sara"));
        QCOMPARE(state().error(), std::nullopt);
    }

    void registration()
    {
        // The phone decides: 0999 is refused and 0912 gets its code. Any action other than
        // register_send_otp completes the registration as reza.
        m_site->on("POST", "/api/auth.php", [](const RecordedRequest &r) {
            if (r.queryValue(QStringLiteral("action")) == QLatin1String("register_send_otp"))
                return r.json().value("phone").toString() == QLatin1String("0912")
                    ? ScriptedReply::json({{"success", true}})
                    : ScriptedReply::json({{"success", false}, {"error", "Phone in use"}});
            return ScriptedReply::json(testJson("{'success': true, 'user': {'id': 30, 'username': 'reza'}}"));
        });
        // The user endpoint has nothing to give, so the name must come from the registration reply
        // itself.
        m_site->on("GET", "/api/user.php", ScriptedReply::json({}, 404));

        QVERIFY(!runSync(state().registerSendOtp(QStringLiteral("reza"), QStringLiteral("0999"), QStringLiteral("pw"), QString())));
        QCOMPARE(state().error(), std::optional<QString>(QStringLiteral("Phone in use")));
        // Repeats the step that has just failed, to see that a success clears the message it left.
        QVERIFY(runSync(state().registerSendOtp(QStringLiteral("reza"), QStringLiteral("0912"), QStringLiteral("pw"), QString())));
        QCOMPARE(state().error(), std::nullopt);
        // Sending the code signs nobody in; only registerComplete() does.
        QVERIFY(!state().signedIn());

        QVERIFY(runSync(state().registerComplete(QStringLiteral("0912"), QStringLiteral("12345"))));
        QCOMPARE(userName(), QStringLiteral("reza"));
        QCOMPARE(cachedName(), std::optional<QString>(QStringLiteral("reza")));
    }

    void applyUser()
    {
        // A refused sign-in leaves an error behind, which applyUser() then has to clear.
        mobile(QStringLiteral("login"), ScriptedReply::json({{"success", false}, {"error", "nope"}}, 401));
        QVERIFY(!runSync(state().login(QStringLiteral("x"), QStringLiteral("y"))));
        QSignalSpy changed(&state(), &AuthState::changed);

        runSync(state().applyUser(ZvUser(4, QStringLiteral("gol"), QStringLiteral("Gol"))));

        // One notification covers user, error and loading together, so a listener sees no state in
        // between.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(userName(), QStringLiteral("gol"));
        QCOMPARE(state().error(), std::nullopt);
        QVERIFY(!state().loading());
        QCOMPARE(cachedName(), std::optional<QString>(QStringLiteral("gol")));
    }

    // ---- sign-out ---------------------------------------------------------------------------------

    void logoutWithoutConnectionEndsTheSession()
    {
        // This reply carries an access token, unlike userReply(), so there is a credential that
        // the sign-out has to remove.
        mobile(QStringLiteral("login"),
               ScriptedReply::json(testJson("{'success': true, 'access_token': 'bearer-1', 'user': {'id': 5, 'username': 'sara'}}")));
        QVERIFY(runSync(state().login(QStringLiteral("sara"), QStringLiteral("pw"))));
        runSync(m_client->init());
        QNetworkCookie session("PHPSESSID", "abc");
        // Cookies are matched by host and path, not by port. If this one survived the sign-out, it
        // would go to the second service below as well, and the Cookie check at the end would find
        // it.
        session.setDomain(QStringLiteral("127.0.0.1"));
        session.setPath(QStringLiteral("/"));
        QVERIFY(m_client->cookieJar()->saveForSite({session}));
        // Makes sure there is a token to lose; otherwise the checks after the restart would prove
        // nothing.
        QVERIFY(m_client->accessToken());

        m_site.reset(); // the connection is gone
        QSignalSpy changed(&state(), &AuthState::changed);
        runSync(state().logout());

        QVERIFY(!state().signedIn());
        // The sign-out gives one notification although its request cannot reach anyone.
        QCOMPARE(changed.size(), 1);

        // The next start finds nothing to sign in with.
        m_state.reset();
        // State and client are gone before the environment restarts, so what the next start knows
        // can only come from storage.
        m_client.reset();
        m_env->restart();
        m_site = std::make_unique<FakeService>();
        // The new service has an address of its own, and the setting must point there before
        // makeState() builds the client.
        AppConfig::setSiteUrl(m_site->baseUrl());
        // The routes of init() belonged to the first service. This one scripts the older endpoint
        // alone, with a refusal.
        m_site->on("GET", "/api/auth.php", ScriptedReply::json({{"success", false}}, 401));
        makeState();
        runSync(state().bootstrap());
        QCOMPARE(m_client->accessToken(), std::nullopt);
        QVERIFY(runSync(m_client->cookiesForSite()).isEmpty());
        QCOMPARE(cachedName(), std::nullopt);
        QVERIFY(!state().signedIn());
        for (const RecordedRequest &r : m_site->requests()) {
            QCOMPARE(r.headerCount("Authorization"), 0);
            QCOMPARE(r.headerCount("Cookie"), 0);
        }
    }

    void logoutSendsTheTokenAndForgetsIt()
    {
        mobile(QStringLiteral("logout"), ScriptedReply::json({{"success", true}}));
        // Signs in without a login request, so no "m" from a login reply can replace the CSRF
        // token checked below.
        runSync(state().applyUser(ZvUser(4, QStringLiteral("gol"), QStringLiteral("Gol"))));

        QSignalSpy finished(&state(), &AuthState::logoutFinished);
        // Returns nothing to await, so the end is known from logoutFinished alone.
        state().startLogout();
        QTRY_COMPARE(finished.size(), 1);

        QVERIFY(!state().signedIn());
        QCOMPARE(cachedName(), std::nullopt);
        const QList<RecordedRequest> sent = m_site->requestsTo(QStringLiteral("/api/mobile.php"));
        QCOMPARE(sent.last().queryValue(QStringLiteral("action")), QStringLiteral("logout"));
        // "tok" comes from the bootstrap action scripted in init(): the client had to fetch it
        // before it sent the sign-out.
        QCOMPARE(sent.last().header("X-CSRF-Token"), QByteArray("tok"));
        // The CSRF token belongs to the session that has ended, so the next one must fetch its
        // own.
        QCOMPARE(state().authService().csrfToken(), std::nullopt);
    }

    // A sign-out the service fails ends the session here all the same and says so in the log, at a
    // level a normal run keeps quiet; no line logged on the way, the open trace's included, holds a
    // credential.
    void aFailedSignOutIsLoggedWithoutCredentials()
    {
        // Three odd strings that do not occur in ordinary log text, so a hit in the search below
        // can only be the credential itself.
        const QString csrf = QStringLiteral("csrf-5b1e9d");
        const QString bearer = QStringLiteral("bearer-77c2");
        const QString password = QStringLiteral("pw-3f1a0");
        mobile(QStringLiteral("bootstrap"), ScriptedReply::json({{"success", true}, {"csrf_token", csrf}}));
        mobile(QStringLiteral("login"),
               ScriptedReply::json({{"success", true}, {"access_token", bearer}, {"user", QJsonObject{{"id", 5}, {"username", "sara"}}}}));
        mobile(QStringLiteral("logout"), ScriptedReply::json({{"success", false}, {"error", "down"}}, 503));
        // The older endpoint fails in the same way, so neither road can confirm the sign-out.
        m_site->on("POST", "/api/auth.php", ScriptedReply::json({{"success", false}, {"error", "down"}}, 503));

        // Opened before the sign-in, with all zelvane categories switched on, so the lines of the
        // login that carries password and token are searched too.
        const LogCapture log(QStringLiteral("zelvane.*=true"));
        QVERIFY(runSync(state().login(QStringLiteral("sara"), password)));
        runSync(state().logout());
        QVERIFY(!state().signedIn());

        const QList<LogCapture::Line> said = log.linesOf("zelvane.session");
        QVERIFY(std::any_of(said.cbegin(), said.cend(), [](const LogCapture::Line &line) {
            // Level and text are both compared: the line must be information, not a warning, and
            // name the cause without quoting the request.
            return line.type == QtInfoMsg
                && line.text == QLatin1String("the service did not confirm the sign-out: "
                                              "NetworkError: bad response: server error 503");
        }));
        // Shows that the trace was really on; with no trace lines the search for credentials would
        // miss the most talkative category.
        QVERIFY(!log.linesOf("zelvane.trace").isEmpty());
        for (const QString &secret : {csrf, bearer, password})
            QVERIFY2(!log.mentions(secret), qPrintable(secret));

        // No rule is passed this time, so this capture stands for a normal run, in which another
        // failed sign-out must leave no line.
        const LogCapture quiet;
        runSync(state().logout());
        QVERIFY(quiet.lines().isEmpty());
    }

    // A full or read-only data folder: sign-in and the external sign-in still sign in, for the run,
    // with no error shown; the log says once that the session will not be kept, and the user kept by
    // an earlier run is still there on disk.
    void signsInForTheRunWhenNothingCanBeKept()
    {
        scriptSteps();
        // Stored while the folder can still be written. This is the entry that neither mina nor
        // gol may replace.
        cache().saveUserSession(ZvUser(5, QStringLiteral("sara"), QStringLiteral("Sara")));
        m_env->restart();
        {
            const LogCapture log;
            // Lasts until the end of the block, so the storage works again before the restart
            // below reads it. The log is declared earlier and so outlives it.
            const FullDisk full;
            QSignalSpy told(&state(), &AuthState::notKeptForNextStart);
            QVERIFY(runSync(run(&state(), Step::loginMina)));
            QCOMPARE(userName(), QStringLiteral("mina"));
            QCOMPARE(state().error(), std::nullopt);
            // A second step that cannot be kept. It must sign in like the first but add neither a
            // warning nor a notification.
            QVERIFY(runSync(run(&state(), Step::applyGol)));
            QCOMPARE(userName(), QStringLiteral("gol"));
            QCOMPARE(state().error(), std::nullopt);
            const QList<LogCapture::Line> said = log.linesOf("zelvane.session");
            QCOMPARE(std::count_if(said.cbegin(), said.cend(),
                                   [](const LogCapture::Line &line) { return line.type == QtWarningMsg; }),
                     1);
            // The user is told once, not at every step.
            QCOMPARE(told.count(), 1);
        }
        // The restart makes the check read what is on disk and not what the run still had in
        // memory.
        m_env->restart();
        QCOMPARE(cachedName(), std::optional<QString>(QStringLiteral("sara")));
    }

    // ---- overlapping steps ------------------------------------------------------------------------

    void olderAnswerLandsAfterNewerStep_data()
    {
        // In these rows the newer step decides, whatever the older one's late answer says. The
        // expected user and error are those left by the newer step alone.
        QTest::addColumn<Step>("older");
        QTest::addColumn<Step>("newer");
        QTest::addColumn<QString>("user"); // signed in and cached; "" for signed out
        QTest::addColumn<QString>("error");

        QTest::newRow("start-up user after sign-out") << Step::bootstrap << Step::logout << ""
                                                      << "";
        QTest::newRow("sign-in after sign-out") << Step::loginSara << Step::logout << ""
                                                << "";
        QTest::newRow("registration after sign-out") << Step::registerComplete << Step::logout << ""
                                                     << "";
        // The other way round: a late confirmation of the sign-out must not remove the user who
        // has signed in since.
        QTest::newRow("sign-out after sign-in") << Step::logout << Step::loginSara << "sara"
                                                << "";
        QTest::newRow("start-up user after sign-in") << Step::bootstrap << Step::loginMina << "mina"
                                                     << "";
        // The late answer is a success for sara, yet it is dropped, because the newer attempt has
        // already failed. Nobody is signed in and the newer attempt's message stays.
        QTest::newRow("sign-in after a failed sign-in")
            << Step::loginSara << Step::loginFails << ""
            << "Wrong password";
        QTest::newRow("failed sign-in after sign-in") << Step::loginFails << Step::loginMina << "mina"
                                                      << "";
        QTest::newRow("failed code after sign-in") << Step::sendOtpFails << Step::loginSara << "sara"
                                                   << "";
        QTest::newRow("sign-in after a user taken over") << Step::loginSara << Step::applyGol << "gol"
                                                         << "";
    }

    void olderAnswerLandsAfterNewerStep()
    {
        QFETCH(Step, older);
        QFETCH(Step, newer);
        QFETCH(QString, user);
        QFETCH(QString, error);
        scriptSteps();
        m_holdAction = actionOf(older);
        // One reply only. In the rows where both steps send `login`, the newer one must get
        // through while the older one waits.
        m_toHold = 1;

        QCoro::Task<bool> first = run(&state(), older);
        // Waits until the older request has reached the service. Started any sooner, the newer
        // step could send its login first and be held in its place.
        QTRY_COMPARE(m_site->heldRequests().size(), 1);
        // Runs the newer step to its end while the older one is still waiting for its reply.
        runSync(run(&state(), newer));
        QVERIFY(m_site->release());
        // A task can be awaited by one owner only and is not copyable, hence the move. It ends now
        // that its reply has been released.
        const bool olderAnswer = runSync(std::move(first));

        if (answersFlag(older))
            QVERIFY(!olderAnswer); // its caller must not act on a dropped answer
        QCOMPARE(userName(), user);
        // The cache must agree with the state: a dropped answer may not be stored either, or the
        // next start would bring its user back.
        QCOMPARE(cachedName().value_or(QString()), user);
        QCOMPARE(state().error().value_or(QString()), error);
        QVERIFY(!state().loading());
    }

    void newestStepOwnsLoadingAndError()
    {
        scriptSteps();
        m_holdAction = QStringLiteral("login");
        // Both logins are held, so the test chooses the order of the answers. Waiting for one held
        // request and then for two makes loginFails entry 0 and loginMina entry 1.
        m_toHold = 2;
        QCoro::Task<bool> older = run(&state(), Step::loginFails);
        QTRY_COMPARE(m_site->heldRequests().size(), 1);
        QCoro::Task<bool> newer = run(&state(), Step::loginMina);
        QTRY_COMPARE(m_site->heldRequests().size(), 2);

        // The older refusal lands first: the newer sign-in still runs and nothing has failed.
        QVERIFY(m_site->release(0));
        QVERIFY(!runSync(std::move(older)));
        // The refused step has ended, but loading belongs to the newest one. Clearing it here
        // would show a finished state in the middle of mina's sign-in.
        QVERIFY(state().loading());
        QCOMPARE(state().error(), std::nullopt);
        QVERIFY(!state().signedIn());

        // The first release took the older request out of the list, so index 0 now means mina's.
        QVERIFY(m_site->release(0));
        QVERIFY(runSync(std::move(newer)));
        QVERIFY(!state().loading());
        QCOMPARE(userName(), QStringLiteral("mina"));
        QCOMPARE(state().error(), std::nullopt);
    }

    // ---- QML and the root -------------------------------------------------------------------------

    void startLoginReportsToQml()
    {
        mobile(QStringLiteral("login"), ScriptedReply::json({{"success", false}, {"error", "Wrong password"}}, 401));
        QSignalSpy finished(&state(), &AuthState::loginFinished);
        state().startLogin(QStringLiteral("sara"), QStringLiteral("bad"));
        QTRY_COMPARE(finished.size(), 1);
        // The signal's first argument is the answer that login() would have returned.
        QCOMPARE(finished.first().first().toBool(), false);
        // Read by property name, the way QML reaches it, so a missing or renamed property fails
        // here too.
        QCOMPARE(state().property("error").toString(), QStringLiteral("Wrong password"));
        QCOMPARE(state().property("signedIn").toBool(), false);
    }

    void rootProvidesTheSessionFirst()
    {
        m_cache.reset(); // the root makes its own
        auto root = std::make_unique<ZelvaneApp>(nullptr);
        root->start(nullptr);
        AuthState *provided = Providers::get<AuthState>();
        QVERIFY(provided);
        // The root restores the session at once.
        QVERIFY(provided->loading());
        // The start-up request has to finish first, or its answer could still arrive among the
        // checks below.
        QTRY_VERIFY(!provided->loading());

        QQmlEngine engine;
        QQmlComponent probe(&engine);
        probe.setData("import QtQml\nimport Zelvane.Core\nQtObject { property var auth: AuthState\n"
                      " property bool signedIn: AuthState.signedIn\n property string name: AuthState.user.username }",
                      QUrl());
        // Declared after the engine, so that on an early return the object is destroyed before the
        // engine it belongs to.
        std::unique_ptr<QObject> seen(probe.create());
        QVERIFY2(seen, qPrintable(probe.errorString()));
        // QML's singleton and the provider must be the same object; with two of them the interface
        // would miss the sign-ins of the application.
        QCOMPARE(seen->property("auth").value<QObject *>(), provided);
        QCOMPARE(seen->property("signedIn").toBool(), false);

        runSync(provided->applyUser(ZvUser(4, QStringLiteral("gol"), QStringLiteral("Gol"))));
        // The probe is not touched in between: its bindings follow only because the state notifies
        // them of the change.
        QCOMPARE(seen->property("signedIn").toBool(), true);
        QCOMPARE(seen->property("name").toString(), QStringLiteral("gol"));
        seen.reset();
        // The heartbeats and the live check a sign-in sends end before the service goes.
        TestEnv::endRequests();
        // The root goes while the fake service of init() is still running; cleanup() takes that
        // down afterwards.
        root.reset();
        TestEnv::endRequests();
    }
};

// Starts an application with a GUI, unlike the guiless main of the dev service's test, since this
// one creates a QML engine and the application root. The .moc is included because a class with
// Q_OBJECT is defined in this source file.
QTEST_MAIN(TestAuthState)
#include "tst_authstate.moc"
