/*
 * Lists and plays short clips, takes likes and comments on them and cuts new ones from a live
 * channel. A clip is only a range of segment numbers: api() and list() describe it as JSON with a
 * playlist address, playlist() turns the range into HLS text, and segment() maps each entry back
 * to a file of the shared pool. The constructor fills the feed and install() binds the routes;
 * after that the handlers work on the same `m_clips`. The catalog and the pool are held by
 * reference and must outlive this object.
 */
#include "cliproutes.h"

#include "authroutes.h"
#include "httpkit/httpkit.h"
#include "routekit.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

using Status = QHttpServerResponder::StatusCode;

namespace {

// Clip and playlist addresses are absolute, so they are built on the host name the client itself
// used to get here.
QString baseOf(const QHttpServerRequest &req)
{
    const QByteArray host = req.value(QByteArrayLiteral("host"));
    return QStringLiteral("http://") + QString::fromLatin1(host);
}

// Writes come form-encoded; a JSON body is read too.
QJsonObject fieldsOf(const QHttpServerRequest &req)
{
    const QByteArray type = req.value(QByteArrayLiteral("content-type"));
    if (type.startsWith("application/json"))
        return HttpKit::jsonBody(req.body());
    QJsonObject fields;
    QByteArray body = req.body();
    // QUrlQuery leaves '+' alone, so it is turned into a space here, before decoding. "a+b%2Bc"
    // becomes "a b%2Bc" and then "a b+c"; after decoding, a real plus could not be told from a
    // space.
    body.replace('+', ' ');
    for (const auto &[key, value] : QUrlQuery(QString::fromUtf8(body)).queryItems(QUrl::FullyDecoded))
        fields.insert(key, value);
    return fields;
}

struct Sample
{
    const char *channel;
    const char *title;
    int segments;
    qint64 views;
    qint64 likes;
};

// A few short clips of the sample channels, in both languages.
constexpr Sample kSamples[] = {
    {"sarasoltani", "بهترین لحظه‌ی استریم دیشب", 3, 1840, 120},
    {"arman_cs", "That clutch in the final round", 4, 920, 64},
    {"chef_nazanin", "راز قورمه‌سبزی جاافتاده", 3, 610, 41},
    {"techtalk_ali", "QML hot reload in two minutes", 3, 2300, 210},
    {"nightowl", "Late night lo-fi", 4, 450, 0},
    {"mehdi_tar", "بداهه‌نوازی سه‌تار", 3, 1200, 88},
    {"pixel_parisa", "", 3, 300, 5},
};

} // namespace

ClipRoutes::ClipRoutes(const Catalog &catalog, const HlsPool &hls, quint64 seed)
    : m_catalog(catalog)
    , m_hls(hls)
    , m_seed(seed)
{
    // Draws only the clips' `order`, one per clip, so the same seed and catalog give the same feed
    // order.
    QRandomGenerator random(quint32(seed ^ 0xC11F5));
    const QList<Channel> &channels = catalog.channels();
    int n = 0;
    for (const Sample &s : kSamples) {
        const Channel *channel = catalog.find(QLatin1String(s.channel));
        if (!channel) {
            // Another catalog: take our own live channels in turn.
            QList<const Channel *> own;
            // Clips keep bare pointers to channels, so the catalog's entries must not move while
            // clips exist.
            for (const Channel &c : channels) {
                if (c.isZelvane() && c.live)
                    own << &c;
            }
            // Without a live channel of our own there is nothing to cut from, and `n % 0` would
            // follow. Clips already made stay in the feed.
            if (own.isEmpty())
                break;
            // `n` counts all clips made so far, so with three live channels the clip at n = 4 goes
            // to index 1.
            channel = own.at(n % own.size());
        }
        Clip clip;
        clip.id = m_nextId++;
        clip.title = QString::fromUtf8(s.title);
        clip.channel = channel;
        // Gives each sample its own starting point: the first clip plays numbers 0 to 2, the
        // second, with four segments, 2 to 5.
        clip.firstSeq = n * 2;
        clip.segments = s.segments;
        clip.views = s.views;
        clip.baseLikes = s.likes;
        clip.order = random.bounded(1000);
        // Every other clip starts with two comments, so a client meets both filled and empty
        // comment lists.
        if (n % 2 == 0) {
            clip.comments.append(QJsonObject{{"id", m_nextCommentId++}, {"user_id", 1002}, {"username", "amir_dev"}, {"display_name", QStringLiteral("امیر")}, {"message", QStringLiteral("عالی بود 🔥")}, {"avatar_url", QJsonValue::Null}, {"created_at", "2026-12-01 20:10:00"}});
            clip.comments.append(QJsonObject{{"id", m_nextCommentId++}, {"user_id", 1001}, {"username", "sara_dev"}, {"display_name", "Sara"}, {"message", "Best moment of the week"}, {"avatar_url", QJsonValue::Null}, {"created_at", "2026-12-01 20:12:00"}});
        }
        m_clips.append(clip);
        ++n;
    }
}

