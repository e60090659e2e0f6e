/*
 * Answers the user API of a development server: profiles, follows, account edits and picture
 * uploads, with follows and uploads held in this object's own containers. `install` binds the web
 * routes and gives the chat store a follow check, while `mobileAction` reaches the same profile
 * code for another caller. Reads join the catalog's channels, the sample texts, the accounts held
 * by `AuthRoutes` and the follow sets. Writes check the sign-in first, then the security token,
 * then the data, and change state only after the last check. User and channel names are lowercased
 * before they touch the follow sets, so every new lookup must do the same.
 */
#include "userroutes.h"

#include "authroutes.h"
#include "chatstore.h"
#include "creatorroutes.h"
#include "moderationroutes.h"
#include "httpkit/httpkit.h"
#include "routekit.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

using Status = QHttpServerResponder::StatusCode;

// Sample texts of the channels' pages, in both languages.
struct Extras
{
    // The text pointers must not be null: `donate` is dereferenced to see whether there is a link,
    // and the texts hold UTF-8 bytes that are decoded when the profile is built.
    const char *bio;
    const char *description;
    QList<std::pair<const char *, const char *>> socials;
    const char *donate;
    qint64 baseFollowers;
    qint64 views;
};

// Looks the name up in lowercase, so the table's keys must be lowercase too. A name outside the
// table gets a base count derived from its hash: a remainder of 0 gives 40 and one of 399 gives
// 439, and the same spelling keeps its number while the server runs.
Extras extrasFor(const QString &username)
{
    static const QHash<QString, Extras> table{
        {QStringLiteral("sarasoltani"), {"گپ‌وگوی شبانه، موسیقی و کمی بازی. هر شب ساعت ۲۲ لایو هستم.", "Night talks and music — requests open after 23:00.", {{"instagram", "https://instagram.com/sarasoltani"}, {"telegram", "https://t.me/sarasoltani"}, {"youtube", "https://youtube.com/@sarasoltani"}}, "pay.zelvane.test/donate/sarasoltani", 1240, 58300}},
        {QStringLiteral("arman_cs"), {"CS2 ranked grind, every day from 18:00. Be nice in chat.", "", {{"twitch", "https://twitch.tv/arman_cs"}, {"discord", "https://discord.gg/armancs"}, {"twitter", "https://x.com/arman_cs"}, {"kick", "https://kick.com/arman_cs"}}, "", 860, 21000}},
        {QStringLiteral("chef_nazanin"), {"آشپزی ایرانی با دستورهای ساده؛ هر جمعه یک غذای تازه.", "امروز: قرمه‌سبزی", {{"instagram", "https://instagram.com/chef_nazanin"}, {"tiktok", "https://tiktok.com/@chef_nazanin"}, {"spotify", "https://open.spotify.com/user/nazanin"}}, "https://pay.zelvane.test/nazanin", 2310, 97000}},
    };
    const auto it = table.constFind(username.toLower());
    if (it != table.cend())
        return *it;
    return {"", "", {}, "", qint64(40 + qHash(username) % 400), 0};
}

} // namespace

// `m_follows` maps a lowercase account name to the set of lowercase channel names it follows. The
// base address is kept as a function because it is worked out from each request.
UserRoutes::UserRoutes(const Catalog &catalog, std::function<QString(const QHttpServerRequest &)> base)
    : m_catalog(catalog)
    , m_base(std::move(base))
{
    // Each sample account starts out following a few channels, some live and one offline.
    m_follows.insert(QStringLiteral("sara_dev"), {QStringLiteral("sarasoltani"), QStringLiteral("chef_nazanin"), QStringLiteral("kian_aim")});
    m_follows.insert(QStringLiteral("amir_dev"), {QStringLiteral("arman_cs"), QStringLiteral("golnar_art")});
}

