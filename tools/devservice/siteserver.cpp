/*
 * Serves the site's HTTP API, live pages, playlists, segments and pictures from the catalog and
 * the HLS pool. The constructor registers the routes, either through a group object's install() or
 * as lambdas that call the handlers below; listen() then opens the port and keeps it for building
 * addresses. A channel's reply is made by finding it in the catalog and building a Urls from the
 * request. A player goes from an address in such a reply to playlist() and on to segment(). The
 * handlers share the catalog, the pool, the options with their fault switches, and liveList()'s
 * store of finished bodies.
 */
#include "siteserver.h"

#include "authroutes.h"

#include "chatstore.h"
#include "creatorroutes.h"
#include "httpkit.h"
#include "membershiproutes.h"
#include "routekit.h"
#include "subscriptionroutes.h"
#include "zeloroutes.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>
#include <QUrlQuery>

using Status = QHttpServerResponder::StatusCode;

namespace {

// For texts that change while they are watched, such as playlists and the live page: no-cache lets
// a client keep a copy but makes it ask again before each use, while RouteKit::json() sends
// no-store.
QHttpServerResponse uncachedText(const QByteArray &type, const QByteArray &body, Status status = Status::Ok)
{
    QHttpServerResponse r(type, body, status);
    r.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache"));
    return r;
}

// The catalog holds some flags as raw JSON values. A missing or null one becomes false, because an
// undefined value put in a QJsonObject drops its key; any other value goes out with its own type,
// so a number 1 stays 1.
QJsonValue flagOrFalse(const QJsonValue &v)
{
    return v.isUndefined() || v.isNull() ? QJsonValue(false) : v;
}

} // namespace

// Addresses as the client reached us, so a player given one of them can fetch it again.
struct SiteServer::Urls
{
    QString base;

    Urls(const QHttpServerRequest &req, quint16 port)
    {
        // The Host header brings the client's port with it, so m_port counts only when the header
        // is missing. Handlers make a Urls for each request; a kept one would carry another
        // client's address.
        const QByteArray host = req.value(QByteArrayLiteral("host"));
        base = QStringLiteral("http://")
            + (host.isEmpty() ? QStringLiteral("127.0.0.1:%1").arg(port) : QString::fromLatin1(host));
    }
    QString avatar(const Channel &c) const { return base + QStringLiteral("/uploads/avatars/") + avatarFile(c); }
    static QString avatarFile(const Channel &c) { return c.username + QStringLiteral(".png"); }
    QString banner(const Channel &c) const { return base + QStringLiteral("/uploads/banners/") + c.username + QStringLiteral(".jpg"); }
    QString thumb(const Channel &c) const { return base + QStringLiteral("/thumbs/") + c.username + QStringLiteral(".jpg"); }
    QString category(const QString &slug) const { return base + QStringLiteral("/uploads/categories/") + slug + QStringLiteral(".png"); }
    QString hlsBase(const Channel &c) const { return base + QStringLiteral("/hls/") + c.username; }
    QString master(const Channel &c) const { return hlsBase(c) + QStringLiteral("/master.m3u8"); }
    QString media(const Channel &c, const QString &label) const { return hlsBase(c) + QLatin1Char('/') + label + QStringLiteral(".m3u8"); }
    QString watch(const Channel &c) const { return base + QLatin1Char('/') + c.username + QStringLiteral("/live"); }
    // The whole source address is percent-encoded, its slashes, '?' and '&' too, so it stays one
    // query value: /hls/ava/720p.m3u8 becomes %2Fhls%2Fava%2F720p.m3u8. wrappedPlaylist() reads it
    // back.
    QString wrapped(const QString &src) const
    {
        return base + QStringLiteral("/api/mobile-hls.php?src=") + QString::fromLatin1(QUrl::toPercentEncoding(src));
    }
};

