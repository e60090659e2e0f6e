/*
 * Runs the cookie jar, its backup file and the client that joins them against a scripted local
 * service, and checks what is sent, what is on disk and what a restart brings back. The end-to-end
 * tests script replies, start a client, send requests, then destroy the client, restart the
 * environment and start another on the same files. Others write a jar or backup by hand first, or
 * use PersistentCookieJar and CookieBackup::decode without a client. File writes go through a
 * queue, so checks that expect a freshly written file call landed() before they read it.
 */
#include "core/net/apiclient.h"
#include "core/net/cookiebackup.h"
#include "core/net/persistentcookiejar.h"
#include "support/fakeservice.h"
#include "core/storage/appdirs.h"
#include "core/storage/filecommitqueue.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkCookie>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <memory>

namespace {

using CookieMap = QMap<QByteArray, QByteArray>;

// Mode 0600, the only mode filesArePrivate accepts for the jar and the backup.
const QFileDevice::Permissions ownerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// The nine mode bits for owner, group and others. QFile::permissions also reports separate flags
// for the current user, and without this mask they would make a comparison with ownerReadWrite
// fail.
const QFileDevice::Permissions modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Where the client is expected to keep its jar and backup under the private directory. Tests both
// seed and read files through these two paths, so they must follow the client's layout.
QString jarFile(const QString &base) { return base + QStringLiteral("/zv_cookies_v2/cookies.json"); }
QString backupFile(const QString &base) { return base + QStringLiteral("/zv_cookie_backup_v1.json"); }

void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile::open does not create missing folders, and the tests write into a directory tree that
    // may still be empty. The file is closed when the helper returns, so a client or jar started
    // next sees all the bytes.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Until every change handed to the file queue is on disk.
bool landed()
{
    return FileCommitQueue::instance().flush();
}

// Gives empty bytes for a file that is missing or can't be opened, the same as for an empty one.
// Checks that need the file to exist therefore look for some content or call QFile::exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A jar file as the app writes it: a JSON list of full Set-Cookie lines.
QByteArray jarJson(const QStringList &lines)
{
    return QJsonDocument(QJsonArray::fromStringList(lines)).toJson(QJsonDocument::Compact);
}

// A JSON success reply with one Set-Cookie header for each line. The lines are not joined into one
// header because an Expires date has a comma of its own. An empty list gives a plain reply that
// sets nothing.
ScriptedReply setting(const QList<QByteArray> &setCookies)
{
    ScriptedReply reply = ScriptedReply::json({{QStringLiteral("success"), true}});
    for (const QByteArray &line : setCookies)
        reply.headers << std::make_pair(QByteArray("Set-Cookie"), line);
    return reply;
}

std::unique_ptr<ApiClient> startClient()
{
    auto client = std::make_unique<ApiClient>();
    // Runs init() to its end before the client is handed out: tests look at the jar right after
    // this call and expect restored or migrated cookies to be there already.
    runSync(client->init());
    return client;
}

// Sends one request and waits for its reply, so the service's log and the jar can be checked on
// the next line. The path may also be a full URL, which is how a test reaches another host.
ApiReply get(ApiClient &client, const QString &path)
{
    ApiRequest request;
    request.path = path;
    return runSync(client.send(std::move(request)));
}

// Splits the Cookie header into names and values, leaving the order out of the comparison. "a=1;
// b=2" becomes a with 1 and b with 2; the cut is at the first '=', so a value may itself contain
// that sign.
CookieMap sentCookies(const RecordedRequest &request)
{
    CookieMap sent;
    const QByteArray header = request.header("Cookie");
    for (const QByteArray &part : header.split(';')) {
        const QByteArray pair = part.trimmed();
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        sent.insert(pair.left(eq), eq < 0 ? QByteArray() : pair.mid(eq + 1));
    }
    return sent;
}

// Brings a jar's cookies into the same shape as sentCookies(), so both can be compared with the
// same kind of literal. Domain, path, expiry and flags are lost here and need checks of their own.
CookieMap asMap(const QList<QNetworkCookie> &cookies)
{
    CookieMap map;
    for (const QNetworkCookie &c : cookies)
        map.insert(c.name(), c.value());
    return map;
}

// Stores a token through a client that is gone before the one under test starts, so the later
// client has to find the token in storage and not in a shared object.
void saveToken()
{
    ApiClient client;
    runSync(client.setAccessToken(QStringLiteral("tok")));
}

} // namespace

