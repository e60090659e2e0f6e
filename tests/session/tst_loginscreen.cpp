#include "core/net/apiclient.h"
#include "design/s.h"
#include "session/ui/loginscreenmodel.h"
#include "session/authservice.h"
#include "session/authstate.h"
#include "support/fakeservice.h"
#include "support/testenv.h"

#include <QSignalSpy>
#include <QtTest>

class TestLoginScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeService> m_site;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ApiClient> m_client;
    std::unique_ptr<AuthState> m_auth;
    LoginScreenModel *m_model = nullptr;

private Q_SLOTS:
    void init()
    {
        m_site = std::make_unique<FakeService>();
        m_env = std::make_unique<TestEnv>(m_site->baseUrl());
        m_site->on("*", "/api/mobile.php", [](const RecordedRequest &r) {
            if (r.queryValue(QStringLiteral("action")) == QLatin1String("bootstrap"))
                return ScriptedReply::json({{"success", true}, {"csrf_token", "tok"}});
            if (r.queryValue(QStringLiteral("action")) == QLatin1String("login"))
                return r.json().value("password").toString() == QLatin1String("secret")
                    ? ScriptedReply::json({{"success", true}, {"csrf_token", "m"},
                                           {"user", QJsonObject{{"id", 5}, {"username", "sara"}}}})
                    : ScriptedReply::json({{"success", false}, {"error", "Wrong password"}}, 401);
            return ScriptedReply::json({{"success", false}, {"error", "Unknown action"}}, 400);
        });
        m_site->on("POST", "/api/auth.php", [](const RecordedRequest &r) {
            if (r.queryValue(QStringLiteral("action")) == QLatin1String("register_send_otp"))
                return ScriptedReply::json({{"success", true}});
            return ScriptedReply::json({{"success", true}, {"user", QJsonObject{{"id", 30}, {"username", "reza"}}}});
        });
        m_site->on("GET", "/api/user.php", ScriptedReply::json({}, 404));
        m_site->on("GET", "/browse", ScriptedReply::text("<script>csrfToken: \"page-token\"</script>", 200, "text/html"));
        m_client = std::make_unique<ApiClient>();
        m_auth = std::make_unique<AuthState>(std::make_unique<AuthService>(*m_client));
        runSync(m_auth->bootstrap());
        m_model = new LoginScreenModel(this);
        m_model->setAuth(m_auth.get());
    }

    void cleanup()
    {
        delete m_model;
        m_auth.reset();
        m_client.reset();
        m_env.reset();
        m_site.reset();
    }

    void registrationChecks_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        const QString ok = QStringLiteral("09121234567");
        QTest::newRow("two letters inside spaces") << "  ab  " << ok << "secret" << "secret" << S::registerUsernameInvalid();
        QTest::newRow("three letters inside spaces") << "  abc  " << ok << "secret" << "secret" << QString();
        QTest::newRow("number in groups") << "reza" << "0912 123 4567" << "secret" << "secret" << QString();
        QTest::newRow("international form") << "reza" << "+989121234567" << "secret" << "secret" << S::registerPhoneInvalid();
        QTest::newRow("without the leading 0") << "reza" << "9121234567" << "secret" << "secret" << S::registerPhoneInvalid();
        QTest::newRow("ten digits") << "reza" << "0912123456" << "secret" << "secret" << S::registerPhoneInvalid();
        QTest::newRow("short password before mismatch") << "reza" << ok << "12345" << "other" << S::registerPasswordShort();
        QTest::newRow("six characters, other confirmation") << "reza" << ok << "123456" << "123457" << S::passwordsMismatch();
    }

    void registrationChecks()
    {
        QFETCH(QString, username);
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QCOMPARE(LoginScreenModel::checkRegistration(username, phone, password, confirmation), message);
    }

    void signIn()
    {
        QSignalSpy done(m_model, &LoginScreenModel::done);
        m_model->submitLogin(QStringLiteral("  sara "), QStringLiteral("bad"));
        QVERIFY(QTest::qWaitFor([&] { return !m_model->busy(); }));
        QCOMPARE(m_model->message(), QStringLiteral("Wrong password"));
        QCOMPARE(done.count(), 0);
        // The failure stays visible on the other segment until the next request.
        m_model->switchTab(LoginScreenModel::Tab::Register);
        QCOMPARE(m_model->message(), QStringLiteral("Wrong password"));
        m_model->switchTab(LoginScreenModel::Tab::Login);

        m_model->submitLogin(QStringLiteral("  sara "), QStringLiteral("secret"));
        QVERIFY(done.wait());
        QCOMPARE(done.at(0).at(0).toString(), S::signedInAs(QStringLiteral("sara")));
        const auto sent = m_site->requestsTo(QStringLiteral("/api/mobile.php")).last().json();
        QCOMPARE(sent.value("username").toString(), QStringLiteral("sara"));
    }

    void registration()
    {
        QSignalSpy done(m_model, &LoginScreenModel::done);
        const auto sends = [&] { return m_site->requestsTo(QStringLiteral("/api/auth.php")).size(); };
        const qsizetype before = sends();
        m_model->switchTab(LoginScreenModel::Tab::Register);
        m_model->submitRegisterStep1(QStringLiteral("ab"), QStringLiteral("09121234567"), QString(), QStringLiteral("secret"),
                                     QStringLiteral("secret"));
        QCOMPARE(m_model->message(), S::registerUsernameInvalid());
        QCOMPARE(sends(), before);

        QSignalSpy codeSent(m_model, &LoginScreenModel::codeSent);
        m_model->submitRegisterStep1(QStringLiteral(" reza "), QStringLiteral(" 0912 123 4567 "), QStringLiteral(" r@x.ir "),
                                     QStringLiteral("secret"), QStringLiteral("secret"));
        QVERIFY(codeSent.wait());
        QCOMPARE(m_model->step(), 2);
        const auto first = m_site->requestsTo(QStringLiteral("/api/auth.php")).last().json();
        QCOMPARE(first.value("username").toString(), QStringLiteral("reza"));
        QCOMPARE(first.value("phone").toString(), QStringLiteral("0912 123 4567"));
        QCOMPARE(first.value("email").toString(), QStringLiteral("r@x.ir"));

        m_model->submitRegisterStep2(QStringLiteral("12345"));
        QCOMPARE(m_model->message(), S::registerOtpInvalid());
        QCOMPARE(sends(), before + 1);

        m_model->submitRegisterStep2(QStringLiteral("123456"));
        QVERIFY(done.wait());
        QCOMPARE(done.at(0).at(0).toString(), S::registerSuccess());
        QCOMPARE(m_site->requestsTo(QStringLiteral("/api/auth.php")).last().json().value("code").toString(),
                 QStringLiteral("123456"));
        QVERIFY(m_auth->signedIn());

        // Switching segments lands on step 1.
        m_model->switchTab(LoginScreenModel::Tab::Login);
        m_model->switchTab(LoginScreenModel::Tab::Register);
        QCOMPARE(m_model->step(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLoginScreen)
#include "tst_loginscreen.moc"
