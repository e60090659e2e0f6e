#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <chrono>

// The dev service as a child process on free ports, with a fixed seed; stopped when this goes.
class DevServiceProcess
{
public:
    ~DevServiceProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Asks it to end, and ends it when it does not within a few seconds.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Starts it and waits until both ports are known; false when it does not come up.
    bool start(const QString &program, const QStringList &extra = {}) { return startOn(program, extra, 0, 0); }

    // Ends it and starts it again on the same ports, as a restart of the service does (what it
    // held in memory is gone); false when it does not come back.
    bool restart(std::chrono::milliseconds down)
    {
        const int site = QUrl(siteUrl).port();
        const int chat = QUrl(chatUrl).port();
        stop();
        QTest::qWait(int(down.count()));
        return startOn(m_process.program(), m_extra, site, chat);
    }

private:
    bool startOn(const QString &program, const QStringList &extra, int site, int chat)
    {
        m_extra = extra;
        siteUrl.clear();
        chatUrl.clear();
        m_process.setProgram(program);
        m_process.setArguments(QStringList{"--port", QString::number(site), "--chat-port", QString::number(chat),
                                           "--seed", "7", "--quiet"}
                               + extra);
        m_process.start();
        if (!m_process.waitForStarted())
            return false;
        QDeadlineTimer deadline(20000);
        while (siteUrl.isEmpty() || chatUrl.isEmpty()) {
            if (deadline.hasExpired() || m_process.state() != QProcess::Running)
                return false;
            if (!m_process.canReadLine()) {
                m_process.waitForReadyRead(200);
                continue;
            }
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            const QString address = QStringLiteral("http://127.0.0.1:") + line.section(QLatin1Char(' '), -1);
            if (line.startsWith(QLatin1String("listening on ")))
                siteUrl = address;
            else if (line.startsWith(QLatin1String("chat listening on ")))
                chatUrl = address;
        }
        return true;
    }

public:
    QString siteUrl;
    QString chatUrl;

private:
    QProcess m_process;
    QStringList m_extra;
};