// The depth of the path tells a playlist from a segment: /clips/101/master.m3u8 has two parts
// after /clips, /clips/101/<label>/0.ts has three. The handlers capture `this`, so this object
// must live as long as the server answers.
void ClipRoutes::install(QHttpServer &server)
{
    server.route("/api/clips.php", [this](const QHttpServerRequest &req) { return api(req); });
    server.route("/clips/<arg>/<arg>", [this](qint64 id, const QString &file, const QHttpServerRequest &req) {
        return playlist(id, file, req);
    });
    server.route("/clips/<arg>/<arg>/<arg>", [this](qint64 id, const QString &label, const QString &file) {
        return segment(id, label, file);
    });
}

// The pointer leads into `m_clips` and holds only until the next append, so look a clip up again
// instead of keeping it.
ClipRoutes::Clip *ClipRoutes::find(qint64 id)
{
    for (Clip &clip : m_clips) {
        if (clip.id == id)
            return &clip;
    }
    return nullptr;
}

// Takes the first segment of the first quality as the length of them all; 2.002 seconds gives
// 2002. The result is never below 500, so it can be divided by, and an empty pool counts as 2000.
qint64 ClipRoutes::segmentMs() const
{
    if (m_hls.isEmpty())
        return 2000;
    return qMax<qint64>(500, qRound64(m_hls.qualities().first().segments.first().duration * 1000));
}

// An empty `viewer` means nobody is signed in, and "liked" is then false. The like count adds this
// run's likes to the fixed starting number: 120 and one liker give 121.
QJsonObject ClipRoutes::clipJson(const Clip &clip, const QString &base, const QString &viewer) const
{
    const Channel &c = *clip.channel;
    return {{"id", clip.id},
            {"title", clip.title},
            {"playback_url", base + QStringLiteral("/clips/%1/master.m3u8").arg(clip.id)},
            {"thumbnail_url", base + QStringLiteral("/thumbs/") + c.username + QStringLiteral(".jpg")},
            {"channel_username", c.username},
            {"channel_display_name", c.displayName},
            // A bare file name, as the service stores it.
            {"channel_avatar", c.username + QStringLiteral(".png")},
            {"view_count", clip.views},
            {"duration", qRound(clip.segments * segmentMs() / 1000.0)},
            {"like_count", clip.baseLikes + clip.likedBy.size()},
            {"comment_count", clip.comments.size()},
            {"liked", !viewer.isEmpty() && clip.likedBy.contains(viewer)}};
}