// The two base-address lambdas keep `this` and read m_port when a request comes, so they see the
// port that listen() stores later. Route lambdas below keep `this` as well, which is why this
// object has to stay where it is for as long as m_server answers.
SiteServer::SiteServer(const Catalog &catalog, const HlsPool &hls, Options options)
    : m_catalog(catalog)
    , m_hls(hls)
    , m_options(options)
    , m_care(catalog)
    , m_users(catalog, [this](const QHttpServerRequest &req) { return Urls(req, m_port).base; })
    , m_stories(catalog, m_images, options.storyVideoDir)
    , m_clips(catalog, hls, 7)
    , m_emojis(catalog.channels())
    , m_wheel(catalog, [this](const QHttpServerRequest &req) { return Urls(req, m_port).base; })
{
    // Goes in ahead of the other routes, since the router tries its rules in the order they were
    // added and the first match answers. Without fault switches the pointer is null, so each use
    // below tests it.
    if (m_options.faults)
        m_options.faults->install(m_server);
    // ---- Clips: the feed, likes, comments, clips from a live, and their playlists ----
    m_clips.install(m_server);
    // ---- end of clips ----
    // ---- Stories: feed, views, likes, comments, uploads ----
    m_stories.install(m_server);
    // ---- end of stories ----
    // ---- Chat emoji: the name map, site and GIF lists, subscriber packs ----
    m_emojis.install(m_server);
    // One address for several actions: the subscriber emoji packs, the viewer's own subscriptions, and
    // a channel's tiers, a subscription's payment and the subscription status.
    m_server.route("/api/subscriptions.php", [this](const QHttpServerRequest &req) {
        const QString action = QUrlQuery(req.url()).queryItemValue(QStringLiteral("action"));
        if (action == QLatin1String("sub_emoji_packs"))
            return m_emojis.packs(req);
        if (action == QLatin1String("my_subs"))
            return ZeloRoutes::shared().mySubs(req);
        // SubscriptionRoutes is asked last; an empty optional means the action isn't its own
        // either, and the reply is then 400. The value is moved out because a QHttpServerResponse
        // can't be copied; the other optional replies below do the same.
        if (auto subscription = SubscriptionRoutes::shared().handle(action, req))
            return std::move(*subscription);
        return RouteKit::failure(QStringLiteral("Unknown action"), Status::BadRequest);
    });
    // ---- end of chat emoji ----
    // ---- App care: heartbeat, live toasts, releases, statistics (mobile actions below) ----
    m_care.install(m_server);
    // ---- end of app care ----
    // ---- Chat: history, gap poll and send, on the store the chat server pushes from ----
    m_server.route("/api/chat.php", [](const QHttpServerRequest &req) { return ChatStore::shared().handleHttp(req); });
    // ---- end of chat ----
    // ---- Sign-in: token pages, /api/auth.php, /api/password-reset.php, external sign-in ----
    AuthRoutes::shared().install(m_server);
    // ---- end of sign-in ----
    // ---- Profiles, following, subscription status, chat standing ----
    m_users.install(m_server);
    // ---- end of profiles ----
    // ---- Support desk: tickets, threads, the assistant ----
    m_support.install(m_server);
    // ---- end of support desk ----
    // ---- Prize wheel: watch ticks, the daily spin, sub prize claims, winners ----
    m_wheel.install(m_server);
    // ---- end of prize wheel ----
    // ---- Zelo wallet: balance, packages, purchases and their gateway, cheers, transactions ----
    ZeloRoutes::shared().install(m_server);
    // ---- end of Zelo wallet ----
    // ---- Creator studio: the older partner endpoints (mobile actions below) ----
    CreatorRoutes::shared().attach(&m_catalog);
    CreatorRoutes::shared().install(m_server);
    // ---- end of creator studio ----
    // ---- Site membership: plans, the account's plan, a plan's purchase through the wallet's gateway ----
    MembershipRoutes::shared().install(m_server);
    // ---- end of site membership ----
    m_server.route("/api/mobile.php", [this](const QHttpServerRequest &req) { return mobileApi(req); });
    m_server.route("/api/explore.php", [this](const QHttpServerRequest &req) {
        if (HttpKit::queryValue(req.url(), QStringLiteral("action")) != QLatin1String("live"))
            return RouteKit::failure(QStringLiteral("Unknown action"), Status::BadRequest);
        return liveList(req, true);
    });
    m_server.route("/api/streams.php", [this](const QHttpServerRequest &req) {
        if (auto creator = CreatorRoutes::shared().streamsAction(HttpKit::queryValue(req.url(), QStringLiteral("action")), req))
            return std::move(*creator);
        if (HttpKit::queryValue(req.url(), QStringLiteral("action")) != QLatin1String("check_live"))
            return RouteKit::failure(QStringLiteral("Unknown action"), Status::BadRequest);
        return liveCheck(req);
    });
    m_server.route("/api/mobile-hls.php", [this](const QHttpServerRequest &req) { return wrappedPlaylist(req); });
    m_server.route("/hls/<arg>/<arg>", [this](const QString &user, const QString &file, const QHttpServerRequest &req) {
        return playlist(user, file, req);
    });
    m_server.route("/hls/<arg>/<arg>/<arg>", [this](const QString &user, const QString &label, const QString &file) {
        return segment(user, label, file);
    });
    m_server.route("/uploads/<arg>/<arg>", [this](const QString &kind, const QString &file) { return image(kind, file); });
    m_server.route("/thumbs/<arg>", [this](const QString &file) { return image(QStringLiteral("thumbs"), file); });
    // /thumbs/live fits this pattern as well; the thumbs rule answers it because it was added
    // earlier.
    m_server.route("/<arg>/live", [this](const QString &user, const QHttpServerRequest &req) { return livePage(user, req); });
    m_server.route("/", [] {
        return uncachedText(QByteArrayLiteral("text/plain; charset=utf-8"),
                            QByteArrayLiteral("Zelvane dev service: try /api/mobile.php?action=live&platform=zelo\n"));
    });
    if (m_options.log) {
        // The reply passes through here on its way out, so each path has to hand it back. A
        // playlist or segment that fails is still logged, since only those with status 200 are
        // skipped.
        m_server.afterRequest([](QHttpServerResponse &&resp, const QHttpServerRequest &req) {
            // A playing stream asks every two seconds; only the rest is worth reading.
            if ((req.url().path().startsWith(QLatin1String("/hls/")) || req.url().path().startsWith(QLatin1String("/clips/")))
                && resp.statusCode() == Status::Ok)
                return std::move(resp);
            QTextStream(stderr) << req.url().path() << (req.query().isEmpty() ? "" : "?")
                                << req.query().toString() << " -> " << int(resp.statusCode()) << '\n';
            return std::move(resp);
        });
    }
}

