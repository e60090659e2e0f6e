/*
 * Talks to the clips endpoint: reads go out as plain queries through one helper, writes as form
 * posts with a token through another. Each method builds its parameters, awaits the reply, sorts
 * out failures and only then turns the JSON into values. Reads and writes differ in what they
 * tolerate: a feed reply without a JSON object is an empty page, while a write without a success
 * answer always throws. After its await a method works on locals alone, which lets a call finish
 * after its service is gone.
 */
#include "clipsservice.h"

#include "core/app/appcontext.h"
#include "core/config/appconfig.h"
#include "core/diag/zvlog.h"
#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/replyreader.h"
#include "core/net/servicewrite.h"
#include "core/net/siterequest.h"
#include "session/authservice.h"

#include <QJsonArray>

// Coroutines here hold the client as a plain pointer (it lives for the run) and the token source
// by a shared pointer, never the service itself.

namespace {

const QString clipsPath = QStringLiteral("/api/clips.php");

// User-Agent and X-ZV-App come with the client's defaults.
HttpHeaders clipsHeaders()
{
    HttpHeaders headers = SiteRequest::headers(QStringLiteral("/clips"));
    headers.append(std::pair<QByteArray, QByteArray>("Accept", "application/json"));
    return headers;
}

// The query is taken by value so that the coroutine owns it while it waits for init(); a reference
// could outlive what it points to.
QCoro::Task<ApiReply> getClips(ApiClient *client, QueryParams query)
{
    co_await client->init();
    ApiRequest request;
    request.path = clipsPath;
    request.query = std::move(query);
    request.headers = clipsHeaders();
    co_return co_await client->send(std::move(request));
}

// A write: the action in the query, the fields form-encoded.
QCoro::Task<ApiReply> postClips(ApiClient *client, std::shared_ptr<TokenSource> tokens, QString action, QueryParams fields,
                                ServiceWrite::Token token, ServiceWrite::Repeat repeat)
{
    ServiceWrite write;
    write.path = clipsPath;
    write.action = std::move(action);
    write.headers = clipsHeaders();
    write.body = WriteBody::form();
    for (const auto &[name, value] : fields)
        write.body.add(name, value);
    write.token = token;
    write.repeat = repeat;
    // The token source travels with the write, so it stays alive until the reply is in, even when
    // the service that started it has been destroyed.
    co_return co_await ServiceWrite::send(client, std::move(tokens), std::move(write));
}

// A reply whose body is no JSON object carries no message of its own, so the fallback stands in
// for it.
QString errorOf(const std::optional<QJsonObject> &body, const QString &fallback)
{
    return body ? ReplyReader::error(*body, fallback) : fallback;
}

// No body counts as failure. Callers rely on this: once it answers true, they use the body without
// testing it again.
bool succeeded(const std::optional<QJsonObject> &body)
{
    return body && ReplyReader::success(*body);
}

} // namespace

ClipsService::ClipsService(ApiClient &client, std::shared_ptr<AuthService> auth)
    : m_client(&client)
    , m_auth(std::move(auth))
{
}

ClipsService::ClipsService()
    : ClipsService(zvApp().client(), std::make_shared<AuthService>(zvApp().client()))
{
}

QCoro::Task<QList<ClipItem>> ClipsService::fetchFeed(int offset, QString sort)
{
    // Built before the await: g++ 12 miscompiles braced lists inside co_await.
    const QueryParams query{{QStringLiteral("action"), QStringLiteral("list")},
                            {QStringLiteral("limit"), QString::number(pageSize)},
                            {QStringLiteral("offset"), QString::number(offset)},
                            {QStringLiteral("sort"), sort}};
    const ApiReply reply = co_await getClips(m_client, query);
    // Looked at before the body, so a 403 gives this fixed message and status whatever the reply
    // contains.
    if (reply.status == 403)
        throw ApiException(QStringLiteral("Clips unavailable"), 403);
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    // A reply that is no JSON object ends as an empty page here, so the caller can't tell it from
    // a feed with nothing in it.
    if (!body)
        co_return {};
    if (ReplyReader::refused(*body))
        throw ApiException(ReplyReader::error(*body, QStringLiteral("Could not load clips")));
    QList<ClipItem> clips;
    const QJsonValue list = body->value(QLatin1String("clips"));
    if (!list.isArray())
        co_return clips;
    for (const QJsonValue &element : list.toArray()) {
        // An element that is no object is skipped, but an object with a field of the wrong kind
        // throws from fromJson and costs the whole page.
        if (!element.isObject())
            continue;
        ClipItem clip = ClipItem::fromJson(element.toObject());
        // A clip needs an id, something to play and a channel. The page can therefore be shorter
        // than the reply: ten entries, one without a playback address, give nine clips, so the
        // count returned is not the number of entries the service sent.
        if (clip.id() > 0 && !clip.playbackUrl().isEmpty() && !clip.channelUsername().isEmpty())
            clips.append(std::move(clip));
    }
    co_return clips;
}

