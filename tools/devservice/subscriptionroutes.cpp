/*
 * Sells channel subscriptions and remembers who holds which, in memory, by lower-case user name
 * and then channel id. handle() sends an action to tiers(), request() or status(). A purchase is
 * checked in request(), priced by priceOf() and handed to ZeloRoutes as an order whose callback
 * calls hold(); owners of a channel skip the order. status(), rowsOf() and subscribedChannels()
 * read what hold() wrote. attach() has to come first, since without a catalog no channel is found.
 * badge() stands apart and draws the pictures that the tiers reply names.
 */
#include "subscriptionroutes.h"

#include "authroutes.h"
#include "catalog.h"
#include "httpkit/httpkit.h"
#include "httpkit/recordedreplies.h"
#include "routekit.h"
#include "zeloroutes.h"

#include <QBuffer>
#include <QHttpServerRequest>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <cmath>

namespace {

using Status = QHttpServerResponder::StatusCode;

QString siteBase(const QHttpServerRequest &req)
{
    const QByteArray host = req.value(QByteArrayLiteral("host"));
    return QStringLiteral("http://") + (host.isEmpty() ? QStringLiteral("127.0.0.1") : QString::fromLatin1(host));
}

// Channels that take no subscriptions, besides those of other platforms.
bool subscriptionsOff(const Channel &c)
{
    return !c.isZelvane() || c.username == QLatin1String("shiraz_walks");
}

// One to three tiers, by the channel's id: 101 has three, 102 one, 103 two, and so on.
int tierCount(const Channel &c)
{
    return 1 + int(c.userId % 3);
}

const int durations[] = {1, 3, 6};

struct Price
{
    qint64 price = 0;
    qint64 vat = 0;
    int discount = 0;
};

// A month of tier 1 is 49,000 toman, of tier 2 119,000, of tier 3 249,000; longer runs are cheaper
// (5% for three months, 10% for six), rounded to a thousand; VAT is a tenth on top, except on the
// single month of tier 1.
Price priceOf(int tier, int months)
{
    // Indexed by tier - 1 without a check: callers must pass a tier from 1 to 3, which the loop in
    // tiers() and offers() in request() see to.
    static const qint64 monthly[] = {49000, 119000, 249000};
    const int discount = months == 3 ? 5 : months == 6 ? 10
                                                       : 0;
    // Tier 1 for three months: 49,000 × 3 × 95 / 100 = 139,650, rounded to 140,000, with 14,000
    // VAT. Tier 2 for six months: 642,600 becomes 643,000, with 64,300 VAT. The tenth is exact
    // because the price is a multiple of 1,000.
    const double whole = double(monthly[tier - 1]) * months * (100 - discount) / 100.0;
    Price p;
    p.price = qint64(std::round(whole / 1000.0)) * 1000;
    p.vat = tier == 1 && months == 1 ? 0 : p.price / 10;
    p.discount = discount;
    return p;
}

// True only for a tier this channel has and one of the listed durations. It also guards the table
// index in priceOf(), so it must run before a price is asked for.
bool offers(const Channel &c, int tier, int months)
{
    return tier >= 1 && tier <= tierCount(c) && std::find(std::begin(durations), std::end(durations), months) != std::end(durations);
}

// A whole JSON number of 1 or more; none for anything else.
std::optional<qint64> positive(const QJsonValue &v)
{
    // A number sent as a string, such as "3", is refused, and so is 1.5. The upper limit of 1e9
    // keeps the value within int, to which request() narrows the tier and the months.
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < 1 || d > 1e9)
        return std::nullopt;
    return qint64(d);
}

} // namespace

// Built on the first call and kept until the program ends, which lets the order callback in
// request() hold on to this.
SubscriptionRoutes &SubscriptionRoutes::shared()
{
    static SubscriptionRoutes routes;
    return routes;
}

