/*
 * Drives the login screen's model from its submit calls to the requests a scripted service
 * receives, and back to the message, step and signals the model exposes. init() builds service,
 * environment, client, auth state and model in that order, each resting on the one before, and
 * finishes the auth bootstrap before the model gets its auth state. The route handlers read m_hold
 * and m_refusal when a request arrives, so a test sets them before it submits. Tests of a step
 * under way set m_hold, wait for replyHeld, act on the busy model and then call release(). The
 * registration checks and the failure wording are also tested as plain functions, without a
 * request.
 */
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/settings/localestate.h"
#include "core/text/s.h"
#include "shell/ui/zelvaneapp.h"
#include "session/ui/loginscreenmodel.h"
#include "session/ui/signinfailuretext.h"
#include "session/authservice.h"
#include "session/authstate.h"
#include "support/fakeservice.h"
#include "support/testenv.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// Qt Test runs init() before and cleanup() after each test function, and for the data-driven ones
// around each row, so no row sees another row's requests or sign-in.
class TestLoginScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeService> m_site;
    // Built from the service's base URL, so the service has to exist first.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ApiClient> m_client;
    std::unique_ptr<AuthState> m_auth;
    // Parented to the test object and also deleted by cleanup(). Deleting a child QObject removes
    // it from its parent, so it is not deleted a second time when the test object goes.
    LoginScreenModel *m_model = nullptr;
    // Whether the sign-in and registration replies wait for the test to release them.
    bool m_hold = false;
    // What a refused sign-in says, and what the service calls a refused code.
    QString m_refusal = QStringLiteral("Wrong password");

    // Decides when the handler runs, not when the route is registered: turning m_hold on in the
    // middle of a test holds only the replies to requests that arrive afterwards.
    ScriptedReply step(ScriptedReply reply) const { return m_hold ? ScriptedReply::held(reply) : reply; }

    // Counts by the query's action alone, whatever the path, over everything the service recorded
    // since init(). Requests of other steps therefore do not disturb the count.
    qsizetype sent(const QString &action) const
    {
        qsizetype n = 0;
        for (const RecordedRequest &r : m_site->requests())
            n += r.queryValue(QStringLiteral("action")) == action ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void init()
    {
        // One test object serves all the tests, so a hold or a refusal text left by the previous
        // one would otherwise change this one's answers.
        m_hold = false;
        m_refusal = QStringLiteral("Wrong password");
        m_site = std::make_unique<FakeService>();
        m_env = std::make_unique<TestEnv>(m_site->baseUrl());
        m_site->on("*", "/api/mobile.php", [this](const RecordedRequest &r) {
            if (r.queryValue(QStringLiteral("action")) == QLatin1String("bootstrap"))
                return ScriptedReply::json({{"success", true}, {"csrf_token", "tok"}});
            // Only the password decides: "secret" signs in as sara with id 5 whatever username was
            // sent, and anything else is a 401 with the current m_refusal. Both answers go through
            // step(), so a success and a failure can each be held.
            if (r.queryValue(QStringLiteral("action")) == QLatin1String("login"))
                return step(r.json().value("password").toString() == QLatin1String("secret")
                                ? ScriptedReply::json({{"success", true}, {"csrf_token", "m"}, {"user", QJsonObject{{"id", 5}, {"username", "sara"}}}})
                                : ScriptedReply::json({{"success", false}, {"error", m_refusal}}, 401));
            return ScriptedReply::json({{"success", false}, {"error", "Unknown action"}}, 400);
        });
        // The code is used once: the account it made is there, a second use is refused.
        m_site->on("POST", "/api/auth.php", [this](const RecordedRequest &r) {
            if (r.queryValue(QStringLiteral("action")) == QLatin1String("register_send_otp"))
                return step(ScriptedReply::json({{"success", true}}));
            // The limit is 1 because the request being answered is in the count as well: the first
            // completion sees 1 and passes, the second sees 2 and gets the 400. This refusal does
            // not go through step(), so it is answered at once even while m_hold is set.
            if (sent(QStringLiteral("register_complete")) > 1)
                return ScriptedReply::json({{"success", false}, {"error", "Invalid code"}}, 400);
            return step(ScriptedReply::json({{"success", true}, {"user", QJsonObject{{"id", 30}, {"username", "reza"}}}}));
        });
        m_site->on("GET", "/api/user.php", ScriptedReply::json({}, 404));
        // A page with a token in its script, the HTML counterpart of the csrf_token in the
        // bootstrap reply.
        m_site->on("GET", "/browse", ScriptedReply::text("<script>csrfToken: \"page-token\"</script>", 200, "text/html"));
        m_client = std::make_unique<ApiClient>();
        m_auth = std::make_unique<AuthState>(std::make_unique<AuthService>(*m_client));
        // Run to its end here, so that no bootstrap request is still under way when a test starts
        // to count or hold requests. The requests it made stay in the service's record, which is
        // why tests count by action or against a starting value.
        runSync(m_auth->bootstrap());
        m_model = new LoginScreenModel(this);
        // The model gets a plain pointer and m_auth keeps the ownership, so the auth state has to
        // outlive the model.
        m_model->setAuth(m_auth.get());
    }

    void cleanup()
    {
        // The reverse of init(): the model goes before the auth state it points to, the auth state
        // before the client its service was built on, and the service last.
        delete m_model;
        m_auth.reset();
        m_client.reset();
        m_env.reset();
        m_site.reset();
    }

    // An empty message means the input is accepted. Each refused row expects exactly one sentence,
    // which also fixes the order of the checks where two of them would fail.
    void registrationChecks_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        const QString ok = QStringLiteral("09121234567");
        // Six characters as typed but two once trimmed, so the length must be taken after
        // trimming; counted raw, this row would pass.
        QTest::newRow("two letters inside spaces") << "  ab  " << ok << "secret"
                                                   << "secret" << S::registerUsernameInvalid();
        QTest::newRow("three letters inside spaces") << "  abc  " << ok << "secret"
                                                     << "secret" << QString();
        // The spaces inside the number are ignored by the check: what remains is 09121234567,
        // eleven digits with the leading 0.
        QTest::newRow("number in groups") << "reza"
                                          << "0912 123 4567"
                                          << "secret"
                                          << "secret" << QString();
        // The same subscriber number as the accepted one, but the +98 form is refused rather than
        // converted.
        QTest::newRow("international form") << "reza"
                                            << "+989121234567"
                                            << "secret"
                                            << "secret" << S::registerPhoneInvalid();
        QTest::newRow("without the leading 0") << "reza"
                                               << "9121234567"
                                               << "secret"
                                               << "secret" << S::registerPhoneInvalid();
        // Starts with 09 as it should and is one digit short, so here the length alone is what
        // fails.
        QTest::newRow("ten digits") << "reza"
                                    << "0912123456"
                                    << "secret"
                                    << "secret" << S::registerPhoneInvalid();
        // Both rules are broken: five characters, and a confirmation that differs. The length is
        // the one reported.
        QTest::newRow("short password before mismatch") << "reza" << ok << "12345"
                                                        << "other" << S::registerPasswordShort();
        // Six characters are just enough, so the check goes on to compare the two and finds the
        // last character different.
        QTest::newRow("six characters, other confirmation") << "reza" << ok << "123456"
                                                            << "123457" << S::passwordsMismatch();
    }

    void registrationChecks()
    {
        QFETCH(QString, username);
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        // A static function, so these rows need neither the model's state nor an answer from the
        // service.
        QCOMPARE(LoginScreenModel::checkRegistration(username, phone, password, confirmation), message);
    }

    // A refused sign-in first, then an accepted one on the same model, which shows that a failure
    // does not block the next try.
    void signIn()
    {
        QSignalSpy done(m_model, &LoginScreenModel::done);
        m_model->submitLogin(QStringLiteral("  sara "), QStringLiteral("bad"));
        // Waits for busy() to fall rather than for done, because a refused sign-in never emits
        // done.
        QVERIFY(QTest::qWaitFor([&] { return !m_model->busy(); }));
        QCOMPARE(m_model->message(), QStringLiteral("Wrong password"));
        QCOMPARE(done.count(), 0);
        // The failure belongs to its form: the other segment starts clean, and so does the way back.
        m_model->switchTab(LoginScreenModel::Tab::Register);
        QCOMPARE(m_model->message(), QString());
        m_model->switchTab(LoginScreenModel::Tab::Login);
        QCOMPARE(m_model->message(), QString());

        m_model->submitLogin(QStringLiteral("  sara "), QStringLiteral("secret"));
        QVERIFY(done.wait());
        // The signal's first argument is the finished sentence for the user, not the bare name.
        QCOMPARE(done.at(0).at(0).toString(), S::signedInAs(QStringLiteral("sara")));
        // Takes the newest request to this path, which must be the accepted sign-in. The name was
        // typed as "  sara " and has to arrive trimmed.
        const auto sent = m_site->requestsTo(QStringLiteral("/api/mobile.php")).last().json();
        QCOMPARE(sent.value("username").toString(), QStringLiteral("sara"));
    }

    // Walks through both registration steps, with an input refused locally before each accepted
    // one. Comparing the number of requests shows that the refused inputs never left the app.
    void registration()
    {
        QSignalSpy done(m_model, &LoginScreenModel::done);
        const auto sends = [&] { return m_site->requestsTo(QStringLiteral("/api/auth.php")).size(); };
        // A starting value rather than zero, so that requests made to this path during init()
        // would not count.
        const qsizetype before = sends();
        m_model->switchTab(LoginScreenModel::Tab::Register);
        // Two letters are too few. The message is there as soon as the call returns, with no wait,
        // since the check runs before anything is sent.
        m_model->submitRegisterStep1(QStringLiteral("ab"), QStringLiteral("09121234567"), QString(), QStringLiteral("secret"),
                                     QStringLiteral("secret"));
        QCOMPARE(m_model->message(), S::registerUsernameInvalid());
        QCOMPARE(sends(), before);

        QSignalSpy codeSent(m_model, &LoginScreenModel::codeSent);
        // All three fields carry outer spaces, and the phone has inner ones too. Only the outer
        // ones are dropped from what is sent: the check accepts the grouped number, and the
        // service receives "0912 123 4567" with its groups.
        m_model->submitRegisterStep1(QStringLiteral(" reza "), QStringLiteral(" 0912 123 4567 "), QStringLiteral(" r@x.ir "),
                                     QStringLiteral("secret"), QStringLiteral("secret"));
        QVERIFY(codeSent.wait());
        QCOMPARE(m_model->step(), 2);
        const auto first = m_site->requestsTo(QStringLiteral("/api/auth.php")).last().json();
        QCOMPARE(first.value("username").toString(), QStringLiteral("reza"));
        QCOMPARE(first.value("phone").toString(), QStringLiteral("0912 123 4567"));
        QCOMPARE(first.value("email").toString(), QStringLiteral("r@x.ir"));

        // Five digits are refused locally. The count stays at before + 1, the one request being
        // that for the code.
        m_model->submitRegisterStep2(QStringLiteral("12345"));
        QCOMPARE(m_model->message(), S::registerOtpInvalid());
        QCOMPARE(sends(), before + 1);

        m_model->submitRegisterStep2(QStringLiteral("123456"));
        QVERIFY(done.wait());
        QCOMPARE(done.at(0).at(0).toString(), S::registerSuccess());
        QCOMPARE(m_site->requestsTo(QStringLiteral("/api/auth.php")).last().json().value("code").toString(),
                 QStringLiteral("123456"));
        // Completing the registration signs the new user in; no separate login follows.
        QVERIFY(m_auth->signedIn());

        // Switching segments lands on step 1.
        m_model->switchTab(LoginScreenModel::Tab::Login);
        m_model->switchTab(LoginScreenModel::Tab::Register);
        QCOMPARE(m_model->step(), 1);
    }

    // The expected texts are fetched with an explicit language flag, true for Persian, so they do
    // not depend on the language set while the table is built.
    void failuresAreSaidInTheAppsLanguage_data()
    {
        QTest::addColumn<bool>("persian");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("refusal"); // what the service says
        QTest::addColumn<QString>("shown");
        const QString persianRefusal = QStringLiteral("رمز عبور اشتباه است");
        // A refusal the app knows reads as its own sentence in the app's language; any other reason as
        // the service wrote it, whatever its script.
        QTest::newRow("known refusal, en") << false << false << "Invalid username or password"
                                           << S::text(S::Text::wrongCredentials, false);
        QTest::newRow("known refusal, fa") << true << false << "Invalid username or password"
                                           << S::text(S::Text::wrongCredentials, true);
        // With the app in Persian an unknown reason stays in English: there is no sentence of the
        // app's own to put in its place.
        QTest::newRow("other reason in English, fa") << true << false << "Account is suspended"
                                                     << "Account is suspended";
        QTest::newRow("other reason in Persian, fa") << true << false << persianRefusal << persianRefusal;
        QTest::newRow("other reason in Persian, en") << false << false << persianRefusal << persianRefusal;
        // No page of the site answers, so no security token: the connection is what failed.
        QTest::newRow("offline, en") << false << true << "" << S::text(S::Text::noInternet, false);
        // The refusal is empty in the offline rows because no service is left to say it.
        QTest::newRow("offline, fa") << true << true << "" << S::text(S::Text::noInternet, true);
    }

    void failuresAreSaidInTheAppsLanguage()
    {
        QFETCH(bool, persian);
        QFETCH(bool, offline);
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        // Gives the locale state a root to live in, since the model's messages follow the app's
        // current language.
        ZelvaneApp root(nullptr);
        auto *locale = new LocaleState(nullptr);
        root.provide(locale);
        locale->setPersianNow(persian);
        // Declared after root, so it runs before root is destroyed, and also when a failing check
        // returns early. Without it a Persian row would leave its language to the tests that
        // follow.
        const auto english = qScopeGuard([locale] { locale->setPersianNow(false); });
        m_refusal = refusal;
        // Destroying the service leaves nothing listening at the address the client was set up
        // with. cleanup() resets the same pointer again, which does nothing on an empty one.
        if (offline)
            m_site.reset();

        m_model->submitLogin(QStringLiteral("sara"), QStringLiteral("bad"));
        QVERIFY(QTest::qWaitFor([&] { return !m_model->busy(); }));
        QCOMPARE(m_model->message(), shown);
        // A switch of the language says it again in the other.
        if (offline) {
            // Nothing is submitted again: the message has to be worked out anew from the kept
            // failure, so a model that stored the finished sentence would still show the old
            // language here.
            locale->setPersianNow(!persian);
            QCOMPARE(m_model->message(), S::text(S::Text::noInternet, !persian));
        }
    }

    // The words of each kind of failure, in Persian: the network's sentence only when no page of the
    // site answered; a security token the site's pages did not hold is the service's own reason.
    void failureTextRules_data()
    {
        QTest::addColumn<ZvError>("failure");
        QTest::addColumn<QString>("shown");
        // What the service itself says passes through unchanged, even though Persian is asked for.
        QTest::newRow("taken name") << ZvError::api(QStringLiteral("Username is taken"), 409) << "Username is taken";
        QTest::newRow("wrong code") << ZvError::api(QStringLiteral("Invalid code"), 400) << "Invalid code";
        QTest::newRow("no token, the site answered") << ZvError::api(QStringLiteral("Could not obtain security token"))
                                                     << "Could not obtain security token";
        ApiException unreachable(QStringLiteral("Could not obtain security token"));
        // The text is the same as in the row above and only this mark differs, so the choice
        // between the two sentences cannot rest on the wording.
        unreachable.markOffline();
        QTest::newRow("no token, no page answered") << ZvError::fromApiException(unreachable)
                                                    << S::text(S::Text::noInternet, true);
        // The technical detail, "Connection refused", is not shown; the kind of the error picks
        // the sentence.
        QTest::newRow("connection refused") << ZvError::network(ZvError::Kind::ConnectionError, "Connection refused")
                                            << S::text(S::Text::noInternet, true);
        // The service was reached but answered with a 502, so the user reads that the server is
        // unavailable, not that the internet is.
        QTest::newRow("server error") << ZvError::network(ZvError::Kind::BadResponse, "Bad gateway", 502)
                                      << S::text(S::Text::serverUnavailable, true);
    }

    void failureTextRules()
    {
        QFETCH(ZvError, failure);
        QFETCH(QString, shown);
        // The second argument asks for Persian, matching the expected texts built with true.
        QCOMPARE(signInFailureText(failure, true), shown);
    }

    void aStepUnderWaySendsNothingMore_data()
    {
        QTest::addColumn<QString>("action");
        // The value is the action as it appears in the request's query, so the same string picks
        // the step to submit and counts its requests.
        QTest::newRow("sign-in") << "login";
        QTest::newRow("registration code request") << "register_send_otp";
        QTest::newRow("registration code") << "register_complete";
    }

    // A second submit (a second Enter) while the step runs is not a second request; the step ends as
    // the first answer says.
    void aStepUnderWaySendsNothingMore()
    {
        QFETCH(QString, action);
        QSignalSpy done(m_model, &LoginScreenModel::done);
        QSignalSpy codeSent(m_model, &LoginScreenModel::codeSent);
        // Submits the same valid input each time, so the second call can be stopped only by the
        // step already running and not by a failed check.
        const auto submit = [&] {
            if (action == QLatin1String("login")) {
                m_model->submitLogin(QStringLiteral("sara"), QStringLiteral("secret"));
            } else if (action == QLatin1String("register_send_otp")) {
                m_model->submitRegisterStep1(QStringLiteral("reza"), QStringLiteral("09121234567"), QString(),
                                             QStringLiteral("secret"), QStringLiteral("secret"));
            } else {
                m_model->submitRegisterStep2(QStringLiteral("123456"));
            }
        };
        // The code can be submitted only from step 2, so the first step is completed here while
        // replies are not held.
        if (action == QLatin1String("register_complete")) {
            m_model->switchTab(LoginScreenModel::Tab::Register);
            m_model->submitRegisterStep1(QStringLiteral("reza"), QStringLiteral("09121234567"), QString(),
                                         QStringLiteral("secret"), QStringLiteral("secret"));
            QVERIFY(codeSent.wait());
            codeSent.clear();
        }
        // Set after the preparation above, which would otherwise wait for a release that never
        // comes.
        m_hold = true;
        // Created before the submit so the signal cannot be missed. Once it fires, the request has
        // reached the service and the model is still waiting for its answer.
        QSignalSpy held(m_site.get(), &FakeService::replyHeld);
        submit();
        QVERIFY(held.wait());
        QVERIFY(m_model->busy());
        submit();
        QVERIFY(m_site->release());
        QVERIFY(QTest::qWaitFor([&] { return !m_model->busy(); }));
        // Anything a second submit had sent would have reached the service by now.
        QVERIFY(m_site->heldRequests().isEmpty());
        QCOMPARE(sent(action), 1);
        // For the registration code a duplicate would be answered "Invalid code" at once, and that
        // text would show up here.
        QCOMPARE(m_model->message(), QString());
        if (action == QLatin1String("register_send_otp")) {
            QCOMPARE(codeSent.count(), 1);
            QCOMPARE(m_model->step(), 2);
        } else {
            QCOMPARE(done.count(), 1);
            QVERIFY(m_auth->signedIn());
        }
    }

    // After a password reset the failed sign-in's message goes, and so does one that lands later.
    void aResetForgetsTheFailedSignIn()
    {
        m_model->submitLogin(QStringLiteral("sara"), QStringLiteral("bad"));
        // Waits out a complete failed sign-in, so the first half forgets a message that is already
        // on the screen.
        QVERIFY(QTest::qWaitFor([&] { return !m_model->busy(); }));
        QVERIFY(!m_model->message().isEmpty());
        m_model->forgetFailure();
        QCOMPARE(m_model->message(), QString());
        QCOMPARE(m_model->tab(), LoginScreenModel::Tab::Login);

        m_hold = true;
        QSignalSpy held(m_site.get(), &FakeService::replyHeld);
        m_model->submitLogin(QStringLiteral("sara"), QStringLiteral("bad"));
        QVERIFY(held.wait());
        // Called while the refusal is still held, so there is no message to clear yet. The model
        // must remember that this sign-in was forgotten and drop its failure when it lands.
        m_model->forgetFailure();
        QVERIFY(m_site->release());
        QVERIFY(QTest::qWaitFor([&] { return !m_model->busy(); }));
        QCOMPARE(m_model->message(), QString());
    }

    // A failure that lands after the user went to the other segment is not shown there.
    void aFailureOfTheFormLeftIsNotShown()
    {
        m_hold = true;
        QSignalSpy held(m_site.get(), &FakeService::replyHeld);
        m_model->submitLogin(QStringLiteral("sara"), QStringLiteral("bad"));
        QVERIFY(held.wait());
        // The switch happens between the request and its answer. The refusal belongs to the login
        // form, so after the release the registration form must still be without a message.
        m_model->switchTab(LoginScreenModel::Tab::Register);
        QVERIFY(m_site->release());
        QVERIFY(QTest::qWaitFor([&] { return !m_model->busy(); }));
        QCOMPARE(m_model->message(), QString());
    }
};

// Runs with a QCoreApplication, enough for the event loop that the network and the signal spies
// need. The moc include follows because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLoginScreen)
#include "tst_loginscreen.moc"
