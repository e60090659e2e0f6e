/*
 * Serves the prize wheel out of two in-memory stores: a record per account for the current date,
 * and a newest-first list of wins. The constructor reads the switches and fills the list; requests
 * then go through handle(), which answers the public winners list first, then asks for a signed-in
 * account and, for writes, an accepted token. Ticks raise the watch time, a spin turns it into a
 * prize and a new win, and a claim settles a subscription prize. Prizes travel as indexes into
 * prizes(), so its order must hold for the whole run.
 */
#include "wheelroutes.h"

#include "authroutes.h"
#include "httpkit/httpkit.h"
#include "httpkit/recordedreplies.h"
#include "routekit.h"

#include <QHttpServerRequest>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace {

using Status = QHttpServerResponder::StatusCode;

// One of the service's recorded replies to /api/wheel.php, with `fields` written over its body, sent as
// RouteKit::plainJson().
QHttpServerResponse wheelReply(const QString &name, const QJsonObject &fields = {})
{
    // The recorded reply brings its own HTTP status, so callers pick a refusal by name and set no
    // code themselves.
    const RecordedReply r = RecordedReply::of(QStringLiteral("wheel"), name, fields);
    return RouteKit::plainJson(r.object(), Status(r.status));
}

// A watch tick counts at most this much, as the app reports at most one interval at a time.
constexpr qint64 longestTick = 90;

} // namespace

// Built once, on the first call. Win::prize, Day::prize and the forced prize are positions in this
// list. It must hold at least one prize, since seeding takes a remainder by its size and a spin
// draws a number below it.
const QList<WheelRoutes::Prize> &WheelRoutes::prizes()
{
    // The wheel as the service's status lists it; a sub prize is one the winner claims for a streamer.
    static const QList<Prize> list = [] {
        QList<Prize> prizes;
        const QJsonArray listed =
            RecordedReply::of(QStringLiteral("wheel"), QStringLiteral("status")).object().value(QLatin1String("prizes")).toArray();
        for (const QJsonValue &v : listed) {
            const QString key = v.toObject().value(QLatin1String("key")).toString();
            prizes.append({key, v.toObject().value(QLatin1String("label")).toString(), key.startsWith(QLatin1String("sub_"))});
        }
        return prizes;
    }();
    return list;
}

WheelRoutes::WheelRoutes(const Catalog &catalog, std::function<QString(const QHttpServerRequest &)> base)
    : m_catalog(catalog)
    , m_base(std::move(base))
{
    bool ok = false;
    const qint64 required = qEnvironmentVariable("ZELVANE_DEV_WHEEL_SECONDS").toLongLong(&ok);
    // An unset or unreadable variable leaves `ok` false and keeps the default. Zero is accepted
    // and opens the spin without any watching.
    if (ok && required >= 0)
        m_required = required;
    const int forced = qEnvironmentVariable("ZELVANE_DEV_WHEEL_PRIZE").toInt(&ok);
    // An index outside the list is dropped, so spins stay random instead of reading past the end.
    if (ok && forced >= 0 && forced < prizes().size())
        m_forcedPrize = forced;
    seedWinners();
}

// One route takes reads and writes alike, and handle() tells them apart. The lambda holds a bare
// `this`, so the object must outlive the server's use of it.
void WheelRoutes::install(QHttpServer &server)
{
    server.route("/api/wheel.php", [this](const QHttpServerRequest &req) { return handle(req); });
}

