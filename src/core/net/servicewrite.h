#pragma once

#include "apireply.h"
#include "core/async/lateguard.h"
#include "writebody.h"

#include <QCoroTask>
#include <QPointer>
#include <memory>
#include <optional>

class ApiClient;
class RequestCanceller;
class TokenSource;

// The one way to write to the service: a POST with the anti-forgery token in the body's two fields
// and in the `X-CSRF-Token` header. A write is sent once. Only a write that names the service's own
// shape of a stale-token refusal (`repeat`) is tried once more, with a new token, when the reply has
// that shape; never for any other refusal, a server error or a time-out, and never twice.
struct ServiceWrite
{
    // The token a write goes out with, and the new one its repeat takes.
    enum class Token {
        // A new one from the sign-in's bootstrap for every write, and another for the repeat.
        Fresh,
        // The one held (a new one when none is): no request before the write, for the chat's many
        // quick sends and for a write right after its own bootstrap. The repeat takes one from the
        // site's pages.
        Held,
        // One from the site's pages, and another for the repeat. The site's own forms answer a stale
        // token with a bare 403, so a 403 blames the token too.
        Site,
    };

    // The reply that refuses a write for a stale token, as the service answers it at that endpoint.
    // No reply that took the write (`success: true`) ever has one of these shapes.
    enum class Repeat {
        // Never sent again (every money write: a purchase, a cheer, a membership, a subscription,
        // a spin, a claim).
        Never,
        // 403 with `csrf_refresh` true (the chat's send).
        CsrfRefresh,
        // 403 whose `error` names a "token" (the creator's mobile writes).
        ForbiddenNamingToken,
        // Any 403 (the clip request, whose token comes from the site's pages).
        Forbidden,
        // Any reply whose `error` names a "token" (clip likes and comments).
        ErrorNamingToken,
        // Any reply whose `error` names a "token", "csrf" or "security" (registration, password
        // reset, release publishing).
        ErrorNamingTokenOrSecurity,
    };

    QString path;
    QString action; // the query's `action`
    HttpHeaders headers;
    WriteBody body = WriteBody::json();
    Token token = Token::Fresh;
    Repeat repeat = Repeat::Never;
    QPointer<RequestCanceller> canceller;
    // A write of money (a purchase, a cheer, a membership, a spin, a prize): it reaches the service at
    // most once, and a reply lost on the way is told as an unknown outcome (ApiRequest::atMostOnce).
    bool atMostOnce = false;
    // When given: once it has gone, a write whose token was still on its way is not sent (it raises
    // a cancelled NetworkError). Nobody would see its outcome.
    std::optional<LateGuard> guard;

    // A write to the mobile API's `action`, with the site's headers.
    static ServiceWrite mobile(const QString &action, WriteBody body);

    // Sends `write` and answers the last reply, whatever its status (the client's status rule still
    // raises 500 and above). A failed token fetch is raised and sends nothing more. Without `tokens`
    // (ServiceContext::withoutTokens) the write goes out once as it is: no token in the header or the
    // body, its `token` and `repeat` unused.
    static QCoro::Task<ApiReply> send(ApiClient *client, std::shared_ptr<TokenSource> tokens, ServiceWrite write);

    // The reply refuses the write for its token in the shape `repeat` names (letters in any case);
    // never a reply with `success: true`, and never for Never.
    static bool blamesToken(const ApiReply &reply, Repeat repeat);

    static constexpr const char *tokenHeader = "X-CSRF-Token";
};