quint16 SiteServer::listen(quint16 port)
{
    // Binds to the loopback address only. With port 0 the system picks a free one, so the port
    // returned is the one to use; 0 comes back when listening failed. It is kept in m_port for
    // addresses made without a Host header.
    m_port = m_server.listen(QHostAddress::LocalHost, port);
    return m_port;
}

// Actions named here are answered first, then the creator, sign-in, care and user groups are asked
// in that order. The first reply wins, so a new action must not use a name that an earlier group
// takes. With the mobileApi option off, each action gets 404 and none of the groups is asked.
QHttpServerResponse SiteServer::mobileApi(const QHttpServerRequest &req)
{
    if (!m_options.mobileApi)
        return RouteKit::failure(QStringLiteral("Not found"), Status::NotFound);
    const QString action = HttpKit::queryValue(req.url(), QStringLiteral("action"));
    if (action == QLatin1String("live"))
        return liveList(req, false);
    if (action == QLatin1String("stream")) {
        if (auto own = m_care.ownChannel(HttpKit::queryValue(req.url(), QStringLiteral("username"))))
            return std::move(*own);
        return streamDetails(req);
    }
    if (action == QLatin1String("wrap_hls"))
        return wrapHls(req);
    if (action == QLatin1String("search"))
        return userSearch(req);
    if (auto creator = CreatorRoutes::shared().mobileAction(action, req))
        return std::move(*creator);
    if (auto signIn = AuthRoutes::shared().mobileAction(action, req))
        return std::move(*signIn);
    if (auto care = m_care.mobileAction(action, req))
        return std::move(*care);
    if (auto user = m_users.mobileAction(action, req))
        return std::move(*user);
    return RouteKit::failure(QStringLiteral("Unknown action"), Status::BadRequest);
}

// The list is never empty: livePage() calls first() on it without a test. The order is the pool's
// own, so the pool's first quality is the one the live page offers as its single stream.
QStringList SiteServer::qualityLabels() const
{
    QStringList labels;
    for (const HlsPool::Quality &q : m_hls.qualities())
        labels.append(q.label);
    // Without media the addresses are still given; they answer 404.
    return labels.isEmpty() ? QStringList{QStringLiteral("720p"), QStringLiteral("480p"), QStringLiteral("360p")} : labels;
}

int SiteServer::categoryHue(const QString &slug) const
{
    int hue = 0;
    // The remainder is taken at each step, so the sum stays small however long the slug is and the
    // hue stays in 0..359. For "ab": 97, then (97 * 31 + 98) % 360 = 3105 % 360 = 225. An empty
    // slug gives 0.
    for (const QChar ch : slug)
        hue = (hue * 31 + ch.unicode()) % 360;
    return hue;
}