QCoro::Task<std::optional<ClipItem>> ClipsService::fetchClip(qint64 clipId)
{
    // Ids start at 1; anything lower is answered as "no such clip" without a request.
    if (clipId <= 0)
        co_return std::nullopt;
    const QueryParams query{{QStringLiteral("action"), QStringLiteral("get")}, {QStringLiteral("id"), QString::number(clipId)}};
    const ApiReply reply = co_await getClips(m_client, query);
    if (reply.status == 403)
        throw ApiException(QStringLiteral("Clips unavailable"), 403);
    // A clip that is gone is an answer and not a failure, so this comes before the body is read,
    // where a missing object would throw.
    if (reply.status == 404)
        co_return std::nullopt;
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    if (!body)
        throw ApiException(QStringLiteral("Could not load clips"));
    if (ReplyReader::refused(*body))
        throw ApiException(ReplyReader::error(*body, QStringLiteral("Could not load clips")));
    const QJsonValue value = body->value(QLatin1String("clip"));
    if (!value.isObject())
        co_return std::nullopt;
    ClipItem clip = ClipItem::fromJson(value.toObject());
    // Only the clip asked for, and only one that can play.
    if (clip.id() != clipId || clip.playbackUrl().isEmpty() || clip.channelUsername().isEmpty())
        co_return std::nullopt;
    co_return clip;
}

QCoro::Task<> ClipsService::recordView(qint64 clipId)
{
    if (clipId <= 0)
        co_return;
    try {
        const QueryParams query{{QStringLiteral("action"), QStringLiteral("get")}, {QStringLiteral("id"), QString::number(clipId)}};
        // The reply is dropped unread, its status included: a 404 passes silently, and only an
        // exception leads to the log line below.
        co_await getClips(m_client, query);
    } catch (...) {
        // A view count is not worth bothering anyone with.
        ZvLog::swallowed(lcDiscovery(), "a clip's view was not counted");
    }
}

QCoro::Task<ClipLikeResult> ClipsService::toggleLike(qint64 clipId)
{
    // The request names the clip but not the state wanted, so the caller has to take the new like
    // and count from the result instead of working them out.
    const QueryParams fields{{QStringLiteral("clip_id"), QString::number(clipId)}};
    // The token source is fetched from the member before the coroutine suspends; reading m_auth
    // after the await would touch a service that may be gone.
    const ApiReply reply =
        co_await postClips(m_client, m_auth->tokenSource(), QStringLiteral("like"), fields, ServiceWrite::Token::Fresh,
                           ServiceWrite::Repeat::ErrorNamingToken);
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    if (!succeeded(body))
        throw ApiException(errorOf(body, QStringLiteral("Like failed")), reply.status);
    co_return ClipLikeResult{body->value(QLatin1String("liked")) == QJsonValue(true),
                             JsonReader::integer(*body, u"like_count")};
}

QCoro::Task<QList<ClipComment>> ClipsService::fetchComments(qint64 clipId)
{
    const QueryParams query{{QStringLiteral("action"), QStringLiteral("comments")},
                            {QStringLiteral("clip_id"), QString::number(clipId)}};
    const ApiReply reply = co_await getClips(m_client, query);
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    // Stricter than the feed: a reply without a JSON object throws here, so an empty list means a
    // successful reply that held no comments.
    if (!succeeded(body))
        throw ApiException(errorOf(body, QStringLiteral("Could not load comments")));
    QList<ClipComment> comments;
    const QJsonValue list = body->value(QLatin1String("comments"));
    if (!list.isArray())
        co_return comments;
    for (const QJsonValue &element : list.toArray()) {
        // Elements that are no objects are left out, while one malformed comment object throws and
        // no comments are returned at all.
        if (element.isObject())
            comments.append(ClipComment::fromJson(element.toObject()));
    }
    co_return comments;
}

QCoro::Task<std::optional<ClipComment>> ClipsService::postComment(qint64 clipId, QString message)
{
    const QueryParams fields{{QStringLiteral("clip_id"), QString::number(clipId)}, {QStringLiteral("message"), message}};
    const ApiReply reply =
        co_await postClips(m_client, m_auth->tokenSource(), QStringLiteral("comment"), fields, ServiceWrite::Token::Fresh,
                           ServiceWrite::Repeat::ErrorNamingToken);
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    // The reply's status goes into the exception along with the text, so a caller can tell
    // failures apart without reading the message.
    if (!succeeded(body))
        throw ApiException(errorOf(body, QStringLiteral("Comment failed")), reply.status);
    // Success without a comment object still means the message was accepted, so this must not be
    // reported as an error; sending it again could post it twice.
    const QJsonValue comment = body->value(QLatin1String("comment"));
    if (!comment.isObject())
        co_return std::nullopt;
    co_return ClipComment::fromJson(comment.toObject());
}

QCoro::Task<qint64> ClipsService::createClip(int duration, int endOffset, qint64 streamId, QString title)
{
    const QueryParams fields{{QStringLiteral("stream_id"), QString::number(streamId)},
                             {QStringLiteral("title"), title},
                             {QStringLiteral("duration"), QString::number(duration)},
                             {QStringLiteral("end_offset"), QString::number(endOffset)}};
    const ApiReply reply =
        co_await postClips(m_client, m_auth->tokenSource(), QStringLiteral("create"), fields, ServiceWrite::Token::Site,
                           ServiceWrite::Repeat::Forbidden);
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    if (!succeeded(body)) {
        // The message is chosen in three steps: a non-blank error_fa, then what ReplyReader finds,
        // then this default. With error_fa "  " the blank text is passed over and the reply's
        // other error is used. Trimming serves only the test; the text thrown keeps its spaces.
        QString message = QStringLiteral("Clip request failed");
        if (body) {
            const QJsonValue fa = body->value(QLatin1String("error_fa"));
            message = JsonReader::absent(fa) || JsonReader::textForm(fa).trimmed().isEmpty()
                ? ReplyReader::error(*body, message)
                : JsonReader::textForm(fa);
        }
        throw ApiException(message, reply.status);
    }
    co_return JsonReader::integer(*body, u"clip_id");
}