// The entry is tier 2, bought for three months. Channel id 103 gives two tiers by tierCount(), so
// the sample stays within what that channel can offer.
SubscriptionRoutes::SubscriptionRoutes()
{
    // The first sample account starts as a tier 2 subscriber of channel 103, 12 days left.
    m_subs[QStringLiteral("sara_dev")].insert(103, {2, 3, QDateTime::currentDateTime().addDays(12)});
}

// Stores the pointer, not a copy, so the catalog must outlive its use here. Before this call
// tiers() answers 404 and rowsOf() gives an empty list.
void SubscriptionRoutes::attach(const Catalog *catalog)
{
    m_catalog = catalog;
}

// Looks through the catalog in turn. Null for an id of 0 or less, for an unknown id and while no
// catalog is attached, so callers have one case to test.
const Channel *SubscriptionRoutes::channelById(qint64 id) const
{
    if (!m_catalog || id <= 0)
        return nullptr;
    for (const Channel &c : m_catalog->channels()) {
        if (c.userId == id)
            return &c;
    }
    return nullptr;
}

// No value means that the action is none of these three, which leaves the caller free to try
// something else or answer by itself.
std::optional<QHttpServerResponse> SubscriptionRoutes::handle(const QString &action, const QHttpServerRequest &req)
{
    if (action == QLatin1String("tiers"))
        return tiers(req);
    if (action == QLatin1String("request"))
        return request(req);
    if (action == QLatin1String("status"))
        return status(req);
    return std::nullopt;
}

// The ids come in no particular order, as they are hash keys. The name is lowered to match the way
// hold() is given its key.
QList<qint64> SubscriptionRoutes::subscribedChannels(const QString &username) const
{
    return m_subs.value(username.toLower()).keys();
}

// The key must already be in lower case, because the readers lower the name before they look it
// up. An absent entry is created here.
void SubscriptionRoutes::hold(const QString &key, qint64 channelId, int tier, int months)
{
    Held &held = m_subs[key][channelId];
    const QDateTime now = QDateTime::currentDateTime();
    // Buying the same tier again while it runs adds to the end: 12 days left plus three months.
    // Another tier, or a run that has ended, starts from now and replaces the entry, so days left
    // on the old tier are dropped. This has to be worked out before held is overwritten.
    const QDateTime from = held.tier == tier && held.until > now ? held.until : now;
    held = {tier, months, from.addMonths(months)};
}