// Makes one entry of a live list, in one of two shapes. The fields both endpoints share come
// first, then the ids under the name each uses, then the older shape returns early. `is_live` is
// fixed to true because liveList(), the caller, passes only channels from the catalog's live list.
QJsonObject SiteServer::card(const Channel &c, const Urls &urls, bool older) const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const Category *cat = m_catalog.category(c.categorySlug);
    QJsonObject o{
        {QStringLiteral("username"), c.username},
        {QStringLiteral("display_name"), c.displayName},
        {QStringLiteral("title"), c.title},
        {QStringLiteral("thumbnail"), urls.thumb(c)},
        {QStringLiteral("is_live"), true},
        {QStringLiteral("is_verified"), flagOrFalse(c.verified)},
        {QStringLiteral("is_partner"), flagOrFalse(c.partner)},
        {QStringLiteral("is_streamer"), c.isZelvane()},
    };
    // Unlike the two flags above, this key is left out when the catalog has no value, and a null
    // goes out as null.
    if (!c.siteVerifiedStreamer.isUndefined())
        o.insert(QStringLiteral("site_verified_streamer"), c.siteVerifiedStreamer);
    if (!c.partnerStatus.isEmpty())
        o.insert(QStringLiteral("partner_status"), c.partnerStatus);
    if (c.userId > 0)
        o.insert(older ? QStringLiteral("id") : QStringLiteral("user_id"), c.userId);
    if (c.streamId > 0)
        o.insert(older ? QStringLiteral("live_stream_id") : QStringLiteral("stream_id"), c.streamId);
    const QString catName = cat ? cat->name : QString();
    const QString catImage = cat ? urls.category(cat->slug) : QString();
    const qint64 viewers = m_catalog.viewers(c, now);
    if (older) {
        // The older endpoint names a few things differently and knows nothing of playlists.
        o.insert(QStringLiteral("category_name"), catName);
        o.insert(QStringLiteral("viewer_count"), viewers);
        o.insert(QStringLiteral("avatar_url"), urls.avatar(c));
        o.insert(QStringLiteral("category_image"), catImage);
        o.insert(QStringLiteral("is_zelvane"), c.isZelvane());
        if (!c.isZelvane())
            o.insert(QStringLiteral("watch_url"), c.externalUrl);
        return o;
    }
    o.insert(QStringLiteral("category"), catName);
    o.insert(QStringLiteral("category_slug"), c.categorySlug);
    o.insert(QStringLiteral("viewers"), viewers);
    o.insert(QStringLiteral("avatar"), urls.avatar(c));
    o.insert(QStringLiteral("category_image_url"), catImage);
    o.insert(QStringLiteral("platform"), c.platform);
    const QString watch = c.isZelvane() ? urls.watch(c) : c.externalUrl;
    o.insert(QStringLiteral("watch_url"), watch);
    o.insert(QStringLiteral("platforms"), QJsonObject{{c.platform, QJsonObject{{QStringLiteral("url"), watch}}}});
    if (c.isZelvane())
        o.insert(QStringLiteral("hls_url"), urls.master(c));
    return o;
}

QJsonArray SiteServer::categoryList(const QString &platform, const Urls &urls, bool older) const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Asked without the request's category, so the counts stay the platform's full ones when the
    // cards are narrowed to one category.
    const QList<const Channel *> live = m_catalog.live(platform, QString(), now);
    // The count is kept beside each row as the sort key. The sort is stable, so equal counts keep
    // the catalog's order: counts 2, 5, 2 come out as 5 and then the two 2s as they stood.
    QList<QPair<int, QJsonObject>> rows;
    for (const Category &cat : m_catalog.categories()) {
        int count = 0;
        for (const Channel *c : live)
            count += c->categorySlug == cat.slug;
        QJsonObject o{{QStringLiteral("name"), cat.name},
                      {QStringLiteral("count"), count},
                      {older ? QStringLiteral("image_url") : QStringLiteral("image"), urls.category(cat.slug)}};
        if (!older) {
            o.insert(QStringLiteral("slug"), cat.slug);
            o.insert(QStringLiteral("name_en"), cat.nameEn);
            o.insert(QStringLiteral("name_fa"), cat.nameFa);
        }
        rows.append({count, o});
    }
    // Busiest first, as a directory would list them.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QJsonArray out;
    for (const auto &row : rows)
        out.append(row.second);
    return out;
}