// The handlers and the chat callback capture `this`, so this object has to stay alive as long as
// the server and the shared chat store can call them.
void UserRoutes::install(QHttpServer &server)
{
    server.route("/api/user.php", [this](const QHttpServerRequest &req) { return userApi(req); });
    server.route("/api/moderation.php", [this](const QHttpServerRequest &req) { return moderation(req); });
    // Followers-only chats ask whether the writer follows the channel.
    ChatStore::shared().follows = [this](const QHttpServerRequest &req, qint64 channelId) {
        // A signed-out writer or an unknown channel counts as not following. `value` returns an
        // empty set for an account without an entry and, unlike `operator[]`, adds none.
        const std::optional<QJsonObject> viewer = AuthRoutes::shared().viewer(req);
        const Channel *c = channelById(channelId);
        return viewer && c && m_follows.value(viewer->value("username").toString().toLower()).contains(c->username.toLower());
    };
}

// An empty optional means the action isn't one of these, which leaves the caller free to try
// elsewhere; a refusal is still a filled response.
std::optional<QHttpServerResponse> UserRoutes::mobileAction(const QString &action, const QHttpServerRequest &req)
{
    if (action == QLatin1String("profile"))
        return profile(req, true);
    if (action == QLatin1String("enable_follow_live_alerts")) {
        if (!AuthRoutes::shared().viewer(req))
            return RouteKit::plainFailure(QStringLiteral("Sign in first"), Status::Unauthorized);
        // Nothing is stored here: the answer is the same for each signed-in viewer.
        return RouteKit::plainJson({{"success", true}, {"enabled", true}});
    }
    return std::nullopt;
}

// Adds one to the base count for each account whose set holds the channel. With the starting
// follows, sarasoltani has 1240 + 1 = 1241, because only sara_dev follows it.
qint64 UserRoutes::followers(const QString &channel) const
{
    qint64 n = extrasFor(channel).baseFollowers;
    for (const QSet<QString> &followed : m_follows)
        n += followed.contains(channel.toLower());
    return n;
}

// Returns null when no channel has the id. Ids of zero or less never match, which matters because
// a missing or non-numeric JSON id is read as 0.
const Channel *UserRoutes::channelById(qint64 id) const
{
    for (const Channel &c : m_catalog.channels())
        if (c.userId == id && id > 0)
            return &c;
    return nullptr;
}

// Tries the catalog first and the accounts second, so a name present in both shows its channel
// page. An empty object means that neither knows the name, and `profile` turns that into its
// failure.
QJsonObject UserRoutes::profileOf(const QString &username, const QHttpServerRequest &req)
{
    const QString base = m_base(req);
    const std::optional<QJsonObject> viewer = AuthRoutes::shared().viewer(req);
    // For a signed-out viewer the name stays empty and normally finds no follow set, so
    // `is_following` comes out false.
    const QString viewerName = viewer ? viewer->value("username").toString().toLower() : QString();
    if (const Channel *c = m_catalog.find(username); c && c->isZelvane()) {
        const Extras extras = extrasFor(c->username);
        // Undefined flags are replaced by false because inserting an undefined value into a
        // `QJsonObject` leaves the key out, and clients would then miss the field.
        QJsonObject user{{"id", c->userId},
                         {"username", c->username},
                         {"display_name", c->displayName},
                         {"avatar_url", base + QStringLiteral("/uploads/avatars/") + c->username + QStringLiteral(".png")},
                         {"banner_url", base + QStringLiteral("/uploads/banners/") + c->username + QStringLiteral(".jpg")},
                         {"bio", QString::fromUtf8(extras.bio)},
                         {"stream_description", QString::fromUtf8(extras.description)},
                         {"follower_count", followers(c->username)},
                         {"total_views", extras.views},
                         {"is_live", c->live},
                         {"is_verified", c->verified.isUndefined() ? QJsonValue(false) : c->verified},
                         {"is_partner", c->partner.isUndefined() ? QJsonValue(false) : c->partner},
                         {"is_streamer", true},
                         {"is_following", m_follows.value(viewerName).contains(c->username.toLower())}};
        // Without a link the key is absent, not empty.
        if (*extras.donate)
            user.insert("donate_link", QString::fromUtf8(extras.donate));
        // Each network becomes its own key, for example `social_instagram`.
        for (const auto &[network, link] : extras.socials)
            user.insert(QStringLiteral("social_") + QLatin1String(network), QString::fromLatin1(link));
        return user;
    }
    if (std::optional<QJsonObject> account = AuthRoutes::shared().account(username)) {
        // Works on a copy, so removing the private fields leaves the stored account as it was.
        // They must go because a profile is served without any sign-in check.
        QJsonObject user = *account;
        user.remove("email");
        user.remove("phone");
        user.insert("follower_count", followers(username));
        user.insert("is_following", m_follows.value(viewerName).contains(username.toLower()));
        return user;
    }
    return {};
}

