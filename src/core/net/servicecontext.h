#pragma once

#include "apireply.h"
#include "servicewrite.h"

#include <QCoroTask>
#include <memory>
#include <type_traits>

class ApiClient;
class TokenSource;

// What a service's calls work with: the shared client and the token source of the viewer's writes.
// A value, copied cheaply (a pointer and a shared pointer).
//
// The rule of every service call: services are made per use, often as a temporary whose call runs on
// after it (`zvStart(UserService(client, auth).follow(id), …)`), so a call's coroutine must not touch
// its service once it has suspended. It takes a copy of the context by value and nothing else of the
// service's, which `run` makes the only way to write one:
//
//     QCoro::Task<bool> UserService::follow(qint64 userId)
//     {
//         return m_context.run([](ServiceContext context, qint64 userId) -> QCoro::Task<bool> {
//             …  co_await context.write(…);  …
//         }, userId);
//     }
//
// The body is a lambda that captures nothing (a capture, `this` above all, would be gone with the
// closure after the first suspension) and takes its parameters by value (a reference would be to
// the caller's argument); both are checked when it compiles. Work shared by several calls is a
// coroutine of the service's file that takes the context by value the same way.
class ServiceContext
{
public:
    // `tokens` none: a context without tokens (withoutTokens).
    explicit ServiceContext(ApiClient &client, std::shared_ptr<TokenSource> tokens = {})
        : m_client(&client)
        , m_tokens(std::move(tokens))
    {
    }

    // The client lives for the whole run, so the context holds it by pointer.
    ApiClient &client() const { return *m_client; }
    const std::shared_ptr<TokenSource> &tokens() const { return m_tokens; }

    // The same client without the viewer's tokens: its writes go out once as they are, no anti-forgery
    // token added to the header or the body. The writes anyone may make, signed in or not: the sign-in
    // by Google's token, the app's heartbeat, a story's view, a notice marked read.
    ServiceContext withoutTokens() const { return ServiceContext(*m_client); }

    // Sends `write` through ServiceWrite with this context's tokens (none for a context without them).
    QCoro::Task<ApiReply> write(ServiceWrite write) const
    {
        return ServiceWrite::send(m_client, m_tokens, std::move(write));
    }

    // Runs a service call's body (see above) on a copy of this context with the given arguments.
    template<typename Body, typename... Given>
    auto run(Body body, Given &&...given) const
    {
        static_assert(std::is_empty_v<Body>,
                      "a service call captures nothing: what it needs after a co_await comes as a parameter");
        static_assert(TakesValues<decltype(&Body::operator())>::value,
                      "a service call takes the context and its parameters by value");
        return body(*this, std::forward<Given>(given)...);
    }

private:
    template<typename Call>
    struct TakesValues : std::false_type
    {
    };
    template<typename Closure, typename Result, typename... Parameters>
    struct TakesValues<Result (Closure::*)(ServiceContext, Parameters...) const>
        : std::bool_constant<(!std::is_reference_v<Parameters> && ...)>
    {
    };

    ApiClient *m_client;
    std::shared_ptr<TokenSource> m_tokens;
};
