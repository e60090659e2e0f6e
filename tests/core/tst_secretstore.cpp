#include "core/storage/appdirs.h"
#include "core/storage/secretstore.h"
#include "support/testenv.h"

#include <QtTest>

class TestSecretStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        if (store.backend() == SecretStore::Backend::File) {
            QVERIFY(QFile::exists(file));
            QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                                 | QFileDevice::WriteOther),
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