// Reads are answered first, with any method and without a session. Writes then pass the checks in
// turn: known action (400), POST (405), signed in (401), token (403). A new write action must be
// added to the action check too, or it ends as unknown.
QHttpServerResponse ClipRoutes::api(const QHttpServerRequest &req)
{
    const QString action = HttpKit::queryValue(req.url(), QStringLiteral("action"));
    AuthRoutes &auth = AuthRoutes::shared();
    const QString viewer = auth.signedInUser(req);
    if (action == QLatin1String("list"))
        return list(req);
    if (action == QLatin1String("get")) {
        Clip *clip = find(HttpKit::queryValue(req.url(), QStringLiteral("id")).toLongLong());
        if (!clip)
            return RouteKit::failure(QStringLiteral("Clip not found"), Status::NotFound);
        // Counted before the JSON is built, so the answer includes this view. Listing clips does
        // not count.
        ++clip->views;
        return RouteKit::json({{"success", true}, {"clip", clipJson(*clip, baseOf(req), viewer)}});
    }
    if (action == QLatin1String("comments")) {
        Clip *clip = find(HttpKit::queryValue(req.url(), QStringLiteral("clip_id")).toLongLong());
        if (!clip)
            return RouteKit::failure(QStringLiteral("Clip not found"), Status::NotFound);
        return RouteKit::json({{"success", true}, {"comments", clip->comments}});
    }
    if (action != QLatin1String("like") && action != QLatin1String("comment") && action != QLatin1String("create"))
        return RouteKit::failure(QStringLiteral("Unknown action"), Status::BadRequest);

    if (req.method() != QHttpServerRequest::Method::Post)
        return RouteKit::failure(QStringLiteral("Method not allowed"), Status::MethodNotAllowed);
    const QJsonObject fields = fieldsOf(req);
    if (viewer.isEmpty())
        return RouteKit::failure(QStringLiteral("Sign in first"), Status::Unauthorized, QStringLiteral("ابتدا وارد شوید"));
    if (!auth.csrfValid(req, fields))
        return RouteKit::failure(QStringLiteral("Invalid security token"), Status::Forbidden, QStringLiteral("توکن امنیتی نامعتبر است"));

    if (action == QLatin1String("like")) {
        Clip *clip = find(fields.value("clip_id").toString().toLongLong());
        if (!clip)
            return RouteKit::failure(QStringLiteral("Clip not found"), Status::NotFound);
        // A toggle: remove() tells whether the like was there, and only if not is it added.
        // Sending the same request twice therefore ends where it began.
        if (!clip->likedBy.remove(viewer))
            clip->likedBy.insert(viewer);
        return RouteKit::json({{"success", true}, {"liked", clip->likedBy.contains(viewer)}, {"like_count", clip->baseLikes + clip->likedBy.size()}});
    }
    if (action == QLatin1String("comment")) {
        Clip *clip = find(fields.value("clip_id").toString().toLongLong());
        if (!clip)
            return RouteKit::failure(QStringLiteral("Clip not found"), Status::NotFound);
        const QString message = fields.value("message").toString().trimmed();
        if (message.isEmpty())
            return RouteKit::failure(QStringLiteral("Comment is empty"), Status::BadRequest);
        if (message.size() > 500)
            return RouteKit::failure(QStringLiteral("Comment is too long"), Status::BadRequest);
        const QJsonObject profile = auth.profileOf(viewer);
        // The id counter is shared by all clips, so a comment id is unique across the feed. New
        // comments go to the end of the list.
        const QJsonObject comment{{"id", m_nextCommentId++},
                                  {"user_id", profile.value("id")},
                                  {"username", viewer},
                                  {"display_name", profile.value("display_name")},
                                  {"message", message},
                                  {"avatar_url", QJsonValue::Null},
                                  {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
        clip->comments.append(comment);
        return RouteKit::json({{"success", true}, {"comment", comment}});
    }

    // create: a span of the live, ending `end_offset` seconds before the edge.
    const qint64 streamId = fields.value("stream_id").toString().toLongLong();
    const Channel *channel = nullptr;
    // Asking for an id above 0 keeps a missing or unreadable `stream_id`, which reads as 0, from
    // matching a channel whose id is 0.
    for (const Channel &c : m_catalog.channels()) {
        if (c.isZelvane() && c.live && c.streamId == streamId && streamId > 0)
            channel = &c;
    }
    if (!channel)
        return RouteKit::failure(QStringLiteral("Stream is not live"), Status::NotFound, QStringLiteral("این استریم در حال پخش نیست"));
    // Unreadable numbers become 0. For the duration that is out of range and refused; for the
    // offset it means a clip that ends at the live edge.
    const int duration = fields.value("duration").toString().toInt();
    const int endOffset = fields.value("end_offset").toString().toInt();
    if (duration < 5 || duration > 60 || endOffset < 0 || endOffset > 180)
        return RouteKit::failure(QStringLiteral("Invalid clip span"), Status::BadRequest, QStringLiteral("بازه‌ی کلیپ نامعتبر است"));
    QString title = fields.value("title").toString().trimmed().left(100);
    if (title.isEmpty())
        title = QStringLiteral("Live clip");
    const qint64 seg = segmentMs();
    // Live segments are numbered by the wall clock, as the time since the epoch divided by the
    // segment length.
    const qint64 edge = QDateTime::currentMSecsSinceEpoch() / seg;
    // Rounds up to whole segments, so a clip may run longer than asked: 15 seconds at 2000 ms
    // gives 7.5, hence 8 segments or 16 seconds.
    const int count = qMax(1, int(std::ceil(duration * 1000.0 / seg)));
    Clip clip;
    clip.id = m_nextId++;
    clip.title = title;
    clip.channel = channel;
    // Steps back from the edge by the offset and then by the clip's length. With edge 1000, offset
    // 7 and 8 segments of 2000 ms: 7000 / 2000 is 3, so the clip starts at 1000 - 3 - 8 = 989 and
    // ends with 996.
    clip.firstSeq = qMax<qint64>(0, edge - endOffset * 1000 / seg - count);
    clip.segments = count;
    // New clips come first in the feed.
    clip.order = -clip.id;
    m_clips.append(clip);
    // Nothing is rendered afterwards: the clip is already in the feed, and its playlist follows
    // from `firstSeq` and `segments`.
    return RouteKit::json({{"success", true}, {"clip_id", clip.id}, {"status", "queued"}});
}

QHttpServerResponse ClipRoutes::list(const QHttpServerRequest &req)
{
    const QString viewer = AuthRoutes::shared().signedInUser(req);
    const QString sort = HttpKit::queryValue(req.url(), QStringLiteral("sort"));
    // A missing or unreadable limit reads as 0 and becomes 1; values above 50 become 50.
    const int limit = qBound(1, HttpKit::queryValue(req.url(), QStringLiteral("limit")).toInt(), 50);
    const int offset = qMax(0, HttpKit::queryValue(req.url(), QStringLiteral("offset")).toInt());
    QList<const Clip *> ordered;
    for (const Clip &clip : m_clips)
        ordered << &clip;
    // Any sort name but "views_desc" falls back to `order`. Samples hold 0 to 999 there and
    // created clips their negated id, so 109 (-109) comes before 108 (-108) and both before the
    // samples. Equal keys keep the order in which the clips were added.
    std::stable_sort(ordered.begin(), ordered.end(), [&](const Clip *a, const Clip *b) {
        return sort == QLatin1String("views_desc") ? a->views > b->views : a->order < b->order;
    });
    QJsonArray clips;
    for (int i = offset; i < ordered.size() && clips.size() < limit; ++i)
        clips.append(clipJson(*ordered.at(i), baseOf(req), viewer));
    return RouteKit::json({{"success", true}, {"clips", clips}});
}

// The master playlist points to one playlist per quality, and this same method answers those,
// finding the quality by the file name without ".m3u8". Other names get a 404.
QHttpServerResponse ClipRoutes::playlist(qint64 id, const QString &file, const QHttpServerRequest &req)
{
    Clip *clip = find(id);
    if (!clip || m_hls.isEmpty())
        return RouteKit::notFound();
    const QString base = baseOf(req) + QStringLiteral("/clips/%1").arg(id);
    QString out;
    QTextStream s(&out);
    if (file == QLatin1String("master.m3u8")) {
        // Two qualities are enough for a clip.
        s << "#EXTM3U\n#EXT-X-VERSION:3\n";
        int n = 0;
        for (const HlsPool::Quality &q : m_hls.qualities()) {
            if (n++ == 2)
                break;
            s << "#EXT-X-STREAM-INF:BANDWIDTH=" << q.bandwidth << ",RESOLUTION=" << q.width << 'x' << q.height
              << ",CODECS=\"" << q.codecs << "\",NAME=\"" << q.label << "\"\n"
              << base << '/' << q.label << ".m3u8\n";
        }
    } else {
        const HlsPool::Quality *q = file.endsWith(QLatin1String(".m3u8")) ? m_hls.quality(file.chopped(5)) : nullptr;
        if (!q)
            return RouteKit::notFound();
        double target = 0;
        for (int i = 0; i < clip->segments; ++i)
            target = qMax(target, q->segments.at(0).duration);
        s << "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXT-X-TARGETDURATION:"
          << qint64(std::ceil(target)) << "\n#EXT-X-MEDIA-SEQUENCE:0\n";
        // Entries are numbered from 0 within the clip, and segment() adds `firstSeq` again. A loop
        // of the pool is noticed by a path that sorts before the previous one, so file names must
        // sort in playing order: "10.ts" would sort before "9.ts".
        for (int i = 0; i < clip->segments; ++i) {
            // Time stamps start again where the pool loops.
            if (i > 0 && m_hls.segmentPath(*q, clip->firstSeq + i, clip->channel->poolOffset) < m_hls.segmentPath(*q, clip->firstSeq + i - 1, clip->channel->poolOffset))
                s << "#EXT-X-DISCONTINUITY\n";
            s << "#EXTINF:2.000000,\n"
              << base << '/' << q->label << '/' << i << ".ts\n";
        }
        // Tells the player that the list is complete; without it, a player would keep reloading
        // and wait for more.
        s << "#EXT-X-ENDLIST\n";
    }
    QHttpServerResponse r(QByteArrayLiteral("application/vnd.apple.mpegurl"), out.toUtf8());
    // Clip ids start over at 101 in each run, so the same address can stand for another clip after
    // a restart.
    r.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache"));
    return r;
}

QHttpServerResponse ClipRoutes::segment(qint64 id, const QString &label, const QString &file)
{
    Clip *clip = find(id);
    const HlsPool::Quality *q = m_hls.quality(label);
    bool ok = false;
    // For a name without ".ts", `ok` stays false and the request ends in the 404 below.
    const int index = file.endsWith(QLatin1String(".ts")) ? file.chopped(3).toInt(&ok) : -1;
    if (!clip || !q || !ok || index < 0 || index >= clip->segments)
        return RouteKit::notFound();
    // Has to use the same number and offset as playlist(), or its discontinuity marks would sit in
    // the wrong place. For a clip with `firstSeq` 2, "3.ts" is number 5.
    QFile f(m_hls.segmentPath(*q, clip->firstSeq + index, clip->channel->poolOffset));
    if (!f.open(QIODevice::ReadOnly))
        return RouteKit::notFound();
    return QHttpServerResponse(QByteArrayLiteral("video/mp2t"), f.readAll());
}
