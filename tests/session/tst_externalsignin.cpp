#include "session/externalsignin.h"
#include "session/ui/externalsigninmodel.h"
#include "core/net/apiexception.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

namespace {

// Holds each claim until the test lets it end, well or badly.
class ClaimGate : public QObject
{
    Q_OBJECT
public:
    QStringList tokens;
    QString failWith;
    bool hold = true;
    int finished = 0;

    QCoro::Task<> claim(QString token)
    {
        tokens << token;
        if (hold)
            co_await qCoro(this, &ClaimGate::opened);
        ++finished;
        if (!failWith.isEmpty())
            throw ApiException(failWith, 400);
    }
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

} // namespace

class TestExternalSignIn : public QObject
{
    Q_OBJECT

    const QUrl m_site{QStringLiteral("https://zelvane.example")};
    ClaimGate m_gate;

    std::unique_ptr<ExternalSignInModel> model()
    {
        return std::make_unique<ExternalSignInModel>(ExternalSignInModel::Dependencies{
            .site = m_site, .claim = [this](QString token) { return m_gate.claim(std::move(token)); }});
    }

private Q_SLOTS:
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
        const QUrl start = ExternalSignIn::startUrl(QUrl("https://zelvane.example/"), mode);
        QCOMPARE(start.host(), QStringLiteral("zelvane.example"));
        QCOMPARE(start.path(), QStringLiteral("/api/google-auth.php"));
        const QUrlQuery query(start);
        QCOMPARE(query.queryItemValue("action"), QStringLiteral("start"));
        QCOMPARE(query.queryItemValue("mode"), mode);
        QCOMPARE(query.queryItemValue("remember"), QStringLiteral("1"));
        QCOMPARE(query.queryItemValue("app"), QStringLiteral("1"));
    }

    void finishRule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("token"); // empty: not the finish page, loads as usual
        QTest::newRow("the finish page") << "https://zelvane.example/app-oauth-done.php?token=abc" << "abc";
        QTest::newRow("host in other letter case") << "https://ZELVANE.Example/app-oauth-done.php?token=abc" << "abc";
        QTest::newRow("a subdomain") << "https://auth.zelvane.example/x/app-oauth-done.php?token=t1" << "t1";
        QTest::newRow("encoded token") << "https://zelvane.example/app-oauth-done.php?token=a%2Bb%20c" << "a+b c";
        QTest::newRow("foreign host") << "https://accounts.google.com/app-oauth-done.php?token=abc" << "";
        QTest::newRow("look-alike host") << "https://zelvane.example.evil.test/app-oauth-done.php?token=abc" << "";
        QTest::newRow("name run together") << "https://evilzelvane.example/app-oauth-done.php?token=abc" << "";
        QTest::newRow("site host only in the path") << "https://evil.test/zelvane.example/app-oauth-done.php?token=abc" << "";
        QTest::newRow("no token") << "https://zelvane.example/app-oauth-done.php" << "";
        QTest::newRow("empty token") << "https://zelvane.example/app-oauth-done.php?token=" << "";
        QTest::newRow("token on another page") << "https://zelvane.example/browse?token=abc" << "";
        QTest::newRow("not an address") << "::::" << "";
    }
    void finishRule()
    {
        QFETCH(QString, address);
        QFETCH(QString, token);
        QCOMPARE(ExternalSignIn::finishToken(QUrl(address), m_site).value_or(QString()), token);
        // The page follows the rule: the finish page is blocked and claimed, every other address loads.
        m_gate.hold = false;
        auto m = model();
        QCOMPARE(m->allowNavigation(QUrl(address)), token.isEmpty());
        QCOMPARE(m_gate.tokens, token.isEmpty() ? QStringList() : QStringList{token});
    }

    // A redirect to the finish page is caught twice (the browser asks again): one claim.
    void twoCatchesOneClaim()
    {
        auto m = model();
        QSignalSpy signedIn(m.get(), &ExternalSignInModel::signedIn);
        const QUrl finish("https://zelvane.example/app-oauth-done.php?token=one");
        QVERIFY(!m->allowNavigation(finish));
        QVERIFY(m->claiming());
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
        m_gate.failWith = QStringLiteral("Invalid or expired sign-in");
        m->allowNavigation(QUrl("https://zelvane.example/app-oauth-done.php?token=old"));
        m_gate.open();
        QTRY_VERIFY(!m->claiming());
        QCOMPARE(m->error(), QStringLiteral("Invalid or expired sign-in"));
        QCOMPARE(signedIn.count(), 0);

        m_gate.failWith.clear();
        m->allowNavigation(QUrl("https://zelvane.example/app-oauth-done.php?token=new"));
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
        QPointer<QObject> gone = m.get();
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
        QVERIFY(m->loading());
        m->pageFinished();
        QVERIFY(!m->loading());
        m->pageStarted();
        QVERIFY(m->loading());
    }
};

QTEST_GUILESS_MAIN(TestExternalSignIn)
#include "tst_externalsignin.moc"
