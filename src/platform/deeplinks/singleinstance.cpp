#include "singleinstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
constexpr char separator = '\n';
}

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close(); // removes the socket file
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

bool SingleInstance::listen(const QString &socketPath)
{
    if (socketPath.isEmpty() || m_server)
        return false;
    // Another program answering there keeps it (listening would replace its socket file).
    {
        QLocalSocket probe;
        probe.connectToServer(socketPath);
        if (probe.waitForConnected(200))
            return false;
    }
    // A file left by a program that ended without closing it: nobody answers there.
    QLocalServer::removeServer(socketPath);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath)) {
        delete server;
        return false;
    }
    m_server = server;
    m_path = socketPath;
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->bytesAvailable() + socket->property("zvRead").toLongLong() > maxMessage) {
                    socket->abort();
                    return;
                }
                socket->setProperty("zvRead", socket->property("zvRead").toLongLong() + socket->bytesAvailable());
                read(socket);
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

void SingleInstance::read(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(maxLink + 2).trimmed();
        if (line.isEmpty() || line.size() > maxLink)
            continue;
        Q_EMIT linkReceived(QString::fromUtf8(line));
    }
}
