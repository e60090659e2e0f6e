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
// and in the `X-CSRF-Token` header, tried once more with a new token when the reply blames the old
// one, never more.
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

    QString path;
    QString action; // the query's `action`
    HttpHeaders headers;
    WriteBody body = WriteBody::json();
    Token token = Token::Fresh;
    QPointer<RequestCanceller> canceller;
    // When given: once it has gone, a write whose token was still on its way is not sent (it raises
    // a cancelled NetworkError). Nobody would see its outcome.
    std::optional<LateGuard> guard;

    // A write to the mobile API's `action`, with the site's headers.
    static ServiceWrite mobile(const QString &action, WriteBody body);

    // Sends `write` and answers the last reply, whatever its status (the client's status rule still
    // raises 500 and above). A failed token fetch is raised and sends nothing more.
    static QCoro::Task<ApiReply> send(ApiClient *client, std::shared_ptr<TokenSource> tokens, ServiceWrite write);

    // The reply refuses the write for its token: it is not `success: true`, and its status is 419,
    // its `csrf_refresh` is true, or its `error` names the token ("token", "csrf" or "security", in
    // any case); for a Site write a 403 too.
    static bool blamesToken(const ApiReply &reply, Token token);

    static constexpr const char *tokenHeader = "X-CSRF-Token";
};
