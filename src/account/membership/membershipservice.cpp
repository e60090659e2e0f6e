/*
 * Reads membership plans and status and asks for a plan's payment, all on one service path. Each
 * public call hands m_context.run() a coroutine that gets its own ServiceContext, so it doesn't
 * touch the service object while it runs. The two reads initialise the client first and then go
 * through read(), while buy() goes through the context's write(). Replies are turned into values
 * by SiteMembershipStatus and PaymentRequestResult.
 */
#include "membershipservice.h"

#include "core/diag/zvlog.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/replyreader.h"
#include "core/net/servicewrite.h"
#include "core/net/siterequest.h"
#include "session/authservice.h"

#include <optional>

namespace {

const QString membershipPath = QString::fromLatin1(MembershipService::path);

QCoro::Task<ApiReply> read(ServiceContext context, QString action)
{
    ApiRequest request;
    request.path = membershipPath;
    request.query = {{QStringLiteral("action"), std::move(action)}};
    request.headers = SiteRequest::headers();
    request.maxReplyBytes = ApiRequest::maxReplyBytesFor(ReplyKind::Small);
    // Awaiting here, instead of passing the task on, keeps this coroutine and its copy of the
    // context in place until the reply has come.
    co_return co_await context.client().send(std::move(request));
}

// The viewer's status, or none when it could not be read or was not a success.
QCoro::Task<std::optional<SiteMembershipStatus>> viewerStatus(ServiceContext context)
{
    try {
        const ApiReply reply = co_await read(context, QStringLiteral("status"));
        const std::optional<QJsonObject> body = ReplyReader::object(reply);
        if (body && ReplyReader::success(*body))
            co_return SiteMembershipStatus::fromJson(*body);
    } catch (...) {
        // The failure is logged and goes no further, so fetchPlans() can still ask for the plans
        // on their own.
        ZvLog::swallowed(lcAccount(), "the membership status did not load", std::current_exception());
    }
    co_return std::nullopt;
}

} // namespace

MembershipService::MembershipService(ApiClient &client, AuthService &auth)
    : m_context(client, auth.tokenSource())
{
}

QCoro::Task<SiteMembershipStatus> MembershipService::fetchPlans(bool signedIn)
{
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine. Captures would live in the lambda object, which may be gone before the coroutine
    // resumes.
    return m_context.run(
        [](ServiceContext context, bool signedIn) -> QCoro::Task<SiteMembershipStatus> {
            co_await context.client().init();
            std::optional<SiteMembershipStatus> status;
            if (signedIn)
                status = co_await viewerStatus(context);
            // A status that lists plans answers everything with one request. Signed out, after a
            // failed status, or with an empty plan list, the second request below is needed.
            if (status && !status->plans.isEmpty())
                co_return *status;
            const ApiReply reply = co_await read(context, QStringLiteral("plans"));
            const std::optional<QJsonObject> body = ReplyReader::object(reply);
            // A body that is no object leaves the defaults: plan "none", 0 days and an empty list.
            // Unlike in fetchStatus(), the success flag isn't asked for here.
            SiteMembershipStatus plans = body ? SiteMembershipStatus::fromJson(*body) : SiteMembershipStatus();
            // A status without plans still says what the viewer holds.
            if (status) {
                plans.plan = status->plan;
                plans.daysLeft = status->daysLeft;
            }
            co_return plans;
        },
        signedIn);
}

QCoro::Task<SiteMembershipStatus> MembershipService::fetchStatus()
{
    return m_context.run([](ServiceContext context) -> QCoro::Task<SiteMembershipStatus> {
        co_await context.client().init();
        const ApiReply reply = co_await read(context, QStringLiteral("status"));
        const std::optional<QJsonObject> body = ReplyReader::object(reply);
        const QString unread = QStringLiteral("Could not read the membership");
        // The service's own error text can be used only when there is a body to read it from;
        // without one the general text is raised, with the reply's status in both cases.
        if (!body || !ReplyReader::success(*body))
            throw ApiException(body ? ReplyReader::error(*body, unread) : unread, reply.status);
        co_return SiteMembershipStatus::fromJson(*body);
    });
}

QCoro::Task<PaymentRequestResult> MembershipService::buy(QString slug)
{
    return m_context.run(
        [](ServiceContext context, QString slug) -> QCoro::Task<PaymentRequestResult> {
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
            // A payment request isn't one to repeat on its own, since a second send could ask for
            // a second payment.
            write.atMostOnce = true;
            const ApiReply reply = co_await context.write(std::move(write));
            co_return PaymentRequestResult::read(reply.body, QString::fromLatin1(MembershipService::purchaseFailed));
        },
        std::move(slug));
}
