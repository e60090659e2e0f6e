/*
 * Runs the client's AuthService against a dev service started as a child process, through sign-in,
 * registration, password reset and the external sign-in. A test calls start() itself, with its own
 * arguments, and start() reads the port from the service's output before it builds environment,
 * client and service on that address. Codes sent by SMS are taken from the process's error output.
 * The data tables choose between the mobile API and the older endpoints, or the fault to be
 * played.
 */
#include "core/config/appconfig.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/networkerror.h"
#include "session/authservice.h"
#include "support/testenv.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

// The app's authentication service against the dev service's sign-in side, on both roads.
class TestDevSignIn : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QProcess> m_service;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ApiClient> m_client;
    std::unique_ptr<AuthService> m_auth;
    // Collects the error output over the whole test, because reading it from the process also
    // removes it there.
    QByteArray m_stderr;

    AuthService &auth() { return *m_auth; }

    // `smsCode` empty: the dev service's own code.
    void start(const QStringList &extra = {}, const QString &smsCode = QStringLiteral("777000"))
    {
        m_service = std::make_unique<QProcess>();
        // The program's path is a string literal defined by the build.
        m_service->setProgram(QStringLiteral(ZV_DEVSERVICE));
        // Port 0 leaves the choice to the system, so test runs do not compete for a fixed port;
        // the real number is read from the output below. A test's own arguments come last.
        m_service->setArguments(QStringList{"--port", "0", "--chat-port", "0", "--seed", "7", "--quiet"} + extra);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The variable is removed first, so a value set in the developer's shell cannot reach the
        // service. With an empty `smsCode` it stays unset.
        env.remove(QStringLiteral("ZELVANE_DEV_SMS_CODE"));
        if (!smsCode.isEmpty())
            env.insert(QStringLiteral("ZELVANE_DEV_SMS_CODE"), smsCode);
        m_service->setProcessEnvironment(env);
        m_service->start();
        QVERIFY(m_service->waitForStarted());
        QByteArray said;
        // In multiline mode ^ and $ match at line ends, so the announcement is found among other
        // output too.
        const QRegularExpression listening(QStringLiteral("^listening on (\\d+)$"), QRegularExpression::MultilineOption);
        QTRY_VERIFY_WITH_TIMEOUT((said += m_service->readAllStandardOutput(), listening.match(QString::fromUtf8(said)).hasMatch()),
                                 10000);
        const QString site = QStringLiteral("http://127.0.0.1:") + listening.match(QString::fromUtf8(said)).captured(1);
        m_env = std::make_unique<TestEnv>(site);
        m_client = std::make_unique<ApiClient>();
        runSync(m_client->init());
        m_auth = std::make_unique<AuthService>(*m_client);
    }

    QString login(const QString &name, const QString &password)
    {
        // Success and refusal both come back as text, so a test can compare either with one
        // QCOMPARE. Exceptions of other types leave the helper and fail the test.
        try {
            return runSync(auth().login(name, password)).username();
        } catch (const ApiException &e) {
            return e.toString();
        }
    }

    std::optional<QString> currentName()
    {
        // Asks the service who is signed in and does not rely on the answer of an earlier login.
        const std::optional<ZvUser> user = runSync(auth().me());
        return user ? std::optional<QString>(user->username()) : std::nullopt;
    }

    QString smsLog()
    {
        // Appends, so repeated calls from QTRY_VERIFY keep earlier lines and can complete a line
        // that arrived in part.
        m_stderr += m_service->readAllStandardError();
        return QString::fromUtf8(m_stderr);
    }

