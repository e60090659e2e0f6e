#pragma once

#include "core/async/zvtimer.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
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

    // How a start's claim to be the program ended.
    enum class Claim {
        HandedOver, // a program answered and has the links: this start ends
        Listening, // this start is the program: the socket is bound, `listen` serves it
        Unavailable, // no socket could be had (no runtime directory): this start runs on its own
    };
    // A start's claim, made under a lock beside the socket so that starts at the same instant take
    // turns: the first binds the socket, every later one finds it and hands its links over. Needs no
    // application object (the links are taken once `listen` has been called and the loop runs).
    Claim claim(const QString &socketPath, const QStringList &links);
    // Longest a start waits for another's claim to end.
    static constexpr std::chrono::milliseconds claimWait{10000};
    // For tests: told each step of a claim as it is made, on the claiming thread.
    enum class ClaimStep {
        WaitingForLock, // another start is claiming: this one waits for it
        FoundNobody, // no program answered: this start binds the socket next
    };
    void setClaimSteps(std::function<void(ClaimStep)> steps) { m_claimSteps = std::move(steps); }

    // Serves the socket `claim` bound at `socketPath`; without a claim, listens there, replacing a
    // socket file left by a program that is gone. False when it cannot.
    bool listen(const QString &socketPath);
    QString socketPath() const { return m_path; }

Q_SIGNALS:
    void linkReceived(const QString &link);

private:
    struct Peer;

    bool bind(const QString &socketPath);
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
    std::function<void(ClaimStep)> m_claimSteps;
};
