#include "chatserver.h"

ChatServer::ChatServer()
{
    m_server.route("/", [] { return QStringLiteral("ok"); });
}

quint16 ChatServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}
