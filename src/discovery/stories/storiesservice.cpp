/*
 * Runs each story operation as a coroutine inside the service context, against one path with an
 * `action` naming the operation. The feed and the comments are GET requests sent straight through
 * the client after its init(), while the view mark, like, comment and upload are handed to the
 * context as writes. Replies other than the view mark's pass through acceptedOrThrow() before any
 * field is read, so a refusal surfaces as an exception and not as an empty result.
 */
#include "storiesservice.h"

#include "core/diag/zvlog.h"
#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/replyreader.h"
#include "core/net/servicewrite.h"
#include "core/net/siterequest.h"
#include "session/authservice.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QMimeDatabase>

const QString StoriesService::path = QStringLiteral("/api/stories.php");

namespace {

// Takes the value from the client's own default headers, so the two cannot drift apart. Empty when
// the defaults hold no such header.
QByteArray appHeader()
{
    for (const auto &[name, value] : ApiClient::defaultHeaders()) {
        if (name.compare("X-ZV-App", Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Origin and the app header go with every story request. The view mark asks for neither extra, the
// upload for the Referer alone, and the others for both.
HttpHeaders storyHeaders(bool referer, bool json)
{
    HttpHeaders headers{{"Origin", SiteRequest::origin()}};
    if (referer)
        headers.append(std::pair<QByteArray, QByteArray>("Referer", SiteRequest::referer()));
    headers.append(std::pair<QByteArray, QByteArray>("X-ZV-App", appHeader()));
    if (json)
        headers.append(std::pair<QByteArray, QByteArray>("Accept", "application/json"));
    return headers;
}

// Leaves the headers to the caller, which must set them before sending.
ApiRequest storyRequest(QByteArray method, const QString &action)
{
    ApiRequest request;
    request.method = std::move(method);
    request.path = StoriesService::path;
    request.query = {{QStringLiteral("action"), action}};
    return request;
}

ServiceWrite storyWrite(const QString &action, bool json, WriteBody body)
{
    ServiceWrite write;
    write.path = StoriesService::path;
    write.action = action;
    write.headers = storyHeaders(true, json);
    write.body = std::move(body);
    return write;
}

// The reply when it meets the operation's rule; otherwise its `error`, or the fixed text.
QJsonObject acceptedOrThrow(const ApiReply &reply, bool successOptional, const QString &fixed)
{
    // A body that is no JSON object, such as a list or an HTML page, has no `error` to quote and
    // fails with the fixed text.
    const std::optional<QJsonObject> body = reply.body.isObject() ? std::optional(reply.body.toObject()) : std::nullopt;
    if (!body)
        throw ApiException(fixed);
    const QJsonValue success = body->value(QLatin1String("success"));
    // The two rules differ on anything but true and false: a reply without `success`, or with 1,
    // passes when it is optional and fails when it is not.
    const bool ok = successOptional ? success != QJsonValue(false) : success == QJsonValue(true);
    if (ok)
        return *body;
    const QJsonValue error = body->value(QLatin1String("error"));
    if (JsonReader::absent(error))
        throw ApiException(fixed);
    throw ApiException(JsonReader::textForm(error));
}

// Needs both a format Qt can read and a size found in the data, without decoding the pixels. A
// format whose reader cannot tell the size is refused too.
bool isImage(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Makes the bytes alone decide the format, in line with the caller's rule that the file's name
    // proves nothing.
    reader.setDecideFormatFromContent(true);
    return reader.canRead() && reader.size().isValid();
}

} // namespace

StoriesService::StoriesService(ApiClient &client, AuthService &auth)
    : m_context(client, auth.tokenSource())
{
}

QCoro::Task<StoriesPayload> StoriesService::fetchFeed()
{
    // The lambda captures nothing and takes the context by value, so the coroutine's frame owns
    // what it needs after a suspension. Capturing `this` would break callers that use a temporary
    // service, as StoryBackend::live() does. The other operations pass their arguments along for
    // the same reason.
    return m_context.run([](ServiceContext context) -> QCoro::Task<StoriesPayload> {
        co_await context.client().init();
        ApiRequest request = storyRequest("GET", QStringLiteral("list"));
        request.headers = storyHeaders(true, true);
        const ApiReply reply = co_await context.client().send(std::move(request));
        // The feed is the one operation that accepts a reply without `success`; only an explicit
        // false refuses it.
        co_return StoriesPayload::fromJson(acceptedOrThrow(reply, true, QStringLiteral("Could not load stories")));
    });
}

QCoro::Task<> StoriesService::markViewed(qint64 storyId)
{
    // A view is counted for anyone: it goes without the viewer's token.
    return m_context.run(
        [](ServiceContext context, qint64 storyId) -> QCoro::Task<> {
            try {
                ServiceWrite write;
                write.path = StoriesService::path;
                write.action = QStringLiteral("view");
                write.headers = storyHeaders(false, false);
                // Sent as a JSON number, unlike the form fields of the other writes. The double is
                // exact for ids up to 2^53.
                write.body = WriteBody::json().add(QStringLiteral("story_id"), double(storyId));
                // Awaited inside the try, so that a failure arriving later still lands in the
                // catch below. The reply itself is not looked at.
                co_await context.withoutTokens().write(std::move(write));
            } catch (...) {
                // A view that does not count is not worth telling anyone about.
                ZvLog::swallowed(lcDiscovery(), "a story's view was not counted");
            }
        },
        storyId);
}

QCoro::Task<StoryLikeResult> StoriesService::like(qint64 storyId)
{
    return m_context.run(
        [](ServiceContext context, qint64 storyId) -> QCoro::Task<StoryLikeResult> {
            ServiceWrite write = storyWrite(QStringLiteral("like"), true,
                                            WriteBody::form().add(QStringLiteral("story_id"), QString::number(storyId)));
            const ApiReply reply = co_await context.write(std::move(write));
            // A like needs an explicit success, so a reply without one never reads as "not liked,
            // 0 likes".
            const QJsonObject body = acceptedOrThrow(reply, false, QStringLiteral("Like failed"));
            StoryLikeResult result;
            result.liked = body.value(QLatin1String("liked")) == QJsonValue(true);
            result.likeCount = JsonReader::integer(body, u"like_count");
            co_return result;
        },
        storyId);
}

QCoro::Task<QList<StoryComment>> StoriesService::fetchComments(qint64 storyId)
{
    return m_context.run(
        [](ServiceContext context, qint64 storyId) -> QCoro::Task<QList<StoryComment>> {
            co_await context.client().init();
            ApiRequest request = storyRequest("GET", QStringLiteral("comments"));
            request.query.append({QStringLiteral("story_id"), QString::number(storyId)});
            request.headers = storyHeaders(true, true);
            const ApiReply reply = co_await context.client().send(std::move(request));
            const QJsonObject body = acceptedOrThrow(reply, false, QStringLiteral("Could not load comments"));
            QList<StoryComment> comments;
            // A missing or non-list `comments` in an accepted reply means no comments, not a
            // failure.
            const QJsonValue list = body.value(QLatin1String("comments"));
            if (list.isArray()) {
                for (const QJsonValue &v : list.toArray()) {
                    // An entry that is no object is skipped, but a value of the wrong kind inside
                    // an object throws and fails the whole list.
                    if (v.isObject())
                        comments.append(StoryComment::fromJson(v.toObject()));
                }
            }
            co_return comments;
        },
        storyId);
}

QCoro::Task<std::optional<StoryComment>> StoriesService::postComment(QString message, qint64 storyId)
{
    return m_context.run(
        [](ServiceContext context, QString message, qint64 storyId) -> QCoro::Task<std::optional<StoryComment>> {
            WriteBody fields = WriteBody::form();
            fields.add(QStringLiteral("story_id"), QString::number(storyId)).add(QStringLiteral("message"), message);
            ServiceWrite write = storyWrite(QStringLiteral("comment"), true, std::move(fields));
            const ApiReply reply = co_await context.write(std::move(write));
            const QJsonObject body = acceptedOrThrow(reply, false, QStringLiteral("Comment failed"));
            const QJsonValue comment = body.value(QLatin1String("comment"));
            // The comment has been accepted by this point, so a missing record must not throw: the
            // caller would report a failure for a comment that went up. StoryCommentsState reloads
            // the list instead.
            if (!comment.isObject())
                co_return std::nullopt;
            co_return StoryComment::fromJson(comment.toObject());
        },
        std::move(message), storyId);
}

QCoro::Task<> StoriesService::upload(QString filePath, QPointer<RequestCanceller> canceller)
{
    return m_context.run(
        [](ServiceContext context, QString filePath, QPointer<RequestCanceller> canceller) -> QCoro::Task<> {
            // One text for a file that does not open, one that is no picture, and a refusal that
            // gives no `error`.
            const QString failed = QStringLiteral("Upload failed");
            QFile file(filePath);
            if (!file.open(QIODevice::ReadOnly))
                throw ApiException(failed);
            // The whole file is held in memory, so the bytes checked are the bytes sent even if
            // the file changes on disk during the request.
            const QByteArray bytes = file.readAll();
            file.close();
            // Whatever the name says, only a picture goes out.
            if (!isImage(bytes))
                throw ApiException(failed);

            // Only the last part of the path goes out: "/tmp/a/cat.png" is sent as "cat.png".
            const QString fileName = QFileInfo(filePath).fileName();
            // The type comes from the extension alone, so "cat.png" gives image/png. A name
            // without a known extension is declared as plain bytes, though the content has passed
            // as a picture.
            const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
            const QByteArray fileType = type.isDefault() ? QByteArray("application/octet-stream") : type.name().toUtf8();
            // The token's fields first, then the picture.
            WriteBody form = WriteBody::multipart();
            form.addToken().addFile(QStringLiteral("media"), fileName, fileType, bytes);
            ServiceWrite write = storyWrite(QStringLiteral("upload"), false, std::move(form));
            // A QPointer, so it reads as null if the canceller has been destroyed by now.
            write.canceller = canceller;
            const ApiReply reply = co_await context.write(std::move(write));
            // Called for its exception only; nothing in an accepted upload reply is used.
            acceptedOrThrow(reply, false, failed);
        },
        std::move(filePath), std::move(canceller));
}