// Replies are kept as finished bytes and reused. The store holds one catalog revision and one
// viewer period at a time: when either changes, or 64 bodies are held, all of them go and the next
// ones are made afresh. The period is read before the cards are made, so the test at the end can
// tell whether it ran out meanwhile.
QHttpServerResponse SiteServer::liveList(const QHttpServerRequest &req, bool older)
{
    const Urls urls(req, m_port);
    const QString platform = HttpKit::queryValue(req.url(), QStringLiteral("platform"));
    const QString category = HttpKit::queryValue(req.url(), QStringLiteral("category"));
    const qint64 period = m_catalog.viewersPeriod(QDateTime::currentDateTimeUtc());
    // A list made for the same question stands while the channels and their counts stay as they were;
    // a few hosts and questions a minute at most (the bound keeps odd Host headers from piling up).
    if (m_liveLists.revision != m_catalog.revision() || m_liveLists.period != period || m_liveLists.bodies.size() >= 64)
        m_liveLists = {m_catalog.revision(), period, {}};
    // Each thing that changes the body is in the key. The base is there because cards hold
    // absolute addresses, which differ between clients that came by different Host headers; the
    // last part keeps the two endpoints' shapes apart.
    const QString key = QStringList{urls.base, platform, category, older ? QStringLiteral("older") : QString()}.join(u'\n');
    if (const auto made = m_liveLists.bodies.constFind(key); made != m_liveLists.bodies.cend())
        return RouteKit::jsonBytes(*made);
    QJsonArray cards;
    for (const Channel *c : m_catalog.live(platform, category, QDateTime::currentDateTimeUtc()))
        cards.append(card(*c, urls, older));
    const QByteArray body = HttpKit::jsonBytes({{QStringLiteral("success"), true},
                                                {QStringLiteral("cards"), cards},
                                                {QStringLiteral("categories"), categoryList(platform, urls, older)}});
    // Made across the turn of a minute: it holds the new counts, not those of the period it was asked in.
    if (m_catalog.viewersPeriod(QDateTime::currentDateTimeUtc()) == period)
        m_liveLists.bodies.insert(key, body);
    return RouteKit::jsonBytes(body);
}

QHttpServerResponse SiteServer::userSearch(const QHttpServerRequest &req)
{
    const Urls urls(req, m_port);
    QJsonArray users;
    for (const Catalog::Hit &hit : m_catalog.search(HttpKit::queryValue(req.url(), QStringLiteral("q")), 40)) {
        // A hit is either a channel or a sample user, told apart by the channel pointer. Channels
        // give their flags through isVerified() and isPartner() here, not as the raw catalog
        // values that cards send.
        if (const Channel *c = hit.channel) {
            users.append(QJsonObject{{QStringLiteral("id"), c->userId},
                                     {QStringLiteral("username"), c->username},
                                     {QStringLiteral("display_name"), c->displayName},
                                     {QStringLiteral("avatar_url"), urls.avatar(*c)},
                                     {QStringLiteral("is_streamer"), true},
                                     {QStringLiteral("is_live"), c->live},
                                     {QStringLiteral("is_verified"), c->isVerified()},
                                     {QStringLiteral("is_partner"), c->isPartner()}});
        } else {
            const SampleUser *u = hit.user;
            users.append(QJsonObject{{QStringLiteral("id"), u->id},
                                     {QStringLiteral("username"), u->username},
                                     {QStringLiteral("display_name"), u->displayName},
                                     {QStringLiteral("avatar_url"), QJsonValue::Null},
                                     {QStringLiteral("is_streamer"), false},
                                     {QStringLiteral("is_live"), false},
                                     {QStringLiteral("is_verified"), u->verified},
                                     {QStringLiteral("is_partner"), false}});
        }
    }
    return RouteKit::json({{QStringLiteral("success"), true}, {QStringLiteral("users"), users}});
}

