#include "core/storage/appdirs.h"
#include "core/storage/filecommitqueue.h"
#include "core/storage/secretstore.h"
#include "support/fakeclock.h"
#include "support/testenv.h"

#include <QCoroSignal>
#include <QTest>

// Holds a keychain request open, as a password dialog of a locked keyring does, until release().
class Gate : public QObject
{
    Q_OBJECT
public:
    void release() { Q_EMIT released(); }
Q_SIGNALS:
    void released();
};

namespace {
// Awaits `task` in the background; `*result` is set once it has finished.
template<typename T>
QCoro::Task<> track(QCoro::Task<T> task, std::optional<T> *result)
{
    T value = co_await std::move(task);
    *result = std::move(value);
}
} // namespace

class TestSecretStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        SecretStore::instance().setKeychain({});
        SecretStore::instance().setBackend(SecretStore::Backend::Auto);
    }

    // A keyring that sits behind a dialog must not hold up the sign-in: past the limit the secret
    // goes to the private file, the log says so without the secret, and the keychain is not asked
    // again this run but for removals, which it is told of without being waited for.
    void aKeychainThatDoesNotAnswerGivesWayToTheFile()
    {
        TestEnv env;
        FakeClock clock;
        Gate gate;
        QList<SecretStore::Operation> asked;
        SecretStore &store = SecretStore::instance();
        store.setBackend(SecretStore::Backend::Auto);
        store.setKeychain(
            [&](SecretStore::Operation operation, QString, QString) -> QCoro::Task<SecretStore::Answer> {
                asked.append(operation);
                // The removal is told without being waited for: it answers at once, so that no call of
                // the keychain is still open when the test ends.
                if (operation != SecretStore::Operation::Remove)
                    co_await qCoro(&gate, &Gate::released);
                co_return SecretStore::Answer{.ok = true};
            },
            std::chrono::milliseconds(3000), clock.factory());
        const QString key = QStringLiteral("zv_test_secret");

        std::optional<bool> written;
        track(store.write(key, QStringLiteral("tok-3c9f")), &written);
        clock.advance(std::chrono::milliseconds(2999));
        QCOMPARE(written, std::nullopt);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^keychain write of zv_test_secret timed out: keeping secrets in the private file for the rest of the run$")));
        clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(written, std::optional<bool>(true));
        QCOMPARE(store.backend(), SecretStore::Backend::File);
        const QString file = SecretStore::filePath(key);
        QVERIFY(FileCommitQueue::instance().flush()); // on disk now
        QVERIFY(QFile::exists(file));
        QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

        // The dialog goes late: nothing changes.
        gate.release();
        QCoreApplication::processEvents(); // the late answer arrives through the event queue
        QCOMPARE(runSync(store.read(key)), std::optional<QString>(QStringLiteral("tok-3c9f")));
        QCOMPARE(asked, QList<SecretStore::Operation>{SecretStore::Operation::Write});

        QVERIFY(runSync(store.remove(key)));
        QVERIFY(!QFile::exists(file));
        QCOMPARE(asked, (QList<SecretStore::Operation>{SecretStore::Operation::Write, SecretStore::Operation::Remove}));
        QCOMPARE(clock.pending(), 0);
    }

    // A file left by such a run is the newer secret: a later run reads it before the keychain.
    void aFileLeftByAFallbackIsReadFirst()
    {
        TestEnv env;
        int asked = 0;
        SecretStore &store = SecretStore::instance();
        store.setBackend(SecretStore::Backend::File);
        const QString key = QStringLiteral("zv_test_secret");
        QVERIFY(runSync(store.write(key, QStringLiteral("newer"))));
        store.setBackend(SecretStore::Backend::Auto);
        store.setKeychain([&](SecretStore::Operation, QString, QString) -> QCoro::Task<SecretStore::Answer> {
            ++asked;
            co_return SecretStore::Answer{.ok = true, .text = QStringLiteral("older")};
        });
        QCOMPARE(runSync(store.read(key)), std::optional<QString>(QStringLiteral("newer")));
        QCOMPARE(asked, 0);
        QVERIFY(runSync(store.write(key, QStringLiteral("newest"))));
        // The removal waits behind the first write on the queue's thread.
        QVERIFY(FileCommitQueue::instance().flush());
        QVERIFY(!QFile::exists(SecretStore::filePath(key)));
        QCOMPARE(asked, 1);
    }

    void roundTripsWhereverItLands_data()
    {
        QTest::addColumn<int>("backend");
        QTest::newRow("auto") << int(SecretStore::Backend::Auto);
        QTest::newRow("file") << int(SecretStore::Backend::File);
    }

    void roundTripsWhereverItLands()
    {
        QFETCH(int, backend);
        TestEnv env;
        SecretStore &store = SecretStore::instance();
        store.setBackend(SecretStore::Backend(backend));
        const QString key = QStringLiteral("zv_test_secret");
        QVERIFY(runSync(store.write(key, QStringLiteral("s3cret"))));
        QCOMPARE(runSync(store.read(key)), std::optional<QString>(QStringLiteral("s3cret")));

        if (backend == int(SecretStore::Backend::Auto) && qEnvironmentVariableIsSet("ZELVANE_EXPECT_KEYCHAIN"))
            QCOMPARE(store.backend(), SecretStore::Backend::Auto);
        // Without a keychain it is a file only the user can read, never anything else.
        const QString file = SecretStore::filePath(key);
        QVERIFY(FileCommitQueue::instance().flush()); // on disk now
        if (store.backend() == SecretStore::Backend::File) {
            QVERIFY(QFile::exists(file));
            QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                     QFileDevice::Permissions());
        } else {
            QVERIFY(!QFile::exists(file));
        }

        QVERIFY(runSync(store.remove(key)));
        QCOMPARE(runSync(store.read(key)), std::nullopt);
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
