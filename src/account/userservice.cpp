/*
 * Reads and writes a user's data on the site: a channel's profile, the followed channels, the
 * subscription status, follows, pictures and profile edits. The public methods hand a
 * ServiceContext and their arguments by value to a coroutine, either a free function or a lambda
 * without captures, so the values live in the coroutine's own frame across its waits. Replies are
 * mostly judged by the JSON body's own success or refusal. How a failure is told differs: profiles
 * come back as none, follows as false, while the followed list, the uploads and the profile edit
 * throw ApiException. The followed list is also kept locally and answers when the network load
 * fails.
 */
#include "userservice.h"

#include "core/config/appconfig.h"
#include "core/diag/zvlog.h"
#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/replyreader.h"
#include "core/net/servicewrite.h"
#include "core/net/siterequest.h"
#include "core/net/webaddress.h"
#include "session/authservice.h"
#include "session/localcacheservice.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

const QString userPath = QStringLiteral("/api/user.php");

// The service's strict flag of the followed rows: the JSON true or the number 1; the text "1" is not.
bool strictFlag(const QJsonObject &o, QLatin1String key)
{
    // A missing key reads as undefined, which equals neither form, so an absent flag is false.
    const QJsonValue v = o.value(key);
    return v == QJsonValue(true) || (v.isDouble() && v.toDouble() == 1.0);
}