// Both callers get the same JSON; only the status of an unknown name differs, 200 for the mobile
// action and 404 for the web route.
QHttpServerResponse UserRoutes::profile(const QHttpServerRequest &req, bool mobile)
{
    const QJsonObject user = profileOf(RouteKit::percentDecodedQueryValue(req, QStringLiteral("username")), req);
    if (user.isEmpty())
        return RouteKit::plainFailure(QStringLiteral("User not found"), mobile ? Status::Ok : Status::NotFound);
    return RouteKit::plainJson({{"success", true}, {"user", user}});
}

// Method and action are matched together, so a known action sent with the wrong method, such as a
// GET for `follow`, falls past these branches to the creator routes and, if they decline it, ends
// as an unknown action.
QHttpServerResponse UserRoutes::userApi(const QHttpServerRequest &req)
{
    const QString action = RouteKit::percentDecodedQueryValue(req, QStringLiteral("action"));
    const bool post = req.method() == QHttpServerRequest::Method::Post;
    if (!post && action == QLatin1String("profile"))
        return profile(req, false);
    if (!post && action == QLatin1String("following"))
        return following(req);
    if (post && (action == QLatin1String("follow") || action == QLatin1String("unfollow")))
        return followWrite(req, action == QLatin1String("follow"));
    if (post && action == QLatin1String("update"))
        return updateOwn(req);
    if (post && (action == QLatin1String("upload-avatar") || action == QLatin1String("upload-banner")))
        return uploadOwn(req, action == QLatin1String("upload-avatar"));
    // The response type can't be copied, so it is moved out of the optional.
    if (auto creator = CreatorRoutes::shared().userAction(action, req))
        return std::move(*creator);
    return RouteKit::plainFailure(QStringLiteral("Unknown action"), Status::BadRequest);
}

// Gathers and checks all the fields before the single `updateAccount` call, so a refused request
// changes nothing, not even its valid fields.
QHttpServerResponse UserRoutes::updateOwn(const QHttpServerRequest &req)
{
    const QString username = AuthRoutes::shared().signedInUser(req);
    if (username.isEmpty())
        return RouteKit::plainFailure(QStringLiteral("Not signed in"), Status::Unauthorized);
    const QJsonObject body = HttpKit::jsonBody(req.body());
    if (!AuthRoutes::shared().writeAllowed(req, body))
        return RouteKit::plainFailure(QStringLiteral("Invalid security token"), Status::Forbidden);
    QJsonObject fields;
    // Only these keys are taken from the body; others are ignored. A key that is missing or not a
    // string stays out of `fields`, while an empty string is passed on. Trimming comes before the
    // length check, so outer spaces don't count towards the 50.
    for (const char *key : {"display_name", "email", "phone", "bio", "donate_link"}) {
        const QJsonValue value = body.value(QLatin1String(key));
        if (value.isString())
            fields.insert(QLatin1String(key), value.toString().trimmed());
    }
    // A few of the site's own rules, so the app's refusal path can be seen.
    if (fields.value("display_name").toString().size() > 50)
        return RouteKit::plainFailure(QStringLiteral("Display name is too long"), Status::UnprocessableEntity);
    const QString link = fields.value("donate_link").toString();
    if (!link.isEmpty() && !link.startsWith(QLatin1String("http://")) && !link.startsWith(QLatin1String("https://")))
        return RouteKit::plainFailure(QStringLiteral("Donate link must be an http or https address"), Status::UnprocessableEntity);
    AuthRoutes::shared().updateAccount(username, fields);
    return RouteKit::plainJson({{"success", true}});
}

