#include "platform/window/shadercache.h"
#include "support/fulldisk.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sys/stat.h>

// The shader caches stay on disk only where the cache folder can take them.
class TestShaderCache : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A path nothing can be made under, whoever runs the test: a file stands where its folder would.
    QString underAFile() const
    {
        QFile file(m_dir.path() + QStringLiteral("/file"));
        file.open(QIODevice::WriteOnly);
        return file.fileName() + QStringLiteral("/cache");
    }

    // Whether `path` is a file of at least the driver's index size with a block behind every byte.
    static bool fullyAllocated(const QString &path)
    {
        struct stat file
        { };
        return ::stat(QFile::encodeName(path).constData(), &file) == 0 && file.st_size >= ShaderCache::driverIndexBytes
            && qint64(file.st_blocks) * 512 >= file.st_size;
    }

    static void clearSwitches()
    {
        for (const char *name : {"QT_DISABLE_SHADER_DISK_CACHE", "MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"})
            qunsetenv(name);
    }

private Q_SLOTS:
    void cleanup() { clearSwitches(); }

    void room_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("full");
        QTest::addColumn<qint64>("minimumFree");
        QTest::addColumn<bool>("room");
        const qint64 usual = ShaderCache::minimumFreeBytes;
        QTest::newRow("a folder with room") << m_dir.path() + "/a" << false << qint64(0) << true;
        QTest::newRow("a folder that cannot be made") << underAFile() << false << usual << false;
        QTest::newRow("a full disk") << m_dir.path() << true << qint64(0) << false;
        QTest::newRow("less left than the caches need") << m_dir.path() << false << (qint64(1) << 62) << false;
        QTest::newRow("no folder") << QString() << false << qint64(0) << false;
    }
    void room()
    {
        QFETCH(QString, folder);
        QFETCH(bool, full);
        QFETCH(qint64, minimumFree);
        QFETCH(bool, room);
        std::optional<FullDisk> disk;
        if (full)
            disk.emplace();
        QCOMPARE(ShaderCache::hasRoom(folder, minimumFree), room);
        disk.reset();
        // The probe leaves nothing behind.
        if (room)
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // Without room both caches are switched off before the first GL context; a switch the user set
    // keeps its value.
    void switchedOffWithoutRoom()
    {
        const std::optional<QByteArray> previous = qEnvironmentVariableIsSet("XDG_CACHE_HOME")
            ? std::optional<QByteArray>(qgetenv("XDG_CACHE_HOME"))
            : std::nullopt;
        const auto cacheHome = [](const QString &folder) -> bool {
            qputenv("XDG_CACHE_HOME", QFile::encodeName(folder));
            return ShaderCache::keepOffWithoutRoom();
        };

        qputenv("MESA_SHADER_CACHE_DISABLE", "false");
        const bool onWithoutRoom = cacheHome(underAFile());
        QVERIFY(!onWithoutRoom);
        QCOMPARE(qgetenv("QT_DISABLE_SHADER_DISK_CACHE"), QByteArray("1"));
        QCOMPARE(qgetenv("MESA_GLSL_CACHE_DISABLE"), QByteArray("true"));
        QCOMPARE(qgetenv("MESA_SHADER_CACHE_DISABLE"), QByteArray("false"));

        clearSwitches();
        const bool onWithRoom = cacheHome(m_dir.path() + QStringLiteral("/home-cache"));
        if (previous)
            qputenv("XDG_CACHE_HOME", *previous);
        else
            qunsetenv("XDG_CACHE_HOME");
        QVERIFY(onWithRoom);
        QVERIFY(!qEnvironmentVariableIsSet("QT_DISABLE_SHADER_DISK_CACHE"));
        // The driver's stays on with room, over an index that has all its blocks already.
        QVERIFY(!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE"));
        QVERIFY(!qEnvironmentVariableIsSet("MESA_GLSL_CACHE_DISABLE"));
        QVERIFY(fullyAllocated(m_dir.path() + QStringLiteral("/home-cache/mesa_shader_cache/index")));
    }

    // The driver's cache is on only over an index file the disk cannot refuse a page of later: one the
    // driver left with holes gets its blocks and keeps what it holds.
    void driverCacheOverAnIndexWithItsBlocks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("on");
        QTest::newRow("a new folder") << "new" << true;
        QTest::newRow("an index with holes") << "holes" << true;
        QTest::newRow("a full disk") << "full" << false;
        QTest::newRow("a folder that cannot be made") << "unmakeable" << false;
        QTest::newRow("the single-file layout") << "single file" << false;
        QTest::newRow("switched off by the user") << "user off" << false;
        QTest::newRow("no OpenGL to load") << "no driver" << false;
    }
    void driverCacheOverAnIndexWithItsBlocks()
    {
        QFETCH(QString, kind);
        QFETCH(bool, on);
        QTemporaryDir dir;
        const QString root = kind == QLatin1String("unmakeable") ? underAFile() : dir.path();
        const QString index = root + QStringLiteral("/mesa_shader_cache/index");
        qputenv("MESA_SHADER_CACHE_DIR", QFile::encodeName(root));
        const auto unset = qScopeGuard([] {
            for (const char *name : {"MESA_SHADER_CACHE_DIR", "MESA_DISK_CACHE_SINGLE_FILE"})
                qunsetenv(name);
        });
        const QByteArray held("\x05\0\0\0\0\0\0\0key", 11);
        if (kind == QLatin1String("holes")) {
            QVERIFY(QDir().mkpath(root + QStringLiteral("/mesa_shader_cache")));
            QFile file(index);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(held), held.size());
            QVERIFY(file.resize(ShaderCache::driverIndexBytes));
            file.close();
            QVERIFY(!fullyAllocated(index));
        }
        if (kind == QLatin1String("single file"))
            qputenv("MESA_DISK_CACHE_SINGLE_FILE", "1");
        if (kind == QLatin1String("user off"))
            qputenv("MESA_SHADER_CACHE_DISABLE", "1");
        std::optional<FullDisk> disk;
        if (kind == QLatin1String("full"))
            disk.emplace();
        ShaderCache::keepOffWithoutRoom(kind != QLatin1String("no driver"));
        disk.reset();

        QCOMPARE(!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE"), on);
        QCOMPARE(qEnvironmentVariableIsSet("MESA_GLSL_CACHE_DISABLE"), !on);
        QCOMPARE(fullyAllocated(index), on);
        if (kind == QLatin1String("holes")) {
            QFile file(index);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.size(), ShaderCache::driverIndexBytes);
            QCOMPARE(file.read(held.size()), held);
        }
        // Nothing is made for a cache that stays off.
        if (kind == QLatin1String("single file") || kind == QLatin1String("user off") || kind == QLatin1String("no driver"))
            QVERIFY(!QFile::exists(index));
    }
};

QTEST_GUILESS_MAIN(TestShaderCache)
#include "tst_shadercache.moc"
