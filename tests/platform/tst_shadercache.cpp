#include "platform/window/shadercache.h"
#include "support/fulldisk.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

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
        // The driver's stays off with room too: the disk may fill later.
        QCOMPARE(qgetenv("MESA_SHADER_CACHE_DISABLE"), QByteArray("true"));
    }
};

QTEST_GUILESS_MAIN(TestShaderCache)
#include "tst_shadercache.moc"
