#pragma once

#include <QHash>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QList>

// The support desk at /api/support.php: each sample account's tickets and their threads (in memory,
// one sample ticket each at start), new tickets and replies, each answered once by the desk, and an
// assistant that picks one of a few canned replies in the question's language.
class SupportRoutes
{
public:
    SupportRoutes();
    void install(QHttpServer &server);

    // The assistant's canned reply to `question`: Persian for a question in Persian.
    static QString assistantReply(const QString &question);

private:
    struct Message
    {
        QString text;
        bool staff = false;
    };
    struct Ticket
    {
        qint64 id = 0;
        QString subject;
        QString category;
        QString status;
        QList<Message> messages;
    };

    QHttpServerResponse handle(const QHttpServerRequest &req);
    QList<Ticket> &ticketsOf(const QString &username);
    Ticket *find(const QString &username, qint64 id);

    QHash<QString, QList<Ticket>> m_tickets; // user name (lower case) -> tickets, newest first
    qint64 m_nextId = 501;
};