// The live flag of a followed row also takes the texts "1" and "true" in any case.
bool liveFlag(const QJsonObject &o)
{
    const QJsonValue v = o.value(QLatin1String("is_live"));
    if (v == QJsonValue(true) || (v.isDouble() && v.toDouble() == 1.0))
        return true;
    // Numbers other than 1, a JSON false and a missing key all end here as not live.
    if (!v.isString())
        return false;
    const QString text = v.toString();
    return text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// A picture of a followed row: a full address as it is, a file name under the site's uploads.
std::optional<QString> picture(const std::optional<QString> &value, const QString &folder)
{
    // None, not an empty text, is the answer for a missing picture, so the card's optional address
    // is either usable or unset.
    if (!value || value->isEmpty())
        return std::nullopt;
    const QString address = WebAddress::upload(*value, folder);
    if (address.isEmpty())
        return std::nullopt;
    return address;
}

// A profile reply that carries a user: `success` true and `user` an object.
std::optional<ChannelProfile> profileOf(const ApiReply &reply)
{
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    if (!body || !ReplyReader::success(*body))
        return std::nullopt;
    // A success without a user object counts as no profile, which is what lets fetchChannel() go
    // on to the older endpoint.
    const QJsonValue user = body->value(QLatin1String("user"));
    if (!user.isObject())
        return std::nullopt;
    return ChannelProfile::ofUser(ZvUser::fromJson(user.toObject()));
}

// A write to the user endpoint's `action`.
ServiceWrite userWrite(const QString &action, WriteBody body)
{
    ServiceWrite write;
    write.path = userPath;
    write.action = action;
    write.headers = SiteRequest::headers();
    write.body = std::move(body);
    return write;
}

QCoro::Task<QList<StreamPreview>> loadFollowing(ServiceContext context)
{
    co_await context.client().init();
    ApiRequest request;
    request.path = userPath;
    request.query = {{QStringLiteral("action"), QStringLiteral("following")},
                     {QStringLiteral("limit"), QString::number(UserService::followingLimit)}};
    HttpHeaders site{{"Origin", SiteRequest::origin()}, {"Referer", SiteRequest::referer(QStringLiteral("/following"))}};
    request.headers = ApiClient::mergeHeaders(ApiClient::defaultHeaders(), site);
    const ApiReply reply = co_await context.client().send(std::move(request));
    const QString fallback = QStringLiteral("Could not load following");
    // Checked before the body is read, so a signed-out user gets this text whatever the service
    // wrote, and the exception carries the 401 for callers that look at the status.
    if (reply.status == 401)
        throw ApiException(QStringLiteral("Sign in to see following"), 401);
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    if (!body)
        throw ApiException(fallback);
    if (ReplyReader::refused(*body))
        throw ApiException(ReplyReader::error(*body, fallback));

    // The rows may come under any of three names, and the first one present decides, whatever it
    // holds: an empty `following` array ends the search and `streams` is not looked at.
    QJsonValue rows;
    for (const QLatin1String key : {QLatin1String("following"), QLatin1String("streams"), QLatin1String("data")}) {
        rows = body->value(key);
        if (!JsonReader::absent(rows))
            break;
    }
    QList<StreamPreview> list;
    // No rows is an answer, not a failure. Throwing here would make fetchFollowing() show an old
    // offline copy to someone who follows nobody.
    if (!rows.isArray())
        co_return list;
    for (const QJsonValue &row : rows.toArray()) {
        if (!row.isObject())
            continue;
        StreamPreview card = UserService::followedRow(row.toObject());
        // The username is what the card's watch address is built from, so a row without one is
        // left out.
        if (!card.username().isEmpty())
            list << std::move(card);
    }
    co_return list;
}

QCoro::Task<bool> followWrite(ServiceContext context, QString action, qint64 userId)
{
    ServiceWrite write = userWrite(action, WriteBody::json().add(QStringLiteral("user_id"), userId));
    const ApiReply reply = co_await context.write(std::move(write));
    const std::optional<QJsonObject> answer = ReplyReader::object(reply);
    // Only a readable body that says success gives true. A refusal or a page in place of JSON
    // gives false without a reason, so a caller that wants to show one must bring its own text.
    co_return (answer && ReplyReader::success(*answer));
}

// What sets one kind of picture apart from another. `field` serves twice: it names the file's part
// in the request and is the second key searched for the address in the answer. `failure` is the
// message when the file can't be opened or the service gives no text of its own.
struct UploadKind
{
    QString action;
    QString field;
    QString failure;
};

// The parameters are taken by value because the coroutine outlives the caller's arguments. The
// canceller is a QPointer, which turns null if its owner destroys it meanwhile.
QCoro::Task<std::optional<QString>> upload(ServiceContext context, UploadKind kind, QString path,
                                           QPointer<RequestCanceller> canceller)
{
    QFile file(path);
    // An unreadable file fails here, before any request is made.
    if (!file.open(QIODevice::ReadOnly))
        throw ApiException(kind.failure);
    const QByteArray content = file.readAll();
    const QString fileName = QFileInfo(path).fileName();
    // The type comes from the file's extension alone, without looking at the content: "photo.png"
    // is sent as image/png, while a name without a known extension goes as
    // application/octet-stream.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    const QByteArray type = mime.isDefault() ? QByteArray("application/octet-stream") : mime.name().toLatin1();

    ServiceWrite write = userWrite(kind.action, WriteBody::multipart().addFile(kind.field, fileName, type, content));
    write.canceller = canceller;
    const ApiReply reply = co_await context.write(std::move(write));
    const std::optional<QJsonObject> answer = ReplyReader::object(reply);
    if (answer && ReplyReader::success(*answer)) {
        // The address may come under "url" or under the field's own name, in that order: an answer
        // with only success and "avatar": "a.png" gives "a.png".
        for (const QString &key : {QStringLiteral("url"), kind.field}) {
            const QJsonValue value = answer->value(key);
            if (!JsonReader::absent(value))
                co_return JsonReader::textForm(value);
        }
        // The picture was accepted but no address came back, so none here means "uploaded, address
        // unknown"; a failure throws instead.
        co_return std::nullopt;
    }
    throw ApiException(answer ? ReplyReader::error(*answer, kind.failure) : kind.failure);
}

} // namespace

UserService::UserService(ApiClient &client, AuthService &auth)
    : m_context(client, auth.tokenSource())
{
}