// Stores a picture from a multipart form in memory and points the account at its address. The
// checks run from sign-in and token to presence, size and finally decoding, so the costly decode
// is reached only by a request that passed the others.
QHttpServerResponse UserRoutes::uploadOwn(const QHttpServerRequest &req, bool avatar)
{
    const QString username = AuthRoutes::shared().signedInUser(req);
    if (username.isEmpty())
        return RouteKit::plainFailure(QStringLiteral("Not signed in"), Status::Unauthorized);
    const QString field = avatar ? QStringLiteral("avatar") : QStringLiteral("banner");
    const QList<HttpKit::FormPart> parts = HttpKit::multipart(req.value(QByteArrayLiteral("content-type")), req.body());
    QString token;
    // Points into `parts`, which must therefore outlive it and stay unchanged. If the field is
    // repeated, the last one wins.
    const HttpKit::FormPart *file = nullptr;
    for (const HttpKit::FormPart &part : parts) {
        if (part.name == QLatin1String("csrf_token"))
            token = QString::fromUtf8(part.bytes);
        else if (part.name == field)
            file = &part;
    }
    // The token arrives as a form part here, not in a JSON body, so it is checked directly instead
    // of through `writeAllowed`.
    if (!AuthRoutes::shared().tokenValid(req, token))
        return RouteKit::plainFailure(QStringLiteral("Invalid security token"), Status::Forbidden);
    if (!file)
        return RouteKit::plainFailure(avatar ? QStringLiteral("Avatar upload failed") : QStringLiteral("Banner upload failed"), Status::BadRequest);
    // That is 5,242,880 bytes, and a file of exactly this size still passes.
    constexpr qsizetype limit = 5 * 1024 * 1024;
    if (file->bytes.size() > limit)
        return RouteKit::plainFailure(QStringLiteral("The picture is too large (5 MB at most)"), Status::PayloadTooLarge);
    // Decoding only proves that the bytes are a picture; the original bytes are what gets stored.
    const QImage image = QImage::fromData(file->bytes);
    if (image.isNull())
        return RouteKit::plainFailure(QStringLiteral("Only JPEG, PNG or WebP pictures can be uploaded"), Status::UnprocessableEntity);
    const bool png = file->bytes.startsWith("\x89PNG");
    // The counter is shared by both kinds and raised before use, so every upload gets a fresh name
    // and address, and a cached older picture isn't shown in its place. With the counter at 3,
    // sara_dev's next PNG is `up-sara_dev-4.png`.
    const QString name = QStringLiteral("up-%1-%2.%3").arg(username.toLower()).arg(++m_uploadCount).arg(png ? "png" : "jpg");
    const QString kind = avatar ? QStringLiteral("avatars") : QStringLiteral("banners");
    // The key has the form `avatars/name`, which `uploaded` rebuilds from its two arguments.
    // Earlier uploads stay in the map.
    m_uploads.insert(kind + QLatin1Char('/') + name, {png ? QByteArray("image/png") : QByteArray("image/jpeg"), file->bytes});
    const QString address = m_base(req) + QStringLiteral("/uploads/") + kind + QLatin1Char('/') + name;
    AuthRoutes::shared().updateAccount(username, {{avatar ? QStringLiteral("avatar_url") : QStringLiteral("banner_url"), address}});
    return RouteKit::plainJson({{"success", true}, {"url", address}});
}

// Returns an empty optional for a picture that was not uploaded here, so the caller can answer
// some other way.
std::optional<QHttpServerResponse> UserRoutes::uploaded(const QString &kind, const QString &file) const
{
    const auto it = m_uploads.constFind(kind + QLatin1Char('/') + file);
    if (it == m_uploads.constEnd())
        return std::nullopt;
    return QHttpServerResponse(it->type, it->bytes);
}

