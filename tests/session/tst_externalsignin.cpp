/*
 * Exercises sign-in through an outside web page: the start address, the rule that sorts a
 * navigation into load, refuse or finish, and the model a page asks before it moves. The model
 * gets the site address and a claim function; here that function leads to a gate that records the
 * token and can hold the claim open, so a test can look at the model while a claim is still
 * running. Tests arm the gate first, then navigate, then open it and wait for the outcome. The
 * gate is shared by the tests and reset before each one, while models are made fresh.
 */
#include "session/externalsignin.h"
#include "session/ui/externalsigninmodel.h"
#include "core/net/apiexception.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {

// Holds each claim until the test lets it end, well or badly.
class ClaimGate : public QObject
{
    Q_OBJECT
public:
    // Filled on arrival, before any waiting, so a claim that is still held already shows here.
    QStringList tokens;
    // Read after the wait, so a test may set or clear it while a claim is held; empty means the
    // claim succeeds.
    QString failWith;
    // Looked at once, when a claim starts. Setting it to false later does not release one that
    // already waits; that takes open().
    bool hold = true;
    // Counted before the throw, so a claim that fails counts as ended too.
    int finished = 0;

    // The token is taken by value because the coroutine may suspend: a reference could point to a
    // string that is gone by the time it resumes.
    QCoro::Task<> claim(QString token)
    {
        tokens << token;
        if (hold)
            co_await qCoro(this, &ClaimGate::opened);
        ++finished;
        if (!failWith.isEmpty())
            throw ApiException(failWith, 400);
    }
    // Signals are not stored, so this wakes just the claims already waiting. Called before a claim
    // has started it does nothing, and that claim would then wait for another call.
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

} // namespace

class TestExternalSignIn : public QObject
{
    Q_OBJECT

    const QUrl m_site{QStringLiteral("https://zelvane.example")};
    // Belongs to the test object, not to a model, so a claim suspended in it can go on after its
    // model is destroyed.
    ClaimGate m_gate;

    // The claim lambda holds the test object's pointer and passes the token straight to the gate,
    // so no network is needed.
    std::unique_ptr<ExternalSignInModel> model()
    {
        return std::make_unique<ExternalSignInModel>(ExternalSignInModel::Dependencies{
            .site = m_site, .claim = [this](QString token) { return m_gate.claim(std::move(token)); }});
    }

private Q_SLOTS:
    // Qt Test runs this before each data row as well as each plain test. navigationRule compares
    // the whole token list and turns hold off, so leftovers from one row would spoil the next.
    void init()
    {
        m_gate.tokens.clear();
        m_gate.failWith.clear();
        m_gate.hold = true;
        m_gate.finished = 0;
    }