QJsonArray SubscriptionRoutes::rowsOf(const QString &username) const
{
    QJsonArray rows;
    const QHash<qint64, Held> held = m_subs.value(username.toLower());
    QList<qint64> ids = held.keys();
    // Hash order is arbitrary; sorting by descending channel id gives the rows a stable order.
    std::sort(ids.begin(), ids.end(), std::greater<>());
    for (const qint64 id : ids) {
        // A subscription to a channel that the catalog does not hold is left out, since its names
        // could not be filled in.
        const Channel *c = channelById(id);
        if (!c)
            continue;
        const Held &h = held.value(id);
        // As the service writes a moment: local time without a zone, a space between day and time.
        rows.append(QJsonObject{{"streamer_name", c->displayName},
                                {"streamer_username", c->username},
                                {"streamer_avatar", c->username + QStringLiteral(".png")},
                                {"tier", h.tier},
                                {"months", h.months},
                                {"expires_at", h.until.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
    }
    return rows;
}

// Answers the price table of one channel. A missing or non-numeric streamer_id leaves ok false and
// ends in the same 404 as an unknown channel.
QHttpServerResponse SubscriptionRoutes::tiers(const QHttpServerRequest &req) const
{
    if (req.method() != QHttpServerRequest::Method::Get)
        return RouteKit::failure(QStringLiteral("Method not allowed"), Status::MethodNotAllowed);
    bool ok = false;
    const qint64 id = HttpKit::queryValue(req.url(), QStringLiteral("streamer_id")).toLongLong(&ok);
    const Channel *c = ok ? channelById(id) : nullptr;
    if (!c)
        return RouteKit::failure(QStringLiteral("Streamer not found"), Status::NotFound);
    // Still a success, but without tiers or badges: the client has to look at sub_enabled before
    // it reads prices.
    if (subscriptionsOff(*c))
        return RouteKit::json({{"success", true}, {"sub_enabled", false}, {"streamer_name", c->displayName}});

    // Written the way the service writes them: members named by number, one label left out (the
    // six months), tier 3 without a name, the single month of tier 1 without a gateway price.
    static const char *names[] = {"Supporter", "Super fan"};
    QJsonObject tiers;
    for (int t = 1; t <= tierCount(*c); ++t) {
        QJsonObject prices;
        for (const int months : durations) {
            // Tier 2 for three months gives price 339,000, VAT 33,900, gateway price 372,900 and a
            // discount of 5. The gateway price is the same sum that request() passes to
            // openOrder(), so the two have to change together.
            const Price p = priceOf(t, months);
            QJsonObject row{{"price", p.price}};
            if (months != 6)
                row.insert("label", months == 1 ? QStringLiteral("1 month") : QStringLiteral("%1 months").arg(months));
            if (p.vat > 0) {
                row.insert("vat_toman", p.vat);
                row.insert("gateway_toman", p.price + p.vat);
            }
            if (p.discount > 0)
                row.insert("discount_pct", p.discount);
            prices.insert(QString::number(months), row);
        }
        QJsonObject tier{{"emoji_count", 3 * t}, {"prices", prices}};
        // The names table has two entries, so this test also keeps the index in range.
        if (t <= 2)
            tier.insert("name", QLatin1String(names[t - 1]));
        tiers.insert(QString::number(t), tier);
    }
    // A bare name, one with a leading slash, and a full address; the base lacks its trailing slash.
    const QString base = siteBase(req) + QStringLiteral("/uploads/sub_badges");
    const QJsonObject badges{{"1", "month1.png"}, {"3", "/month3.png"}, {"6", base + QStringLiteral("/month6.png")}};
    return RouteKit::json({{"success", true},
                           {"sub_enabled", true},
                           {"streamer_name", c->displayName},
                           {"tiers", tiers},
                           {"tier_badges", badges},
                           {"badge_url_base", base}});
}

// Checks go from the caller to the goods: method, account, token, channel, then tier and duration.
// Nothing is stored or ordered until all have passed.
QHttpServerResponse SubscriptionRoutes::request(const QHttpServerRequest &req)
{
    if (req.method() != QHttpServerRequest::Method::Post)
        return RouteKit::failure(QStringLiteral("Method not allowed"), Status::MethodNotAllowed);
    const QString username = AuthRoutes::shared().signedInUser(req);
    if (username.isEmpty())
        return RouteKit::failure(QStringLiteral("Sign in to subscribe"), Status::Unauthorized);
    const QJsonObject body = HttpKit::jsonBody(req.body());
    if (!AuthRoutes::shared().writeAllowed(req, body))
        return RouteKit::failure(QStringLiteral("Invalid security token"), Status::Forbidden);
    const std::optional<qint64> streamerId = positive(body.value(QLatin1String("streamer_id")));
    const std::optional<qint64> tier = positive(body.value(QLatin1String("tier")));
    const std::optional<qint64> months = positive(body.value(QLatin1String("months")));
    const Channel *c = streamerId ? channelById(*streamerId) : nullptr;
    if (!c)
        return RouteKit::failure(QStringLiteral("Streamer not found"), Status::NotFound);
    if (subscriptionsOff(*c))
        return RouteKit::failure(QStringLiteral("This channel has no active subscriptions"), Status::BadRequest);
    if (!tier || !months || !offers(*c, int(*tier), int(*months)))
        return RouteKit::failure(QStringLiteral("Unknown tier or duration"), Status::BadRequest);

    const QString key = username.toLower();
    // The id is copied because the callback below may run after this call, and it then needs
    // neither the channel pointer nor the request.
    const qint64 channelId = c->userId;
    const int boughtTier = int(*tier);
    // The owner subscribes to their own channel without paying.
    if (c->username.compare(username, Qt::CaseInsensitive) == 0) {
        // Takes effect at once, with no order and no use of return_path.
        hold(key, channelId, boughtTier, int(*months));
        return RouteKit::json(RecordedReply::of(QStringLiteral("subscriptions"), QStringLiteral("request-owner-free")).object());
    }
    const QJsonValue path = body.value(QLatin1String("return_path"));
    // Missing and null both mean the front page. A value of another type turns into an empty
    // string and is passed on like that.
    const QString returnPath = path.isUndefined() || path.isNull() ? QStringLiteral("/") : path.toString();
    const Price price = priceOf(boughtTier, int(*months));
    const QString what = QStringLiteral("%1 · Tier %2 · %3 months").arg(c->displayName).arg(boughtTier).arg(*months);
    ZeloRoutes::OpenedOrder opened = ZeloRoutes::shared().openOrder(req, username, what, price.price + price.vat, returnPath,
                                                                    [this, key, channelId, boughtTier, bought = int(*months)] {
                                                                        // The subscription starts or is extended only when
                                                                        // the order calls back; opening the order alone
                                                                        // changes nothing in m_subs.
                                                                        hold(key, channelId, boughtTier, bought);
                                                                    });
    // A response can be moved but not copied, which is why opened is not const.
    if (opened.refusal)
        return std::move(*opened.refusal);
    return RouteKit::json(RecordedReply::of(QStringLiteral("subscriptions"), QStringLiteral("request"), {{"payment_url", opened.paymentUrl}}).object());
}

// Without a signed-in user, or with an unreadable streamer_id, the answer is the recorded "none"
// reply and not an error.
QHttpServerResponse SubscriptionRoutes::status(const QHttpServerRequest &req) const
{
    const QString username = AuthRoutes::shared().signedInUser(req).toLower();
    bool ok = false;
    const qint64 id = HttpKit::queryValue(req.url(), QStringLiteral("streamer_id")).toLongLong(&ok);
    // A user or channel without an entry reads as a default Held, whose tier must stay at 0 or
    // below for the test that follows.
    const int tier = ok && !username.isEmpty() ? m_subs.value(username).value(id).tier : 0;
    // The recorded status, with this account's tier written over it.
    if (tier <= 0)
        return RouteKit::json(RecordedReply::of(QStringLiteral("subscriptions"), QStringLiteral("status-none")).object());
    return RouteKit::json(RecordedReply::of(QStringLiteral("subscriptions"), QStringLiteral("status"), {{"tier", tier}}).object());
}

// Each picture is drawn on its first request and served from m_badges afterwards. Only the three
// names in the colour table are drawn, so the cache cannot grow past three entries.
QHttpServerResponse SubscriptionRoutes::badge(const QString &file)
{
    if (const auto it = m_badges.constFind(file); it != m_badges.constEnd())
        return QHttpServerResponse(QByteArrayLiteral("image/png"), *it);
    static const QHash<QString, QRgb> colours{{QStringLiteral("month1.png"), 0xFF60A5FA},
                                              {QStringLiteral("month3.png"), 0xFFA78BFA},
                                              {QStringLiteral("month6.png"), 0xFFFBBF24}};
    if (!colours.contains(file))
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    QImage img(80, 80, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without this the corners outside the rounded square would
    // show leftovers.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(colours.value(file)));
    p.drawRoundedRect(QRectF(4, 4, 72, 72), 18, 18);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    // Character 5 of the file name is the number of months, so "month3.png" is labelled "3m". A
    // two-digit duration would need a longer cut.
    p.drawText(QRectF(0, 0, 80, 80), Qt::AlignCenter, file.mid(5, 1) + QLatin1Char('m'));
    // The painter has to let go of the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    m_badges.insert(file, bytes);
    return QHttpServerResponse(QByteArrayLiteral("image/png"), bytes);
}