QHttpServerResponse UserRoutes::following(const QHttpServerRequest &req)
{
    const std::optional<QJsonObject> viewer = AuthRoutes::shared().viewer(req);
    if (!viewer)
        return RouteKit::plainFailure(QStringLiteral("Not signed in"), Status::Unauthorized);
    // A missing or unreadable limit parses as 0 and is raised to 1, so a client that wants more
    // rows has to send one; 500 is cut to 200.
    const int limit = std::clamp(RouteKit::percentDecodedQueryValue(req, QStringLiteral("limit")).toInt(), 1, 200);
    const QString base = m_base(req);
    // Taken once, so the viewer counts of all rows belong to the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QJsonArray rows;
    // In catalog order, so the list is the same on every load.
    for (const Channel &c : m_catalog.channels()) {
        if (rows.size() >= limit)
            break;
        if (!m_follows.value(viewer->value("username").toString().toLower()).contains(c.username.toLower()))
            continue;
        // The shape differs from the profile's: flags default to the numbers 0 and 1, and pictures
        // are bare file names without the base address.
        QJsonObject row{{"id", c.userId},
                        {"username", c.username},
                        {"display_name", c.displayName},
                        {"avatar", c.username + QStringLiteral(".png")},
                        {"offline_banner", c.username + QStringLiteral(".jpg")},
                        {"is_live", c.live ? 1 : 0},
                        {"is_partner", c.partner.isUndefined() ? QJsonValue(0) : c.partner},
                        {"is_verified", c.verified.isUndefined() ? QJsonValue(0) : c.verified}};
        // Offline channels lack these keys altogether, and a live one whose category isn't in the
        // catalog lacks only `category_name`.
        if (c.live) {
            row.insert("stream_title", c.title);
            row.insert("viewer_count", m_catalog.viewers(c, now));
            row.insert("thumbnail", base + QStringLiteral("/thumbs/") + c.username + QStringLiteral(".jpg"));
            if (const Category *cat = m_catalog.category(c.categorySlug))
                row.insert("category_name", cat->name);
        }
        rows.append(row);
    }
    return RouteKit::plainJson({{"success", true}, {"following", rows}});
}

// Follows or unfollows the channel named by `user_id`. Since the names are kept in a set,
// repeating either request succeeds and leaves the count unchanged.
QHttpServerResponse UserRoutes::followWrite(const QHttpServerRequest &req, bool follow)
{
    // A body that isn't a JSON object becomes an empty one, so its id reads as 0 and can match no
    // channel.
    const QJsonObject body = QJsonDocument::fromJson(req.body()).object();
    const std::optional<QJsonObject> viewer = AuthRoutes::shared().viewer(req);
    if (!viewer)
        return RouteKit::plainFailure(QStringLiteral("Sign in to follow"), Status::Unauthorized);
    if (!AuthRoutes::shared().writeAllowed(req, body))
        return RouteKit::plainFailure(QStringLiteral("Invalid security token"), Status::Forbidden);
    const qint64 id = body.value("user_id").toInteger();
    QString target;
    if (const Channel *c = channelById(id))
        target = c->username;
    if (target.isEmpty())
        return RouteKit::plainFailure(QStringLiteral("User not found"), Status::NotFound);
    const QString me = viewer->value("username").toString().toLower();
    if (viewer->value("id").toInteger() == id)
        return RouteKit::plainFailure(QStringLiteral("You can't follow yourself"), Status::BadRequest);
    // `operator[]` creates the set on an account's first write, and the reference lets the edits
    // below reach the stored set directly.
    QSet<QString> &followed = m_follows[me];
    // With 120 channels followed, a new one is refused, but repeating an existing follow still
    // succeeds.
    if (follow) {
        // A cap like the real service's, so the limit path can be seen.
        if (followed.size() >= 120 && !followed.contains(target.toLower()))
            return RouteKit::plainFailure(QStringLiteral("You follow too many channels"), Status::Forbidden);
        followed.insert(target.toLower());
    } else {
        followed.remove(target.toLower());
    }
    // Counted after the change: when amir_dev first follows sarasoltani, the reply moves from 1241
    // to 1242.
    return RouteKit::plainJson({{"success", true}, {"following", follow}, {"follower_count", followers(target)}});
}

// Hands the request to the shared moderation code along with two lookups into this object's data:
// whether a viewer follows a channel id, and how many followers a name has.
QHttpServerResponse UserRoutes::moderation(const QHttpServerRequest &req)
{
    return ModerationRoutes::shared().handle(
        req, [this](const QString &viewer, qint64 userId) {
        const Channel *c = channelById(userId);
        return c && m_follows.value(viewer.toLower()).contains(c->username.toLower()); }, [this](const QString &username) {
        // Only someone with a profile has followers (a chat bot has none).
        const Channel *c = m_catalog.find(username);
        // Without this test an unknown name would get the hashed base count of at least 40 from
        // `followers`.
        const bool profiled = (c && c->isZelvane()) || AuthRoutes::shared().account(username);
        return profiled ? followers(username) : qint64(0); });
}