// Answers in three ways: 400 without a name, 404 for a name that is unknown or belongs to another
// platform's channel, and success for one of ours, live or not. The user part is the same for
// both; only the stream's own fields depend on whether it is live.
QHttpServerResponse SiteServer::streamDetails(const QHttpServerRequest &req)
{
    const QString username = HttpKit::queryValue(req.url(), QStringLiteral("username"));
    if (username.isEmpty())
        return RouteKit::failure(QStringLiteral("Missing username"), Status::BadRequest);
    const Channel *c = m_catalog.find(username);
    if (!c || !c->isZelvane())
        return RouteKit::failure(QStringLiteral("Channel not found"), Status::NotFound);

    const Urls urls(req, m_port);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const Category *cat = m_catalog.category(c->categorySlug);
    const QString catImage = cat ? urls.category(cat->slug) : QString();
    QJsonObject user{
        {QStringLiteral("id"), c->userId},
        {QStringLiteral("username"), c->username},
        {QStringLiteral("display_name"), c->displayName},
        {QStringLiteral("avatar_url"), urls.avatar(*c)},
        {QStringLiteral("avatar"), Urls::avatarFile(*c)},
        {QStringLiteral("banner_url"), urls.banner(*c)},
        {QStringLiteral("is_verified"), flagOrFalse(c->verified)},
        {QStringLiteral("is_partner"), flagOrFalse(c->partner)},
        {QStringLiteral("is_streamer"), true},
    };
    if (!c->siteVerifiedStreamer.isUndefined())
        user.insert(QStringLiteral("site_verified_streamer"), c->siteVerifiedStreamer);
    if (!c->partnerStatus.isEmpty())
        user.insert(QStringLiteral("partner_status"), c->partnerStatus);

    // A live that an "ended" switch stopped is offline for as long as the switch stays.
    const bool live = c->live && !(m_options.faults && m_options.faults->liveEnded(c->username));
    QJsonObject body{{QStringLiteral("success"), true},
                     {QStringLiteral("is_live"), live},
                     {QStringLiteral("watch_url"), urls.watch(*c)},
                     {QStringLiteral("category_image_url"), catImage},
                     {QStringLiteral("user"), user}};
    // The offline reply keeps the live one's keys and gives them empty values: an empty address,
    // no qualities and a null stream. Returning here also keeps playlist addresses out, as
    // playlist() answers 404 for such a channel.
    if (!live) {
        body.insert(QStringLiteral("hls_url"), QString());
        body.insert(QStringLiteral("qualities"), QJsonObject());
        body.insert(QStringLiteral("stream"), QJsonValue::Null);
        return RouteKit::json(body);
    }
    QJsonObject qualities;
    // A QJsonObject sorts its keys, so the pool's order is lost here: 720p, 480p, 360p go out as
    // 360p, 480p, 720p. A client has to choose by label.
    for (const QString &label : qualityLabels())
        qualities.insert(label, urls.media(*c, label));
    body.insert(QStringLiteral("hls_url"), urls.master(*c));
    body.insert(QStringLiteral("qualities"), qualities);
    body.insert(QStringLiteral("stream"),
                QJsonObject{{QStringLiteral("id"), c->streamId},
                            {QStringLiteral("title"), c->title},
                            {QStringLiteral("category_name"), cat ? cat->name : QString()},
                            {QStringLiteral("viewer_count"), m_catalog.viewers(*c, now)},
                            {QStringLiteral("thumbnail"), urls.thumb(*c)},
                            {QStringLiteral("category_image_url"), catImage}});
    return RouteKit::json(body);
}

QHttpServerResponse SiteServer::wrapHls(const QHttpServerRequest &req)
{
    const QString src = HttpKit::queryValue(req.url(), QStringLiteral("src"));
    if (src.isEmpty())
        return RouteKit::failure(QStringLiteral("Missing src"), Status::BadRequest);
    // Only our own playlists can go through the proxy; the app then plays the address it had.
    if (!QUrl(src).path().startsWith(QLatin1String("/hls/")))
        return RouteKit::failure(QStringLiteral("Unsupported source"), Status::BadRequest);
    return RouteKit::json({{QStringLiteral("success"), true}, {QStringLiteral("hls_url"), Urls(req, m_port).wrapped(src)}});
}

QHttpServerResponse SiteServer::liveCheck(const QHttpServerRequest &req)
{
    const Channel *c = m_catalog.find(HttpKit::queryValue(req.url(), QStringLiteral("username")));
    if (!c || !c->isZelvane())
        return RouteKit::failure(QStringLiteral("User not found"), Status::NotFound);
    // Being offline is not an error: the reply is a success with a null stream, and only an
    // unknown or foreign name gets 404.
    if (!c->live)
        return RouteKit::json({{QStringLiteral("success"), true}, {QStringLiteral("stream"), QJsonValue::Null}});
    const Urls urls(req, m_port);
    const Category *cat = m_catalog.category(c->categorySlug);
    // This older endpoint sends the live flag as a number and the avatar as a bare file name.
    return RouteKit::json({{QStringLiteral("success"), true},
                           {QStringLiteral("stream"),
                            QJsonObject{{QStringLiteral("is_live"), 1},
                                        {QStringLiteral("id"), c->streamId},
                                        {QStringLiteral("user_id"), c->userId},
                                        {QStringLiteral("username"), c->username},
                                        {QStringLiteral("display_name"), c->displayName},
                                        {QStringLiteral("title"), c->title},
                                        {QStringLiteral("category_name"), cat ? cat->name : QString()},
                                        {QStringLiteral("viewer_count"), m_catalog.viewers(*c, QDateTime::currentDateTimeUtc())},
                                        {QStringLiteral("thumbnail"), urls.thumb(*c)},
                                        {QStringLiteral("avatar"), Urls::avatarFile(*c)}}}});
}

