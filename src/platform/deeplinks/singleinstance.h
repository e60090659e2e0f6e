#pragma once

#include "core/async/zvtimer.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <unordered_map>

class QLocalSocket;
class QSocketNotifier;

// One running program per user: the first start listens on a local socket in the user's runtime
// directory (only the user may connect); a later start hands its link to it and ends.
//
// Whoever else reaches the socket cannot make the program misbehave: each connection hands over one
// link (the first whole line; it is closed then), a line longer than a link is dropped whole, a
// connection that has not handed its link over within connectionLimit is closed, at most
// maxConnections are open at once (one more is closed unread), and when a connection cannot be taken
// (the descriptors used up) the listener stays and takes it after acceptPause.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // Longest link we take; a longer line is dropped whole.
    static constexpr qsizetype maxLink = 4096;
    // Most a connection may send before it is cut off.
    static constexpr qsizetype maxMessage = 16 * 1024;
    static constexpr int maxConnections = 8;
    static constexpr std::chrono::milliseconds connectionLimit{3000};
    static constexpr std::chrono::milliseconds acceptPause{500};

    explicit SingleInstance(QObject *parent = nullptr);
    // `timers` time the connections and the pause after a refused accept (the real timers when empty).
    explicit SingleInstance(ZvTimerFactory timers, QObject *parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/zelvane/instance (the directory made private to the user), or "" without a
    // runtime directory.
    static QString defaultSocketPath();

    // Hands `links` to the program listening at `socketPath` (which opens the first); false when none
    // answers.
    static bool forward(const QString &socketPath, const QStringList &links, int timeoutMs = 1000);

    // Listens at `socketPath`, replacing a socket file left by a program that is gone; false when
    // it cannot.
    bool listen(const QString &socketPath);
    QString socketPath() const { return m_path; }

Q_SIGNALS:
    void linkReceived(const QString &link);

private:
    struct Peer;

    void acceptPending();
    void take(int descriptor);
    void read(QLocalSocket *socket);
    void drop(QLocalSocket *socket);
    void close();

    ZvTimerFactory m_timers;
    int m_listener = -1;
    QSocketNotifier *m_notifier = nullptr;
    std::unique_ptr<ZvOneShotTimer> m_acceptRetry;
    std::unordered_map<QLocalSocket *, std::unique_ptr<Peer>> m_peers;
    QString m_path;
};
