#include "singleinstance.h"

#include "core/diag/zvlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr char separator = '\n';
// Connections the system holds for us while we have not taken them yet.
constexpr int backlog = 16;
} // namespace

// One connection: the line it is sending, and how long it may take.
struct SingleInstance::Peer
{
    QByteArray line;
    // The line being sent is already longer than a link: the rest of it, up to its break, is dropped.
    bool dropping = false;
    qsizetype received = 0;
    std::unique_ptr<ZvOneShotTimer> limit;
};

SingleInstance::SingleInstance(QObject *parent)
    : SingleInstance(ZvTimerFactory(), parent)
{
}

SingleInstance::SingleInstance(ZvTimerFactory timers, QObject *parent)
    : QObject(parent)
    , m_timers(timers ? std::move(timers) : zvQtTimerFactory())
{
}

SingleInstance::~SingleInstance()
{
    close();
}

QString SingleInstance::defaultSocketPath()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    const QString dir = runtime + QStringLiteral("/zelvane");
    if (!QDir().mkpath(dir))
        return {};
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir + QStringLiteral("/instance");
}

bool SingleInstance::forward(const QString &socketPath, const QStringList &links, int timeoutMs)
{
    if (socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    for (const QString &link : links) {
        const QByteArray bytes = link.trimmed().toUtf8();
        if (bytes.isEmpty() || bytes.size() > maxLink || bytes.contains(separator))
            continue;
        message += bytes + separator;
    }
    // Even with nothing to hand over, the running program was found: this start ends.
    if (!message.isEmpty()) {
        socket.write(message);
        if (!socket.waitForBytesWritten(timeoutMs))
            return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

namespace {

bool fillAddress(sockaddr_un &address, const QByteArray &path)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

// A listening socket at `path`, only the user allowed in. It is bound under a name of its own in the
// same folder, made private, and then moved to `path`, so nobody else can connect in between.
int listenAt(const QString &path)
{
    const QByteArray final = QFile::encodeName(path);
    const QByteArray staging = final + ".new-" + QByteArray::number(qint64(::getpid()));
    sockaddr_un address;
    if (!fillAddress(address, staging))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    ::unlink(staging.constData());
    const bool ready = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
        && ::chmod(staging.constData(), S_IRUSR | S_IWUSR) == 0 && ::listen(fd, backlog) == 0
        && ::rename(staging.constData(), final.constData()) == 0;
    if (!ready) {
        ::unlink(staging.constData());
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

SingleInstance::Claim SingleInstance::claim(const QString &socketPath, const QStringList &links)
{
    if (socketPath.isEmpty() || m_listener >= 0)
        return Claim::Unavailable;
    // Held from looking for the program until this start's socket is bound: without it two starts at
    // once both find nobody and both become the program. A lock left by a start that died is taken
    // over (its process is gone); one that never comes free leaves the claim to the socket alone.
    const auto step = [this](ClaimStep done) {
        if (m_claimSteps)
            m_claimSteps(done);
    };
    QLockFile lock(socketPath + QStringLiteral(".lock"));
    bool locked = lock.tryLock(0);
    if (!locked) {
        step(ClaimStep::WaitingForLock);
        locked = lock.tryLock(int(claimWait.count()));
    }
    if (!locked)
        qCWarning(lcLinks) << "another start holds the start lock; going on without it";
    if (forward(socketPath, links))
        return Claim::HandedOver;
    step(ClaimStep::FoundNobody);
    if (bind(socketPath))
        return Claim::Listening;
    // Found taken meanwhile (a start that took no lock): hand over to it.
    if (forward(socketPath, links))
        return Claim::HandedOver;
    return Claim::Unavailable;
}

bool SingleInstance::bind(const QString &socketPath)
{
    // Another program answering there keeps it (listening would replace its socket file).
    {
        QLocalSocket probe;
        probe.connectToServer(socketPath);
        if (probe.waitForConnected(200))
            return false;
    }
    // A file left by a program that ended without closing it: nobody answers there.
    QLocalServer::removeServer(socketPath);
    const int fd = listenAt(socketPath);
    if (fd < 0)
        return false;
    m_listener = fd;
    m_path = socketPath;
    return true;
}

bool SingleInstance::listen(const QString &socketPath)
{
    if (socketPath.isEmpty() || m_notifier)
        return false;
    if (m_listener >= 0 ? socketPath != m_path : !bind(socketPath))
        return false;
    m_notifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::acceptPending);
    return true;
}

void SingleInstance::acceptPending()
{
    while (m_listener >= 0) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            take(fd);
            continue;
        }
        const int error = errno;
        if (error == EINTR || error == ECONNABORTED)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK)
            return;
        // Descriptors or memory used up: the connection waits where it is, and the listener with it;
        // listening is tried again after a pause (at once it would only fail again, in a busy loop).
        qCWarning(lcLinks) << "could not take a connection:" << std::strerror(error);
        m_notifier->setEnabled(false);
        m_acceptRetry = m_timers(acceptPause, [this] {
            if (m_notifier)
                m_notifier->setEnabled(true);
        });
        return;
    }
}

void SingleInstance::take(int descriptor)
{
    if (int(m_peers.size()) >= maxConnections) {
        ::close(descriptor);
        return;
    }
    auto *socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    auto peer = std::make_unique<Peer>();
    // Counted from the start, not from the last byte: a peer sending a byte now and then is cut off too.
    peer->limit = m_timers(connectionLimit, [this, socket] { drop(socket); });
    m_peers.emplace(socket, std::move(peer));
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
}

void SingleInstance::read(QLocalSocket *socket)
{
    const auto it = m_peers.find(socket);
    if (it == m_peers.end())
        return;
    Peer &peer = *it->second;
    const QByteArray bytes = socket->readAll();
    peer.received += bytes.size();
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf(separator, from);
        const qsizetype stop = end < 0 ? bytes.size() : end;
        if (!peer.dropping) {
            peer.line += bytes.mid(from, stop - from);
            // Longer than any link (its break not yet come, or not counted): dropped whole.
            if (peer.line.size() > maxLink + 2) {
                peer.line.clear();
                peer.dropping = true;
            }
        }
        if (end < 0)
            break;
        from = end + 1;
        const QByteArray line = peer.line.trimmed();
        const bool whole = !peer.dropping;
        peer.line.clear();
        peer.dropping = false;
        if (!whole || line.isEmpty() || line.size() > maxLink)
            continue;
        // One link per connection: the rest of a burst is not read.
        drop(socket);
        Q_EMIT linkReceived(QString::fromUtf8(line));
        return;
    }
    if (peer.received > maxMessage)
        drop(socket);
}

void SingleInstance::drop(QLocalSocket *socket)
{
    const auto it = m_peers.find(socket);
    if (it == m_peers.end())
        return;
    // Its limit goes with it (this may be that timer's own call: the timers allow it).
    m_peers.erase(it);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void SingleInstance::close()
{
    while (!m_peers.empty())
        drop(m_peers.begin()->first);
    m_acceptRetry.reset();
    delete m_notifier;
    m_notifier = nullptr;
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
        ::unlink(QFile::encodeName(m_path).constData());
    }
}
