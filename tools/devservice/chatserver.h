#pragma once

#include <QHttpServer>

// The chat server's port. For now it only answers that it is there.
class ChatServer {
public:
    ChatServer();
    quint16 listen(quint16 port);   // 0 picks a free port; returns the port, 0 on failure

private:
    QHttpServer m_server;
};
