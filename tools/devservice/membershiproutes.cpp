/*
 * Answers plan, status and purchase requests for monthly memberships, keeping each account's plan
 * and last day in one in-memory table. A request passes through handle(), which checks action,
 * method, sign-in and token in that order before any account is touched. Reading or changing an
 * account goes through membership(), which creates, seeds and expires entries on the way, so no
 * timer is needed. A purchase only opens an order with ZeloRoutes; the plan changes later, when
 * the callback given to that order runs.
 */
#include "membershiproutes.h"

#include "authroutes.h"
#include "httpkit/httpkit.h"
#include "httpkit/recordedreplies.h"
#include "routekit.h"
#include "zeloroutes.h"

#include <QHttpServerRequest>

namespace {

using Status = QHttpServerResponder::StatusCode;

// A month of a plan.
constexpr int monthDays = 30;

// Compares the slug exactly, case included. An empty object means there is no such plan, which
// buy() turns into a 404; a body without a plan ends there too, as no plan has an empty slug.
QJsonObject planNamed(const QString &slug)
{
    for (const QJsonValue &plan : MembershipRoutes::plans()) {
        if (plan.toObject().value(QLatin1String("slug")).toString() == slug)
            return plan.toObject();
    }
    return {};
}

// What the gateway charges for a plan: the gateway's amount, else the price with tax, else the price.
qint64 chargeOf(const QJsonObject &plan)
{
    // An absent key reads as 0 and falls through to the next. Ultra is charged 272900 from its
    // gateway amount; Plus has neither that nor a tax line, so it is charged its price of 99000.
    for (const char *key : {"gateway_toman", "vat_toman", "price_toman"}) {
        const qint64 amount = plan.value(QLatin1String(key)).toInteger();
        if (amount > 0)
            return amount;
    }
    return 0;
}

} // namespace

MembershipRoutes &MembershipRoutes::shared()
{
    static MembershipRoutes routes;
    return routes;
}

// The variable is read once, when shared() is first called; changing it later has no effect on
// this run.
MembershipRoutes::MembershipRoutes()
    : m_listForm(qEnvironmentVariable("ZELVANE_DEV_PLANS_FORM") == QLatin1String("list"))
{
}

void MembershipRoutes::install(QHttpServer &server)
{
    // No method is named here, so reads and purchases both arrive at handle(), which sorts them
    // out.
    server.route("/api/site-membership.php", [this](const QHttpServerRequest &req) { return handle(req); });
}

const QJsonArray &MembershipRoutes::plans()
{
    // Highest level first, so a list read in its own order shows them upside down. Plus has no tax
    // line and no gateway amount; Ultra gives no Zelo bonus.
    static const QJsonArray list{
        QJsonObject{{"slug", "ultra"}, {"name", "Zelo Ultra"}, {"name_fa", "زلو الترا"}, {"price_toman", 249000}, {"vat_toman", 271410}, {"gateway_toman", 272900}, {"level", 2}},
        QJsonObject{{"slug", "plus"}, {"name", "Zelo Plus"}, {"name_fa", "زلو پلاس"}, {"price_toman", 99000}, {"zelo_bonus", 300}, {"level", 1}},
    };
    return list;
}

// Returns a reference into the hash, so use it at once: a later call for another account may
// insert an entry and move the storage.
MembershipRoutes::Membership &MembershipRoutes::membership(const QString &username)
{
    const QString key = username.toLower();
    auto it = m_members.find(key);
    if (it == m_members.end()) {
        Membership m;
        // The first sample account posts GIFs in the chat from the start.
        if (key == QLatin1String("sara_dev"))
            m = {QStringLiteral("plus"), QDate::currentDate().addDays(17)};
        it = m_members.insert(key, m);
    }
    // The last day still counts: a plan that ends today is kept and reported with 0 days, and is
    // cleared tomorrow. The emptied entry stays in the table, so the seeded account does not get
    // its first plan back.
    if (!it->plan.isEmpty() && it->until < QDate::currentDate())
        *it = {};
    return *it;
}

