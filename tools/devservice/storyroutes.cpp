/*
 * Serves a small set of channel stories over HTTP and keeps the whole state in memory: a flat list
 * of stories and a table of their owners, both filled in the constructor and extended by uploads.
 * Once install() has run, API requests go to handle(), which picks its branch by the action query
 * value, and the files named in its replies come from media(). feed() groups the list by owner and
 * shapes it for one viewer, with item() building the part of each story. Views, likes, comments
 * and uploads change the same list, so the next feed shows them.
 */
#include "storyroutes.h"

#include "authroutes.h"
#include "httpkit.h"
#include "routekit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

using Status = QHttpServerResponder::StatusCode;

namespace {

// Reads one field of a URL-encoded form body. QUrlQuery leaves a plus sign alone, so it is turned
// into a space first, before percent-decoding: "a+b%2Bc" gives "a b+c". In the other order a real
// plus would be lost. A missing key gives an empty string.
QString formValue(const QByteArray &body, const QString &key)
{
    QString text = QString::fromUtf8(body);
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrlQuery(text).queryItemValue(key, QUrl::FullyDecoded);
}

// Captions of the generated photos, in both languages.
const char *const captions[] = {
    "Good morning! صبح بخیر",
    "Tonight's stream at 9 — پخش امشب ساعت ۹",
    "Behind the scenes پشت صحنه",
    "New setup, who dis? میز جدید",
    "Thanks for 10k! ممنون از همه",
};

} // namespace