void WheelRoutes::seedWinners()
{
    QStringList names;
    for (const Channel &c : m_catalog.channels()) {
        if (c.isZelvane())
            names << c.username;
    }
    names << QStringLiteral("mahsa_viewer") << QStringLiteral("reza.k") << QStringLiteral("night_owl")
          << QStringLiteral("parisa_gh") << QStringLiteral("");
    const QDateTime now = QDateTime::currentDateTime();
    // Today's few, the week's, then the month's: 44 in all, so a month shows its first 30.
    struct Span
    {
        int count;
        qint64 fromSeconds;
        qint64 stepSeconds;
    };
    // Each span is a count, the age of its newest win and the gap between wins. The first gives
    // wins 5, 14, 23 and 32 minutes old; the second runs from 25 to 124 hours, inside a week; the
    // third ends 28 days and 20 hours back, inside 30 days. Ages only grow, so appending keeps
    // m_wins newest first.
    const Span spans[] = {{4, 5 * 60, 9 * 60}, {10, 86400 + 3600, 11 * 3600}, {30, 7 * 86400 + 7200, 18 * 3600}};
    int k = 0;
    for (const Span &span : spans) {
        for (int i = 0; i < span.count; ++i, ++k) {
            Win win;
            win.user = names.at(k % names.size());
            // Channels' pictures by bare file name, some by full address, the others none.
            win.avatar = win.user.isEmpty() || k % 5 == 4 ? QString()
                : k % 3 == 0                              ? QStringLiteral("@base/uploads/avatars/") + win.user + QStringLiteral(".png")
                                                          : win.user + QStringLiteral(".png");
            // Spreads the prizes in a repeatable way: with eight of them, k = 0, 1, 2, 3 gives 3,
            // 0, 5, 2, and eight wins in a row cover every prize.
            win.prize = (k * 5 + 3) % int(prizes().size());
            win.at = now.addSecs(-(span.fromSeconds + i * span.stepSeconds));
            m_wins << win;
        }
    }
}

// The first call on a new date drops the records of all accounts, unclaimed subscriptions
// included. A missing record is created empty. The returned reference points into m_days, so don't
// hold it across another call of today(), which may insert or clear.
WheelRoutes::Day &WheelRoutes::today(const QString &username)
{
    const QDate date = QDate::currentDate();
    if (date != m_date) {
        m_date = date;
        m_days.clear();
    }
    return m_days[username.toLower()];
}

QJsonObject WheelRoutes::status(const QString &username)
{
    const Day &day = today(username);
    QJsonArray list;
    for (int i = 0; i < prizes().size(); ++i) {
        const Prize &p = prizes().at(i);
        list.append(QJsonObject{{"index", i}, {"key", p.key}, {"label", p.label}});
    }
    QJsonObject body{{"success", true},
                     {"segment_count", int(prizes().size())},
                     {"watch_seconds", day.watchSeconds},
                     {"required_seconds", m_required},
                     {"can_spin", !day.prize && day.watchSeconds >= m_required},
                     {"spun_today", day.prize.has_value()},
                     {"pending_sub", day.pendingSub},
                     {"prizes", list}};
    // The prize fields appear only after a spin; before that the reply leaves them out.
    if (day.prize) {
        const Prize &p = prizes().at(*day.prize);
        body.insert("prize_label", p.label);
        body.insert("prize_key", p.key);
        body.insert("prize_index", *day.prize);
        if (!day.streamer.isEmpty())
            body.insert("streamer_username", day.streamer);
    }
    return body;
}

QHttpServerResponse WheelRoutes::winners(const QHttpServerRequest &req)
{
    QString period = HttpKit::queryValue(req.url(), QStringLiteral("period"));
    if (period != QLatin1String("week") && period != QLatin1String("month"))
        period = QStringLiteral("day");
    const QDateTime now = QDateTime::currentDateTime();
    const QString base = m_base(req);
    QJsonArray list;
    for (const Win &win : std::as_const(m_wins)) {
        // "day" means the same calendar date, while "week" and "month" are rolling spans. At 00:10
        // a win from 23 minutes ago is missing from the day but present in the week.
        const bool inside = period == QLatin1String("day") ? win.at.date() == now.date()
            : period == QLatin1String("week")              ? win.at.secsTo(now) < 7 * 86400
                                                           : win.at.secsTo(now) < 30 * 86400;
        if (!inside)
            continue;
        const Prize &p = prizes().at(win.prize);
        QJsonObject row{{"user", win.user},
                        {"prize_label", p.label},
                        {"prize_key", p.key},
                        {"created_at", RouteKit::moment(win.at)}};
        // "@base" is five characters, so mid(5) leaves the path with its leading slash to follow
        // the request's own address. Full addresses and bare names go out under different keys.
        if (win.avatar.startsWith(QLatin1String("@base")))
            row.insert("avatar_url", base + win.avatar.mid(5));
        else if (win.avatar.startsWith(QLatin1String("http")))
            row.insert("avatar_url", win.avatar);
        else if (!win.avatar.isEmpty())
            row.insert("avatar", win.avatar);
        list.append(row);
    }
    return QHttpServerResponse(QJsonObject{{"success", true}, {"period", period}, {"winners", list}});
}

