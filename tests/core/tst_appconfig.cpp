/*
 * Checks how AppConfig takes its addresses from command line options and the environment, how it
 * builds channel links, and how it tells the site's own URLs from others. These settings are
 * static and shared by the whole process, so tests set what they need and cleanup puts the site
 * and chat addresses back. Small checks of ApiException's text form and the built-in constants
 * follow.
 */
#include "appversion.h"
#include "core/config/appconfig.h"
#include "core/net/apiexception.h"

#include <QProcessEnvironment>
#include <QTest>

class TestAppConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each data row too, so a refused address in one row is compared with the defaults
    // and not with what an earlier row set. Only these two settings are restored; a test that
    // changes another one has to put it back itself.
    void cleanup()
    {
        AppConfig::setSiteUrl(QString::fromLatin1(AppConfig::defaultSiteUrl));
        AppConfig::setChatUrl(QString::fromLatin1(AppConfig::defaultChatUrl));
    }

    void addressesFromOptionsAndEnvironment_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("envSite");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("chat");
        QTest::addColumn<int>("problems");

        const QString defSite = QString::fromLatin1(AppConfig::defaultSiteUrl);
        const QString defChat = QString::fromLatin1(AppConfig::defaultChatUrl);
        // The first argument is the program's name, as in a real command line, and not an option.
        QTest::newRow("defaults") << QStringList{"zelvane"} << QString() << defSite << defChat << 0;
        // Options work in both forms, with the value as the next argument or after an equals sign.
        QTest::newRow("options, trailing slash dropped")
            << QStringList{"zelvane", "--site-url", "https://zv.example/", "--chat-url=https://chat.zv.example"}
            << QString() << "https://zv.example"
            << "https://chat.zv.example" << 0;
        QTest::newRow("environment") << QStringList{"zelvane"} << "http://127.0.0.1:9000"
                                     << "http://127.0.0.1:9000"
                                     << defChat << 0;
        QTest::newRow("option wins over environment")
            << QStringList{"zelvane", "--site-url", "https://a.example"} << "https://b.example"
            << "https://a.example"
            << defChat << 0;
        // A refused address leaves the default in place and is counted as one problem.
        QTest::newRow("other scheme refused") << QStringList{"zelvane", "--site-url", "file:///etc"} << QString()
                                              << defSite << defChat << 1;
        QTest::newRow("address with a query refused")
            << QStringList{"zelvane", "--site-url", "https://a.example/?x=1"} << QString() << defSite << defChat << 1;
        QTest::newRow("address without a host refused")
            << QStringList{"zelvane", "--chat-url", "https://"} << QString() << defSite << defChat << 1;
        QTest::newRow("bad environment refused") << QStringList{"zelvane"} << "ftp://x" << defSite << defChat << 1;
        // Checking goes on after the first bad option, so the user hears of both at once.
        QTest::newRow("both options bad") << QStringList{"zelvane", "--site-url=x", "--chat-url=ftp://y"} << QString()
                                          << defSite << defChat << 2;
    }

    void addressesFromOptionsAndEnvironment()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, envSite);
        QFETCH(QString, site);
        QFETCH(QString, chat);
        QFETCH(int, problems);

        // Built empty instead of copied from the system, so a ZELVANE_SITE_URL set on the machine
        // can't change the result.
        QProcessEnvironment env;
        // An empty text in the row means that the variable is not set at all, which differs from
        // being set to nothing.
        if (!envSite.isEmpty())
            env.insert(QStringLiteral("ZELVANE_SITE_URL"), envSite);
        const QList<AppConfig::Problem> found = AppConfig::configure(arguments, env);
        QCOMPARE(found.size(), problems);
        // A bad address must stop the program, not run it against the default service.
        for (const AppConfig::Problem &problem : found)
            QVERIFY2(problem.fatal, qPrintable(problem.text));
        QCOMPARE(AppConfig::siteUrl(), site);
        QCOMPARE(AppConfig::chatUrl(), chat);
    }

    // Unlike a bad address, an unusable support number is reported without being fatal: the
    // program may run on with the default number.
    void badPhoneNumberOnlyWarns()
    {
        const QList<AppConfig::Problem> found = AppConfig::configure({"zelvane", "--support-phone", "call us"}, QProcessEnvironment());
        QCOMPARE(found.size(), 1);
        QVERIFY(!found.first().fatal);
        QCOMPARE(AppConfig::supportPhone(), QString::fromLatin1(AppConfig::defaultSupportPhone));
    }

    void channelAndLiveAddresses()
    {
        AppConfig::setSiteUrl(QStringLiteral("https://zv.example"));
        QCOMPARE(AppConfig::channelUrl(QStringLiteral("some one")), QStringLiteral("https://zv.example/some%20one"));
        QCOMPARE(AppConfig::liveUrl(QStringLiteral("some one")), QStringLiteral("https://zv.example/some%20one/live"));
        // A name can't leave its segment.
        QCOMPARE(AppConfig::channelUrl(QStringLiteral("a/../b?c#d")), QStringLiteral("https://zv.example/a%2F..%2Fb%3Fc%23d"));
        // Each of the three letters takes two bytes in UTF-8, and each byte is percent-encoded,
        // which gives six groups.
        QCOMPARE(AppConfig::channelUrl(QStringLiteral("علی")), QStringLiteral("https://zv.example/%D8%B9%D9%84%DB%8C"));
    }

    // Origin means scheme, host and port together; host ignores the other two. So plain http or
    // port 8443 on the same name is the site's host but not its origin, while a subdomain is
    // neither.
    void siteOrigin_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("origin");
        QTest::addColumn<bool>("host");
        QTest::newRow("same") << "https://zv.example/api/x" << true << true;
        QTest::newRow("explicit default port") << "https://zv.example:443/x" << true << true;
        QTest::newRow("host case") << "https://ZV.example/x" << true << true;
        QTest::newRow("plain http") << "http://zv.example/x" << false << true;
        QTest::newRow("other port") << "https://zv.example:8443/x" << false << true;
        QTest::newRow("subdomain") << "https://cdn.zv.example/x" << false << false;
        // The site's name is only the beginning of this host, so comparing by prefix would wrongly
        // accept it.
        QTest::newRow("suffix trick") << "https://zv.example.evil/x" << false << false;
    }

    void siteOrigin()
    {
        QFETCH(QString, url);
        QFETCH(bool, origin);
        QFETCH(bool, host);
        // Set in the test itself, since cleanup returns to the default address after each row.
        AppConfig::setSiteUrl(QStringLiteral("https://zv.example"));
        QCOMPARE(AppConfig::isSiteOrigin(QUrl(url)), origin);
        QCOMPARE(AppConfig::isSiteHost(QUrl(url)), host);
    }

    // The text form carries the type's name in front, while error() gives the bare message. The
    // status is optional: left out, it is empty and not zero.
    void apiExceptionTextForm()
    {
        const ApiException e(QStringLiteral("Login failed"), 401);
        QCOMPARE(e.toString(), QStringLiteral("ApiException: Login failed"));
        QCOMPARE(e.error(), QStringLiteral("Login failed"));
        QCOMPARE(e.status(), std::optional<int>(401));
        QCOMPARE(ApiException(QStringLiteral("x")).status(), std::nullopt);
    }

    // The version must match the macro that the client's headers are also checked against.
    void builtInValues()
    {
        QCOMPARE(QLatin1String(AppConfig::version), QLatin1String(ZELVANE_VERSION));
        QCOMPARE(QLatin1String(AppConfig::platform), QLatin1String("linux"));
    }
};

QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_appconfig.moc"