private Q_SLOTS:
    void cleanup()
    {
        m_auth.reset();
        m_client.reset();
        m_env.reset();
        // A test may end before start() has made the process. After the kill, the wait lets the
        // process be gone before its QProcess object is destroyed.
        if (m_service) {
            m_service->kill();
            m_service->waitForFinished();
        }
        m_service.reset();
        // Otherwise an SMS line of the previous test could satisfy the next one.
        m_stderr.clear();
    }

    void signInAndOut_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("mobile API") << QStringList();
        QTest::newRow("older endpoints") << QStringList{"--without-mobile-api"};
    }

    void signInAndOut()
    {
        QFETCH(QStringList, arguments);
        start(arguments);
        QCOMPARE(currentName(), std::nullopt);
        QCOMPARE(login(QStringLiteral("sara_dev"), QStringLiteral("wrong")),
                 QStringLiteral("ApiException: Invalid username or password"));
        // Checked after a first sign-in attempt: the client must have found out by itself which
        // road this service offers. The row without arguments expects the mobile API.
        QCOMPARE(m_client->mobileApi(), arguments.isEmpty());

        // The name is typed with spaces around it and with capitals, and still signs in as
        // sara_dev.
        QCOMPARE(login(QStringLiteral(" Sara_Dev "), QStringLiteral("zelvane-sara")), QStringLiteral("sara_dev"));
        QVERIFY(m_client->accessToken());
        QCOMPARE(currentName(), std::optional<QString>(QStringLiteral("sara_dev")));

        runSync(auth().logout());
        QCOMPARE(m_client->accessToken(), std::nullopt);
        // Clears what is left of the session on this side before the service is asked again who is
        // signed in.
        runSync(m_client->clearSessionLocal());
        QCOMPARE(currentName(), std::nullopt);
    }

    // Sign-in against a service that fails every way it can, on both roads: a failure the sign-in screen
    // can word (the service's refusal or a network error), never a hang, a crash or a half session.
    void signInUnderFaults_data()
    {
        QTest::addColumn<QString>("fault");
        for (const char *fault : {"500", "html", "truncated", "wrongtype", "slow", "hang", "drop"})
            QTest::newRow(fault) << QString::fromLatin1(fault);
    }

    void signInUnderFaults()
    {
        QFETCH(QString, fault);
        // The same fault is set on the mobile login and on the older endpoint, so falling back
        // from one road to the other cannot rescue the sign-in.
        start({"--fault", "/api/mobile.php?action=login=" + fault, "--fault", "/api/auth.php=" + fault});
        // Short limits let the "slow" and "hang" rows end in time: even added up, 3 + 2 + 4 = 9
        // seconds stay below the 10000 ms allowed further down.
        m_client->setTimeouts(std::chrono::seconds(3), std::chrono::seconds(2), std::chrono::seconds(4));
        QElapsedTimer took;
        took.start();
        // Stays empty only if login() returns normally, which is the one outcome that must not
        // happen here.
        QString failure;
        // Handlers are tried in order, so the general std::exception stands last and the two known
        // kinds keep their own wording.
        try {
            runSync(auth().login(QStringLiteral("sara_dev"), QStringLiteral("zelvane-sara")));
        } catch (const ApiException &e) {
            failure = e.toString();
        } catch (const NetworkError &e) {
            failure = QStringLiteral("NetworkError: ") + QString::fromUtf8(e.what());
        } catch (const std::exception &e) {
            // A reply of the wrong shape (the JSON readers' errors): the screen words it too.
            failure = QStringLiteral("other: ") + QString::fromUtf8(e.what());
        }
        QVERIFY2(!failure.isEmpty(), "signed in through a broken service");
        QVERIFY2(took.elapsed() < 10000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(m_client->accessToken(), std::nullopt);
        // Leaves the wording and the time of each fault in the test output, where they can be read
        // even when the row passes.
        qInfo("sign-in | %s | %s after %lld ms", qPrintable(fault), qPrintable(failure), took.elapsed());
    }

    void registrationWithTheDevCode()
    {
        start();
        const auto send = [&](const QString &phone) {
            runSync(auth().registerSendOtp(QStringLiteral("new_user"), phone, QStringLiteral("secret-1"), QStringLiteral("n@x.test")));
        };
        QVERIFY_THROWS_EXCEPTION(ApiException, send(QStringLiteral("09120000001"))); // a sample account's phone
        // Typed in groups, as the sign-in page sends it: the service keys it by its digits.
        send(QStringLiteral("0912 111 2222"));
        // The number typed in groups, 0912 111 2222, appears here as 09121112222. The line comes
        // from another process and may arrive late, hence the repeated try.
        QTRY_VERIFY(smsLog().contains(QLatin1String("SMS to 09121112222 (registration): code 777000")));
        // A wrong code is refused but does not use up the registration: the right code is still
        // accepted next.
        QVERIFY_THROWS_EXCEPTION(ApiException, runSync(auth().registerComplete(QStringLiteral("09121112222"), QStringLiteral("12345"))));

        const ZvUser user = runSync(auth().registerComplete(QStringLiteral("0912 111 2222"), QStringLiteral("777000")));
        QCOMPARE(user.username(), QStringLiteral("new_user"));
        QCOMPARE(currentName(), std::optional<QString>(QStringLiteral("new_user")));
    }

    // The page asks for six digits: the service's own code has six.
    void theDevCodeHasSixDigits()
    {
        // The null string leaves the variable unset, so the service falls back on its own code.
        start({}, QString());
        runSync(auth().registerSendOtp(QStringLiteral("six_digit"), QStringLiteral("09121113333"), QStringLiteral("secret-1"), QString()));
        // The line break is part of the search: it shows that the code ends after 123456 and has
        // no seventh digit.
        QTRY_VERIFY(smsLog().contains(QLatin1String("SMS to 09121113333 (registration): code 123456\n")));
        QCOMPARE(runSync(auth().registerComplete(QStringLiteral("09121113333"), QStringLiteral("123456"))).username(),
                 QStringLiteral("six_digit"));
    }

    void passwordResetBySms()
    {
        start();
        runSync(auth().passwordResetSmsRequest(QStringLiteral("09120000002")));
        QTRY_VERIFY(smsLog().contains(QLatin1String("SMS to 09120000002 (password reset): code 777000")));
        // The code is exchanged for a token, and the token, not the code, then permits the new
        // password.
        const QString token = runSync(auth().passwordResetSmsVerify(QStringLiteral("09120000002"), QStringLiteral("777000")));
        runSync(auth().passwordResetWithToken(token, QStringLiteral("brand-new")));

        // The old password must stop working, not just the new one start. This also shows that the
        // phone number belongs to amir_dev.
        QCOMPARE(login(QStringLiteral("amir_dev"), QStringLiteral("zelvane-amir")),
                 QStringLiteral("ApiException: Invalid username or password"));
        QCOMPARE(login(QStringLiteral("amir_dev"), QStringLiteral("brand-new")), QStringLiteral("amir_dev"));
    }

    // The browser's road: the site sends it to the provider on its own origin, an account is picked
    // there, and the provider's way back lands on the site's finish page with a one-time token.
    void externalSignInClaim()
    {
        start();
        QNetworkAccessManager browser;
        // Redirects are not followed, so that the status and target of each stage can be checked;
        // followed automatically, only the last page would be seen.
        browser.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        struct Answer
        {
            // Remains 0 if no answer comes within five seconds, so the status comparison in the
            // test fails.
            int status = 0;
            QUrl location;
            QByteArray body;
        };
        auto get = [&browser](const QUrl &url) {
            QNetworkReply *reply = browser.get(QNetworkRequest(url));
            // The spy is in place before the event loop runs again, so the finished signal cannot
            // be missed.
            QSignalSpy done(reply, &QNetworkReply::finished);
            Answer answer;
            if (!done.wait(5000))
                return answer;
            answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // A Location may be relative; resolving it against the requested address makes it
            // usable for the next request.
            if (reply->hasRawHeader("Location"))
                answer.location = url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
            answer.body = reply->readAll();
            reply->deleteLater();
            return answer;
        };
        // From here on `start` is this address and hides the member function, which has already
        // been called.
        QUrl start(AppConfig::siteUrl() + QStringLiteral("/api/google-auth.php"));
        start.setQuery(QStringLiteral("action=start&mode=login&remember=1&app=1"));
        const Answer toProvider = get(start);
        QCOMPARE(toProvider.status, 302);
        const QUrl provider = toProvider.location;
        QCOMPARE(provider.host(), QStringLiteral("127.0.0.2"));

        const Answer page = get(provider);
        QCOMPARE(page.status, 200);
        const QString html = QString::fromUtf8(page.body);
        const QRegularExpression link(QStringLiteral("id=\"account-amir_dev\" href=\"([^\"]+)\""));
        const QRegularExpressionMatch chosen = link.match(html);
        QVERIFY(chosen.hasMatch());
        // The link is cut out of HTML source, where "a=1&b=2" is written "a=1&amp;b=2". The
        // entities have to be turned back before the text is used as an address.
        const Answer back = get(provider.resolved(QUrl(chosen.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&")))));
        QCOMPARE(back.status, 302);
        QCOMPARE(back.location.host(), QUrl(AppConfig::siteUrl()).host());

        const Answer finish = get(back.location);
        QCOMPARE(finish.status, 302);
        QCOMPARE(finish.location.path(), QStringLiteral("/app-oauth-done.php"));
        const QString token = QUrlQuery(finish.location).queryItemValue(QStringLiteral("token"));
        QVERIFY(!token.isEmpty());

        // The token alone tells the service which account was picked in the browser; the client
        // has sent no name or password.
        QCOMPARE(runSync(auth().claimGoogleOAuth(token)).username(), QStringLiteral("amir_dev"));
        // One time only, and the provider's code too.
        QVERIFY_THROWS_EXCEPTION(ApiException, runSync(auth().claimGoogleOAuth(token)));
        QCOMPARE(get(back.location).status, 400);
    }
};

// No GUI is needed here, but an event loop is, for the network replies and the child process.
QTEST_GUILESS_MAIN(TestDevSignIn)
#include "tst_devsignin.moc"