QHttpServerResponse WheelRoutes::handle(const QHttpServerRequest &req)
{
    const QString action = QUrlQuery(req.url()).queryItemValue(QStringLiteral("action"), QUrl::FullyDecoded);
    const bool post = req.method() == QHttpServerRequest::Method::Post;
    if (!post && action == QLatin1String("winners"))
        return winners(req);
    const QString username = AuthRoutes::shared().signedInUser(req);
    if (username.isEmpty())
        return wheelReply(QStringLiteral("status-signed-out"));
    if (!post && action == QLatin1String("status"))
        return QHttpServerResponse(status(username));
    // A GET that names a write action ends here, before the token check or any change of state.
    if (!post)
        return wheelReply(QStringLiteral("unknown-action"));

    const QJsonObject body = HttpKit::jsonBody(req.body());
    if (!AuthRoutes::shared().writeAllowed(req, body))
        return wheelReply(QStringLiteral("bad-token"));
    Day &day = today(username);

    if (action == QLatin1String("watch_tick")) {
        // A missing or non-numeric value counts as 0, -5 becomes 0 and 500 becomes 90. At the
        // default requirement of 3600 seconds, at least 40 ticks are needed.
        const qint64 seconds = std::clamp<qint64>(body.value(QLatin1String("seconds")).toInteger(), 0, longestTick);
        day.watchSeconds += seconds;
        return wheelReply(QStringLiteral("watch_tick"), {{"watch_seconds", day.watchSeconds}});
    }
    if (action == QLatin1String("spin")) {
        // Tested before the watch time, so an account that has spun gets the "already" reply
        // whatever its total.
        if (day.prize)
            return wheelReply(QStringLiteral("spin-already"));
        if (day.watchSeconds < m_required)
            return wheelReply(QStringLiteral("spin-locked"));
        const int index = m_forcedPrize.value_or(int(QRandomGenerator::global()->bounded(int(prizes().size()))));
        const Prize &p = prizes().at(index);
        // Setting the prize is what closes the spin for the rest of the date. A streamer sent
        // along is stored as text; the catalog lookup happens in the claim.
        day.prize = index;
        day.pendingSub = p.sub;
        day.streamer = body.value(QLatin1String("streamer_username")).toString().trimmed();
        // The winner's own picture, when the account has one.
        const std::optional<QJsonObject> account = AuthRoutes::shared().account(username);
        const QString picture = account ? account->value(QLatin1String("avatar_url")).toString() : QString();
        // Prepending keeps the list newest first. winners() later sorts the picture by its form:
        // an address starting with "http" goes out unchanged.
        m_wins.prepend(Win{username, picture, index, QDateTime::currentDateTime()});
        return wheelReply(QStringLiteral("spin"),
                          {{"prize_index", index}, {"prize_key", p.key}, {"prize_label", p.label}, {"needs_streamer", p.sub}});
    }
    if (action == QLatin1String("claim_sub")) {
        // The pending mark lives in the record of the date, so a claim has to arrive on the same
        // date as its spin.
        if (!day.pendingSub)
            return wheelReply(QStringLiteral("claim_sub-nothing"));
        const QString streamer = body.value(QLatin1String("streamer_username")).toString().trimmed();
        const auto &channels = m_catalog.channels();
        const bool known = std::any_of(channels.cbegin(), channels.cend(), [&](const Channel &c) {
            return c.isZelvane() && c.username.compare(streamer, Qt::CaseInsensitive) == 0;
        });
        // The pending mark is still set at this point, so the winner can try again with another
        // name.
        if (!known)
            return wheelReply(QStringLiteral("claim_sub-not-found"));
        // The real service grants it as a free subscription; here it is only marked as taken.
        day.pendingSub = false;
        day.streamer = streamer;
        return wheelReply(QStringLiteral("claim_sub"));
    }
    return wheelReply(QStringLiteral("unknown-action"));
}