// Makes the channel's web page, whose script carries what a player needs as one JSON object. An
// offline channel still gets the page with status 200; its stream addresses are then empty and the
// poster is the banner instead of the thumbnail.
QHttpServerResponse SiteServer::livePage(const QString &username, const QHttpServerRequest &req)
{
    const Channel *c = m_catalog.find(username);
    if (!c || !c->isZelvane()) {
        return uncachedText(QByteArrayLiteral("text/html; charset=utf-8"),
                            QByteArrayLiteral("<!doctype html><title>Not found</title><h1>Channel not found</h1>\n"),
                            Status::NotFound);
    }
    const Urls urls(req, m_port);
    // An empty address stands for no stream. The test on c->live is repeated for the wrapped one
    // below, since wrapping an empty text would still give an address.
    const QString single = c->live ? urls.media(*c, qualityLabels().first()) : QString();
    // Flat on purpose: the page is scraped up to the first "};".
    const QJsonObject boot{{QStringLiteral("username"), c->username},
                           {QStringLiteral("channelId"), c->userId},
                           {QStringLiteral("streamId"), c->streamId},
                           {QStringLiteral("isLive"), c->live},
                           {QStringLiteral("directSingle"), single},
                           {QStringLiteral("directMulti"), c->live ? urls.master(*c) : QString()},
                           {QStringLiteral("proxySingle"), c->live ? urls.wrapped(single) : QString()},
                           {QStringLiteral("poster"), c->live ? urls.thumb(*c) : urls.banner(*c)}};
    QByteArray bootJson = QJsonDocument(boot).toJson(QJsonDocument::Compact);
    // A title holding "</script>" would end the script element early, as the HTML parser doesn't
    // know JSON strings. Inside the string, "<\/" reads as the same text.
    bootJson.replace("</", "<\\/");
    const QString name = c->displayName.isEmpty() ? c->username : c->displayName;
    const QString title = (name + QStringLiteral(" — ") + (c->live ? c->title : QStringLiteral("Offline"))).toHtmlEscaped();
    QString html;
    QTextStream s(&html);
    s << "<!doctype html>\n<html lang=\"fa\" dir=\"auto\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<title>" << title << " | Zelvane</title>\n"
      << "<meta property=\"og:title\" content=\"" << title << "\">\n"
      << "<meta property=\"og:image\" content=\"" << boot.value(QStringLiteral("poster")).toString().toHtmlEscaped() << "\">\n"
      << "</head>\n<body>\n<main id=\"player\"><h1>" << name.toHtmlEscaped() << "</h1></main>\n"
      << "<script>window.__zvPlayerBoot = " << QString::fromUtf8(bootJson) << ";</script>\n"
      << "</body>\n</html>\n";
    return uncachedText(QByteArrayLiteral("text/html; charset=utf-8"), html.toUtf8());
}

// Also called by wrappedPlaylist(). A request passes only when the channel is ours and live, the
// pool has media, the name ends in .m3u8 and no switch has ended the live; the rest get 404, the
// same as an unknown name.
QHttpServerResponse SiteServer::playlist(const QString &username, const QString &file, const QHttpServerRequest &req)
{
    const Channel *c = m_catalog.find(username);
    if (!c || !c->live || !c->isZelvane() || m_hls.isEmpty() || !file.endsWith(QLatin1String(".m3u8"))
        || (m_options.faults && m_options.faults->liveEnded(c->username)))
        return RouteKit::notFound();
    const Urls urls(req, m_port);
    const QByteArray type = QByteArrayLiteral("application/vnd.apple.mpegurl");
    // Takes off ".m3u8", five characters, which the test above has made sure of: 720p.m3u8 gives
    // 720p. What is left has to be "master" or a quality's label.
    const QString name = file.chopped(5);
    if (name == QLatin1String("master"))
        return uncachedText(type, m_hls.masterPlaylist(urls.hlsBase(*c)).toUtf8());
    const HlsPool::Quality *q = m_hls.quality(name);
    if (!q)
        return RouteKit::notFound();
    // The encoder's switches: a window that stands still, or one that counts from an encoder's new start.
    Faults::PlaylistClock clock{QDateTime::currentMSecsSinceEpoch(), 0};
    // The key uses the catalog's spelling of the name, not the request's. With no switches
    // startedAt stays 0 and the position in the stream is simply the wall clock. With a start at
    // 600000 ms and the clock at 900000 ms, the position handed on below is 300000 ms.
    if (m_options.faults)
        clock = m_options.faults->playlistClock(QStringLiteral("/hls/%1/%2").arg(c->username, file), clock.now);
    return uncachedText(type, m_hls.mediaPlaylist(*q, urls.hlsBase(*c), c->poolOffset, clock.now - clock.startedAt).toUtf8());
}

