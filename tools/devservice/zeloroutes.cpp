/*
 * Runs the Zelo currency in memory: wallets with their history, cheers that move Zelo between
 * accounts, and purchases through a simulated payment gateway. A purchase, from buy() or from
 * other code through openOrder(), is stored by place(), authorized or closed by gatewayChoice(),
 * and takes effect in apply() when the site's verify address is visited. Because the gateway may
 * sit on a second server, both servers work on the one shared object and its orders, and each
 * order remembers the site to return to. attach() should come before the first request, since
 * channel names and cheers depend on the catalog.
 */
#include "zeloroutes.h"

#include "authroutes.h"
#include "catalog.h"
#include "chatstore.h"
#include "httpkit/httpkit.h"
#include "httpkit/recordedreplies.h"
#include "routekit.h"
#include "subscriptionroutes.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTimer>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace {

using Status = QHttpServerResponder::StatusCode;

// A cheer's message, as the app's field takes it.
constexpr qsizetype longestMessage = 200;
// Far above any balance, so an amount can't overflow the sums.
constexpr double largestAmount = 1e12;

// One of the service's recorded replies to /api/zelo.php, with `fields` written over its body, sent as
// RouteKit::json().
QHttpServerResponse zeloReply(const QString &name, const QJsonObject &fields = {})
{
    // The HTTP status comes from the recording too, so a refusal is chosen by name alone.
    const RecordedReply r = RecordedReply::of(QStringLiteral("zelo"), name, fields);
    return RouteKit::json(r.object(), Status(r.status));
}

// The title is escaped here, but `bodyHtml` goes in as it is, so callers must escape whatever they
// put into it. The no-store header makes a browser ask again instead of showing an order in a
// state it has since left.
QHttpServerResponse page(const QString &title, const QString &bodyHtml, Status status = Status::Ok)
{
    const QByteArray html = "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
                            "<title>"
        + title.toHtmlEscaped().toUtf8() + " - Payment gateway (dev)</title>"
                                           "<style>body{font-family:sans-serif;background:#f3f5f9;color:#1d2330;margin:0;padding:32px}"
                                           "main{max-width:420px;margin:auto;background:#fff;border-radius:12px;padding:24px;box-shadow:0 2px 8px #0002}"
                                           "a{display:block;text-align:center;padding:12px;margin:10px 0;border-radius:8px;text-decoration:none;font-weight:bold}"
                                           "#pay{background:#059669;color:#fff}#cancel{border:1px solid #c5cad3;color:#1d2330}#fail{background:#e91916;color:#fff}"
                                           ".price{font-size:28px;font-weight:bold}small{color:#5f6673}</style></head><body><main>"
        + bodyHtml.toUtf8() + "</main></body></html>\n";
    QHttpServerResponse r(QByteArrayLiteral("text/html; charset=utf-8"), html, status);
    r.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    return r;
}

QString toman(qint64 amount)
{
    // The locale is fixed so the grouping doesn't depend on the machine: 250000 gives "250,000
    // Toman".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(amount) + QStringLiteral(" Toman");
}

// A number the app sends: a whole JSON number, 0 or more; none for anything else.
std::optional<qint64> wholeNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The range is checked before the cast, because converting a double that doesn't fit qint64 is
    // undefined. 5 and 5.0 pass; 2.5, -1 and the text "5" give none.
    if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d > largestAmount)
        return std::nullopt;
    return qint64(d);
}

