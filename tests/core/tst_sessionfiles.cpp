#include "core/config/appconfig.h"
#include "core/net/apiclient.h"
#include "core/net/persistentcookiejar.h"
#include "core/storage/appdirs.h"
#include "core/storage/filecommitqueue.h"
#include "core/storage/secretstore.h"
#include "support/fakeservice.h"
#include "support/heldcommits.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QNetworkCookie>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

// The session's files (the cookie jar, its backup, the secret file) are changed without waiting for
// the disk: each change is staged at once and put in place by the file queue's thread.
namespace {

const QFileDevice::Permissions modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::WriteOther | QFileDevice::ExeOther;
const QString site = QStringLiteral("http://127.0.0.1:8470");
const QString secretKey = QStringLiteral("zv_test_secret");

QString jarDir(const QString &base) { return base + QStringLiteral("/zv_cookies_v2"); }
QString jarFile(const QString &base) { return jarDir(base) + QStringLiteral("/cookies.json"); }
QString backupFile(const QString &base) { return base + QStringLiteral("/zv_cookie_backup_v1.json"); }

QByteArray onDisk(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray sessionCookie(const QString &base)
{
    for (const QNetworkCookie &cookie : PersistentCookieJar(jarDir(base)).cookiesForSite()) {
        if (cookie.name() == "PHPSESSID")
            return cookie.value();
    }
    return {};
}

// What a folder holds besides what it should: a staged file left behind would show here.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

HeldCommits *heldAtExit = nullptr;

// The child run of exitLandsPendingChanges: changes the jar and the secret while the queue is held,
// then ends the program; the queue is let go only once the program is ending.
int changeAndExit(const QString &base)
{
    AppConfig::setSiteUrl(site);
    AppDirs::setOverride({base, QString(), QString()});
    SecretStore::instance().setBackend(SecretStore::Backend::File);
    auto *jar = new PersistentCookieJar(jarDir(base));
    FileCommitQueue::instance();
    heldAtExit = new HeldCommits;
    std::atexit([] { heldAtExit->release(); });
    QNetworkCookie cookie("PHPSESSID", "at-exit");
    cookie.setDomain(QStringLiteral("127.0.0.1"));
    cookie.setPath(QStringLiteral("/"));
    jar->insertCookie(cookie);
    // What the jar handed to the queue stays there when the jar goes.
    delete jar;
    {
        // The file backend answers without suspending.
        auto written = SecretStore::instance().write(secretKey, QStringLiteral("tok-exit"));
        if (!written.isReady())
            return 2;
    }
    std::exit(0);
}

// A keychain of the test's own, for the file backend the suite runs on: answers from a map, or
// fails every request while `silent`.
struct FakeKeychain
{
    QMap<QString, QString> entries;
    bool silent = false;

    void install()
    {
        SecretStore::instance().setBackend(SecretStore::Backend::Keychain);
        SecretStore::instance().setKeychain(
            [this](SecretStore::Operation operation, QString key, QString value) -> QCoro::Task<SecretStore::Answer> {
                if (silent)
                    co_return SecretStore::Answer{};
                switch (operation) {
                case SecretStore::Operation::Read:
                    if (!entries.contains(key))
                        co_return SecretStore::Answer{false, true, {}};
                    co_return SecretStore::Answer{true, false, entries.value(key)};
                case SecretStore::Operation::Write:
                    entries.insert(key, value);
                    co_return SecretStore::Answer{true, false, {}};
                case SecretStore::Operation::Remove:
                    entries.remove(key);
                    co_return SecretStore::Answer{true, false, {}};
                }
                co_return SecretStore::Answer{};
            });
    }
    ~FakeKeychain()
    {
        SecretStore::instance().setKeychain({});
        SecretStore::instance().setBackend(SecretStore::Backend::File);
    }
};

// Signs in on `service` with a fresh client: the jar and its backup get PHPSESSID=`value`.
void signIn(FakeService &service, const QByteArray &value)
{
    ScriptedReply login = ScriptedReply::json({{QStringLiteral("success"), true}});
    login.headers << std::make_pair(QByteArray("Set-Cookie"), "PHPSESSID=" + value + "; Path=/; HttpOnly");
    service.on("GET", "/login", login);
    ApiClient client;
    runSync(client.init());
    ApiRequest request;
    request.path = QStringLiteral("/login");
    runSync(client.send(std::move(request)));
    FileCommitQueue::instance().flush();
}

// The session a new start finds.
QByteArray sessionAtStart()
{
    ApiClient client;
    runSync(client.init());
    for (const QNetworkCookie &cookie : runSync(client.cookiesForSite())) {
        if (cookie.name() == "PHPSESSID")
            return cookie.value();
    }
    return {};
}

bool sealedOnDisk(const QString &path)
{
    const QByteArray bytes = onDisk(path);
    return bytes.startsWith("ZVS1") && !bytes.contains("PHPSESSID");
}

} // namespace

class TestSessionFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A reply's cookies, their backup and a new token are all in place for this run while the disk
    // has not taken any of them yet; once the queue moves they land, private.
    void changesReturnBeforeTheyAreOnDisk()
    {
        FakeService service;
        TestEnv env(service.baseUrl());
        ScriptedReply login = ScriptedReply::json({{QStringLiteral("success"), true}});
        login.headers << std::make_pair(QByteArray("Set-Cookie"), QByteArray("PHPSESSID=abc; Path=/; HttpOnly"));
        service.on("GET", "/login", login);
        ApiClient client;
        runSync(client.init());
        const QString base = env.privateData();
        {
            HeldCommits held;
            ApiRequest request;
            request.path = QStringLiteral("/login");
            runSync(client.send(std::move(request)));
            QVERIFY(runSync(SecretStore::instance().write(secretKey, QStringLiteral("tok-1"))));
            held.waitForFirst();

            // The queue's thread stands in front of the first change: the calls returned regardless.
            QVERIFY(!QFile::exists(jarFile(base)));
            QVERIFY(!QFile::exists(backupFile(base)));
            QVERIFY(!QFile::exists(SecretStore::filePath(secretKey)));
            // This run already reads them back.
            QCOMPARE(sessionCookie(base), QByteArray("abc"));
            QCOMPARE(runSync(SecretStore::instance().read(secretKey)), std::optional<QString>(QStringLiteral("tok-1")));

            held.release();
            QVERIFY(FileCommitQueue::instance().flush());
        }
        for (const QString &path : {jarFile(base), backupFile(base)}) {
            QVERIFY2(onDisk(path).contains("PHPSESSID"), qPrintable(path));
            QCOMPARE(QFile::permissions(path) & modeBits, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        QCOMPARE(onDisk(SecretStore::filePath(secretKey)), QByteArray("tok-1"));
        QCOMPARE(QFile::permissions(SecretStore::filePath(secretKey)) & modeBits,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(entries(jarDir(base)), QStringList{QStringLiteral("cookies.json")});
    }

    // A removal queued behind a write of the same file wins: the secret never comes back.
    void removalAfterAWriteWins_data()
    {
        QTest::addColumn<bool>("writeStillWaits"); // or is being put in place already
        QTest::newRow("write being put in place") << false;
        QTest::newRow("write still waiting") << true;
    }

    void removalAfterAWriteWins()
    {
        QFETCH(bool, writeStillWaits);
        TestEnv env;
        SecretStore &store = SecretStore::instance();
        const QString secret = SecretStore::filePath(secretKey);
        {
            HeldCommits held;
            if (writeStillWaits) {
                // Something else holds the queue's thread.
                QVERIFY(FileCommitQueue::instance().write(env.privateData() + QStringLiteral("/other"), "x"));
                held.waitForFirst();
            }
            QVERIFY(runSync(store.write(secretKey, QStringLiteral("tok-old"))));
            if (!writeStillWaits)
                held.waitForFirst();
            QVERIFY(runSync(store.remove(secretKey)));
            QCOMPARE(runSync(store.read(secretKey)), std::nullopt);
            held.release();
            QVERIFY(FileCommitQueue::instance().flush());
            const QList<HeldCommits::Change> seen = held.seen();
            QCOMPARE(seen.last().path, secret);
            QCOMPARE(seen.last().content, std::nullopt);
        }
        QVERIFY(!QFile::exists(secret));
        QCOMPARE(runSync(store.read(secretKey)), std::nullopt);
        QVERIFY(entries(QFileInfo(secret).absolutePath()).isEmpty());
    }

    // With a keychain, the jar and its backup are sealed with a key kept there, and a new start reads
    // them back (the backup too, once the jar has lost the session).
    void sealedWithTheKeychainsKey()
    {
        FakeService service;
        TestEnv env(service.baseUrl());
        FakeKeychain keychain;
        keychain.install();
        signIn(service, "sealed-1");
        const QString base = env.privateData();
        QVERIFY(keychain.entries.contains(QLatin1String(ApiClient::jarKeyName)));
        for (const QString &path : {jarFile(base), backupFile(base)}) {
            QVERIFY2(sealedOnDisk(path), qPrintable(path));
            QCOMPARE(QFile::permissions(path) & modeBits, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        QCOMPARE(sessionAtStart(), QByteArray("sealed-1"));

        QVERIFY(QFile::remove(jarFile(base)));
        QCOMPARE(sessionAtStart(), QByteArray("sealed-1"));
        FileCommitQueue::instance().flush();
        QVERIFY(sealedOnDisk(jarFile(base)));
    }

    // A jar and a backup an older version left in the clear are read, then sealed.
    void olderClearJarIsReadThenSealed()
    {
        FakeService service;
        TestEnv env(service.baseUrl());
        signIn(service, "clear-1");
        const QString base = env.privateData();
        QVERIFY(onDisk(jarFile(base)).contains("clear-1"));
        QVERIFY(onDisk(backupFile(base)).contains("clear-1"));

        FakeKeychain keychain;
        keychain.install();
        QCOMPARE(sessionAtStart(), QByteArray("clear-1"));
        FileCommitQueue::instance().flush();
        QVERIFY(sealedOnDisk(jarFile(base)));
        QVERIFY(sealedOnDisk(backupFile(base)));
        QCOMPARE(sessionAtStart(), QByteArray("clear-1"));
    }

    // A key that is not the jar's, or none, breaks nothing: no crash, the sealed files are left as
    // they are (a later start with the key still finds the session), and a new session is kept.
    void keyNotTheJarsIsSafe_data()
    {
        QTest::addColumn<QString>("keychainNow");
        QTest::newRow("another key") << QStringLiteral("other");
        QTest::newRow("the key gone") << QStringLiteral("gone");
        QTest::newRow("not a key") << QStringLiteral("garbage");
        QTest::newRow("keychain silent") << QStringLiteral("silent");
    }

    void keyNotTheJarsIsSafe()
    {
        QFETCH(QString, keychainNow);
        FakeService service;
        TestEnv env(service.baseUrl());
        FakeKeychain keychain;
        keychain.install();
        signIn(service, "kept-1");
        const QString base = env.privateData();
        const QByteArray jarBefore = onDisk(jarFile(base));
        const QByteArray backupBefore = onDisk(backupFile(base));
        const QMap<QString, QString> held = keychain.entries;
        const QString keyName = QLatin1String(ApiClient::jarKeyName);
        if (keychainNow == QLatin1String("other"))
            keychain.entries[keyName] = QString::fromLatin1(QByteArray(32, 'k').toBase64());
        else if (keychainNow == QLatin1String("gone"))
            keychain.entries.remove(keyName);
        else if (keychainNow == QLatin1String("garbage"))
            keychain.entries[keyName] = QStringLiteral("not a key");
        else
            keychain.silent = true;

        QCOMPARE(sessionAtStart(), QByteArray());
        FileCommitQueue::instance().flush();
        QCOMPARE(onDisk(jarFile(base)), jarBefore);
        QCOMPARE(onDisk(backupFile(base)), backupBefore);

        if (keychainNow == QLatin1String("silent")) {
            // The keychain back: nothing was lost.
            keychain.silent = false;
            keychain.install();
            QCOMPARE(sessionAtStart(), QByteArray("kept-1"));
            keychain.entries = held;
        }
        // A new sign-in is kept, and read back by the next start.
        keychain.install();
        signIn(service, "kept-2");
        QCOMPARE(sessionAtStart(), QByteArray("kept-2"));
        if (keychainNow != QLatin1String("silent"))
            QVERIFY(sealedOnDisk(jarFile(base)));
    }

    // The folders the app makes for its files are the user's alone, and so is every folder made on
    // the way to them (the app's own cache folder above its pictures, ~/.cache when it is missing); a
    // folder that was there keeps its mode.
    void foldersMadeOnTheWayArePrivate_data()
    {
        QTest::addColumn<bool>("cacheThere");
        QTest::newRow("the cache folder there") << true;
        QTest::newRow("the cache folder missing") << false;
    }
    void foldersMadeOnTheWayArePrivate()
    {
        QFETCH(bool, cacheThere);
        const QFileDevice::Permissions userOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        const QFileDevice::Permissions shared = userOnly | QFileDevice::ReadGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::ExeOther;
        QTemporaryDir home;
        const QString cache = home.path() + QStringLiteral("/.cache");
        if (cacheThere) {
            QVERIFY(QDir().mkdir(cache));
            QVERIFY(QFile::setPermissions(cache, shared));
        }
        const QString app = cache + QStringLiteral("/zelvane");
        const QString pictures = app + QStringLiteral("/images");
        QVERIFY(AppDirs::ensurePrivateDir(pictures));
        QCOMPARE(QFile::permissions(pictures) & modeBits, userOnly);
        QCOMPARE(QFile::permissions(app) & modeBits, userOnly);
        QCOMPARE(QFile::permissions(cache) & modeBits, cacheThere ? shared : userOnly);
        // Made already: still there, still private.
        QVERIFY(AppDirs::ensurePrivateDir(pictures));
        QCOMPARE(QFile::permissions(pictures) & modeBits, userOnly);
        // A file in the way is no folder.
        QFile inTheWay(app + QStringLiteral("/uploads"));
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
        inTheWay.close();
        QVERIFY(!AppDirs::ensurePrivateDir(inTheWay.fileName()));
        QVERIFY(!AppDirs::ensurePrivateDir(inTheWay.fileName() + QStringLiteral("/below")));
    }

    // The program ending with changes still queued: they land before it is gone.
    void exitLandsPendingChanges()
    {
        TestEnv env(site);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--change-and-exit"), env.privateData()});
        QVERIFY(child.waitForFinished(-1));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(sessionCookie(env.privateData()), QByteArray("at-exit"));
        QCOMPARE(onDisk(SecretStore::filePath(secretKey)), QByteArray("tok-exit"));
        QCOMPARE(entries(jarDir(env.privateData())), QStringList{QStringLiteral("cookies.json")});
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--change-and-exit") == 0)
        return changeAndExit(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestSessionFiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sessionfiles.moc"
