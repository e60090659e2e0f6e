/*
 * Serves the support desk from memory, with one handler for every action. handle() turns away
 * callers who are not signed in, answers the two reading actions for requests other than POST, and
 * checks the write token before it looks at a posted action. The ticket actions reach their data
 * through ticketsOf(), which creates an account's list on first access, so even a read can add to
 * the map and use up an id. The assistant touches no ticket: it matches keywords against a fixed
 * table and picks the wording by the question's script.
 */
#include "supportroutes.h"

#include "authroutes.h"
#include "httpkit/httpkit.h"
#include "routekit.h"

#include <QHttpServerRequest>
#include <QJsonArray>
#include <QUrlQuery>

namespace {

using Status = QHttpServerResponder::StatusCode;

// One character from U+0600 to U+06FF is enough, so a mixed question such as "OBS چیست" counts as
// Persian. Empty text gives false.
bool persianText(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF)
            return true;
    }
    return false;
}

struct Canned
{
    // Keys must be in lower case: assistantReply() lowers the question before comparing, but not
    // the keys.
    QStringList keys;
    const char *english;
    const char *persian;
};

const QList<Canned> &canned()
{
    // Order decides: the first entry with a matching key answers, so a question with both "login"
    // and "stream" gets the password reply.
    static const QList<Canned> list = {
        {{"password", "sign in", "login", "رمز", "ورود"},
         "To reset your password, choose \"Forgot password\" on the sign-in page; a code comes by SMS. "
         "More help: https://help.zelvane.test/account",
         "برای بازیابی رمز، در صفحهٔ ورود «فراموشی رمز» را بزنید؛ کد با پیامک می‌آید. راهنمای بیشتر: https://help.zelvane.test/account"},
        {{"stream", "live", "obs", "rtmp", "استریم", "لایو", "پخش"},
         "To go live, open the creator dashboard and copy your stream key into your streaming app. "
         "Guide: https://help.zelvane.test/streaming",
         "برای پخش زنده، داشبورد استریمر را باز کنید و کلید پخش را در برنامهٔ پخش بگذارید. راهنما: https://help.zelvane.test/streaming"},
        {{"zelo", "pay", "buy", "money", "زلو", "پرداخت", "خرید"},
         "Zelo purchases show under Activity in your profile. If a payment did not arrive, open a ticket in Billing.",
         "خریدهای زلو در بخش فعالیت‌ها در پروفایل شما دیده می‌شوند. اگر پرداختی نرسید، در دستهٔ مالی تیکت باز کنید."},
    };
    return list;
}

QJsonObject ticketJson(qint64 id, const QString &subject, const QString &category, const QString &status)
{
    return {{"id", id}, {"subject", subject}, {"category", category}, {"status", status}};
}

} // namespace

SupportRoutes::SupportRoutes() = default;

// Keys match inside longer words too: "PAYMENT late" is lowered to "payment late", passes the
// first two entries and meets "pay" in the third. With no match the reply points to opening a
// ticket.
QString SupportRoutes::assistantReply(const QString &question)
{
    const bool persian = persianText(question);
    const QString q = question.toLower();
    for (const Canned &c : canned()) {
        for (const QString &key : c.keys) {
            if (q.contains(key))
                return QString::fromUtf8(persian ? c.persian : c.english);
        }
    }
    return persian ? QStringLiteral("پاسخ دقیقی پیدا نکردم. لطفاً یک تیکت باز کنید تا همکاران پشتیبانی پاسخ دهند.")
                   : QStringLiteral("I could not find an exact answer. Please open a ticket and the support team will reply.");
}

void SupportRoutes::install(QHttpServer &server)
{
    // The handler holds a pointer to this object, which therefore has to live as long as the
    // server uses the route.
    server.route("/api/support.php", [this](const QHttpServerRequest &req) { return handle(req); });
}

// The lower-case key makes the user name's letter case irrelevant. The returned reference points
// into the hash, so use it before another account's list is inserted.
QList<SupportRoutes::Ticket> &SupportRoutes::ticketsOf(const QString &username)
{
    const QString key = username.toLower();
    auto it = m_tickets.find(key);
    if (it == m_tickets.end()) {
        // Every account starts with one answered ticket, so the list and a thread show at once.
        Ticket sample{m_nextId++, QStringLiteral("Chat badge not showing / نشان چت نمایش داده نمی‌شود"), QStringLiteral("account"), QStringLiteral("answered"), {}};
        sample.messages << Message{QStringLiteral("My subscriber badge does not show in chat."), false}
                        << Message{QStringLiteral("Thanks! It should show again after you sign out and in. "
                                                  "See https://help.zelvane.test/badges\nممنون! پس از خروج و ورود دوباره نمایش داده می‌شود."),
                                   true};
        it = m_tickets.insert(key, {sample});
    }
    return *it;
}