QCoro::Task<std::optional<ChannelProfile>> UserService::fetchChannel(QString username)
{
    return m_context.run(
        [](ServiceContext context, QString username) -> QCoro::Task<std::optional<ChannelProfile>> {
            co_await context.client().init();
            try {
                QString action = QStringLiteral("profile");
                QueryParams query{{QStringLiteral("username"), username}};
                const ApiReply reply = co_await context.client().mobileGet(std::move(action), std::move(query));
                // Another status, or a 200 without a user, falls out of the block to the older
                // request just as an exception does.
                if (reply.status == 200) {
                    if (std::optional<ChannelProfile> profile = profileOf(reply))
                        co_return profile;
                }
            } catch (...) {
                // The mobile road may be missing or broken on this site: the older endpoint answers instead.
                ZvLog::swallowed(lcAccount(), "the mobile profile failed; the older endpoint answers");
            }
            ApiRequest request;
            request.path = userPath;
            request.query = {{QStringLiteral("action"), QStringLiteral("profile")}, {QStringLiteral("username"), username}};
            request.headers = ApiClient::mergeHeaders(ApiClient::defaultHeaders(), SiteRequest::headers());
            const ApiReply reply = co_await context.client().send(std::move(request));
            // The body alone decides here, not the status. Nothing catches an exception from this
            // second request, so a network failure reaches the caller while an unknown channel
            // comes back as none.
            co_return profileOf(reply);
        },
        std::move(username));
}

QCoro::Task<QList<StreamPreview>> UserService::fetchFollowing(qint64 userId)
{
    return m_context.run(
        [](ServiceContext context, qint64 userId) -> QCoro::Task<QList<StreamPreview>> {
            // Holds the load's error past the catch block, so the offline copy can be tried first
            // and the original error still be thrown if there is none.
            std::exception_ptr failure;
            try {
                QList<StreamPreview> list = co_await loadFollowing(context);
                LocalCacheService *cache = LocalCacheService::forApp();
                // The copies are kept by user id, so without a real one (0 or less) nothing is
                // written, nor read below; otherwise different sessions would share one list.
                if (userId > 0 && cache) {
                    try {
                        cache->saveFollowing(userId, list);
                    } catch (...) {
                        // The offline copy is a convenience: a store that can't write doesn't fail the load.
                        ZvLog::swallowed(lcAccount(), "the followed channels could not be kept offline", QtWarningMsg);
                    }
                }
                co_return list;
            } catch (...) {
                failure = std::current_exception();
            }
            const LocalCacheService *cache = LocalCacheService::forApp();
            if (userId > 0 && cache) {
                QList<StreamPreview> cached = cache->loadFollowing(userId);
                // An empty copy counts as no copy, since returning it would hide the failure
                // behind "follows nobody". Any failure of the load comes this way, a 401 included,
                // so kept rows win over its message.
                if (!cached.isEmpty())
                    co_return cached;
            }
            std::rethrow_exception(failure);
        },
        userId);
}

QCoro::Task<SubStatus> UserService::subStatus(qint64 streamerId)
{
    return m_context.run(
        [](ServiceContext context, qint64 streamerId) -> QCoro::Task<SubStatus> {
            co_await context.client().init();
            ApiRequest request;
            request.path = QStringLiteral("/api/subscriptions.php");
            request.query = {{QStringLiteral("action"), QStringLiteral("status")}, {QStringLiteral("streamer_id"), QString::number(streamerId)}};
            request.headers = SiteRequest::headers();
            request.maxReplyBytes = ApiRequest::maxReplyBytesFor(ReplyKind::Small);
            const ApiReply reply = co_await context.client().send(std::move(request));
            // The HTTP status is not looked at: whatever body came is left to fromReply() to read.
            co_return SubStatus::fromReply(reply.body);
        },
        streamerId);
}

QCoro::Task<bool> UserService::follow(qint64 userId)
{
    return followWrite(m_context, QStringLiteral("follow"), userId);
}

QCoro::Task<bool> UserService::unfollow(qint64 userId)
{
    return followWrite(m_context, QStringLiteral("unfollow"), userId);
}

QCoro::Task<std::optional<QString>> UserService::uploadAvatar(QString path, QPointer<RequestCanceller> canceller)
{
    UploadKind kind{QStringLiteral("upload-avatar"), QStringLiteral("avatar"), QStringLiteral("Avatar upload failed")};
    return upload(m_context, std::move(kind), std::move(path), std::move(canceller));
}

QCoro::Task<std::optional<QString>> UserService::uploadBanner(QString path, QPointer<RequestCanceller> canceller)
{
    UploadKind kind{QStringLiteral("upload-banner"), QStringLiteral("banner"), QStringLiteral("Banner upload failed")};
    return upload(m_context, std::move(kind), std::move(path), std::move(canceller));
}

