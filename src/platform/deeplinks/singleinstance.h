#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One running program per user: the first start listens on a local socket in the user's runtime
// directory (only the user may connect); a later start hands its links to it and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // Longest link we take; a peer that sends more is cut off.
    static constexpr qsizetype maxLink = 4096;
    static constexpr qsizetype maxMessage = 16 * 1024;

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/zelvane/instance (the directory made private to the user), or "" without a
    // runtime directory.
    static QString defaultSocketPath();

    // Hands `links` to the program listening at `socketPath`; false when none answers.
    static bool forward(const QString &socketPath, const QStringList &links, int timeoutMs = 1000);

    // Listens at `socketPath`, replacing a socket file left by a program that is gone; false when
    // it cannot.
    bool listen(const QString &socketPath);
    QString socketPath() const { return m_path; }

Q_SIGNALS:
    void linkReceived(const QString &link);

private:
    void read(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
    QString m_path;
};