// Searches the caller's own list alone, so another account's ticket id gives null just as an
// unknown one does. The pointer goes into the list and must not be kept across a prepend.
SupportRoutes::Ticket *SupportRoutes::find(const QString &username, qint64 id)
{
    for (Ticket &t : ticketsOf(username)) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

QHttpServerResponse SupportRoutes::handle(const QHttpServerRequest &req)
{
    const QString action = QUrlQuery(req.url()).queryItemValue(QStringLiteral("action"), QUrl::FullyDecoded);
    const bool post = req.method() == QHttpServerRequest::Method::Post;
    const QString username = AuthRoutes::shared().signedInUser(req);
    if (username.isEmpty())
        return RouteKit::plainFailure(QStringLiteral("Sign in required"), Status::Unauthorized);

    if (!post && action == QLatin1String("my_tickets")) {
        QJsonArray list;
        for (const Ticket &t : ticketsOf(username))
            list.append(ticketJson(t.id, t.subject, t.category, t.status));
        return QHttpServerResponse(QJsonObject{{"success", true}, {"tickets", list}});
    }
    if (!post && action == QLatin1String("thread")) {
        // A missing or non-numeric id converts to 0, which matches no ticket because ids count up
        // from 501.
        const Ticket *t = find(username, QUrlQuery(req.url()).queryItemValue(QStringLiteral("id")).toLongLong());
        if (!t)
            return RouteKit::plainFailure(QStringLiteral("Ticket not found"), Status::NotFound);
        QJsonArray messages;
        for (const Message &m : t->messages)
            messages.append(QJsonObject{{"message", m.text}, {"is_staff", m.staff ? 1 : 0}});
        return QHttpServerResponse(QJsonObject{{"success", true}, {"messages", messages}});
    }
    if (!post)
        return RouteKit::plainFailure(QStringLiteral("Unknown action"), Status::BadRequest);

    // The token is checked before the action's name, so a posted unknown action with a bad token
    // gets 403 and not 400.
    const QJsonObject body = HttpKit::jsonBody(req.body());
    if (!AuthRoutes::shared().writeAllowed(req, body))
        return RouteKit::plainFailure(QStringLiteral("Invalid security token"), Status::Forbidden);
    if (action == QLatin1String("assistant_ask")) {
        const QString question = body.value(QLatin1String("question")).toString().trimmed();
        if (question.isEmpty())
            return QHttpServerResponse(QJsonObject{{"success", true}, {"answer", QString()}});
        return QHttpServerResponse(QJsonObject{{"success", true}, {"answer", assistantReply(question)}});
    }
    if (action == QLatin1String("create")) {
        const QString subject = body.value(QLatin1String("subject")).toString().trimmed();
        const QString message = body.value(QLatin1String("message")).toString().trimmed();
        if (subject.isEmpty() || message.isEmpty())
            return RouteKit::plainFailure(QStringLiteral("Subject and message are required"), Status::UnprocessableEntity);
        QString category = body.value(QLatin1String("category")).toString();
        static const QStringList known{"financial", "streamer_support", "account", "rules", "feedback", "partnership", "other"};
        if (!known.contains(category))
            category = QStringLiteral("other");
        // The id is taken after validation, so a refused ticket uses none. When this is the
        // account's first request, the new ticket takes its number before ticketsOf() makes the
        // sample: 501 for the new one, 502 for the sample. The subject is cut to 120 characters,
        // the message is kept whole.
        Ticket t{m_nextId++, subject.left(120), category, QStringLiteral("open"), {{message, false}}};
        t.messages << Message{persianText(message) ? QStringLiteral("تیکت شما ثبت شد؛ به‌زودی پاسخ می‌دهیم.")
                                                   : QStringLiteral("We received your ticket and will answer soon."),
                              true};
        // Prepending keeps the newest ticket first, the order in which my_tickets lists them.
        ticketsOf(username).prepend(t);
        return QHttpServerResponse(QJsonObject{{"success", true}, {"ticket_id", t.id}});
    }
    if (action == QLatin1String("reply")) {
        // The id must be a JSON number; text gives 0 and ends in the 404 below.
        const qint64 id = body.value(QLatin1String("ticket_id")).toInteger();
        const QString message = body.value(QLatin1String("message")).toString().trimmed();
        Ticket *t = find(username, id);
        if (!t)
            return RouteKit::plainFailure(QStringLiteral("Ticket not found"), Status::NotFound);
        if (message.isEmpty())
            return RouteKit::plainFailure(QStringLiteral("Message is required"), Status::UnprocessableEntity);
        t->messages << Message{message, false};
        // A reply turns an "answered" ticket back to "open"; no staff message is added here.
        t->status = QStringLiteral("open");
        return QHttpServerResponse(QJsonObject{{"success", true}});
    }
    return RouteKit::plainFailure(QStringLiteral("Unknown action"), Status::BadRequest);
}
