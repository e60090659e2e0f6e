#include "membershipservice.h"

#include "core/diag/zvlog.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/replyreader.h"
#include "core/net/servicewrite.h"
#include "core/net/siterequest.h"
#include "session/authservice.h"

#include <optional>

// Every call runs as a free coroutine holding the client by pointer and its token source, never the
// service: a service is made per use and may be gone before the replies come.

namespace {

const QString membershipPath = QString::fromLatin1(MembershipService::path);

QCoro::Task<ApiReply> read(ApiClient *client, QString action)
{
    ApiRequest request;
    request.path = membershipPath;
    request.query = {{QStringLiteral("action"), std::move(action)}};
    request.headers = SiteRequest::headers();
    request.maxReplyBytes = ApiRequest::maxReplyBytesFor(ReplyKind::Small);
    co_return co_await client->send(std::move(request));
}

// The viewer's status, or none when it could not be read or was not a success.
QCoro::Task<std::optional<SiteMembershipStatus>> statusOn(ApiClient *client)
{
    try {
        const ApiReply reply = co_await read(client, QStringLiteral("status"));
        const std::optional<QJsonObject> body = ReplyReader::object(reply);
        if (body && ReplyReader::success(*body))
            co_return SiteMembershipStatus::fromJson(*body);
    } catch (...) {
        ZvLog::swallowed(lcAccount(), "the membership status did not load", std::current_exception());
    }
    co_return std::nullopt;
}

// The viewer's status as the service says it now: raised when it cannot be read or is no success.
QCoro::Task<SiteMembershipStatus> statusNowOn(ApiClient *client)
{
    co_await client->init();
    const ApiReply reply = co_await read(client, QStringLiteral("status"));
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    const QString unread = QStringLiteral("Could not read the membership");
    if (!body || !ReplyReader::success(*body))
        throw ApiException(body ? ReplyReader::error(*body, unread) : unread, reply.status);
    co_return SiteMembershipStatus::fromJson(*body);
}

QCoro::Task<SiteMembershipStatus> fetchOn(ApiClient *client, bool signedIn)
{
    co_await client->init();
    std::optional<SiteMembershipStatus> status;
    if (signedIn)
        status = co_await statusOn(client);
    if (status && !status->plans.isEmpty())
        co_return *status;
    const ApiReply reply = co_await read(client, QStringLiteral("plans"));
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    SiteMembershipStatus plans = body ? SiteMembershipStatus::fromJson(*body) : SiteMembershipStatus();
    // A status without plans still says what the viewer holds.
    if (status) {
        plans.plan = status->plan;
        plans.daysLeft = status->daysLeft;
    }
    co_return plans;
}

QCoro::Task<PaymentRequestResult> buyOn(ApiClient *client, std::shared_ptr<TokenSource> tokens, QString slug)
{
    WriteBody body = WriteBody::json();
    body.add(QStringLiteral("plan"), slug)
        .addToken()
        .add(QStringLiteral("return_path"), QString::fromLatin1(MembershipService::returnPath));
    ServiceWrite write;
    write.path = membershipPath;
    write.action = QStringLiteral("buy");
    write.headers = SiteRequest::headers();
    write.body = std::move(body);
    write.token = ServiceWrite::Token::Fresh;
    write.atMostOnce = true;
    const ApiReply reply = co_await ServiceWrite::send(client, std::move(tokens), std::move(write));
    co_return PaymentRequestResult::read(reply.body, QString::fromLatin1(MembershipService::purchaseFailed));
}

} // namespace

MembershipService::MembershipService(ApiClient &client, AuthService &auth)
    : m_client(&client)
    , m_auth(&auth)
{
}

QCoro::Task<SiteMembershipStatus> MembershipService::fetchPlans(bool signedIn)
{
    return fetchOn(m_client, signedIn);
}

QCoro::Task<SiteMembershipStatus> MembershipService::fetchStatus()
{
    return statusNowOn(m_client);
}

QCoro::Task<PaymentRequestResult> MembershipService::buy(QString slug)
{
    return buyOn(m_client, m_auth->tokenSource(), std::move(slug));
}
