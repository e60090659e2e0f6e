#include "storiesservice.h"

#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/replyreader.h"
#include "core/net/siterequest.h"
#include "session/authservice.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QRandomGenerator>

const QString StoriesService::path = QStringLiteral("/api/stories.php");

namespace {

QByteArray appHeader()
{
    for (const auto &[name, value] : ApiClient::defaultHeaders()) {
        if (name.compare("X-ZV-App", Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpHeaders storyHeaders(bool referer, bool json, const QString &token = {})
{
    HttpHeaders headers{{"Origin", SiteRequest::origin()}};
    if (referer)
        headers.append(std::pair<QByteArray, QByteArray>("Referer", SiteRequest::referer()));
    headers.append(std::pair<QByteArray, QByteArray>("X-ZV-App", appHeader()));
    if (json)
        headers.append(std::pair<QByteArray, QByteArray>("Accept", "application/json"));
    if (!token.isEmpty())
        headers.append(std::pair<QByteArray, QByteArray>("X-CSRF-Token", token.toUtf8()));
    return headers;
}

ApiRequest storyRequest(QByteArray method, const QString &action)
{
    ApiRequest request;
    request.method = std::move(method);
    request.path = StoriesService::path;
    request.query = {{QStringLiteral("action"), action}};
    return request;
}

// The reply when it meets the operation's rule; otherwise its `error`, or the fixed text.
QJsonObject acceptedOrThrow(const ApiReply &reply, bool successOptional, const QString &fixed)
{
    const std::optional<QJsonObject> body = reply.body.isObject() ? std::optional(reply.body.toObject()) : std::nullopt;
    if (!body)
        throw ApiException(fixed);
    const QJsonValue success = body->value(QLatin1String("success"));
    const bool ok = successOptional ? success != QJsonValue(false) : success == QJsonValue(true);
    if (ok)
        return *body;
    const QJsonValue error = body->value(QLatin1String("error"));
    if (JsonReader::absent(error))
        throw ApiException(fixed);
    throw ApiException(JsonReader::textForm(error));
}

QString formBody(const QueryParams &fields)
{
    return ApiClient::encodeQuery(fields);
}

// A multipart form: the text fields, then the file part.
struct Multipart
{
    QByteArray body;
    QByteArray contentType;
};

QByteArray quotedName(const QString &name)
{
    QByteArray out = name.toUtf8();
    out.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', "").replace('\n', "");
    return out;
}

Multipart multipart(const QueryParams &fields, const QString &fileField, const QString &fileName,
                    const QByteArray &fileType, const QByteArray &bytes)
{
    QByteArray boundary = "----zelvane" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    Multipart out;
    for (const auto &[name, value] : fields) {
        out.body += "--" + boundary + "\r\n";
        out.body += "Content-Disposition: form-data; name=\"" + quotedName(name) + "\"\r\n\r\n";
        out.body += value.toUtf8() + "\r\n";
    }
    out.body += "--" + boundary + "\r\n";
    out.body += "Content-Disposition: form-data; name=\"" + quotedName(fileField) + "\"; filename=\""
        + quotedName(fileName) + "\"\r\n";
    out.body += "Content-Type: " + fileType + "\r\n\r\n";
    out.body += bytes + "\r\n";
    out.body += "--" + boundary + "--\r\n";
    out.contentType = "multipart/form-data; boundary=" + boundary;
    return out;
}

bool isImage(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return reader.canRead() && reader.size().isValid();
}

QCoro::Task<StoriesPayload> fetchFeedOn(ApiClient *client)
{
    co_await client->init();
    ApiRequest request = storyRequest("GET", QStringLiteral("list"));
    request.headers = storyHeaders(true, true);
    const ApiReply reply = co_await client->send(std::move(request));
    co_return StoriesPayload::fromJson(acceptedOrThrow(reply, true, QStringLiteral("Could not load stories")));
}

QCoro::Task<> markViewedOn(ApiClient *client, qint64 storyId)
{
    try {
        ApiRequest request = storyRequest("POST", QStringLiteral("view"));
        request.headers = storyHeaders(false, false);
        request.contentType = "application/json";
        request.body = QJsonDocument(QJsonObject{{QStringLiteral("story_id"), double(storyId)}})
                           .toJson(QJsonDocument::Compact);
        co_await client->send(std::move(request));
    } catch (...) {
        // A view that does not count is not worth telling anyone about.
    }
}

QCoro::Task<StoryLikeResult> likeOn(ApiClient *client, AuthService *auth, qint64 storyId)
{
    const QString token = co_await auth->bootstrapCsrf(true);
    ApiRequest request = storyRequest("POST", QStringLiteral("like"));
    request.headers = storyHeaders(true, true, token);
    request.contentType = "application/x-www-form-urlencoded";
    request.body = formBody({{QStringLiteral("story_id"), QString::number(storyId)},
                             {QStringLiteral("csrf_token"), token},
                             {QStringLiteral("zelvane_csrf"), token}})
                       .toUtf8();
    const ApiReply reply = co_await client->send(std::move(request));
    const QJsonObject body = acceptedOrThrow(reply, false, QStringLiteral("Like failed"));
    StoryLikeResult result;
    result.liked = body.value(QLatin1String("liked")) == QJsonValue(true);
    result.likeCount = JsonReader::integer(body, u"like_count");
    co_return result;
}

QCoro::Task<QList<StoryComment>> fetchCommentsOn(ApiClient *client, qint64 storyId)
{
    co_await client->init();
    ApiRequest request = storyRequest("GET", QStringLiteral("comments"));
    request.query.append({QStringLiteral("story_id"), QString::number(storyId)});
    request.headers = storyHeaders(true, true);
    const ApiReply reply = co_await client->send(std::move(request));
    const QJsonObject body = acceptedOrThrow(reply, false, QStringLiteral("Could not load comments"));
    QList<StoryComment> comments;
    const QJsonValue list = body.value(QLatin1String("comments"));
    if (list.isArray()) {
        for (const QJsonValue &v : list.toArray()) {
            if (v.isObject())
                comments.append(StoryComment::fromJson(v.toObject()));
        }
    }
    co_return comments;
}

QCoro::Task<std::optional<StoryComment>> postCommentOn(ApiClient *client, AuthService *auth, QString message,
                                                       qint64 storyId)
{
    const QString token = co_await auth->bootstrapCsrf(true);
    ApiRequest request = storyRequest("POST", QStringLiteral("comment"));
    request.headers = storyHeaders(true, true, token);
    request.contentType = "application/x-www-form-urlencoded";
    request.body = formBody({{QStringLiteral("story_id"), QString::number(storyId)},
                             {QStringLiteral("message"), message},
                             {QStringLiteral("csrf_token"), token},
                             {QStringLiteral("zelvane_csrf"), token}})
                       .toUtf8();
    const ApiReply reply = co_await client->send(std::move(request));
    const QJsonObject body = acceptedOrThrow(reply, false, QStringLiteral("Comment failed"));
    const QJsonValue comment = body.value(QLatin1String("comment"));
    if (!comment.isObject())
        co_return std::nullopt;
    co_return StoryComment::fromJson(comment.toObject());
}

QCoro::Task<> uploadOn(ApiClient *client, AuthService *auth, QString filePath, QPointer<RequestCanceller> canceller)
{
    const QString failed = QStringLiteral("Upload failed");
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw ApiException(failed);
    const QByteArray bytes = file.readAll();
    file.close();
    // Whatever the name says, only a picture goes out.
    if (!isImage(bytes))
        throw ApiException(failed);

    const QString token = co_await auth->bootstrapCsrf(true);
    const QString fileName = QFileInfo(filePath).fileName();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    const QByteArray fileType = type.isDefault() ? QByteArray("application/octet-stream") : type.name().toUtf8();
    Multipart form = multipart({{QStringLiteral("csrf_token"), token}, {QStringLiteral("zelvane_csrf"), token}},
                               QStringLiteral("media"), fileName, fileType, bytes);

    ApiRequest request = storyRequest("POST", QStringLiteral("upload"));
    request.headers = storyHeaders(true, false, token);
    request.contentType = form.contentType;
    request.body = std::move(form.body);
    const ApiReply reply = co_await client->send(std::move(request), canceller);
    acceptedOrThrow(reply, false, failed);
}

} // namespace

StoriesService::StoriesService(ApiClient &client, AuthService &auth)
    : m_client(&client)
    , m_auth(&auth)
{
}

QCoro::Task<StoriesPayload> StoriesService::fetchFeed()
{
    return fetchFeedOn(m_client);
}

QCoro::Task<> StoriesService::markViewed(qint64 storyId)
{
    return markViewedOn(m_client, storyId);
}

QCoro::Task<StoryLikeResult> StoriesService::like(qint64 storyId)
{
    return likeOn(m_client, m_auth, storyId);
}

QCoro::Task<QList<StoryComment>> StoriesService::fetchComments(qint64 storyId)
{
    return fetchCommentsOn(m_client, storyId);
}

QCoro::Task<std::optional<StoryComment>> StoriesService::postComment(QString message, qint64 storyId)
{
    return postCommentOn(m_client, m_auth, std::move(message), storyId);
}

QCoro::Task<> StoriesService::upload(QString filePath, QPointer<RequestCanceller> canceller)
{
    return uploadOn(m_client, m_auth, std::move(filePath), std::move(canceller));
}
