#pragma once

#include "core/net/tokensource.h"

// The token source a chat sends with. The session's sign-in service provides it; the chat sees only
// this, so it can be built and tested before and apart from the session.
class ChatTokens : public TokenSource
{
};

// Any object with those two calls (the sign-in service) as a token source. The object must outlive
// the chat's sends.
template<typename Auth>
class ChatTokensOf final : public ChatTokens
{
public:
    explicit ChatTokensOf(Auth &auth)
        : m_auth(&auth)
    {
    }
    QCoro::Task<QString> bootstrapCsrf(bool forceRefresh) override
    {
        Auth *auth = m_auth;
        co_return co_await auth->bootstrapCsrf(forceRefresh);
    }
    QCoro::Task<QString> refreshCsrfFromSite() override
    {
        Auth *auth = m_auth;
        co_return co_await auth->refreshCsrfFromSite();
    }

private:
    Auth *m_auth;
};