QHttpServerResponse SiteServer::segment(const QString &username, const QString &label, const QString &file)
{
    const Channel *c = m_catalog.find(username);
    const HlsPool::Quality *q = m_hls.quality(label);
    bool ok = false;
    // Takes the sequence number from the file name: 812.ts gives 812. Another extension leaves ok
    // false, as does a name that isn't a number; -3.ts does parse, so the sign is tested as well.
    const qint64 seq = file.endsWith(QLatin1String(".ts")) ? file.chopped(3).toLongLong(&ok) : -1;
    if (!c || !c->live || !q || !ok || seq < 0)
        return RouteKit::notFound();
    // The offset has to be the one playlist() hands to mediaPlaylist(), or a number in the
    // playlist would lead to a different piece of video.
    QFile f(m_hls.segmentPath(*q, seq, c->poolOffset));
    if (!f.open(QIODevice::ReadOnly))
        return RouteKit::notFound();
    return QHttpServerResponse(QByteArrayLiteral("video/mp2t"), f.readAll());
}

QHttpServerResponse SiteServer::wrappedPlaylist(const QHttpServerRequest &req)
{
    static const QRegularExpression ours(QStringLiteral("^/hls/([^/]+)/([^/]+)$"));
    // Only the path of src is used: /hls/ava/master.m3u8 gives "ava" and "master.m3u8", while a
    // segment's longer path doesn't match. playlist() then applies its own checks, as for a direct
    // request.
    const QRegularExpressionMatch m = ours.match(QUrl(HttpKit::queryValue(req.url(), QStringLiteral("src"))).path());
    if (!m.hasMatch())
        return RouteKit::notFound();
    // Playlists carry absolute addresses, so serving them here instead of redirecting is safe.
    return playlist(m.captured(1), m.captured(2), req);
}

QHttpServerResponse SiteServer::image(const QString &kind, const QString &file)
{
    // Cuts at the last dot only: a.b.png gives a.b, and a name without a dot gives an empty text.
    const QString name = file.section(QLatin1Char('.'), 0, -2);
    // Asked first, so an uploaded picture takes the place of the one m_images would give.
    if (std::optional<QHttpServerResponse> upload = m_users.uploaded(kind, file))
        return std::move(*upload);
    // Emoji and badge files aren't looked up as channels, so they are answered before the channel
    // search, which could turn them into 404s. They get the full file name, extension included.
    if (kind == QLatin1String("emojis"))
        return m_emojis.image(file);
    if (kind == QLatin1String("sub_badges"))
        return SubscriptionRoutes::shared().badge(file);
    if (kind == QLatin1String("categories")) {
        const Category *cat = m_catalog.category(name);
        if (!cat)
            return RouteKit::notFound();
        return QHttpServerResponse(QByteArrayLiteral("image/png"), m_images.categoryCover(*cat, categoryHue(cat->slug)));
    }
    // From here on the file is named after a channel, which may be offline. The kind alone decides
    // the picture's type, whatever extension was asked for; an unknown kind falls through to 404.
    const Channel *c = m_catalog.find(name);
    if (!c)
        return RouteKit::notFound();
    if (kind == QLatin1String("avatars"))
        return QHttpServerResponse(QByteArrayLiteral("image/png"), m_images.avatar(*c));
    if (kind == QLatin1String("banners"))
        return QHttpServerResponse(QByteArrayLiteral("image/jpeg"), m_images.banner(*c));
    if (kind == QLatin1String("thumbs"))
        return QHttpServerResponse(QByteArrayLiteral("image/jpeg"), m_images.thumbnail(*c, m_catalog.category(c->categorySlug)));
    return RouteKit::notFound();
}
