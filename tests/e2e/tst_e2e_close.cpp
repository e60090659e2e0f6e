// The real program closed by its window with a live and its chat on screen: it ends, with status 0,
// every time. Closes with a live open used to crash now and then or leave the process behind with
// the window gone, so it is done several times over.
#include "support/devserviceprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_service.start(QStringLiteral(ZV_DEVSERVICE))); }

    void closingWithALiveOpenEnds()
    {
        for (int round = 0; round < 5; ++round) {
            QTemporaryDir home;
            QVERIFY(QDir().mkpath(home.path() + "/runtime"));
            QFile::setPermissions(home.path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("XDG_DATA_HOME", home.path() + "/data");
            environment.insert("XDG_CACHE_HOME", home.path() + "/cache");
            environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
            environment.insert("XDG_RUNTIME_DIR", home.path() + "/runtime");
            // It opens the first live of the home tab, then closes its window once the chat has
            // filled in beside the picture.
            environment.insert("ZELVANE_BENCH_OPEN_LIVE", "1");
            environment.insert("ZELVANE_BENCH_CLOSE_AFTER_LIVE", "2000");
            QProcess program;
            program.setProcessEnvironment(environment);
            program.setProcessChannelMode(QProcess::MergedChannels);
            program.start(QStringLiteral(ZV_PROGRAM),
                          {"--site-url", m_service.siteUrl, "--chat-url", m_service.chatUrl});
            QVERIFY(program.waitForStarted());
            QByteArray said;
            const bool closed = waitForLine(program, said, "zelvane: closing the window", 90000);
            if (!closed)
                program.kill();
            QVERIFY2(closed, said.right(4000).constData());
            // Once the window is closed the process ends, promptly and cleanly.
            const bool ended = program.waitForFinished(15000);
            said += program.readAll();
            if (!ended) {
                program.kill();
                program.waitForFinished();
            }
            QVERIFY2(ended, qPrintable(QStringLiteral("round %1: still running after its window closed\n").arg(round)
                                       + QString::fromUtf8(said.right(4000))));
            QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                     qPrintable(QStringLiteral("round %1: exit %2\n").arg(round).arg(program.exitCode())
                                + QString::fromUtf8(said.right(4000))));
        }
    }
};

QTEST_GUILESS_MAIN(TestE2eClose)
#include "tst_e2e_close.moc"
