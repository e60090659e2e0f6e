#include "clipsservice.h"

#include "core/config/appconfig.h"
#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/replyreader.h"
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

QCoro::Task<ApiReply> getClips(ApiClient *client, QueryParams query)
{
    co_await client->init();
    ApiRequest request;
    request.path = clipsPath;
    request.query = std::move(query);
    request.headers = clipsHeaders();
    co_return co_await client->send(std::move(request));
}

// A write: the action in the query, the fields form-encoded with the token twice, the token in the
// header too.
QCoro::Task<ApiReply> postClips(ApiClient *client, QString action, QueryParams fields, QString token)
{
    fields.append({QStringLiteral("csrf_token"), token});
    fields.append({QStringLiteral("zelvane_csrf"), token});
    ApiRequest request;
    request.method = "POST";
    request.path = clipsPath;
    request.query = QueryParams{{QStringLiteral("action"), action}};
    request.headers = clipsHeaders();
    request.headers.append(std::pair<QByteArray, QByteArray>("X-CSRF-Token", token.toUtf8()));
    request.body = ApiClient::encodeQuery(fields).toUtf8();
    request.contentType = "application/x-www-form-urlencoded";
    co_return co_await client->send(std::move(request));
}

bool blamesToken(const std::optional<QJsonObject> &body)
{
    if (!body)
        return false;
    const QJsonValue error = body->value(QLatin1String("error"));
    return !JsonReader::absent(error) && JsonReader::textForm(error).toLower().contains(QLatin1String("token"));
}

// The like and the comment: a fresh token, and once more with another when the reply blames it.
QCoro::Task<ApiReply> postWithTokenRetry(ApiClient *client, std::shared_ptr<AuthService> auth, QString action,
                                         QueryParams fields)
{
    QString token = co_await auth->bootstrapCsrf(true);
    ApiReply reply = co_await postClips(client, action, fields, token);
    if (blamesToken(ReplyReader::object(reply))) {
        token = co_await auth->bootstrapCsrf(true);
        reply = co_await postClips(client, action, fields, token);
    }
    co_return reply;
}

QString errorOf(const std::optional<QJsonObject> &body, const QString &fallback)
{
    return body ? ReplyReader::error(*body, fallback) : fallback;
}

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
    : ClipsService(ApiClient::instance(), std::make_shared<AuthService>(ApiClient::instance()))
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
    if (reply.status == 403)
        throw ApiException(QStringLiteral("Clips unavailable"), 403);
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    if (!body)
        co_return {};
    if (ReplyReader::refused(*body))
        throw ApiException(ReplyReader::error(*body, QStringLiteral("Could not load clips")));
    QList<ClipItem> clips;
    const QJsonValue list = body->value(QLatin1String("clips"));
    if (!list.isArray())
        co_return clips;
    for (const QJsonValue &element : list.toArray()) {
        if (!element.isObject())
            continue;
        ClipItem clip = ClipItem::fromJson(element.toObject());
        if (clip.id() > 0 && !clip.playbackUrl().isEmpty() && !clip.channelUsername().isEmpty())
            clips.append(std::move(clip));
    }
    co_return clips;
}

QCoro::Task<> ClipsService::recordView(qint64 clipId)
{
    if (clipId <= 0)
        co_return;
    try {
        const QueryParams query{{QStringLiteral("action"), QStringLiteral("get")}, {QStringLiteral("id"), QString::number(clipId)}};
        co_await getClips(m_client, query);
    } catch (...) {
        // A view count is not worth bothering anyone with.
    }
}

QCoro::Task<ClipLikeResult> ClipsService::toggleLike(qint64 clipId)
{
    const QueryParams fields{{QStringLiteral("clip_id"), QString::number(clipId)}};
    const ApiReply reply = co_await postWithTokenRetry(m_client, m_auth, QStringLiteral("like"), fields);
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
    if (!succeeded(body))
        throw ApiException(errorOf(body, QStringLiteral("Could not load comments")));
    QList<ClipComment> comments;
    const QJsonValue list = body->value(QLatin1String("comments"));
    if (!list.isArray())
        co_return comments;
    for (const QJsonValue &element : list.toArray()) {
        if (element.isObject())
            comments.append(ClipComment::fromJson(element.toObject()));
    }
    co_return comments;
}

QCoro::Task<std::optional<ClipComment>> ClipsService::postComment(qint64 clipId, QString message)
{
    const QueryParams fields{{QStringLiteral("clip_id"), QString::number(clipId)}, {QStringLiteral("message"), message}};
    const ApiReply reply = co_await postWithTokenRetry(m_client, m_auth, QStringLiteral("comment"), fields);
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    if (!succeeded(body))
        throw ApiException(errorOf(body, QStringLiteral("Comment failed")), reply.status);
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
    const std::shared_ptr<AuthService> auth = m_auth;
    ApiClient *client = m_client;
    QString token = co_await auth->refreshCsrfFromSite();
    ApiReply reply = co_await postClips(client, QStringLiteral("create"), fields, token);
    if (reply.status == 403) {
        token = co_await auth->refreshCsrfFromSite();
        reply = co_await postClips(client, QStringLiteral("create"), fields, token);
    }
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    if (!succeeded(body)) {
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
