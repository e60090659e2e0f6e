/*
 * Tests the three steps of a password reset, phone, code and new password, by submitting to the
 * model and reading what the scripted service recorded. The service picks its answer by the action
 * in the query and returns the current m_smsReply, m_verifyReply or m_resetReply, so a test
 * changes an answer by assigning the member before it submits that step. settle() then waits until
 * the model is no longer busy. Each test makes its own model, which ends with the test function
 * and so before cleanup() destroys the service object it uses.
 */
#include "core/net/apiclient.h"
#include "session/authservice.h"
#include "session/ui/passwordresetmodel.h"
#include "support/fakeservice.h"
#include "support/testenv.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// The reset sheet's steps against a scripted site: what each step sends, how it moves on, and what a
// failure or a closed sheet leaves.
class TestPasswordReset : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_site;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ApiClient> m_client;
    std::unique_ptr<AuthService> m_auth;
    // The spaces around the token are there on purpose: the last step must send it trimmed, as
    // "reset-1".
    ScriptedReply m_verifyReply = ScriptedReply::json({{"success", true}, {"token", " reset-1 "}});
    ScriptedReply m_resetReply = ScriptedReply::json({{"success", true}});
    ScriptedReply m_smsReply = ScriptedReply::json({{"success", true}});

    // The model gets a function that returns the auth service rather than the service itself, so
    // m_auth is looked up when the function is called.
    std::unique_ptr<PasswordResetModel> model()
    {
        return std::make_unique<PasswordResetModel>([this] { return m_auth.get(); });
    }
    // Keeps the order in which the requests arrived, so last() is the newest try of that step and
    // at(0) the first.
    QList<RecordedRequest> calls(const QString &action) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &r : m_site->requests())
            if (r.path == QLatin1String("/api/password-reset.php") && r.queryValue("action") == action)
                found << r;
        return found;
    }
    // Runs a step to its end.
    void settle(PasswordResetModel &m)
    {
        QTRY_VERIFY(!m.busy());
    }