// Seeds at most six channels with 1, 2, 3, 1, 2 and 3 stories, 12 in all. The catalog and the
// image maker are kept by reference and must outlive this object.
StoryRoutes::StoryRoutes(const Catalog &catalog, ImageMaker &images, QString videoDir)
    : m_catalog(catalog)
    , m_images(images)
    , m_videoDir(std::move(videoDir))
{
    // Looked up once, here: a video story is made only if its file exists now, and media() opens
    // that file anew on each request.
    const bool haveShort = QFileInfo::exists(m_videoDir + QStringLiteral("/short.mp4"));
    const bool haveLong = QFileInfo::exists(m_videoDir + QStringLiteral("/long.mp4"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int made = 0;
    int photo = 0;
    for (const Channel &c : m_catalog.channels()) {
        if (!c.isZelvane() || made >= 6)
            continue;
        // The avatar address stays empty on purpose; feed() then builds one from the user name.
        m_owners.insert(c.username, {c.userId, c.username, c.displayName, QString()});
        const int count = 1 + made % 3;
        for (int i = 0; i < count; ++i) {
            Story s;
            s.id = m_nextId++;
            s.owner = c.username;
            // Ages go up by an hour per story and per channel: the third channel (made = 2) gets
            // stories 3, 4 and 5 hours old.
            s.createdAt = now - 3600 * (made + i + 1);
            s.views = 10 + 7 * made + i;
            // Every second user has a video in the middle of their stories.
            if (i == 1 && (haveShort || haveLong)) {
                s.video = true;
                // With both files present, odd values of made take the short video and even ones
                // the long; with one file present, that one serves all. For made = 2 without
                // long.mp4 the result is short.mp4.
                s.file = (made % 2 == 0 && haveLong) || !haveShort ? QStringLiteral("long.mp4") : QStringLiteral("short.mp4");
            } else {
                // The counter moves on for photos only and runs across all channels, which keeps
                // each generated file name unique for media(). Captions repeat after five: photo 7
                // takes the third one.
                s.photoIndex = photo;
                s.caption = QString::fromUtf8(captions[photo % 5]);
                s.file = QStringLiteral("%1-%2.jpg").arg(c.username).arg(photo);
                ++photo;
            }
            if (i == 0) {
                s.comments.append(QJsonObject{{"id", double(m_nextComment++)}, {"story_id", double(s.id)}, {"user_id", 1002}, {"username", "amir_dev"}, {"display_name", "امیر"}, {"message", "عالیه! 🔥"}, {"created_at", "2026-01-01 10:00:00"}});
                s.comments.append(QJsonObject{{"id", double(m_nextComment++)}, {"story_id", double(s.id)}, {"user_id", 1001}, {"username", "sara_dev"}, {"display_name", "Sara"}, {"message", "See you tonight!"}, {"created_at", "2026-01-01 10:05:00"}});
            }
            m_stories << s;
        }
        ++made;
    }
}

// Both routes capture this, so the object must live as long as the server can call them. No method
// is given for the API route; handle() tells GET from POST itself.
void StoryRoutes::install(QHttpServer &server)
{
    server.route("/api/stories.php", [this](const QHttpServerRequest &req) { return handle(req); });
    server.route("/uploads/stories/<arg>", [this](const QString &file) { return media(file); });
}

// Addresses are built on the host the client itself used, port included, so that it can reach them
// again. Without a Host header they fall back to 127.0.0.1.
QString StoryRoutes::base(const QHttpServerRequest &req) const
{
    const QByteArray host = req.value(QByteArrayLiteral("host"));
    return QStringLiteral("http://") + QString::fromLatin1(host.isEmpty() ? QByteArray("127.0.0.1") : host);
}

// The pointer leads into m_stories, so it must not be kept across an append, which may move the
// elements. Null when no story has the id.
StoryRoutes::Story *StoryRoutes::find(qint64 id)
{
    for (Story &s : m_stories) {
        if (s.id == id)
            return &s;
    }
    return nullptr;
}

// One story as JSON for one viewer. media_url is a bare path here; feed() puts the site in front
// of it. An empty viewer, meaning nobody signed in, gets false for both liked and seen.
QJsonObject StoryRoutes::item(const Story &s, const QString &viewer) const
{
    return {{"id", double(s.id)},
            {"media_type", s.video ? "video" : "image"},
            {"media_url", QStringLiteral("/uploads/stories/") + s.file},
            {"created_at", QDateTime::fromSecsSinceEpoch(s.createdAt).toString(Qt::ISODate)},
            {"view_count", s.views},
            {"like_count", int(s.likedBy.size())},
            {"liked", !viewer.isEmpty() && s.likedBy.contains(viewer)},
            {"seen", !viewer.isEmpty() && s.seenBy.contains(viewer)}};
}

// Owners appear in the order of their first story in the list, so someone who uploads for the
// first time lands at the end, except in their own feed.
QJsonObject StoryRoutes::feed(const QHttpServerRequest &req)
{
    const QString viewer = AuthRoutes::shared().userOf(req);
    const QString site = base(req);
    QStringList order;
    for (const Story &s : std::as_const(m_stories)) {
        if (!order.contains(s.owner))
            order << s.owner;
    }
    // The viewer's own stories lead, as the service sends them.
    if (order.contains(viewer)) {
        order.removeAll(viewer);
        order.prepend(viewer);
    }
    QJsonArray users;
    for (const QString &name : std::as_const(order)) {
        const Owner owner = m_owners.value(name);
        QJsonArray items;
        bool unseen = false;
        for (const Story &s : std::as_const(m_stories)) {
            if (s.owner != name)
                continue;
            QJsonObject o = item(s, viewer);
            o.insert("media_url", site + o.value("media_url").toString());
            items.append(o);
            // One story not yet seen marks the whole owner as unseen. Without a signed-in viewer
            // there are no marks to go by, so every owner counts as unseen.
            unseen = unseen || viewer.isEmpty() || !s.seenBy.contains(viewer);
        }
        users.append(QJsonObject{{"user_id", double(owner.userId)},
                                 {"username", owner.username},
                                 {"display_name", owner.displayName},
                                 {"avatar_url", owner.avatarUrl.isEmpty() ? site + QStringLiteral("/uploads/avatars/") + owner.username + QStringLiteral(".png") : owner.avatarUrl},
                                 {"has_unseen", unseen},
                                 {"stories", items}});
    }
    // Only uploads hold bytes, so a seeded story of the same owner does not use up the allowance:
    // three uploads leave 7, and the figure stops at 0.
    int postedToday = 0;
    for (const Story &s : std::as_const(m_stories))
        postedToday += s.owner == viewer && !s.bytes.isEmpty();
    return {{"success", true},
            {"feed", users},
            {"can_post", !viewer.isEmpty()},
            {"show_add", true},
            {"daily_remaining", std::max(0, 10 - postedToday)}};
}

// The order of the checks matters: list and comments answer any method, view needs a POST but no
// account, and everything below needs a signed-in user and a valid token. A new action has to go
// at the level that fits it.
QHttpServerResponse StoryRoutes::handle(const QHttpServerRequest &req)
{
    const QString action = HttpKit::queryValue(req.url(), QStringLiteral("action"));
    const bool post = req.method() == QHttpServerRequest::Method::Post;
    AuthRoutes &auth = AuthRoutes::shared();
    const QString viewer = auth.userOf(req);

    if (action == QLatin1String("list"))
        return RouteKit::json(feed(req));
    if (action == QLatin1String("comments")) {
        Story *s = find(HttpKit::queryValue(req.url(), QStringLiteral("story_id")).toLongLong());
        if (!s)
            return RouteKit::failure(QStringLiteral("Story not found"), Status::Ok);
        return RouteKit::json({{"success", true}, {"comments", s->comments}});
    }
    if (!post)
        return RouteKit::failure(QStringLiteral("Method not allowed"), Status::MethodNotAllowed);
    if (action == QLatin1String("view")) {
        const QJsonObject body = QJsonDocument::fromJson(req.body()).object();
        // A missing or non-numeric story_id reads as 0, which matches no story since ids start at
        // 500; the reply is a success even so. Repeated views raise the counter each time, while
        // the viewer enters seenBy once.
        if (Story *s = find(qint64(body.value("story_id").toDouble()))) {
            ++s->views;
            if (!viewer.isEmpty())
                s->seenBy.insert(viewer);
        }
        return RouteKit::json({{"success", true}});
    }
    if (viewer.isEmpty())
        return RouteKit::failure(QStringLiteral("Sign in first"), Status::Unauthorized);

    if (action == QLatin1String("upload")) {
        // An upload is multipart, so its token has to come out of the parts; formValue() below
        // cannot read such a body. The media pointer leads into parts, which therefore must stay
        // alive and unchanged until the bytes are copied.
        const QList<HttpKit::FormPart> parts = HttpKit::multipart(req.value(QByteArrayLiteral("content-type")), req.body());
        QString token;
        const HttpKit::FormPart *media = nullptr;
        for (const HttpKit::FormPart &p : parts) {
            if (p.name == QLatin1String("csrf_token"))
                token = QString::fromUtf8(p.bytes);
            else if (p.name == QLatin1String("media"))
                media = &p;
        }
        if (!auth.tokenValid(req, token))
            return RouteKit::failure(QStringLiteral("Invalid security token"), Status::Forbidden);
        // Decoding serves only as a test that the data is a picture; the bytes are stored as they
        // came.
        if (!media || QImage::fromData(media->bytes).isNull())
            return RouteKit::failure(QStringLiteral("Only photos can be posted"), Status::Ok);
        // feed() takes names and user id from m_owners, so an uploader who was not seeded must be
        // entered before their story is.
        if (!m_owners.contains(viewer)) {
            const QJsonObject profile = auth.profileOf(viewer);
            m_owners.insert(viewer, {qint64(profile.value("id").toDouble()), viewer, profile.value("display_name").toString(viewer), QString()});
        }
        Story s;
        s.id = m_nextId++;
        s.owner = viewer;
        s.createdAt = QDateTime::currentSecsSinceEpoch();
        s.bytes = media->bytes;
        s.file = QStringLiteral("up-%1.jpg").arg(s.id);
        m_stories << s;
        return RouteKit::json({{"success", true}, {"story_id", double(s.id)}});
    }

    const QString token = formValue(req.body(), QStringLiteral("csrf_token"));
    if (!auth.tokenValid(req, token))
        return RouteKit::failure(QStringLiteral("Invalid security token"), Status::Forbidden);
    // Shared by like and comment. Any other action also passes through here, so an unknown one
    // gets "Unknown action" only if it names an existing story.
    Story *s = find(formValue(req.body(), QStringLiteral("story_id")).toLongLong());
    if (!s)
        return RouteKit::failure(QStringLiteral("Story not found"), Status::Ok);
    if (action == QLatin1String("like")) {
        // A like is a toggle: the first call adds the viewer, the second takes them out again. The
        // reply is read from the set after the change.
        if (s->likedBy.contains(viewer))
            s->likedBy.remove(viewer);
        else
            s->likedBy.insert(viewer);
        return RouteKit::json({{"success", true}, {"liked", s->likedBy.contains(viewer)}, {"like_count", int(s->likedBy.size())}});
    }
    if (action == QLatin1String("comment")) {
        const QString message = formValue(req.body(), QStringLiteral("message")).trimmed();
        if (message.isEmpty())
            return RouteKit::failure(QStringLiteral("Write something first"), Status::Ok);
        const QJsonObject profile = auth.profileOf(viewer);
        const QJsonObject comment{{"id", double(m_nextComment++)},
                                  {"story_id", double(s->id)},
                                  {"user_id", profile.value("id")},
                                  {"username", viewer},
                                  {"display_name", profile.value("display_name").toString(viewer)},
                                  {"message", message},
                                  {"created_at", QDateTime::currentDateTime().toString(Qt::ISODate)}};
        s->comments.append(comment);
        return RouteKit::json({{"success", true}, {"comment", comment}});
    }
    return RouteKit::failure(QStringLiteral("Unknown action"), Status::BadRequest);
}

// The requested name is only compared with the stories' own file names. A match is answered from
// the uploaded bytes, the video directory or the image maker, in that order of checks; everything
// else ends in the 404 below.
QHttpServerResponse StoryRoutes::media(const QString &file)
{
    for (const Story &s : std::as_const(m_stories)) {
        if (s.file != file)
            continue;
        if (!s.bytes.isEmpty())
            return QHttpServerResponse(QByteArrayLiteral("image/jpeg"), s.bytes);
        if (s.video) {
            QFile f(m_videoDir + QLatin1Char('/') + s.file);
            if (f.open(QIODevice::ReadOnly))
                return QHttpServerResponse(QByteArrayLiteral("video/mp4"), f.readAll());
            // Several stories can share one video name, but they share the file too, so looking
            // further after a failed open would gain nothing.
            break;
        }
        const Channel *c = m_catalog.find(s.owner);
        if (c)
            return QHttpServerResponse(QByteArrayLiteral("image/jpeg"), m_images.storyPhoto(*c, s.photoIndex, s.caption));
    }
    return QHttpServerResponse(QByteArrayLiteral("text/plain"), QByteArrayLiteral("not found\n"), Status::NotFound);
}
