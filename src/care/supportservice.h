#pragma once

#include "core/net/servicecontext.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

class ApiClient;
class AuthService;

// One of the user's support tickets.
struct SupportTicket
{
    qint64 id = 0;
    QString subject;
    QString status = QStringLiteral("open");
    QString category = QStringLiteral("other");

    // Throws JsonReader::TypeError for a value of the wrong kind.
    static SupportTicket fromJson(const QJsonObject &json);
};

// One message of a ticket's thread: the user's own, or the support staff's.
struct SupportThreadMessage
{
    QString text;
    bool isStaff = false;

    static SupportThreadMessage fromJson(const QJsonObject &json);
};

// The client of the support desk: the user's tickets, one ticket's thread, a new ticket, a reply,
// and one question to the support assistant. Made per use; keeps nothing between calls. Failures are
// raised as ApiException or NetworkError; a value of the wrong kind in a reply as JsonReader::TypeError.
class SupportService
{
public:
    SupportService(ApiClient &client, AuthService &auth);

    // Raises "Sign in required" (401) when the session has ended.
    QCoro::Task<QList<SupportTicket>> myTickets();
    // Messages with an empty text are left out.
    QCoro::Task<QList<SupportThreadMessage>> thread(qint64 id);
    QCoro::Task<> createTicket(QString category, QString subject, QString message);
    QCoro::Task<> reply(qint64 ticketId, QString message);
    // The assistant's answer, trimmed (maybe empty); none when the reply says nothing.
    QCoro::Task<std::optional<QString>> assistantAsk(QString question);

    static constexpr const char *path = "/api/support.php";

private:
    ServiceContext m_context;
};

Q_DECLARE_METATYPE(SupportTicket)