QJsonObject MembershipRoutes::status(const QString &username)
{
    const Membership &m = membership(username);
    const qint64 days = m.plan.isEmpty() ? 0 : QDate::currentDate().daysTo(m.until);
    // No plans: the app asks for them on their own.
    return RecordedReply::of(QStringLiteral("site-membership"), QStringLiteral("status"),
                             {{"active_plan", m.plan.isEmpty() ? QStringLiteral("none") : m.plan}, {"days_remaining", days}})
        .object();
}

QHttpServerResponse MembershipRoutes::handle(const QHttpServerRequest &req)
{
    const QString action = HttpKit::queryValue(req.url(), QStringLiteral("action"));
    const bool post = req.method() == QHttpServerRequest::Method::Post;
    if (action != QLatin1String("plans") && action != QLatin1String("status") && action != QLatin1String("buy"))
        return RouteKit::failure(QStringLiteral("Unknown action"), Status::BadRequest);
    // POST goes with buy and with nothing else, so a GET for buy and a POST for status both get
    // 405.
    if (post != (action == QLatin1String("buy")))
        return RouteKit::failure(QStringLiteral("Method not allowed"), Status::MethodNotAllowed);
    if (action == QLatin1String("plans")) {
        if (m_listForm)
            return RouteKit::json({{"success", true}, {"plans", plans()}});
        // QJsonObject orders its keys by name, so this form reads plus, then ultra, and the order
        // of plans() is lost.
        QJsonObject bySlug;
        for (const QJsonValue &plan : plans())
            bySlug.insert(plan.toObject().value(QLatin1String("slug")).toString(), plan);
        return RouteKit::json({{"success", true}, {"plans", bySlug}});
    }
    const QString username = AuthRoutes::shared().signedInUser(req);
    if (username.isEmpty())
        return RouteKit::failure(QStringLiteral("Sign in"), Status::Unauthorized);
    if (action == QLatin1String("status"))
        return RouteKit::json(status(username));
    const QJsonObject body = HttpKit::jsonBody(req.body());
    if (!AuthRoutes::shared().writeAllowed(req, body))
        return RouteKit::failure(QStringLiteral("Invalid security token"), Status::Forbidden);
    return buy(username, body, req);
}

// Opens the payment order and returns its address. The account stays as it is until the order's
// callback runs.
QHttpServerResponse MembershipRoutes::buy(const QString &username, const QJsonObject &body, const QHttpServerRequest &req)
{
    const QString slug = body.value(QLatin1String("plan")).toString();
    const QJsonObject plan = planNamed(slug);
    if (plan.isEmpty())
        return RouteKit::failure(QStringLiteral("Unknown plan"), Status::NotFound);
    // A missing or non-string path falls back to the default page.
    const QJsonValue path = body.value(QLatin1String("return_path"));
    const QString returnPath = path.isString() ? path.toString() : QStringLiteral("/zelo-membership");
    const QString what = plan.value(QLatin1String("name")).toString() + QStringLiteral(" · 1 month");
    // Paid: the plan is the account's for a month more (on top of what is left of the same plan).
    ZeloRoutes::OpenedOrder opened = ZeloRoutes::shared().openOrder(req, username, what, chargeOf(plan), returnPath, [this, username, slug] {
        // Looked up again at this point, since days may have passed since the order and a lapsed
        // plan must be cleared before it is extended. The callback holds copies of the name and
        // slug because it can outlive the request.
        Membership &m = membership(username);
        const QDate today = QDate::currentDate();
        // Must run before the plan is overwritten, as it compares the old one. With 17 days of
        // Plus left, buying Plus gives 47 days; buying Ultra gives 30 from today and drops the
        // rest of Plus.
        m.until = (m.plan == slug ? m.until : today).addDays(monthDays);
        m.plan = slug;
    });
    // The response type can only be moved, hence the move out of the optional.
    if (opened.refusal)
        return std::move(*opened.refusal);
    return RouteKit::json(RecordedReply::of(QStringLiteral("site-membership"), QStringLiteral("buy"), {{"payment_url", opened.paymentUrl}}).object());
}