private Q_SLOTS:
    void init()
    {
        m_site = std::make_unique<FakeService>();
        m_env = std::make_unique<TestEnv>(m_site->baseUrl());
        m_site->on("*", "/api/mobile.php", ScriptedReply::json({{"success", true}, {"csrf_token", "tok"}}));
        // The page for the reset carries its own token in a script, beside the one that the mobile
        // endpoint returns.
        m_site->on("GET", "/forgot-password", ScriptedReply::text("<script>csrfToken: \"page-token\"</script>", 200, "text/html"));
        m_site->on("POST", "/api/password-reset.php", [this](const RecordedRequest &r) {
            const QString action = r.queryValue("action");
            if (action == QLatin1String("sms_request"))
                return m_smsReply;
            if (action == QLatin1String("sms_verify"))
                return m_verifyReply;
            // Whatever is not one of the two SMS actions is answered as the final reset.
            return m_resetReply;
        });
        m_client = std::make_unique<ApiClient>();
        m_auth = std::make_unique<AuthService>(*m_client);
        // The initial values again: a test may have replaced them, and the test object is the same
        // for all tests.
        m_verifyReply = ScriptedReply::json({{"success", true}, {"token", " reset-1 "}});
        m_resetReply = ScriptedReply::json({{"success", true}});
        m_smsReply = ScriptedReply::json({{"success", true}});
    }
    void cleanup()
    {
        // The auth service was built on the client, so it goes first; the fake site goes last,
        // after the environment made from its address.
        m_auth.reset();
        m_client.reset();
        m_env.reset();
        m_site.reset();
    }

    void threeStepsSendWhatWasTyped()
    {
        auto m = model();
        QSignalSpy sent(m.get(), &PasswordResetModel::codeSent);
        QSignalSpy done(m.get(), &PasswordResetModel::done);
        QCOMPARE(m->step(), 1);

        m->submitPhone("  09120000002 ");
        // Busy as soon as the call returns, before the event loop has run. This is what lets
        // settle() wait for the end of the step instead of passing before it starts.
        QVERIFY(m->busy());
        settle(*m);
        QCOMPARE(m->step(), 2);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(calls("sms_request").last().json().value("phone").toString(), QStringLiteral("09120000002"));

        // Persian digits are the same code.
        m->submitCode(" 09120000002", QStringLiteral(" ۱۲۳۴۵۶ "));
        settle(*m);
        QCOMPARE(m->step(), 3);
        QVERIFY(m->hasToken());
        const QJsonObject verify = calls("sms_verify").last().json();
        QCOMPARE(verify.value("code").toString(), QStringLiteral("123456"));
        QCOMPARE(verify.value("phone").toString(), QStringLiteral("09120000002"));

        // The password goes exactly as typed, with the trimmed token.
        m->submitPassword(" new pass ");
        settle(*m);
        QCOMPARE(done.count(), 1);
        const QJsonObject reset = calls("reset").last().json();
        QCOMPARE(reset.value("password").toString(), QStringLiteral(" new pass "));
        // The model is given the password once and fills both fields of the request with it.
        QCOMPARE(reset.value("confirm_password").toString(), QStringLiteral(" new pass "));
        QCOMPARE(reset.value("token").toString(), QStringLiteral("reset-1"));
        QCOMPARE(m->error(), QString());
    }

    void digits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("read");
        QTest::newRow("latin") << "123456"
                               << "123456";
        // The result stays text, so the leading zero survives; read as a number the code would
        // become 98765.
        QTest::newRow("persian") << QStringLiteral("۰۹۸۷۶۵") << "098765";
        // These are other characters than the Persian digits: Unicode has the Arabic-Indic ones
        // from U+0660 and the Persian ones from U+06F0, and both ranges have to be mapped.
        QTest::newRow("arabic-indic") << QStringLiteral("١٢٣") << "123";
        // Only digits change. The letter and the space stay in their places, so trimming is left
        // to the caller.
        QTest::newRow("mixed, other characters kept") << QStringLiteral("1۲a ٣") << "12a 3";
    }
    void digits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, read);
        QCOMPARE(PasswordResetModel::latinDigits(typed), read);
    }

    // A failure stays on its step with the message; the next press clears it before its request.
    void failuresStayOnTheStep()
    {
        auto m = model();
        m->submitPhone("0912");
        settle(*m);
        // No error status is given here, so the body's success: false alone has to make this a
        // failure.
        m_verifyReply = ScriptedReply::json({{"success", false}, {"error", "Invalid code"}});
        m->submitCode("0912", "000000");
        settle(*m);
        QCOMPARE(m->step(), 2);
        QCOMPARE(m->error(), QStringLiteral("Invalid code"));

        // Held so that the time between the press and the answer can be looked at: the old error
        // must be gone while the request is still running.
        m_verifyReply = ScriptedReply::held(ScriptedReply::json({{"success", true}, {"token", "t2"}}));
        m->submitCode("0912", "123456");
        QVERIFY(m->busy());
        QCOMPARE(m->error(), QString());
        // release() needs a request that has arrived, and busy() says only that the model has
        // started one.
        QTRY_VERIFY(!m_site->heldRequests().isEmpty());
        QVERIFY(m_site->release());
        settle(*m);
        QCOMPARE(m->step(), 3);
    }

    // A reset the service refuses (a short password) can be tried again with the same token.
    void resetIsRetriedWithTheSameToken()
    {
        auto m = model();
        QSignalSpy done(m.get(), &PasswordResetModel::done);
        m->submitPhone("0912");
        settle(*m);
        m->submitCode("0912", "123456");
        settle(*m);
        m_resetReply = ScriptedReply::json({{"success", false}, {"error", "Passwords must match and have at least 6 characters"}});
        m->submitPassword("abc");
        settle(*m);
        QCOMPARE(m->step(), 3);
        QCOMPARE(m->error(), QStringLiteral("Passwords must match and have at least 6 characters"));
        QCOMPARE(done.count(), 0);

        m_resetReply = ScriptedReply::json({{"success", true}});
        m->submitPassword("abcdef");
        settle(*m);
        QCOMPARE(done.count(), 1);
        const QList<RecordedRequest> resets = calls("reset");
        QCOMPARE(resets.size(), 2);
        // Compares the two requests with each other, so the test holds for whatever token the
        // verify step gave.
        QCOMPARE(resets.at(1).json().value("token").toString(), resets.at(0).json().value("token").toString());
    }

    void blankTokenIsAFailure()
    {
        auto m = model();
        m->submitPhone("0912");
        settle(*m);
        // Success with a token of two spaces, which is empty once trimmed. The model has to stay
        // on the code step and show its own message, as the reply brings no error text.
        m_verifyReply = ScriptedReply::json({{"success", true}, {"token", "  "}});
        m->submitCode("0912", "123456");
        settle(*m);
        QCOMPARE(m->step(), 2);
        QCOMPARE(m->error(), QStringLiteral("Invalid code"));
        // With no token the last step sends nothing.
        m->submitPassword("abcdef");
        // Not busy right after the call, so no request was started; the empty list below is not
        // just a matter of looking too early.
        QVERIFY(!m->busy());
        QVERIFY(calls("reset").isEmpty());
    }

    // Two quick presses make one request; a sheet closed meanwhile drops the answer and starts over.
    void onePressAtATimeAndLateAnswersDropped()
    {
        auto m = model();
        m_smsReply = ScriptedReply::held(ScriptedReply::json({{"success", true}}));
        QSignalSpy sent(m.get(), &PasswordResetModel::codeSent);
        // The second call comes before the event loop has run, so it must be stopped by the busy
        // state and not by an answer.
        m->submitPhone("0912");
        m->submitPhone("0912");
        QTRY_COMPARE(m_site->heldRequests().size(), 1);
        // Closing puts the model back on step 1 while the first request is still waiting at the
        // service.
        m->setShown(false);
        QCOMPARE(m->step(), 1);
        QVERIFY(m_site->release());
        QTRY_VERIFY(m_site->heldRequests().isEmpty());
        m->setShown(true);
        QCOMPARE(m->step(), 1);
        // A new press on the sheet shown again is the one that moves it on, once.
        m_smsReply = ScriptedReply::json({{"success", true}});
        m->submitPhone("0913");
        settle(*m);
        // One request for the two presses on 0912 and one for 0913. codeSent came only once, so
        // the late answer to the first was dropped without a signal.
        QCOMPARE(calls("sms_request").size(), 2);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(m->step(), 2);
        QCOMPARE(m->error(), QString());
    }
};

QTEST_GUILESS_MAIN(TestPasswordReset)
#include "tst_passwordreset.moc"