// Tests that touch files build a TestEnv of their own, so one test's jar never reaches the next.
// Where both are used, the service is declared before the environment, which needs its address,
// and the client comes last, so that it is destroyed first.
class TestCookieStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Session cookies survive a restart and keep being sent; a cookie the service expires (to delete
    // it) is gone at once, and one whose time ran out is not sent, before or after a restart.
    void keepsSessionCookiesAndHonoursExpiry()
    {
        FakeService service;
        TestEnv env(service.baseUrl());
        // Four lifetimes side by side: no expiry at all, an hour, one second, and a date already
        // past. The last must never be sent, and the first /feed has to go out within the second
        // that "soon" lives.
        service.on("GET", "/login", setting({"PHPSESSID=abc; Path=/; HttpOnly", "remember_token=rt; Path=/; Max-Age=3600", "soon=1; Path=/; Max-Age=1", "old=1; Path=/; Expires=Wed, 01 Jan 2020 00:00:00 GMT"}));
        // A service deletes a cookie by setting it again with the same name and path and an expiry
        // in the past; the value that comes with it must not replace the old one.
        service.on("GET", "/logout", setting({"remember_token=deleted; Path=/; Expires=Thu, 01 Jan 1970 00:00:01 GMT"}));
        service.on("GET", "/feed", ScriptedReply::json({}));

        auto client = startClient();
        get(*client, "/login");
        get(*client, "/feed");
        QCOMPARE(sentCookies(service.last()), (CookieMap{{"PHPSESSID", "abc"}, {"remember_token", "rt"}, {"soon", "1"}}));
        get(*client, "/logout");
        QTest::qWait(1100); // "soon" runs out
        get(*client, "/feed");
        const CookieMap expected{{"PHPSESSID", "abc"}};
        QCOMPARE(sentCookies(service.last()), expected);

        // The first client must be gone before the restart, so that the second one can know
        // PHPSESSID from storage alone, although the cookie has no expiry date and would normally
        // end with the session.
        client.reset();
        env.restart();
        client = startClient();
        service.clearLog();
        get(*client, "/feed");
        QCOMPARE(sentCookies(service.last()), expected);
    }

    // Only the site's host gets and gives cookies. The site is "localhost" here, so the very same
    // server reached as 127.0.0.1 counts as another host.
    void foreignHostNeitherSetsNorReceivesCookies()
    {
        FakeService service;
        // Only the port is taken from the service. Its base URL, used below for /elsewhere, names
        // the host differently, and hosts are compared by name and not by the address they lead
        // to.
        TestEnv env(QStringLiteral("http://localhost:%1").arg(service.port()));
        service.on("GET", "/login", setting({"PHPSESSID=abc; Path=/"}));
        service.on("GET", "/elsewhere", setting({"foreign=1; Path=/"}));

        auto client = startClient();
        get(*client, "/login");
        get(*client, service.baseUrl() + QStringLiteral("/elsewhere"));
        // The login before this left PHPSESSID in the jar, so there was a cookie that could have
        // gone to the wrong host.
        QVERIFY(service.last().header("Cookie").isEmpty());

        get(*client, "/login");
        // A second request to the site shows both sides at once: its own cookie is sent, and the
        // one set by the other host is missing. The files are checked next, because a cookie could
        // be withheld from requests and still be stored.
        QCOMPARE(sentCookies(service.last()), (CookieMap{{"PHPSESSID", "abc"}}));
        QVERIFY(!readFile(jarFile(env.privateData())).contains("foreign"));
        QVERIFY(!readFile(backupFile(env.privateData())).contains("foreign"));
    }

    void jarScope_data()
    {
        QTest::addColumn<QUrl>("from");
        QTest::addColumn<QByteArray>("setCookie");
        QTest::addColumn<bool>("stored");

        // Cookies are not kept apart by port, so port 9 on the same address still counts as the
        // site. The last two rows show that sender and Domain must both fit: a right Domain from a
        // wrong host is refused, and so is the reverse.
        const QUrl site(QStringLiteral("http://127.0.0.1:8470/api/mobile.php"));
        const QUrl other(QStringLiteral("http://other.example/"));
        QTest::newRow("site host") << site << QByteArray("a=1; Path=/") << true;
        QTest::newRow("site host, another port") << QUrl(QStringLiteral("http://127.0.0.1:9/")) << QByteArray("a=1; Path=/") << true;
        QTest::newRow("another host") << other << QByteArray("a=1; Path=/") << false;
        QTest::newRow("site naming another domain") << site << QByteArray("a=1; Path=/; Domain=other.example") << false;
        QTest::newRow("another host naming the site") << other << QByteArray("a=1; Path=/; Domain=127.0.0.1") << false;
    }

    void jarScope()
    {
        QFETCH(QUrl, from);
        QFETCH(QByteArray, setCookie);
        QFETCH(bool, stored);
        TestEnv env(QStringLiteral("http://127.0.0.1:8470"));
        const QString dir = env.privateData() + QStringLiteral("/jar");
        const QUrl other(QStringLiteral("http://other.example/"));

        {
            // The inner scope ends this jar before another opens the same folder, so the second
            // count shows what was saved and not what the first object still remembers.
            PersistentCookieJar jar(dir);
            QCOMPARE(jar.setCookiesFromUrl(QNetworkCookie::parseCookies(setCookie), from), stored);
            QCOMPARE(jar.cookiesForSite().size(), stored ? 1 : 0);
            QVERIFY(jar.cookiesForUrl(other).isEmpty());
        }
        PersistentCookieJar reopened(dir);
        QCOMPARE(reopened.cookiesForSite().size(), stored ? 1 : 0);
        QVERIFY(reopened.cookiesForUrl(other).isEmpty());
    }

    // A cookie of another host that did end up in the file (an older build, a hand edit) is never
    // handed out, to that host or to ours.
    void storedForeignCookieIsNeverSent()
    {
        TestEnv env(QStringLiteral("http://127.0.0.1:8470"));
        const QString dir = env.privateData() + QStringLiteral("/jar");
        // Two forms of a foreign domain: an exact host, and one with a leading dot, which by
        // cookie rules covers subdomains. That is why a.example is asked for below as well as
        // other.example.
        writeFile(dir + QStringLiteral("/cookies.json"),
                  jarJson({QStringLiteral("PHPSESSID=x; path=/; domain=other.example"),
                           QStringLiteral("sub=1; path=/; domain=.example")}));
        PersistentCookieJar jar(dir);
        QVERIFY(jar.cookiesForUrl(QUrl(QStringLiteral("http://other.example/"))).isEmpty());
        QVERIFY(jar.cookiesForUrl(QUrl(QStringLiteral("http://a.example/"))).isEmpty());
        QVERIFY(jar.cookiesForSite().isEmpty());
    }

    // The jar's file is read under the backup's rules: an entry whose name or value would change what a
    // Cookie header says (NUL, CR, LF, ';') is dropped; the good entries beside it stay.
    void storedCookieThatWouldBreakTheHeaderIsDropped_data()
    {
        // Every bad line names the site's own address as its domain, so it can only be dropped for
        // its characters and not for its host.
        QTest::addColumn<QString>("line");
        QTest::newRow("NUL in the value") << QStringLiteral("bad=a%1b; path=/; domain=127.0.0.1").arg(QChar(0));
        QTest::newRow("CR in the value") << QStringLiteral("bad=a\rX-Injected: 1; path=/; domain=127.0.0.1");
        QTest::newRow("CR in the name") << QStringLiteral("b\rad=1; path=/; domain=127.0.0.1");
        QTest::newRow("quote in the value") << QStringLiteral("bad=\"a; path=/; domain=127.0.0.1");
    }

    void storedCookieThatWouldBreakTheHeaderIsDropped()
    {
        QFETCH(QString, line);
        TestEnv env(QStringLiteral("http://127.0.0.1:8470"));
        const QString dir = env.privateData() + QStringLiteral("/jar");
        // The JSON writer escapes control characters, so the file itself stays valid JSON and the
        // damage sits inside a single entry. The good cookie comes second, which shows that
        // reading goes on past the bad one.
        writeFile(dir + QStringLiteral("/cookies.json"),
                  jarJson({line, QStringLiteral("good=1; path=/; domain=127.0.0.1")}));
        PersistentCookieJar jar(dir);
        QCOMPARE(asMap(jar.cookiesForSite()), (CookieMap{{"good", "1"}}));
    }

    // The whole way: a reply's cookies go to the backup, the jar is lost, the next start restores
    // them with their attributes and sends them again.
    void restoresLostJarFromBackup()
    {
        FakeService service;
        TestEnv env(service.baseUrl());
        // The fixed date far ahead lets the restored expiry be compared exactly, and the session
        // cookie beside it shows that a missing expiry stays missing after the trip through the
        // backup.
        service.on("GET", "/login", setting({"PHPSESSID=abc; Path=/; HttpOnly", "remember_token=rt; Path=/; Expires=Fri, 01 Jan 2100 00:00:00 GMT"}));
        service.on("GET", "/feed", ScriptedReply::json({}));

        auto client = startClient();
        QCOMPARE(client->cookieBackupPath(), backupFile(env.privateData()));
        get(*client, "/login");
        QVERIFY(landed());
        QVERIFY(QFile::exists(backupFile(env.privateData())));

        // The client goes before its jar file is removed, so it can't write the file again. From
        // here on the backup is the only place the next start can get these cookies from.
        client.reset();
        QVERIFY(QFile::remove(jarFile(env.privateData())));
        env.restart();
        client = startClient();

        const auto cookies = client->cookieJar()->cookiesForSite();
        QCOMPARE(asMap(cookies), (CookieMap{{"PHPSESSID", "abc"}, {"remember_token", "rt"}}));
        for (const QNetworkCookie &c : cookies) {
            if (c.name() == "PHPSESSID") {
                QVERIFY(c.isHttpOnly());
                QVERIFY(c.isSessionCookie());
            } else {
                QVERIFY(!c.isHttpOnly());
                QCOMPARE(c.expirationDate().toUTC(), QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC));
            }
        }
        get(*client, "/feed");
        QCOMPARE(sentCookies(service.last()), (CookieMap{{"PHPSESSID", "abc"}, {"remember_token", "rt"}}));
    }

    // The rows spell out when a start reads the backup. Without a token, the jar must hold no
    // cookie of the site. With a token, other cookies don't matter, and only PHPSESSID or
    // remember_token keeps the backup out: theme=dark blocks a restore in the first case but not
    // in the second.
    void restoreDecision_data()
    {
        QTest::addColumn<bool>("hasToken");
        QTest::addColumn<QStringList>("jar");
        QTest::addColumn<bool>("restored");

        const QStringList empty;
        const QStringList other{QStringLiteral("theme=dark; path=/; domain=127.0.0.1")};
        const QStringList phpSession{QStringLiteral("PHPSESSID=jar; path=/; domain=127.0.0.1")};
        const QStringList remember{QStringLiteral("remember_token=jar; path=/; domain=127.0.0.1")};
        const QStringList foreignSession{QStringLiteral("PHPSESSID=x; path=/; domain=other.example")};

        QTest::newRow("no token, empty jar") << false << empty << true;
        QTest::newRow("no token, other cookies") << false << other << false;
        QTest::newRow("no token, PHPSESSID") << false << phpSession << false;
        QTest::newRow("no token, remember_token") << false << remember << false;
        QTest::newRow("token, empty jar") << true << empty << true;
        QTest::newRow("token, other cookies") << true << other << true;
        QTest::newRow("token, PHPSESSID") << true << phpSession << false;
        QTest::newRow("token, remember_token") << true << remember << false;
        // Only the site's cookies count: another host's session cookie is no session of ours.
        QTest::newRow("token, another host's PHPSESSID") << true << foreignSession << true;
    }

    void restoreDecision()
    {
        QFETCH(bool, hasToken);
        QFETCH(QStringList, jar);
        QFETCH(bool, restored);
        TestEnv env(QStringLiteral("http://127.0.0.1:8470"));
        if (hasToken)
            saveToken();
        if (!jar.isEmpty())
            writeFile(jarFile(env.privateData()), jarJson(jar));
        // The cookie named "restored" is in none of the jars above, so finding it proves that the
        // backup was read. The PHPSESSID beside it shows whose value won: with the foreign jar it
        // must be from-backup and not x.
        writeFile(backupFile(env.privateData()),
                  R"([{"name":"PHPSESSID","value":"from-backup","domain":"127.0.0.1","path":"/"},)"
                  R"({"name":"restored","value":"1","domain":"127.0.0.1","path":"/"}])");

        auto client = startClient();
        QCOMPARE(client->accessToken().has_value(), hasToken);
        const CookieMap cookies = asMap(client->cookieJar()->cookiesForSite());
        QCOMPARE(cookies.contains("restored"), restored);
        if (restored)
            QCOMPARE(cookies.value("PHPSESSID"), QByteArray("from-backup"));
    }

    void decodeBackup_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("secure");
        QTest::addColumn<bool>("httpOnly");
        // The two flags and the expiry describe only the last decoded cookie; in rows that fail or
        // decode to nothing they are fillers that the test never reaches.
        QTest::addColumn<qint64>("expires"); // of the last cookie; 0 for a session cookie

        QTest::newRow("empty name skipped")
            << QByteArray(R"([{"name":"","value":"x"},{"name":"a","value":"1"}])") << true << QStringList{"a"}
            << false << false << qint64(0);
        QTest::newRow("nameless and non-object entries skipped")
            << QByteArray(R"([7,"b=2",null,{"value":"x"},{"name":"a","value":"1"}])") << true << QStringList{"a"}
            << false << false << qint64(0);
        QTest::newRow("expires 0 is a session cookie")
            << QByteArray(R"([{"name":"a","value":"1","expires":0}])") << true << QStringList{"a"}
            << false << false << qint64(0);
        QTest::newRow("negative expires is a session cookie")
            << QByteArray(R"([{"name":"a","value":"1","expires":-86400000}])") << true << QStringList{"a"}
            << false << false << qint64(0);
        // The number is in milliseconds since the epoch: 4102444800000 is the start of the year
        // 2100 in UTC. Zero and negative values, in the rows above, mean no expiry instead of a
        // date in the past.
        QTest::newRow("positive expires kept")
            << QByteArray(R"([{"name":"a","value":"1","expires":4102444800000}])") << true << QStringList{"a"}
            << false << false << qint64(4102444800000);
        // Only a JSON true sets the flags; the text "true" is not converted.
        QTest::newRow("secure as text is not secure")
            << QByteArray(R"([{"name":"a","value":"1","secure":"true","httpOnly":"true"}])") << true
            << QStringList{"a"} << false << false << qint64(0);
        QTest::newRow("secure and httpOnly")
            << QByteArray(R"([{"name":"a","value":"1","secure":true,"httpOnly":true}])") << true
            << QStringList{"a"} << true << true << qint64(0);
        // Two grades of bad entry: one without a usable name is skipped and the rest is kept,
        // while a name or value with a forbidden character rejects the whole list, even when a
        // good cookie came before it. A jar file is treated differently and loses just the bad
        // entry.
        QTest::newRow("semicolon in a name fails all")
            << QByteArray(R"([{"name":"a","value":"1"},{"name":"b;c","value":"2"}])") << false << QStringList()
            << false << false << qint64(0);
        QTest::newRow("space in a name fails all")
            << QByteArray(R"([{"name":"a b","value":"1"},{"name":"c","value":"2"}])") << false << QStringList()
            << false << false << qint64(0);
        // Written into a cookie line as it stands, this value would end at the semicolon and add a
        // Domain attribute of its own.
        QTest::newRow("semicolon in a value fails all")
            << QByteArray(R"([{"name":"a","value":"1; Domain=other.example"}])") << false << QStringList()
            << false << false << qint64(0);
        QTest::newRow("an object, not a list")
            << QByteArray(R"({"name":"a","value":"1"})") << false << QStringList() << false << false << qint64(0);
        QTest::newRow("not JSON") << QByteArray("a=1; b=2") << false << QStringList() << false << false << qint64(0);
        QTest::newRow("empty list") << QByteArray("[]") << true << QStringList() << false << false << qint64(0);
    }

    void decodeBackup()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QStringList, names);
        QFETCH(bool, secure);
        QFETCH(bool, httpOnly);
        QFETCH(qint64, expires);

        const auto cookies = CookieBackup::decode(json);
        QCOMPARE(cookies.has_value(), ok);
        // A refused backup has nothing more to compare. An accepted but empty list stops a little
        // later, since last() needs at least one cookie.
        if (!cookies)
            return;
        QStringList decoded;
        for (const QNetworkCookie &c : *cookies)
            decoded << QString::fromUtf8(c.name());
        QCOMPARE(decoded, names);
        if (cookies->isEmpty())
            return;
        const QNetworkCookie &last = cookies->last();
        QCOMPARE(last.isSecure(), secure);
        QCOMPARE(last.isHttpOnly(), httpOnly);
        QCOMPARE(last.isSessionCookie(), expires == 0);
        if (expires)
            QCOMPARE(last.expirationDate().toMSecsSinceEpoch(), expires);
    }

    void clearSessionLeavesNothingToRestore_data()
    {
        QTest::addColumn<bool>("fromOlderJar");
        QTest::newRow("session from a reply") << false;
        QTest::newRow("session migrated from an older jar") << true;
    }

    void clearSessionLeavesNothingToRestore()
    {
        QFETCH(bool, fromOlderJar);
        FakeService service;
        TestEnv env(service.baseUrl());
        service.on("GET", "/login", setting({"PHPSESSID=abc; Path=/"}));
        service.on("GET", "/feed", ScriptedReply::json({}));
        if (fromOlderJar) {
            // The folder name without _v2 is the older jar's place. The client has to take this
            // session over on its first start, but must not do so again after the sign-out, when
            // the current jar is empty.
            writeFile(env.privateData() + QStringLiteral("/zv_cookies/cookies.json"),
                      jarJson({QStringLiteral("PHPSESSID=old; path=/; domain=127.0.0.1")}));
        }

        auto client = startClient();
        if (!fromOlderJar)
            get(*client, "/login");
        QVERIFY(!client->cookieJar()->cookiesForSite().isEmpty());
        QVERIFY(landed());
        QVERIFY(QFile::exists(backupFile(env.privateData())));

        runSync(client->clearSessionLocal());
        QVERIFY(client->cookieJar()->cookiesForSite().isEmpty());
        // Checked without landed() in between: the backup has to be gone by the time
        // clearSessionLocal() finishes, or a start right after signing out could restore the
        // session from it.
        QVERIFY(!QFile::exists(backupFile(env.privateData())));

        client.reset();
        env.restart();
        client = startClient();
        QCOMPARE(asMap(client->cookieJar()->cookiesForSite()), CookieMap());
        QVERIFY(!QFile::exists(backupFile(env.privateData())));
        get(*client, "/feed");
        QVERIFY(service.last().header("Cookie").isEmpty());
    }

    // Signing out while a request is on its way: whatever that late reply carries, the next start
    // must not find the session again.
    void clearDuringRequestStaysCleared_data()
    {
        QTest::addColumn<QList<QByteArray>>("lateSetCookie");
        QTest::newRow("late reply sets nothing") << QList<QByteArray>();
        QTest::newRow("late reply re-sends the session cookie") << QList<QByteArray>{"PHPSESSID=abc; Path=/"};
    }

    void clearDuringRequestStaysCleared()
    {
        QFETCH(QList<QByteArray>, lateSetCookie);
        FakeService service;
        TestEnv env(service.baseUrl());
        service.on("GET", "/login", setting({"PHPSESSID=abc; Path=/"}));
        service.on("GET", "/feed", setting(lateSetCookie));

        auto client = startClient();
        get(*client, "/login");
        QVERIFY(landed());
        QVERIFY(QFile::exists(backupFile(env.privateData())));

        ApiRequest request;
        request.path = QStringLiteral("/feed");
        // The order matters: the request is begun while the session is still there, the session is
        // cleared next, and only then is the reply waited for. In the second row that reply brings
        // the same PHPSESSID back.
        auto inFlight = client->send(std::move(request));
        // Nothing ran the event loop yet, so the service can't have answered.
        QVERIFY(service.requestsTo(QStringLiteral("/feed")).isEmpty());
        runSync(client->clearSessionLocal());
        const ApiReply reply = runSync(std::move(inFlight));
        QCOMPARE(reply.status, 200);
        // Shows that the request did carry the session, so its reply belongs to the one that was
        // just ended.
        QCOMPARE(sentCookies(service.last()), (CookieMap{{"PHPSESSID", "abc"}}));

        client.reset();
        env.restart();
        client = startClient();
        QCOMPARE(asMap(client->cookieJar()->cookiesForSite()), CookieMap());
        QVERIFY(!QFile::exists(backupFile(env.privateData())));
    }

    // The jar losing its cookies mid-run must not cost the backup that could bring them back.
    void replyWithEmptyJarKeepsBackup()
    {
        FakeService service;
        TestEnv env(service.baseUrl());
        service.on("GET", "/login", setting({"PHPSESSID=abc; Path=/"}));
        service.on("GET", "/feed", ScriptedReply::json({}));

        auto client = startClient();
        get(*client, "/login");
        QVERIFY(landed());
        const QByteArray backup = readFile(backupFile(env.privateData()));
        QVERIFY(backup.contains("PHPSESSID"));

        // Empties the jar alone, unlike clearSessionLocal(), which takes the backup with it. The
        // next reply then finds no cookies, and saving that state would replace the good backup
        // with an empty one.
        QVERIFY(client->cookieJar()->deleteAll());
        get(*client, "/feed");
        QVERIFY(landed());
        // Compared byte for byte, and after landed(), so that a rewrite still waiting in the queue
        // would have shown.
        QCOMPARE(readFile(backupFile(env.privateData())), backup);
    }

    // Without a private data directory the session lasts for the run: nothing goes to the documents
    // folder or the shared temporary directory instead.
    void withoutPrivateDirectorySessionStaysInMemory()
    {
        FakeService service;
        TestEnv env(service.baseUrl());
        // Only the private directory is taken away. The other two remain usable, so a fallback to
        // either would leave a file that the checks at the end find.
        env.setDirs(QString(), env.documents(), env.temp());
        service.on("GET", "/login", setting({"PHPSESSID=abc; Path=/"}));
        service.on("GET", "/feed", ScriptedReply::json({}));

        auto client = startClient();
        QCOMPARE(client->jarBaseDirectory(), QString());
        QCOMPARE(client->cookieBackupPath(), QString());
        get(*client, "/login");
        get(*client, "/feed");
        QCOMPARE(sentCookies(service.last()), (CookieMap{{"PHPSESSID", "abc"}}));
        QVERIFY(QDir(env.documents()).isEmpty());
        QVERIFY(QDir(env.temp()).isEmpty());
    }

    // Jars that older versions kept in the documents folder are migrated from, and the folder is left
    // exactly as it was, with the real locations of a home directory of the test's own.
    void documentsFolderIsOnlyRead_data()
    {
        // The cookie's value names the jar it came from, v1 or v2, so the migrated value tells
        // which folder was read when both exist.
        QTest::addColumn<QStringList>("olderDirs");
        QTest::addColumn<QByteArray>("migrated");
        QTest::newRow("documents/zv_cookies_v2") << QStringList{"zv_cookies_v2"} << QByteArray("v2");
        QTest::newRow("documents/zv_cookies") << QStringList{"zv_cookies"} << QByteArray("v1");
        QTest::newRow("both: the newer one wins") << QStringList{"zv_cookies", "zv_cookies_v2"} << QByteArray("v2");
    }

    void documentsFolderIsOnlyRead()
    {
        QFETCH(QStringList, olderDirs);
        QFETCH(QByteArray, migrated);
        FakeService service;
        TestEnv env(service.baseUrl());
        const QString home = env.root() + QStringLiteral("/home");
        const QString documents = home + QStringLiteral("/Documents");
        const QByteArrayList variables{"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};
        // An unset variable and an empty one are different things, so each old value is kept as an
        // optional and an unset one is removed again afterwards. The guard also runs when a
        // failing check leaves the test early; otherwise later tests would get this home
        // directory.
        QList<std::optional<QByteArray>> saved;
        for (const QByteArray &name : variables)
            saved << (qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        auto restoreEnvironment = qScopeGuard([&] {
            for (qsizetype i = 0; i < variables.size(); ++i) {
                if (saved[i])
                    qputenv(variables[i], *saved[i]);
                else
                    qunsetenv(variables[i]);
            }
        });
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
        qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toUtf8());
        // From here the directories come from the system's own lookup and no longer from the test
        // environment, so the variables above must be set first. With no user configuration in the
        // new home, the documents folder falls back to Documents inside it.
        AppDirs::clearOverride();
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents);
        const QString privateData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(privateData.startsWith(home + QStringLiteral("/.local/share/")));

        for (const QString &dir : olderDirs) {
            const QByteArray value = dir.endsWith(QLatin1String("v2")) ? "v2" : "v1";
            const QString file = documents + QLatin1Char('/') + dir + QStringLiteral("/cookies.json");
            writeFile(file, jarJson({QStringLiteral("PHPSESSID=%1; path=/; domain=127.0.0.1").arg(QLatin1String(value))}));
            // As a sync tool or the file manager leaves them: readable by others.
            QVERIFY(QFile::setPermissions(QFileInfo(file).absolutePath(), QFileDevice::Permissions(0x7755)));
            // Qt's flags use one hex digit each for owner, user, group and others, so 0x6644 is
            // mode 0644 and the 0x7755 above is 0755.
            QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions(0x6644)));
        }
        writeFile(documents + QStringLiteral("/notes.txt"), "mine");
        // Records path, permissions, change time and content of each entry, hidden ones included.
        // Folders are listed too, and their change time moves when something is created or removed
        // inside, so even a temporary file that is already gone would show. Sorting is needed
        // because the iterator promises no order.
        const auto snapshot = [&] {
            QStringList entries;
            QDirIterator it(documents, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo info(it.next());
                entries << QStringLiteral("%1 %2 %3 %4").arg(info.filePath()).arg(info.permissions().toInt(), 0, 16).arg(info.lastModified().toMSecsSinceEpoch()).arg(QLatin1String(readFile(info.filePath()).toHex()));
            }
            entries.sort();
            return entries;
        };
        const QStringList before = snapshot();

        // A new cookie forces the jar and the backup to be written, so the unchanged folder is not
        // just the result of nothing having been saved.
        service.on("GET", "/login", setting({"remember_token=r1; Path=/"}));
        service.on("GET", "/feed", ScriptedReply::json({}));
        auto client = startClient();
        QCOMPARE(client->jarBaseDirectory(), privateData);
        QCOMPARE(asMap(client->cookieJar()->cookiesForSite()), (CookieMap{{"PHPSESSID", migrated}}));
        get(*client, "/login");
        get(*client, "/feed");
        QCOMPARE(sentCookies(service.last()), (CookieMap{{"PHPSESSID", migrated}, {"remember_token", "r1"}}));

        QVERIFY(landed());
        QCOMPARE(snapshot(), before);
        QVERIFY(readFile(jarFile(privateData)).contains("remember_token"));
        QVERIFY(readFile(backupFile(privateData)).contains("remember_token"));

        // Signing out leaves the older jars as they are, and the next start does not take their
        // session over again.
        runSync(client->clearSessionLocal());
        QVERIFY(landed());
        QCOMPARE(snapshot(), before);
        client.reset();
        env.restart();
        client = startClient();
        QCOMPARE(asMap(client->cookieJar()->cookiesForSite()), CookieMap());
    }

    void migratesOlderJar_data()
    {
        QTest::addColumn<QStringList>("older");
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<bool>("migrated");

        const QStringList older{QStringLiteral("PHPSESSID=old; path=/; domain=127.0.0.1"),
                                QStringLiteral("remember_token=r1; path=/; domain=127.0.0.1")};
        QTest::newRow("current jar empty") << older << QStringList() << true;
        QTest::newRow("current jar has a site cookie")
            << older << QStringList{QStringLiteral("theme=dark; path=/; domain=127.0.0.1")} << false;
        QTest::newRow("older jar has another host's cookies only")
            << QStringList{QStringLiteral("PHPSESSID=old; path=/; domain=other.example")} << QStringList() << false;
        // A jar emptied by a sign-out: the session the older jar still holds does not come back.
        QTest::newRow("current jar there, empty") << older << QStringList{QString()} << false;
    }

    void migratesOlderJar()
    {
        QFETCH(QStringList, older);
        QFETCH(QStringList, current);
        QFETCH(bool, migrated);
        TestEnv env(QStringLiteral("http://127.0.0.1:8470"));
        writeFile(env.privateData() + QStringLiteral("/zv_cookies/cookies.json"), jarJson(older));
        // An empty list means that no current jar file exists, while a list holding one empty
        // string means a file with an empty JSON list. The two must behave differently: the first
        // allows migration, the second records a sign-out and blocks it.
        if (!current.isEmpty())
            writeFile(jarFile(env.privateData()), jarJson(current.first().isEmpty() ? QStringList() : current));

        auto client = startClient();
        const CookieMap cookies = asMap(client->cookieJar()->cookiesForSite());
        // value() gives empty bytes for a name that is not in the map, so this one comparison
        // covers both the migrated and the untouched case.
        QCOMPARE(cookies.value("PHPSESSID"), migrated ? QByteArray("old") : QByteArray());
        QCOMPARE(cookies.value("remember_token"), migrated ? QByteArray("r1") : QByteArray());
        if (!current.isEmpty() && !current.first().isEmpty())
            QCOMPARE(cookies.value("theme"), QByteArray("dark"));
        QVERIFY(landed());
        // Without a migration none of these starts writes a backup, not even the one whose current
        // jar has a cookie of its own.
        QCOMPARE(QFile::exists(backupFile(env.privateData())), migrated);
        if (!migrated)
            return;

        // Copied into the new jar's own file, and into the backup.
        PersistentCookieJar newJar(env.privateData() + QStringLiteral("/zv_cookies_v2"));
        QCOMPARE(asMap(newJar.cookiesForSite()), (CookieMap{{"PHPSESSID", "old"}, {"remember_token", "r1"}}));
        const auto backup = CookieBackup::decode(readFile(backupFile(env.privateData())));
        QVERIFY(backup);
        QCOMPARE(asMap(*backup), (CookieMap{{"PHPSESSID", "old"}, {"remember_token", "r1"}}));
    }

    void damagedFilesAreIgnoredAndKept_data()
    {
        QTest::addColumn<bool>("inBackup");
        QTest::addColumn<QByteArray>("content");

        // The length is given because the bytes include a NUL, where a plain C string would end.
        const QByteArray garbage("\x89PNG\r\n\x1a\n\x00\xff{[", 12);
        QTest::newRow("jar: garbage") << false << garbage;
        QTest::newRow("jar: not a list") << false << QByteArray(R"({"PHPSESSID":"abc"})");
        QTest::newRow("backup: garbage") << true << garbage;
        QTest::newRow("backup: not a list") << true << QByteArray(R"({"name":"PHPSESSID","value":"abc"})");
        // The good PHPSESSID must not be restored either, since one bad name rejects the whole
        // backup.
        QTest::newRow("backup: one bad name among good entries")
            << true << QByteArray(R"([{"name":"PHPSESSID","value":"abc"},{"name":"bad name","value":"1"}])");
    }

    void damagedFilesAreIgnoredAndKept()
    {
        QFETCH(bool, inBackup);
        QFETCH(QByteArray, content);
        FakeService service;
        TestEnv env(service.baseUrl());
        service.on("GET", "/login", setting({"PHPSESSID=fresh; Path=/"}));
        const QString path = inBackup ? backupFile(env.privateData()) : jarFile(env.privateData());
        writeFile(path, content);

        auto client = startClient();
        QVERIFY(client->initialized());
        // Damage counts as having no cookies, not as a failed start, and the file must still hold
        // the same bytes once the client is up.
        QVERIFY(client->cookieJar()->cookiesForSite().isEmpty());
        QCOMPARE(readFile(path), content);

        // And the client works on as usual.
        get(*client, "/login");
        QCOMPARE(asMap(client->cookieJar()->cookiesForSite()), (CookieMap{{"PHPSESSID", "fresh"}}));
    }

    void filesArePrivate_data()
    {
        QTest::addColumn<bool>("preexisting");
        QTest::newRow("new files") << false;
        QTest::newRow("replacing world-readable files") << true;
    }

    void filesArePrivate()
    {
        QFETCH(bool, preexisting);
        FakeService service;
        TestEnv env(service.baseUrl());
        service.on("GET", "/login", setting({"PHPSESSID=abc; Path=/"}));
        const QString jar = jarFile(env.privateData());
        const QString backup = backupFile(env.privateData());
        // Mode 0644. Replacing a file can carry its old permissions over to the new one, so the
        // second row starts from files that others may read and expects them to end as private as
        // new ones.
        const QFileDevice::Permissions worldReadable = ownerReadWrite | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (preexisting) {
            writeFile(jar, "[]");
            writeFile(backup, "[]");
            QVERIFY(QFile::setPermissions(jar, worldReadable));
            QVERIFY(QFile::setPermissions(backup, worldReadable));
        }

        auto client = startClient();
        get(*client, "/login");
        QVERIFY(landed());
        // The content is checked before the modes, to be sure that these are the newly written
        // files and not the "[]" placed there at the start.
        QVERIFY(readFile(jar).contains("PHPSESSID"));
        QVERIFY(readFile(backup).contains("PHPSESSID"));
        QCOMPARE(QFile::permissions(jar) & modeBits, ownerReadWrite);
        QCOMPARE(QFile::permissions(backup) & modeBits, ownerReadWrite);
    }
};

// No window is needed, but the network, the timers and qWait() do need the event loop of a core
// application.
QTEST_GUILESS_MAIN(TestCookieStore)
#include "tst_cookiestore.moc"