    void startAddress_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("login") << "login";
        QTest::newRow("register") << "register";
    }
    void startAddress()
    {
        QFETCH(QString, mode);
        // The site is given with a trailing slash here, unlike m_site. The path check below then
        // proves that joining does not give "//api/google-auth.php".
        const QUrl start = ExternalSignIn::startUrl(QUrl("https://zelvane.example/"), mode);
        QCOMPARE(start.host(), QStringLiteral("zelvane.example"));
        QCOMPARE(start.path(), QStringLiteral("/api/google-auth.php"));
        const QUrlQuery query(start);
        QCOMPARE(query.queryItemValue("action"), QStringLiteral("start"));
        QCOMPARE(query.queryItemValue("mode"), mode);
        QCOMPARE(query.queryItemValue("remember"), QStringLiteral("1"));
        QCOMPARE(query.queryItemValue("app"), QStringLiteral("1"));
    }

    // The page's rule for every navigation, by scheme, host, port and path: the finish page only on
    // the site or its sub-domains, under the site's scheme and port; only the web loads; nothing else
    // (a desktop handler above all) goes on.
    void navigationRule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<QString>("step"); // load, refuse or finish
        QTest::addColumn<QString>("token");
        // Most rows load or refuse in the main frame, so the defaults are no token and mainFrame
        // true. An expected empty token also means that no claim may be made.
        const auto row = [](const char *name, const char *address, const char *step, const char *token = "",
                            bool mainFrame = true) {
            QTest::newRow(name) << QString::fromUtf8(address) << mainFrame << QString::fromLatin1(step)
                                << QString::fromLatin1(token);
        };
        // The finish page: scheme, port and path each must be the site's, the host the site's or under it.
        row("the finish page", "https://zelvane.example/app-oauth-done.php?token=abc", "finish", "abc");
        row("scheme in other letter case", "HTTPS://zelvane.example/app-oauth-done.php?token=abc", "finish", "abc");
        row("host in other letter case", "https://ZELVANE.Example/app-oauth-done.php?token=abc", "finish", "abc");
        // QUrl reports port -1 when none is written and 443 here; both have to count as the same
        // port for https.
        row("the scheme's own port written out", "https://zelvane.example:443/app-oauth-done.php?token=abc", "finish", "abc");
        // Both escapes must be undone before the claim: %2B becomes a plus sign and %20 a space,
        // so "a%2Bb%20c" arrives as "a+b c".
        row("encoded token", "https://zelvane.example/app-oauth-done.php?token=a%2Bb%20c", "finish", "a+b c");
        row("in a folder of the site", "https://zelvane.example/x/app-oauth-done.php?token=t1", "finish", "t1");
        // An address that misses one condition of the finish page is not refused for it. It is
        // treated as an ordinary web page and loads, with its token left alone.
        row("plain http", "http://zelvane.example/app-oauth-done.php?token=abc", "load");
        row("ftp", "ftp://zelvane.example/app-oauth-done.php?token=abc", "refuse");
        row("another port", "https://zelvane.example:8443/app-oauth-done.php?token=abc", "load");
        row("port 80 under https", "https://zelvane.example:80/app-oauth-done.php?token=abc", "load");
        row("a subdomain", "https://auth.zelvane.example/app-oauth-done.php?token=t1", "finish", "t1");
        // Depth below the site does not matter, and letter case is ignored in the added labels
        // too.
        row("a subdomain's subdomain", "https://a.Auth.zelvane.example/app-oauth-done.php?token=t2", "finish", "t2");
        row("a subdomain on another port", "https://auth.zelvane.example:8443/app-oauth-done.php?token=t1", "load");
        row("a subdomain on plain http", "http://auth.zelvane.example/app-oauth-done.php?token=t1", "load");
        row("foreign host", "https://accounts.google.com/app-oauth-done.php?token=abc", "load");
        row("look-alike host", "https://zelvane.example.evil.test/app-oauth-done.php?token=abc", "load");
        // The host ends in the site's name but has no dot before it, so a bare "ends with" test
        // would wrongly take it for a sub-domain.
        row("name run together", "https://evilzelvane.example/app-oauth-done.php?token=abc", "load");
        row("site host only in the path", "https://evil.test/zelvane.example/app-oauth-done.php?token=abc", "load");
        // What stands before the @ is user information; the host is evil.test.
        row("site host as the user name", "https://zelvane.example@evil.test/app-oauth-done.php?token=abc", "load");
        row("page name inside another", "https://zelvane.example/app-oauth-done.php.html?token=abc", "load");
        row("no token", "https://zelvane.example/app-oauth-done.php", "load");
        row("empty token", "https://zelvane.example/app-oauth-done.php?token=", "load");
        row("token on another page", "https://zelvane.example/browse?token=abc", "load");
        // The same address that finishes in the main frame merely loads in a frame, and no token
        // comes back.
        row("finish in a frame", "https://zelvane.example/app-oauth-done.php?token=abc", "load", "", false);
        // Schemes: only the web, in the page or a frame; a frame may hold what a page draws itself.
        row("the provider's page", "https://accounts.google.com/o/oauth2/auth", "load");
        row("the app's own links", "zelvane://live/nightowl", "refuse");
        row("the app's own links in a frame", "zelvane://live/nightowl", "refuse", "", false);
        row("mail", "mailto:help@zelvane.example", "refuse");
        row("a desktop handler", "steam://run/1", "refuse");
        row("a local file", "file:///etc/passwd", "refuse");
        row("javascript", "javascript:alert(1)", "refuse");
        row("a page of data", "data:text/html,<h1>Sign in</h1>", "refuse");
        row("a blank frame", "about:blank", "load", "", false);
        row("a frame of data", "data:text/html,<p>x</p>", "load", "", false);
        // The counterpart of the blank frame above: the same address gives load with mainFrame
        // false and refuse with mainFrame true.
        row("a blank page", "about:blank", "refuse");
        row("not an address", "::::", "refuse");
    }
    void navigationRule()
    {
        QFETCH(QString, address);
        QFETCH(bool, mainFrame);
        QFETCH(QString, step);
        QFETCH(QString, token);
        using Step = ExternalSignIn::Navigation::Step;
        const ExternalSignIn::Navigation navigation = ExternalSignIn::navigation(QUrl(address), mainFrame, m_site);
        // Steps other than Load and Finish read as "refuse", so the rows can name them in plain
        // text.
        const QString got = navigation.step == Step::Load ? QStringLiteral("load")
            : navigation.step == Step::Finish             ? QStringLiteral("finish")
                                                          : QStringLiteral("refuse");
        QCOMPARE(got, step);
        QCOMPARE(navigation.token, token);
        // The page follows the rule: only what loads is let through, and the finish page is claimed.
        m_gate.hold = false;
        auto m = model();
        // A finish address must give false here, like a refused one: the page stops and the token
        // is claimed instead of the page being shown.
        QCOMPARE(m->allowNavigation(QUrl(address), mainFrame), step == QLatin1String("load"));
        // Compared without waiting, so the claim has to start inside allowNavigation itself.
        QCOMPARE(m_gate.tokens, token.isEmpty() ? QStringList() : QStringList{token});
    }

    // The bar shows where the page is, as an address bar does.
    void placeShown_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("place");
        QTest::newRow("the site") << "https://zelvane.example/api/google-auth.php?action=start"
                                  << "zelvane.example";
        // The host is shown in lower case, whatever the address used.
        QTest::newRow("the provider") << "https://Accounts.Google.com/o/oauth2/auth"
                                      << "accounts.google.com";
        QTest::newRow("another port") << "https://zelvane.example:8443/x"
                                      << "zelvane.example:8443";
        QTest::newRow("not secure") << "http://127.0.0.1:8080/login"
                                    << "http://127.0.0.1:8080";
        QTest::newRow("a look-alike name in its ASCII form") << "https://zelv\u0430ne.example/"
                                                             << "xn--zelvne-6nf.example";
        QTest::newRow("nothing for the rest") << "about:blank"
                                              << "";
    }
    void placeShown()
    {
        QFETCH(QString, address);
        QFETCH(QString, place);
        auto m = model();
        QSignalSpy changed(m.get(), &ExternalSignInModel::changed);
        m->pageAt(QUrl(address));
        QCOMPARE(m->place(), place);
        // A new model has no place yet, so about:blank changes nothing and must not signal; a real
        // place signals once.
        QCOMPARE(changed.count(), place.isEmpty() ? 0 : 1);
    }

    // A redirect to the finish page is caught twice (the browser asks again): one claim.
    void twoCatchesOneClaim()
    {
        auto m = model();
        QSignalSpy signedIn(m.get(), &ExternalSignInModel::signedIn);
        const QUrl finish("https://zelvane.example/app-oauth-done.php?token=one");
        QVERIFY(!m->allowNavigation(finish));
        QVERIFY(m->claiming());
        // The gate is still closed, so this second catch arrives while the first claim runs. It
        // must be stopped as well, yet add no token.
        QVERIFY(!m->allowNavigation(finish));
        QCOMPARE(m_gate.tokens, QStringList{"one"});
        m_gate.open();
        QTRY_COMPARE(signedIn.count(), 1);
        QVERIFY(m->claiming()); // until the page is gone
    }

    // After a failed claim the message shows; the next arrival clears it and claims again.
    void failedClaimThenAgain()
    {
        auto m = model();
        QSignalSpy signedIn(m.get(), &ExternalSignInModel::signedIn);
        // The gate throws this text as an ApiException, and the model must show it unchanged.
        m_gate.failWith = QStringLiteral("Invalid or expired sign-in");
        m->allowNavigation(QUrl("https://zelvane.example/app-oauth-done.php?token=old"));
        m_gate.open();
        // Unlike a success, a failure ends the claiming state; otherwise the second token below
        // would not be taken.
        QTRY_VERIFY(!m->claiming());
        QCOMPARE(m->error(), QStringLiteral("Invalid or expired sign-in"));
        QCOMPARE(signedIn.count(), 0);

        // Must come before the gate opens again, or the second claim would fail with the old text.
        m_gate.failWith.clear();
        m->allowNavigation(QUrl("https://zelvane.example/app-oauth-done.php?token=new"));
        // The second claim is still held here, so it is its start that clears the message, not its
        // success.
        QCOMPARE(m->error(), QString());
        m_gate.open();
        QTRY_COMPARE(signedIn.count(), 1);
        QCOMPARE(m_gate.tokens, (QStringList{"old", "new"}));
    }

    // The page closed while the claim runs: the claim still ends, nothing is announced.
    void closedPageStillLetsTheClaimEnd()
    {
        auto m = model();
        m->allowNavigation(QUrl("https://zelvane.example/app-oauth-done.php?token=late"));
        // A QPointer turns null when its object is destroyed, so it can be checked later without
        // touching the model.
        QPointer<QObject> gone = m.get();
        // Destroys the model while its claim is suspended in the gate. The claim must resume
        // without using it.
        m.reset();
        m_gate.open();
        // The claim runs on to its end; the page that asked for it is not there to hear of it.
        QTRY_VERIFY(m_gate.finished == 1);
        QVERIFY(gone.isNull());
        QCOMPARE(m_gate.tokens, QStringList{"late"});
    }

    void loadingFollowsThePage()
    {
        auto m = model();
        // Loading is true from the start, before the page has reported anything.
        QVERIFY(m->loading());
        m->pageFinished();
        QVERIFY(!m->loading());
        m->pageStarted();
        QVERIFY(m->loading());
    }
};

// No window is needed, but the waits on claims need an event loop, which the core application
// gives. The moc file is included below because the Q_OBJECT classes are defined in this source
// file.
QTEST_GUILESS_MAIN(TestExternalSignIn)
#include "tst_externalsignin.moc"
