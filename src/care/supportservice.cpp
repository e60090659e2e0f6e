/*
 * Builds the support desk's requests and turns the replies into tickets, messages and text. Reads
 * carry their `action` in the query, and a reply without the expected list yields an empty one;
 * writes go through ServiceContext::write with a JSON body, and creating or replying raises unless
 * the reply reports success. The reads and the assistant's question run as coroutines inside
 * ServiceContext::run, while createTicket and reply hand their body to one shared write helper.
 */
#include "supportservice.h"

#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/replyreader.h"
#include "core/net/servicewrite.h"
#include "core/net/siterequest.h"
#include "session/authservice.h"

#include <QJsonArray>

namespace {

// The request both reads start from. The caller may append to the query before sending: thread()
// adds the id, so ticket 42 is asked for with action=thread and id=42.
ApiRequest readRequest(QString action)
{
    ApiRequest request;
    request.path = QString::fromLatin1(SupportService::path);
    request.query = {{QStringLiteral("action"), std::move(action)}};
    request.headers = SiteRequest::headers();
    request.headers << std::make_pair(QByteArray("Accept"), QByteArray("application/json"));
    return request;
}

ServiceWrite writeOf(QString action, QJsonObject body)
{
    ServiceWrite write;
    write.path = QString::fromLatin1(SupportService::path);
    write.action = std::move(action);
    write.headers = SiteRequest::headers();
    write.body = WriteBody::json(body);
    return write;
}

// The match is exact and case-sensitive: "Staff", a number or a missing key all give false.
bool staffWord(const QJsonValue &value)
{
    return value.isString() && value.toString() == QLatin1String("staff");
}

// The arguments are taken by value because createTicket and reply return this task without
// awaiting it: their own locals are gone by the time the write resumes, while the copies live on
// in the coroutine's frame.
QCoro::Task<> supportWrite(ServiceContext context, QString action, QJsonObject body, QString fallback)
{
    const ApiReply reply = co_await context.write(writeOf(std::move(action), std::move(body)));
    const std::optional<QJsonObject> answer = ReplyReader::object(reply);
    if (answer && ReplyReader::success(*answer))
        co_return;
    // A reply that is no JSON object has no error text to read, so the action's own fallback is
    // raised; otherwise the reply's error is taken, with the fallback passed along.
    throw ApiException(answer ? ReplyReader::error(*answer, fallback) : fallback);
}

} // namespace

SupportTicket SupportTicket::fromJson(const QJsonObject &json)
{
    using namespace JsonReader;
    SupportTicket ticket;
    ticket.id = integer(json, u"id", 0);
    ticket.subject = JsonReader::text(json, u"subject");
    // The default stands in only for a status that is missing, and it matches the default of the
    // struct's field; the same goes for the category below.
    ticket.status = optText(json, u"status").value_or(QStringLiteral("open"));
    ticket.category = optText(json, u"category").value_or(QStringLiteral("other"));
    return ticket;
}

SupportThreadMessage SupportThreadMessage::fromJson(const QJsonObject &json)
{
    using namespace JsonReader;
    SupportThreadMessage message;
    // An empty `message` is the message: only a missing one falls back to `body`.
    const std::optional<QString> own = optText(json, u"message");
    message.text = own ? *own : JsonReader::text(json, u"body");
    const QJsonValue staff = json.value(QLatin1String("is_staff"));
    // Any one of the signs is enough: `is_staff` as true or the number 1, or the word "staff" in
    // `from` or `sender`. So is_staff 0 with from "staff" still counts as staff, while is_staff
    // "1", a string, does not count by itself.
    message.isStaff = staff == QJsonValue(true) || (staff.isDouble() && staff.toDouble() == 1.0)
        || staffWord(json.value(QLatin1String("from"))) || staffWord(json.value(QLatin1String("sender")));
    return message;
}

SupportService::SupportService(ApiClient &client, AuthService &auth)
    : m_context(client, auth.tokenSource())
{
}

