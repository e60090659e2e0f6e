// The real program closed by its window with a live and its chat on screen: it ends, with status 0,
// every time. Closes with a live open used to crash now and then or leave the process behind with
// the window gone, so it is done several times over. And on the OpenGL road, its cache folder on a
// small disk that fills a moment after the start: the live still opens and the program still ends
// cleanly (the GL driver's cache, mapped from that disk, used to end it with a bus error).
#include "support/devserviceprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

class TestE2eClose : public QObject
{
    Q_OBJECT

    DevServiceProcess m_service;

    // Reads the program's output until `line` shows; false when it ends first or after `ms`.
    static bool waitForLine(QProcess &program, QByteArray &said, const QByteArray &line, int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!said.contains(line)) {
            if (deadline.hasExpired() || program.state() != QProcess::Running)
                return false;
            program.waitForReadyRead(200);
            said += program.readAll();
        }
        return true;
    }

    // Starts the program with its files under `home` and its cache folder at `cache`, lets the probe
    // open the first live and close the window two seconds after its first frame, and checks that it
    // ends with status 0. `meanwhile` runs three seconds after the start.
    void runUntilClosed(const QString &home, const QString &cache, const QProcessEnvironment &extra, int round,
                        const std::function<void()> &meanwhile)
    {
        QVERIFY(QDir().mkpath(home + "/runtime"));
        QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", home + "/data");
        environment.insert("XDG_CACHE_HOME", cache);
        environment.insert("XDG_CONFIG_HOME", home + "/config");
        environment.insert("XDG_RUNTIME_DIR", home + "/runtime");
        // It opens the first live of the home tab, then closes its window once the chat has
        // filled in beside the picture.
        environment.insert("ZELVANE_BENCH_OPEN_LIVE", "1");
        environment.insert("ZELVANE_BENCH_CLOSE_AFTER_LIVE", "2000");
        for (const QString &name : extra.keys())
            environment.insert(name, extra.value(name));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(ZV_PROGRAM), {"--site-url", m_service.siteUrl, "--chat-url", m_service.chatUrl});
        QVERIFY(program.waitForStarted());
        QByteArray said;
        if (meanwhile) {
            waitForLine(program, said, "\x01never said", 3000);
            meanwhile();
        }
        const bool closed = waitForLine(program, said, "zelvane: closing the window", 90000);
        if (!closed) {
            if (program.state() == QProcess::Running)
                program.kill();
            program.waitForFinished(5000);
            said += program.readAll();
        }
        QVERIFY2(closed, qPrintable(QStringLiteral("round %1: exit %2 (status %3) before the close\n").arg(round).arg(program.exitCode()).arg(int(program.exitStatus())) + QString::fromUtf8(said.right(4000))));
        // Once the window is closed the process ends, promptly and cleanly.
        const bool ended = program.state() == QProcess::NotRunning || program.waitForFinished(15000);
        said += program.readAll();
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, qPrintable(QStringLiteral("round %1: still running after its window closed\n").arg(round) + QString::fromUtf8(said.right(4000))));
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                 qPrintable(QStringLiteral("round %1: exit %2\n").arg(round).arg(program.exitCode())
                            + QString::fromUtf8(said.right(4000))));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_service.start(QStringLiteral(ZV_DEVSERVICE))); }

    void closingWithALiveOpenEnds()
    {
        for (int round = 0; round < 5; ++round) {
            QTemporaryDir home;
            runUntilClosed(home.path(), home.path() + "/cache", {}, round, {});
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The cache folder on a disk of 80 MiB that is filled to the last byte three seconds after the
    // start, before the live opens (its video needs shaders of its own), on the OpenGL road.
    void aDiskThatFillsMidRunDoesNotEndIt()
    {
        QTemporaryDir home;
        const QString disk = home.path() + QStringLiteral("/small-disk");
        QVERIFY(QDir().mkpath(disk));
        QProcess mount;
        mount.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=80m", "tmpfs", disk});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("no small disk to fill: mounting a tmpfs needs root (%1)")
                                 .arg(QString::fromLocal8Bit(mount.readAllStandardError()).trimmed())));
        const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {"-l", disk}); });
        QProcessEnvironment gl;
        gl.insert("QSG_RHI_BACKEND", "opengl");
        runUntilClosed(home.path(), disk + QStringLiteral("/cache"), gl, 0, [disk] {
            QFile filler(disk + QStringLiteral("/filler"));
            if (!filler.open(QIODevice::WriteOnly))
                return;
            const QByteArray block(1 << 20, 'x');
            while (filler.write(block) == block.size()) {
            }
            filler.flush();
        });
    }
};

QTEST_GUILESS_MAIN(TestE2eClose)
#include "tst_e2e_close.moc"