// A field of a package as the list writes it: a number (truncated) or a text of digits; else 0.
qint64 packageField(const QJsonObject &package, const char *key)
{
    // 99.9 gives 99 and " 250 " gives 250, while "2,500" gives 0 because toLongLong() takes no
    // group separators. Callers therefore can't tell an unreadable field from a real 0.
    const QJsonValue v = package.value(QLatin1String(key));
    if (v.isDouble())
        return qint64(v.toDouble());
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// The site's origin as the request reached it; only our own loopback addresses are taken.
std::optional<QString> siteOf(const QHttpServerRequest &req)
{
    // The port is required: "localhost:8080" matches and "localhost" alone doesn't. The result
    // becomes the front of redirect addresses, which is why the whole header has to match.
    static const QRegularExpression loopback(QStringLiteral("^(127\\.0\\.0\\.1|localhost):\\d{1,5}$"));
    const QString host = QString::fromLatin1(req.value(QByteArrayLiteral("host")));
    if (!loopback.match(host).hasMatch())
        return std::nullopt;
    return QStringLiteral("http://") + host;
}

// Where a purchase returns on the site: a path of its own, never another host.
bool localPath(const QString &path)
{
    // "/channel/x?tab=1" passes. "//host" and "/\host" fail in the lookahead, since browsers read
    // both as another host. An empty path fails too, and so does one with "#", so markers can
    // simply be added at the end.
    static const QRegularExpression form(QStringLiteral("^/(?![/\\\\])[A-Za-z0-9/_.~%=&-]*(\\?[A-Za-z0-9/_.~%=&-]*)?$"));
    return form.match(path).hasMatch();
}

QString withMarkers(const QString &path, const QString &markers)
{
    // "/wallet" becomes "/wallet?status=cancel", and "/wallet?tab=1" becomes
    // "/wallet?tab=1&status=cancel".
    return path + (path.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + markers;
}

} // namespace

ZeloRoutes &ZeloRoutes::shared()
{
    static ZeloRoutes routes;
    return routes;
}

// The catalog is not owned and must outlive its use here. Without one, seeded history has no
// display names and every cheer is refused as having no such channel.
void ZeloRoutes::attach(const Catalog *catalog)
{
    m_catalog = catalog;
}

void ZeloRoutes::install(QHttpServer &server)
{
    server.route("/api/zelo.php", [this](const QHttpServerRequest &req) { return handle(req); });
    // verify() answers later from a timer, so this route takes over the responder instead of
    // returning a response.
    server.route("/payment/verify", [this](const QHttpServerRequest &req, QHttpServerResponder &&responder) {
        verify(req, std::move(responder));
    });
    // The same-origin gateway, only while no second origin serves it.
    server.route("/gateway", [this](const QHttpServerRequest &req) {
        // The base is tested on each request, not when the route is added, so installGateway() may
        // be called before or after install().
        return m_gatewayBase.isEmpty() ? gatewayPage(req) : RouteKit::failure(QStringLiteral("Not found"), Status::NotFound);
    });
    server.route("/gateway/<arg>", [this](const QString &choice, const QHttpServerRequest &req) {
        return m_gatewayBase.isEmpty() ? gatewayChoice(req, choice) : RouteKit::failure(QStringLiteral("Not found"), Status::NotFound);
    });
}

// Setting the base does two things at once: the site's own gateway routes start answering "Not
// found", and place() builds payment addresses under `base`. The same m_orders serves both
// servers, so an order placed on one can be paid on the other.
void ZeloRoutes::installGateway(QHttpServer &server, const QString &base)
{
    m_gatewayBase = base;
    server.route("/gateway", [this](const QHttpServerRequest &req) { return gatewayPage(req); });
    server.route("/gateway/<arg>", [this](const QString &choice, const QHttpServerRequest &req) { return gatewayChoice(req, choice); });
}

// Keeps the places that are not objects, so a position in this array can differ from the index a
// purchase sends. buy() does the conversion.
const QJsonArray &ZeloRoutes::packages()
{
    // The list as the service sends it: every way it writes a price, and a place that holds no
    // package, which the index a purchase names does not count.
    static const QJsonArray list = RecordedReply::of(QStringLiteral("zelo"), QStringLiteral("packages"))
                                       .object()
                                       .value(QLatin1String("packages"))
                                       .toArray();
    return list;
}

bool ZeloRoutes::strict()
{
    // Read once for the whole run, and only the value 1 turns it on.
    static const bool on = qEnvironmentVariableIntValue("ZELVANE_DEV_STRICT_MONEY") == 1;
    return on;
}

// Finds the account's wallet or creates it, seeding the sample accounts on first use. Names are
// compared in lower case. The reference points into m_wallets, and a later call for an account
// without a wallet may insert and invalidate it, so copy what you need first.
ZeloRoutes::Wallet &ZeloRoutes::wallet(const QString &username)
{
    const QString key = username.toLower();
    if (const auto it = m_wallets.find(key); it != m_wallets.end())
        return *it;
    Wallet w;
    const QDateTime now = QDateTime::currentDateTime();
    const auto channelName = [this](const QString &name) {
        // Looked up while the wallet is being seeded and then stored as text, so a catalog
        // attached afterwards doesn't fill in the missing names.
        const Channel *c = m_catalog ? m_catalog->find(name) : nullptr;
        return c ? c->displayName : QString();
    };
    const auto add = [&](const char *type, qint64 amount, const QString &message, int hoursAgo, const QString &user = {},
                         const QString &displayName = {}) {
        // Appends, so the calls below must go from the newest entry to the oldest, the order
        // transactions() sends them in.
        w.transactions.append(Transaction{QString::fromLatin1(type), amount, message, now.addSecs(-hoursAgo * 3600), user, displayName});
    };
    // Balances that agree with their history; the other accounts start empty.
    if (key == QLatin1String("sara_dev")) {
        // 5000 bought less 300 and 500 cheered leaves 4200, and the two cheers make up the 800
        // spent.
        w.balance = 4200;
        w.lifetimeSpent = 800;
        add("cheer", -300, QStringLiteral("GG!"), 20, QStringLiteral("arman_cs"), channelName(QStringLiteral("arman_cs")));
        add("cheer", -500, QStringLiteral("دمت گرم 🔥"), 46, QStringLiteral("chef_nazanin"), channelName(QStringLiteral("chef_nazanin")));
        add("purchase", 5000, QStringLiteral("5000 Zelo package"), 70);
    } else if (key == QLatin1String("sarasoltani")) {
        w.balance = 2600;
        add("cheer_received", 600, QString(), 30, QStringLiteral("night.owl"), QStringLiteral("Night Owl"));
        add("purchase", 2000, QStringLiteral("2500 Zelo package"), 96);
    } else if (key == QLatin1String("amir_dev")) {
        w.balance = 1500; // and no history
    } else if (key == QLatin1String("admin_dev")) {
        w.balance = 10000;
        add("purchase", 10000, QStringLiteral("10000 Zelo package"), 120);
    }
    return *m_wallets.insert(key, w);
}

// Writes the history line only. The caller changes the balance itself, and the two must be done
// together or they stop agreeing.
void ZeloRoutes::record(const QString &username, Transaction transaction)
{
    Wallet &w = wallet(username);
    w.transactions.prepend(std::move(transaction));
    // A long evening's worth; older lines go.
    if (w.transactions.size() > 200)
        w.transactions.resize(200);
}

QHttpServerResponse ZeloRoutes::handle(const QHttpServerRequest &req)
{
    const QString action = HttpKit::queryValue(req.url(), QLatin1String("action"));
    const bool post = req.method() == QHttpServerRequest::Method::Post;
    // The package list needs no account, so it is answered before the sign-in check.
    if (action == QLatin1String("packages")) {
        if (post)
            return RouteKit::failure(QStringLiteral("Method not allowed"), Status::MethodNotAllowed);
        return zeloReply(QStringLiteral("packages"));
    }
    static const QStringList writes{QStringLiteral("balance"), QStringLiteral("buy"), QStringLiteral("cheer")};
    const bool write = writes.contains(action);
    if (!write && action != QLatin1String("transactions"))
        return zeloReply(QStringLiteral("unknown-action"));
    // Holds in both directions: "transactions" must be a GET, and the three write actions,
    // "balance" among them, must be a POST.
    if (post != write)
        return RouteKit::failure(QStringLiteral("Method not allowed"), Status::MethodNotAllowed);
    const QString username = AuthRoutes::shared().signedInUser(req);
    if (username.isEmpty())
        return zeloReply(QStringLiteral("signed-out"));
    if (!write)
        return RouteKit::json(transactions(username));

    const QJsonObject body = HttpKit::jsonBody(req.body());
    // Everything below needs an accepted token, even "balance", which changes no amounts.
    if (!AuthRoutes::shared().writeAllowed(req, body))
        return zeloReply(QStringLiteral("bad-token"));
    if (action == QLatin1String("balance")) {
        const Wallet &w = wallet(username);
        return zeloReply(QStringLiteral("balance"), {{"balance", w.balance}, {"lifetime_spent", w.lifetimeSpent}});
    }
    if (action == QLatin1String("buy"))
        return buy(username, body, req);
    // The checks above leave "cheer" as the one action that can reach this line.
    return cheer(username, body);
}

QJsonObject ZeloRoutes::transactions(const QString &username)
{
    QJsonArray list;
    for (const Transaction &t : std::as_const(wallet(username).transactions)) {
        QJsonObject row{{"type", t.type}, {"amount", t.amount}, {"created_at", RouteKit::moment(t.at)}};
        // Empty fields are left out of the row instead of being sent as empty text.
        if (!t.message.isEmpty())
            row.insert("message", t.message);
        if (!t.relatedUsername.isEmpty())
            row.insert("related_username", t.relatedUsername);
        if (!t.relatedDisplayName.isEmpty())
            row.insert("related_display_name", t.relatedDisplayName);
        list.append(row);
        // Sends the newest 50 lines at most, although record() keeps up to 200.
        if (list.size() == 50)
            break;
    }
    return {{"success", true}, {"transactions", list}};
}

QHttpServerResponse ZeloRoutes::buy(const QString &username, const QJsonObject &body, const QHttpServerRequest &req)
{
    // `package` counts the packages of the list, not its places: a place that holds no package is
    // not one. Nothing else names the package; an amount or a price sent along is not read.
    const std::optional<qint64> index = wholeNumber(body.value(QLatin1String("package")));
    const QJsonArray &list = packages();
    QJsonObject package;
    qint64 seen = 0;
    for (const QJsonValue &entry : list) {
        if (!entry.isObject())
            continue;
        // `seen` moves on only for real packages. With places A, null, B, index 1 picks B: A is
        // compared as 0, the null is skipped and B is compared as 1. Without a valid index nothing
        // matches.
        if (index && seen++ == *index) {
            package = entry.toObject();
            break;
        }
    }
    // Covers a missing or malformed index, one past the last package, and an entry that is an
    // empty object.
    if (package.isEmpty())
        return zeloReply(QStringLiteral("buy-unknown-package"));
    if (strict()) {
        // The older, stricter check some tests ask for: the amount and price must be the package's.
        const std::optional<qint64> amount = wholeNumber(body.value(QLatin1String("amount")));
        const std::optional<qint64> price = wholeNumber(body.value(QLatin1String("price_toman")));
        // packageField() turns the list's side into a number first, so a price the list writes as
        // text still matches the number sent.
        if (!amount || !price || packageField(package, "amount") != *amount || packageField(package, "price_toman") != *price)
            return RouteKit::failure(QStringLiteral("Package list changed"), Status::Conflict);
    }

    const QJsonValue path = body.value(QLatin1String("return_path"));
    Order order;
    order.username = username;
    order.amount = packageField(package, "amount");
    const qint64 gateway = packageField(package, "gateway_toman");
    // The gateway's own price wins when it is above 0. A missing or unreadable one reads as 0 and
    // falls back to the listed price.
    order.priceToman = gateway > 0 ? gateway : packageField(package, "price_toman");
    // A missing or null path means the front page. Any other value that isn't text turns into an
    // empty string, which place() then refuses.
    order.returnPath = path.isUndefined() || path.isNull() ? QStringLiteral("/") : path.toString();
    OpenedOrder opened = place(req, std::move(order));
    if (opened.refusal)
        return std::move(*opened.refusal);
    return zeloReply(QStringLiteral("buy"), {{"payment_url", opened.paymentUrl}});
}

// Opens an order for something other than a Zelo package. `what` is the line shown on the payment
// page, and `paid` runs when the order is applied, in place of crediting the wallet. An empty
// `paid` would make apply() treat the order as a Zelo purchase.
ZeloRoutes::OpenedOrder ZeloRoutes::openOrder(const QHttpServerRequest &req, const QString &username, const QString &what,
                                              qint64 priceToman, const QString &returnPath, std::function<void()> paid)
{
    Order order;
    order.username = username;
    order.priceToman = priceToman;
    order.returnPath = returnPath;
    order.what = what;
    order.paid = std::move(paid);
    return place(req, std::move(order));
}

// Both checks come before the insert, so a refused order leaves nothing behind. The result holds
// either a refusal or a payment address, and callers must look at the refusal first.
ZeloRoutes::OpenedOrder ZeloRoutes::place(const QHttpServerRequest &req, Order order)
{
    OpenedOrder opened;
    if (!localPath(order.returnPath)) {
        opened.refusal = RouteKit::failure(QStringLiteral("Invalid return path"), Status::BadRequest);
        return opened;
    }
    const std::optional<QString> site = siteOf(req);
    if (!site) {
        opened.refusal = RouteKit::failure(QStringLiteral("Unknown site address"), Status::BadRequest);
        return opened;
    }
    // Stored with the order because a gateway on a second origin sees its own host in the request,
    // not the site's.
    order.site = *site;
    const QString id = RouteKit::randomHex(16);
    m_orders.insert(id, std::move(order));
    const QString base = m_gatewayBase.isEmpty() ? *site : m_gatewayBase;
    opened.paymentUrl = base + QStringLiteral("/gateway?order=") + id;
    return opened;
}

// Checks the whole request before it touches a balance, so a refusal leaves both wallets as they
// were. After that it takes the amount, credits the channel, posts the chat line and builds the
// answer, with no step in between that can refuse.
QHttpServerResponse ZeloRoutes::cheer(const QString &username, const QJsonObject &body)
{
    // The service knows no request id: every cheer it takes is charged. Only the stricter mode
    // keeps the older rule, where a repeated id answers the first reply and charges nothing more.
    QString key;
    if (strict()) {
        const QJsonValue idValue = body.value(QLatin1String("request_id"));
        // A numeric id is turned into text, so 12 and "12" count as the same request.
        const QString requestId = idValue.isString() ? idValue.toString().trimmed()
            : idValue.isDouble()                     ? QString::number(idValue.toInteger())
                                                     : QString();
        if (requestId.isEmpty() || requestId.size() > 128)
            return RouteKit::failure(QStringLiteral("Missing request_id"), Status::BadRequest);
        // The account is part of the key, so two accounts can use the same id without getting each
        // other's answer.
        key = username.toLower() + QLatin1Char('\n') + requestId;
        // A repeat returns the stored answer, including the balance as it was after the first
        // cheer.
        if (const auto done = m_cheers.constFind(key); done != m_cheers.constEnd())
            return RouteKit::json(*done);
    }

    const std::optional<qint64> streamerId = wholeNumber(body.value(QLatin1String("streamer_id")));
    const Channel *channel = nullptr;
    // Stops at the first match, and doesn't start without a catalog or a valid id. `channel`
    // points into the catalog's own list and is used down to the chat post.
    for (qsizetype i = 0; m_catalog && streamerId && i < m_catalog->channels().size() && !channel; ++i) {
        const Channel &c = m_catalog->channels().at(i);
        if (c.isZelvane() && c.userId == *streamerId)
            channel = &c;
    }
    if (!channel)
        return zeloReply(QStringLiteral("cheer-refused"));
    const QJsonValue messageValue = body.value(QLatin1String("message"));
    if (!messageValue.isUndefined() && !messageValue.isNull() && !messageValue.isString())
        return RouteKit::failure(QStringLiteral("Invalid message"), Status::BadRequest);
    // Trimmed before it is measured. size() counts UTF-16 units, so an emoji such as 🔥 takes two
    // of the 200.
    const QString message = messageValue.toString().trimmed();
    if (message.size() > longestMessage)
        return RouteKit::failure(QStringLiteral("Message too long"), Status::UnprocessableEntity);

    const bool useMax = body.value(QLatin1String("use_max")).toBool();
    const std::optional<qint64> sent = wholeNumber(body.value(QLatin1String("amount")));
    // With use_max set, the amount sent is ignored, so it may be missing or invalid.
    if (!useMax && (!sent || *sent < 1))
        return RouteKit::failure(QStringLiteral("Invalid amount"), Status::BadRequest);
    Wallet &mine = wallet(username);
    const qint64 amount = useMax ? mine.balance : *sent;
    // Also catches use_max on an empty wallet, where the amount comes out as 0.
    if (amount < 1 || amount > mine.balance)
        return zeloReply(QStringLiteral("cheer-not-enough"));

    // Cheering 300 from 4200 leaves 3900 and raises the lifetime total by 300. The history then
    // gets -300 for the sender and 300 for the channel.
    mine.balance -= amount;
    mine.lifetimeSpent += amount;
    // Copied now because wallet() for the channel below may insert a new entry and leave `mine`
    // dangling.
    const qint64 balance = mine.balance;
    const std::optional<QJsonObject> account = AuthRoutes::shared().account(username);
    // Prefers the spelling stored with the account; the signed-in name stands in when no account
    // record is found.
    const QString name = account ? account->value(QLatin1String("username")).toString() : username;
    const QString displayName = account ? account->value(QLatin1String("display_name")).toString() : username;
    const QDateTime now = QDateTime::currentDateTime();
    record(username, {QStringLiteral("cheer"), -amount, message, now, channel->username, channel->displayName});
    wallet(channel->username).balance += amount;
    record(channel->username, {QStringLiteral("cheer_received"), amount, message, now, name, displayName});

    // The cheer in the channel's chat, as the chat shows a Zelo event.
    const QJsonObject author{{"username", name},
                             {"display_name", displayName},
                             {"user_id", account ? account->value(QLatin1String("id")) : QJsonValue(0)}};
    // The amount is filled in before the message is added, so a "%1" typed by the viewer stays as
    // typed. 50 with "GG!" gives "cheered 50 Zelo ⚡ GG!".
    const QString line = QStringLiteral("cheered %1 Zelo ⚡").arg(amount) + (message.isEmpty() ? QString() : QLatin1Char(' ') + message);
    ChatStore::shared().post(channel->userId, author, line, 0, QStringLiteral("zelo"));

    // As the service answers a cheer it took: the new balance, and no `success`.
    const QJsonObject answer = RecordedReply::of(QStringLiteral("zelo"), QStringLiteral("cheer"), {{"balance", balance}}).object();
    // The key is empty outside strict mode, so nothing is remembered there. Refused cheers return
    // earlier and are not stored, which lets the same id be tried again.
    if (!key.isEmpty())
        m_cheers.insert(key, answer);
    return RouteKit::json(answer);
}

// Only shows the order; the state changes when one of its links is followed. The id comes from the
// address, so it is escaped for the text and percent-encoded for the links.
QHttpServerResponse ZeloRoutes::gatewayPage(const QHttpServerRequest &req)
{
    const QString id = HttpKit::queryValue(req.url(), QLatin1String("order"));
    const auto it = m_orders.constFind(id);
    if (it == m_orders.constEnd())
        return page(QStringLiteral("Unknown order"), QStringLiteral("<h2>Unknown order</h2>"), Status::NotFound);
    const QString order = QString::fromLatin1(QUrl::toPercentEncoding(id));
    // arg() with several strings fills all places in one pass, so a percent sign inside a value,
    // as in the encoded id, isn't taken for another place.
    const QString html = QStringLiteral("<h2>Pay for your order</h2><p><small>Order %1</small></p>"
                                        "<p>%2</p><p class=\"price\">%3</p>"
                                        "<a id=\"pay\" href=\"/gateway/pay?order=%4\">Pay</a>"
                                        "<a id=\"cancel\" href=\"/gateway/cancel?order=%4\">Cancel</a>"
                                        "<a id=\"fail\" href=\"/gateway/fail?order=%4\">Fail</a>")
                             .arg(id.toHtmlEscaped(),
                                  it->what.isEmpty() ? QStringLiteral("%1 Zelo").arg(it->amount) : it->what.toHtmlEscaped(),
                                  toman(it->priceToman), order);
    return page(QStringLiteral("Pay"), html);
}

// Moves an open order to authorized, canceled or failed. A choice that no longer fits, such as
// paying a canceled order or canceling a paid one, falls through to the "already" page with a
// conflict status.
QHttpServerResponse ZeloRoutes::gatewayChoice(const QHttpServerRequest &req, const QString &choice)
{
    const QString id = HttpKit::queryValue(req.url(), QLatin1String("order"));
    const auto it = m_orders.find(id);
    if (it == m_orders.end())
        return page(QStringLiteral("Unknown order"), QStringLiteral("<h2>Unknown order</h2>"), Status::NotFound);
    Order &order = *it;
    if (choice == QLatin1String("pay")) {
        // The gateway takes the money; the site's callback applies it. Pay again only goes back.
        if (order.state == Order::Open)
            order.state = Order::Authorized;
        // An order already paid goes to the same address again, where apply() reports it as paid
        // without crediting it twice.
        if (order.state == Order::Authorized || order.state == Order::Paid)
            return RouteKit::redirectTo(QUrl(order.site + QStringLiteral("/payment/verify?order=") + id).toEncoded());
    } else if (choice == QLatin1String("cancel") || choice == QLatin1String("fail")) {
        const bool cancel = choice == QLatin1String("cancel");
        if (order.state == Order::Open) {
            order.state = cancel ? Order::Canceled : Order::Failed;
            const QString markers = cancel ? QStringLiteral("status=cancel") : QStringLiteral("status=failed");
            // Canceling and failing go straight back to the return path with a status marker.
            // Nothing was taken, so verify() has no part in it.
            return RouteKit::redirectTo(QUrl(order.site + withMarkers(order.returnPath, markers)).toEncoded());
        }
    } else {
        return page(QStringLiteral("Not found"), QStringLiteral("<h2>Not found</h2>"), Status::NotFound);
    }
    const QString state = order.state == Order::Paid || order.state == Order::Authorized ? QStringLiteral("paid")
        : order.state == Order::Canceled                                                 ? QStringLiteral("canceled")
                                                                                         : QStringLiteral("failed");
    return page(QStringLiteral("Order closed"), QStringLiteral("<h2>This order is already %1</h2>").arg(state), Status::Conflict);
}

// Returns true if the order is paid when the call ends, whether by this call or an earlier one.
// Unknown, open, canceled and failed orders give false and change nothing.
bool ZeloRoutes::apply(const QString &id)
{
    const auto it = m_orders.find(id);
    if (it == m_orders.end())
        return false;
    if (it->state == Order::Authorized) {
        // Marked as paid before the effect runs, so a second visit to the verify address can't
        // apply the order again. The callback should leave m_orders alone, since `it` is read once
        // more afterwards.
        it->state = Order::Paid;
        if (it->paid) {
            it->paid();
        } else {
            wallet(it->username).balance += it->amount;
            record(it->username, {QStringLiteral("purchase"), it->amount, QStringLiteral("%1 Zelo package").arg(it->amount), QDateTime::currentDateTime(), {}, {}});
        }
    }
    return it->state == Order::Paid;
}

// The site's callback from the gateway: it takes its time, applies an authorized order once, and
// answers with a page of its own (no redirect, no marker in its address).
void ZeloRoutes::verify(const QHttpServerRequest &req, QHttpServerResponder &&responder)
{
    const QString id = HttpKit::queryValue(req.url(), QLatin1String("order"));
    // Read once per run. Unset means 1500 ms; a value that isn't a number reads as 0, and a
    // negative one is raised to 0 where the timer starts.
    static const int delayMs = qEnvironmentVariableIsSet("ZELVANE_DEV_VERIFY_DELAY_MS")
        ? qEnvironmentVariableIntValue("ZELVANE_DEV_VERIFY_DELAY_MS")
        : 1500;
    // The responder can be moved but not copied; the shared pointer keeps it alive until the timer
    // fires and lets the lambda stay copyable.
    auto waiting = std::make_shared<QHttpServerResponder>(std::move(responder));
    // The id is captured by value because the request may be gone by then. The order is looked up
    // only when the delay is over, so its state at that moment decides.
    QTimer::singleShot(std::max(0, delayMs), [this, id, waiting] {
        const bool paid = apply(id);
        const QString text = paid ? QStringLiteral("<h2>Payment received</h2><p>You can go back to the app.</p>")
                                  : QStringLiteral("<h2>Payment not verified</h2><p>Nothing was charged.</p>");
        const QHttpServerResponse answer = page(paid ? QStringLiteral("Payment received") : QStringLiteral("Payment not verified"), text);
        // The status is 200 for both outcomes; only the page's text tells them apart.
        waiting->write(answer.data(), answer.mimeType(), QHttpServerResponder::StatusCode::Ok);
    });
}

QHttpServerResponse ZeloRoutes::mySubs(const QHttpServerRequest &req)
{
    if (req.method() != QHttpServerRequest::Method::Get)
        return RouteKit::failure(QStringLiteral("Method not allowed"), Status::MethodNotAllowed);
    // Lower case here, because the sample accounts are compared by their lower-case names below.
    const QString username = AuthRoutes::shared().signedInUser(req).toLower();
    if (username.isEmpty())
        return RouteKit::failure(QStringLiteral("Sign in to see your subscriptions"), Status::Unauthorized);
    const auto channelName = [this](const QString &name) {
        const Channel *c = m_catalog ? m_catalog->find(name) : nullptr;
        // Falls back to the user name, so a row has a streamer name even when the catalog has no
        // such channel.
        return c ? c->displayName : name;
    };
    const QDateTime now = QDateTime::currentDateTime();
    // The subscriptions held (the first sample account's tier 2 sub the channel's status tells of,
    // and every one bought during the run), then the sample ones no status tells of: one more of
    // the first sample account, and the channel owner's with the site's default picture and no
    // tier or months written.
    QJsonArray list = SubscriptionRoutes::shared().rowsOf(username);
    if (username == QLatin1String("sara_dev")) {
        const std::optional<QString> site = siteOf(req);
        // A full address when the request's host is accepted, otherwise the bare file name, so an
        // unusual host doesn't fail the whole list.
        const QString picture = site ? *site + QStringLiteral("/uploads/avatars/arman_cs.png") : QStringLiteral("arman_cs.png");
        list.append(QJsonObject{{"streamer_name", channelName(QStringLiteral("arman_cs"))},
                                {"streamer_username", "arman_cs"},
                                {"streamer_avatar", picture},
                                {"tier", 1},
                                {"months", 1},
                                {"expires_at", RouteKit::moment(now.addDays(27))}});
    } else if (username == QLatin1String("sarasoltani")) {
        list.append(QJsonObject{{"streamer_name", channelName(QStringLiteral("mina_mc"))},
                                {"streamer_username", "mina_mc"},
                                {"streamer_avatar", "default.png"}});
    }
    return RouteKit::json({{"success", true}, {"subscriptions", list}});
}