QCoro::Task<QList<SupportTicket>> SupportService::myTickets()
{
    // The lambda captures nothing and gets the context as a parameter: a coroutine's parameters
    // are kept in its frame, whereas captures would stay in the lambda object, which may be gone
    // when the coroutine resumes.
    return m_context.run([](ServiceContext context) -> QCoro::Task<QList<SupportTicket>> {
        co_await context.client().init();
        const ApiReply reply = co_await context.client().send(readRequest(QStringLiteral("my_tickets")));
        // The status is checked before the body, since an ended session would otherwise look like
        // a user without tickets.
        if (reply.status == 401)
            throw ApiException(QStringLiteral("Sign in required"), 401);
        QList<SupportTicket> tickets;
        const std::optional<QJsonObject> body = ReplyReader::object(reply);
        if (!body)
            co_return tickets;
        const QJsonValue list = body->value(QLatin1String("tickets"));
        if (!list.isArray())
            co_return tickets;
        for (const QJsonValue &row : list.toArray()) {
            // A row that is no object is skipped, but a value of the wrong kind inside a row
            // throws and ends the whole call.
            if (row.isObject())
                tickets << SupportTicket::fromJson(row.toObject());
        }
        co_return tickets;
    });
}

QCoro::Task<QList<SupportThreadMessage>> SupportService::thread(qint64 id)
{
    // The id travels as an argument for the same reason as the context: it has to outlive this
    // function's return.
    return m_context.run(
        [](ServiceContext context, qint64 id) -> QCoro::Task<QList<SupportThreadMessage>> {
            co_await context.client().init();
            ApiRequest request = readRequest(QStringLiteral("thread"));
            request.query << std::make_pair(QStringLiteral("id"), QString::number(id));
            const ApiReply reply = co_await context.client().send(std::move(request));
            QList<SupportThreadMessage> messages;
            const std::optional<QJsonObject> body = ReplyReader::object(reply);
            if (!body)
                co_return messages;
            QJsonValue list = body->value(QLatin1String("messages"));
            // `thread` is read only when `messages` is absent. An empty `messages` array is a
            // valid answer and stays the result; one of another kind, such as a string, is not
            // replaced either and gives an empty list.
            if (JsonReader::absent(list))
                list = body->value(QLatin1String("thread"));
            if (!list.isArray())
                co_return messages;
            for (const QJsonValue &row : list.toArray()) {
                if (!row.isObject())
                    continue;
                SupportThreadMessage message = SupportThreadMessage::fromJson(row.toObject());
                if (!message.text.isEmpty())
                    messages << std::move(message);
            }
            co_return messages;
        },
        id);
}

QCoro::Task<> SupportService::createTicket(QString category, QString subject, QString message)
{
    QJsonObject body{{QStringLiteral("category"), category},
                     {QStringLiteral("subject"), subject},
                     {QStringLiteral("message"), message}};
    return supportWrite(m_context, QStringLiteral("create"), std::move(body), QStringLiteral("Could not create ticket"));
}

QCoro::Task<> SupportService::reply(qint64 ticketId, QString message)
{
    // The ticket's number goes out under both keys, so a change to one has to be made to the
    // other.
    QJsonObject body{{QStringLiteral("ticket_id"), ticketId},
                     {QStringLiteral("id"), ticketId},
                     {QStringLiteral("message"), message}};
    return supportWrite(m_context, QStringLiteral("reply"), std::move(body), QStringLiteral("Reply failed"));
}

QCoro::Task<std::optional<QString>> SupportService::assistantAsk(QString question)
{
    return m_context.run(
        [](ServiceContext context, QString question) -> QCoro::Task<std::optional<QString>> {
            const QJsonObject body{{QStringLiteral("question"), question}};
            const ApiReply reply = co_await context.write(writeOf(QStringLiteral("assistant_ask"), body));
            const std::optional<QJsonObject> answer = ReplyReader::object(reply);
            if (!answer)
                co_return std::nullopt;
            // The first key that holds a text wins, in this order. An empty text counts as found:
            // an empty `answer` beside a `reply` of "Hi" gives the empty text, not "Hi".
            for (const QStringView key : {u"answer", u"reply", u"message"}) {
                if (std::optional<QString> text = JsonReader::optText(*answer, key))
                    co_return text;
            }
            co_return std::nullopt;
        },
        std::move(question));
}