QCoro::Task<> UserService::updateProfile(QJsonObject fields)
{
    return m_context.run(
        [](ServiceContext context, QJsonObject fields) -> QCoro::Task<> {
            ServiceWrite write = userWrite(QStringLiteral("update"), WriteBody::json(fields));
            const ApiReply reply = co_await context.write(std::move(write));
            const QString fallback = QStringLiteral("Update failed");
            const std::optional<QJsonObject> answer = ReplyReader::object(reply);
            // The checks run from the most telling to the least. A refusal in the body comes first
            // because it holds the service's own reason, even when the HTTP status is 200.
            if (answer && ReplyReader::refused(*answer))
                throw ApiException(ReplyReader::error(*answer, fallback));
            // A reply without a usable status counts as a server error: 0 becomes 500 and throws
            // below, while 302 stays 302 and is left to the success check. A 413 with an HTML page
            // has no answer to quote, so it throws the fallback text with 413.
            const int status = reply.status > 0 ? reply.status : 500;
            if (status >= 400)
                throw ApiException(answer ? ReplyReader::error(*answer, fallback) : fallback, status);
            // Saved only when the service says so: a page in place of JSON (a proxy's, a login's) saved nothing.
            if (!answer || !ReplyReader::success(*answer))
                throw ApiException(answer ? ReplyReader::error(*answer, fallback) : fallback);
        },
        std::move(fields));
}

// Builds a card from one row whose fields may be missing or come under older names. Nothing here
// throws on an incomplete row by itself; the caller drops the card if the username ends up empty.
StreamPreview UserService::followedRow(const QJsonObject &row)
{
    using namespace JsonReader;
    StreamPreview::Fields f;
    f.username = optText(row, u"username").value_or(QString());
    const QString streamTitle = optText(row, u"stream_title").value_or(QString());
    // An empty stream_title is passed over like a missing one. The local `title` stays empty when
    // neither has text, which the live check below relies on.
    const QString title = streamTitle.isEmpty() ? optText(row, u"title").value_or(QString()) : streamTitle;
    f.title = title.isEmpty() ? QStringLiteral("Offline") : title;
    f.category = optString(row, u"category_name").value_or(QStringLiteral("Following"));
    f.viewerCount = optInt(row, u"viewer_count").value_or(0);
    f.displayName = optText(row, u"display_name");
    const QJsonValue thumbnail = row.value(QLatin1String("thumbnail"));
    // The banner steps in only when the thumbnail is absent. A thumbnail that is present but empty
    // gives no picture, even if offline_banner is set; the avatar and avatar_url follow the same
    // rule.
    f.thumbnailUrl = picture(absent(thumbnail) ? optText(row, u"offline_banner") : optText(row, u"thumbnail"),
                             QStringLiteral("banners"));
    const QJsonValue avatar = row.value(QLatin1String("avatar"));
    f.avatarUrl = picture(absent(avatar) ? optText(row, u"avatar_url") : optText(row, u"avatar"),
                          QStringLiteral("avatars"));
    f.watchUrl = AppConfig::liveUrl(optString(row, u"username").value_or(QString()));
    // Tests the local title and not f.title, which is never empty because "Offline" was filled in.
    // A row with is_live 1 but no title is therefore shown as offline.
    f.isLive = liveFlag(row) && !title.isEmpty();
    f.isZelvane = true;
    f.streamId = 0;
    // `id` is preferred and `user_id` fills in; with neither, the card carries 0, the same value
    // the load above treats as no user.
    std::optional<qint64> userId = optInt(row, u"id");
    if (!userId)
        userId = optInt(row, u"user_id");
    f.userId = userId.value_or(0);
    // The next three flags build on each other and must keep this order: a partner is also
    // verified, and a verified channel is also a streamer. A row with only partner_status
    // "approved" sets all three, while one with only is_streamer sets just the last.
    f.isPartner = strictFlag(row, QLatin1String("is_partner"))
        || textForm(row.value(QLatin1String("partner_status"))) == QLatin1String("approved");
    f.isVerified = strictFlag(row, QLatin1String("is_verified")) || strictFlag(row, QLatin1String("site_verified_streamer"))
        || f.isPartner;
    f.isStreamer = strictFlag(row, QLatin1String("is_streamer")) || f.isVerified;
    return StreamPreview(std::move(f));
}
